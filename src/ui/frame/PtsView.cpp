/*
 * Shows the points of one item of the project as a table and keeps it in step with the document.
 * Hints enter through OnUpdate, which decides the listed item and has the cell store built for it;
 * the model holds just a row count and asks the view for a text whenever a cell is needed. A
 * current row chosen in the list goes back out as a ShowPoint hint, and two flags hold back
 * changes that the view causes itself. Edits in place merely mark the statistics stale, and the
 * next reader has them reset. Header clicks sort, select or fit columns, all working on the same
 * formatted texts.
 */
#include "ui/frame/PtsView.h"

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "controls/core/ListText.h"
#include "controls/qt/DlgHdrSetup.h"
#include "geo/base/TextConvert.h"
#include "geo/model/Track.h"
#include "mapview/draw/SymbolServer.h"
#include "platform/memory/PrefaultQueue.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/PlainText.h"
#include "platform/qt/QtBridge.h"
#include "ui/core/CsvText.h"
#include "ui/core/PointRowOrder.h"
#include "ui/frame/PtsListView.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QEvent>
#include <QItemSelection>
#include <QLocale>
#include <QMouseEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr const wchar_t* HeaderLenKey = L"HeaderLen";
// The list stored under this key holds the column widths in pixels, in the same order as the names
// under HeaderStr.
constexpr const wchar_t* HeaderPosKey = L"HeaderPos";
constexpr const wchar_t* HeaderStrKey = L"HeaderStr";
constexpr int SymbolSize = 16;
// Room a cell needs beside its text, and a title beside its own.
constexpr int HeaderTextMargin = 12;
// In the first column this is added once after the text, and a second time when a symbol stands
// before it.
constexpr int FirstCellMargin = 4;

// Turns an id outside 0 to FieldCount - 1 into field 0, so the result can index the field table
// without a further check: -1 and FieldCount both give 0.
int ValidField(int id)
{
    return id >= 0 && id < PtsCells::FieldCount ? id : 0;
}

Qt::Alignment FieldAlignment(int id)
{
    // Fields 0, 1 and 2 stand left, the others right. An id out of range has become 0 by then and
    // stands left too.
    return (ValidField(id) <= 2 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
}

// A whole track is left out on purpose of this test: it can be listed as one just while its
// segments are hidden, and OnUpdate checks that case beside this one.
bool ListsPoints(MetaItemKind kind)
{
    return kind == MetaItemKind::WaypointList || kind == MetaItemKind::Route || kind == MetaItemKind::TrackSegment;
}

} // namespace

// The list's model: the row count and the columns; every text comes from
// CPtsView::FormatCell when the list draws it.
class CPtsListModel : public QAbstractTableModel {
public:
    CPtsListModel(CPtsView& view, QObject* parent) : QAbstractTableModel(parent), m_view(view) {}

    // A valid parent is a cell, and cells of a flat table have no children; Qt expects 0 for them
    // here and in columnCount.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // Read from the view each time and not stored here, so whoever changes m_columns has to
        // call Reset for the list to learn of it.
        return parent.isValid() ? 0 : static_cast<int>(m_view.m_columns.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        // Guards m_columns and the cell store against an index that is invalid or lies beyond the
        // present row count.
        if (!index.isValid() || index.row() >= m_rows)
            return {};
        switch (role) {
        case Qt::DisplayRole: return ToQString(m_view.FormatCell(index.row(), index.column()));
        case Qt::DecorationRole:
            // The symbol belongs to the first column, whichever field is shown there. A symbol
            // without an image gives no decoration, and the cell shows its text alone.
            if (index.column() == 0 && m_view.m_symbolsShown) {
                const int symbol = m_view.m_cells.GetSymbol(static_cast<std::size_t>(index.row()));
                const QPixmap image = m_view.GetSymbolImage(symbol);
                if (!image.isNull())
                    return image;
            }
            return {};
        case Qt::TextAlignmentRole:
            return static_cast<int>(FieldAlignment(m_view.m_columns[static_cast<std::size_t>(index.column())]));
        default: return {};
        }
    }

    // Row headers get nothing. The title is looked up in the active table at each call, so a
    // change of units needs no reset, just TitlesChanged to have the header ask again.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
            return {};
        const int id = ValidField(m_view.m_columns[static_cast<std::size_t>(section)]);
        if (role == Qt::DisplayRole)
            return QString::fromWCharArray(m_view.m_cells.GetActiveTable()[id].title);
        if (role == Qt::TextAlignmentRole)
            return static_cast<int>(FieldAlignment(id));
        return {};
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Everything anew: no rows (the columns may have changed).
    void Reset(int rows)
    {
        // The count changes between the begin and end calls, as Qt requires, so that attached
        // views never see a new count unannounced. Selection and current row are lost by a reset.
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }

    // A new row count; the rows that stay keep their state.
    void SetRowCount(int rows)
    {
        // Rows are added or taken at the end, whatever place the points changed at: going from 10
        // to 12 announces rows 10 and 11 as inserted, going back announces the same two as
        // removed. An equal count emits nothing, so the caller must repaint for changed contents.
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
    }

    void TitlesChanged()
    {
        // Without columns the last section would be -1, which is no valid range for the signal.
        if (columnCount() > 0)
            emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    }

    int GetRows() const { return m_rows; }

private:
    CPtsView& m_view;
    // The count the list has been told of. It also bounds FormatCell, and it lags behind the cell
    // store between a Build and the Reset or SetRowCount that follows.
    int m_rows = 0;
};

CPtsView::CPtsView(CAppDoc& document, Profile& profile, QWidget* parent)
    : CFrameView(parent), m_document(document), m_profile(profile)
{
    setObjectName(QStringLiteral("PtsView"));
    m_list = new CPtsListView(this);
    m_list->setObjectName(QStringLiteral("PtsList"));
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->setIconSize(QSize(SymbolSize, SymbolSize));
    m_list->header()->setStretchLastSection(false);
    // With fixed sections a column number from the header is also the index into m_columns, and
    // SaveLayout can pair widths and fields by the same number.
    m_list->header()->setSectionsMovable(false);
    m_model = new CPtsListModel(*this, this);
    // The selection model connected below is created by this call; setting another model later
    // would replace it and leave that connection on the old one.
    m_list->setModel(m_model);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    setFocusProxy(m_list);

    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex&) {
                // A cleared current index arrives as an invalid one and is passed over, so
                // m_currentRow has to be reset by Rebuild or ListRows.
                if (current.isValid())
                    OnCurrentRowChanged(current.row());
            });
    // A divider double click fits the column to its title and cells.
    QHeaderView* header = m_list->header();
    // The table's own answer to the double click is taken off first; otherwise both would resize
    // the column.
    disconnect(header, &QHeaderView::sectionHandleDoubleClicked, m_list, nullptr);
    connect(header, &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) { AutoSizeColumn(column); });
    // Both viewports are watched because mouse, paint and tooltip events of a scroll area go to
    // its viewport, not to the widget itself.
    m_list->viewport()->installEventFilter(this);
    header->viewport()->installEventFilter(this);
    header->setSectionsClickable(true);
    // The signal carries no modifier keys. The filter sees the mouse release before the header
    // does, so m_headerKeys is already that of this click.
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { OnHeaderClicked(column, m_headerKeys); });

    // Units and formats come before the layout, so that the columns are set up with the right
    // titles.
    ApplyUnits();
    ReadLayout();
    // Legs of a long way arrive from the cells' thread: shown on this one.
    m_cells.SetLegsNotifier([this] {
        // The notifier runs on the other thread and must not touch a widget, so it just posts.
        // Since the view is the context object, a post still waiting when the view is destroyed is
        // dropped.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_cells.TakeArrivedLegs())
                    m_list->viewport()->update();
            },
            Qt::QueuedConnection);
    });
    // The copy those are computed from is made a step per turn of the event loop.
    m_cells.SetStepRequester([this] { RequestCopyStep(0); });
    // Comes last: from here on the document can send hints, and OnUpdate needs the list, the model
    // and the columns in place.
    m_document.AddView(this);
}

// The argument counts the timer rounds this step has already waited. It starts at 0 and grows by
// one per round; at StepWaits the step is done whether its memory is ready or not, so a slow
// prefault can delay the copy but not stall it.
void CPtsView::RequestCopyStep(int waited)
{
    // A step writes some 2 MB of fresh memory: faulted in on this thread,
    // that costs a busy virtual machine tens of milliseconds, while the
    // prefault thread, given the time, does it beside. Waiting only delays
    // the cells that the copy's thread computes.
    QMetaObject::invokeMethod(
        this,
        [this, waited] {
            // Not while a bulk update changes the project (the view is disabled then).
            if (!isEnabled())
                m_cells.DropCopy();
            else if (waited < PrefaultQueue::StepWaits && !m_cells.IsNextStepReady())
                QTimer::singleShot(PrefaultQueue::StepWaitMs, this, [this, waited] { RequestCopyStep(waited + 1); });
            else
                m_cells.CopyStep();
        },
        Qt::QueuedConnection);
}

CPtsView::~CPtsView()
{
    // The legs are stopped first because their notifier captures this view. The list is a child
    // widget and lives until the base class destructor, so SaveLayout can still read its header.
    m_cells.StopLegs();
    m_document.RemoveView(this);
    SaveLayout();
}

// --- layout ----------------------------------------------------------------------------

void CPtsView::ReadLayout()
{
    const int count = ProfileGetInt(m_profile, Section, HeaderLenKey, PtsCells::FieldCount);
    // Checked before the vectors are made, since the number comes from the profile and a negative
    // or huge one must not become a size.
    if (count >= 0 && count <= PtsCells::FieldCount) {
        std::vector<int> widths(static_cast<std::size_t>(count));
        std::vector<int> fields(static_cast<std::size_t>(count));
        // The names are matched whatever their case; the ids are upper case.
        std::wstring names = ProfileGetString(m_profile, Section, HeaderStrKey, L"");
        // Changes the letters a to z alone, so the result does not depend on the user's locale.
        for (wchar_t& c : names)
            c = c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
        // Widths and names are taken together or not at all: if either list fails to parse, the
        // default layout below replaces both, and no width lands on a wrong field.
        if (ParseIntList(ProfileGetString(m_profile, Section, HeaderPosKey, L""), widths.data(), count) &&
            ParseColumnNames(names, fields.data(), count, PtsCells::GetFieldIds(), PtsCells::FieldCount)) {
            SetupColumns(fields, &widths);
            return;
        }
    }
    const std::vector<int> fields(PtsCells::DefaultLayout.begin(), PtsCells::DefaultLayout.end());
    const std::vector<int> widths(fields.size(), PtsCells::DefaultWidth);
    SetupColumns(fields, &widths);
}

void CPtsView::SaveLayout()
{
    QHeaderView* header = m_list->header();
    const int count = static_cast<int>(m_columns.size());
    // If the header and m_columns disagree, widths cannot be paired with fields. Just the length
    // is written then, and the other two values stay as they are in the profile.
    if (header == nullptr || header->count() != count) {
        ProfileWriteInt(m_profile, Section, HeaderLenKey, PtsCells::FieldCount);
        return;
    }
    std::vector<int> widths(m_columns.size());
    for (int i = 0; i < count; ++i)
        widths[static_cast<std::size_t>(i)] = header->sectionSize(i);
    std::wstring positions;
    JoinIntList(positions, widths.data(), count);
    std::wstring names;
    JoinColumnNames(names, m_columns.data(), count, PtsCells::GetFieldIds(), PtsCells::FieldCount);
    ProfileWriteInt(m_profile, Section, HeaderLenKey, count);
    ProfileWriteString(m_profile, Section, HeaderPosKey, positions);
    ProfileWriteString(m_profile, Section, HeaderStrKey, names);
}

// Takes the fields in display order. With widths given, those are used; with a null pointer each
// column is fitted to its contents, which formats every row and can take long for a big track.
void CPtsView::SetupColumns(const std::vector<int>& fields, const std::vector<int>* widths)
{
    m_columns.clear();
    for (int id : fields)
        m_columns.push_back(ValidField(id));
    m_ignoreCurrent = true;
    // The row count stays, but the header has to learn the new columns before it can be given
    // widths, so the resizing below must follow this reset.
    m_model->Reset(m_model->GetRows());
    m_ignoreCurrent = false;
    QHeaderView* header = m_list->header();
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        header->setSectionResizeMode(static_cast<int>(i), QHeaderView::Interactive);
        // A missing width becomes DefaultWidth and a negative one 0, which leaves the column in
        // place without visible room.
        if (widths != nullptr && i < widths->size())
            header->resizeSection(static_cast<int>(i), std::max((*widths)[i], 0));
        else
            header->resizeSection(static_cast<int>(i), PtsCells::DefaultWidth);
    }
    if (widths == nullptr) {
        for (int i = 0; i < static_cast<int>(m_columns.size()); ++i)
            AutoSizeColumn(i);
    }
}

void CPtsView::SetColumnTitles()
{
    for (int& id : m_columns)
        id = ValidField(id);
    // The field ids do not change with the units, just the titles behind them. ApplyUnits must
    // have run before, because the header reads the active table when it redraws.
    m_model->TitlesChanged();
}

int CPtsView::TextWidth(const QString& text) const
{
    return QFontMetrics(m_list->font()).horizontalAdvance(text);
}

// Takes the widest of the title and all cells, not just the visible ones. For example, with a
// title of 50 pixels and a widest first cell of 60 with a symbol, the title wants 50 + 12 = 62,
// the cell 60 + 4 + 16 + 4 = 84, and the column becomes 84 wide.
void CPtsView::AutoSizeColumn(int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    int width = QFontMetrics(m_list->header()->font()).horizontalAdvance(title) + HeaderTextMargin;
    const int rows = GetRowCount();
    for (int row = 0; row < rows; ++row) {
        const QString text = ToQString(FormatCell(row, column));
        int cell = 0;
        if (column == 0) {
            cell = TextWidth(text) + FirstCellMargin;
            if (m_symbolsShown && !GetSymbolImage(m_cells.GetSymbol(static_cast<std::size_t>(row))).isNull())
                cell += m_list->iconSize().width() + FirstCellMargin;
        } else {
            cell = TextWidth(text) + HeaderTextMargin;
        }
        width = std::max(width, cell);
    }
    m_list->header()->resizeSection(column, width);
}

// --- cells -----------------------------------------------------------------------------

int CPtsView::GetRowCount() const
{
    return m_model->GetRows();
}

void CPtsView::ApplyPendingStatistics()
{
    // Many edits in a row set the same flag, so they cost one reset at the next read and not one
    // each.
    if (!m_statisticsDirty)
        return;
    m_statisticsDirty = false;
    ResetStatistics();
}

void CPtsView::ResetStatistics()
{
    const AppSettings& settings = m_document.GetSettings();
    // These are the same three settings that ListRows hands to Build; the two places must agree,
    // or a reset would compute with other options than the listing.
    m_cells.SetOptions(static_cast<GeodesyMethod>(settings.Method), settings.ConcatTrkSeg, settings.AscDscThreshold);
}

// Returns the length of the text, and 0 for a row or column out of range; the buffer then holds an
// empty string. With no capacity not even the terminator is written.
int CPtsView::FormatCell(wchar_t* buffer, std::size_t capacity, int row, int column)
{
    if (capacity == 0)
        return 0;
    buffer[0] = L'\0';
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= static_cast<int>(m_columns.size()))
        return 0;
    // Done here so that each way to a cell's text, be it drawing, tooltip, CSV copy or column
    // fitting, sees values that follow the last edit.
    ApplyPendingStatistics();
    return m_cells.FormatField(buffer, capacity, static_cast<std::size_t>(row),
                               m_columns[static_cast<std::size_t>(column)]);
}

std::wstring CPtsView::FormatCell(int row, int column)
{
    wchar_t buffer[1024];
    const int length = FormatCell(buffer, std::size(buffer), row, column);
    return std::wstring(buffer, static_cast<std::size_t>(length));
}

// The images of all symbols are made at the first valid request and kept. A null pixmap comes back
// for a number outside 0 to SymbolCount - 1 and for one the server does not have; callers test for
// it with isNull.
QPixmap CPtsView::GetSymbolImage(int symbol)
{
    if (symbol < 0 || symbol >= SymbolCount)
        return {};
    if (m_symbols.empty()) {
        // The map's 24 x 24 symbols, scaled down once.
        GarminSymbolServer server;
        Size size;
        server.GetSymbolSize(&size);
        // Sized for SymbolCount even if the server has fewer, so the return below stays in range;
        // the slots not drawn hold null pixmaps.
        m_symbols.resize(SymbolCount);
        for (int i = 0; i < SymbolCount && i < server.GetSymbolCount(); ++i) {
            QImage big(size.cx, size.cy, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined contents, and what the symbol leaves uncovered must be
            // transparent.
            big.fill(Qt::transparent);
            QPainter painter(&big);
            server.DrawSymbol(&painter, Point{size.cx / 2, size.cy / 2}, i);
            // The painter has to let go of the image before it is read for scaling.
            painter.end();
            m_symbols[static_cast<std::size_t>(i)] = QPixmap::fromImage(
                big.scaled(SymbolSize, SymbolSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }
    return m_symbols[static_cast<std::size_t>(symbol)];
}

// --- rebuilding ------------------------------------------------------------------------

void CPtsView::Rebuild()
{
    // The list starts without a current row after a rebuild. Callers that change the listed item
    // must set m_listed before calling, because everything here follows from it.
    m_currentRow = -1;
    m_symbolsShown = false;
    if (!m_listed.IsNone()) {
        setEnabled(true);
        // The rows of the new item in the same reset that drops the old ones:
        // the list's row header keeps a section per row, and a reset lays
        // them out in one pass where an insertion after an emptying reset
        // takes two (bench_points_list).
        ListRows(true);
        // Symbols are shown for waypoints and routes, where the setting allows them; track points
        // have none. The row height depends on the result and is therefore set after it.
        m_symbolsShown = m_document.GetSettings().SymbolsShow &&
                         (m_listed.kind == MetaItemKind::WaypointList || m_listed.kind == MetaItemKind::Route);
        m_list->FitRowHeight(m_symbolsShown);
    } else {
        // The rows may refer to points that are gone. Values made stale by
        // an edit are forgotten before the table is kept.
        m_ignoreCurrent = true;
        // The rows go before the cell store is emptied, so the list has no row left to ask for
        // when its points are no longer there.
        m_model->Reset(0);
        m_ignoreCurrent = false;
        ApplyPendingStatistics();
        m_cells.Build(MetaItem(), GeodesyMethod::Ellipsoid, false, 0.0);
        setEnabled(false);
    }
    m_list->viewport()->update();
}

void CPtsView::ListRows(bool anew)
{
    // Values made stale by an edit are forgotten before the table may be kept.
    ApplyPendingStatistics();
    const AppSettings& settings = m_document.GetSettings();
    // Build returns the number of rows. The model is told of it just below, so nothing in between
    // may ask the list for cells.
    const auto rows = static_cast<int>(m_cells.Build(m_listed, static_cast<GeodesyMethod>(settings.Method),
                                                     settings.ConcatTrkSeg, settings.AscDscThreshold));
    // With an equal count and no wish to start anew the model is left alone, which keeps selection
    // and scroll position; the repaint below then brings the new values.
    if (anew || rows != GetRowCount()) {
        // Removing rows can move the current index to a row that stays. The flag keeps that from
        // being taken for a choice of the user and sent to the other views.
        m_ignoreCurrent = true;
        if (anew)
            m_model->Reset(rows);
        else
            m_model->SetRowCount(rows);
        m_ignoreCurrent = false;
    }
    // Rows were cut off at the end, so a current row at or beyond the new count no longer exists.
    if (m_currentRow >= rows)
        m_currentRow = -1;
    // Build has taken the settings of now: nothing computed is stale.
    m_list->viewport()->update();
    BroadcastShowPoint(-1);
}

void CPtsView::ApplyUnits()
{
    const AppSettings& settings = m_document.GetSettings();
    m_cells.SetImperial(settings.SystemOfMeasurement == 1);
    m_cells.SetCoordinateFormats(settings.UnitsLatFormat, settings.UnitsLonFormat);
}

// --- focus and hints -----------------------------------------------------------------------

void CPtsView::OnCurrentRowChanged(int row)
{
    if (m_ignoreCurrent)
        return;
    // Stored even while m_suppress is set, because the row did change; that flag holds back just
    // the hint.
    m_currentRow = row;
    if (!m_suppress)
        BroadcastShowPoint(row);
}

void CPtsView::BroadcastShowPoint(int row)
{
    CUpdateHint hint;
    MetaItem item;
    std::size_t index = 0;
    // The row is translated to the item holding the point and the index within it. For a row of
    // -1, or one without a point, the hint goes out as constructed and names no point.
    if (row >= 0 && m_cells.GetStatistics().GetPointItem(static_cast<std::size_t>(row), item, index)) {
        hint.item = item;
        hint.index = static_cast<int>(index);
    }
    m_document.UpdateAllViews(this, HintCode::ShowPoint, &hint);
}

bool CPtsView::ListedLiesIn(const MetaItem& item) const
{
    // Looks upwards: is the listed item somewhere below the given one? The tests on hint->item
    // elsewhere look the other way, for a change in the listed item or below it.
    return m_listed.IsChildOf(item);
}

void CPtsView::OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint)
{
    const bool segmentsHidden = m_document.GetSettings().ConcatTrkSeg;
    // Stays true for the hints not named below, so an unknown or newly added code counts as a
    // change of the project and drops the kept table.
    bool projectChanged = true;
    switch (code) {
    case HintCode::SelectItem:
    case HintCode::ShowPoint:
    case HintCode::VisibilityChanged:
    case HintCode::BeginBulkUpdate:
    case HintCode::EndBulkUpdate: projectChanged = false; break;
    default:
        // The table kept of the way listed before may refer to changed points.
        m_cells.ForgetKept();
        break;
    }
    // Points may change or go: a copy of their values under way goes.
    if (HintMayChangePoints(code))
        m_cells.DropCopy();
    switch (code) {
    case HintCode::All:
        // Both items are cleared before the rebuild, so nothing of the former project is listed.
        // The case then runs on into Units, since a new project also needs formats and titles
        // applied.
        m_listed = MetaItem();
        m_treeItem = MetaItem();
        m_sortState = ColumnSortState();
        Rebuild();
        [[fallthrough]];
    case HintCode::Units:
        ApplyUnits();
        SetColumnTitles();
        m_list->viewport()->update();
        break;
    case HintCode::DistanceMethod:
        ResetStatistics();
        m_list->viewport()->update();
        break;
    case HintCode::MapDrawing: Rebuild(); break;
    case HintCode::TrackSegmentsHidden:
        // A listed track can stay just while segments are hidden; once they show, the list goes
        // empty. A listed segment stays and is built again with the new setting. If the tree
        // stands on a track that could not be listed before, hiding the segments makes it the
        // listed item.
        if (m_listed.kind == MetaItemKind::Track) {
            if (!segmentsHidden)
                m_listed = MetaItem();
            Rebuild();
        } else if (m_listed.kind == MetaItemKind::TrackSegment) {
            Rebuild();
        } else if (m_treeItem.kind == MetaItemKind::Track && segmentsHidden) {
            m_listed = m_treeItem;
            Rebuild();
        }
        break;
    case HintCode::SelectItem: {
        if (hint == nullptr)
            break;
        // Remembered even if the item has no points to list, because hiding the segments later can
        // make a selected track listable.
        m_treeItem = hint->item;
        // Selecting the listed item again changes nothing and keeps the selected rows and the
        // scroll position.
        if (m_treeItem.IsEqual(m_listed))
            break;
        if (ListsPoints(m_treeItem.kind) || (m_treeItem.kind == MetaItemKind::Track && segmentsHidden))
            m_listed = m_treeItem;
        else
            m_listed = MetaItem();
        Rebuild();
        BroadcastShowPoint(-1);
        break;
    }
    case HintCode::ChildrenRemoved:
    case HintCode::ChildrenInserted:
    case HintCode::OrderChanged:
        // The change may be in the listed item itself or, for a whole track, in one of its
        // segments; both alter the rows.
        if (hint != nullptr && !m_listed.IsNone() && (hint->item.IsEqual(m_listed) || hint->item.IsChildOf(m_listed)))
            ListRows(false);
        break;
    case HintCode::ChildrenRemoving:
        if (hint != nullptr)
            OnChildrenRemoving(*hint);
        break;
    case HintCode::PointsChanged:
        if (hint != nullptr)
            OnPointsChanged(*hint);
        break;
    case HintCode::ShowPoint:
        // The view's own broadcast comes back here when the sender is not checked, and would clear
        // a selection of several rows.
        if (sender != this && hint != nullptr)
            ShowPointOfHint(*hint);
        break;
    case HintCode::BeginBulkUpdate: setEnabled(false); break;
    case HintCode::EndBulkUpdate: setEnabled(true); break;
    default: break;
    }
    // A rebuild for the change has set the table listed until then aside,
    // and its points may be gone. A new project takes over the old one's
    // lists: listing the waypoints again would take those rows back.
    if (projectChanged)
        m_cells.ForgetKept();
}

void CPtsView::OnChildrenRemoving(const CUpdateHint& hint)
{
    if (m_listed.IsNone() || !ListedLiesIn(hint.item))
        return;
    for (IndexSet::Index index : hint.children) {
        MetaItem child;
        // The children are looked up by index, so this must run while they are still in place.
        child.SetToChild(hint.item, static_cast<std::size_t>(index));
        if (child.IsNone())
            continue;
        // Covers a listed segment whose whole track is removed: the hint then names the track as
        // the child, not the segment.
        const bool segmentOfChild = m_listed.kind == MetaItemKind::TrackSegment &&
                                    child.kind == MetaItemKind::Track && m_listed.parent == child.GetTrack();
        if (child.IsEqual(m_listed) || segmentOfChild) {
            m_listed = MetaItem();
            Rebuild();
            // Rebuild has set the current row to -1, so this tells the other views that no point
            // is shown.
            BroadcastShowPoint(m_currentRow);
            return;
        }
    }
}

void CPtsView::OnPointsChanged(const CUpdateHint& hint)
{
    if (m_listed.IsNone())
        return;
    const bool onListed = hint.item.IsEqual(m_listed) || hint.item.IsChildOf(m_listed);
    // The point objects are still the same here, so the rows can stay. The broadcast repeats the
    // current row, as the point shown may have moved.
    if (onListed && ListsPoints(hint.item.kind)) {
        // Points changed in place: their values are computed again at the next paint.
        m_statisticsDirty = true;
        m_list->viewport()->update();
        BroadcastShowPoint(m_currentRow);
        return;
    }
    if (!onListed && !ListedLiesIn(hint.item))
        return;
    // Whole routes, tracks or segments were overwritten: their point objects
    // (and a track's segments) may have been replaced, so the rows must go.
    if (m_listed.kind == MetaItemKind::TrackSegment) {
        const Track* track = m_listed.parent;
        bool found = false;
        // Looks for the listed segment by its address among the segments the track has now. A null
        // track leaves it not found, and the list is emptied.
        for (std::size_t s = 0; track != nullptr && s < track->size(); ++s)
            found = found || (*track)[s] == m_listed.GetTrackSegment();
        if (!found) {
            m_listed = MetaItem();
            Rebuild();
            BroadcastShowPoint(-1);
            return;
        }
    }
    // The listed item still exists but its points may be other objects, so the cells are built
    // anew even if the number of rows is the same.
    ListRows(false);
}

void CPtsView::ShowPointOfHint(const CUpdateHint& hint)
{
    if (m_treeItem.IsNone() || m_listed.IsNone())
        return;
    if (!hint.item.IsEqual(m_listed) && !hint.item.IsChildOf(m_listed))
        return;
    const Waypoint* point = nullptr;
    if (ListsPoints(hint.item.kind)) {
        const Wpts* points = hint.item.GetPoints();
        if (points != nullptr && hint.index >= 0 && static_cast<std::size_t>(hint.index) < points->size())
            point = (*points)[static_cast<std::size_t>(hint.index)];
    }
    // Found by the point itself, not by hint.index: that index counts within the hint's item,
    // which can be one segment of a listed track, while the row counts through the whole list.
    const std::ptrdiff_t row = m_cells.GetStatistics().FindRowOfPoint(point);
    if (row < 0 || row >= GetRowCount())
        return;
    const QModelIndex index = m_model->index(static_cast<int>(row), 0);
    m_list->selectionModel()->clearSelection();
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    // Holds back the hint that setting the current row would send; without it this view would
    // answer a ShowPoint with another one.
    m_suppress = true;
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    m_suppress = false;
}

// --- painting and tooltips ---------------------------------------------------------------

bool CPtsView::eventFilter(QObject* watched, QEvent* event)
{
    // The filter runs before the list paints, so all cells of one paint come from the same fresh
    // statistics.
    if (watched == m_list->viewport() && event->type() == QEvent::Paint)
        ApplyPendingStatistics();
    // The keys held with a header click decide what it does.
    if (watched == m_list->header()->viewport() &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease))
        m_headerKeys = static_cast<QMouseEvent*>(event)->modifiers();
    if (event->type() == QEvent::ToolTip &&
        (watched == m_list->viewport() || watched == m_list->header()->viewport()))
        return ShowToolTip(watched, event);
    return CFrameView::eventFilter(watched, event);
}

// Shows a tip just for a text that is cut off or partly scrolled out of view. It returns true
// either way, so the list does not add a tip of its own.
bool CPtsView::ShowToolTip(QObject* watched, QEvent* event)
{
    auto* help = static_cast<QHelpEvent*>(event);
    QWidget* viewport = static_cast<QWidget*>(watched);
    QString text;
    QRect rect;
    if (watched == m_list->header()->viewport()) {
        QHeaderView* header = m_list->header();
        const int column = header->logicalIndexAt(help->pos());
        if (column >= 0) {
            const QString title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
            const int left = header->sectionViewportPosition(column);
            const int width = header->sectionSize(column);
            const bool inside = left >= 0 && left + width <= viewport->width();
            // The margin counts as needed room: a title of 70 pixels wants 82, so it gets a tip in
            // a column of 80 and none in one of 82 that is fully visible.
            if (QFontMetrics(header->font()).horizontalAdvance(title) + HeaderTextMargin > width || !inside) {
                text = title;
                rect = QRect(left, 0, width, viewport->height());
            }
        }
    } else {
        const QModelIndex index = m_list->indexAt(help->pos());
        if (index.isValid()) {
            const QString cell = ToQString(FormatCell(index.row(), index.column()));
            QRect label = m_list->visualRect(index);
            // The symbol and its margin take 16 + 4 = 20 pixels from the room for the text.
            if (index.column() == 0 && m_symbolsShown)
                label.setLeft(label.left() + m_list->iconSize().width() + FirstCellMargin);
            const bool inside = label.left() >= 0 && label.right() < viewport->width();
            if (!cell.isEmpty() && (TextWidth(cell) + HeaderTextMargin > label.width() || !inside)) {
                text = cell;
                rect = m_list->visualRect(index);
            }
        }
    }
    // Moving from a cut text to one that fits must take the old tip away.
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), PlainTip(text), viewport, rect);
    return true;
}

namespace {

constexpr const wchar_t* SortOnlyWaypointsText = L"Sort can only be applied to waypoints.";

// Whether a field's text is a number (or holds one) in the "C" format.
bool IsNumberText(PtsFieldFormatter formatter)
{
    switch (formatter) {
    case PtsFieldFormatter::Latitude:
    case PtsFieldFormatter::Longitude:
    case PtsFieldFormatter::Quantity:
    case PtsFieldFormatter::Elapsed:
    case PtsFieldFormatter::Pace:
    case PtsFieldFormatter::Temperature: return true;
    // The remaining fields keep their text as it is, since a dot in them need not be a decimal
    // point.
    default: return false;
    }
}

wchar_t UserDecimalPoint()
{
    const QString point = QLocale().decimalPoint();
    return point.isEmpty() ? L'.' : static_cast<wchar_t>(point.at(0).unicode());
}

} // namespace

// --- selection -------------------------------------------------------------------------------

std::vector<int> CPtsView::GetSelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_list->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // Qt gives the rows in no promised order. Sorted, the CSV text comes out in the order of the
    // list.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CPtsView::SelectRows(const std::vector<int>& rows)
{
    // Collected into one selection and applied in a single step, so the list reports one change.
    // The current index is not touched, and no ShowPoint hint goes out. Rows out of range are
    // skipped.
    QItemSelection selection;
    const int last = static_cast<int>(m_columns.size()) - 1;
    for (int row : rows) {
        if (row >= 0 && row < GetRowCount())
            selection.select(m_model->index(row, 0), m_model->index(row, std::max(last, 0)));
    }
    m_list->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

ItemPointSelections CPtsView::CollectSelection() const
{
    // Groups the rows by the item that holds their points, because a listed track can spread over
    // several segments. Rows without a point are left out.
    ItemPointSelections selection;
    for (int row : GetSelectedRows()) {
        MetaItem item;
        std::size_t index = 0;
        if (m_cells.GetStatistics().GetPointItem(static_cast<std::size_t>(row), item, index))
            FindOrAddSelection(selection, item).insert(index);
    }
    return selection;
}

// --- CSV copy ---------------------------------------------------------------------------------------

std::wstring CPtsView::ComposeCsvText(wchar_t decimalPoint)
{
    // Formats whole rows in the order of the columns shown. Without a selection the result is
    // empty, even where a header line is wanted, and CopyCsv then leaves the clipboard alone.
    const std::vector<int> rows = GetSelectedRows();
    if (rows.empty())
        return {};
    CsvWriter csv(ExpandCsvSeparator(m_document.GetSettings().CopyCsvSeparator));
    const PtsCells::PointField* table = m_cells.GetActiveTable();
    if (m_document.GetSettings().CopyCsvHeader) {
        for (int id : m_columns)
            csv.AddField(table[ValidField(id)].title);
        csv.EndLine();
    }
    for (int row : rows) {
        for (std::size_t c = 0; c < m_columns.size(); ++c) {
            std::wstring text = FormatCell(row, static_cast<int>(c));
            if (IsNumberText(table[ValidField(m_columns[c])].formatter))
                text = LocaliseDecimalPoint(std::move(text), decimalPoint);
            csv.AddField(text);
        }
        csv.EndLine();
    }
    return csv.GetText();
}

void CPtsView::CopyCsv()
{
    DocWaitCursor wait(m_document.GetUi());
    const std::wstring text = ComposeCsvText(UserDecimalPoint());
    IDocClipboard* clipboard = m_document.GetUi().GetClipboard();
    if (!text.empty() && clipboard != nullptr)
        clipboard->Write({ClipboardFormat::Text}, WideToUtf8(text), false);
}

// --- context menu -------------------------------------------------------------------------------------

Menu CPtsView::BuildContextMenu() const
{
    Menu main;
    LoadMenuResource(kMainMenuResource, main);
    // The shortcuts go into the main menu first, so that the Edit items taken from it below carry
    // them.
    m_document.GetShortcuts().ApplyToMenu(main);
    Menu menu;
    menu.AppendCommand(CmdId::ViewArrangeFields, L"Arrange Fields");
    menu.AppendSeparator();
    if (const Menu* edit = main.FindPopup(L"&Edit"))
        menu.AppendItemsOf(*edit);
    return menu;
}

void CPtsView::ShowContextMenu(QPoint global)
{
    PopUpContextMenu(BuildContextMenu(), global, m_document);
}

void CPtsView::contextMenuEvent(QContextMenuEvent* event)
{
    // A menu opened by key has no useful mouse position, so it opens at the top left corner of the
    // cells.
    const QPoint global = event->reason() == QContextMenuEvent::Keyboard
                              ? m_list->viewport()->mapToGlobal(QPoint(0, 0))
                              : event->globalPos();
    ShowContextMenu(global);
    event->accept();
}

// --- header tools ------------------------------------------------------------------------------------

void CPtsView::OnHeaderClicked(int column, Qt::KeyboardModifiers keys)
{
    // Shift is looked at first: with Ctrl as well, the rows without a value are added to the
    // selection; Shift alone replaces it. Ctrl alone goes to an extreme value, and a plain click
    // sorts.
    const bool shift = (keys & Qt::ShiftModifier) != 0;
    const bool ctrl = (keys & Qt::ControlModifier) != 0;
    if (shift)
        SelectMissingValues(column, ctrl);
    else if (ctrl)
        SelectExtremeValue(column);
    else
        SortByField(column);
}

void CPtsView::SortByField(int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    if (m_listed.kind != MetaItemKind::WaypointList || m_listed.item == nullptr) {
        ShowMessageBox(this, SortOnlyWaypointsText, {}, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    const Wpts& points = *m_listed.GetWaypointList();
    // With fewer than two points there is nothing to order, and the sort state keeps its field and
    // direction.
    if (points.size() < 2)
        return;
    const int field = m_columns[static_cast<std::size_t>(column)];
    // Has to come before the direction is read in the next line, as it sets the state for the
    // clicked field.
    m_sortState.Select(static_cast<std::uint32_t>(field));
    // This reorders the list in the project, not just the display. The rows here follow when the
    // document reports OrderChanged.
    m_document.ReorderItems(m_listed, SortPointRows(points, field, m_sortState.descending));
}

void CPtsView::SelectExtremeValue(int column)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()))
        return;
    const int field = m_columns[static_cast<std::size_t>(column)];
    // Works on the texts as shown, each formatted on request, so every row can be visited once per
    // click.
    const PtsExtremeRows extremes =
        FindPtsExtremeRows(field, static_cast<std::size_t>(GetRowCount()),
                           [&](std::size_t row) { return FormatCell(static_cast<int>(row), column); });
    const QModelIndex current = m_list->selectionModel()->currentIndex();
    // The current row, or -1 without one, takes part in the choice, so it has to be read before
    // the selection is changed.
    const std::ptrdiff_t target = ChooseExtremeTarget(extremes, current.isValid() ? current.row() : -1);
    m_list->selectionModel()->clearSelection();
    if (target < 0)
        return;
    const QModelIndex index = m_model->index(static_cast<int>(target), 0);
    m_list->scrollTo(index, QAbstractItemView::EnsureVisible);
    // Unlike in ShowPointOfHint, m_suppress stays off: this is a choice of the user, and the other
    // views are to show the point.
    m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void CPtsView::SelectMissingValues(int column, bool add)
{
    if (column < 0 || column >= static_cast<int>(m_columns.size()) || column >= PtsCells::FieldCount)
        return;
    // A value counts as missing when its cell text is empty. With add set, the rows selected now
    // are the start and stay selected.
    std::vector<int> rows = add ? GetSelectedRows() : std::vector<int>();
    for (int row = 0; row < GetRowCount(); ++row) {
        if (FormatCell(row, column).empty())
            rows.push_back(row);
    }
    SelectRows(rows);
}

// --- columns -------------------------------------------------------------------------------------------

void CPtsView::ArrangeFields()
{
    std::vector<std::int32_t> ids;
    std::vector<std::wstring> names;
    const PtsCells::PointField* table = m_cells.GetActiveTable();
    for (int id = 0; id < PtsCells::FieldCount; ++id) {
        ids.push_back(id);
        names.emplace_back(table[id].title);
    }
    const std::vector<std::int32_t> defaults(PtsCells::DefaultLayout.begin(), PtsCells::DefaultLayout.end());
    const std::vector<std::int32_t> current(m_columns.begin(), m_columns.end());
    CDlgHdrSetup dialog(window(), ids, names, defaults, current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const std::vector<std::int32_t>& chosen = dialog.GetResultOrder();
    // An order confirmed without change keeps the present column widths, which the setup below
    // would replace.
    if (chosen == current)
        return;
    // No widths are passed, so all columns are fitted to their contents, the ones that were there
    // before included.
    SetupColumns(std::vector<int>(chosen.begin(), chosen.end()), nullptr);
    m_statisticsDirty = true;
    m_list->viewport()->update();
}
