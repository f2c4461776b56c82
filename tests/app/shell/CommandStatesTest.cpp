// Every command's menu state, asked through the main window's routing with
// the tree, the list and the map view active in turn, and of each receiver
// on its own, in four states of a run: a new project, a loaded project, a
// selection in the tree and the list, and the map view in its insert mode. The answers are compared with a
// table recorded from the program, so that a change in how commands are
// dispatched cannot change what a user finds enabled or ticked.
//
// After a change that is meant to change a state, record the table again:
//   KV_RECORD_COMMAND_STATES=1 tests/test_app_shell --gtest_filter='CommandStates*'
// and read the difference before committing it.
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/doc/AppDoc.h"
#include "app/shell/App.h"
#include "controls/qt/ColumnTreeView.h"
#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/qt/MessageBoxCapture.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"

#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QMimeData>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {


constexpr const char* TableFile = "app/shell/data/command_states.txt";

// Waypoints, a route and a track with times and heights: every list kind
// the views show.
constexpr const char* Tour = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
 <wpt lat="47.50" lon="11.00"><ele>700</ele><name>Hut</name></wpt>
 <wpt lat="47.51" lon="11.02"><ele>1900</ele><name>Summit</name></wpt>
 <wpt lat="47.52" lon="11.05"><name>Lake</name></wpt>
 <rte><name>Ascent</name>
  <rtept lat="47.50" lon="11.00"><name>R1</name></rtept>
  <rtept lat="47.505" lon="11.01"><name>R2</name></rtept>
  <rtept lat="47.51" lon="11.02"><name>R3</name></rtept>
 </rte>
 <trk><name>Walk</name><trkseg>
  <trkpt lat="47.50" lon="11.00"><ele>700</ele><time>2023-06-01T08:00:00Z</time></trkpt>
  <trkpt lat="47.503" lon="11.005"><ele>800</ele><time>2023-06-01T08:10:00Z</time></trkpt>
  <trkpt lat="47.506" lon="11.012"><ele>950</ele><time>2023-06-01T08:25:00Z</time></trkpt>
  <trkpt lat="47.51" lon="11.02"><ele>1100</ele><time>2023-06-01T08:40:00Z</time></trkpt>
 </trkseg></trk>
</gpx>
)";

// One answer: "-" when the receiver has no handler for the command, else
// "e" or "d" (enabled, disabled), then "c" when checked and "r" for a radio entry.
std::string Code(bool handled, const DocCommandState& state)
{
    if (!handled)
        return "-";
    std::string code = state.enabled ? "e" : "d";
    if (state.checked)
        code += 'c';
    if (state.radio)
        code += 'r';
    return code;
}

class CommandStatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_folder.Path().empty());
        m_boxes.emplace([](const MessageBoxRequest&) { return MessageResult::No; });
        profiletest::WriteBytes(m_folder.File("profile/Korvalinde.ini"), "[Settings]\nEulaConfirmed=1\n");
        profiletest::WriteBytes(m_folder.File("tour.gpx"), Tour);
        // Paste follows what the clipboard offers: start from an empty one.
        QApplication::clipboard()->setMimeData(new QMimeData);
    }
    void TearDown() override { m_boxes.reset(); }

    std::vector<std::wstring> Arguments() const
    {
        return {L"-IniFile", Utf8ToWide(m_folder.File("profile/Korvalinde.ini"))};
    }
    std::wstring TourPath() const { return Utf8ToWide(m_folder.File("tour.gpx")); }

    // Adds a column of answers for every command id under the state's name.
    void Record(CApp& app, const std::string& stateName)
    {
        CMainFrame* frame = app.GetMainFrame();
        CAppDoc* doc = app.GetDocument();
        QCoreApplication::processEvents();
        frame->UpdateCommandUi();
        struct Receiver {
            const char* name;
            CFrameView* view;
        };
        const Receiver views[] = {{"tree", frame->GetProjectView()},
                                  {"list", frame->GetPtsView()},
                                  {"map", frame->GetMapView()}};
        CFrameView* const active = frame->GetActiveView();
        for (const Receiver& receiver : views) {
            frame->SetActiveView(receiver.view);
            Column(stateName + "/" + receiver.name + "-active", [&](unsigned id, DocCommandState& state) {
                return frame->OnUpdateCmdUI(id, state);
            });
        }
        frame->SetActiveView(active);
        for (const Receiver& receiver : views) {
            Column(stateName + "/" + receiver.name, [&](unsigned id, DocCommandState& state) {
                return receiver.view->OnUpdateCmdUI(id, state);
            });
        }
        Column(stateName + "/document",
               [&](unsigned id, DocCommandState& state) { return doc->UpdateCommandState(id, state); });
    }

    template <class Ask>
    void Column(const std::string& name, const Ask& ask)
    {
        m_columns.push_back(name);
        // Command ids start at 0x8000.
        for (unsigned id = 0x8000; id <= 0xFFFF; ++id) {
            DocCommandState state;
            const bool handled = ask(id, state);
            std::vector<std::string>& row = m_rows[id];
            row.resize(m_columns.size() - 1, "-");
            row.push_back(Code(handled, state));
        }
    }

    // The table: a header of the columns, then a line per command id that
    // some receiver answers in some state.
    std::string Table() const
    {
        std::ostringstream out;
        out << "# id";
        for (const std::string& column : m_columns)
            out << ' ' << column;
        out << '\n';
        for (const auto& [id, row] : m_rows) {
            bool answered = false;
            for (const std::string& code : row)
                answered = answered || code != "-";
            if (!answered)
                continue;
            out << id;
            for (const std::string& code : row)
                out << ' ' << code;
            out << '\n';
        }
        return out.str();
    }

    std::vector<std::string> m_columns;
    std::map<unsigned, std::vector<std::string>> m_rows;

private:
    profiletest::ProgramHome m_folder;
    std::optional<qttest::MessageBoxCapture> m_boxes;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The command's menu text, to name it in a failure.
std::string CommandName(const std::string& line)
{
    const unsigned id = static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10));
    const CommandInfo* info = FindCommand(id);
    if (info == nullptr || info->text == nullptr)
        return {};
    return WideToUtf8(info->text);
}

TEST_F(CommandStatesTest, EveryCommandKeepsItsRecordedStateInEveryViewAndState)
{
    {
        CApp app(Arguments());
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.GetMainFrame();
        ASSERT_NE(frame, nullptr);
        frame->hasPrinter = [] { return false; };
        CAppDoc* doc = app.GetDocument();

        Record(app, "new");

        ASSERT_TRUE(doc->OnOpenDocument(TourPath()));
        doc->SelectFirstItem();
        Record(app, "loaded");

        // The route in the tree, two of its points in the list.
        ProjectContent& project = doc->GetProject();
        ASSERT_EQ(project.routes.size(), 1u);
        CProjectView* tree = frame->GetProjectView();
        QTreeWidgetItem* route = tree->FindItem(MetaItem::OfRoute(project.routes[0]));
        ASSERT_NE(route, nullptr);
        tree->GetTreeCtrl().setCurrentItem(route);
        QCoreApplication::processEvents();
        frame->GetPtsView()->SelectRows({0, 1});
        Record(app, "selection");

        // The map view in another tool mode: the mode commands' radio entries.
        ASSERT_TRUE(frame->OnCmdMsg(CmdId::MapModeInsert));
        Record(app, "insert");

        app.ExitInstance(0);
    }

    const std::string table = Table();
    const std::filesystem::path path = kvtest::TestDataPath(TableFile);
    if (std::getenv("KV_RECORD_COMMAND_STATES") != nullptr) {
        std::ofstream out(path, std::ios::binary);
        out << table;
        ASSERT_TRUE(out.good()) << path;
        GTEST_SKIP() << "recorded " << path;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    std::ostringstream recorded;
    recorded << in.rdbuf();

    const std::vector<std::string> want = Lines(recorded.str());
    const std::vector<std::string> got = Lines(table);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(got.front(), want.front()) << "the columns differ";
    // Name every command whose line differs, and every line only one side has.
    std::map<std::string, std::string> wantById;
    std::map<std::string, std::string> gotById;
    for (std::size_t i = 1; i < want.size(); ++i)
        wantById[want[i].substr(0, want[i].find(' '))] = want[i];
    for (std::size_t i = 1; i < got.size(); ++i)
        gotById[got[i].substr(0, got[i].find(' '))] = got[i];
    for (const auto& [id, line] : wantById) {
        const auto it = gotById.find(id);
        EXPECT_TRUE(it != gotById.end() && it->second == line)
            << CommandName(line) << "\n recorded: " << line
            << "\n now:      " << (it == gotById.end() ? std::string("(nobody answers)") : it->second);
    }
    for (const auto& [id, line] : gotById) {
        EXPECT_TRUE(wantById.count(id) != 0) << CommandName(line) << "\n now answered: " << line;
    }
}

} // namespace
