#pragma once

// Checks of what both search pages do alike with their result lists: each
// page's test runs them over its own fixture. A page type has the getters
// GetResultList, GetSearchButton, GetAllButton, GetShowButton and
// GetWaypointButton.
#include "app/doc/AppDoc.h"
#include "app/doc/FakeDocUi.h"
#include "app/docapi/ItemDialogs.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Waypoint.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace searchtest {

// The entry of the fake's dialog log for a waypoint dialog of these fields.
inline std::string PointDialog(unsigned fieldSet)
{
    return "point " + std::to_string(ItemCaption::EditWaypoint) + "/" + std::to_string(fieldSet);
}

// The name and position a list row stands for.
struct RowPoint {
    std::wstring name;
    double lat = 0;
    double lon = 0;
};

// The buttons' tool tips: those both pages have, then the page's own; the
// widgets named last have none.
template <typename Page>
void ExpectToolTips(Page& page, std::initializer_list<std::pair<QPushButton*, const char*>> own,
                    std::initializer_list<QWidget*> without)
{
    std::vector<std::pair<QPushButton*, const char*>> tips = {
        {page.GetSearchButton(), "Start search"},
        {page.GetAllButton(), "Select all results"},
        {page.GetShowButton(), "Show focused result in map"},
        {page.GetWaypointButton(), "Create waypoints from selected results"},
    };
    tips.insert(tips.end(), own.begin(), own.end());
    for (const auto& [button, text] : tips)
        EXPECT_EQ(button->toolTip().toStdString(), text) << button->objectName().toStdString();
    for (QWidget* other : without)
        EXPECT_TRUE(other->toolTip().isEmpty()) << other->objectName().toStdString();
}

// Before any search the buttons are off; searchSome lists the given number
// of rows, searchNone empties the list.
template <typename Page>
void ExpectButtonsFollowTheList(Page& page, int rows, const std::function<void()>& searchSome,
                                const std::function<void()>& searchNone)
{
    QPushButton* all = page.GetAllButton();
    QPushButton* show = page.GetShowButton();
    QPushButton* waypoint = page.GetWaypointButton();
    // Nothing listed: nothing to select, show or make waypoints of.
    EXPECT_FALSE(all->isEnabled());
    EXPECT_FALSE(show->isEnabled());
    EXPECT_FALSE(waypoint->isEnabled());
    searchSome();
    QAbstractItemView* list = page.GetResultList();
    ASSERT_EQ(list->model()->rowCount(), rows);
    list->clearSelection();
    EXPECT_TRUE(all->isEnabled());
    EXPECT_TRUE(show->isEnabled()); // the focused row stays
    EXPECT_FALSE(waypoint->isEnabled());
    QTest::mouseClick(all, Qt::LeftButton);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), rows);
    EXPECT_TRUE(waypoint->isEnabled());
    // A search that finds nothing empties the list and switches them off.
    searchNone();
    EXPECT_EQ(list->model()->rowCount(), 0);
    EXPECT_FALSE(all->isEnabled());
    EXPECT_FALSE(show->isEnabled());
    EXPECT_FALSE(waypoint->isEnabled());
}

// Waypoints of the rows 0 to 3 of the list as it stands: several rows and
// one row with none focused, each one undo step.
template <typename Page>
void ExpectWaypointsFromRows(Page& page, kvtest::FakeDocUi& ui, CAppDoc& doc,
                             const std::function<RowPoint(int row)>& pointOf)
{
    QAbstractItemView* list = page.GetResultList();
    QItemSelectionModel* selection = list->selectionModel();
    auto select = [&](int row) {
        selection->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    };
    // Selected bottom up: the waypoints still come in the list's order, with
    // the symbol and display mode of the one dialog and their own names.
    selection->setCurrentIndex(list->model()->index(3, 0),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    select(0);
    select(2);
    ui.dialogOk = {true};
    ui.editPoint = [](Waypoint& point) {
        point.symbol = 7;
        point.displayMode = 1;
        point.name = L"typed";
    };
    QTest::mouseClick(page.GetWaypointButton(), Qt::LeftButton);
    EXPECT_EQ(ui.dialogLog.back(), PointDialog(PointField::Symbol | PointField::DisplayMode));
    const Wpts& wpts = doc.GetProject().waypoints;
    ASSERT_EQ(wpts.size(), 3u);
    const int rows[] = {0, 2, 3};
    for (std::size_t i = 0; i < 3; ++i) {
        const RowPoint made = pointOf(rows[i]);
        EXPECT_EQ(wpts[i]->name, made.name) << i;
        EXPECT_EQ(wpts[i]->lat, made.lat) << i;
        EXPECT_EQ(wpts[i]->lon, made.lon) << i;
        EXPECT_EQ(wpts[i]->symbol, 7) << i;
        EXPECT_EQ(wpts[i]->displayMode, 1) << i;
    }
    doc.OnEditUndo();
    EXPECT_EQ(doc.GetProject().waypoints.size(), 0u);

    // One selected row and no focused one: that row, in a dialog of every
    // field, whose changes it keeps.
    list->clearSelection();
    selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    select(1);
    ui.dialogOk = {true};
    ui.editPoint = [](Waypoint& point) {
        point.name = L"Corner";
        point.symbol = 9;
    };
    QTest::mouseClick(page.GetWaypointButton(), Qt::LeftButton);
    const RowPoint one = pointOf(1);
    EXPECT_EQ(ui.pointNamesShown.back(), one.name);
    EXPECT_EQ(ui.dialogLog.back(),
              PointDialog(PointField::Name | PointField::Comment | PointField::Position | PointField::Elevation |
                          PointField::Symbol | PointField::DisplayMode | PointField::Time));
    ASSERT_EQ(wpts.size(), 1u);
    EXPECT_EQ(wpts[0]->name, std::wstring(L"Corner"));
    EXPECT_EQ(wpts[0]->lat, one.lat);
    EXPECT_EQ(wpts[0]->lon, one.lon);
    EXPECT_EQ(wpts[0]->symbol, 9);
    doc.OnEditUndo();
    EXPECT_EQ(doc.GetProject().waypoints.size(), 0u);
}

// Every column is 100 px wide, the columns named as fitted excepted once a
// search fitted them to their texts; widening the pane keeps every width and
// leaves the room after the last column.
template <typename Page>
void ExpectColumnsKeepTheirWidths(Page& page, QWidget& pane, std::initializer_list<int> fitted,
                                  const std::function<void()>& search)
{
    QTreeView* list = page.GetResultList();
    QHeaderView* header = list->header();
    auto widths = [header] {
        std::vector<int> w;
        for (int column = 0; column < header->count(); ++column)
            w.push_back(header->sectionSize(column));
        return w;
    };
    ASSERT_GE(header->count(), 7);
    EXPECT_EQ(widths(), std::vector<int>(static_cast<std::size_t>(header->count()), 100)) << "before a search";
    search();
    ASSERT_GT(list->model()->rowCount(), 0);
    const std::vector<int> searched = widths();
    for (int column = 0; column < header->count(); ++column) {
        if (std::find(fitted.begin(), fitted.end(), column) == fitted.end()) {
            EXPECT_EQ(searched[static_cast<std::size_t>(column)], 100) << "column " << column;
        }
    }
    for (const int grow : {300, 600}) {
        const int before = list->viewport()->width();
        pane.resize(pane.width() + grow, pane.height());
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->viewport()->width() > before; }));
        EXPECT_EQ(widths(), searched) << "pane widened by " << grow;
        const int last = header->count() - 1;
        EXPECT_LT(header->sectionViewportPosition(last) + header->sectionSize(last), list->viewport()->width());
    }
}

} // namespace searchtest
