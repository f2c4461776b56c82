#pragma once

#include "app/core/ExView.h"
#include "controls/qt/ResizablePage.h"
#include "ui/search/ResultSortOrder.h"
#include "ui/search/SearchResultList.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "services/places/GeoNameServer.h"

struct PlaceSourceEntry;

class QLineEdit;
class QPushButton;
class QTreeWidget;
class SearchResultButtons;

// The page "Online Search" of the Geo Search pane: one query text goes to
// every place search service the user enabled in the preferences (Nominatim,
// GeoNames, Google, in that order); all places found are listed in one
// sortable list, can be shown on the map and turned into project waypoints.
// The requests block the window while they run, each bounded by the search
// time-out of the settings. A service that fails adds no rows; when every
// enabled service failed, one message names each with its cause.
//
// A document listener: the main frame registers it with CAppDoc::AddListener.
class CDlgGeoSearch : public CResizablePage, public CExView {
    Q_OBJECT

public:
    static constexpr const wchar_t* Section = L"Appearance\\DlgGeoSearch";
    static constexpr const wchar_t* WhatKey = L"What";
    static constexpr int ColumnCount = 7;
    // Tool-tip texts are cut to this many characters.
    static constexpr std::size_t MaxToolTipLength = MaxSearchToolTipLength;

    explicit CDlgGeoSearch(QWidget* parent = nullptr);
    // Stores the query text and unregisters from the document.
    ~CDlgGeoSearch() override;
    CDlgGeoSearch(const CDlgGeoSearch&) = delete;
    CDlgGeoSearch& operator=(const CDlgGeoSearch&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    // Fills the query field from the profile when it is empty.
    void OnInitialUpdate() override;

    // The services a search asks those of that the settings enable: the
    // program's table unless another is set (kept while the page lives).
    void SetPlaceSources(std::span<const PlaceSourceEntry> sources) { m_sources = sources; }

    void OnSearch();
    void OnSelectAll();
    void OnShowResult();
    void OnCreateWaypoints();
    // Sorts by column k: ascending on the first click (descending for "No"
    // right after a fill), reversed by every further click.
    void OnHeaderClick(int column);
    // -1, 0 or 1 for the locations of rows a and b (item data) by column.
    int CompareResults(std::size_t a, std::size_t b, int column, bool ascending) const;
    // The tool-tip text of a control of the page, cut to MaxToolTipLength;
    // empty for any other widget.
    static std::wstring ToolTipText(int controlId);

    QLineEdit* GetQueryField() const { return m_query; }
    QTreeWidget* GetResultList() const { return m_list; }
    QPushButton* GetSearchButton() const { return m_search; }
    QPushButton* GetAllButton() const;
    QPushButton* GetShowButton() const;
    QPushButton* GetWaypointButton() const;
    // The location of a list row (as shown now); null for a row out of range.
    const GeoNameServer::Location* GetResultLocation(int row) const;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ClearResults();
    void FillResultList();
    void SaveQuery();
    std::wstring PageTitle() const;

    QPushButton* m_search = nullptr;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_query = nullptr;
    SearchResultButtons* m_buttons = nullptr;
    std::vector<std::unique_ptr<GeoNameServer::SearchResult>> m_results;
    // The locations of all result sets in fill order; a row's item data is
    // its index here.
    std::vector<const GeoNameServer::Location*> m_rows;
    ResultSortOrder m_sortOrder{ColumnCount};
    std::span<const PlaceSourceEntry> m_sources;
};
