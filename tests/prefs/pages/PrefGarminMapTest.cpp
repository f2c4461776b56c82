// The "Garmin Map" page driven by keyboard: what it shows for stored values,
// what OK stores, the saved configurations and what it refuses.
#include "prefs/pages/PrefGarminMap.h"

#include "app/settings/AppSettings.h"
#include "app/profile/Profile.h"
#include "app/settings/GarminMapConfigList.h"
#include "controls/qt/FilePrompt.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/TreePropSheet.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QFile>
#include <QSlider>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using qttest::Type;
using TreePropSheet::CTreePropSheet;

namespace {

// The index selects the page the sheet opens on and is also what GetPage and GetActiveIndex use,
// so it has to follow the page order in the preferences sheet.
constexpr int GarminPage = 5;

// A test fills copy, calls Run with the user's actions and then reads copy, boxes and captions.
// Run may be called again on the same copy: the next sheet then opens with what the last OK
// stored.
class PrefGarminMapTest : public ::testing::Test {
public:
    // Runs the sheet on the Garmin Map page; the action plays the user.
    // Message boxes get the answers in turn and are recorded.
    bool Run(const std::function<void()>& action, std::vector<MessageResult> answers = {MessageResult::Ok})
    {
        // The capture has to exist before the sheet runs, because exec blocks until the dialog
        // closes and the boxes come up in between.
        qttest::MessageBoxCapture capture(std::move(answers));
        // The sheet is kept in a member so that the helpers called from the action can reach it.
        // Assigning it also destroys the sheet of a previous Run.
        sheet = MakePreferencesSheet(nullptr, copy, GarminPage, context);
        // The action must be arranged before exec, which returns only when the sheet is closed.
        // Run then gives true for OK and false for a cancelled sheet.
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        // Cleared here so that a test with several runs sees the boxes of its last run and no
        // earlier ones.
        boxes.clear();
        captions.clear();
        // The capture ends with this function, so texts and captions are copied out for the checks
        // after the run.
        for (const MessageBoxRequest& box : capture.shown) {
            boxes.push_back(box.text);
            captions.push_back(box.caption);
        }
        return ok;
    }

    CPrefPage& Page() { return *sheet->GetPage(GarminPage); }

    template <class T>
    T* Find(const char* name)
    {
        // Both the widget type and the accessible name must match: "Typ file" is found as a combo
        // box, "Typ file path" as a line edit. The first match is returned. Without a match the
        // test is marked as failed, but it goes on with a null pointer.
        for (T* control : Page().findChildren<T*>()) {
            if (control->accessibleName() == QString::fromUtf8(name))
                return control;
        }
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }

    // Selects the row of the configuration list by keyboard.
    void SelectRow(int row)
    {
        // Home comes first so that the row counts from the top whatever was selected before: row 0
        // is Home alone, row 1 is Home and one Down.
        QListWidget* list = Find<QListWidget>("Map configurations");
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < row; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    // The key goes to whichever widget has the focus, as for a real user. The sheet may refuse to
    // close, and then the action continues with the page still open.
    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }
    void PressCancel() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Escape); }
    void GoTo(int index)
    {
        // Changing the tree's current item asks the sheet to leave the active page. The page can
        // refuse that, so the caller compares GetActiveIndex with what it expected.
        sheet->GetTree()->setFocus();
        sheet->GetTree()->setCurrentItem(sheet->FindTreeItemOfPage(index));
    }

    // The one message box the run showed; none when box is empty.
    void ExpectBox(const std::wstring& box) const
    {
        if (box.empty()) {
            EXPECT_TRUE(boxes.empty());
            return;
        }
        // A failed ASSERT leaves just this helper, not the calling test. It keeps boxes[0] from
        // being read when no box was shown.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0], box);
    }

    // The whole list of saved configurations lives in one settings string, so this shows what OK
    // stored and not what the list on the page displays.
    std::vector<TitledGarminMapConfig> Saved() const { return ParseGarminMapConfigs(copy.GarminRecentMaps); }

    // A map file that exists (the page asks about one that does not).
    QString MapFile(const char* name)
    {
        // The file is created empty, and a second call with the same name returns the same path.
        // That is why tests can call this again after the run to build the expected path.
        const QString path = maps.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name;
        return path;
    }
    std::wstring MapPath(const char* name) { return MapFile(name).toStdWString(); }

    // A folder per test, deleted together with the fixture.
    QTemporaryDir maps;

    // The settings the sheet reads when it opens and writes on OK. Tests compare it with an
    // earlier copy to prove that a cancelled sheet stored nothing.
    AppSettings copy;
    PrefSheetContext context;
    // Declared after copy and context, so it is destroyed before them.
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<std::wstring> boxes;
    std::vector<std::wstring> captions;
};

// The map path names a file that is not there, yet no box appears, because the page opened with
// that path.
TEST_F(PrefGarminMapTest, StoredValuesOutsideTheChoicesAreShownAndStoredAsTheNearestChoice)
{
    copy.GarminMap.mapPath = L"/maps/town.img";
    // The slider moves in steps of 5: 77 is shown as position 15, and OK stores 15 * 5 = 75.
    copy.GarminMap.details = 77;
    // 130 is not in the list and is shown as 100%, even though the list also has 125. OK then
    // stores the 100 that is shown.
    copy.GarminMap.fontScale = 130;
    // The page keeps the four lowest bits: 255 becomes 1 + 2 + 4 + 8 = 15.
    copy.GarminMap.flags = 255;
    copy.GarminMap.typMode = 2;
    ASSERT_TRUE(Run([&] {
        EXPECT_EQ(Find<QSlider>("Details")->value(), 15);
        EXPECT_EQ(Find<QComboBox>("Font scale")->currentText(), QStringLiteral("100%"));
        EXPECT_EQ(Find<QComboBox>("Typ file")->currentText(), QStringLiteral("use typ file"));
        PressOk();
    }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(copy.GarminMap.details, 75);
    EXPECT_EQ(copy.GarminMap.fontScale, 100);
    EXPECT_EQ(copy.GarminMap.flags, 15);
    EXPECT_EQ(copy.GarminMap.typMode, 2);
}

TEST_F(PrefGarminMapTest, WhatIsTypedIsStoredWithoutTrailingBlanks)
{
    ASSERT_TRUE(Run([&] {
        // The file must exist, otherwise OK would ask about it. The two blanks at the end have to
        // be gone from the stored path.
        Type(Find<QLineEdit>("Map file"), MapFile("town.img") + "  ");
        Type(Find<QLineEdit>("Tile filter"), QStringLiteral("BOX: 47,8,48,9\t"));
        QSlider* details = Find<QSlider>("Details");
        details->setFocus();
        // End moves the slider to its maximum, which is stored as 100.
        QTest::keyClick(details, Qt::Key_End);
        QComboBox* font = Find<QComboBox>("Font scale");
        font->setFocus();
        // One step down from the entry the page opens on gives the 125 checked below.
        QTest::keyClick(font, Qt::Key_Down);
        Click(Find<QAbstractButton>("Polygon labels"));
        PressOk();
    }));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(copy.GarminMap.mapPath, MapPath("town.img"));
    EXPECT_EQ(copy.GarminMap.tileFilter, L"BOX: 47,8,48,9");
    EXPECT_EQ(copy.GarminMap.details, 100);
    EXPECT_EQ(copy.GarminMap.fontScale, 125);
    // The sum is 13, the four flags without the one of value 2.
    EXPECT_EQ(copy.GarminMap.flags, 1 + 4 + 8);
}

// The three runs build on each other through copy: the first saves two configurations, the second
// overwrites one of them, the third is refused and cancelled.
TEST_F(PrefGarminMapTest, SavingUnderATitleAndOverwriting)
{
    // "Town " is saved as "Town"; saving "Town" again asks first.
    ASSERT_TRUE(Run(
        [&] {
            Type(Find<QLineEdit>("Map file"), MapFile("town.img"));
            Type(Find<QLineEdit>("Title"), QStringLiteral("Town "));
            Click(Find<QAbstractButton>("Save"));
            Type(Find<QLineEdit>("Map file"), MapFile("hills.img"));
            Type(Find<QLineEdit>("Title"), QStringLiteral("Hills"));
            Click(Find<QAbstractButton>("Save"));
            Type(Find<QLineEdit>("Title"), QStringLiteral("Town"));
            // Town exists by now, so the page asks. Cancel leaves the saved Town with town.img,
            // although the map field holds hills.img at this moment.
            Click(Find<QAbstractButton>("Save")); // answered Cancel
            PressOk();
        },
        {MessageResult::Cancel}));
    // One box for three saves: the first two titles were new and were stored without a question.
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"A configuration with same title already exists.\nOverwrite?"});
    EXPECT_EQ(captions, std::vector<std::wstring>{L"Save Map Configuration"});
    std::vector<TitledGarminMapConfig> saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].first, L"Town");
    EXPECT_EQ(saved[0].second.mapPath, MapPath("town.img"));
    EXPECT_EQ(saved[1].first, L"Hills");

    // OK overwrites in place; the title of the current configuration opens
    // in the title field.
    ASSERT_TRUE(Run([&] {
        // The last title typed in the first run was Town, but the fields held hills.img when OK
        // was pressed. The title shown therefore belongs to the saved configuration that matches
        // the current values.
        EXPECT_EQ(Find<QLineEdit>("Title")->text(), QStringLiteral("Hills"));
        Type(Find<QLineEdit>("Map file"), MapFile("new town.img"));
        Type(Find<QLineEdit>("Title"), QStringLiteral("Town"));
        // Run's default answer Ok confirms the overwrite question here.
        Click(Find<QAbstractButton>("Save"));
        PressOk();
    }));
    saved = Saved();
    // Still two entries, with Town first: overwriting replaces the entry at its old position
    // instead of adding one at the end.
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].first, L"Town");
    EXPECT_EQ(saved[0].second.mapPath, MapPath("new town.img"));
    EXPECT_EQ(saved[1].first, L"Hills");

    // An empty title is refused with the focus in the title field.
    ASSERT_FALSE(Run([&] {
        QLineEdit* title = Find<QLineEdit>("Title");
        // Three blanks count as an empty title, since blanks at the end of a title are cut.
        Type(title, QStringLiteral("   "));
        Click(Find<QAbstractButton>("Save"));
        EXPECT_EQ(sheet->focusWidget(), title);
        // A refused save leaves the sheet open, so the action has to close it itself.
        PressCancel();
    }));
    EXPECT_EQ(boxes, std::vector<std::wstring>{L"Please insert a configuration title."});
}

TEST_F(PrefGarminMapTest, LoadAndRemoveWorkOnTheSelectedRow)
{
    // The values are set one by one so that the comparison of the whole configuration at the end
    // notices a field that Load leaves out.
    GarminMapConfig town;
    town.mapPath = MapPath("town.img");
    town.details = 40;
    town.fontScale = 150;
    town.typMode = 0;
    town.flags = 2 + 8;
    GarminMapConfig hills;
    hills.mapPath = MapPath("hills.img");
    // Hills and Sea share one configuration because the removal is checked by title alone.
    copy.GarminRecentMaps = FormatGarminMapConfigs({{L"Town", town}, {L"Hills", hills}, {L"Sea", hills}});
    ASSERT_TRUE(Run([&] {
        SelectRow(0);
        Click(Find<QAbstractButton>("Load"));
        EXPECT_EQ(Find<QLineEdit>("Title")->text(), QStringLiteral("Town"));
        SelectRow(1);
        Click(Find<QAbstractButton>("Remove"));
        // After the removal of row 1 the selection is on the entry that followed it, here Sea,
        // which moved up into the free row.
        EXPECT_EQ(Find<QListWidget>("Map configurations")->currentItem()->text(), QStringLiteral("Sea"));
        PressOk();
    }));
    // Load only fills the fields, and OK stores them. Removing another entry afterwards does not
    // change what was loaded.
    EXPECT_EQ(copy.GarminMap, town);
    const std::vector<TitledGarminMapConfig> saved = Saved();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[1].first, L"Sea");
}

// Each case types one bad text, presses OK and expects one message, the focus in the field at
// fault and unchanged settings after Cancel.
TEST_F(PrefGarminMapTest, BadInputKeepsTheUserOnThePageAndStoresNothing)
{
    struct Case {
        const char* field;
        const char* text;
        std::wstring message;
    };
    // The syntax messages point at the place where reading stopped. A box with three numbers runs
    // into the end of the text, while a fourth number followed by a word gets that word named. The
    // words nan and inf are refused although common number parsers accept them.
    const std::vector<Case> cases = {
        {"Tile filter", "BOX: 47,8,48", L"Syntax error in tile filter string:\n>>>unexpected end"},
        {"Tile filter", "BOX: 47,8,48,9 junk", L"Syntax error in tile filter string:\n>>>junk"},
        {"Typ filter", "POINT 0x2a00-", L"Syntax error in typ filter string:\n>>>"},
        {"Map file", "\"/maps/town.img", L"Syntax error in map file string:\n>>>"},
        {"Longitude min", "nan", L"Please enter a number in 'Longitude min'."},
        {"Latitude max", "inf", L"Please enter a number in 'Latitude max'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Taken before the run, so that a partial store by the refused OK would show up in the
        // comparison below.
        const AppSettings before = copy;
        ASSERT_FALSE(Run([&] {
            QLineEdit* field = Find<QLineEdit>(c.field);
            Type(field, QString::fromLatin1(c.text));
            PressOk();
            EXPECT_TRUE(sheet->isVisible());
            // The focus tells the user which field the message is about.
            EXPECT_EQ(sheet->focusWidget(), field);
            PressCancel();
        }));
        ASSERT_EQ(boxes.size(), 1u);
        // Just the start is compared, so whatever follows the expected text in the box may differ.
        EXPECT_EQ(boxes[0].substr(0, c.message.size()), c.message);
        EXPECT_EQ(copy, before);
    }
}

// A map file or folder that does not exist is named when the page is left,
// by OK or for another page; "No" keeps the user on the page with nothing
// stored, "Yes" keeps the path. A path the page opened with is not asked about.
TEST_F(PrefGarminMapTest, AMissingMapFileIsNamedWhenThePageIsLeft)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // One path that exists and two that do not, all inside a fresh folder, so the outcome does not
    // depend on the machine.
    const QString there = dir.filePath(QStringLiteral("town.img"));
    QFile file(there);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString missing = dir.filePath(QStringLiteral("gone.img"));
    const QString missingFolder = dir.filePath(QStringLiteral("gone"));
    const std::wstring one = L"This map file or folder in 'Map file' does not exist:\n" + missing.toStdWString()
        + L"\n\nKeep the path anyway?";
    // With two missing entries the wording changes to the plural and each path gets its own line.
    // The existing file of the list is not named, and the quotes around the second missing path
    // are gone.
    const std::wstring two = L"These map files or folders in 'Map file' do not exist:\n" + missing.toStdWString() + L"\n"
        + missingFolder.toStdWString() + L"\n\nKeep the paths anyway?";
    struct Case {
        const char* what;
        QString typed;
        std::wstring stored; // the map path the page opened with
        bool otherPage;      // leaves for another page instead of OK
        MessageResult answer;
        std::wstring box;    // empty: none
        bool leaves;
    };
    // The list case separates its paths with a bar and puts the last one in quotes. The case
    // without a map clears the field although a path was stored. The last case adds two blanks to
    // the stored path and is still taken as unchanged, so the comparison ignores them.
    const std::vector<Case> cases = {
        {"a missing file, OK, no", missing, L"", false, MessageResult::No, one, false},
        {"a missing file, OK, yes", missing, L"", false, MessageResult::Yes, one, true},
        {"a missing file, another page, no", missing, L"", true, MessageResult::No, one, false},
        {"a missing file, another page, yes", missing, L"", true, MessageResult::Yes, one, true},
        {"a list naming two missing ones", there + "|" + missing + "|\"" + missingFolder + "\"", L"", false,
         MessageResult::No, two, false},
        {"a file that exists", there, L"", false, MessageResult::No, L"", true},
        {"a folder that exists", dir.path(), L"", false, MessageResult::No, L"", true},
        {"no map", QString(), L"/maps/gone.img", false, MessageResult::No, L"", true},
        {"the path the page opened with", missing + "  ", missing.toStdWString(), false, MessageResult::No, L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh settings for each case, otherwise a path stored by an earlier "yes" would count as
        // the one the page opened with.
        copy = AppSettings();
        copy.GarminMap.mapPath = c.stored;
        const AppSettings before = copy;
        // -1 is no page index, so a read that did not happen cannot pass for page 0.
        int activeAfter = -1;
        const bool accepted = Run(
            [&] {
                QLineEdit* field = Find<QLineEdit>("Map file");
                Type(field, c.typed);
                if (c.otherPage) {
                    GoTo(0);
                    // Read right after the attempt, while the sheet is still open.
                    activeAfter = sheet->GetActiveIndex();
                } else {
                    PressOk();
                }
                if (!c.leaves) {
                    EXPECT_TRUE(sheet->isVisible());
                    // This also holds after the attempt to change the page, where the focus was in
                    // the tree: the refusal brings it back to the field.
                    EXPECT_EQ(sheet->focusWidget(), field);
                    PressCancel();
                } else if (c.otherPage) {
                    // Changing the page does not close the sheet, so OK is still needed to end the
                    // run and store the path.
                    PressOk();
                }
            },
            {c.answer});
        // At most one box is expected, so after a "yes" on leaving the page the later OK must not
        // ask a second time.
        ExpectBox(c.box);
        if (c.otherPage) {
            EXPECT_EQ(activeAfter, c.leaves ? 0 : GarminPage);
        }
        EXPECT_EQ(accepted, c.leaves);
        if (c.leaves) {
            // A path the user insisted on is stored like an existing one, without the blanks
            // around it.
            EXPECT_EQ(copy.GarminMap.mapPath, c.typed.trimmed().toStdWString());
        } else {
            EXPECT_EQ(copy, before);
        }
    }
}

// Works like the map file test, with a map that exists so that a box can only come from the typ
// file.
TEST_F(PrefGarminMapTest, AMissingTypFileIsAskedAboutAsAMissingMapIs)
{
    const QString map = MapFile("town.img");
    const QString style = MapFile("style.typ");
    const QString gone = maps.filePath(QStringLiteral("gone.typ"));
    const std::wstring question =
        L"This typ file in 'Typ file' does not exist:\n" + gone.toStdWString() + L"\n\nKeep the path anyway?";
    struct Case {
        const char* what;
        int mode;            // 2: use typ file
        QString typed;
        std::wstring stored; // the TYP path the page opened with
        MessageResult answer;
        std::wstring box;    // empty: none
        bool leaves;
    };
    // A path starting with the mapdir placeholder is looked up in the folder of the map, in upper
    // or lower case, and the question names the resolved path. With mode 1 a missing file is
    // accepted without a question.
    const std::vector<Case> cases = {
        {"a missing file, no", 2, gone, L"", MessageResult::No, question, false},
        {"a missing file, yes", 2, gone, L"", MessageResult::Yes, question, true},
        {"a file that exists", 2, style, L"", MessageResult::No, L"", true},
        {"in the map's folder", 2, QStringLiteral("<mapdir>/style.typ"), L"", MessageResult::No, L"", true},
        {"missing in the map's folder", 2, QStringLiteral("<MapDir>/gone.typ"), L"", MessageResult::No, question,
         false},
        {"not drawn with a typ file", 1, gone, L"", MessageResult::No, L"", true},
        {"the path the page opened with", 2, gone + "  ", gone.toStdWString(), MessageResult::No, L"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        copy = AppSettings();
        copy.GarminMap.mapPath = map.toStdWString();
        copy.GarminMap.typMode = c.mode;
        copy.GarminMap.typPath = c.stored;
        const AppSettings before = copy;
        const bool accepted = Run(
            [&] {
                QLineEdit* field = Find<QLineEdit>("Typ file path");
                Type(field, c.typed);
                PressOk();
                if (!c.leaves) {
                    EXPECT_TRUE(sheet->isVisible());
                    EXPECT_EQ(sheet->focusWidget(), field);
                    PressCancel();
                }
            },
            {c.answer});
        ExpectBox(c.box);
        EXPECT_EQ(accepted, c.leaves);
        // The typed text is stored as it is apart from blanks at its ends: a path with the
        // placeholder keeps the placeholder and is not replaced by the resolved folder.
        if (c.leaves)
            EXPECT_EQ(copy.GarminMap.typPath, c.typed.trimmed().toStdWString());
        else
            EXPECT_EQ(copy, before);
    }
}

TEST_F(PrefGarminMapTest, TheProjectionTestReportsAndPresetsFillTheFields)
{
    // The fractions in the two limits are there to show what choosing the first preset does to
    // them.
    copy.GarminMapProj.parameters = L"+proj=merc +ellps=WGS84 +over +lon_0=10";
    copy.GarminMapProj.lonMin = -20.75;
    copy.GarminMapProj.latMax = 60.5;
    ASSERT_TRUE(Run([&] {
        QLineEdit* parameters = Find<QLineEdit>("Parameters");
        QComboBox* preset = Find<QComboBox>("Projection preset");
        EXPECT_EQ(preset->currentIndex(), 0);
        Type(parameters, QStringLiteral("+proj=foo"));
        Click(Find<QAbstractButton>("Test"));
        // The maximum now equals the stored minimum of -20.75, which is already refused. The
        // latitude is wrong too and the parameters are still the bad ones, but the longitude range
        // is the one thing reported.
        Type(Find<QLineEdit>("Longitude max"), QStringLiteral("-20.75"));
        Type(Find<QLineEdit>("Latitude max"), QStringLiteral("-100"));
        Click(Find<QAbstractButton>("Test"));
        // Bonne, then back to the stored projection with whole numbers.
        preset->setFocus();
        // End jumps to the last preset and Home to the first, which stands for the stored
        // projection.
        QTest::keyClick(preset, Qt::Key_End);
        EXPECT_EQ(parameters->text(), QStringLiteral("+proj=bonne +ellps=WGS84 +over +lon_0=0 +lat_1=50"));
        QTest::keyClick(preset, Qt::Key_Home);
        EXPECT_EQ(parameters->text(), QStringLiteral("+proj=merc +ellps=WGS84 +over +lon_0=10"));
        // The fraction is cut towards zero, not rounded: -20.75 becomes -20 and 60.5 becomes 60.
        EXPECT_EQ(Find<QLineEdit>("Longitude min")->text(), QStringLiteral("-20"));
        EXPECT_EQ(Find<QLineEdit>("Latitude max")->text(), QStringLiteral("60"));
        PressOk();
    }));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], L"Projection parameter test failed.\n\nError 1027: Invalid value for an argument.\n\n\"+proj=foo\"");
    EXPECT_EQ(boxes[1], L"Range: Maximum longitude value is less or equal than minimum.");
    EXPECT_EQ(captions, std::vector<std::wstring>(2, L"Parameter check"));
    // OK stores what the fields show, so the fractions cut by the preset are gone from the
    // settings as well.
    EXPECT_EQ(copy.GarminMapProj.lonMin, -20.0);
    EXPECT_EQ(copy.GarminMapProj.latMax, 60.0);
}

TEST_F(PrefGarminMapTest, TheProjectionTestShowsTheProjectionInThePreview)
{
    ASSERT_TRUE(Run([&] {
        // The cast relies on GarminPage being the index of this page in the sheet.
        CWorldMapCtrl* preview = static_cast<CPrefGarminMap&>(Page()).GetPreview();
        // Opened on the stored projection (Mercator over the whole world).
        EXPECT_EQ(preview->GetMapServer()->GetRange().lonMin, -180.0);
        // Kept to show that typing and clicking alone do not touch the preview; it changes with
        // the Test button.
        const QString shown = preview->GetViewState();
        Type(Find<QLineEdit>("Parameters"), QStringLiteral("+proj=tmerc +ellps=WGS84 +over +lon_0=0"));
        Type(Find<QLineEdit>("Longitude min"), QStringLiteral("-45"));
        Type(Find<QLineEdit>("Longitude max"), QStringLiteral("45"));
        Click(Find<QAbstractButton>("Shorelines"));
        EXPECT_EQ(preview->GetViewState(), shown); // not before the test
        Click(Find<QAbstractButton>("Test"));
        EXPECT_EQ(preview->GetMapServer()->GetRange().lonMax, 45.0);
        // The Shorelines box was switched off before the test and takes effect together with the
        // new range.
        EXPECT_FALSE(preview->GetMapServer()->AreOutlinesShown());
        // A failed test leaves it.
        Type(Find<QLineEdit>("Parameters"), QStringLiteral("+proj=foo"));
        Click(Find<QAbstractButton>("Test"));
        EXPECT_EQ(preview->GetMapServer()->GetRange().lonMax, 45.0);
        // OK is accepted with parameters that just failed the test, as it does not run the test
        // itself.
        PressOk();
    }));
    ASSERT_EQ(boxes.size(), 1u);
    // 33 is the length of the expected sentence, so PROJ's own error text after it is not
    // compared.
    EXPECT_EQ(boxes[0].substr(0, 33), L"Projection parameter test failed.");
}

TEST_F(PrefGarminMapTest, TheBrowseButtonReplacesAListOfMapsByTheChosenFile)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString folder = temp.path();
    for (const char* name : {"town.img", "hills.img", "sea.img"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    Profile profile;
    // The profile is bound to a file in the temporary folder, which keeps the test away from real
    // user settings.
    ASSERT_TRUE(profile.UseIniFile((folder + QStringLiteral("/Korvalinde.ini")).toStdString()));
    context.profile = &profile;
    copy.GarminMap.mapPath = (folder + QStringLiteral("/town.img|") + folder + QStringLiteral("/hills.img")).toStdWString();
    QString startedIn;
    ASSERT_TRUE(Run([&] {
        // The second watcher must be set up before the click, since the click returns only after
        // the file prompt has closed. The name limits it to that dialog.
        qttest::WhenModalShown prompt(
            [&](QDialog* dialog) {
                auto* files = dynamic_cast<CFileDialogWithHelpBtn*>(dialog);
                // A failed ASSERT leaves the lambda alone and not the test.
                ASSERT_NE(files, nullptr);
                startedIn = files->directory().absolutePath();
                files->selectFile(folder + QStringLiteral("/sea.img"));
                files->accept();
            },
            qttest::WhenModalShown::Then::Reject, QStringLiteral("FilePrompt"));
        Click(Find<QAbstractButton>("Browse map file"));
        // Proves that the prompt really came up.
        EXPECT_TRUE(prompt.Done());
        PressOk();
    }));
    EXPECT_TRUE(boxes.empty());
    // The prompt starts in the folder of the listed maps, even though the field holds two paths
    // joined by a bar.
    EXPECT_EQ(startedIn, QDir(folder).absolutePath());
    EXPECT_EQ(copy.GarminMap.mapPath, (folder + QStringLiteral("/sea.img")).toStdWString());
}

// Blanks at the end are cut, but a TAB stays part of the folder name. Neither folder has to exist,
// as no box is expected.
TEST(PrefRasterMapTest, OnlyTrailingBlanksAreCutFromTheFolder)
{
    for (const auto& entry : std::vector<std::pair<QString, std::wstring>>{
             {QStringLiteral("/maps/top50  "), L"/maps/top50"}, {QStringLiteral("/maps/top50\t"), L"/maps/top50\t"}}) {
        // (clang 14 lets no lambda capture a structured binding)
        const QString& typed = entry.first;
        const std::wstring& stored = entry.second;
        AppSettings copy;
        // Starts switched on so that the Space key below turns it off. The final check then proves
        // that the box is stored too.
        copy.MapAutoSwitch = true;
        PrefSheetContext context;
        qttest::MessageBoxCapture capture;
        // Page 4 is the raster map page. The sheet is built here without the fixture and is
        // declared after copy and context, so it goes away before them.
        std::unique_ptr<CTreePropSheet> sheet = MakePreferencesSheet(nullptr, copy, 4, context);
        qttest::WhenModalShown watch(
            [&](QDialog*) {
                CPrefPage& page = *sheet->GetPage(4);
                for (QLineEdit* field : page.findChildren<QLineEdit*>()) {
                    if (field->accessibleName() == QStringLiteral("Base folder")) {
                        field->setText(typed); // as pasted: a TAB cannot be typed into the field
                    }
                }
                for (QCheckBox* box : page.findChildren<QCheckBox*>()) {
                    if (box->accessibleName() == QStringLiteral("Map auto-switch")) {
                        box->setFocus();
                        QTest::keyClick(box, Qt::Key_Space);
                    }
                }
                QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
            },
            qttest::WhenModalShown::Then::Reject);
        ASSERT_EQ(sheet->exec(), QDialog::Accepted);
        EXPECT_EQ(copy.Top50Dir, stored);
        EXPECT_FALSE(copy.MapAutoSwitch);
        EXPECT_TRUE(capture.shown.empty());
    }
}

} // namespace
