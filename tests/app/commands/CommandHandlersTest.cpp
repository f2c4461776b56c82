#include "app/commands/CommandHandlers.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A receiver with a range row, a row whose rule disables it and a row
// without a handler.
class Receiver {
public:
    bool locked = false;
    std::vector<unsigned> ran;

    static const CommandHandlers<Receiver>& Commands()
    {
        static constexpr CommandRow<Receiver> rows[] = {
            {10, 10, nullptr, [](Receiver& r, unsigned id) { r.ran.push_back(id); }},
            {20, 24,
             [](const Receiver& r, unsigned id, DocCommandState& s) {
                 s.enabled = !r.locked;
                 s.radio = true;
                 s.checked = id == 22;
             },
             [](Receiver& r, unsigned id) { r.ran.push_back(id); }},
            {30, 30, [](const Receiver&, unsigned, DocCommandState& s) { s.checked = true; }, nullptr},
            // Never reached: the first row answering an id wins.
            {10, 10, nullptr, [](Receiver& r, unsigned) { r.ran.push_back(999); }},
        };
        static constexpr CommandHandlers<Receiver> table(rows);
        return table;
    }
};

TEST(CommandHandlersTest, RowsAnswerTheirIdsAndRunOnlyWhenEnabled)
{
    const CommandHandlers<Receiver>& table = Receiver::Commands();
    Receiver receiver;

    DocCommandState state;
    EXPECT_FALSE(table.Update(receiver, 25, state));
    EXPECT_FALSE(table.Run(receiver, 9));
    ASSERT_TRUE(table.Update(receiver, 22, state));
    EXPECT_TRUE(state.enabled && state.checked && state.radio);
    state = {};
    ASSERT_TRUE(table.Update(receiver, 21, state));
    EXPECT_FALSE(state.checked);

    EXPECT_TRUE(table.Run(receiver, 10));
    EXPECT_TRUE(table.Run(receiver, 24));
    EXPECT_TRUE(table.Run(receiver, 30)); // answered, nothing to run
    EXPECT_EQ(receiver.ran, (std::vector<unsigned>{10, 24}));

    receiver.locked = true;
    EXPECT_TRUE(table.Run(receiver, 23)); // answered while disabled, not run
    EXPECT_EQ(receiver.ran.size(), 2u);
    EXPECT_TRUE(table.RunUnchecked(receiver, 23));
    EXPECT_FALSE(table.RunUnchecked(receiver, 30));
    EXPECT_EQ(receiver.ran, (std::vector<unsigned>{10, 24, 23}));
}

// A receiver whose first row answers only while it is engaged (the next
// receiver of the routing decides otherwise) and whose second row runs even
// while its rule disables it.
class Engaged {
public:
    bool engaged = false;
    std::vector<unsigned> ran;

    static const CommandHandlers<Engaged>& Commands()
    {
        static constexpr CommandRow<Engaged> rows[] = {
            {.first = 40,
             .last = 41,
             .update = [](const Engaged&, unsigned, DocCommandState& s) { s.enabled = false; },
             .answersNow = [](const Engaged& e, unsigned) { return e.engaged; }},
            {.first = 50,
             .last = 50,
             .update = [](const Engaged&, unsigned, DocCommandState& s) { s.enabled = false; },
             .run = [](Engaged& e, unsigned id) { e.ran.push_back(id); },
             .runsAlways = true},
            {.first = 51,
             .last = 51,
             .update = [](const Engaged&, unsigned, DocCommandState& s) { s.enabled = false; },
             .run = [](Engaged& e, unsigned id) { e.ran.push_back(id); }},
        };
        static constexpr CommandHandlers<Engaged> table(rows);
        return table;
    }
};

TEST(CommandHandlersTest, ARowMayPassTheCommandOnOrRunWhateverItsRuleSays)
{
    const CommandHandlers<Engaged>& table = Engaged::Commands();
    Engaged receiver;

    // Not engaged: as if there were no row, for the state and for running.
    DocCommandState state;
    EXPECT_FALSE(table.Update(receiver, 41, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(table.Run(receiver, 40));
    EXPECT_FALSE(table.RunUnchecked(receiver, 40));
    EXPECT_NE(table.Find(40), nullptr); // the id itself is still in the table
    EXPECT_EQ(table.FindAnswering(receiver, 40), nullptr);

    receiver.engaged = true;
    ASSERT_TRUE(table.Update(receiver, 41, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(table.Run(receiver, 40)); // answered, disabled, nothing to run

    // Disabled both, but only the row that runs always runs.
    state = {};
    ASSERT_TRUE(table.Update(receiver, 50, state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(table.Run(receiver, 50));
    EXPECT_TRUE(table.Run(receiver, 51));
    EXPECT_EQ(receiver.ran, (std::vector<unsigned>{50}));
}

} // namespace
