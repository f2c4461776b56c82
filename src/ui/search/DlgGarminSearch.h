#pragma once

#include "app/core/ExView.h"
#include "controls/qt/ResizablePage.h"
#include "garmin/typ/TypFilter.h"
#include "garmintools/search/IGarminDebugZip.h"
#include "ui/search/GarminSearchRun.h"
#include "ui/search/ResultSortOrder.h"
#include "ui/search/SearchResultList.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class GarminHitList;
class QTreeView;
class SearchResultButtons;

// The page "Garmin Map Search" of the Geo Search pane: searches the Garmin
// maps the map view has loaded for objects (by name, "0x" type code or type
// filter) and their search index for addresses and postcodes, around a
// reference position or along a corridor of a route or track. The hits are
// listed nearest first, sortable, can be shown on the map and become
// waypoints.
//
// The reference field holds a position (empty: the centre of the map) or,
// as an unsigned number, the width in metres of a corridor around a route or
// track the user picks. The search runs on the user-interface thread under
// the document's progress window, which the user can cancel; the hits so
// far stay listed.
//
// A document listener: the main frame registers it with CAppDoc::AddListener.
class CDlgGarminSearch : public CResizablePage, public CExView, public IGarminDebugZip {
    Q_OBJECT

public:
    using Hit = GarminSearchMatcher::Hit;
    static constexpr const wchar_t* Section = L"Appearance\\DlgGarminSearch";
    static constexpr int DialogId = 226;
    static constexpr int ColumnCount = 7;
    static constexpr int CategoryCount = 31;
    // Tool-tip texts are cut to this many characters.
    static constexpr std::size_t MaxToolTipLength = MaxSearchToolTipLength;

    // One row of the category box.
    struct Category {
        const wchar_t* text;
        unsigned kindMask; // 1 points, 2 ways, 4 areas
        int image;         // into the strip of category images
        std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges; // inclusive
    };
    static const std::array<Category, CategoryCount>& Categories();

    explicit CDlgGarminSearch(QWidget* parent = nullptr);
    // Stores the fields and unregisters from the document.
    ~CDlgGarminSearch() override;
    CDlgGarminSearch(const CDlgGarminSearch&) = delete;
    CDlgGarminSearch& operator=(const CDlgGarminSearch&) = delete;

    // CExView: hint 6 refills the subcategories and the list, hint 23 the list.
    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;
    // Takes the fields from the profile on the first registration.
    void OnInitialUpdate() override;

    // IGarminDebugZip: the positions go on the clipboard as waypoints, those
    // on the globe.
    void ShowPoints(const std::vector<GarminPosition>& points) override;

    void OnSearch();
    void OnSelectAll();
    void OnShowResult();
    void OnMakeWaypoints();
    void OnReferenceFromMap();
    void OnShowReference();
    void OnHelp();
    // Sorts by column c: the opposite of the column's last direction ("No"
    // starts ascending, so its first click sorts descending).
    void OnHeaderClick(int column);
    // -1, 0 or 1 for hits a and b (indices into the hits) by column; equal
    // hits of a column other than the distance are ordered by ascending
    // distance whatever the direction.
    int CompareHits(std::size_t a, std::size_t b, int column, bool ascending) const;
    // Fills the subcategory box for the chosen category.
    void FillSubcategories();
    // The tool-tip text of a control of the page (by control id), cut to
    // MaxToolTipLength; empty for any other id.
    static std::wstring ToolTipText(int controlId);
    // The reference field as a corridor width: decimal digits after leading
    // blanks, nothing else, at most 0xFFFFFFFF.
    static bool ParseCorridorWidth(const std::wstring& text, std::uint32_t& width);

    QComboBox* GetCategoryBox() const { return m_category; }
    QComboBox* GetSubcategoryBox() const { return m_subcategory; }
    QLineEdit* GetReferenceField() const { return m_reference; }
    QLineEdit* GetFindField() const { return m_find; }
    QTreeView* GetResultList() const { return m_list; }
    GarminHitList* GetResultRows() const { return m_rows; }
    QPushButton* GetSearchButton() const { return m_search; }
    QPushButton* GetAllButton() const;
    QPushButton* GetShowButton() const;
    QPushButton* GetWaypointButton() const;
    QPushButton* GetFromMapButton() const { return m_fromMap; }
    QPushButton* GetShowReferenceButton() const { return m_showReference; }
    QPushButton* GetHelpButton() const { return m_help; }
    // The hit a list row (as shown now) stands for; null out of range.
    const Hit* GetRowHit(int row) const;
    std::size_t GetHitCount() const { return m_matcher.GetHits().size(); }
    // The title of the last search ("<caption> - Text Search", ...).
    const std::wstring& GetSearchTitle() const { return m_searchTitle; }
    // The status text of the progress window.
    std::wstring StatusText() const;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class RunResult { Done, Message };
    std::wstring PageTitle() const;
    void Message(const std::wstring& text);
    void LoadProfile();
    void SaveProfile();
    int CategoryIndex() const;
    // The reference of a search: false (after its message) when there is none.
    bool SetUpReference();
    void RunSearch(const GarminSearchQuery::Classification& query);
    void FillResults();
    bool ShowPosition(double latitude, double longitude);
    // The width of a text column (1 to 3) that fits its widest text.
    int ContentWidth(int column) const;
    int RowCount() const;

    QComboBox* m_subcategory = nullptr;
    QPushButton* m_search = nullptr;
    QPushButton* m_help = nullptr;
    QPushButton* m_fromMap = nullptr;
    QPushButton* m_showReference = nullptr;
    QLineEdit* m_reference = nullptr;
    QLineEdit* m_find = nullptr;
    QComboBox* m_category = nullptr;
    QTreeView* m_list = nullptr;
    GarminHitList* m_rows = nullptr;
    SearchResultButtons* m_buttons = nullptr;

    GarminSearchRun m_matcher;
    ResultSortOrder m_sortOrder{ColumnCount};
    std::wstring m_searchTitle;
    TypFilter m_filter{0};
    bool m_profileLoaded = false;
};
