#pragma once

#include <QObject>
#include <QRect>

#include <functional>

class CResizablePage;
class QPushButton;
class QTreeView;

// The buttons under a search page's result list and the list's wiring: All
// selects every row; Show (or a double click) shows the focused row on the
// map; Waypoint makes waypoints of the selected rows; a header click sorts.
// Each button is enabled only while the list has what it needs; they do not
// take Enter, which the page handles.
//
// A child of the page: its connections end with it.
class SearchResultButtons : public QObject {
public:
    struct Actions {
        std::function<void()> show;
        std::function<void()> makeWaypoints;
        std::function<void(int column)> sort;
    };

    // Puts the buttons on the page at their places in dialog units. The list
    // must have its model.
    SearchResultButtons(CResizablePage& page, QTreeView& list, const QRect& all, const QRect& show,
                        const QRect& waypoint, Actions actions);

    void Update() const;
    void SelectAll() const;
    // For the page's OnInitDialog: the list grows with the page, All stays
    // at its bottom left corner, Show and Waypoint at its bottom right.
    void Anchor(CResizablePage& page) const;

    QPushButton* GetAllButton() const { return m_all; }
    QPushButton* GetShowButton() const { return m_show; }
    QPushButton* GetWaypointButton() const { return m_waypoint; }

private:
    QTreeView& m_list;
    QPushButton* m_all = nullptr;
    QPushButton* m_show = nullptr;
    QPushButton* m_waypoint = nullptr;
};
