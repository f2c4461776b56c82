/*
 * Runs a CmdProcessor through short text scripts and compares what it leaves behind with a table
 * of expected states. The test hands the steps of a row one after another to RunOperation, which
 * turns the words into a processor call and builds scripted commands that record their calls and
 * deletions in a CmdLog. After the last step the log, both history lists, the flags and the failed
 * command are compared while the processor still lives. The processor is then destroyed and the
 * log's counts of living commands must be back at zero, so the log has to outlive it.
 */
#include "app/core/CmdProcessor.h"

#include "support/app/core/ScriptedCmd.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using kvtest::CmdLog;
using kvtest::MakeScriptedCmd;

namespace {

// One script of processor operations and the state it must leave behind.
//
// Operations (an operation expected to return false ends in "->false"):
//   exec CMD [+mark]      Execute a ScriptedCmd (see MakeScriptedCmd), with
//                         the clean marker as history marker when +mark is given
//   macro TAG CMD...      Execute a macro of the given sub-commands
//   undo | redo | clear
//   undountil TAG | redountil TAG   the command named TAG in either list (or
//                         null when there is none)
//   limit N               SetDepthLimit(N)
struct ProcessorCase {
    // Passed to SCOPED_TRACE, so it is what identifies the row in a failure message.
    const char* title;
    std::vector<std::string> script;
    std::string calls;     // every Do and Undo in order
    // Read before the processor is destroyed, so commands still held in a history list or as the
    // failed command do not appear here.
    std::string deleted;   // commands deleted by the script, sorted
    bool canUndo;
    bool canRedo;
    // Independent of canUndo: after "exec A", "exec B +mark" there is something to undo but
    // nothing modified, while with "limit 2", three commands and two undos nothing can be undone
    // and the state still counts as modified.
    bool modified;
    std::string undoCmds;  // GetUndoCmds, newest first
    std::string redoCmds;  // GetRedoCmds, next first
    std::string failed;    // name of GetFailedCmd, "" for none
};

// Dereferences each element, so the null the test plants in the list beforehand must have been
// removed by the processor.
std::string Names(const std::vector<Cmd*>& cmds)
{
    std::vector<std::string> names;
    for (const Cmd* cmd : cmds)
        names.push_back(kvtest::Narrow(cmd->GetName()));
    return CmdLog::Join(names);
}

// Searches the undo list from the newest command, then the redo list, and returns the first match,
// so tags within a script should be unique. Both lists are searched on purpose: "undountil B" with
// B already undone must reach the processor with a real command from the wrong list, not with
// null.
const Cmd* FindByName(const CmdProcessor& processor, const std::string& name)
{
    std::vector<Cmd*> cmds;
    processor.GetUndoCmds(cmds);
    // A second vector is needed because GetRedoCmds empties the list it is given, which would lose
    // the undo commands collected above.
    std::vector<Cmd*> redo;
    processor.GetRedoCmds(redo);
    cmds.insert(cmds.end(), redo.begin(), redo.end());
    for (const Cmd* cmd : cmds) {
        if (kvtest::Narrow(cmd->GetName()) == name)
            return cmd;
    }
    return nullptr;
}

// Returns the processor's own result where the operation has one; clear and limit report true so
// that they pass as ordinary steps without the "->false" ending.
bool RunOperation(CmdProcessor& processor, CmdLog& log, const std::string& operation)
{
    std::istringstream in(operation);
    std::string verb;
    in >> verb;
    if (verb == "exec") {
        // option stays empty when the step has no second word, which then selects the null marker
        // below.
        std::string setup, option;
        in >> setup >> option;
        const HistoryMarker* marker = option == "+mark" ? &CmdProcessor::CleanMarker : nullptr;
        // setup is one word, a tag with optional settings after slashes, such as "B/mode2/fail"; a
        // blank inside it would cut it short.
        return processor.Execute(MakeScriptedCmd(log, setup), marker);
    }
    if (verb == "macro") {
        std::string tag, setup;
        in >> tag;
        auto macro = std::make_unique<kvtest::LoggedMacro>(log, tag);
        // The remaining words become sub-commands in script order. With none, as in "macro M", the
        // loop does not run and an empty macro is executed, which is a case of its own in the
        // table.
        while (in >> setup)
            macro->Add(MakeScriptedCmd(log, setup, true));
        return processor.Execute(std::move(macro));
    }
    if (verb == "undo")
        return processor.Undo();
    if (verb == "redo")
        return processor.Redo();
    if (verb == "clear") {
        processor.Clear();
        return true;
    }
    // The verbs left from here on take one word; it is read once for all of them.
    std::string argument;
    in >> argument;
    if (verb == "undountil")
        return processor.UndoUntil(FindByName(processor, argument));
    if (verb == "redountil")
        return processor.RedoUntil(FindByName(processor, argument));
    if (verb == "limit") {
        // std::stoull throws when the word is not a number, so a mistyped limit cannot pass
        // unnoticed.
        processor.SetDepthLimit(std::stoull(argument));
        return true;
    }
    // The explicit failure matters because the false returned below would satisfy a misspelt step
    // that ends in "->false".
    ADD_FAILURE() << "unknown operation " << operation;
    return false;
}

// Rows are filled by position, so swapping two of the three neighbouring flags still compiles. A
// worked row: with "limit 2", executing C as the third command drops A, hence deleted is "A". Two
// undos then move C and B to the redo list, which reads "B C" because B is the next to redo.
// canUndo is false, yet modified is true, since the clean marker went away together with A.
const ProcessorCase kProcessorCases[] = {
    {"a new processor has nothing to undo and is not modified",
        {}, "", "", false, false, false, "", "", ""},
    {"a cleared history holds only the clean marker",
        {"exec A", "exec B", "undo", "clear"}, "A.do B.do B.undo", "A B", false, false, false, "", "", ""},
    {"undo list newest first",
        {"exec A", "exec B", "exec C"}, "A.do B.do C.do", "", true, false, true, "C B A", "", ""},
    {"undoing back to the clean marker; a third undo changes nothing",
        {"exec A", "exec B", "undo", "undo", "undo->false"},
        "A.do B.do B.undo A.undo", "", false, true, false, "", "A B", ""},
    {"redo moves the command back after the clean marker",
        {"exec A", "undo", "redo"}, "A.do A.undo A.do", "", true, false, true, "A", "", ""},
    {"the clean marker keeps its place through undo and redo",
        {"exec A", "undo", "redo", "undo"}, "A.do A.undo A.do A.undo", "", false, true, false, "", "A", ""},
    {"redo with nothing to redo",
        {"exec A", "redo->false"}, "A.do", "", true, false, true, "A", "", ""},
    {"a new command discards the undone ones",
        {"exec A", "exec B", "exec C", "undo", "undo", "exec D"},
        "A.do B.do C.do C.undo B.undo D.do", "B C", true, false, true, "D A", "", ""},
    {"a new command after undoing to the clean marker leaves it behind",
        {"exec A", "undo", "exec B", "undo"}, "A.do A.undo B.do B.undo", "A", false, true, false, "", "B", ""},
    {"a command with nothing to do is never run, deleted, and keeps the redo list",
        {"exec A", "exec B", "undo", "exec C/mode0"}, "A.do B.do B.undo", "C", true, true, true, "A", "B", ""},
    {"an empty macro is dropped unrun",
        {"exec A", "undo", "macro M"}, "A.do A.undo", "M", false, true, false, "", "A", ""},
    {"a command that finds nothing to do while running is deleted; the redo list stays",
        {"exec A", "exec B", "undo", "exec C/run0"}, "A.do B.do B.undo C.do", "C", true, true, true, "A", "B", ""},
    {"a failing command leaves the history as it was and is kept as the failed command",
        {"exec A", "exec B", "undo", "exec X/fail->false"},
        "A.do B.do B.undo X.do", "", true, true, true, "A", "B", "X"},
    {"the next command deletes the failed one",
        {"exec A", "exec X/fail->false", "exec C"}, "A.do X.do C.do", "X", true, false, true, "C A", "", ""},
    {"the next undo deletes the failed one",
        {"exec A", "exec X/fail->false", "undo"}, "A.do X.do A.undo", "X", false, true, false, "", "A", ""},
    {"clear deletes the failed one",
        {"exec X/fail->false", "clear"}, "X.do", "X", false, false, false, "", "", ""},
    {"a failing undo discards the whole history",
        {"exec A", "exec B/undofail", "exec C", "undo", "undo->false"},
        "A.do B.do C.do C.undo B.undo", "A C", false, false, true, "", "", "B"},
    {"a failing redo discards the whole history",
        {"exec A", "exec B/redofail", "exec C", "undo", "undo", "redo->false"},
        "A.do B.do C.do C.undo B.undo B.do", "A C", false, false, true, "", "", "B"},
    {"an irreversible command ends the history",
        {"exec A", "exec B", "undo", "exec C/mode2"}, "A.do B.do B.undo C.do", "A B C", false, false, true, "", "", ""},
    {"a command that becomes irreversible while running ends the history",
        {"exec A", "exec B/run2"}, "A.do B.do", "A B", false, false, true, "", "", ""},
    {"a failing irreversible command leaves the history",
        {"exec A", "exec B/mode2/fail->false"}, "A.do B.do", "", true, false, true, "A", "", "B"},
    {"undo until the oldest command",
        {"exec A", "exec B", "exec C", "undountil A"},
        "A.do B.do C.do C.undo B.undo A.undo", "", false, true, false, "", "A B C", ""},
    {"undo until a middle command",
        {"exec A", "exec B", "exec C", "undountil B"},
        "A.do B.do C.do C.undo B.undo", "", true, true, true, "A", "B C", ""},
    {"redo until the newest command",
        {"exec A", "exec B", "exec C", "undountil A", "redountil C"},
        "A.do B.do C.do C.undo B.undo A.undo A.do B.do C.do", "", true, false, true, "C B A", "", ""},
    {"redo until a middle command",
        {"exec A", "exec B", "exec C", "undountil A", "redountil B"},
        "A.do B.do C.do C.undo B.undo A.undo A.do B.do", "", true, true, true, "B A", "C", ""},
    {"a failing undo in the middle of undo-until stops there and empties both lists",
        {"exec A", "exec B/undofail", "exec C", "exec D", "undo", "undountil A->false"},
        "A.do B.do C.do D.do D.undo C.undo B.undo", "A C D", false, false, true, "", "", "B"},
    {"a failing redo in the middle of redo-until stops there and empties both lists",
        {"exec A", "exec B/redofail", "exec C", "undountil A", "redountil C->false"},
        "A.do B.do C.do C.undo B.undo A.undo A.do B.do", "A C", false, false, true, "", "", "B"},
    {"undo-until a command that is not in the undo list changes nothing",
        {"exec A", "exec B", "undo", "undountil B->false", "undountil nothing->false"},
        "A.do B.do B.undo", "", true, true, true, "A", "B", ""},
    {"redo-until a command that is not in the redo list changes nothing",
        {"exec A", "exec B", "undo", "redountil A->false"}, "A.do B.do B.undo", "", true, true, true, "A", "B", ""},
    {"a macro is one undo step",
        {"macro M A B", "undo"}, "A.do B.do B.undo A.undo", "", false, true, false, "", "M", ""},
    {"a macro whose second command fails rolls back the first and never runs the third",
        {"exec X", "macro M A B/fail C->false"}, "X.do A.do B.do A.undo", "", true, false, true, "X", "", "M"},
    {"the depth limit drops the oldest commands",
        {"limit 2", "exec A", "exec B", "exec C"}, "A.do B.do C.do", "A", true, false, true, "C B", "", ""},
    {"the depth limit drops the clean marker with the oldest commands",
        {"limit 2", "exec A", "exec B", "exec C", "undo", "undo"},
        "A.do B.do C.do C.undo B.undo", "A", false, true, true, "", "B C", ""},
    {"the depth limit counts commands, not markers",
        {"limit 1", "exec A", "undo", "undo->false"}, "A.do A.undo", "", false, true, false, "", "A", ""},
    {"a history marker marks the state after the command",
        {"exec A", "exec B +mark"}, "A.do B.do", "", true, false, false, "B A", "", ""},
    {"a history marker travels with the command it follows",
        {"exec A", "exec B +mark", "undo", "redo"}, "A.do B.do B.undo B.do", "", true, false, false, "B A", "", ""},
    {"a history marker is not set when the command fails",
        {"exec A", "exec B/fail +mark->false"}, "A.do B.do", "", true, false, true, "A", "", "B"},
};

} // namespace

// The checks are EXPECT rather than ASSERT, so a wrong row does not keep the following rows from
// running, and each row starts with a new log and a new processor.
TEST(CmdProcessor, ScriptsLeaveExpectedHistory)
{
    for (const ProcessorCase& c : kProcessorCases) {
        SCOPED_TRACE(c.title);
        // Declared outside the inner block so that it still exists when the processor's destructor
        // deletes the remaining commands, and can be examined afterwards.
        CmdLog log;
        {
            CmdProcessor processor;
            for (const std::string& step : c.script) {
                std::string operation = step;
                bool expected = true;
                const auto arrow = operation.find("->false");
                if (arrow != std::string::npos) {
                    // Cuts from the arrow to the end: "exec B/fail +mark->false" becomes "exec
                    // B/fail +mark", which leaves the option word exactly as RunOperation compares
                    // it.
                    operation.erase(arrow);
                    expected = false;
                }
                EXPECT_EQ(RunOperation(processor, log, operation), expected) << step;
            }
            EXPECT_EQ(log.Calls(), c.calls);
            // Has to be compared inside the block, because the destructor adds the commands still
            // held to the deleted ones.
            EXPECT_EQ(log.Deleted(), c.deleted);
            EXPECT_EQ(processor.CanUndo(), c.canUndo);
            EXPECT_EQ(processor.CanRedo(), c.canRedo);
            EXPECT_EQ(processor.IsModified(), c.modified);
            std::vector<Cmd*> cmds{nullptr}; // the out list is emptied first
            std::size_t count = processor.GetUndoCmds(cmds);
            // The returned count must agree with the list itself; a planted null that survived
            // would show up here or in Names.
            EXPECT_EQ(count, cmds.size());
            EXPECT_EQ(Names(cmds), c.undoCmds);
            // Replaces the undo commands with a single null, giving GetRedoCmds the same non-empty
            // start.
            cmds.assign(1, nullptr);
            count = processor.GetRedoCmds(cmds);
            EXPECT_EQ(count, cmds.size());
            EXPECT_EQ(Names(cmds), c.redoCmds);
            const Cmd* failed = processor.GetFailedCmd();
            // A null failed command is mapped to the empty string, which is how the table writes
            // "none".
            EXPECT_EQ(failed ? kvtest::Narrow(failed->GetName()) : std::string(), c.failed);
            if (failed != nullptr) {
                // Holds for the rows with a failing undo or redo too, where the command had run
                // successfully before it failed.
                EXPECT_EQ(failed->GetState(), Cmd::Failed);
            }
        }
        // The processor deletes every command it was given, each exactly once.
        for (const auto& [tag, count] : log.alive)
            EXPECT_EQ(count, 0) << tag;
    }
}
