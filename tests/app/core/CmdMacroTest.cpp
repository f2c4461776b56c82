/*
 * Checks how a macro runs, undoes and redoes a list of sub-commands, and what it does when one of
 * them fails or finds nothing to do. The sub-commands are scripted from short texts and write
 * their calls and deletions into a shared CmdLog. Most of the behaviour is laid out as rows of
 * kMacroCases, which one loop plays through: build the macro, make the calls, compare log, state
 * and undo mode. Separate tests cover refused additions, the defaults of the base command and the
 * shared empty name.
 */
#include "app/core/CmdMacro.h"

#include "support/app/core/ScriptedCmd.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using kvtest::CmdLog;
using kvtest::MakeScriptedCmd;

namespace {

// Sub-commands (see MakeScriptedCmd), then calls of "do" and "undo" on the
// macro itself ("->false" when the call must fail).
struct MacroCase {
    const char* title;
    // Separated by spaces; a slash after the tag adds a behaviour, as in "C/fail". An empty string
    // gives a macro without sub-commands.
    std::string subs;
    std::vector<std::string> calls;
    // The mode before anything has run. It can differ from the final mode, because a sub-command
    // may change its own mode when it runs.
    int modeAfterAdd;
    std::string log;      // the sub-commands' Do and Undo calls
    std::string deleted;  // sub-commands deleted while the macro lives, sorted
    int state;
    int mode;
};

// A first run rolls back on failure, a redo or undo does not. With "A B C/fail D" the log ends in
// B.undo A.undo: C failed and is not undone, D was never started. After a failure the state is
// Failed, and further calls return false without reaching a sub-command. An irreversible macro
// refuses undo in the same way but stays Done.
const MacroCase kMacroCases[] = {
    {"an empty macro has nothing to do and runs successfully",
        "", {"do"}, Cmd::NothingToDo, "", "", Cmd::Done, Cmd::NothingToDo},
    {"the first run runs every command in order",
        "A B C", {"do"}, Cmd::Undoable, "A.do B.do C.do", "", Cmd::Done, Cmd::Undoable},
    {"a failure on the first run undoes the earlier commands in reverse and never runs the later ones",
        "A B C/fail D", {"do->false"}, Cmd::Undoable, "A.do B.do C.do B.undo A.undo", "", Cmd::Failed, Cmd::Undoable},
    {"the rollback stops at the first undo that fails",
        "A B/undofail C/fail", {"do->false"}, Cmd::Undoable, "A.do B.do C.do B.undo", "", Cmd::Failed, Cmd::Undoable},
    {"a first command that fails leaves nothing to roll back",
        "A/fail B", {"do->false", "do->false", "undo->false"}, Cmd::Undoable, "A.do", "", Cmd::Failed, Cmd::Undoable},
    {"a command that finds nothing to do is deleted and never undone",
        "A/run0 B", {"do", "undo"}, Cmd::Undoable, "A.do B.do B.undo", "A", Cmd::Undone, Cmd::Undoable},
    {"when every command finds nothing to do, so does the macro: it stays out of the history",
        "A/run0 B/run0", {"do"}, Cmd::Undoable, "A.do B.do", "A B", Cmd::Done, Cmd::NothingToDo},
    {"the rollback skips a command deleted for having nothing to do",
        "A B/run0 C/fail", {"do->false"}, Cmd::Undoable, "A.do B.do C.do A.undo", "B", Cmd::Failed, Cmd::Undoable},
    {"a command that becomes irreversible makes the macro irreversible",
        "A B/run2", {"do", "undo->false"}, Cmd::Undoable, "A.do B.do", "", Cmd::Done, Cmd::Irreversible},
    {"an irreversible command makes the macro irreversible when added",
        "A B/mode2", {"do", "undo->false"}, Cmd::Irreversible, "A.do B.do", "", Cmd::Done, Cmd::Irreversible},
    {"undo runs in reverse order, redo in order",
        "A B", {"do", "undo", "do"}, Cmd::Undoable, "A.do B.do B.undo A.undo A.do B.do", "", Cmd::Done, Cmd::Undoable},
    {"a failing redo stops without rolling back",
        "A B/redofail C", {"do", "undo", "do->false", "undo->false"}, Cmd::Undoable,
        "A.do B.do C.do C.undo B.undo A.undo A.do B.do", "", Cmd::Failed, Cmd::Undoable},
    {"a failing undo stops without rolling back",
        "A B/undofail C", {"do", "undo->false", "do->false"}, Cmd::Undoable,
        "A.do B.do C.do C.undo B.undo", "", Cmd::Failed, Cmd::Undoable},
    {"a new macro cannot be undone",
        "A", {"undo->false"}, Cmd::Undoable, "", "", Cmd::New, Cmd::Undoable},
    {"doing a done macro or undoing an undone one does nothing and succeeds",
        "A", {"do", "do", "undo", "undo"}, Cmd::Undoable, "A.do A.undo", "", Cmd::Undone, Cmd::Undoable},
};

TEST(CmdMacro, RunsUndoesAndRedoesItsCommands)
{
    for (const MacroCase& c : kMacroCases) {
        SCOPED_TRACE(c.title);
        // Declared outside the inner block so that it outlives the macro: the sub-commands still
        // report to it when the macro is destroyed, and the counts are read after that.
        CmdLog log;
        {
            CmdMacro macro(L"Macro");
            EXPECT_EQ(macro.GetUndoMode(), Cmd::NothingToDo);
            std::istringstream subs(c.subs);
            std::string setup;
            while (subs >> setup)
                EXPECT_TRUE(macro.Add(MakeScriptedCmd(log, setup, true))) << setup;
            EXPECT_EQ(macro.GetUndoMode(), c.modeAfterAdd);
            for (const std::string& call : c.calls) {
                // The mark is only searched for, so "undo->false" both names the call and says
                // that it must fail.
                const bool expected = call.find("->false") == std::string::npos;
                // Tests for the prefix "undo"; anything else in the list is taken as a do.
                const bool result = call.rfind("undo", 0) == 0 ? macro.Undo() : macro.Do();
                EXPECT_EQ(result, expected) << call;
            }
            EXPECT_EQ(log.Calls(), c.log);
            // Has to be read while the macro still exists. Afterwards the remaining sub-commands
            // are deleted too and would appear in the list.
            EXPECT_EQ(log.Deleted(), c.deleted);
            EXPECT_EQ(macro.GetState(), c.state);
            EXPECT_EQ(macro.GetUndoMode(), c.mode);
        }
        // The macro deletes its commands.
        for (const auto& [tag, count] : log.alive)
            EXPECT_EQ(count, 0) << tag;
    }
}

TEST(CmdMacro, AddDeletesWhatItDoesNotTake)
{
    CmdLog log;
    CmdMacro macro(L"Macro");

    // Nothing to do: deleted at once, the macro stays empty and is dropped.
    EXPECT_FALSE(macro.Add(MakeScriptedCmd(log, "Z/mode0", true)));
    // A refused command is deleted inside Add, so the caller has nothing left to clean up.
    EXPECT_EQ(log.alive["Z"], 0);
    EXPECT_EQ(macro.GetUndoMode(), Cmd::NothingToDo);
    EXPECT_FALSE(macro.Add(nullptr));

    ASSERT_TRUE(macro.Add(MakeScriptedCmd(log, "A", true)));
    ASSERT_TRUE(macro.Do());

    // Once the macro has run it takes nothing more; nothing leaks.
    EXPECT_FALSE(macro.Add(MakeScriptedCmd(log, "L", true)));
    EXPECT_EQ(log.alive["L"], 0);
    // One more undo and redo shows that the refused "L" did not slip into the list: the log names
    // only A.
    ASSERT_TRUE(macro.Undo());
    ASSERT_TRUE(macro.Do());
    EXPECT_EQ(log.Calls(), "A.do A.undo A.do");
    // A is missing because the macro still owns it at this point. The tags come out sorted, so "L"
    // precedes "Z" although it was deleted later.
    EXPECT_EQ(log.Deleted(), "L Z");
}

TEST(Cmd, BaseCommandDoesNothing)
{
    // Overrides nothing, so the calls below reach the defaults of Cmd.
    struct PlainCmd : Cmd {
        PlainCmd() : Cmd(L"Plain") {}
    } cmd;
    EXPECT_EQ(cmd.GetUndoMode(), Cmd::Undoable);
    EXPECT_EQ(cmd.GetState(), Cmd::New);
    // The default Do and Undo report failure and leave the state at New, so a derived command has
    // to supply its own to be of use.
    EXPECT_FALSE(cmd.Do());
    EXPECT_FALSE(cmd.Undo());
    EXPECT_EQ(cmd.GetState(), Cmd::New);
    EXPECT_EQ(cmd.GetName(), L"Plain");
    cmd.SetName(L"Renamed");
    EXPECT_EQ(cmd.GetName(), L"Renamed");
}

TEST(Cmd, EmptyCmdNameIsOneSharedEmptyString)
{
    EXPECT_TRUE(EmptyCmdName().empty());
    // Compares addresses, not contents: both calls must return a reference to the same string.
    EXPECT_EQ(&EmptyCmdName(), &EmptyCmdName());
}

} // namespace
