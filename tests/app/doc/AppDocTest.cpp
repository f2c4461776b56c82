// The project document: its life, the close veto, commands, map updates,
// menu state and the application of settings.
#include "DocTestSupport.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/app/core/ScriptedCmd.h"

#include "app/core/CmdImportProj.h"
#include "app/commands/CommandIds.h"
#include "app/core/ExView.h"
#include "filters/core/Filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kvtest::DocTest;
using kvtest::GpxText;

namespace {

// An import of n waypoints, as a command of the document.
std::unique_ptr<Cmd> ImportWaypoints(CAppDoc& doc, int n)
{
    auto content = std::make_unique<ProjectContent>();
    for (int i = 0; i < n; ++i)
        content->waypoints.Append(std::make_unique<Waypoint>());
    // The command takes over the content but gets only plain pointers to the document and its
    // project, so it must not outlive them.
    return std::make_unique<CmdImportProj>(L"Import", &doc, &doc.GetProject(), std::move(content));
}

// Keeps the hint codes as plain numbers in order of arrival. Being a CExView, it is attached with
// AddListener and not as a view.
class RecordingListener : public CExView {
public:
    std::vector<int> codes;
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint*) override { codes.push_back(static_cast<int>(code)); }
};

} // namespace

class AppDocTest : public DocTest {};

TEST_F(AppDocTest, NewDocumentIsAnEmptyUnmodifiedProject)
{
    ASSERT_EQ(doc->ExecuteCmd(ImportWaypoints(*doc, 2)), true);
    ASSERT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetFrameTitle(), L"Project* - Korvalinde");
    // Answers the save prompt that OnFileNew raises for the modified project; No discards the two
    // waypoints and lets the new document go ahead.
    ui.answers.push_back(MessageResult::No);
    // Shortcuts may have been applied before this point, so the test compares with the count taken
    // here.
    const int shortcutsBefore = ui.shortcutApplications;

    ASSERT_TRUE(doc->OnFileNew());
    EXPECT_EQ(doc->GetTitle(), L"Project");
    EXPECT_EQ(doc->GetProject().name, L"Project");
    EXPECT_TRUE(doc->GetProject().IsEmpty());
    EXPECT_TRUE(doc->GetPathName().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFrameTitle(), L"Project - Korvalinde");
    EXPECT_EQ(doc->GetCurrentFilter(), nullptr);
    EXPECT_FALSE(doc->IsFilterPicked());
    EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
    EXPECT_FALSE(doc->GetCmdProcessor().CanRedo());
    EXPECT_EQ(ui.shortcutApplications, shortcutsBefore + 1);
    // The last hint is the general one, after which views have to read the whole project again.
    EXPECT_EQ(view.Codes().back(), static_cast<int>(HintCode::All));
    EXPECT_GT(ui.titleUpdates, 0);
}

TEST_F(AppDocTest, CommandsMarkModifiedAndUndoDoesNotClearIt)
{
    EXPECT_TRUE(doc->ExecuteCmd(ImportWaypoints(*doc, 2)));
    EXPECT_TRUE(doc->IsModified());
    DocCommandState state;
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::EditUndo, state));
    EXPECT_TRUE(state.enabled);
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::EditRedo, state));
    EXPECT_FALSE(state.enabled);

    EXPECT_TRUE(doc->OnCommand(CmdId::EditUndo));
    EXPECT_TRUE(doc->GetProject().IsEmpty());
    // Undo empties the project again, yet the flag stays set: it is not worked out from the undo
    // history.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::EditRedo, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(doc->OnCommand(CmdId::EditRedo));
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    EXPECT_EQ(ui.waitCursors, 0);
}

TEST_F(AppDocTest, FailingCommandIsReportedUnlessSilent)
{
    // A local of this test, while doc belongs to the fixture and lives longer; hence the Clear at
    // the end.
    kvtest::CmdLog log;
    // The part before the slash is the command's name, as the message below shows; the part after
    // it makes the command fail.
    EXPECT_FALSE(doc->ExecuteCmd(kvtest::MakeScriptedCmd(log, "Broken/fail")));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Error in command <Broken>.");
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    // The maximum of 1 shows that the wait cursor was raised during the command, and the 0 that it
    // was released although the command failed.
    EXPECT_EQ(ui.maxWaitCursors, 1);
    EXPECT_EQ(ui.waitCursors, 0);

    // The last argument makes the call silent: it still returns false, but the message count stays
    // at the 1 left by the first failure.
    EXPECT_FALSE(doc->ExecuteCmd(kvtest::MakeScriptedCmd(log, "Quiet/fail"), nullptr, true));
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
    doc->GetCmdProcessor().Clear(); // the failed command refers to the log
}

// A view that vetoes closing keeps the project as it is, without a prompt.
TEST_F(AppDocTest, QueryCloseVetoKeepsTheProject)
{
    const std::wstring path = Put("a.gpx", GpxText("a", 2, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    // Brings the file's 2 waypoints to 3 and marks the project modified, so that a save prompt
    // would be due if the view did not object first.
    ASSERT_TRUE(doc->ExecuteCmd(ImportWaypoints(*doc, 1)));
    view.vetoClose = true;
    // Drops the hints from opening the file, so the counts at the end cover only the attempts
    // below.
    view.received.clear();

    EXPECT_FALSE(doc->SaveModified());
    EXPECT_FALSE(doc->CanCloseFrame());
    EXPECT_FALSE(doc->OnFileNew());
    EXPECT_FALSE(doc->OpenDocumentFile(Put("b.gpx", GpxText("b", 5, 0, 0))));
    doc->OnCommand(CmdId::FileReload);

    EXPECT_TRUE(ui.messages.empty()) << "a veto shows no prompt";
    EXPECT_EQ(doc->GetProject().waypoints.size(), 3u);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(doc->GetCmdProcessor().CanUndo());
    for (const auto& r : view.Of(HintCode::QueryClose))
        EXPECT_TRUE(r.item.IsNone());
    // One query for each attempt: SaveModified, CanCloseFrame, OnFileNew, OpenDocumentFile and the
    // reload command.
    EXPECT_EQ(view.Of(HintCode::QueryClose).size(), 5u);
    EXPECT_TRUE(view.Of(HintCode::All).empty());
}

TEST_F(AppDocTest, SavePromptAnswers)
{
    // The result tells the caller whether it may go on and replace or close the project.
    struct Case {
        MessageResult answer;
        bool result;
    };
    for (const Case& c : {Case{MessageResult::No, true}, Case{MessageResult::Cancel, false},
                          Case{MessageResult::Yes, false}}) {
        // Set again for each row so that every answer starts from a modified document, whatever
        // the previous one left behind.
        doc->SetModified();
        ui.messages.clear();
        ui.answers.push_back(c.answer);
        // Yes saves: the document has no file yet, so Save As asks (and is cancelled here).
        EXPECT_EQ(doc->SaveModified(), c.result);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, L"Save changes to Project?");
        EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNoCancel);
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde");
    }
    // Of the three answers only Yes goes on to Save As, so there is one file prompt in total.
    EXPECT_EQ(ui.prompts.size(), 1u);

    // An unmodified document may be closed at once: the result is true and no question is asked.
    doc->SetModifiedFlag(false);
    ui.messages.clear();
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AppDocTest, MapUpdateBlocksClosingWhileTheImportWindowIsOpen)
{
    // Only its address matters; it stands for the map and is expected back in the hint's data.
    int map = 0;
    // Plays the view that does the updating. What it writes to hint->value comes back as the
    // result of the call: 1 makes BeginMapUpdate return true, and 0 makes EndMapUpdate return
    // false.
    struct Answering : UpdateReceiver {
        std::vector<std::pair<HintCode, void*>> seen;
        void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
        {
            if (code == HintCode::MapUpdateBegin || code == HintCode::MapUpdateEnd) {
                seen.emplace_back(code, hint->data);
                hint->value = code == HintCode::MapUpdateBegin ? 1 : 0;
            }
        }
    } answering;
    doc->AddView(&answering);

    EXPECT_TRUE(doc->BeginMapUpdate(&map));
    EXPECT_TRUE(doc->IsMapUpdateRunning());
    EXPECT_TRUE(doc->CanCloseFrame()) << "without the import window closing is allowed";
    // Closing is refused only when both hold: an update is running and the import window is open.
    // The refusal also brings that window to the front of the user's attention, counted in
    // mapImportWindowShown.
    ui.mapImportWindow = true;
    EXPECT_FALSE(doc->CanCloseFrame());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Map update is in progress.");
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde");
    EXPECT_EQ(ui.mapImportWindowShown, 1);

    EXPECT_FALSE(doc->EndMapUpdate(&map, 1));
    // The update counts as finished even though EndMapUpdate returned false.
    EXPECT_FALSE(doc->IsMapUpdateRunning());
    EXPECT_TRUE(doc->CanCloseFrame());
    ASSERT_EQ(answering.seen.size(), 2u);
    EXPECT_EQ(answering.seen[0].first, HintCode::MapUpdateBegin);
    EXPECT_EQ(answering.seen[1].first, HintCode::MapUpdateEnd);
    EXPECT_EQ(answering.seen[1].second, &map);
    // The document keeps a plain pointer to this local, so it has to be taken out before the test
    // body ends.
    doc->RemoveView(&answering);
}

TEST_F(AppDocTest, SelectItemSkipsTheSenderAndReachesListeners)
{
    RecordingListener listener;
    doc->AddListener(&listener);
    EXPECT_EQ(listener.GetDocument(), doc.get());
    // The second argument is the sender, which the broadcast leaves out: view records nothing,
    // while the listener gets exactly one hint.
    doc->SelectItem(MetaItem::WaypointList(&doc->GetProject().waypoints), &view);
    EXPECT_TRUE(view.Of(HintCode::SelectItem).empty());
    EXPECT_EQ(listener.codes, std::vector<int>{27});
    // Destroying the document detaches its listeners, so one that lives longer is left with null
    // and not with a dangling pointer.
    doc.reset();
    EXPECT_EQ(listener.GetDocument(), nullptr);
}

TEST_F(AppDocTest, OptionsMenuStateFollowsTheSettings)
{
    AppSettings& s = doc->GetSettingsForUpdate();
    s.ConcatTrkSeg = false;
    s.RoutingProfileType = 3;
    // 4 + 1 = 5 sets two of the avoid options, tracks and ferries, and leaves toll roads unset, as
    // the last three rows expect.
    s.RoutingProfileFlags = 4 | 1;
    s.SystemOfMeasurement = 1;
    // The radio flag describes the kind of entry, not its state: routing profiles and units report
    // it even when unchecked, the avoid options never do here.
    struct Case {
        unsigned id;
        bool checked;
        bool radio;
    };
    const Case cases[] = {
        {CmdId::OptionsHideTrackSegments, false, false},
        {CmdId::OptionsRoutingNone, false, true},
        {CmdId::OptionsRoutingMountainBike, true, true},
        {CmdId::OptionsRoutingPedestrian, false, true},
        {CmdId::OptionsMetric, false, true},
        {CmdId::OptionsImperial, true, true},
        {CmdId::OptionsAvoidTracks, true, false},
        {CmdId::OptionsAvoidFerry, true, false},
        {CmdId::OptionsAvoidTollRoads, false, false},
    };
    for (const Case& c : cases) {
        DocCommandState state;
        ASSERT_TRUE(doc->UpdateCommandState(c.id, state)) << c.id;
        EXPECT_EQ(state.checked, c.checked) << c.id;
        EXPECT_EQ(state.radio, c.radio) << c.id;
        EXPECT_TRUE(state.enabled) << c.id;
    }
    // The ids in the gap between the avoid commands and after them have no
    // menu entry (they run, but toggle nothing: AppDocMenuCommandsTest).
    const unsigned gap = CmdId::OptionsAvoidTracks + 1u;
    const unsigned after = CmdId::OptionsAvoidTollRoads + 1u;
    DocCommandState state;
    EXPECT_FALSE(doc->UpdateCommandState(gap, state));
    EXPECT_FALSE(doc->UpdateCommandState(after, state));
    // One id further on nothing is handled any more, so OnCommand also returns false.
    EXPECT_FALSE(doc->UpdateCommandState(after + 1u, state));
    EXPECT_FALSE(doc->OnCommand(after + 1u));
}

// --- settings ---------------------------------------------------------------------

TEST_F(AppDocTest, ApplySettingsBroadcastsEachChangedCategoryInOrder)
{
    struct Case {
        const char* what;
        void (*edit)(AppSettings&);
        std::vector<int> codes;
    };
    // The codes are listed in the order of sending, which need not be ascending: the proxy
    // password gives 18 before 5. Some changes are stored without any hint, such as the climb
    // sample limit or a log folder while nothing is being logged.
    const Case cases[] = {
        {"equal record", [](AppSettings&) {}, {}},
        {"units and home", [](AppSettings& s) {
             s.SystemOfMeasurement = 1;
             s.HomeLat = 47.5;
         }, {10, 23}},
        {"proxy password", [](AppSettings& s) { s.ProxyPass = L"secret"; }, {18, 5}},
        {"visual styles only", [](AppSettings& s) { s.VisualStyles = !s.VisualStyles; }, {}},
        {"climb sample limit only", [](AppSettings& s) { s.AscDscSampleLimit = 7; }, {}},
        {"log folder while not logging", [](AppSettings& s) { s.NmeaLogFolder = L"/tmp/x"; }, {}},
        {"shortcuts off", [](AppSettings& s) { s.ShortcutsEnable = false; }, {20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from what the previous row left in force, so each row differs from the current
        // settings only by its own edit.
        AppSettings edited = doc->GetSettings();
        c.edit(edited);
        view.received.clear();
        ui.visualStyles.clear();
        doc->ApplySettings(edited);
        EXPECT_EQ(view.Codes(), c.codes);
        EXPECT_TRUE(doc->GetSettings() == edited);
        // A change of visual styles goes straight to the user interface once instead of being
        // broadcast to the views.
        EXPECT_EQ(ui.visualStyles.size(), std::string(c.what) == "visual styles only" ? 1u : 0u);
    }
    // The last row switched shortcuts off and nothing switched them back on, so the table is empty
    // here.
    EXPECT_TRUE(doc->GetShortcuts().IsEmpty());
}

TEST_F(AppDocTest, ImportOptionsRecreateTheModules)
{
    ASSERT_TRUE(doc->OpenDocumentFile(Put("a.gpx", GpxText("a", 1, 0, 0))));
    // Points at a module that ApplySettings replaces below, so it must not be used after that
    // call.
    const Filter* before = doc->GetFilters().front().get();
    ASSERT_EQ(doc->GetCurrentFilter(), before);
    AppSettings edited = doc->GetSettings();
    // Flipped and not set to a fixed value, so that it is a change whatever the default is.
    edited.FitImportLapToWaypoint = !edited.FitImportLapToWaypoint;
    view.received.clear();
    doc->ApplySettings(edited);
    EXPECT_EQ(view.Codes(), std::vector<int>{11});
    ASSERT_FALSE(doc->GetFilters().empty());
    EXPECT_EQ(doc->GetCurrentFilter(), doc->GetFilters().front().get()) << "still one of the registered modules";
    // Saving goes on with the new module.
    EXPECT_TRUE(doc->ExecuteCmd(ImportWaypoints(*doc, 1)));
    // Needs no file prompt: the path and a usable format survive the exchange of the modules.
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_TRUE(ui.prompts.empty());
}

TEST(AppDocProfile, SettingsAreReadAtStartAndWrittenAtTheEnd)
{
    profiletest::TempFolder folder;
    const std::string ini = folder.File("Korvalinde.ini");
    kvtest::FakeDocUi ui;
    {
        Profile profile;
        ASSERT_TRUE(profile.UseIniFile(ini));
        // Written before the document exists, because its constructor is what reads the settings.
        profile.WriteProfileString(L"Settings", L"HomeLat", L"12.5");
        // Declared after profile and therefore destroyed before it, so the profile is still there
        // when the document writes its settings at the end of this block.
        CAppDoc doc(profile, ui);
        EXPECT_EQ(doc.GetSettings().HomeLat, 12.5);
        AppSettings edited = doc.GetSettings();
        edited.HomeLon = -3.25;
        doc.ApplySettings(edited);
    }
    // A second profile on the same file shows that the values really reached the disk. Both 12.5
    // and -3.25 are exact in binary, so plain equality works after the trip through text.
    Profile again;
    ASSERT_TRUE(again.UseIniFile(ini));
    AppSettings loaded;
    loaded.Load(again);
    EXPECT_EQ(loaded.HomeLat, 12.5);
    EXPECT_EQ(loaded.HomeLon, -3.25);
}
