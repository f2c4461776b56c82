/*
 * Drives the course wizard dialog through its widgets and handlers, and checks what it shows, what
 * it refuses and what it leaves in the profile. A test makes a profile of its own, may fill it
 * with stored text, adds a small route to a project and opens the dialog on it; closing the dialog
 * writes the course profiles back, where the test reads them. Modal windows block their caller, so
 * the code that answers them has to be set up before the call that opens them. Controls are found
 * by their numeric ids, which serve as object names.
 */
#include "dialogs/tools/DlgCourseWizard.h"

#include "app/profile/Profile.h"
#include "dialogs/tools/DlgMilestonesPreview.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Has to be a base and not a member of TestProfile: bases are destroyed in reverse order and after
// the members, so standing first in the base list keeps the folder until the Profile base is gone.
struct TempDirHolder {
    QTemporaryDir dir;
};

// A profile kept in an INI file of its own, so that what a dialog writes can
// be read back; the folder outlives the profile's last save.
class TestProfile : private TempDirHolder, public Profile {
public:
    // The && keeps UseIniFile from being called with a path in a folder that could not be made;
    // the failed expectation is reported, but the test goes on.
    TestProfile() { EXPECT_TRUE(dir.isValid() && UseIniFile((dir.path() + QStringLiteral("/t.ini")).toStdString())); }
};

// Shared by the tests that put values in before the dialog opens and those that read them after it
// closes.
const wchar_t* const Section = L"Appearance\\DlgCourseWizard";

// Adds four waypoints in a line eastwards, 0.001 degrees apart, from longitude 8.000 to 8.003. The
// project owns the route, so the returned pointer is good only as long as the project keeps it;
// the tests therefore declare the project before the dialog.
Route* AddRoute(ProjectContent& project, const std::wstring& name)
{
    auto route = std::make_unique<Route>();
    route->name = name;
    for (int i = 0; i < 4; ++i) {
        auto point = std::make_unique<Waypoint>();
        point->lat = 47.0;
        point->lon = 8.0 + i * 0.001;
        route->Append(std::move(point));
    }
    // Taken before the move, which leaves the unique_ptr empty.
    Route* raw = route.get();
    project.routes.Append(std::move(route));
    return raw;
}

// Looks through all descendants for the id as a decimal object name. An unknown id gives null,
// which the callers here do not expect.
QPushButton* Button(const QWidget& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }
QLineEdit* Edit(const QWidget& dialog, int id) { return dialog.findChild<QLineEdit*>(QString::number(id)); }

TEST(DlgCourseWizardTest, FirstCloseStoresTheUnnamedProfile)
{
    TestProfile profile;
    ProjectContent project;
    CDlgCourseWizard dialog(nullptr, MetaItem::OfRoute(AddRoute(project, L"Ride")), GeodesyMethod::Ellipsoid, 100.0,
                            nullptr, profile);
    // Set up before exec, which returns only once the dialog is closed; the Esc in the callback is
    // what closes it. Done is checked afterwards because the expectations in the callback prove
    // nothing if it never ran.
    qttest::WhenModalShown shown([](QDialog* d) {
        EXPECT_EQ(Edit(*d, 1009)->text(), QStringLiteral("Ride"));
        EXPECT_EQ(Edit(*d, 1281)->text(), QStringLiteral("25"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.exec();
    EXPECT_TRUE(shown.Done());
    // The 32 is the length of the record that follows it, semicolons included. The empty field
    // after the record's first 1 is the name; a profile called Bike has its name there and a
    // length of 36.
    EXPECT_EQ(ProfileGetText(profile, Section, L"CourseWizardProfiles"),
              L"1;1;32;1;;0;2000;1;25;1;2;00:06:00;3;2;");
    // The default of 5 differs from the expected -1, so a key that was never written cannot pass.
    EXPECT_EQ(ProfileGetInt(profile, Section, L"CourseWizardProfilesCur", 5), -1);
}

TEST(DlgCourseWizardTest, OpeningDeletesTheOldSingleValueKeysWithoutReadingThem)
{
    TestProfile profile;
    const wchar_t* const obsolete[] = {L"CourseType",         L"MaxTrackpointsEnabled", L"MaxTrackpoints",
                                       L"MaxSegmentLengthEnabled", L"MaxSegmentLength",  L"MaxSegmentLengthUnit",
                                       L"AverageSpeedEnabled", L"AverageSpeed",          L"AverageSpeedUnit",
                                       L"UpdateElevationEnabled"};
    // 7 is none of the defaults, so a field filled from an old key would show it instead of 25.
    for (const wchar_t* key : obsolete)
        ProfileWriteString(profile, Section, key, L"7");
    // A key in the same section that must survive: it shows that the old keys are removed by name
    // and the section is not wiped.
    ProfileWriteString(profile, Section, L"CourseWizardSaveDir", L"/tmp/kept");
    ProjectContent project;
    CDlgCourseWizard dialog(nullptr, MetaItem::OfRoute(AddRoute(project, L"Ride")), GeodesyMethod::Ellipsoid, 100.0,
                            nullptr, profile);
    qttest::WhenModalShown shown([](QDialog* d) {
        // The fields come from the defaults, not from the old keys.
        EXPECT_EQ(Edit(*d, 1281)->text(), QStringLiteral("25"));
        QTest::keyClick(d, Qt::Key_Escape);
    });
    dialog.exec();
    EXPECT_TRUE(shown.Done());
    // The default text tells a deleted key from one that is merely empty.
    for (const wchar_t* key : obsolete)
        EXPECT_EQ(ProfileGetString(profile, Section, key, L"<missing>"), L"<missing>") << key;
    EXPECT_EQ(ProfileGetString(profile, Section, L"CourseWizardSaveDir", L""), L"/tmp/kept");
}

TEST(DlgCourseWizardTest, ProfilesThatCannotBeReadAreStoredAgain)
{
    TestProfile profile;
    // Begins with 2 where the readable records begin with 1. It stands between Bike and Walk and
    // is 35 characters long, so Walk is found only if the reader steps over it by its length.
    const std::wstring newer = L"2;Run;0;2000;1;25;1;2;00:06:00;3;2;";
    ProfileWriteText(profile, Section, L"CourseWizardProfiles",
                     L"1;3;36;1;Bike;0;2000;1;25;1;2;00:06:00;3;2;35;" + newer +
                         L"36;1;Walk;0;2000;1;25;1;2;00:06:00;3;2;");
    ProjectContent project;
    CDlgCourseWizard dialog(nullptr, MetaItem::OfRoute(AddRoute(project, L"Ride")), GeodesyMethod::Ellipsoid, 100.0,
                            nullptr, profile);
    dialog.show();
    // The record that could not be read is not offered in the list, though it must still be
    // written back on closing.
    EXPECT_EQ(dialog.GetProfileCombo()->count(), 2);
    dialog.reject();
    const std::wstring stored = ProfileGetText(profile, Section, L"CourseWizardProfiles");
    CourseWizardProfileMap profiles;
    std::vector<std::wstring> unread;
    // False is the wanted result here: one record is still unreadable, yet the call delivers the
    // two good profiles and hands over the third unchanged.
    EXPECT_FALSE(ReadCourseWizardProfiles(profiles, stored, &unread)) << stored;
    EXPECT_EQ(profiles.count(L"Bike"), 1u) << stored;
    EXPECT_EQ(profiles.count(L"Walk"), 1u) << stored;
    EXPECT_EQ(unread, std::vector<std::wstring>{newer}) << stored;
}

TEST(DlgCourseWizardTest, ProfilesSwitchAddAndSurviveAReopen)
{
    TestProfile profile;
    ProfileWriteText(profile, Section, L"CourseWizardProfiles",
                     L"1;2;36;1;Bike;0;2000;1;25;1;2;00:06:00;3;2;30;1;Run;1;500;0;10;1;1;4:00;3;0;");
    ProjectContent project;
    const MetaItem route = MetaItem::OfRoute(AddRoute(project, L"Ride"));
    {
        // This dialog lives in a block of its own, so it is gone before the second one opens, and
        // what the second one shows can only have come through the profile.
        CDlgCourseWizard dialog(nullptr, route, GeodesyMethod::Ellipsoid, 100.0, nullptr, profile);
        dialog.show();
        QComboBox* combo = dialog.GetProfileCombo();
        ASSERT_EQ(combo->count(), 2);
        // The profile has no stored selection, so the list starts with nothing chosen although it
        // has two entries.
        EXPECT_EQ(combo->currentIndex(), -1);
        // Entry 1 is Run. The test then calls the selection handler itself, and Run's 500 appears
        // in the trackpoint field.
        combo->setCurrentIndex(1);
        dialog.OnProfileSelected();
        EXPECT_EQ(Edit(dialog, 1277)->text(), QStringLiteral("500"));
        // "bike" is found as "Bike" in the list, and the fields go under
        // the typed name.
        qttest::WhenModalShown typed([](QDialog* input) {
            QLineEdit* edit = input->findChild<QLineEdit*>();
            // A fatal assertion in a lambda leaves only the lambda, not the test; here it prevents
            // the use of a null edit.
            ASSERT_NE(edit, nullptr);
            edit->selectAll();
            QTest::keyClicks(edit, QStringLiteral("bike"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        dialog.OnAddProfile();
        EXPECT_TRUE(typed.Done());
        EXPECT_EQ(combo->currentText(), QStringLiteral("Bike"));
        // The map tells case apart where the list does not: bike becomes a second entry beside
        // Bike, holding the 500 that Run had put into the fields. The assertion guards at(), which
        // throws for a missing name.
        ASSERT_EQ(dialog.GetProfiles().count(L"bike"), 1u);
        EXPECT_EQ(dialog.GetProfiles().at(L"bike").MaxTrackpoints, L"500");
        // A name with ";" and one ending in a backslash.
        for (const QString& name : {QStringLiteral("a;b"), QStringLiteral("c\\")}) {
            qttest::WhenModalShown named([name](QDialog* input) {
                QLineEdit* edit = input->findChild<QLineEdit*>();
                edit->selectAll();
                QTest::keyClicks(edit, name);
                QTest::keyClick(edit, Qt::Key_Return);
            });
            // Blocks in the name prompt until the callback's Return, so the callback has to exist
            // first. Both names are stored with the fields as they stand, still with 500.
            dialog.OnAddProfile();
        }
        dialog.reject();
    }
    // Same profile object, new dialog: the five names must come back exactly, the semicolon not
    // taken for a field's end and the closing backslash not lost.
    CDlgCourseWizard again(nullptr, route, GeodesyMethod::Ellipsoid, 100.0, nullptr, profile);
    again.show();
    for (const wchar_t* name : {L"Bike", L"Run", L"bike", L"a;b", L"c\\"})
        EXPECT_EQ(again.GetProfiles().count(name), 1u) << name;
    EXPECT_EQ(again.GetProfiles().at(L"c\\").MaxTrackpoints, L"500");
    EXPECT_EQ(again.GetProfiles().at(L"a;b").MaxTrackpoints, L"500");
    again.reject();
}

TEST(DlgCourseWizardTest, NameChecksRefuseEmptyAndBlankAndAskBeforeReplacing)
{
    TestProfile profile;
    ProjectContent project;
    CDlgCourseWizard dialog(nullptr, MetaItem::OfRoute(AddRoute(project, L"Ride")), GeodesyMethod::Ellipsoid, 100.0,
                            nullptr, profile);
    dialog.show();
    // One capture spans both calls of OnAddProfile, so its list keeps growing: boxes 0 and 1
    // belong to the first call, box 2 to the second.
    qttest::MessageBoxCapture boxes({MessageResult::Ok});
    // A refused name leaves the prompt open, which lets one callback try three names in turn.
    // After the empty try the edit is still empty, so the blanks need no clearing first; Walk is
    // accepted and ends the prompt.
    qttest::WhenModalShown typed([](QDialog* input) {
        QLineEdit* edit = input->findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        QTest::keyClicks(edit, QStringLiteral("   "));
        QTest::keyClick(edit, Qt::Key_Return);
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Walk"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    dialog.OnAddProfile();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, L"The profile name must not be empty.");
    EXPECT_EQ(boxes.shown[1].text, L"The profile name must not solely consist of whitespace characters.");
    EXPECT_EQ(dialog.GetProfiles().count(L"Walk"), 1u);
    // The name now exists, so the same entry brings up the question about replacing it.
    qttest::WhenModalShown replaced([](QDialog* input) {
        QLineEdit* edit = input->findChild<QLineEdit*>();
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("Walk"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    dialog.OnAddProfile();
    ASSERT_EQ(boxes.shown.size(), 3u);
    EXPECT_EQ(boxes.shown[2].text, L"The profile name 'Walk' is already existent, replace?");
    dialog.reject();
}

TEST(DlgCourseWizardTest, TypedFieldsAreRefusedWithTheirLabelsAndNothingIsWritten)
{
    TestProfile profile;
    ProjectContent project;
    CDlgCourseWizard dialog(nullptr, MetaItem::OfRoute(AddRoute(project, L"Ride")), GeodesyMethod::Ellipsoid, 100.0,
                            nullptr, profile);
    int prompts = 0;
    // Stands in for the prompt for a file name. It counts its calls, and a count of 0 shows that a
    // refusal comes before any file is asked for.
    dialog.promptSavePath = [&](CourseOutput, const std::wstring&) {
        ++prompts;
        return std::wstring();
    };
    dialog.show();
    qttest::MessageBoxCapture boxes({MessageResult::Ok});
    dialog.findChild<QWidget*>(QStringLiteral("1278"))->setFocus();
    QTest::keyClick(dialog.findChild<QWidget*>(QStringLiteral("1278")), Qt::Key_Space);
    QLineEdit* points = Edit(dialog, 1277);
    points->selectAll();
    // Two kinds of refusal: 2x is not a number, while 1 is read but lies below the smallest
    // allowed value, 2. They are tried with different buttons, which shows that both go through
    // the same check.
    QTest::keyClicks(points, QStringLiteral("2x"));
    QTest::mouseClick(Button(dialog, 1336), Qt::LeftButton);
    points->selectAll();
    QTest::keyClicks(points, QStringLiteral("1"));
    QTest::mouseClick(Button(dialog, 1338), Qt::LeftButton);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, L"Invalid value in 'Max Trackpoints'.");
    EXPECT_EQ(boxes.shown[0].caption, L"Error");
    EXPECT_EQ(boxes.shown[1].text, L"'Max Trackpoints' must be greater 1.");
    EXPECT_EQ(prompts, 0);
    // A refusal must leave the dialog open so that the entry can be corrected.
    EXPECT_TRUE(dialog.isVisible());

    // Yes to the transliteration changes the field and writes nothing.
    qttest::MessageBoxCapture yes({MessageResult::Yes});
    points->selectAll();
    // A valid number is needed first, or the trackpoint check would refuse before the name is
    // looked at.
    QTest::keyClicks(points, QStringLiteral("100"));
    dialog.GetNameEdit()->setText(QString::fromUtf8("Stra\u00DFe B\u00E4renweg"));
    QTest::mouseClick(Button(dialog, 1339), Qt::LeftButton);
    ASSERT_EQ(yes.shown.size(), 1u);
    // The sharp s becomes two letters and the umlaut loses its dots. The changed name is left for
    // the user to see, so this click goes no further.
    EXPECT_EQ(dialog.GetNameEdit()->text(), QStringLiteral("Strasse Barenweg"));
    EXPECT_EQ(prompts, 0);
    dialog.reject();
}

TEST(DlgCourseWizardTest, PreviewShowsThePointsAndKeepsStoredColumnWidths)
{
    TestProfile profile;
    // Only three widths for seven columns: the first three take 50, 60 and 70, and the others are
    // expected at 100.
    ProfileWriteString(profile, L"Appearance\\DlgMilestonesPreview", L"HeaderPos", L"50,60,70");
    ProjectContent project;
    CDlgCourseWizard dialog(nullptr, MetaItem::OfRoute(AddRoute(project, L"Ride")), GeodesyMethod::Ellipsoid, 100.0,
                            nullptr, profile);
    dialog.show();
    qttest::WhenModalShown shown([](QDialog* preview) {
        EXPECT_EQ(preview->windowTitle(), QStringLiteral("Course Preview"));
        auto* list = preview->findChild<QTreeWidget*>(QStringLiteral("1014"));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->columnWidth(0), 50);
        EXPECT_EQ(list->columnWidth(2), 70);
        EXPECT_EQ(list->columnWidth(3), 100);
        EXPECT_EQ(list->columnWidth(6), 100);
        // More rows than the route's four waypoints, so the list shows the points of the course
        // and not just those of the route.
        ASSERT_GT(list->topLevelItemCount(), 4);
        EXPECT_EQ(list->topLevelItem(0)->text(2), QStringLiteral("dist:0.0m"));
        EXPECT_EQ(list->topLevelItem(0)->text(1), QString());
        EXPECT_EQ(list->headerItem()->text(5), QStringLiteral("Elevation [m]"));
        // Changes one width by hand so that the text written on closing differs from the one read:
        // 60 turns into 77, and all seven widths are stored.
        list->setColumnWidth(1, 77);
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QTest::mouseClick(Button(dialog, 1047), Qt::LeftButton);
    EXPECT_TRUE(shown.Done());
    EXPECT_EQ(ProfileGetString(profile, L"Appearance\\DlgMilestonesPreview", L"HeaderPos", L""),
              L"50,77,70,100,100,100,100");
    // Esc closed the preview alone; the wizard beneath it stays open.
    EXPECT_TRUE(dialog.isVisible());
    dialog.reject();
}

} // namespace
