#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/doc/AppDoc.h"
#include "app/doc/ViewSelection.h"
#include "app/docapi/UpdateHint.h"
#include "geo/model/MetaItem.h"
#include "geo/model/PointsSummary.h"
#include "geo/model/WaySummaryCache.h"
#include "ui/frame/FrameView.h"
#include "ui/core/ProjectTreeColumns.h"

#include <QTreeWidgetItem>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CColumnTreeCtrl;
class CColumnTreeView;
class Menu;
class Profile;
class WaySummaryWorker;

// The project tree (upper left of the main window): the project, its
// waypoint list, the routes and the tracks with their segments (unless the
// document hides them), each row with statistics columns and a box that shows
// and toggles its visibility. The columns and their widths are kept in
// "Appearance\ProjectView". The view follows the document's update hints and
// reports the row the user selects to the document.
//
// The rows' statistics are recomputed together, once after any number of
// changes, before the view is painted next. Routes and segments of many
// points are summed on a worker thread from a copy of their points, so the
// window answers meanwhile; their rows show name and points at once and the
// statistics when the summary arrives (StatisticsArrived).
//
// Check states: 1 unticked (hidden), 2 ticked (shown), 3 mixed; 0 no box.
class CProjectView : public CFrameView, public UpdateReceiver, public IViewSelection {
    Q_OBJECT

public:
    // The document and the profile must outlive the view.
    CProjectView(CAppDoc& document, Profile& profile, QWidget* parent = nullptr);
    ~CProjectView() override;
    CProjectView(const CProjectView&) = delete;
    CProjectView& operator=(const CProjectView&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;

    // Routes and segments of at least this many points are summed on the
    // worker thread; 0 sums every way at once.
    void SetBackgroundSummaryFrom(std::size_t points);
    // Whether some row still waits for its statistics.
    bool IsAwaitingStatistics() const { return m_summaries.IsWaiting(); }
    // Drops the kept summaries of the ways the hint names (all when it names
    // none or elements that are gone).
    void ForgetSummaries(HintCode code, const CUpdateHint* hint);

    // --- commands ----------------------------------------------------------------

    // The commands of the Edit, Project, Device and View menus on the
    // selected row: whole routes, tracks and segments are deleted, cut,
    // copied, pasted, converted, moved, merged, inverted and shown
    // exclusively through the document, each one undo step.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(unsigned id, DocCommandState& state) const override;
    // The table of the tree's own commands (moving and merging rows): per
    // command its enabling rule and handler. The commands the views share
    // answer from the selected row (SelectionCommands.h): the row's element,
    // whole.
    static const CommandHandlers<CProjectView>& Commands();
    ItemPointSelections GetSelection() const override;
    SelectionKinds GetSelectionKinds() const override;
    void KeepSelected(const MetaItem& element) const override;

    // The context menu: "Arrange Fields", a separator, the Edit popup, a
    // separator, then the items of the Project menu, with the shortcut texts.
    Menu BuildContextMenu() const;
    // Shows the context menu at the global position.
    void ShowContextMenu(QPoint global);

    // The rows as text for a spreadsheet: a header line with the column
    // titles, then the waypoint list, the route list, each route, the track
    // list and each track (with its segments while they are shown); every
    // field followed by the separator of "CopyCsvSeparator", CR LF between
    // the lines and none at the end. Numbers carry the decimal separator
    // given; fields that hold the separator, a quote or a line break are
    // quoted.
    std::wstring ComposeCsvText(wchar_t decimalPoint) const;
    // Edit/Copy Special/Copy CSV: the text with the user's decimal separator
    // on the clipboard (an empty text leaves the clipboard alone).
    void CopyCsv() override;

    // A click on a header column (display position): sorts the selected
    // route list or track list by it as one undo step; any other row gets
    // the message that only the lists sort.
    void SortByColumn(int position);
    // View/Arrange Fields: lets the user choose the columns after Name.
    void ArrangeFields() override;

    CColumnTreeView& GetColumnTree() const { return *m_columnTree; }
    CColumnTreeCtrl& GetTreeCtrl() const;

    // --- rows ------------------------------------------------------------------

    // The row of an element; null when it has none.
    QTreeWidgetItem* FindItem(const MetaItem& item) const;
    // The element of a row; the shared empty item for null or a foreign row.
    static const MetaItem& GetMetaItem(const QTreeWidgetItem* item);
    // The element of the selected row; the empty item when none is selected.
    const MetaItem& GetSelectedMetaItem() const;
    // The position of a row among its siblings; -1 for null.
    static int GetChildIndex(const QTreeWidgetItem* item);
    // The n-th child row; null when there is none.
    static QTreeWidgetItem* GetChildItem(const QTreeWidgetItem* item, int n);
    // The check state of a row (0 to 3).
    static int GetCheckState(const QTreeWidgetItem* item);

    // Recomputes every row's texts now.
    void RefreshAllRows();
    // Fits every column to its widest text and its title.
    void AutoSizeAllColumns();
    // Does what the hints since the last call left to do (rows, check states).
    void ProcessPendingUpdates();
    // Shows or hides the row's element: an unticked or mixed row becomes
    // visible, a ticked one hidden (one undo step).
    void ToggleVisibility(QTreeWidgetItem* item);

    // --- columns -----------------------------------------------------------------

    // New header columns: ids into the column table (an id above 25 becomes
    // Name) with their widths (100 where none is given). The rows are
    // refreshed before the next paint.
    void SetHeaderColumns(const std::vector<std::uint32_t>& ids, const std::vector<int>& widths);
    const std::vector<std::uint32_t>& GetColumnIds() const { return m_columnIds; }
    const ProjectTreeColumnTable& GetColumnTable() const { return *m_columns; }
    const ColumnSortState& GetSortState() const { return m_sortState; }
    bool IsSegmentsHidden() const { return m_segmentsHidden; }

signals:
    // A summary came from the worker thread and the rows show it.
    void StatisticsArrived();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // --- the rules and handlers of the command table ---------------------------
    // A route or track with a sibling before it, or after it.
    bool HasPreviousSibling() const;
    bool HasNextSibling() const;
    bool CanMergeAll() const;
    void MoveUp();
    void MoveDown();
    void Move(bool up);
    // Merges the children of the selected list or track.
    void MergeAll();
    void MergeWithPrevious();

    void Rebuild();
    QTreeWidgetItem* NewRow(QTreeWidgetItem* parent, int position, const MetaItem& meta, int state);
    // The elements shown as child rows of an element.
    void ChildElements(const MetaItem& meta, std::vector<MetaItem>& children) const;
    void RemoveChildRows(QTreeWidgetItem* row);
    void InsertChildRows(QTreeWidgetItem* row);
    // Removal and insertion pass on the rows of the tracks a change names.
    void SyncSegmentRows(const MetaItem& item, const IndexSet& children);
    void SetRowTexts(QTreeWidgetItem* row, const ProjectTreeRow& values);
    int UpdateCheckState(QTreeWidgetItem* row);
    void ApplyUnits();
    void MakeRowsStale();
    void MakeCheckStatesStale();
    void SchedulePending();
    void SelectRow(const MetaItem& meta);
    void OnCurrentItemChanged(QTreeWidgetItem* current);
    QTreeWidgetItem* FindItemDepthFirst(QTreeWidgetItem* row, const MetaItem& meta) const;
    void FillCache(QTreeWidgetItem* row);
    bool IsOnStateIcon(QTreeWidgetItem* item, QPoint point) const;
    ProjectTreeStatsOptions StatsOptions() const;
    // Hands the summaries the cache asks for to the worker.
    void StartRequestedSummaries();
    // Copies the next step of the waiting ways' points and hands each way
    // whose copy is whole to the worker; posts itself again while more wait.
    void CopySummaryStep();
    // Drops the copies under way (a hint may have changed their ways); their
    // ways are asked for anew.
    void DropSummaryCopies();
    void OnSummaryDelivered(std::uint64_t ticket, const WaySummary& summary);
    void ClearSummaries();

    CAppDoc& m_document;
    Profile& m_profile;
    CColumnTreeView* m_columnTree = nullptr;

    // Filled only while every row is refreshed.
    std::map<MetaItem, QTreeWidgetItem*> m_cache;
    // Summaries of routes and segments, kept until a hint says they changed.
    WaySummaryCache m_summaries;
    // The worker gets its own copy of a way, made and handed over a step per
    // event-loop turn.
    struct SummaryCopy {
        WaySummaryCache::Request request;
        std::size_t copied = 0; // the points handed over
    };
    std::deque<SummaryCopy> m_summaryCopies;
    bool m_copyPosted = false;
    std::vector<std::uint32_t> m_columnIds;
    const ProjectTreeColumnTable* m_columns = nullptr;
    ColumnSortState m_sortState;

    bool m_autoSizePending = false;
    bool m_rowsDirty = false;
    bool m_checkStatesDirty = false;
    bool m_pendingPosted = false;
    bool m_selecting = false;
    bool m_segmentsHidden = true;
    // Last, so that it stops before anything else of the view goes.
    std::unique_ptr<WaySummaryWorker> m_worker;
};
