/*
 * Sends menu commands to the document and checks the settings, broadcasts, messages and progress
 * texts that result. Help/Updates runs without a network: the factory given to the document hands
 * out a ScriptedUpdater, which plays back the test's UpdaterScript and notes in it what the
 * document passed and answered. The script outlives each updater, so a test can change it between
 * two commands and count across them. A full run goes from check to question, download, install
 * and result, and the tests end it at different stages.
 */
#include "DocTestSupport.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/ProgramUpdater.h"
#include "geo/base/ProgramInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kvtest;

namespace {

class AppDocMenuCommandsTest : public DocTest {};

// A view that records whether a broadcast came with a hint record.
class HintView : public UpdateReceiver {
public:
    // The values are copied out of the hint, so a test can look at them after the broadcast is
    // over.
    struct Received {
        HintCode code;
        bool record;
        int index;
        MetaItemKind kind;
    };
    std::vector<Received> received;
    void OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint* hint) override
    {
        // -99 stands for a broadcast without a record. It has to differ from -1, which is the
        // index of a record that names no item.
        received.push_back({code, hint != nullptr, hint != nullptr ? hint->index : -99,
                            hint != nullptr ? hint->item.kind : MetaItemKind::None});
    }
};

// The updater of Help/Updates as a script.
struct UpdaterScript {
    // Returned by CheckVersion as its result; false makes the document report a failed connection.
    bool reachable = true;
    // Packed like kRunning, so kRunning + 1 is the next higher version.
    std::uint32_t newest = 0;
    std::wstring whatsNew;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> steps; // received, expected
    int downloadResult = 0; // when every step went on
    int installResult = 0;
    // What the run saw.
    ProgramUpdaterConfig config;
    // What the progress callback returned at each step, true to go on. It grows over several runs
    // unless the test clears it.
    std::vector<bool> answers;
    // Counted over all runs of a test, so an unchanged number after a later run means that nothing
    // was installed then.
    int installs = 0;
    unsigned askedLines = 0;
};

// Holds only a reference to the script. The document asks the factory again for a later command,
// and what was recorded must survive the updater that recorded it.
class ScriptedUpdater : public IProgramUpdater {
public:
    explicit ScriptedUpdater(UpdaterScript& script) : m_script(script) {}
    // The newest version is filled in even when the server counts as unreachable. The "no
    // connection" case thus has a higher version at hand and still must not lead to an offer.
    bool CheckVersion(unsigned timeoutMs, std::uint32_t& newest, std::wstring& history, const Stop&) override
    {
        EXPECT_EQ(timeoutMs, 10000u);
        newest = m_script.newest;
        history = L"history";
        return m_script.reachable;
    }
    // Checks that the history from CheckVersion is passed on unchanged, and notes the line limit
    // the document asks for.
    std::wstring BuildWhatsNew(const std::wstring& history, std::uint32_t, unsigned maxLines) override
    {
        EXPECT_EQ(history, L"history");
        m_script.askedLines = maxLines;
        return m_script.whatsNew;
    }
    // Reports the steps in order and stops at the first one the document refuses. That refusal is
    // recorded before the return, so a download cancelled at the second step leaves {true, false}.
    // The scripted result counts only if no step was refused.
    int DownloadUpdate(const Progress& progress) override
    {
        for (const auto& [received, expected] : m_script.steps) {
            const bool goOn = progress(received, expected);
            m_script.answers.push_back(goOn);
            if (!goOn)
                return DownloadCancelled;
        }
        return m_script.downloadResult;
    }
    int InstallUpdate() override
    {
        ++m_script.installs;
        return m_script.installResult;
    }
    // A text that cannot be mistaken for one of the document's own, so the test sees who worded
    // the message.
    std::wstring ResultText(int result) const override { return L"result " + std::to_wstring(result); }

private:
    UpdaterScript& m_script;
};

// 2.5.7, with the major number in the top byte, the minor one in the next and the last in the low
// 16 bits.
constexpr std::uint32_t kRunning = (2u << 24) | (5u << 16) | 7u;

} // namespace

TEST_F(AppDocMenuCommandsTest, OptionsToggleInPlaceAndBroadcastWithoutSender)
{
    AppSettings& settings = doc->GetSettingsForUpdate();
    settings.ConcatTrkSeg = true;
    settings.RoutingProfileFlags = 1 | 2;
    settings.SystemOfMeasurement = 0;

    // The first command turns the setting off and the second turns it on again, each with its own
    // broadcast.
    ASSERT_TRUE(doc->OnCommand(CmdId::OptionsHideTrackSegments));
    EXPECT_FALSE(doc->GetSettings().ConcatTrkSeg);
    ASSERT_TRUE(doc->OnCommand(CmdId::OptionsHideTrackSegments));
    EXPECT_TRUE(doc->GetSettings().ConcatTrkSeg);
    EXPECT_EQ(view.Of(HintCode::TrackSegmentsHidden).size(), 2u);

    // No Tracks twice, and the two ids without menu entry: the flags as they
    // were, a routing broadcast each time.
    view.received.clear();
    for (unsigned id : {CmdId::OptionsAvoidTracks, CmdId::OptionsAvoidTracks, CmdId::OptionsAvoidReserved1,
                        CmdId::OptionsAvoidReserved2})
        ASSERT_TRUE(doc->OnCommand(id)) << id;
    EXPECT_EQ(doc->GetSettings().RoutingProfileFlags, 1 | 2);
    // Four commands give four broadcasts of code 15, although the flags did not change.
    EXPECT_EQ(view.Codes(), std::vector<int>(4, 15));

    // Metric while metric: nothing; Imperial: the units broadcast.
    view.received.clear();
    // The system was set to 0, metric, above, so this choice changes nothing and sends nothing.
    ASSERT_TRUE(doc->OnCommand(CmdId::OptionsMetric));
    EXPECT_TRUE(view.received.empty());
    ASSERT_TRUE(doc->OnCommand(CmdId::OptionsImperial));
    EXPECT_EQ(doc->GetSettings().SystemOfMeasurement, 1);
    EXPECT_EQ(view.Codes(), std::vector<int>{23});
}

TEST_F(AppDocMenuCommandsTest, ReloadHideTrackerAndTheCalculator)
{
    HintView hints;
    // The hint pointer is only valid to judge inside the call, so this view joins the fixture's
    // own one to catch it there.
    doc->AddView(&hints);
    ASSERT_TRUE(doc->OnCommand(CmdId::MapReload));
    ASSERT_TRUE(doc->OnCommand(CmdId::ViewHideTracker));
    ASSERT_EQ(hints.received.size(), 2u);
    EXPECT_EQ(hints.received[0].code, HintCode::ReloadMap);
    EXPECT_FALSE(hints.received[0].record);
    // The map hides its marker on an empty hint: no item, no index.
    EXPECT_EQ(hints.received[1].code, HintCode::ShowPoint);
    EXPECT_TRUE(hints.received[1].record);
    EXPECT_EQ(hints.received[1].index, -1);
    EXPECT_EQ(hints.received[1].kind, MetaItemKind::None);
    // The view is a local of this test and must leave the document before it is destroyed.
    doc->RemoveView(&hints);

    ASSERT_TRUE(doc->OnCommand(CmdId::ToolsGeoCalculator));
    EXPECT_EQ(ui.geoCalculatorsShown, 1);
    // The OSM export always takes the whole project.
    ui.dialogLog.clear();
    ASSERT_TRUE(doc->OnCommand(CmdId::ProjectOsmXmlWizard));
    EXPECT_EQ(ui.dialogLog, std::vector<std::string>{"osm"});
    for (unsigned id : {CmdId::ToolsGeoCalculator, CmdId::MapReload, CmdId::ViewHideTracker, CmdId::ProjectOsmXmlWizard}) {
        DocCommandState state;
        ASSERT_TRUE(doc->UpdateCommandState(id, state)) << id;
        EXPECT_TRUE(state.enabled) << id;
    }
}

TEST_F(AppDocMenuCommandsTest, HelpUpdatesAnswersEachOutcomeOfTheCheck)
{
    // Without an updater the entry is disabled and does nothing.
    DocCommandState state;
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::HelpUpdates, state));
    EXPECT_FALSE(state.enabled);
    // The command still counts as handled; it just shows nothing.
    ASSERT_TRUE(doc->OnCommand(CmdId::HelpUpdates));
    EXPECT_TRUE(ui.messages.empty());

    UpdaterScript script;
    // The config is copied into the script, so the settings that reached the updater can be
    // checked after the run.
    doc->SetProgramUpdaterFactory([&](const ProgramUpdaterConfig& config) {
        script.config = config;
        return std::make_unique<ScriptedUpdater>(script);
    });
    doc->SetRunningVersion(kRunning);
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::HelpUpdates, state));
    EXPECT_TRUE(state.enabled);
    doc->GetSettingsForUpdate().ProxyHost = L"proxy:8080";
    doc->GetSettingsForUpdate().CaBundle = L"/etc/kv/server.pem";

    struct Case {
        const char* what;
        bool reachable;
        std::uint32_t newest;
        const wchar_t* text;
    };
    const std::vector<Case> cases = {
        {"no connection", false, kRunning + 1,
         L"Failed to connect to update server.\nPlease verify your Internet connection and proxy settings."},
        {"version 0", true, 0, L"No update available"},
        {"the running version", true, kRunning, L"No update available"},
        {"an older version", true, kRunning - 1, L"No update available"},
    };
    // Each case ends after the check with exactly one message: no progress window was opened, and
    // the wait cursor shown meanwhile is gone again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui.messages.clear();
        script.reachable = c.reachable;
        script.newest = c.newest;
        doc->OnCommand(CmdId::HelpUpdates);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.text);
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Updates");
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Information);
        EXPECT_EQ(ui.progressWindowsOpened, 0);
        EXPECT_EQ(ui.waitCursors, 0);
        EXPECT_GT(ui.maxWaitCursors, 0);
    }
    // The test has set no base address up to here, so this is the default. The one set next
    // replaces it at the following command.
    EXPECT_EQ(script.config.baseUrl, L"https://www.korvalinde.org/Download");
    EXPECT_EQ(script.config.proxyHost, L"proxy:8080");
    EXPECT_EQ(script.config.caBundle, L"/etc/kv/server.pem");
    doc->GetSettingsForUpdate().UpdateBaseUrl = L"https://mirror.example/kv";
    doc->OnCommand(CmdId::HelpUpdates);
    EXPECT_EQ(script.config.baseUrl, L"https://mirror.example/kv");
}

TEST_F(AppDocMenuCommandsTest, HelpUpdatesAsksWithWhatsNewAndDownloads)
{
    UpdaterScript script;
    doc->SetProgramUpdaterFactory([&](const ProgramUpdaterConfig&) { return std::make_unique<ScriptedUpdater>(script); });
    doc->SetRunningVersion(kRunning);
    // 2.6.1: a higher minor number wins although the last number, 1, is below the running 7.
    script.newest = (2u << 24) | (6u << 16) | 1u;
    // What the updater makes of 30 new entries: 25 lines, an empty one and
    // the closing line; the question shows it whole.
    std::wstring cut;
    for (int i = 1; i <= 25; ++i)
        cut += L"- change " + std::to_wstring(i) + L"\n";
    cut += L"\n... and 5 more improvements.\n";
    script.whatsNew = cut;
    // The first step has no total yet and so yields no figures. A MByte is a million bytes here:
    // 1500000 of 3000000 reads as 1.5 / 3.0, 50%.
    script.steps = {{0, 0}, {1500000, 3000000}, {3000000, 3000000}};

    // No: nothing is downloaded.
    ui.answers = {MessageResult::No};
    doc->OnCommand(CmdId::HelpUpdates);
    ASSERT_EQ(ui.messages.size(), 1u);
    std::wstring expected = L"A new version is available, would you like to update now?\nCurrent version:\t2.5.7\n"
                            L"New version:\t2.6.1\n\nWhat's new:\n";
    expected += cut;
    EXPECT_EQ(ui.messages[0].text, expected);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::YesNoCancel);
    // The limit comes from the document; the updater does the cutting.
    EXPECT_EQ(script.askedLines, 25u);
    EXPECT_EQ(ui.progressWindowsOpened, 0);

    // Yes: downloaded with progress texts, installed, reported.
    ui.messages.clear();
    // With no news the question leaves out the "What's new" heading as well. No answer is set for
    // this run or the next, yet both go on to the download.
    script.whatsNew.clear();
    doc->OnCommand(CmdId::HelpUpdates);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.find(L"What's new"), std::wstring::npos);
    EXPECT_EQ(ui.messages[1].text, L"The update succeeded, please restart the application.");
    EXPECT_EQ(ui.progressTexts, (std::vector<std::wstring>{L"Preparing download ...",
                                                           L"1.5 / 3.0 MByte (50%) completed.",
                                                           L"3.0 / 3.0 MByte (100%) completed."}));
    EXPECT_EQ(ui.progressCaption, L"Korvalinde - Updates");
    EXPECT_EQ(ui.progressWindowsOpen, 0);
    EXPECT_EQ(script.installs, 1);

    // A failed download is named by the updater, with the warning icon.
    ui.messages.clear();
    // The document passes the 4 to ResultText and skips the install, so the count stays at the 1
    // of the run before.
    script.downloadResult = 4;
    doc->OnCommand(CmdId::HelpUpdates);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, L"result 4");
    EXPECT_EQ(ui.messages[1].icon, MessageIcon::Warning);
    EXPECT_EQ(script.installs, 1);
}

TEST_F(AppDocMenuCommandsTest, CancellingTheDownloadIsConfirmed)
{
    UpdaterScript script;
    doc->SetProgramUpdaterFactory([&](const ProgramUpdaterConfig&) { return std::make_unique<ScriptedUpdater>(script); });
    doc->SetRunningVersion(kRunning);
    script.newest = kRunning + 1;
    script.steps = {{100, 1000}, {200, 1000}, {300, 1000}};

    // Cancel pressed at the second step; the confirmation's Cancel goes on.
    ui.cancelAfterPumps = 1;
    ui.answers = {MessageResult::Yes, MessageResult::Cancel};
    doc->OnCommand(CmdId::HelpUpdates);
    // The step at which Cancel was pressed is answered true as well, once the user has chosen to
    // go on.
    EXPECT_EQ(script.answers, (std::vector<bool>{true, true, true}));
    // The pressed Cancel is cleared after the confirmation, so the third step does not ask again:
    // three messages in all, the offer, the confirmation and the success.
    EXPECT_EQ(ui.cancelResets, 1);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].text, L"Press OK to cancel operation.");
    EXPECT_EQ(ui.messages[1].buttons, MessageButtons::OkCancel);
    EXPECT_EQ(ui.messages[1].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages[2].text, L"The update succeeded, please restart the application.");

    // OK ends the download silently: nothing installed, no further message.
    script.answers.clear();
    ui.messages.clear();
    ui.cancelAfterPumps = 1;
    ui.answers = {MessageResult::Yes, MessageResult::Ok};
    doc->OnCommand(CmdId::HelpUpdates);
    // The second step is refused and the third is never reported. The updater's DownloadCancelled
    // gets no message of its own.
    EXPECT_EQ(script.answers, (std::vector<bool>{true, false}));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, L"Press OK to cancel operation.");
    // This one install is from the first run.
    EXPECT_EQ(script.installs, 1);
    EXPECT_EQ(ui.progressWindowsOpen, 0);
}
