// The "Calibration/Download" page driven through the Preferences sheet by
// keyboard: its tile-server list edited in place and what OK stores.
#include "app/settings/AppSettings.h"
#include "controls/qt/UpDownListBox.h"
#include "dialogs/raster/DlgServerNameEdit.h"
#include "prefs/pages/PrefCalibration.h"
#include "prefs/pages/PreferencesSheet.h"
#include "prefs/sheet/TreePropSheet.h"
#include "raster/download/DownloadServerList.h"
#include "support/qt/FieldKeys.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using qttest::Click;
using TreePropSheet::CTreePropSheet;

namespace {

// Each test puts a settings copy into the sheet, works on one page from inside the modal loop and
// checks the copy once OK has closed it. The servers lie in the copy as one string, which the page
// turns into rows on opening and back into a string on OK. Helpers therefore read rows while the
// sheet is open, and tests compare or parse the string afterwards. A list equal to the built-in
// one is stored as the word "default" instead of its entries.
constexpr int CalibrationPage = 13;

class PrefCalibrationTest : public ::testing::Test {
public:
    bool Run(const std::function<void()>& action)
    {
        qttest::MessageBoxCapture capture;
        sheet = MakePreferencesSheet(nullptr, copy, CalibrationPage, context);
        // Set up before exec(), which blocks until the sheet is closed. A sheet that the action
        // leaves open is rejected, so a failed ASSERT in the action ends in a false return.
        qttest::WhenModalShown watch([&](QDialog*) { action(); }, qttest::WhenModalShown::Then::Reject);
        const bool ok = sheet->exec() == QDialog::Accepted;
        boxes = capture.shown.size();
        return ok;
    }

    // Fetched by the fixed index and not by the active one, so the cast holds whichever page is
    // showing.
    CPrefCalibration& Page() { return *static_cast<CPrefCalibration*>(sheet->GetPage(CalibrationPage)); }
    template <class T>
    T* Find(const char* name)
    {
        for (T* control : Page().findChildren<T*>()) {
            if (control->accessibleName() == QString::fromUtf8(name))
                return control;
        }
        ADD_FAILURE() << "no control " << name;
        return nullptr;
    }
    CUpDownListBox* Servers() { return Find<CUpDownListBox>("Servers"); }
    // Takes the titles from the page's own entries, because the row text joins title and url with
    // " - " and could not be split again for sure.
    std::vector<std::wstring> Titles()
    {
        std::vector<std::wstring> titles;
        for (int row = 0; row < Servers()->count(); ++row)
            titles.push_back(Page().ServerAt(row).title);
        return titles;
    }
    void Select(int row)
    {
        Servers()->setFocus();
        Servers()->setCurrentRow(row);
    }
    // Presses the button and fills the server dialog it opens with title and
    // url, then OK.
    void EnterServer(const char* button, const DownloadServer& server, std::wstring* caption = nullptr)
    {
        // Must exist before the click, which returns only when the dialog has closed. The Return
        // key at the end is what accepts it.
        qttest::WhenModalShown fill([&](QDialog* dialog) {
            auto* edit = qobject_cast<CDlgServerNameEdit*>(dialog);
            ASSERT_NE(edit, nullptr);
            // Add and Edit open the same dialog and differ in its title, so the caption is handed
            // out for tests that want to tell them apart.
            if (caption != nullptr)
                *caption = edit->windowTitle().toStdWString();
            // Typing replaces what the field held, so Edit needs no clearing of the old title and
            // url first.
            qttest::Type(edit->TitleEdit(), QString::fromStdWString(server.title));
            qttest::Type(edit->UrlEdit(), QString::fromStdWString(server.url));
            QTest::keyClick(edit->UrlEdit(), Qt::Key_Return);
        });
        Click(Find<QAbstractButton>(button));
        EXPECT_TRUE(fill.Done()) << button;
    }
    void PressOk() { QTest::keyClick(sheet->focusWidget(), Qt::Key_Return); }

    AppSettings copy;
    PrefSheetContext context;
    std::unique_ptr<CTreePropSheet> sheet;
    std::size_t boxes = 0;
};

TEST_F(PrefCalibrationTest, TheBuiltInServersInTheirOrderAreStoredAsDefault)
{
    const std::vector<DownloadServer>& builtIn = DownloadServerList::Defaults();
    ASSERT_EQ(builtIn.size(), 4u);
    struct Case {
        bool reorder;
        std::wstring stored;
    };
    // The built-in servers with the first two exchanged, which is the order that moving row 0 down
    // by one must give.
    DownloadServerList swapped;
    swapped.Add(builtIn[1]);
    swapped.Add(builtIn[0]);
    swapped.Add(builtIn[2]);
    swapped.Add(builtIn[3]);
    const Case cases[] = {{false, L"default"}, {true, swapped.Serialize()}};
    for (const Case& c : cases) {
        // Fresh settings for each case; otherwise the second one would start from the list that
        // the first one stored.
        copy = AppSettings();
        ASSERT_TRUE(Run([&] {
            ASSERT_EQ(Servers()->count(), 4);
            // All removed (the selection stays on the row index), then
            // added again in their order.
            Select(0);
            for (int i = 0; i < 4; ++i)
                Click(Find<QAbstractButton>("Remove"));
            EXPECT_EQ(Servers()->count(), 0);
            for (const DownloadServer& server : builtIn)
                EnterServer("Add", server);
            ASSERT_EQ(Servers()->count(), 4);
            // Rows are added at the end, so the fourth server entered is the one in row 3.
            EXPECT_EQ(Servers()->item(3)->text().toStdWString(), builtIn[3].title + L" - " + builtIn[3].url);
            if (c.reorder) {
                Select(0);
                // Alt+Down moves the selected server itself, where a plain Down would only move
                // the selection.
                QTest::keyClick(Servers(), Qt::Key_Down, Qt::AltModifier);
            }
            PressOk();
        }));
        // The list was emptied and typed in again, yet still counts as the default: what decides
        // is content and order, not whether it was touched. With rows 0 and 1 exchanged the
        // entries are written out.
        EXPECT_EQ(copy.DownloadServers, c.stored) << c.reorder;
    }
    // Guards the reorder case, which would prove nothing if the exchanged list were also written
    // as "default".
    EXPECT_NE(swapped.Serialize(), L"default");
}

TEST_F(PrefCalibrationTest, RemovingSelectsTheRowThatTakesThePlace)
{
    DownloadServerList three;
    for (const wchar_t* title : {L"A", L"B", L"C"})
        three.Add({title, std::wstring(L"http://") + title + L"/{{z}}/{{x}}/{{y}}"});
    copy.DownloadServers = three.Serialize();
    ASSERT_TRUE(Run([&] {
        EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A", L"B", L"C"}));
        Select(1);
        Click(Find<QAbstractButton>("Remove"));
        EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A", L"C"}));
        // C moves up from row 2 to row 1 and is selected, so Remove can be pressed again without
        // choosing a row.
        EXPECT_EQ(Servers()->currentRow(), 1);
        // The last row removed: the new last row is selected.
        Click(Find<QAbstractButton>("Remove"));
        EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A"}));
        EXPECT_EQ(Servers()->currentRow(), 0);
        Click(Find<QAbstractButton>("Remove"));
        EXPECT_EQ(Servers()->count(), 0);
        EXPECT_TRUE(Servers()->selectedItems().isEmpty());
        // Nothing to remove or edit: nothing happens.
        Click(Find<QAbstractButton>("Remove"));
        Click(Find<QAbstractButton>("Edit"));
        PressOk();
    }));
    EXPECT_EQ(copy.DownloadServers, L"");
}

TEST_F(PrefCalibrationTest, EditReplacesTheRowInPlace)
{
    DownloadServerList two;
    two.Add({L"A", L"http://a/{{z}}/{{x}}/{{y}}"});
    two.Add({L"B", L"http://b/{{z}}/{{x}}/{{y}}"});
    copy.DownloadServers = two.Serialize();
    // Kept outside the action because the dialogs are gone by the time the captions are compared.
    std::wstring addCaption;
    std::wstring editCaption;
    ASSERT_TRUE(Run([&] {
        Select(0);
        // The new title has a comma in it, the character that separates the parts of the stored
        // string, so this also tests that such a title survives storing and parsing.
        EnterServer("Edit", {L"A, new", L"http://a2/{{z}}/{{x}}/{{y}}"}, &editCaption);
        EXPECT_EQ(Titles(), (std::vector<std::wstring>{L"A, new", L"B"}));
        // After an edit no row is selected, unlike after Add, which selects the new row.
        EXPECT_TRUE(Servers()->selectedItems().isEmpty());
        EnterServer("Add", {L"C", L"http://c/{{z}}/{{x}}/{{y}}"}, &addCaption);
        EXPECT_EQ(Servers()->currentRow(), 2);
        PressOk();
    }));
    EXPECT_EQ(editCaption, L"Edit Download Server");
    EXPECT_EQ(addCaption, L"New Download Server");
    DownloadServerList stored;
    // Parsed back instead of compared as text, so the test does not depend on how the comma in the
    // title is written.
    ASSERT_TRUE(stored.Parse(copy.DownloadServers.c_str()));
    ASSERT_EQ(stored.GetCount(), 3u);
    EXPECT_EQ(stored.GetAt(0), (DownloadServer{L"A, new", L"http://a2/{{z}}/{{x}}/{{y}}"}));
    EXPECT_EQ(stored.GetAt(2).title, L"C");
}

TEST_F(PrefCalibrationTest, ColourReductionIsStoredAsEightOrNothing)
{
    // The box shows any of these non-zero depths as ticked, and OK writes just 8 or 0. A stored 4
    // thus becomes 8 even when the box is not touched, while a click on a stored 8 gives 0.
    const struct {
        int stored;
        bool toggle;
        bool shown;
        int written;
    } cases[] = {{4, false, true, 8}, {8, true, true, 0}, {0, false, false, 0}, {0, true, false, 8}};
    for (const auto& c : cases) {
        copy = AppSettings();
        copy.DownloadBitsPerPixel = c.stored;
        ASSERT_TRUE(Run([&] {
            QCheckBox* box = Find<QCheckBox>("Reduce color depth to 256 colors (saves disk space)");
            EXPECT_EQ(box->isChecked(), c.shown) << c.stored;
            if (c.toggle)
                Click(box);
            PressOk();
        }));
        // Both inputs are printed on failure, since the stored 0 occurs in two cases that differ
        // only in the click.
        EXPECT_EQ(copy.DownloadBitsPerPixel, c.written) << c.stored << c.toggle;
    }
}

TEST_F(PrefCalibrationTest, DefaultRestoresEveryField)
{
    // One server in the stored form: title, comma, url, comma.
    copy.DownloadServers = L"X,http://x/{{z}},";
    copy.DownloadFairUseTileLimit = 7;
    copy.DownloadBitsPerPixel = 0;
    copy.DownloadGotoMap = false;
    copy.DownloadCalibrate = true;
    copy.CalibQuantizationEnable = true;
    copy.CalibQuantizationNoOverwrite = true;
    copy.CalibGotoMap = false;
    copy.CalibQuantizationTmpDir = L"/tmp/q";
    ASSERT_TRUE(Run([&] {
        EXPECT_EQ(Titles(), std::vector<std::wstring>{L"X"});
        Click(Find<QAbstractButton>("Default"));
        EXPECT_EQ(Servers()->count(), 4);
        PressOk();
    }));
    const AppSettings defaults;
    // The servers, the tile limit and the colour depth are checked against literal values, so a
    // change to those defaults shows up here. The flags below are compared with fresh settings and
    // follow them.
    EXPECT_EQ(copy.DownloadServers, L"default");
    EXPECT_EQ(copy.DownloadFairUseTileLimit, 50);
    EXPECT_EQ(copy.DownloadBitsPerPixel, 8);
    EXPECT_EQ(copy.DownloadGotoMap, defaults.DownloadGotoMap);
    EXPECT_EQ(copy.DownloadCalibrate, defaults.DownloadCalibrate);
    EXPECT_EQ(copy.CalibQuantizationEnable, defaults.CalibQuantizationEnable);
    EXPECT_EQ(copy.CalibQuantizationNoOverwrite, defaults.CalibQuantizationNoOverwrite);
    EXPECT_EQ(copy.CalibGotoMap, defaults.CalibGotoMap);
    EXPECT_EQ(copy.CalibQuantizationTmpDir, L"");
}

} // namespace
