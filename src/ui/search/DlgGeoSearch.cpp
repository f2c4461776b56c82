/*
 * Sends a typed place name to the online services chosen in the settings and lists their answers
 * in one table, whose rows can be shown as a position or made into waypoints. OnSearch collects
 * result sets into m_results, which owns them, and FillResultList flattens them into m_rows, an
 * array of plain pointers. Each list item carries its index into m_rows, so sorting moves items
 * while the data stays put, and the show, waypoint and compare code finds its location through
 * that index. The services are asked one after another inside RunWork; the list and the members
 * holding results change only before and after it. The last query is kept in the profile.
 */
#include "ui/search/DlgGeoSearch.h"

#include "ui/search/FocusKeeper.h"
#include "ui/search/SearchResultActions.h"
#include "ui/search/SearchResultButtons.h"
#include "ui/search/SearchResultList.h"

#include "app/doc/AppDoc.h"
#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "controls/qt/DialogUnits.h"
#include "geo/calc/CoordinateText.h"
#include "geo/model/Waypoint.h"
#include "services/http/TransferFailure.h"
#include "services/places/PlaceSources.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// The designed page: 178 x 79 dialog units.
QSize DesignSize()
{
    // A dialog unit is a quarter of the base width across and an eighth of the base height down,
    // so the page grows with the application font. With base units of 8 by 16 it measures 356 x
    // 158 pixels. Multiplying before dividing keeps the rounding loss small.
    const Size units = GetDialogBaseUnits(QApplication::font());
    return QSize(178 * units.cx / 4, 79 * units.cy / 8);
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The texts a location shows in columns 1 to 4; false when it has none.
bool ColumnText(const GeoNameServer::Location& location, int column, std::wstring& text)
{
    // Columns 0, 5 and 6 end in the default branch, since the row number and the coordinates are
    // handled by the callers. On false the content of text must not be relied on: a caller either
    // skips the cell or clears the string.
    switch (column) {
    case 1:
        text = location.GetName();
        return true;
    case 2:
        return location.GetCountryCode(text);
    case 3:
        return location.GetCountryName(text);
    case 4:
        return location.GetFeatureText(text);
    default:
        return false;
    }
}

} // namespace

CDlgGeoSearch::CDlgGeoSearch(QWidget* parent) : CResizablePage(DesignSize(), L"Online Search", parent)
{
    setObjectName(QStringLiteral("DlgGeoSearch"));
    // Takes the same dialog units as DesignSize, so controls and page scale together.
    auto place = [this](QWidget* control, int x, int y, int cx, int cy) {
        control->setGeometry(DialogRectToPixels(this, x, y, cx, cy));
    };
    auto* label = new QLabel(QStringLiteral("&Find what:"), this);
    place(label, 7, 7, 38, 12);
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("Query"));
    label->setBuddy(m_query);
    place(m_query, 45, 7, 73, 14);
    m_search = new QPushButton(QStringLiteral("&Search"), this);
    m_search->setObjectName(QStringLiteral("Search"));
    place(m_search, 121, 7, 50, 15);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Results"));
    place(m_list, 7, 24, 164, 31);
    m_buttons = new SearchResultButtons(*this, *m_list, QRect(7, 58, 50, 14), QRect(69, 58, 50, 14),
                                        QRect(121, 58, 50, 14),
                                        {[this] { OnShowResult(); }, [this] { OnCreateWaypoints(); },
                                         [this](int column) { OnHeaderClick(column); }});

    m_search->setToolTip(Q(ToolTipText(SearchControl::Search)));
    const QPixmap searchIcon(QStringLiteral(":/png/231.png"));
    // Without the picture the button simply keeps its text.
    if (!searchIcon.isNull())
        m_search->setIcon(QIcon(searchIcon.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    m_list->setColumnCount(ColumnCount);
    m_list->setHeaderLabels({QStringLiteral("No"), QStringLiteral("Name"), QStringLiteral("Country Code"),
                             QStringLiteral("Country Name"), QStringLiteral("Details"), QStringLiteral("Latitude"),
                             QStringLiteral("Longitude")});
    SetUpResultList(*m_list, ColumnCount);
    // The two coordinate columns are right-aligned here and again for each row in FillResultList;
    // both places must name the same columns.
    m_list->headerItem()->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
    m_list->headerItem()->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
    // Lets eventFilter see the key presses of the list before the list handles them.
    m_list->installEventFilter(this);

    connect(m_search, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(m_query, &QLineEdit::returnPressed, this, [this] { OnSearch(); });
    // Enter is handled here (search in the field, show in the list), so no
    // button of the sheet takes it as well.
    m_search->setAutoDefault(false);
}

CDlgGeoSearch::~CDlgGeoSearch()
{
    // The query field is a child widget and is destroyed after this body, by the base class, so
    // its text can still be read here.
    SaveQuery();
    if (CAppDoc* doc = GetDocument())
        doc->RemoveListener(this);
}

std::wstring CDlgGeoSearch::ToolTipText(int controlId) { return CutSearchToolTip(SharedSearchToolTip(controlId)); }

QPushButton* CDlgGeoSearch::GetAllButton() const { return m_buttons->GetAllButton(); }
QPushButton* CDlgGeoSearch::GetShowButton() const { return m_buttons->GetShowButton(); }
QPushButton* CDlgGeoSearch::GetWaypointButton() const { return m_buttons->GetWaypointButton(); }

bool CDlgGeoSearch::OnInitDialog()
{
    CResizablePage::OnInitDialog();
    AnchorControl(m_query, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_search, AnchorTopRight, AnchorTopRight);
    m_buttons->Anchor(*this);
    // The stored query is put in only while the field is empty, so typed text is never
    // overwritten. OnInitialUpdate does the same, because the document may become available before
    // or after this call; whichever runs first with a document fills the field.
    if (m_query->text().isEmpty()) {
        if (CAppDoc* doc = GetDocument())
            m_query->setText(Q(ProfileGetString(doc->GetProfile(), Section, WhatKey, L"")));
    }
    m_buttons->Update();
    return false;
}

void CDlgGeoSearch::OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint*)
{
    // The coordinate cells hold finished text, so a change of units means building the rows anew
    // from the kept result sets. No service is asked again, but the sorting and the selection are
    // lost.
    if (code == HintCode::Units)
        FillResultList();
}

void CDlgGeoSearch::OnInitialUpdate()
{
    // The query the user typed last, kept over runs.
    if (CAppDoc* doc = GetDocument()) {
        if (m_query->text().isEmpty())
            m_query->setText(Q(ProfileGetString(doc->GetProfile(), Section, WhatKey, L"")));
    }
}

void CDlgGeoSearch::SaveQuery()
{
    // An empty field is stored as well, which makes the next start begin with an empty query.
    if (CAppDoc* doc = GetDocument())
        ProfileWriteString(doc->GetProfile(), Section, WhatKey, m_query->text().toStdWString());
}

std::wstring CDlgGeoSearch::PageTitle() const { return SearchPageTitle(*this); }

void CDlgGeoSearch::OnSearch()
{
    CAppDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    const AppSettings& settings = doc->GetSettings();
    // The clients of the chosen services, set up from the settings; their
    // stop asks the progress window of the run.
    IDocWorkProgress* running = nullptr;
    ServiceOptions options = MakeServiceOptions(settings, ServiceKind::Places);
    // The clients are built before there is a progress window, so the callback holds a reference
    // to the pointer and sees the value set once the work starts. Until then it answers "do not
    // stop".
    options.stop = [&running] { return running != nullptr && running->IsCancelled(); };
    // A non-empty m_sources replaces the built-in table of services.
    std::vector<PlaceSearchClient> clients =
        MakeEnabledPlaceClients(settings, options, m_sources.empty() ? PlaceSourceTable() : m_sources);
    if (clients.empty()) {
        FocusKeeper focus;
        doc->GetUi().ShowMessage(L"No search site selected in preferences.", PageTitle(), MessageIcon::Warning,
                                 MessageButtons::Ok);
        return;
    }
    // The text goes to the services as typed: spaces are part of the query.
    const std::wstring query = m_query->text().toStdWString();
    // Leaving before SaveQuery and ClearResults keeps the earlier results listed and the stored
    // query unchanged.
    if (query.empty())
        return;
    SaveQuery();
    ClearResults();
    // The services may take their time (or, without a time-out, never
    // answer): the search runs off the window thread, under a progress window
    // whose Cancel ends it.
    std::vector<std::unique_ptr<GeoNameServer::SearchResult>> found;
    // A service that fails is skipped while another one answers (also with
    // nothing found); when none answers, the user is told why, service by
    // service, so that a failure does not read as "nothing found".
    bool answered = false;
    bool cancelled = false;
    std::wstring failures;
    // The work fills local variables by reference and they are read straight afterwards, so this
    // relies on RunWork returning only when the work has ended.
    doc->GetUi().RunWork(PageTitle(), true, [&](IDocWorkProgress& progress) {
        running = &progress;
        for (PlaceSearchClient& client : clients) {
            if (progress.IsCancelled())
                break;
            const GeoServerBase& server = *client.requests;
            progress.SetText(std::wstring(L"Searching ") + server.GetName() + L" ...");
            GeoNameServer::SearchResult* result = client.search->Search(query.c_str(), nullptr, nullptr, 0, 0);
            // Search hands over a raw pointer that becomes ours; it goes into a unique_ptr at
            // once. A null result is not kept, so the sets in m_results are never null.
            if (result != nullptr)
                found.emplace_back(result);
            // A null result without a failure text means the service answered and found nothing.
            // If one service fails and the next returns null with no failure, answered is true and
            // no message appears.
            if (result != nullptr || server.GetFailure().empty())
                answered = true;
            else
                failures += L"\n" + std::wstring(server.GetName()) + L": " + server.GetFailure();
        }
        // Read after the loop, so a cancel during the last service counts too, not just one
        // noticed between two services.
        cancelled = progress.IsCancelled();
    });
    // After a cancel no failure is reported, as the interrupted requests may have failed merely
    // because they were stopped.
    if (!answered && !cancelled && !failures.empty()) {
        FocusKeeper focus;
        doc->GetUi().ShowMessage(L"No search site could be reached:" + failures + L"\n\n" + VerifyConnectionText,
                                 PageTitle(), MessageIcon::Warning, MessageButtons::Ok);
    }
    // Sets received before a cancel are kept and listed. Moving them over here, after the run,
    // keeps m_results out of the work function.
    for (auto& result : found)
        m_results.push_back(std::move(result));
    FillResultList();
    // The first hit gets the focus, so Enter shows it right away through eventFilter.
    if (m_list->topLevelItemCount() > 0) {
        m_list->setFocus();
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
}

void CDlgGeoSearch::ClearResults()
{
    // The rows point into the result sets: they go first.
    m_list->clear();
    m_rows.clear();
    m_results.clear();
    // Nothing to select, show or make waypoints of while the search runs
    // and while a failure is told (emptying the list tells no one).
    m_buttons->Update();
}

void CDlgGeoSearch::FillResultList()
{
    m_list->clear();
    std::size_t total = 0;
    for (const auto& result : m_results)
        total += result->GetCount();
    // One slot per location over all sets, in the order the services answered. With sets of 3 and
    // 2 locations, the first location of the second set gets index 3 and is shown as number 4.
    m_rows.assign(total, nullptr);
    std::wstring latFormat;
    std::wstring lonFormat;
    ResultCoordinateFormats(GetDocument(), latFormat, lonFormat);
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(total));
    std::size_t row = 0;
    for (const auto& result : m_results) {
        for (std::size_t i = 0; i < result->GetCount(); ++i, ++row) {
            const GeoNameServer::Location* location = result->GetLocation(i);
            m_rows[row] = location;
            auto* item = new QTreeWidgetItem;
            item->setText(0, QString::number(row + 1));
            // The zero-based index into m_rows travels with the item when the list is sorted. It
            // must not be confused with the list row, which matches it only until the first sort.
            item->setData(0, Qt::UserRole, static_cast<qulonglong>(row));
            item->setText(1, Q(location->GetName()));
            const double lat = location->GetLatitude();
            const double lon = location->GetLongitude();
            item->setText(5, Q(FormatLatitude(lat, lon, latFormat)));
            item->setText(6, Q(FormatLongitude(lat, lon, lonFormat)));
            item->setTextAlignment(5, Qt::AlignRight | Qt::AlignVCenter);
            item->setTextAlignment(6, Qt::AlignRight | Qt::AlignVCenter);
            std::wstring text;
            for (int column = 2; column <= 4; ++column) {
                if (ColumnText(*location, column, text))
                    item->setText(column, Q(text));
            }
            items.append(item);
        }
    }
    m_list->addTopLevelItems(items);
    if (!items.isEmpty())
        m_list->resizeColumnToContents(1);
    // The rows are back in the order of the services, so the remembered click directions no longer
    // apply.
    m_sortOrder.Reset();
    m_buttons->Update();
}

void CDlgGeoSearch::OnSelectAll() { m_buttons->SelectAll(); }

// Both arguments are indices into m_rows, not list rows. An index out of range or an unknown
// column compares as equal, which leaves the order alone.
int CDlgGeoSearch::CompareResults(std::size_t a, std::size_t b, int column, bool ascending) const
{
    if (a >= m_rows.size() || b >= m_rows.size())
        return 0;
    const GeoNameServer::Location& la = *m_rows[a];
    const GeoNameServer::Location& lb = *m_rows[b];
    int c = 0;
    if (column == 0) {
        c = a < b ? -1 : (a > b ? 1 : 0);
    } else if (column >= 1 && column <= 4) {
        // A missing text counts as the empty one and sorts first.
        std::wstring ta;
        std::wstring tb;
        if (!ColumnText(la, column, ta))
            ta.clear();
        if (!ColumnText(lb, column, tb))
            tb.clear();
        c = CompareCodeUnits(ta, tb);
    } else if (column == 5 || column == 6) {
        const double va = column == 5 ? la.GetLatitude() : la.GetLongitude();
        const double vb = column == 5 ? lb.GetLatitude() : lb.GetLongitude();
        c = va < vb ? -1 : (va > vb ? 1 : 0);
    }
    // Descending order negates the result: missing texts then come last, and equal rows remain
    // equal.
    return ascending ? c : -c;
}

void CDlgGeoSearch::OnHeaderClick(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    const bool ascending = m_sortOrder.Click(column);
    const int count = m_list->topLevelItemCount();
    // Taking items out of the list drops their selection and the current row, so both are noted
    // first and restored after the sort.
    QTreeWidgetItem* current = m_list->currentItem();
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(static_cast<std::size_t>(count));
    // Taking from the end leaves the positions of the remaining items unchanged. Rows A, B, C come
    // out as C, B, A, and the reversal below restores the shown order, which the stable sort needs
    // for its ties.
    for (int i = count - 1; i >= 0; --i)
        items.push_back(m_list->takeTopLevelItem(i));
    std::reverse(items.begin(), items.end());
    auto dataOf = [](const QTreeWidgetItem* item) {
        return static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
    };
    // Rows that compare equal keep the order the list had.
    std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        return CompareResults(dataOf(a), dataOf(b), column, ascending) < 0;
    });
    QList<QTreeWidgetItem*> sorted(items.begin(), items.end());
    m_list->addTopLevelItems(sorted);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
    // NoUpdate moves the current row without changing the selection just restored.
    if (current != nullptr)
        m_list->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    m_buttons->Update();
}

const GeoNameServer::Location* CDlgGeoSearch::GetResultLocation(int row) const
{
    // Qt returns null for a row out of range, so a negative row or an empty list yields no
    // location.
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item == nullptr)
        return nullptr;
    const auto index = static_cast<std::size_t>(item->data(0, Qt::UserRole).toULongLong());
    return index < m_rows.size() ? m_rows[index] : nullptr;
}

void CDlgGeoSearch::OnShowResult()
{
    CAppDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    if (const GeoNameServer::Location* location = GetResultLocation(CurrentResultRow(*m_list)))
        ShowResultPosition(*doc, this, location->GetLatitude(), location->GetLongitude(), PageTitle());
}

void CDlgGeoSearch::OnCreateWaypoints()
{
    CAppDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    // The callback gets list rows as shown now, and GetResultLocation maps them to locations
    // whatever the sorting. It returns false for a row without a location, leaving the waypoint
    // untouched.
    MakeWaypointsFromResults(*doc, SelectedResultRows(*m_list), CurrentResultRow(*m_list),
                             [this](int row, Waypoint& point) {
                                 const GeoNameServer::Location* location = GetResultLocation(row);
                                 if (location == nullptr)
                                     return false;
                                 point.name = location->GetName();
                                 point.lat = location->GetLatitude();
                                 point.lon = location->GetLongitude();
                                 return true;
                             });
}

bool CDlgGeoSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list shows the focused row.
    if (watched == m_list && IsPlainEnter(*event)) {
        OnShowResult();
        // Returning true consumes the key, so neither the list nor the dialog acts on the same
        // Enter again.
        return true;
    }
    return CResizablePage::eventFilter(watched, event);
}
