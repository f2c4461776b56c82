// Options/Preferences in the running program, driven by keyboard; what the
// user chose is read back from the profile after the program has ended.
#include "app/shell/App.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "controls/qt/ColumnTreeView.h"
#include "garmin/server/GarminMapFamily.h"
#include "geo/base/TextConvert.h"
#include "geo/model/Track.h"
#include "mapview/draw/ProjMapServer.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/TestSupport.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/PtsListView.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"
#include "support/ui/frame/RouteMapServers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using profiletest::ScopedEnv;
using profiletest::TempFolder;

class PreferencesSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.File("profile"));
        m_config.emplace("XDG_CONFIG_HOME", m_folder.File("config"));
        m_data.emplace("XDG_DATA_HOME", m_folder.File("data"));
        FreshProfile();
    }

    std::string IniPath() const { return m_folder.File("profile/Korvalinde.ini"); }
    // A new user's profile.
    void FreshProfile() const { profiletest::WriteBytes(IniPath(), "[Settings]\nEulaConfirmed=1\n"); }
    std::string ReadIni() const { return profiletest::ReadBytes(IniPath()); }
    std::wstring Value(const wchar_t* key) const
    {
        Profile profile;
        EXPECT_TRUE(profile.UseIniFile(IniPath()));
        return ProfileGetString(profile, L"Settings", key, L"<none>");
    }

    // Starts the program, opens Options/Preferences, lets the action play
    // the user in the sheet, then ends the program.
    // The program opens the file given, when one is.
    void RunProgram(const std::function<void(TreePropSheet::CTreePropSheet&)>& action,
                    const std::function<void(CApp&)>& after = {}, const std::function<void(CApp&)>& before = {},
                    const std::string& file = {})
    {
        std::vector<std::wstring> arguments{L"-IniFile", Utf8ToWide(IniPath())};
        if (!file.empty())
            arguments.push_back(Utf8ToWide(file));
        CApp app(arguments);
        ASSERT_TRUE(app.InitInstance());
        if (before)
            before(app);
        Preferences(app, action);
        if (after)
            after(app);
        app.ExitInstance(0);
    }

    // Opens Options/Preferences in the running program for the action.
    static void Preferences(CApp& app, const std::function<void(TreePropSheet::CTreePropSheet&)>& action)
    {
        qttest::WhenModalShown watch(
            [&](QDialog* dialog) { action(*static_cast<TreePropSheet::CTreePropSheet*>(dialog)); },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("TreePropSheet"));
        EXPECT_TRUE(app.GetMainFrame()->OnCmdMsg(CmdId::OptionsPreferences));
        EXPECT_TRUE(watch.Done());
    }

    static void Key(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key); }

    // The user's way to the Garmin Map page: Ctrl+Tab to the page (unless
    // the sheet opens there), Tab into "Map file", the text typed over what
    // the field held, Enter for OK.
    static void TypeGarminMap(TreePropSheet::CTreePropSheet& sheet, const std::string& path)
    {
        ASSERT_EQ(sheet.focusWidget(), sheet.GetTree());
        for (int i = 0; i < 20 && sheet.GetActiveIndex() != 5; ++i)
            QTest::keyClick(sheet.focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        ASSERT_EQ(sheet.GetActiveIndex(), 5);
        Key(sheet.focusWidget(), Qt::Key_Tab);
        auto* field = qobject_cast<QLineEdit*>(sheet.focusWidget());
        ASSERT_NE(field, nullptr);
        ASSERT_EQ(field->accessibleName(), QStringLiteral("Map file"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, QString::fromStdString(path));
        Key(field, Qt::Key_Return);
    }

    // A folder of the test's own holding a copy of a committed test map.
    std::string MapFolder(const char* name, const char* map) const
    {
        const std::string folder = m_folder.File(name);
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(kvtest::TestDataPath(std::string("data/garmin/") + map), folder + "/" + map);
        return folder;
    }

    // What the map view shows once the Garmin map's picture is finished.
    static QImage Picture(CRouteMapView& view)
    {
        CRouteMapCanvas& map = view.GetMap();
        map.grab(); // starts the render
        GetGarminServer(view).WaitForPicture();
        return map.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A file in the test's folder with the given bytes.
    std::string WriteFile(const char* name, const std::string& bytes) const
    {
        const std::string path = m_folder.File(name);
        profiletest::WriteBytes(path, bytes);
        return path;
    }

    // The column titles of the points list, and the texts of one row.
    static std::vector<QString> Titles(CApp& app)
    {
        std::vector<QString> titles;
        QAbstractItemModel* model = app.GetMainFrame()->GetPtsView()->GetList()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            titles.push_back(model->headerData(column, Qt::Horizontal).toString());
        return titles;
    }
    static std::vector<QString> Row(CApp& app, int row)
    {
        std::vector<QString> texts;
        QAbstractItemModel* model = app.GetMainFrame()->GetPtsView()->GetList()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            texts.push_back(model->data(model->index(row, column)).toString());
        return texts;
    }

private:
    TempFolder m_folder;
    std::optional<ScopedEnv> m_config;
    std::optional<ScopedEnv> m_data;
};

TEST_F(PreferencesSheetTest, UnitsChosenByKeyboardReachTheViewsAndTheProfile)
{
    qttest::MessageBoxCapture boxes;
    RunProgram(
        [](TreePropSheet::CTreePropSheet& sheet) {
            // The tree has the focus on "General": Down twice is "Units", Tab
            // enters the page at "Measurement", Down picks imperial, Enter is OK.
            QWidget* tree = sheet.focusWidget();
            ASSERT_EQ(tree, sheet.GetTree());
            Key(tree, Qt::Key_Down);
            Key(tree, Qt::Key_Down);
            ASSERT_EQ(sheet.GetActiveIndex(), 2);
            Key(tree, Qt::Key_Tab);
            ASSERT_EQ(sheet.focusWidget()->accessibleName(), QStringLiteral("Measurement"));
            Key(sheet.focusWidget(), Qt::Key_Down);
            Key(sheet.focusWidget(), Qt::Key_Return);
        },
        [](CApp& app) {
            EXPECT_EQ(app.GetDocument()->GetSettings().SystemOfMeasurement, 1);
            CColumnTreeView& tree = app.GetMainFrame()->GetProjectView()->GetColumnTree();
            bool miles = false;
            for (int c = 0; c < tree.HeaderItemCount(); ++c)
                miles = miles || tree.HeaderText(c) == QStringLiteral("Total[mi]");
            EXPECT_TRUE(miles);
        });
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Value(L"SystemOfMeasurement"), L"1");
    EXPECT_EQ(Value(L"ActivePropPageIndex"), L"2");

    // Cancel writes nothing, the sheet's placement included, and the next
    // opening starts at the page confirmed last.
    const std::string before = ReadIni();
    RunProgram([](TreePropSheet::CTreePropSheet& sheet) {
        EXPECT_EQ(sheet.GetActiveIndex(), 2);
        QWidget* tree = sheet.focusWidget();
        Key(tree, Qt::Key_Down);
        Key(tree, Qt::Key_Tab);
        Key(sheet.focusWidget(), Qt::Key_Space);
        Key(sheet.focusWidget(), Qt::Key_Escape);
    });
    EXPECT_EQ(ReadIni(), before);
}

// The points list shown while the units change in the sheet is listed again
// in the new units: its titles and its values.
TEST_F(PreferencesSheetTest, UnitsConfirmedInTheSheetRelistThePointsInTheNewUnits)
{
    const std::string gpx = WriteFile("tour.gpx", R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
<trk><name>Tour</name><trkseg>
<trkpt lat="47.5" lon="8.5"><ele>100</ele></trkpt>
<trkpt lat="47.5" lon="8.51"><ele>250</ele></trkpt>
</trkseg></trk>
</gpx>
)");
    qttest::MessageBoxCapture boxes;
    std::vector<QString> titlesBefore;
    std::vector<QString> rowBefore;
    std::vector<QString> titlesAfter;
    std::vector<QString> rowAfter;
    RunProgram(
        [](TreePropSheet::CTreePropSheet& sheet) {
            // "Units", "Measurement", imperial, OK.
            QWidget* tree = sheet.focusWidget();
            Key(tree, Qt::Key_Down);
            Key(tree, Qt::Key_Down);
            ASSERT_EQ(sheet.GetActiveIndex(), 2);
            Key(tree, Qt::Key_Tab);
            ASSERT_EQ(sheet.focusWidget()->accessibleName(), QStringLiteral("Measurement"));
            Key(sheet.focusWidget(), Qt::Key_Down);
            Key(sheet.focusWidget(), Qt::Key_Return);
        },
        [&](CApp& app) {
            titlesAfter = Titles(app);
            rowAfter = Row(app, 1);
        },
        [&](CApp& app) {
            ProjectContent& project = app.GetDocument()->GetProject();
            ASSERT_EQ(project.tracks.size(), 1u);
            Track* track = project.tracks[0];
            app.GetDocument()->SelectItem(MetaItem::TrackSegment((*track)[0], track), nullptr);
            ASSERT_EQ(app.GetMainFrame()->GetPtsView()->GetRowCount(), 2);
            titlesBefore = Titles(app);
            rowBefore = Row(app, 1);
        },
        gpx);
    EXPECT_TRUE(boxes.shown.empty());
    ASSERT_FALSE(titlesBefore.empty());
    ASSERT_EQ(titlesAfter.size(), titlesBefore.size());
    ASSERT_EQ(rowAfter.size(), rowBefore.size());
    // Every title with a metric unit now names the imperial one, and the
    // elevation of 250 m reads in feet.
    const std::pair<QString, QString> units[] = {
        {QStringLiteral("[m]"), QStringLiteral("[ft]")}, {QStringLiteral("[km]"), QStringLiteral("[mi]")}};
    bool elevationSeen = false;
    for (std::size_t column = 0; column < titlesBefore.size(); ++column) {
        SCOPED_TRACE(titlesBefore[column].toStdString());
        QString expected = titlesBefore[column];
        for (const auto& [metric, imperial] : units)
            expected.replace(metric, imperial);
        EXPECT_EQ(titlesAfter[column], expected);
        if (titlesBefore[column] == QStringLiteral("Elevation [m]")) {
            elevationSeen = true;
            EXPECT_EQ(rowBefore[column], QStringLiteral("250.0"));
            EXPECT_EQ(rowAfter[column], QStringLiteral("820.2"));
        }
    }
    EXPECT_TRUE(elevationSeen);
    EXPECT_NE(titlesAfter, titlesBefore);
}

// A projection chosen for the main view on the World Map page reaches the
// main map itself on OK, not only the stored settings.
TEST_F(PreferencesSheetTest, TheMainViewProjectionReprojectsTheMainMapOnOk)
{
    const wchar_t* const mollweide = L"+proj=moll +ellps=WGS84 +over +lon_0=0";
    ProjMapServer expected;
    ASSERT_TRUE(expected.SetProjection(mollweide, -180.0, 180.0, -90.0, 90.0));
    const auto position = [](const ProjMapServer& server) {
        std::pair<double, double> xy{0.0, 0.0};
        EXPECT_TRUE(server.Forward(30.0, 45.0, &xy.first, &xy.second));
        return xy;
    };
    ASSERT_NE(position(expected), position(ProjMapServer())) << "the default projection differs";

    qttest::MessageBoxCapture boxes;
    RunProgram(
        [&](TreePropSheet::CTreePropSheet& sheet) {
            // "World Map" is the fourth page; its main view group gets the
            // Mollweide preset (fifth in the list), and Enter is OK.
            QWidget* tree = sheet.focusWidget();
            ASSERT_EQ(tree, sheet.GetTree());
            for (int i = 0; i < 3; ++i)
                Key(tree, Qt::Key_Down);
            ASSERT_EQ(sheet.GetActiveIndex(), 3);
            QGroupBox* group = nullptr;
            for (QGroupBox* box : sheet.findChildren<QGroupBox*>())
                if (box->isVisible() && box->title() == QStringLiteral("&Main view projection"))
                    group = box;
            ASSERT_NE(group, nullptr);
            QComboBox* presets = nullptr;
            for (QComboBox* box : group->findChildren<QComboBox*>())
                if (box->accessibleName() == QStringLiteral("Projection preset"))
                    presets = box;
            ASSERT_NE(presets, nullptr);
            presets->setFocus();
            Key(presets, Qt::Key_Home);
            for (int i = 0; i < 4; ++i)
                Key(presets, Qt::Key_Down);
            QLineEdit* parameters = nullptr;
            for (QLineEdit* field : group->findChildren<QLineEdit*>())
                if (field->accessibleName() == QStringLiteral("Parameters"))
                    parameters = field;
            ASSERT_NE(parameters, nullptr);
            ASSERT_EQ(parameters->text().toStdWString(), mollweide);
            parameters->setFocus();
            Key(parameters, Qt::Key_Return);
        },
        [&](CApp& app) {
            EXPECT_EQ(app.GetDocument()->GetSettings().WorldProj1.parameters, mollweide);
            const ProjMapServer& world = app.GetMainFrame()->GetMapView()->GetWorldServer();
            const std::pair<double, double> xy = position(world);
            EXPECT_NEAR(xy.first, position(expected).first, 1e-6);
            EXPECT_NEAR(xy.second, position(expected).second, 1e-6);
            const ProjPlaneRange range = world.GetRange();
            EXPECT_EQ(range.lonMin, -180.0);
            EXPECT_EQ(range.latMax, 90.0);
        });
    EXPECT_TRUE(boxes.shown.empty());
}

// A point of the town map, and the area of the street grid map.
constexpr double TownLon = 9.404;
constexpr double TownLat = 47.604;
constexpr double GridWest = 9.59;
constexpr double GridEast = 9.67;
constexpr double GridSouth = 47.79;
constexpr double GridNorth = 47.85;
// The town's pond.
const QRgb Water = qRgb(0xA9, 0xEF, 0xFF);

bool HasColour(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// The share of the picture's pixels drawn dark: streets and their labels.
double DarkShare(const QImage& image)
{
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return static_cast<double>(dark) / (image.width() * image.height());
}

bool Shows(const IMapServer& server, double longitude, double latitude)
{
    Point pixel;
    return server.GeoToPixelPt(longitude, latitude, &pixel, true) && server.GetClientRect().Contains(pixel);
}

// A new user reaches the Garmin map from the menus alone: the town map typed
// on the Garmin Map page, as its file or as the folder that holds it, is
// what Map/Navigation/Garmin Map shows, and the profile keeps it.
TEST_F(PreferencesSheetTest, AGarminMapTypedOnItsPageIsWhatTheMapMenuShows)
{
    const std::string folder = MapFolder("town", "town6.img");
    const std::pair<const char*, std::string> cases[] = {{"the map file", folder + "/town6.img"},
                                                         {"the map's folder", folder}};
    for (const auto& row : cases) {
        // A name the lambdas below can take (clang 14 lets no lambda take a
        // structured binding).
        const std::string& path = row.second;
        SCOPED_TRACE(row.first);
        FreshProfile();
        qttest::MessageBoxCapture boxes;
        RunProgram([&](TreePropSheet::CTreePropSheet& sheet) { TypeGarminMap(sheet, path); },
                   [&](CApp& app) {
                       CRouteMapView& view = *app.GetMainFrame()->GetMapView();
                       ASSERT_EQ(view.GetMap().GetMapServer(), &view.GetWorldServer()) << "OK alone switches nothing";
                       QAction* garminMap = app.GetMainFrame()->GetAction(CmdId::MapGarminMap);
                       ASSERT_NE(garminMap, nullptr);
                       garminMap->trigger();
                       GarminMapServer& garmin = GetGarminServer(view);
                       ASSERT_EQ(view.GetMap().GetMapServer(), &garmin);
                       EXPECT_TRUE(garmin.IsMapOpen());
                       EXPECT_EQ(garmin.GetTitle(), Utf8ToWide(path));
                       EXPECT_TRUE(Shows(garmin, TownLon, TownLat));
                       EXPECT_TRUE(HasColour(Picture(view), Water)) << "the town's pond is drawn";
                   });
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(Value(L"GarminMapPath"), Utf8ToWide(path));
    }
}

// With the Garmin map on view, OK on the Garmin Map page alone shows the map
// typed there, no menu command needed.
TEST_F(PreferencesSheetTest, OkOnTheGarminMapPageRedrawsTheShownGarminMapWithTheNewMap)
{
    const std::string town = MapFolder("town", "town6.img") + "/town6.img";
    const std::string grid = MapFolder("grid", "routing_grid.img") + "/routing_grid.img";
    qttest::MessageBoxCapture boxes;
    RunProgram([&](TreePropSheet::CTreePropSheet& sheet) { TypeGarminMap(sheet, town); },
               [&](CApp& app) {
                   CRouteMapView& view = *app.GetMainFrame()->GetMapView();
                   GarminMapServer& garmin = GetGarminServer(view);
                   app.GetMainFrame()->GetAction(CmdId::MapGarminMap)->trigger();
                   ASSERT_EQ(view.GetMap().GetMapServer(), &garmin);
                   ASSERT_EQ(garmin.GetTitle(), Utf8ToWide(town));
                   const QImage before = Picture(view);
                   ASSERT_TRUE(HasColour(before, Water)) << "the town is on view";

                   Preferences(app, [&](TreePropSheet::CTreePropSheet& sheet) { TypeGarminMap(sheet, grid); });
                   ASSERT_EQ(view.GetMap().GetMapServer(), &garmin);
                   EXPECT_TRUE(garmin.IsMapOpen());
                   EXPECT_EQ(garmin.GetTitle(), Utf8ToWide(grid));
                   double lon = 0.0;
                   double lat = 0.0;
                   ASSERT_TRUE(garmin.GetCenter(&lon, &lat));
                   EXPECT_TRUE(lon > GridWest && lon < GridEast && lat > GridSouth && lat < GridNorth)
                       << lon << ", " << lat;
                   const QImage after = Picture(view);
                   EXPECT_FALSE(HasColour(after, Water)) << "the town is gone";
                   // The street grid covers the whole view, the town a spot of it.
                   EXPECT_GT(DarkShare(after), 0.1);
                   EXPECT_LT(DarkShare(before), 0.05);
               });
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Value(L"GarminMapPath"), Utf8ToWide(grid));
}

} // namespace
