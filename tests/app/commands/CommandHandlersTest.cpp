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

// A receiver with a row that may leave its command unanswered, a range row
// that runs ids it keeps no menu state for, and a row calling a member.
class Answering {
public:
    bool helpShown = false;
    bool canHelp = true;
    std::vector<unsigned> ran;

    void Toggle(unsigned id) { ran.push_back(id); }
    void Reset() { ran.clear(); }

    static const CommandHandlers<Answering>& Commands()
    {
        static constexpr CommandRow<Answering> rows[] = {
            {.first = 10,
             .last = 10,
             .update = [](const Answering&, unsigned, DocCommandState& s) { s.enabled = false; },
             .answer = [](Answering& a, unsigned) { return a.helpShown = a.canHelp; }},
            {20, 20, [](const Answering&, unsigned, DocCommandState& s) { s.checked = true; },
             RunMember<&Answering::Toggle>},
            {.first = 20, .last = 22, .run = RunMember<&Answering::Toggle>, .hasState = false},
            {30, 30, nullptr, RunMember<&Answering::Reset>},
        };
        static constexpr CommandHandlers<Answering> table(rows);
        return table;
    }
};

TEST(CommandHandlersTest, AnswersAndIdsWithoutMenuState)
{
    const CommandHandlers<Answering>& table = Answering::Commands();
    Answering receiver;

    // An answer handler's result is the result; the rule still holds for Run.
    EXPECT_TRUE(table.Run(receiver, 10)); // disabled: answered, not run
    EXPECT_FALSE(receiver.helpShown);
    EXPECT_TRUE(table.RunUnchecked(receiver, 10));
    EXPECT_TRUE(receiver.helpShown);
    receiver.canHelp = false;
    EXPECT_FALSE(table.RunUnchecked(receiver, 10));

    // 20 has its own row with a state; 21 and 22 run but have none.
    DocCommandState state;
    ASSERT_TRUE(table.Update(receiver, 20, state));
    EXPECT_TRUE(state.checked);
    state = {};
    EXPECT_FALSE(table.Update(receiver, 21, state));
    EXPECT_FALSE(table.Update(receiver, 22, state));
    EXPECT_FALSE(state.checked);
    EXPECT_TRUE(table.Run(receiver, 21));
    EXPECT_TRUE(table.RunUnchecked(receiver, 22));
    EXPECT_TRUE(table.RunUnchecked(receiver, 20));
    EXPECT_EQ(receiver.ran, (std::vector<unsigned>{21, 22, 20}));

    // A member that takes no id.
    EXPECT_TRUE(table.RunUnchecked(receiver, 30));
    EXPECT_TRUE(receiver.ran.empty());
}

} // namespace
