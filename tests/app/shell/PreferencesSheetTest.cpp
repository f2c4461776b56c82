// Options/Preferences in the running program, driven by keyboard; what the
// user chose is read back from the profile after the program has ended.
#include "app/shell/App.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "controls/qt/ColumnTreeView.h"
#include "geo/base/TextConvert.h"
#include "geo/model/Track.h"
#include "mapview/draw/ProjMapServer.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/app/profile/ProfileFixtures.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/ProjectView.h"
#include "ui/frame/PtsListView.h"
#include "ui/frame/PtsView.h"
#include "ui/frame/RouteMapView.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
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
        profiletest::WriteBytes(IniPath(), "[Settings]\nEulaConfirmed=1\n");
    }

    std::string IniPath() const { return m_folder.File("profile/Korvalinde.ini"); }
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
        qttest::WhenModalShown watch(
            [&](QDialog* dialog) { action(*static_cast<TreePropSheet::CTreePropSheet*>(dialog)); },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("TreePropSheet"));
        EXPECT_TRUE(app.GetMainFrame()->OnCmdMsg(CmdId::OptionsPreferences));
        EXPECT_TRUE(watch.Done());
        if (after)
            after(app);
        app.ExitInstance(0);
    }

    static void Key(QWidget* widget, Qt::Key key) { QTest::keyClick(widget, key); }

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

} // namespace
