/*
 * Creates the All, Show and Waypoint buttons on a page and ties them and the result list to the
 * actions passed in. A change of the selection or the current row runs Update, which hands the
 * list and the buttons to UpdateResultButtons. The list needs its model before construction,
 * because Qt creates the selection model connected here in setModel.
 */
#include "ui/search/SearchResultButtons.h"

#include "ui/search/SearchResultList.h"

#include "controls/qt/DialogUnits.h"
#include "controls/qt/ResizablePage.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QTreeView>

#include <utility>

SearchResultButtons::SearchResultButtons(CResizablePage& page, QTreeView& list, const QRect& all,
                                         const QRect& show, const QRect& waypoint, Actions actions)
    : QObject(&page), m_list(list)
{
    auto button = [&page](const char* text, const char* name, const QRect& place, int controlId) {
        auto* made = new QPushButton(QString::fromUtf8(text), &page);
        made->setObjectName(QString::fromUtf8(name));
        made->setGeometry(DialogRectToPixels(&page, place.x(), place.y(), place.width(), place.height()));
        made->setToolTip(QString::fromStdWString(CutSearchToolTip(SharedSearchToolTip(controlId))));
        made->setAutoDefault(false);
        return made;
    };
    m_all = button("&All", "All", all, SearchControl::All);
    m_show = button("Sh&ow", "Show", show, SearchControl::Show);
    m_waypoint = button("&Waypoint...", "Waypoint", waypoint, SearchControl::Waypoint);

    connect(m_all, &QPushButton::clicked, this, [this] { SelectAll(); });
    // Copied, not moved, because the double click below uses the same action; the move there must
    // stay its last use.
    connect(m_show, &QPushButton::clicked, this, actions.show);
    connect(m_waypoint, &QPushButton::clicked, this, std::move(actions.makeWaypoints));
    connect(m_list.selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { Update(); });
    // The current row can change while the selection stays the same, so both signals are
    // connected.
    connect(m_list.selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { Update(); });
    connect(&m_list, &QTreeView::doubleClicked, this, std::move(actions.show));
    connect(m_list.header(), &QHeaderView::sectionClicked, this, std::move(actions.sort));
    Update();
}

void SearchResultButtons::Update() const { UpdateResultButtons(m_list, *m_all, *m_show, *m_waypoint); }

void SearchResultButtons::SelectAll() const
{
    m_list.selectAll();
    Update();
}

void SearchResultButtons::Anchor(CResizablePage& page) const
{
    // The list stretches with the page, while the buttons keep their size and follow the bottom
    // corners.
    page.AnchorControl(&m_list, AnchorTopLeft, AnchorBottomRight);
    page.AnchorControl(m_all, AnchorBottomLeft, AnchorBottomLeft);
    page.AnchorControl(m_show, AnchorBottomRight, AnchorBottomRight);
    page.AnchorControl(m_waypoint, AnchorBottomRight, AnchorBottomRight);
}
