#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/doc/AppDoc.h"
#include "app/doc/ViewSelection.h"
#include "app/docapi/UpdateHint.h"
#include "geo/model/MetaItem.h"
#include "ui/frame/FrameView.h"
#include "ui/core/ProjectTreeColumns.h"
#include "ui/core/PtsFields.h"

#include <QPixmap>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CPtsListModel;
class Menu;
class Profile;
class CPtsListView;

// The points list (upper right of the main window): one row per point of the
// item selected in the project tree, in columns the user picks from the 46
// fields of PtsCells. The list is virtual: it holds only the row count and
// asks FormatCell for every cell it draws. It follows the document's update
// hints, reports the focused point (hint ShowPoint) and keeps its column
// layout in "Appearance\PtsView".
class CPtsView : public CFrameView, public UpdateReceiver, public IViewSelection {
    Q_OBJECT

public:
    static constexpr const wchar_t* Section = L"Appearance\\PtsView";
    static constexpr int SymbolCount = 221;

    // The document and the profile must outlive the view.
    CPtsView(CAppDoc& document, Profile& profile, QWidget* parent = nullptr);
    ~CPtsView() override;
    CPtsView(const CPtsView&) = delete;
    CPtsView& operator=(const CPtsView&) = delete;

    void OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint) override;

    // --- commands ----------------------------------------------------------------

    // The commands of the Edit, Project and Device menus on the selected rows,
    // each one undo step through the document.
    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(unsigned id, DocCommandState& state) const override;
    // The table of the list's own command (Toggle Selection). The commands
    // the views share answer from the selected rows (SelectionCommands.h):
    // the points of their containers; Insert and Paste add at the current row.
    static const CommandHandlers<CPtsView>& Commands();
    ItemPointSelections GetSelection() const override;
    SelectionKinds GetSelectionKinds() const override;
    InsertPlace ChooseInsertPlace() override;
    void SelectAll() override;
    void ClearSelection() override;

    // The selected rows in ascending order as entries of their containers
    // (the waypoint list, the route, or per segment of a track).
    ItemPointSelections CollectSelection() const;
    // The selected rows, ascending.
    std::vector<int> GetSelectedRows() const;
    // Selects exactly the rows (the current row stays where it is).
    void SelectRows(const std::vector<int>& rows);

    // "Arrange Fields", a separator, then the Edit menu with its shortcut texts.
    Menu BuildContextMenu() const;
    void ShowContextMenu(QPoint global);

    // The selected rows as text for a spreadsheet: the title line when
    // "CopyCsvHeader" is on, then one line per row; every field followed by
    // the separator of "CopyCsvSeparator" and every line by CR LF. Numbers
    // carry the decimal separator given; fields that hold the separator, a
    // quote or a line break are quoted. Empty without a selected row.
    std::wstring ComposeCsvText(wchar_t decimalPoint);
    // Edit/Copy Special/Copy CSV with the user's decimal separator.
    void CopyCsv() override;

    // A click on a header column (display position) with the keys held: none
    // sorts the waypoint list, Ctrl selects the smallest or largest value,
    // Shift the rows with a missing value, Ctrl+Shift adds those.
    void OnHeaderClicked(int column, Qt::KeyboardModifiers keys);
    void SortByField(int column);
    void SelectExtremeValue(int column);
    void SelectMissingValues(int column, bool add);
    // The context menu's Arrange Fields.
    void ArrangeFields() override;
    const ColumnSortState& GetSortState() const { return m_sortState; }

    // The splitter may close the pane completely.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The text of one cell (column in layout order) into the buffer, cut to
    // it; returns the length, 0 for an empty cell.
    int FormatCell(wchar_t* buffer, std::size_t capacity, int row, int column);
    std::wstring FormatCell(int row, int column);

    // Tells the other views about the row's point (row -1: no point).
    void BroadcastShowPoint(int row);

    // Lists the item again from scratch.
    void Rebuild();
    // Columns of the layout (field ids), with widths or auto-sized.
    void SetupColumns(const std::vector<int>& fields, const std::vector<int>* widths);
    // The column width that fits its title and every cell of the column.
    void AutoSizeColumn(int column);

    const MetaItem& GetListedItem() const { return m_listed; }
    const MetaItem& GetTreeItem() const { return m_treeItem; }
    int GetCurrentRow() const { return m_currentRow; }
    int GetRowCount() const;
    const std::vector<int>& GetColumnFields() const { return m_columns; }
    bool AreSymbolsShown() const { return m_symbolsShown; }
    // The 16 x 16 picture of a waypoint symbol; null outside the table.
    QPixmap GetSymbolImage(int symbol);
    CPtsListView* GetList() const { return m_list; }
    PtsCells& GetCells() { return m_cells; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Builds the table of the listed item and sets the row count: anew drops
    // every row (the selection and current row with them), else the rows
    // that stay keep their state.
    void ListRows(bool anew);
    // Copies the cells' next step at the next turn of the event loop; while
    // its room is still to be faulted in by the prefault thread, a little
    // later instead, so many times at most (waited counts them).
    void RequestCopyStep(int waited);
    void ReadLayout();
    void SaveLayout();
    void ApplyUnits();
    void SetColumnTitles();
    void ResetStatistics();
    void ApplyPendingStatistics();
    void OnCurrentRowChanged(int row);
    void ShowPointOfHint(const CUpdateHint& hint);
    void OnChildrenRemoving(const CUpdateHint& hint);
    void OnPointsChanged(const CUpdateHint& hint);
    bool ListedLiesIn(const MetaItem& item) const;
    bool ShowToolTip(QObject* watched, QEvent* event);

    bool HasSelectedRows() const;
    int TextWidth(const QString& text) const;

    CAppDoc& m_document;
    Profile& m_profile;
    MetaItem m_listed;
    MetaItem m_treeItem;
    PtsCells m_cells;
    bool m_statisticsDirty = false;
    bool m_suppress = false;
    bool m_ignoreCurrent = false;
    int m_currentRow = -1;
    bool m_symbolsShown = false;
    std::vector<int> m_columns;
    ColumnSortState m_sortState;
    Qt::KeyboardModifiers m_headerKeys;
    std::vector<QPixmap> m_symbols;
    CPtsListView* m_list = nullptr;
    CPtsListModel* m_model = nullptr;

    friend class CPtsListModel;
};
