// The tree sheet: titles split into tree paths, stepping through the tree by
// keyboard, group items, pages that refuse to be left, the options that only
// count before the window exists and the active page after closing.
#include "prefs/sheet/TreePropSheet.h"

#include "app/settings/AppSettings.h"
#include "prefs/sheet/PrefPage.h"
#include "prefs/sheet/PropPageFrame.h"
#include "support/qt/WhenModalShown.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using TreePropSheet::CTreePropSheet;

namespace {

// A page with one field; it refuses to be left while it says so.
class TestPage : public CPrefPage {
public:
    // Each test page gets the same id, 100, so the tests tell pages apart by title and by their
    // index in the sheet.
    TestPage(const std::wstring& title, AppSettings& copy) : CPrefPage(100, title, copy) {}
    bool OnKillActive() override
    {
        // Counted before the answer is given, so a refused attempt to leave counts as well.
        ++killActiveCalls;
        return !refuse;
    }
    void OnOK() override { ++okCalls; }

    // Null until CreateControls runs, so a test may send keys to it only after the page has been
    // created.
    QLineEdit* field = nullptr;
    bool refuse = false;
    int killActiveCalls = 0;
    int okCalls = 0;

protected:
    void CreateControls() override
    {
        auto* layout = new QVBoxLayout(this);
        field = new QLineEdit(this);
        layout->addWidget(MakeLabel(QStringLiteral("Field:"), field));
        layout->addWidget(field);
    }
};

class TreePropSheetTest : public ::testing::Test {
protected:
    // A shown sheet with tree and captions, one page per title.
    void Make(const std::vector<std::wstring>& titles, int start = 0)
    {
        // Assigning here destroys the sheet of an earlier call, so one test can call Make several
        // times.
        sheet = std::make_unique<CTreePropSheet>(L"Preferences", nullptr, start);
        // Has to come before show(), because the options are refused once the window exists. The
        // arguments stand for tree mode, captions and images, in that order.
        sheet->SetTreeOptions(true, true, false);
        for (const std::wstring& title : titles) {
            // Pages go into the vector and the sheet in the same order, so pages[i] is the sheet's
            // page i. The vector holds plain pointers, and the fixture deletes no page through
            // them.
            pages.push_back(new TestPage(title, copy));
            sheet->AddPage(pages.back());
        }
        sheet->show();
    }

    QTreeWidget& Tree() { return *sheet->GetTree(); }
    std::wstring CurrentText() { return Tree().currentItem()->text(0).toStdWString(); }
    // For a page item this is the index of the page; for a group item it is GroupItem, which
    // Items() prints as -1.
    int CurrentData() { return Tree().currentItem()->data(0, Qt::UserRole).toInt(); }

    // Every item as "path=data", depth first, for comparing whole trees.
    std::vector<std::string> Items()
    {
        std::vector<std::string> out;
        QTreeWidgetItemIterator it(&Tree());
        for (; *it != nullptr; ++it) {
            std::string path = (*it)->text(0).toStdString();
            // Climbs to the top level and puts each parent's text in front, so Garmin below Maps
            // becomes "Maps/Garmin".
            for (QTreeWidgetItem* up = (*it)->parent(); up != nullptr; up = up->parent())
                path = up->text(0).toStdString() + "/" + path;
            // No expected list contains this mark, so a group that starts out collapsed makes the
            // comparison fail.
            if ((*it)->childCount() > 0 && !(*it)->isExpanded())
                path += "(collapsed)";
            out.push_back(path + "=" + std::to_string((*it)->data(0, Qt::UserRole).toInt()));
        }
        return out;
    }

    // Declared before the sheet and therefore destroyed after it; the pages are constructed with a
    // reference to this object.
    AppSettings copy;
    std::unique_ptr<CTreePropSheet> sheet;
    std::vector<TestPage*> pages;
};

struct TitleCase {
    const char* what;
    std::vector<std::wstring> titles;
    std::vector<std::string> items;
};

TEST_F(TreePropSheetTest, TitlesBecomeTreePaths)
{
    const std::vector<TitleCase> cases = {
        {"plain titles", {L"General", L"Style", L"Units"}, {"General=0", "Style=1", "Units=2"}},
        {"one group for two pages", {L"Maps::Garmin", L"Maps::Raster"}, {"Maps=-1", "Maps/Garmin=0", "Maps/Raster=1"}},
        {"escaped separator", {L"A\\::B", L"C"}, {"A::B=0", "C=1"}},
        {"escaped backslash before a separator", {L"A\\\\::B"}, {"A\\=-1", "A\\/B=0"}},
        {"title beginning with a separator", {L"::X"}, {"=-1", "/X=0"}},
        {"equal titles share an item", {L"Same", L"Same"}, {"Same=1"}},
    };
    for (const TitleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Forgets the pages of the previous case, so that the indexes match the new sheet again.
        pages.clear();
        Make(c.titles);
        EXPECT_EQ(Items(), c.items);
    }
}

TEST_F(TreePropSheetTest, TakeFirstTitleSegmentAlwaysComesToAnEnd)
{
    struct Case {
        std::wstring title;
        std::vector<std::wstring> segments;
    };
    // Backslashes count in pairs from the left: in a\\\::b the first two give one backslash and
    // the third keeps the separator as text, leaving one segment, a\::b. In ":::" the first two
    // colons end an empty segment and one colon remains. A separator at the very end adds no empty
    // last segment.
    const std::vector<Case> cases = {
        {L"a::b::c", {L"a", L"b", L"c"}},
        {L"a\\::b", {L"a::b"}},
        {L"a\\\\::b", {L"a\\", L"b"}},
        {L"a\\\\\\::b", {L"a\\::b"}},
        {L"::", {L""}},
        {L":::", {L"", L":"}},
        {L"a::", {L"a"}},
    };
    for (const Case& c : cases) {
        std::wstring rest = c.title;
        std::vector<std::wstring> segments;
        // The call shortens rest, and the body runs before the test, so "::" still yields its one
        // empty segment.
        do {
            segments.push_back(CTreePropSheet::TakeFirstTitleSegment(rest));
            // Stops the test instead of looping forever if a call fails to shorten rest; the
            // longest case needs only three segments.
            ASSERT_LE(segments.size(), 10u);
        } while (!rest.empty());
        EXPECT_EQ(segments, c.segments) << std::string(c.title.begin(), c.title.end());
    }
}

TEST_F(TreePropSheetTest, CtrlTabWrapsAroundTheTree)
{
    // Page indexes run from 0 to 3, but the tree has five items: General, Maps, Garmin, Raster,
    // Units. Start page 3 is the last of them, so one step forward has to wrap.
    Make({L"General", L"Maps::Garmin", L"Maps::Raster", L"Units"}, 3);
    ASSERT_EQ(CurrentText(), L"Units");
    QTest::keyClick(&Tree(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(CurrentText(), L"General");
    EXPECT_EQ(sheet->GetActiveIndex(), 0);
    QTest::keyClick(&Tree(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(CurrentText(), L"Units");
    // Backward from the page after a group goes to the group's last page,
    // then to the group itself.
    QTest::keyClick(&Tree(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(CurrentText(), L"Raster");
    // Shift+Tab can arrive in Qt as Key_Backtab or as Key_Tab with Shift, so both forms are sent
    // and both must step backward.
    QTest::keyClick(&Tree(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(CurrentText(), L"Garmin");
    QTest::keyClick(&Tree(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(CurrentText(), L"Maps");
    // Ctrl+Tab works from inside a page as well.
    sheet->SetActivePage(1);
    QTest::keyClick(pages[1]->field, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(CurrentText(), L"Raster");
}

TEST_F(TreePropSheetTest, AGroupItemHidesThePageAndShowsItsName)
{
    Make({L"General", L"Maps::Garmin"});
    ASSERT_TRUE(pages[0]->isVisible());
    EXPECT_EQ(sheet->GetFrame()->GetTitle(), L"General");
    Tree().setCurrentItem(Tree().topLevelItem(1));
    EXPECT_EQ(CurrentData(), CTreePropSheet::GroupItem);
    EXPECT_FALSE(pages[0]->isVisible());
    EXPECT_EQ(sheet->GetFrame()->GetTitle(), L"Maps");
    // Moving to a group also asks the page being left, exactly once.
    EXPECT_EQ(pages[0]->killActiveCalls, 1);
    // The group's page is built only when it is selected.
    EXPECT_FALSE(pages[1]->IsCreated());
    Tree().setCurrentItem(Tree().topLevelItem(1)->child(0));
    EXPECT_TRUE(pages[1]->isVisible());
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_EQ(sheet->GetFrame()->GetTitle(), L"Garmin");
}

TEST_F(TreePropSheetTest, APageThatRefusesKeepsTheSelection)
{
    Make({L"General", L"Maps::Garmin", L"Units"});
    pages[0]->refuse = true;
    // The top-level items are General, Maps and Units, so item 2 is Units.
    Tree().setCurrentItem(Tree().topLevelItem(2));
    EXPECT_EQ(CurrentText(), L"General");
    EXPECT_TRUE(pages[0]->isVisible());
    // Neither a group item nor OK gets past it.
    Tree().setCurrentItem(Tree().topLevelItem(1));
    EXPECT_EQ(CurrentText(), L"General");
    sheet->accept();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(pages[0]->okCalls, 0);
    // The same move as before now succeeds, so an earlier refusal leaves nothing behind.
    pages[0]->refuse = false;
    Tree().setCurrentItem(Tree().topLevelItem(2));
    EXPECT_EQ(CurrentText(), L"Units");
}

TEST_F(TreePropSheetTest, OptionsCountOnlyBeforeTheWindowExists)
{
    CTreePropSheet fresh(L"Preferences");
    EXPECT_TRUE(fresh.IsTreeMode());
    EXPECT_FALSE(fresh.HasPageCaptions());
    EXPECT_FALSE(fresh.HasTreeImages());
    EXPECT_EQ(fresh.GetTreeColumnWidth(), 150);
    // Tree mode off keeps the other two as they were.
    EXPECT_TRUE(fresh.SetTreeOptions(true, true, true));
    EXPECT_TRUE(fresh.SetTreeOptions(false, false, false));
    EXPECT_TRUE(fresh.HasPageCaptions());
    EXPECT_TRUE(fresh.HasTreeImages());

    Make({L"General"});
    // Each value differs from what Make set, so a refused call that still changed something would
    // show up below.
    EXPECT_FALSE(sheet->SetTreeOptions(false, false, true));
    EXPECT_FALSE(sheet->SetTreeColumnWidth(300));
    EXPECT_TRUE(sheet->IsTreeMode());
    EXPECT_TRUE(sheet->HasPageCaptions());
    EXPECT_FALSE(sheet->HasTreeImages());
    EXPECT_EQ(sheet->GetTreeColumnWidth(), 150);
}

TEST_F(TreePropSheetTest, OkWritesTheShownPagesAndTheActiveIndexOutlivesTheWindow)
{
    sheet = std::make_unique<CTreePropSheet>(L"Preferences", nullptr, 0);
    for (const wchar_t* title : {L"General", L"Style", L"Units"}) {
        pages.push_back(new TestPage(title, copy));
        sheet->AddPage(pages.back());
    }
    // Set up before exec(), which does not return until the dialog is closed.
    qttest::WhenModalShown press([this](QDialog*) {
        // Down twice in the tree: Units; Tab enters its field; Enter is OK.
        QTest::keyClick(&Tree(), Qt::Key_Down);
        QTest::keyClick(&Tree(), Qt::Key_Down);
        QTest::keyClick(&Tree(), Qt::Key_Tab);
        EXPECT_EQ(sheet->focusWidget(), pages[2]->field) << sheet->focusWidget()->metaObject()->className();
        QTest::keyClick(sheet->focusWidget(), Qt::Key_Return);
    }, qttest::WhenModalShown::Then::Reject);
    EXPECT_EQ(sheet->exec(), QDialog::Accepted);
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    // The two Down keys pass through Style on the way to Units, so all three pages have been shown
    // and each gets one OnOK.
    EXPECT_EQ(pages[0]->okCalls, 1);
    EXPECT_EQ(pages[1]->okCalls, 1);
    EXPECT_EQ(pages[2]->okCalls, 1);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(TreePropSheetTest, EscapeCancelsWithoutAnyPageWriting)
{
    // Starting on Style means General is never shown, and so its controls are never created.
    sheet = std::make_unique<CTreePropSheet>(L"Preferences", nullptr, 1);
    for (const wchar_t* title : {L"General", L"Style"}) {
        pages.push_back(new TestPage(title, copy));
        sheet->AddPage(pages.back());
    }
    qttest::WhenModalShown press([](QDialog* dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape); },
                                 qttest::WhenModalShown::Then::Reject);
    EXPECT_EQ(sheet->exec(), QDialog::Rejected);
    EXPECT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_FALSE(pages[0]->IsCreated());
    EXPECT_EQ(pages[1]->okCalls, 0);
}

} // namespace
