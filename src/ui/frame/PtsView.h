#pragma once

#include "app/doc/AppDoc.h"
#include "app/docapi/UpdateHint.h"
#include "geo/model/MetaItem.h"
#include "ui/frame/FrameView.h"
#include "ui/core/PtsFields.h"

#include <QPixmap>
#include <cstddef>
#include <string>
#include <vector>

class CPtsListModel;
class Profile;
class QTreeView;

// The points list (upper right of the main window): one row per point of the
// item selected in the project tree, in columns the user picks from the 46
// fields of PtsCells. The list is virtual: it holds only the row count and
// asks FormatCell for every cell it draws. It follows the document's update
// hints, reports the focused point (hint ShowPoint) and keeps its column
// layout in "Appearance\PtsView".
class CPtsView : public CFrameView, public UpdateReceiver {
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
    // The splitter may close the pane completely.
    QSize minimumSizeHint() const override { return QSize(0, 0); }

    // The text of one cell (column in layout order) into the buffer, cut to
    // it; returns the length, 0 for an empty cell.
    int FormatCell(wchar_t* buffer, std::size_t capacity, int row, int column);
    std::wstring FormatCell(int row, int column);

    // Tells the other views about the row's point (row -1: no point).
    void BroadcastShowPoint(int row);

    // Lists the item again from scratch, or only its rows.
    void Rebuild();
    void RebuildRows();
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
    QTreeView* GetList() const { return m_list; }
    PtsCells& GetCells() { return m_cells; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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
    std::vector<QPixmap> m_symbols;
    QTreeView* m_list = nullptr;
    CPtsListModel* m_model = nullptr;

    friend class CPtsListModel;
};
