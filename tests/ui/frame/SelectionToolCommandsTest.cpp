// The Project menu's tool commands (elevations, times, straighten, simplify,
// split, convert, merge) on what the user selected in the project tree, the
// points list and the map, driven through the main window's command routing:
// each is enabled exactly for the selections it works on, changes the project
// as one undo step when run and is restored by Undo. The map view's tour
// tools are still to come and stay disabled there.
#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "controls/qt/ColumnTreeView.h"
#include "controls/qt/DlgInput.h"
#include "mapview/draw/MapItem.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/PtsListView.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"
#include "ProgramRun.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two waypoints, a route of four points whose last repeats the one before,
// a second route, and a track of two segments (the second with a repeated
// last point). Points lie about 1.1 km apart with differing elevations and
// times.
const char* const kTourGpx = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<wpt lat="47.50" lon="8.50"><ele>400</ele><time>2020-09-13T12:00:00Z</time><name>A</name></wpt>
<wpt lat="46.20" lon="6.10"><ele>500</ele><time>2020-09-13T13:00:00Z</time><name>B</name></wpt>
<rte><name>R1</name>
<rtept lat="47.00" lon="8.00"><ele>100</ele><time>2020-09-13T12:00:00Z</time></rtept>
<rtept lat="47.01" lon="8.00"><ele>300</ele><time>2020-09-13T12:10:00Z</time></rtept>
<rtept lat="47.02" lon="8.00"><ele>150</ele><time>2020-09-13T12:20:00Z</time></rtept>
<rtept lat="47.02" lon="8.00"><ele>150</ele><time>2020-09-13T12:20:00Z</time></rtept>
</rte>
<rte><name>R2</name><rtept lat="45.0" lon="7.0"/><rtept lat="44.0" lon="8.0"/></rte>
<trk><name>T1</name>
<trkseg>
<trkpt lat="48.00" lon="2.00"><ele>200</ele><time>2020-09-13T10:00:00Z</time></trkpt>
<trkpt lat="48.01" lon="2.00"><ele>600</ele><time>2020-09-13T10:10:00Z</time></trkpt>
<trkpt lat="48.02" lon="2.00"><ele>250</ele><time>2020-09-13T10:20:00Z</time></trkpt>
</trkseg>
<trkseg>
<trkpt lat="49.00" lon="4.00"><ele>700</ele><time>2020-09-13T11:00:00Z</time></trkpt>
<trkpt lat="49.01" lon="4.00"><ele>300</ele><time>2020-09-13T11:10:00Z</time></trkpt>
<trkpt lat="49.02" lon="4.00"><ele>800</ele><time>2020-09-13T11:20:00Z</time></trkpt>
<trkpt lat="49.02" lon="4.00"><ele>800</ele><time>2020-09-13T11:20:00Z</time></trkpt>
</trkseg>
</trk>
</gpx>
)";

// A local elevation source that knows every place: 1234 m.
class EverywhereSource : public GeoElevServer {
public:
    bool IsOffline() const override { return true; }
    const wchar_t* GetDisplayName() const override { return L"Everywhere"; }
    bool GetElevation(double& elevation, double, double) override
    {
        elevation = 1234.0;
        return true;
    }
    double GetGridSpacing() const override { return 1.0 / 1200.0; }
    bool IsAvailable() override { return true; }
};

// Where the user selected.
enum class Where { Tree, List, Map };

// What the user selected; a name the fixture turns into a selection.
struct Case {
    Where where;
    const char* selection;
    unsigned id;
    bool enabled;
    const wchar_t* answer = nullptr; // typed into the command's input box
};

class SelectionToolCommands : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 800));
        Pump();
    }
    MessageResult AnswerMessageBox(const MessageBoxRequest& request) override
    {
        messages.push_back(request.text);
        return MessageResult::Ok;
    }
    static void Pump() { QCoreApplication::processEvents(); }

    void Load()
    {
        ASSERT_NO_FATAL_FAILURE(OpenGpx(kTourGpx));
        // The tree shows the track's segments.
        doc->GetSettingsForUpdate().ConcatTrkSeg = false;
        doc->UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
        Pump();
        ASSERT_EQ(Project().tracks.size(), 1u);
        ASSERT_EQ(Project().tracks[0]->size(), 2u);
    }
    void AddElevationSource()
    {
        doc->SetElevationServerFactory([](const GeoElevServerArgs& args) -> std::unique_ptr<GeoElevServer> {
            return args.source == 0 ? std::make_unique<EverywhereSource>() : nullptr;
        });
        ASSERT_TRUE(doc->HasElevationSource(false));
    }

    ProjectContent& Project() { return doc->GetProject(); }
    MetaItem Route(std::size_t i) { return MetaItem::OfRoute(Project().routes[i]); }
    MetaItem Track(std::size_t i) { return MetaItem::OfTrack(Project().tracks[i]); }
    MetaItem Segment(std::size_t t, std::size_t s)
    {
        ::Track* track = Project().tracks[t];
        return MetaItem::TrackSegment((*track)[s], track);
    }

    // Tree rows: "W" waypoint list, "Routes", "Tracks", "R1", "T1", "S2"
    // (the track's second segment), "P" the project.
    MetaItem TreeItem(const std::string& name)
    {
        if (name == "W")
            return MetaItem::WaypointList(&Project().waypoints);
        if (name == "Routes")
            return MetaItem::RouteList(&Project().routes);
        if (name == "Tracks")
            return MetaItem::TrackList(&Project().tracks);
        if (name == "P")
            return MetaItem::Project(&Project());
        if (name == "S2")
            return Segment(0, 1);
        if (name[0] == 'R')
            return Route(static_cast<std::size_t>(name[1] - '1'));
        return Track(static_cast<std::size_t>(name[1] - '1'));
    }

    // Selects as the user would and makes that view the active one.
    //   Tree: a row name (TreeItem).
    //   List: "<row name>:<first row>-<last row>" lists the row's points and
    //         selects those rows; "<row name>:" selects none. A track lists
    //         the points of all its segments.
    //   Map:  names of map items separated by "+": "A", "B" waypoints, "R1",
    //         "T1" ways.
    void Select(Where where, const std::string& selection)
    {
        CFrameView* active = nullptr;
        switch (where) {
        case Where::Tree: {
            CProjectView& tree = *frame->GetProjectView();
            QTreeWidgetItem* row = tree.FindItem(TreeItem(selection));
            ASSERT_NE(row, nullptr) << selection;
            tree.GetTreeCtrl().setCurrentItem(row);
            active = &tree;
            break;
        }
        case Where::List: {
            const std::size_t colon = selection.find(':');
            // A track lists its points while its segments are hidden.
            doc->GetSettingsForUpdate().ConcatTrkSeg = true;
            doc->UpdateAllViews(nullptr, HintCode::TrackSegmentsHidden, nullptr);
            Pump();
            doc->SelectItem(TreeItem(selection.substr(0, colon)), nullptr);
            Pump();
            CPtsView& list = *frame->GetPtsView();
            list.GetList()->selectionModel()->clearSelection();
            const std::string rows = selection.substr(colon + 1);
            if (!rows.empty()) {
                std::vector<int> chosen;
                for (int row = rows[0] - '0'; row <= rows[2] - '0'; ++row)
                    chosen.push_back(row);
                list.SelectRows(chosen);
            }
            active = &list;
            break;
        }
        case Where::Map: {
            CRouteMapView& map = *frame->GetMapView();
            map.GetMap().ClearSelection();
            std::size_t start = 0;
            while (start <= selection.size()) {
                std::size_t end = selection.find('+', start);
                if (end == std::string::npos)
                    end = selection.size();
                const std::string name = selection.substr(start, end - start);
                const MetaItem item = name == "A" || name == "B"
                                          ? MetaItem::OfPoint(Project().waypoints[name == "A" ? 0u : 1u])
                                          : TreeItem(name);
                CMapItem* mapItem = map.FindMapItem(item);
                ASSERT_NE(mapItem, nullptr) << name;
                map.GetMap().ToggleItemSelectionQuiet(mapItem);
                start = end + 1;
            }
            active = &map;
            break;
        }
        }
        Pump();
        frame->SetActiveView(active);
    }

    bool Enabled(unsigned id)
    {
        DocCommandState state;
        return frame->OnUpdateCmdUI(id, state) && state.enabled;
    }

    // Runs the command through the main window; an input box it opens gets
    // the answer and OK.
    void Run(unsigned id, const wchar_t* answer)
    {
        std::unique_ptr<qttest::WhenModalShown> typist;
        if (answer != nullptr) {
            typist = std::make_unique<qttest::WhenModalShown>(
                [answer](QDialog* dialog) {
                    auto* box = qobject_cast<CDlgInput*>(dialog);
                    ASSERT_NE(box, nullptr);
                    box->GetValueEdit()->setText(QString::fromWCharArray(answer));
                    QTest::mouseClick(box->GetOkButton(), Qt::LeftButton);
                },
                qttest::WhenModalShown::Then::Reject);
        }
        EXPECT_TRUE(frame->OnCmdMsg(id));
        Pump();
        if (typist) {
            EXPECT_TRUE(typist->Done()) << "no input box";
        }
    }

    // Everything a tool command may change: names, the points with their
    // positions, elevations and times, element by element.
    std::string Fingerprint()
    {
        std::string out;
        auto points = [&out](const Wpts& list) {
            for (const Waypoint* p : list) {
                char buffer[96];
                std::snprintf(buffer, sizeof buffer, " %.5f,%.5f,%.1f,%lld", p->lat, p->lon, p->elevation,
                              static_cast<long long>(p->time));
                out += buffer;
            }
        };
        auto name = [](const std::wstring& text) { return std::string(text.begin(), text.end()); };
        out += "W:";
        points(Project().waypoints);
        for (const ::Route* route : Project().routes) {
            out += "\nR " + name(route->name) + ":";
            points(*route);
        }
        for (const ::Track* track : Project().tracks) {
            out += "\nT " + name(track->name) + ":";
            for (const TrkSeg* segment : *track) {
                out += " |";
                points(*segment);
            }
        }
        return out;
    }

    std::size_t UndoCount()
    {
        std::vector<Cmd*> cmds;
        return doc->GetCmdProcessor().GetUndoCmds(cmds);
    }

    void Check(const Case& c)
    {
        SCOPED_TRACE(std::string(c.where == Where::Tree ? "tree " : c.where == Where::List ? "list " : "map ") +
                     c.selection + " " + std::to_string(c.id));
        ASSERT_NO_FATAL_FAILURE(Load());
        ASSERT_NO_FATAL_FAILURE(Select(c.where, c.selection));
        EXPECT_EQ(Enabled(c.id), c.enabled);
        const std::string before = Fingerprint();
        const std::size_t steps = UndoCount();
        // A disabled command does nothing, even when its shortcut is typed.
        if (!c.enabled) {
            Run(c.id, nullptr);
            EXPECT_EQ(Fingerprint(), before);
            EXPECT_EQ(UndoCount(), steps);
            return;
        }
        Run(c.id, c.answer);
        const std::string after = Fingerprint();
        EXPECT_NE(after, before) << "nothing changed";
        EXPECT_EQ(UndoCount(), steps + 1);
        doc->OnEditUndo();
        Pump();
        EXPECT_EQ(Fingerprint(), before) << "undo";
        doc->OnEditRedo();
        Pump();
        EXPECT_EQ(Fingerprint(), after) << "redo";
        EXPECT_TRUE(messages.empty()) << std::string(messages.front().begin(), messages.front().end());
        messages.clear();
    }

    std::vector<std::wstring> messages;
};

using namespace CmdId;

// The rows each command is meant for, in the tree.
TEST_F(SelectionToolCommands, TreeRowsEnableAndRunTheTools)
{
    const Case cases[] = {
        {Where::Tree, "T1", ProjectClearElevation, true},
        {Where::Tree, "S2", ProjectClearElevation, true},
        {Where::Tree, "R1", ProjectClearElevation, true},
        {Where::Tree, "W", ProjectClearElevation, true},
        {Where::Tree, "Routes", ProjectClearElevation, false},
        {Where::Tree, "P", ProjectClearElevation, false},
        {Where::Tree, "T1", ProjectSmoothElevation, true, L"3000"},
        {Where::Tree, "S2", ProjectSmoothElevation, true, L"3000"},
        {Where::Tree, "W", ProjectSmoothElevation, false},
        {Where::Tree, "T1", ProjectTimestampCorrection, true, L"+0 01:00:00"},
        {Where::Tree, "S2", ProjectTimestampCorrection, true, L"-1 00:10:00"},
        {Where::Tree, "W", ProjectTimestampCorrection, true, L"+0 01:00:00"},
        {Where::Tree, "Tracks", ProjectTimestampCorrection, false},
        {Where::Tree, "T1", ProjectObtainElevation, false}, // no elevation source
        {Where::Tree, "T1", ProjectStraighten, true},
        {Where::Tree, "T1", ProjectSimplify, true, L"2"},
        {Where::Tree, "R1", ProjectSplit, true, L"2"},
        {Where::Tree, "T1", ProjectMergeTrackSegments, true},
        {Where::Tree, "T1", ProjectConvertToRoute, true},
    };
    for (const Case& c : cases)
        Check(c);
    // The tour tools open their dialogs (tested with them): here only their
    // enabling.
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Select(Where::Tree, "T1"));
    for (unsigned id : {ProjectPointRenaming, ProjectCreateMilestones, ProjectCourseWizard, ProjectTimePlanner})
        EXPECT_TRUE(Enabled(id)) << id;
}

// Selected rows of the points list: the chosen points only.
TEST_F(SelectionToolCommands, ListRowsEnableAndRunTheTools)
{
    const Case cases[] = {
        {Where::List, "T1:1-3", ProjectClearElevation, true},
        {Where::List, "W:0-0", ProjectClearElevation, true},
        {Where::List, "T1:", ProjectClearElevation, false},
        {Where::List, "R1:0-1", ProjectTimestampCorrection, true, L"+0 00:00:30"},
        {Where::List, "T1:2-4", ProjectTimestampCorrection, true, L"+2 00:00:00"},
        {Where::List, "R1:", ProjectTimestampCorrection, false},
        {Where::List, "T1:0-1", ProjectObtainElevation, false}, // no elevation source
    };
    for (const Case& c : cases)
        Check(c);
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Select(Where::List, "T1:0-1"));
    EXPECT_TRUE(Enabled(ProjectPointRenaming));

    // Only the selected rows change.
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Select(Where::List, "T1:1-3"));
    Run(ProjectClearElevation, nullptr);
    const ::Track& track = *Project().tracks[0];
    EXPECT_EQ((*track[0])[0]->elevation, 200.0);
    EXPECT_FALSE((*track[0])[1]->HasElevation());
    EXPECT_FALSE((*track[0])[2]->HasElevation());
    EXPECT_FALSE((*track[1])[0]->HasElevation());
    EXPECT_EQ((*track[1])[1]->elevation, 300.0);
}

// Items selected on the map.
TEST_F(SelectionToolCommands, MapSelectionEnablesAndRunsTheTools)
{
    const Case cases[] = {
        {Where::Map, "T1", ProjectClearElevation, true},
        {Where::Map, "A+R1", ProjectClearElevation, true},
        {Where::Map, "T1", ProjectSmoothElevation, true, L"3000"},
        {Where::Map, "A", ProjectSmoothElevation, false},
        {Where::Map, "T1", ProjectTimestampCorrection, true, L"+0 01:00:00"},
        {Where::Map, "B", ProjectTimestampCorrection, true, L"-0 00:00:01"},
        {Where::Map, "T1", ProjectObtainElevation, false}, // no elevation source
        {Where::Map, "T1", ProjectStraighten, true},
        {Where::Map, "A", ProjectStraighten, false},
        {Where::Map, "T1", ProjectSimplify, true, L"2"},
        {Where::Map, "T1", ProjectSplit, true, L"2"},
        {Where::Map, "T1", ProjectConvertToRoute, true},
        {Where::Map, "T1", ProjectCopyToRoute, true},
        {Where::Map, "A+B", ProjectConvertToRoute, true},
        {Where::Map, "R1", ProjectConvertToTrack, true},
        {Where::Map, "R1", ProjectCopyToTrack, true},
        {Where::Map, "T1", ProjectConvertToTrack, false},
        {Where::Map, "R1", ProjectConvertToRoute, false},
        {Where::Map, "A+T1", ProjectConvertToRoute, false}, // two lists: two steps
        {Where::Map, "T1", ProjectMergeTrackSegments, true},
        {Where::Map, "R1", ProjectMergeTrackSegments, false},
        // The item tools take exactly one way (run on one in RouteMapEditToolsTest).
        {Where::Map, "A+T1", ProjectPointRenaming, false},
        {Where::Map, "A+T1", ProjectCreateMilestones, false},
        {Where::Map, "A+T1", ProjectCourseWizard, false},
        {Where::Map, "A+T1", ProjectTimePlanner, false},
    };
    for (const Case& c : cases)
        Check(c);
}

// With an elevation source Obtain Elevation Data works from every view.
TEST_F(SelectionToolCommands, ObtainElevationNeedsASource)
{
    ASSERT_NO_FATAL_FAILURE(AddElevationSource());
    const Case cases[] = {
        {Where::Tree, "S2", ProjectObtainElevation, true},
        {Where::Tree, "W", ProjectObtainElevation, true},
        {Where::Tree, "Routes", ProjectObtainElevation, false},
        {Where::List, "R1:1-2", ProjectObtainElevation, true},
        {Where::List, "R1:", ProjectObtainElevation, false},
        {Where::Map, "T1+B", ProjectObtainElevation, true},
    };
    for (const Case& c : cases)
        Check(c);

    // The track from the map: every point of both segments (smoothed after
    // the download, which leaves the level profile level to a few mm).
    ASSERT_NO_FATAL_FAILURE(Load());
    ASSERT_NO_FATAL_FAILURE(Select(Where::Map, "T1"));
    Run(ProjectObtainElevation, nullptr);
    for (const TrkSeg* segment : *Project().tracks[0])
        for (const Waypoint* point : *segment)
            EXPECT_NEAR(point->elevation, 1234.0, 0.01);
    EXPECT_EQ(Project().waypoints[0]->elevation, 400.0);
}

} // namespace
