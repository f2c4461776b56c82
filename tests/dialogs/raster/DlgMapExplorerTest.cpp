// "Raster Map Explorer": what the list shows, how it sorts and keeps its
// sort, what it copies, and that nothing is deleted or activated that the
// user did not confirm.
#include "dialogs/raster/DlgMapExplorer.h"

#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "dialogs/raster/DlgWorldMap.h"
#include "dialogs/raster/RasterMapExplorer.h"
#include "mapview/widget/WorldMapCtrl.h"
#include "raster/format/Top50Sheet.h"
#include "mapview/core/Sheetline.h"
#include "raster/server/Top50MapServer.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/raster/server/RasterSheets.h"

#include <QApplication>
#include <QAbstractItemDelegate>
#include <QClipboard>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace kvtest::raster;
namespace fs = std::filesystem;

namespace {

// Profile section that holds the dialog's SortContext, HeaderPos and Overview entries. The tests
// write there before a dialog is built and read there once it is gone.
constexpr const wchar_t* Section = CDlgMapExplorer::Section;

// A 16 x 16 sheet of one colour: its tile file stays well under 999 bytes.
std::string WriteSmallSheet(const std::string& folder, const std::string& name, int scale)
{
    MemoryImage image(16, 16, 8);
    image.palette.push_back({0, 0, 255, 0});
    image.title = name;
    image.scale = scale;
    // Two opposite corners are enough for a north-up sheet: pixel (0, 0) lies at 50.0 N 10.0 E and
    // pixel (16, 16) at 49.99 N 10.02 E.
    const GeoRefPoint corners[] = {{50.0, 10.0, 0, 0}, {49.99, 10.02, 16, 16}};
    const GeoRefWebMercator geoRef(corners, 2, 0, nullptr);
    Top50MapCreator creator;
    const std::string path = folder + "/" + name + ".mph";
    // EXPECT, not ASSERT: a fatal assertion returns without a value, so it does not compile in a
    // function that returns a string.
    EXPECT_TRUE(creator.Create(PathToWide(path), &image, &geoRef, false, nullptr, nullptr)) << creator.GetError();
    return path;
}

// A sheet that fails to open is reported but still returned, so the result is never null.
std::unique_ptr<Top50Sheet> Open(const std::string& path)
{
    auto sheet = std::make_unique<Top50Sheet>();
    EXPECT_TRUE(sheet->Open(PathToWide(path))) << path;
    return sheet;
}

// Swaps the last letter of the header's path for an "r": "small.mph" gives "small.mpr". The path
// must not be empty.
std::string TilePath(const std::string& headerPath)
{
    return headerPath.substr(0, headerPath.size() - 1) + "r";
}

// The texts of one column from the top row down, so index i belongs to the row now shown at i,
// whatever the sort.
QStringList Column(const QTreeWidget* list, int column)
{
    QStringList texts;
    for (int row = 0; row < list->topLevelItemCount(); ++row)
        texts << list->topLevelItem(row)->text(column);
    return texts;
}

// Three sheets handed in as "Bravo" 1:25,000, "alpha" 1:25,000 and
// "alpha" 1:50,000 (the names' cases differ so that only a case-blind
// comparison puts "alpha" first).
class ExplorerTest : public ::testing::Test {
public:
    ExplorerTest()
    {
        // The profile has to point at its own ini file before a dialog is made, because dialogs
        // read their layout from it and write it back. A new file also means that no sort is
        // stored, so rows start in the order handed in.
        EXPECT_TRUE(profile.UseIniFile(folder.Path("profile.ini")));
        // Two folders, because two sheets share the name "alpha" and would otherwise write to the
        // same path.
        fs::create_directory(folder.Path("a"));
        fs::create_directory(folder.Path("b"));
        // The sheets lie side by side: each is 0.2 degrees wide and starts where the one before
        // ends, at 10.0, 10.2 and 10.4 degrees east.
        paths = {WriteSheet(folder.Path("a"), "Bravo", 50.0, 10.0, 0.1, 0.2, 25000),
                 WriteSheet(folder.Path("a"), "alpha", 50.0, 10.2, 0.1, 0.2, 25000),
                 WriteSheet(folder.Path("b"), "alpha", 50.0, 10.4, 0.1, 0.2, 50000)};
        for (const std::string& path : paths)
            owned.push_back(Open(path));
        // Plain pointers to the sheets in "owned". They stay valid when a test appends to "owned",
        // since growing the vector moves the unique_ptrs and not the sheets.
        for (const auto& sheet : owned)
            sheets.push_back(sheet.get());
    }

    // A filled dialog that is not yet visible, for tests that set the active sheet before showing
    // it or never show it at all.
    std::unique_ptr<CDlgMapExplorer> Make()
    {
        auto dialog = std::make_unique<CDlgMapExplorer>(nullptr, settings, profile);
        dialog->SetSheets(sheets);
        return dialog;
    }

    // Opens the dialog without running it modally.
    std::unique_ptr<CDlgMapExplorer> Show()
    {
        auto dialog = Make();
        dialog->show();
        return dialog;
    }

    // Declared first and so destroyed last, after the profile and the open sheets that use files
    // in it.
    kvtest::TempFolder folder;
    Profile profile;
    AppSettings settings;
    std::vector<std::string> paths;
    std::vector<std::unique_ptr<Top50Sheet>> owned;
    std::vector<const Top50Sheet*> sheets;
};

} // namespace

TEST(DlgMapExplorerText, SizesGroupThreeDigitsWithDots)
{
    kvtest::TempFolder folder;
    const std::string path = WriteSmallSheet(folder.Path(), "small", 50000);
    // Guards the resizing below: with fewer than 999 bytes to begin with, every case only
    // lengthens the tile file and no tile data is cut off.
    ASSERT_LT(fs::file_size(TilePath(path)), 999u);
    struct Case {
        std::uintmax_t size;
        const wchar_t* text;
    };
    // 999 is the last size without a dot, 1000 the first with one, and 1234567 needs two.
    for (const Case& c : {Case{999, L"999"}, Case{1000, L"1.000"}, Case{1234567, L"1.234.567"}}) {
        // The sheet is opened anew after each resize, and the one from the pass before is already
        // destroyed, so none is open while the file changes length.
        fs::resize_file(TilePath(path), c.size);
        const auto sheet = Open(path);
        EXPECT_EQ(CDlgMapExplorer::ColumnText(*sheet, CDlgMapExplorer::Size, false), c.text) << c.size;
    }
}

TEST_F(ExplorerTest, ColumnsShowTheSheetAndMarkTheActiveOne)
{
    auto dialog = Make();
    dialog->SetActiveSheet(sheets[1]);
    dialog->show();
    const QTreeWidget* list = dialog->GetList();
    ASSERT_EQ(list->topLevelItemCount(), 3);
    // Only one of the two rows named "alpha" carries the marks: they follow the sheet, not its
    // name.
    EXPECT_EQ(Column(list, CDlgMapExplorer::Name), QStringList({"Bravo", ">> alpha <<", "alpha"}));
    EXPECT_EQ(Column(list, CDlgMapExplorer::Scale), QStringList({"1:25000", "1:25000", "1:50000"}));
    const QTreeWidgetItem* row = list->topLevelItem(0);
    EXPECT_EQ(row->text(CDlgMapExplorer::Width), "1024");
    EXPECT_EQ(row->text(CDlgMapExplorer::Height), "768");
    EXPECT_EQ(row->text(CDlgMapExplorer::Colors), "8 (16)");
    // 0.2 degrees of longitude at 50 degrees north are about 14.3 km;
    // 0.1 degrees of latitude about 11.1 km.
    EXPECT_EQ(row->text(CDlgMapExplorer::WidthKm), "14.3");
    EXPECT_EQ(row->text(CDlgMapExplorer::HeightKm), "11.1");
    // The active sheet is the selected one.
    EXPECT_EQ(dialog->SelectedSheet(), sheets[1]);
}

// The Name column gives the active sheet's marks and name the room they
// need, however narrow the stored layout left it; a wider column stays.
TEST_F(ExplorerTest, TheNameColumnShowsTheActiveSheetWhole)
{
    owned.push_back(Open(WriteSheet(folder.Path("b"), "KV51 Feldberg im Hochschwarzwald", 50.0, 10.6, 0.1, 0.2,
                                    25000)));
    // Both lists are extended before Make() hands the sheets over. With no sort stored, the new
    // sheet becomes row 3.
    sheets.push_back(owned.back().get());
    const QString marked = QStringLiteral(">> KV51 Feldberg im Hochschwarzwald <<");
    struct Case {
        const wchar_t* headerPos;
        int atLeast; // the Name column's width when wider than the row needs
    };
    // The first number in HeaderPos is the Name column's width. The cases are no stored layout, a
    // column of 40 that is too narrow for the marked name, and one of 900 that must not shrink.
    for (const Case& c : {Case{L"", 0}, Case{L"40,100,100,100,100,100,100,100,100", 0},
                          Case{L"900,100,100,100,100,100,100,100,100", 900}}) {
        SCOPED_TRACE(QString::fromStdWString(c.headerPos).toStdString());
        ProfileWriteString(profile, Section, L"HeaderPos", c.headerPos);
        auto dialog = Make();
        dialog->SetActiveSheet(sheets.back());
        dialog->show();
        const QTreeWidget* list = dialog->GetList();
        const QTreeWidgetItem* active = list->topLevelItem(3);
        ASSERT_NE(active, nullptr);
        EXPECT_EQ(active->text(CDlgMapExplorer::Name), marked);
        // Asks the list's own delegate how wide the cell has to be, using the list's font, so the
        // test does not depend on the fonts of the machine it runs on.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.font = list->font();
        option.fontMetrics = QFontMetrics(option.font);
        const QModelIndex index = list->model()->index(3, CDlgMapExplorer::Name);
        const int needed = list->itemDelegate()->sizeHint(option, index).width();
        // Makes sure the narrow case means something: the name really needs more than the 40
        // stored for it.
        EXPECT_GT(needed, 100);
        // For the stored 40 the bound is the needed width alone; for 900 it is 900, or the needed
        // width should that be larger.
        EXPECT_GE(list->columnWidth(CDlgMapExplorer::Name), std::max(needed, c.atLeast));
    }
}

TEST_F(ExplorerTest, ScaleTwiceThenNameSortsByNameWithScaleDescendingSecond)
{
    auto dialog = Show();
    QTreeWidget* list = dialog->GetList();
    QHeaderView* header = list->header();
    // Clicks the header as a user would, in the middle of the section, since a press near its edge
    // would start a resize instead of a sort. The position is in the coordinates of the header's
    // viewport, which is what receives the click.
    auto click = [&](int column) {
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    };
    // Compares sheets and not texts, because the two "alpha" rows could not be told apart by name.
    auto order = [&] {
        std::vector<const Top50Sheet*> seen;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            seen.push_back(dialog->SheetAt(row));
        return seen;
    };

    click(CDlgMapExplorer::Scale);
    // Ascending: the two 1:25,000 sheets come first and keep the order handed in, "Bravo" before
    // "alpha", as no name key exists yet.
    EXPECT_EQ(order(), (std::vector<const Top50Sheet*>{sheets[0], sheets[1], sheets[2]}));
    click(CDlgMapExplorer::Scale);
    // Descending moves 1:50,000 to the top, but the two equal scales are not swapped: a tie falls
    // back to the order handed in, not to its reverse.
    EXPECT_EQ(order(), (std::vector<const Top50Sheet*>{sheets[2], sheets[0], sheets[1]}));
    click(CDlgMapExplorer::Name);
    // Name is now the first key and puts both "alpha" sheets before "Bravo". The earlier key,
    // Scale descending, settles their tie, so 1:50,000 (sheets[2]) precedes 1:25,000 (sheets[1]).
    EXPECT_EQ(order(), (std::vector<const Top50Sheet*>{sheets[2], sheets[1], sheets[0]}));

    // Un-sorting brings back the order handed in; the check boxes stay.
    list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    dialog->GetButton(CDlgMapExplorer::Unsort)->click();
    EXPECT_EQ(order(), sheets);
    // The row unchecked at the top was sheets[2], which is row 2 again after un-sorting: the check
    // mark moves with the sheet and does not stay at a position.
    EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Unchecked);
}

TEST_F(ExplorerTest, SortContextOfAnyOtherLengthThan48BytesIsIgnored)
{
    // Scale descending as the only key: nine keys, nine flags, three zero bytes.
    std::vector<std::uint8_t> context(48, 0);
    context[0] = CDlgMapExplorer::Scale;
    // Each key takes four bytes, so key i starts at 4 * i and the nine keys end at byte 36. Only
    // the first byte of a key is written; the other three stay zero.
    for (int i = 1; i < 9; ++i)
        context[4 * i] = CDlgMapExplorer::NoColumn;
    // The flags start at byte 36 and are indexed by column number, not by the key's rank. A 1
    // means descending.
    context[36 + CDlgMapExplorer::Scale] = 1;
    struct Case {
        std::size_t size;
        std::vector<int> order;
    };
    // With 48 bytes the 1:50,000 sheet leads. The other two sizes drop or add just one trailing
    // zero, so the length alone decides whether the order handed in remains.
    for (const Case& c : {Case{48, {2, 0, 1}}, Case{47, {0, 1, 2}}, Case{49, {0, 1, 2}}}) {
        std::vector<std::uint8_t> bytes = context;
        bytes.resize(c.size, 0);
        // Each pass has to write its own bytes, because the dialog of the pass before saved its
        // state over them.
        ProfileWriteBinary(profile, Section, L"SortContext", bytes.data(), bytes.size());
        auto dialog = Show();
        std::vector<int> seen;
        for (int row = 0; row < dialog->GetList()->topLevelItemCount(); ++row)
            seen.push_back(static_cast<int>(std::find(sheets.begin(), sheets.end(), dialog->SheetAt(row)) - sheets.begin()));
        EXPECT_EQ(seen, c.order) << c.size;
        // Closing writes the state back in its own size.
        dialog.reset();
        ByteString stored;
        // Read only after the dialog is destroyed. The stored size is 48 again even where 47 or 49
        // bytes were put in.
        ASSERT_TRUE(ProfileGetBinary(profile, Section, L"SortContext", stored));
        EXPECT_EQ(stored.size(), 48u);
    }
}

TEST_F(ExplorerTest, CopyCsvListsEverySheetInTheOrderHandedIn)
{
    settings.CopyCsvSeparator = L";";
    settings.CopyCsvHeader = true;
    auto dialog = Show();
    dialog->SortByColumn(CDlgMapExplorer::Scale);
    // The second call turns the sort to descending, so sheets[2] is the top row and the one
    // deleted below. List and copy now differ in both order and number of rows.
    dialog->SortByColumn(CDlgMapExplorer::Scale);
    dialog->GetList()->topLevelItem(0)->setSelected(true);
    dialog->GetButton(CDlgMapExplorer::Delete)->click();
    ASSERT_EQ(dialog->GetList()->topLevelItemCount(), 2);
    dialog->GetButton(CDlgMapExplorer::CopyCsv)->click();

    const QStringList lines = QApplication::clipboard()->text().split('\n');
    // Four line ends split into five parts, the last of them empty.
    ASSERT_EQ(lines.size(), 5);  // title, three sheets, nothing after the last line end
    EXPECT_EQ(lines[4], "");
    // Every column ends with a separator, the last one too, so 24 separators mean 24 columns.
    EXPECT_EQ(lines[0].count(';'), 24);
    EXPECT_TRUE(lines[0].startsWith("name;path;"));
    const char* const names[] = {"Bravo;", "alpha;", "alpha;"};
    for (int i = 0; i < 3; ++i) {
        const QString& line = lines[i + 1];
        EXPECT_TRUE(line.startsWith(names[i])) << line.toStdString();
        // The path tells the two sheets named "alpha" apart and so proves their order.
        EXPECT_TRUE(line.contains(QString::fromStdString(paths[i]))) << line.toStdString();
        // The first reference point stands under the title "refpt[0]", the
        // 24th column; each further one adds a column.
        const int points = static_cast<int>(sheets[i]->GetRecord().refPointCount);
        ASSERT_EQ(points, 2);
        // Two reference points give 24 + 2 - 1 = 25 separators, one more than the title line has.
        EXPECT_EQ(line.count(';'), 24 + points - 1) << line.toStdString();
        // section() counts from zero, so 23 is the 24th column.
        EXPECT_TRUE(line.section(';', 23, 23).startsWith("xy(")) << line.toStdString();
        EXPECT_TRUE(line.endsWith(';'));
    }

    // Tabs come from the two characters "\t"; without the header only sheets.
    settings.CopyCsvSeparator = L"\\t";
    settings.CopyCsvHeader = false;
    // The same dialog is used again: it has to take the separator and header settings at the time
    // of the click, not when it was built.
    dialog->GetButton(CDlgMapExplorer::CopyCsv)->click();
    const QStringList tabbed = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(tabbed.size(), 4);
    EXPECT_TRUE(tabbed[0].startsWith("Bravo\t"));
}

TEST_F(ExplorerTest, AnUncheckedItemCannotBeActivated)
{
    auto dialog = Show();
    QTreeWidget* list = dialog->GetList();
    QPushButton* activate = dialog->GetButton(CDlgMapExplorer::Activate);
    QPushButton* ok = dialog->GetButton(CDlgMapExplorer::Ok);

    // Drops any row selected on opening, so that the checks below see a dialog with no selection.
    list->clearSelection();
    EXPECT_FALSE(activate->isEnabled());
    EXPECT_FALSE(dialog->GetButton(CDlgMapExplorer::Delete)->isEnabled());
    EXPECT_FALSE(dialog->GetButton(CDlgMapExplorer::Calibrate)->isEnabled());
    EXPECT_TRUE(ok->isDefault());

    QTreeWidgetItem* item = list->topLevelItem(1);
    item->setSelected(true);
    EXPECT_TRUE(activate->isEnabled());
    // The default button follows the selection: Enter activates a sheet when that is possible and
    // otherwise means OK.
    EXPECT_TRUE(activate->isDefault());
    EXPECT_FALSE(ok->isDefault());

    item->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(activate->isEnabled());
    EXPECT_TRUE(ok->isDefault());
    // Nor by a double click.
    const QRect rect = list->visualItemRect(item);
    // Clicks to the right of the row's middle, away from the check box at its left, which a click
    // could toggle. The rectangle is in viewport coordinates, so the viewport receives the event.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center() + QPoint(40, 0));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->GetAction(), CDlgMapExplorer::ActionNone);

    item->setCheckState(0, Qt::Checked);
    ASSERT_TRUE(activate->isEnabled());
    activate->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    // Action and sheet can still be read after the dialog has closed; that is how the choice
    // reaches whoever ran it.
    EXPECT_EQ(dialog->GetAction(), CDlgMapExplorer::ActionActivate);
    EXPECT_EQ(dialog->GetActionSheet(), sheets[1]);
}

// The explorer run on a loaded folder, as the map view's command runs it.
class ExplorerRunTest : public ::testing::Test {
public:
    ExplorerRunTest()
    {
        EXPECT_TRUE(profile.UseIniFile(folder.Path("profile.ini")));
        fs::create_directory(folder.Path("maps"));
        // Both files must exist before the server loads the folder. Although "west" is written
        // first, "east" is the sheet in row 0, which the deletion tests rely on.
        west = WriteSheet(folder.Path("maps"), "west", 50.0, 10.0, 0.1, 0.2, 50000);
        east = WriteSheet(folder.Path("maps"), "east", 50.0, 10.2, 0.1, 0.2, 50000);
        server.SetClientRect({0, 0, 400, 300});
        server.LoadFolder(PathToWide(folder.Path("maps")), 16);
    }

    std::size_t SheetCount() const
    {
        std::vector<const Top50Sheet*> loaded;
        return server.EnumSheets(&loaded);
    }
    // Counts the outlines the server hands out. A hidden sheet has none, so this can be lower than
    // SheetCount().
    int OutlineCount()
    {
        std::vector<std::unique_ptr<Sheetline>> lines;
        return server.GetSheetlines(lines);
    }

    // Deletes the first row's sheet in the dialog, then ends it with the button.
    bool DeleteFirstThen(CDlgMapExplorer::Button button)
    {
        // Must be set up before the explorer runs, because that call does not return until the
        // dialog closes; the lambda works the dialog from inside it.
        qttest::WhenModalShown when(
            [button](QDialog* shown) {
                auto* dialog = static_cast<CDlgMapExplorer*>(shown);
                dialog->GetList()->clearSelection();
                dialog->GetList()->topLevelItem(0)->setSelected(true);
                dialog->GetButton(CDlgMapExplorer::Delete)->click();
                dialog->GetButton(button)->click();
                // If the button left the dialog open, it is rejected here, so that the modal run
                // ends and the test cannot hang.
                if (dialog->isVisible())
                    dialog->reject();
            },
            qttest::WhenModalShown::Then::Reject, "DlgMapExplorer");
        return RunRasterMapExplorer(nullptr, server, true, settings, profile, outcome);
    }

    kvtest::TempFolder folder;
    Profile profile;
    AppSettings settings;
    // Declared after the folder and so destroyed before it, while the loaded files still exist.
    Top50MapServer server;
    RasterExplorerOutcome outcome;
    std::string west;
    std::string east;
};

TEST_F(ExplorerRunTest, DeleteThenCancelDeletesNothing)
{
    // A Yes is prepared although no question is expected: if one were asked after all, the
    // deletion would go ahead and the checks below would fail.
    qttest::MessageBoxCapture boxes({MessageResult::Yes});
    EXPECT_FALSE(DeleteFirstThen(CDlgMapExplorer::Cancel));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(SheetCount(), 2u);
    EXPECT_EQ(OutlineCount(), 2);
    EXPECT_TRUE(fs::exists(west) && fs::exists(TilePath(west)));
    EXPECT_FALSE(outcome.changed);
}

TEST_F(ExplorerRunTest, DeleteOkYesDeletesBothFilesAndTheOutline)
{
    qttest::MessageBoxCapture boxes({MessageResult::Yes});
    ASSERT_TRUE(DeleteFirstThen(CDlgMapExplorer::Ok));
    // Has to be fatal, since the next lines read the first box.
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes.shown[0].buttons, MessageButtons::YesNoCancel);
    // Searches for the beginning only; what follows the opening quote is left out of the
    // comparison.
    EXPECT_NE(boxes.shown[0].text.find(L"Your are about to permanently delete the following maps:\n\n'east' (\""),
              std::wstring::npos);
    EXPECT_FALSE(fs::exists(east));
    EXPECT_FALSE(fs::exists(TilePath(east)));
    EXPECT_TRUE(fs::exists(west) && fs::exists(TilePath(west)));
    EXPECT_EQ(SheetCount(), 1u);
    EXPECT_EQ(OutlineCount(), 1);
    EXPECT_TRUE(outcome.changed);
}

TEST_F(ExplorerRunTest, AnswersOtherThanYesKeepTheDialogAndItsState)
{
    // Both answers run on the same server and files. This works because neither may delete
    // anything, so the second pass starts with two sheets again.
    for (MessageResult answer : {MessageResult::No, MessageResult::Cancel}) {
        qttest::MessageBoxCapture boxes({answer});
        bool stillOpen = false;
        std::size_t marked = 0;
        qttest::WhenModalShown when(
            [&](QDialog* shown) {
                auto* dialog = static_cast<CDlgMapExplorer*>(shown);
                dialog->GetList()->topLevelItem(0)->setSelected(true);
                dialog->GetButton(CDlgMapExplorer::Delete)->click();
                dialog->GetButton(CDlgMapExplorer::Ok)->click();
                // The dialog's state is copied out here, since it can no longer be asked once the
                // run has returned.
                stillOpen = dialog->isVisible();
                marked = dialog->GetSheetsToDelete().size();
                dialog->reject();
            },
            qttest::WhenModalShown::Then::Reject, "DlgMapExplorer");
        // False because the run ends with the reject() above, not with the unconfirmed OK.
        EXPECT_FALSE(RunRasterMapExplorer(nullptr, server, true, settings, profile, outcome));
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(stillOpen);
        // The sheet is still marked for deletion after the refusal, so the user can press OK again
        // without choosing it anew.
        EXPECT_EQ(marked, 1u);
        EXPECT_EQ(SheetCount(), 2u);
        EXPECT_TRUE(fs::exists(east));
    }
}

TEST_F(ExplorerRunTest, UncheckedSheetsBecomeTheHiddenSetOfSettingsAndServer)
{
    qttest::WhenModalShown when(
        [](QDialog* shown) {
            auto* dialog = static_cast<CDlgMapExplorer*>(shown);
            dialog->GetList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
            dialog->GetButton(CDlgMapExplorer::Ok)->click();
        },
        qttest::WhenModalShown::Then::Reject, "DlgMapExplorer");
    std::vector<const Top50Sheet*> loaded;
    // Taken before the run to know which sheet row 0 shows. The pointers are still good afterwards
    // because hiding a sheet does not unload it.
    server.EnumSheets(&loaded);
    ASSERT_TRUE(RunRasterMapExplorer(nullptr, server, true, settings, profile, outcome));
    EXPECT_TRUE(outcome.changed);
    ASSERT_EQ(settings.MapBlackList.size(), 1u);
    // The settings hold the sheet's identity, while the server is asked by pointer; both must name
    // the same sheet.
    EXPECT_EQ(*settings.MapBlackList.begin(), loaded[0]->GetIdentity());
    EXPECT_TRUE(server.IsSheetHidden(loaded[0]));
    EXPECT_EQ(OutlineCount(), 1);
}

TEST_F(ExplorerTest, OverviewOpensOnceShowsTheListedOutlinesAndFollowsTheList)
{
    auto dialog = Show();
    dialog->GetButton(CDlgMapExplorer::Overview)->click();
    CDlgWorldMap* overview = dialog->GetOverview();
    ASSERT_NE(overview, nullptr);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_EQ(overview->GetControl()->GetSheetlines().size(), 3u);
    // The selected row is the selected outline.
    EXPECT_EQ(overview->GetSelectedSheet(), dialog->SelectedSheet());

    // Escape only hides it; pressing the button again brings the same window back.
    QTest::keyClick(overview, Qt::Key_Escape);
    EXPECT_FALSE(overview->isVisible());
    dialog->GetButton(CDlgMapExplorer::Overview)->click();
    // Same pointer and, below, a single child window: Escape must not destroy the overview, and
    // the button must not build a second one.
    EXPECT_EQ(dialog->GetOverview(), overview);
    EXPECT_TRUE(overview->isVisible());
    EXPECT_EQ(dialog->findChildren<CDlgWorldMap*>().size(), 1);

    // A deleted sheet's outline goes at once.
    const Top50Sheet* doomed = dialog->SelectedSheet();
    dialog->GetButton(CDlgMapExplorer::Delete)->click();
    // The overview follows the list as soon as Delete is pressed, before OK confirms anything. The
    // sheet object itself lives on in the fixture, so the pointer can still be used in the next
    // check.
    EXPECT_EQ(overview->GetControl()->GetSheetlines().size(), 2u);
    EXPECT_FALSE(overview->RemoveSheet(doomed));

    // A pick on the map selects the sheet's row.
    Sheetline* third = overview->GetControl()->GetSheetlines()[1];
    // The second argument is the outline now picked and the first the one before. With one of
    // three outlines gone, index 1 is the last, that of sheets[2].
    emit overview->GetControl()->SheetlinePicked(nullptr, third);
    EXPECT_EQ(dialog->SelectedSheet(), sheets[2]);
    EXPECT_EQ(overview->GetSelectedSheet(), sheets[2]);
    // A pick beside every outline keeps the selection.
    emit overview->GetControl()->SheetlinePicked(third, nullptr);
    EXPECT_EQ(dialog->SelectedSheet(), sheets[2]);
}

TEST_F(ExplorerTest, OverviewLeftOpenOpensWithTheNextExplorer)
{
    {
        auto dialog = Show();
        dialog->GetButton(CDlgMapExplorer::Overview)->click();
        // Cancel is enough to store the overview's state. The braces then destroy the dialog
        // before the profile is read.
        dialog->GetButton(CDlgMapExplorer::Cancel)->click();
    }
    // The default is the opposite of the expected value, here and at the end, so a missing entry
    // fails the test.
    EXPECT_EQ(ProfileGetInt(profile, Section, L"Overview", 0), 1);
    EXPECT_FALSE(ProfileGetString(profile, CDlgWorldMap::Section, L"MapContext", L"").empty());
    {
        auto dialog = Show();
        // No button was pressed this time: the stored 1 alone opened the overview.
        ASSERT_NE(dialog->GetOverview(), nullptr);
        EXPECT_TRUE(dialog->GetOverview()->isVisible());
        QTest::keyClick(dialog->GetOverview(), Qt::Key_Escape);
        dialog->GetButton(CDlgMapExplorer::Ok)->click();
    }
    EXPECT_EQ(ProfileGetInt(profile, Section, L"Overview", 1), 0);
}

TEST_F(ExplorerTest, ADialogThatNeverOpenedKeepsTheStoredLayout)
{
    std::vector<std::uint8_t> context(48, 9);
    context[0] = CDlgMapExplorer::Path;
    ProfileWriteBinary(profile, Section, L"SortContext", context.data(), context.size());
    ProfileWriteString(profile, Section, L"HeaderPos", L"50,60,70,80,90,100,110,120,130");
    // Destroyed without ever being shown. A shown dialog writes its layout when it goes; this one
    // must leave both entries exactly as they were.
    Make().reset();
    ByteString stored;
    ASSERT_TRUE(ProfileGetBinary(profile, Section, L"SortContext", stored));
    EXPECT_EQ(stored, ByteString(context.begin(), context.end()));
    EXPECT_EQ(ProfileGetString(profile, Section, L"HeaderPos", L""), L"50,60,70,80,90,100,110,120,130");
}

TEST_F(ExplorerTest, OverviewRestoresItsViewAndIgnoresOneThatDoesNotRead)
{
    CWorldMapCtrl fresh;
    // The same projection as the overview uses, so that this untouched control yields the view to
    // expect when nothing is restored.
    fresh.SetProjection(settings.WorldProj2.parameters.c_str(), -180, 180, -90, 90);
    const QString whole = fresh.GetViewState();
    struct Case {
        const wchar_t* stored;
        bool restored;
    };
    // Three numbers are not enough: the stored view is then ignored as a whole and not restored in
    // part. Only the text with five fields takes effect.
    for (const Case& c : {Case{L"", false}, Case{L"garbage", false}, Case{L"51.7,10.8,5000000", false},
                          Case{L"51.7,10.8,5000000,0.25,0", true}}) {
        // Written before the dialog is shown, because a dialog closed with its overview open
        // stores that view here and may open the next overview by itself.
        ProfileWriteString(profile, CDlgWorldMap::Section, L"MapContext", c.stored);
        auto dialog = Show();
        dialog->OnOverview();
        // A restored view is checked by its first number only, while an ignored one must equal the
        // untouched control's view in full.
        const QString view = dialog->GetOverview()->GetControl()->GetViewState();
        if (c.restored)
            EXPECT_TRUE(view.startsWith("51.7")) << view.toStdString();
        else
            EXPECT_EQ(view, whole) << std::wstring(c.stored).size();
        dialog->reject();
    }
}
