// The time planner, the milestones and the point renaming dialogs, driven by
// keys and clicks.

#include "dialogs/tools/DlgMilestones.h"
#include "dialogs/tools/DlgPointRenaming.h"
#include "dialogs/tools/DlgTimePlanner.h"

#include "app/docapi/ElevationSource.h"
#include "app/profile/Profile.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace {

// Held by TestProfile as its first base class. Bases are built in the order they are listed and
// destroyed in reverse, so the folder is there before the Profile part is built and goes only
// after the Profile destructor has run. As a plain member it would go first.
struct TempDirHolder {
    QTemporaryDir dir;
};

// A profile kept in an INI file of its own, so that what a dialog writes can
// be read back; the folder outlives the profile's last save.
class TestProfile : private TempDirHolder, public Profile {
public:
    // The && keeps UseIniFile from being called when no folder could be made. The check is an
    // EXPECT because gtest's ASSERT forms do not compile in a constructor.
    TestProfile() { EXPECT_TRUE(dir.isValid() && UseIniFile((dir.path() + QStringLiteral("/t.ini")).toStdString())); }
};

// Turns metres into degrees of longitude, so 500 m is about 0.00449 degrees. The factor holds
// along the equator; AddRoute sets longitudes only.
constexpr double DegreesPerMetre = 1.0 / 111319.49079327357;

// Adds a straight route with a point every 500 m and one exactly at the end: 3000 m gives 7
// points, and 1200 m would give 0, 500, 1000 and 1200. The project owns the route, so the returned
// pointer is good only while the project keeps it.
Route* AddRoute(ProjectContent& project, double metres, bool elevations)
{
    auto route = std::make_unique<Route>();
    // The loop has no condition of its own because the end test comes after the append. The step
    // that reaches or passes the length still adds its point, clamped to the length.
    for (double at = 0.0;; at += 500.0) {
        auto point = std::make_unique<Waypoint>();
        point->lon = (at < metres ? at : metres) * DegreesPerMetre;
        if (elevations)
            point->elevation = 100.0;
        route->Append(std::move(point));
        if (at >= metres)
            break;
    }
    // Fetched before the move, since the unique_ptr is null afterwards.
    Route* raw = route.get();
    project.routes.Append(std::move(route));
    return raw;
}

// The dialogs' controls carry their numeric id as object name, so a control is found by that
// number and its type. findChild also looks inside nested frames and gives null when id and type
// do not match.
QPushButton* Button(const QWidget& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }
QLineEdit* Edit(const QWidget& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }
QCheckBox* Check(const QWidget& dialog, int id) { return dialog.findChild<QCheckBox*>(QString::number(id)); }

// Ticks or clears a box as the space bar does.
void Toggle(QCheckBox* box)
{
    // keyClick sends the key to the box it is given but does not move the focus, so the focus is
    // moved first, as it would be for a user.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
}

// Replaces the whole text by keys, so the dialog sees the same edits as from a user. An empty text
// has no keys to send; there Delete removes the selection.
void Type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    else
        QTest::keyClicks(edit, text);
}

// A provider that claims to have a source but never delivers a height. That is enough for the
// dialog, which only has to note that elevations are to be obtained.
struct Source : IElevationProvider {
    bool HasElevationSource(bool) const override { return true; }
    bool GetElevation(double&, double, double, bool) override { return false; }
    bool ObtainElevations(Wpts&, const IndexSet&, bool) override { return false; }
};

TEST(DlgTimePlannerTest, SummaryOfTheDefaultsWithGradientAndPeriodicRest)
{
    TestProfile profile;
    ProjectContent project;
    CDlgTimePlanner dialog(nullptr, MetaItem::OfRoute(AddRoute(project, 3000.0, true)), nullptr, profile);
    // Set up before exec(), which does not return until the dialog is closed. The handler
    // therefore has to end with a key that closes it, here Return.
    qttest::WhenModalShown shown([](QDialog* d) {
        Toggle(Check(*d, 1280));
        Toggle(Check(*d, 1281));
        QTest::keyClick(Edit(*d, 1274), Qt::Key_Return);
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    const TimePlannerSettings& plan = dialog.GetAnswer().settings;
    // The summary has one line for the pace, one for the model because 1280 is ticked, and the
    // rest block because 1281 is ticked. A rest rule not in use adds nothing.
    EXPECT_EQ(plan.summary, L"00:06:00 s/km\nAverage Runner\nPeriodic Rest\n   Pause Time: 30 s\n   by Distance: 5000 m\n");
    EXPECT_TRUE(plan.considerGradient);
    EXPECT_TRUE(plan.periodicRests);
    EXPECT_DOUBLE_EQ(plan.restDistance, 5000.0);
    // Six minutes per kilometre are 360 s for 1000 m, about 2.778 m/s. The settings hold metres
    // per second, not the pace shown.
    EXPECT_NEAR(plan.speed, 1000.0 / 360.0, 1e-9);
    // The route has a height at each point, so the gradient can be used without asking for more.
    EXPECT_FALSE(dialog.GetAnswer().obtainElevations);
}

TEST(DlgTimePlannerTest, FieldsAreCheckedAndCancelStillStoresThem)
{
    TestProfile profile;
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, 3000.0, false));
    // One row is one text typed into one field. The start time needs its seconds: "7:30" is
    // refused, while "7:30:00" passes with or without a date before it.
    struct Case {
        int field;
        const char* text;
        const wchar_t* message; // none: accepted
        // Check box toggled before typing, or 0 for none. The rest fields are tested with the
        // switch of their frame turned on.
        int tick = 0;
    } cases[] = {
        {1274, "7:30", L"Invalid value in 'Start Time of Day'."},
        {1274, "2024-05-01 7:30:00", nullptr},
        {1274, "7:30:00", nullptr},
        {1273, "", L"Invalid value in 'Average Speed'."},
        {1273, "nan", L"Invalid value in 'Average Speed'."},
        {1273, "0", L"'Average Speed' must be greater 0."},
        {1287, "-5", L"'Move at least' must not contain a negative value.", 1283},
        {1284, "", L"'Pause Time' must not be empty.", 1283},
        {1278, "inf", L"Invalid value in 'by Distance'.", 1281},
        {1278, "", nullptr, 1281},
    };
    // Each row gets a new dialog, but all share one profile, and a cancelled dialog stores its
    // fields as well. The click on button 1053 therefore comes first: without it the "0" typed for
    // the speed would still be there in the row for 'Move at least'.
    for (const Case& c : cases) {
        CDlgTimePlanner dialog(nullptr, route, nullptr, profile);
        qttest::MessageBoxCapture boxes({MessageResult::Ok});
        qttest::WhenModalShown shown([&c](QDialog* d) {
            QTest::mouseClick(Button(*d, 1053), Qt::LeftButton);
            if (c.tick != 0)
                Toggle(Check(*d, c.tick));
            // Field 1279 belongs to the same switch as 1278 and is emptied too. The last row thus
            // has both empty with 1281 ticked, and is still accepted.
            if (c.field == 1278)
                Type(Edit(*d, 1279), QString());
            Type(Edit(*d, c.field), QString::fromUtf8(c.text));
            QTest::keyClick(Edit(*d, 1274), Qt::Key_Return);
            // An accepted dialog is already hidden here. A refused one stays open, and without
            // Escape exec() would never return.
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        });
        const int result = dialog.exec();
        if (c.message == nullptr) {
            EXPECT_EQ(result, QDialog::Accepted) << c.text;
            EXPECT_TRUE(boxes.shown.empty()) << c.text;
        } else {
            EXPECT_EQ(result, QDialog::Rejected) << c.text;
            // An ASSERT, because the next line reads the first entry.
            ASSERT_EQ(boxes.shown.size(), 1u) << c.text;
            EXPECT_EQ(boxes.shown[0].text, c.message);
        }
    }
    // " 5 " km/h is trimmed; the flat course is offered without elevations.
    {
        CDlgTimePlanner dialog(nullptr, route, nullptr, profile);
        qttest::MessageBoxCapture boxes({MessageResult::Ok});
        qttest::WhenModalShown shown([](QDialog* d) {
            QTest::mouseClick(Button(*d, 1053), Qt::LeftButton);
            d->findChild<QComboBox*>(QStringLiteral("1275"))->setCurrentIndex(1);
            Type(Edit(*d, 1273), QStringLiteral(" 5 "));
            Toggle(Check(*d, 1280));
            QTest::keyClick(Edit(*d, 1274), Qt::Key_Return);
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        // 5 km/h are 5000 m in 3600 s, or 1.3889 m/s. The spaces around the 5 must not make the
        // field invalid.
        EXPECT_NEAR(dialog.GetAnswer().settings.speed, 1.389, 0.0005);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"The elevation profile is incomplete.\n\nCalculate a flat course?");
        // The Ok given to the question turns the gradient off although box 1280 was ticked,
        // because the route has no heights and the dialog was given no source.
        EXPECT_FALSE(dialog.GetAnswer().settings.considerGradient);
    }
    // With a source the elevations are to be obtained and no model line written.
    {
        Source source;
        CDlgTimePlanner dialog(nullptr, route, &source, profile);
        qttest::WhenModalShown shown([](QDialog* d) {
            QTest::mouseClick(Button(*d, 1053), Qt::LeftButton);
            Toggle(Check(*d, 1280));
            QTest::keyClick(Edit(*d, 1274), Qt::Key_Return);
        });
        // No message boxes are captured here, as a source makes the question about a flat course
        // needless. The gradient stays on and the missing heights are left for the caller to
        // obtain.
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_TRUE(dialog.GetAnswer().obtainElevations);
        EXPECT_TRUE(dialog.GetAnswer().settings.considerGradient);
        EXPECT_EQ(dialog.GetAnswer().settings.summary, L"00:06:00 s/km\n");
    }
    // Cancel keeps the typed fields for the next time.
    {
        CDlgTimePlanner dialog(nullptr, route, nullptr, profile);
        qttest::WhenModalShown shown([](QDialog* d) {
            Type(Edit(*d, 1273), QStringLiteral("4:59"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    // Read straight from the profile, to show that the rejected dialog wrote the text as typed.
    // The new dialog below then has to pick it up from there.
    EXPECT_EQ(ProfileGetString(profile, L"Appearance\\DlgTimePlanner", L"AverageSpeed", L""), L"4:59");
    CDlgTimePlanner again(nullptr, route, nullptr, profile);
    again.show();
    EXPECT_EQ(Edit(again, 1273)->text(), QStringLiteral("4:59"));
    again.reject();
}

// Shown with show() instead of exec(), so that the test can look at the info text between its
// steps. The text is empty for the model chosen at first and for a speed that cannot be read.
TEST(DlgTimePlannerTest, InfoShowsThePowerOfBikesOnly)
{
    TestProfile profile;
    ProjectContent project;
    CDlgTimePlanner dialog(nullptr, MetaItem::OfRoute(AddRoute(project, 1000.0, false)), nullptr, profile);
    dialog.show();
    auto* model = dialog.findChild<QComboBox*>(QStringLiteral("1276"));
    EXPECT_TRUE(dialog.GetInfo()->text().isEmpty());
    model->setCurrentIndex(2);
    // Called by hand after the choice made from code. Typing into the speed field below changes
    // the text without such a call.
    dialog.UpdateInfo();
    EXPECT_TRUE(dialog.GetInfo()->text().startsWith(QStringLiteral("Average power: ")));
    EXPECT_TRUE(dialog.GetInfo()->text().endsWith(QStringLiteral(" W")));
    Type(Edit(dialog, 1273), QStringLiteral("x"));
    EXPECT_TRUE(dialog.GetInfo()->text().isEmpty());
    dialog.reject();
}

// Each switch heads a frame with the fields it governs, and Tab walks the
// fields in the order OK reads them although they moved into the frames.
TEST(DlgTimePlannerTest, FramesHoldTheirFieldsAndTabWalksThemInOrder)
{
    TestProfile profile;
    ProjectContent project;
    CDlgTimePlanner dialog(nullptr, MetaItem::OfRoute(AddRoute(project, 1000.0, false)), nullptr, profile);
    dialog.show();
    // The focus checks below ask QApplication::focusWidget(), so the window has to be up on the
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Looks at the direct parent only. The result is null both for an unknown id and for a control
    // whose parent is no group box.
    auto frameOf = [&dialog](int id) {
        QWidget* w = dialog.findChild<QWidget*>(QString::number(id));
        return w == nullptr ? nullptr : qobject_cast<QGroupBox*>(w->parentWidget());
    };
    // The first id of each list is the switch, and the others are the fields it governs.
    const std::vector<std::vector<int>> frames = {
        {1280, 1276, 1288}, {1281, 1277, 1278, 1282, 1279}, {1283, 1284, 1285, 1286, 1287}, {1320, 1321}};
    std::set<QGroupBox*> seen;
    for (const std::vector<int>& ids : frames) {
        QGroupBox* frame = frameOf(ids.front());
        ASSERT_NE(frame, nullptr) << ids.front();
        // insert() reports false for a frame already in the set, so the four lists must lie in
        // four different frames.
        EXPECT_TRUE(seen.insert(frame).second) << ids.front();
        for (int id : ids)
            EXPECT_EQ(frameOf(id), frame) << id;
    }
    EXPECT_EQ(frameOf(1274), nullptr);
    EXPECT_EQ(frameOf(1273), nullptr);

    // The fields outside the frames come first, then the frames in the order above, then the
    // buttons.
    const int order[] = {1274, 1273, 1275, 1280, 1276, 1288, 1281, 1277, 1278, 1282, 1279,
                         1283, 1284, 1285, 1286, 1287, 1320, 1321, 1053, 1, 2, 9};
    Edit(dialog, 1274)->setFocus();
    // The focus is compared before Tab is pressed, so step 0 checks the starting field, and where
    // the last Tab leads is not checked.
    for (std::size_t i = 0; i < std::size(order); ++i) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::number(order[i])) << "step " << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    dialog.reject();
}

TEST(DlgMilestonesTest, DefaultsNameKilometresAndPreviewSaysWhenThereAreNone)
{
    TestProfile profile;
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, 3500.0, false));
    CDlgMilestones dialog(nullptr, route, GeodesyMethod::Ellipsoid, profile);
    qttest::WhenModalShown shown([](QDialog* d) { QTest::keyClick(Edit(*d, 1005), Qt::Key_Return); });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    // One milestone per kilometre, counted from the start: 0, 1000, 2000 and 3000 m. The last 500
    // m of the 3500 are too short for another.
    ASSERT_EQ(dialog.GetPoints().size(), 4u);
    EXPECT_EQ(dialog.GetPoints()[0]->name, L"KM 0");
    EXPECT_EQ(dialog.GetPoints()[3]->name, L"KM 3");

    // Bad fields name their label and keep the dialog open.
    CDlgMilestones bad(nullptr, route, GeodesyMethod::Ellipsoid, profile);
    qttest::MessageBoxCapture boxes({MessageResult::Ok});
    // Three attempts in one dialog. Each Return is refused with a box and leaves the dialog open
    // for the next; Escape ends exec().
    qttest::WhenModalShown typed([](QDialog* d) {
        Type(Edit(*d, 1005), QStringLiteral("abc"));
        QTest::keyClick(Edit(*d, 1005), Qt::Key_Return);
        Type(Edit(*d, 1005), QStringLiteral("0"));
        QTest::keyClick(Edit(*d, 1005), Qt::Key_Return);
        // The distance is checked before the label, so it has to be valid again for the empty
        // label to be reported.
        Type(Edit(*d, 1005), QStringLiteral("1"));
        Type(Edit(*d, 1006), QString());
        QTest::keyClick(Edit(*d, 1005), Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_EQ(bad.exec(), QDialog::Rejected);
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[0].text, L"Invalid value in 'Milestone distance:'.");
    EXPECT_EQ(boxes.shown[1].text, L"'Milestone distance:' must be greater 0.");
    EXPECT_EQ(boxes.shown[2].text, L"Invalid value in 'Label:'.");
}

TEST(DlgPointRenamingTest, SwitchesEnableAndTheStartIndexReadsLikeScanf)
{
    TestProfile profile;
    ProjectContent project;
    Route* raw = AddRoute(project, 1000.0, false);
    {
        CDlgPointRenaming dialog(nullptr, MetaItem::OfRoute(raw), profile);
        dialog.show();
        EXPECT_EQ(dialog.GetNameEdit()->text(), QStringLiteral("%p%03t"));
        EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
        // Box 1204 was the only switch on. With none left there is nothing to do, so OK and the
        // preview are disabled, and the pattern field goes with its own switch.
        QTest::mouseClick(Check(dialog, 1204), Qt::LeftButton);
        EXPECT_FALSE(dialog.GetOkButton()->isEnabled());
        EXPECT_FALSE(dialog.GetPreviewButton()->isEnabled());
        EXPECT_FALSE(dialog.GetNameEdit()->isEnabled());
        QTest::mouseClick(Check(dialog, 1209), Qt::LeftButton);
        EXPECT_TRUE(dialog.GetOkButton()->isEnabled());
        // Puts the switches back as they were, 1204 on and 1209 off. The check for ChangeName
        // alone at the end relies on this.
        QTest::mouseClick(Check(dialog, 1204), Qt::LeftButton);
        QTest::mouseClick(Check(dialog, 1209), Qt::LeftButton);

        qttest::MessageBoxCapture boxes({MessageResult::Ok});
        // ReadScheme() is called directly, so each refusal brings its box without OK being pressed
        // or the dialog closing.
        for (const char* text : {"", "-1", "x"}) {
            Type(Edit(dialog, 1203), QString::fromUtf8(text));
            RenamingScheme scheme;
            EXPECT_FALSE(dialog.ReadScheme(scheme)) << text;
        }
        ASSERT_EQ(boxes.shown.size(), 3u);
        EXPECT_EQ(boxes.shown[0].text, L"Invalid value in 'start index'");
        // A leading 0 makes the number octal, as with scanf's "%i": "010" is 1 * 8 + 0 = 8, the
        // start index expected below.
        Type(Edit(dialog, 1203), QStringLiteral("010"));
        // The preview shows route points named "RTP" and three digits.
        qttest::WhenModalShown preview([](QDialog* d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Renaming Preview"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::mouseClick(dialog.GetPreviewButton(), Qt::LeftButton);
        // Makes sure that the handler ran; otherwise a preview that never opened would go
        // unnoticed.
        EXPECT_TRUE(preview.Done());
        QTest::mouseClick(dialog.GetOkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetScheme().startIndex, 8);
        EXPECT_EQ(dialog.GetScheme().routePointPrefix, L"RTP");
        EXPECT_EQ(dialog.GetScheme().switches, RenamingScheme::ChangeName);
    }
    // Cancel straight after editing keeps the pattern from before.
    {
        CDlgPointRenaming dialog(nullptr, MetaItem::OfRoute(raw), profile);
        qttest::WhenModalShown edit([](QDialog* d) {
            Type(Edit(*d, 1009), QStringLiteral("%n-new"));
            QTest::keyClick(d, Qt::Key_Escape);
        });
        // Unlike the time planner, this dialog does not store an edited pattern on Cancel.
        EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    }
    CDlgPointRenaming again(nullptr, MetaItem::OfRoute(raw), profile);
    again.show();
    EXPECT_EQ(again.GetNameEdit()->text(), QStringLiteral("%p%03t"));
    // The index accepted in the first dialog comes back as the text typed, not as the 8 it was
    // read as.
    EXPECT_EQ(Edit(again, 1203)->text(), QStringLiteral("010"));
    again.reject();
}

TEST(DlgPointRenamingTest, NothingToRenameIsSaid)
{
    TestProfile profile;
    ProjectContent project;
    auto route = std::make_unique<Route>();
    // This route belongs to the test and not to the project. It is declared before the dialog, so
    // it outlives it.
    const MetaItem empty = MetaItem::OfRoute(route.get());
    CDlgPointRenaming dialog(nullptr, empty, profile);
    dialog.show();
    qttest::MessageBoxCapture boxes({MessageResult::Ok});
    // No handler waits for a modal window here: the message box has to be the whole response.
    dialog.OnPreview();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"No points to rename.");
    dialog.reject();
}

} // namespace
