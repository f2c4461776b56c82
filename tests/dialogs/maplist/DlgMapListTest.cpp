// "Garmin Map Select": which item it selects, what the mouse and the keys
// choose, where it opens, and that it tells its owner when it is gone.
#include "dialogs/maplist/DlgMapList.h"

#include "app/settings/GarminMapConfigList.h"
#include "app/settings/MapListController.h"

#include <QAccessible>
#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Sets the path alone, so two configurations made here differ in nothing else.
GarminMapConfig Map(const wchar_t* path)
{
    GarminMapConfig config;
    config.mapPath = path;
    return config;
}

// Plays the owner's side of the list: it hands out the recent entries and the current
// configuration a test has set, and keeps what the list applies.
class FakeController : public IMapListController {
public:
    bool ApplyMapConfig(const GarminMapConfig* config) override
    {
        // The configuration is copied, so the record does not depend on the caller's pointer. A
        // null pointer, which is what "<Preferences...>" sends, is kept as an empty optional.
        applied.emplace_back(config != nullptr ? std::optional<GarminMapConfig>(*config) : std::nullopt);
        return true;
    }
    bool GetMapConfig(GarminMapConfig* config) const override
    {
        // Without a current configuration the answer is false and the caller's object is left
        // untouched.
        if (!current)
            return false;
        *config = *current;
        return true;
    }
    std::wstring GetRecentMapConfigs() const override { return recent; }

    std::wstring recent;
    std::optional<GarminMapConfig> current;
    std::vector<std::optional<GarminMapConfig>> applied;
};

class DlgMapListTest : public ::testing::Test {
public:
    DlgMapListTest()
    {
        // The first and the third entry hold the same path under different titles, so a search for
        // the town map has two candidates.
        controller.recent = FormatGarminMapConfigs(
            {{L"Town", Map(L"/maps/town.img")}, {L"Hills", Map(L"/maps/hills.img")}, {L"Town 2", Map(L"/maps/town.img")}});
    }
    ~DlgMapListTest() override
    {
        // The pointer is null if the list has closed and deleted itself. A list still open is
        // deleted here, in the destructor's body, while the controller and the counter its
        // callback uses still exist.
        if (list)
            delete list.data();
    }

    // Opens the list at the top-left of the screen's work area.
    void Open(QPoint at = {-1, -1})
    {
        // (-1, -1) stands for "no place given", so a test cannot ask for that very point.
        if (at == QPoint(-1, -1))
            at = QGuiApplication::primaryScreen()->availableGeometry().topLeft() + QPoint(10, 10);
        list = new CDlgMapList(nullptr, controller, [this] { ++closed; });
        ASSERT_TRUE(list->ShowAt(at.x(), at.y()));
    }
    QStringList Items() const
    {
        QStringList texts;
        for (int i = 0; i < list->GetList()->count(); ++i)
            texts << list->GetList()->item(i)->text();
        return texts;
    }
    void ClickRow(int row)
    {
        QListWidget* box = list->GetList();
        const QRect rect = box->visualItemRect(box->item(row));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Delivers pending deferred deletes, which would otherwise wait for an event loop. Until then
    // a closed list still exists and its pointer is not null.
    static void Settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    FakeController controller;
    QPointer<CDlgMapList> list;
    int closed = 0;
};

TEST_F(DlgMapListTest, TheFirstEqualConfigurationIsSelectedElsePreferences)
{
    struct Case {
        std::optional<GarminMapConfig> current;
        int selected;
    };
    // Town matches rows 0 and 2 and the first wins. "Town.img" differs from "town.img" by case
    // alone and matches nothing, so the selection falls to the last row, as it does with no
    // configuration at all.
    const std::vector<Case> cases = {
        {Map(L"/maps/town.img"), 0},
        {Map(L"/maps/hills.img"), 1},
        {Map(L"/maps/Town.img"), 3},
        {std::nullopt, 3},
    };
    for (const Case& c : cases) {
        controller.current = c.current;
        Open();
        EXPECT_EQ(Items(), (QStringList{"Town", "Hills", "Town 2", "<Preferences...>"}));
        EXPECT_EQ(list->GetList()->currentRow(), c.selected);
        EXPECT_EQ(list->GetList()->accessibleName(), QStringLiteral("Garmin Map Select"));
        // Deleted at once, because the next Open() overwrites the pointer and nothing else would
        // free this list.
        delete list.data();
    }
    EXPECT_TRUE(controller.applied.empty());

    // This text yields no entries, so "<Preferences...>" is alone and moves up to row 0.
    controller.recent = L"1";
    Open();
    EXPECT_EQ(Items(), QStringList{"<Preferences...>"});
    EXPECT_EQ(list->GetList()->currentRow(), 0);
}

// A screen reader finds the list by its caption and each entry by its title.
TEST_F(DlgMapListTest, TheListAndItsItemsAreAccessibleByTheirTitles)
{
    controller.current = Map(L"/maps/hills.img");
    Open();
    QAccessibleInterface* box = QAccessible::queryAccessibleInterface(list->GetList());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->role(), QAccessible::List);
    EXPECT_EQ(box->text(QAccessible::Name), QStringLiteral("Garmin Map Select"));
    const QStringList titles{"Town", "Hills", "Town 2", "<Preferences...>"};
    ASSERT_EQ(box->childCount(), titles.size());
    for (int i = 0; i < box->childCount(); ++i) {
        QAccessibleInterface* item = box->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        EXPECT_EQ(item->text(QAccessible::Name), titles[i]);
        // The hills map is the current one and sits in row 1, so that row alone reports itself as
        // selected.
        EXPECT_EQ(item->state().selected, i == 1) << i;
    }
}

TEST_F(DlgMapListTest, KeysOnlyMoveEnterChoosesAndTheListCloses)
{
    controller.current = Map(L"/maps/town.img");
    Open();
    QTest::keyClick(list->GetList(), Qt::Key_Down);
    EXPECT_EQ(list->GetList()->currentRow(), 1);
    EXPECT_TRUE(controller.applied.empty());
    QTest::keyClick(list->GetList(), Qt::Key_Return);
    ASSERT_EQ(controller.applied.size(), 1u);
    EXPECT_EQ(controller.applied[0], Map(L"/maps/hills.img"));
    Settle();
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(closed, 1);
}

TEST_F(DlgMapListTest, AClickChoosesAtOnceButNotOnTheSelectedItem)
{
    controller.current = Map(L"/maps/town.img");
    Open();
    // Row 0 is already selected, so the click applies nothing and leaves the list open for the
    // next one.
    ClickRow(0);
    EXPECT_TRUE(controller.applied.empty());
    ClickRow(3);
    ASSERT_EQ(controller.applied.size(), 1u);
    EXPECT_EQ(controller.applied[0], std::nullopt); // "<Preferences...>"
    Settle();
    EXPECT_EQ(closed, 1);
}

TEST_F(DlgMapListTest, EscapeClosesWithoutAChoice)
{
    Open();
    QTest::keyClick(list->GetList(), Qt::Key_Escape);
    Settle();
    EXPECT_TRUE(list.isNull());
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(controller.applied.empty());
}

TEST_F(DlgMapListTest, NearTheEdgeItMovesIntoTheWorkArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Five pixels from the corner leave no room for the list, so it has to move left and up. It
    // moves just as far as needed: its right and bottom edges end on those of the work area.
    Open(area.bottomRight() - QPoint(5, 5));
    const QRect placed = list->frameGeometry();
    EXPECT_TRUE(area.contains(placed)) << placed.x() << "," << placed.y() << " " << placed.width() << "x"
                                       << placed.height();
    EXPECT_EQ(placed.right(), area.right());
    EXPECT_EQ(placed.bottom(), area.bottom());
}

} // namespace
