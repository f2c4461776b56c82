/*
 * Walks a history through additions and moves, and reads back the current address, the entry
 * counts and the answers of the calls. The tests pin down what counts as a new entry, when the
 * forward list goes and what happens when the list is full.
 */
#include "help/core/HelpHistory.h"

#include <gtest/gtest.h>

TEST(HelpHistory, WalksBackAndForward)
{
    HelpHistory history;
    EXPECT_FALSE(history.AddUrl(L""));
    EXPECT_TRUE(history.AddTopic(L"HELP_A", L""));
    EXPECT_FALSE(history.CanGoBack());
    EXPECT_FALSE(history.Back());
    EXPECT_TRUE(history.AddTopic(L"HELP_B", L"part"));
    EXPECT_EQ(history.Current(), L"about:HELP_B#part");
    EXPECT_TRUE(history.Back());
    EXPECT_EQ(history.Current(), L"about:HELP_A");
    EXPECT_TRUE(history.CanGoForward());
    EXPECT_TRUE(history.Forward());
    EXPECT_EQ(history.Current(), L"about:HELP_B#part");
    EXPECT_FALSE(history.Forward());
}

TEST(HelpHistory, RepeatedAddressIsKeptOnceButEndsTheForwardList)
{
    HelpHistory history;
    history.AddUrl(L"about:HELP_A");
    history.AddUrl(L"about:HELP_B");
    history.Back();
    ASSERT_TRUE(history.CanGoForward());
    EXPECT_TRUE(history.AddUrl(L"about:HELP_A"));
    // The back count includes the entry on view: adding A while A is current leaves 1, yet B is
    // gone from the forward list.
    EXPECT_EQ(history.BackCount(), 1u);
    EXPECT_FALSE(history.CanGoForward());
    // Case counts: another spelling is another entry.
    history.AddUrl(L"about:help_a");
    EXPECT_EQ(history.BackCount(), 2u);
}

TEST(HelpHistory, TheEntryPastTheLimitDropsTheOldest)
{
    HelpHistory history;
    for (int i = 1; i <= 257; ++i)
        history.AddUrl(L"about:T" + std::to_wstring(i));
    EXPECT_EQ(history.BackCount(), HelpHistory::kMaxEntries);
    // T1 fell out, so T2 to T257 remain, which is 256 entries.
    EXPECT_EQ(history.BackList().front(), L"about:T2");
    EXPECT_EQ(history.Current(), L"about:T257");
    history.Clear();
    EXPECT_EQ(history.Current(), L"");
    EXPECT_FALSE(history.CanGoBack());
}
