/*
 * Shows a project as a tree of its waypoint list, routes and tracks, with selectable columns, and
 * keeps it in step with the document. Update hints arrive in OnUpdate, which adjusts the rows and
 * marks texts and boxes stale; a single posted pass then refreshes them. Statistics go through
 * m_summaries, and long ways are copied in steps to a worker whose results come back as queued
 * calls and trigger another refresh. Selections and box clicks are passed to the document, while
 * m_selecting keeps the tree's own selection moves from being reported as the user's.
 */
#include "ui/frame/ProjectView.h"

#include "geo/model/PointsSummary.h"
#include "ui/core/WaySummaryWorker.h"

#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "controls/qt/ColumnTreeView.h"
#include "controls/qt/DlgHdrSetup.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "ui/core/CsvText.h"
#include "ui/core/ProjectTreeSort.h"

#include <QAbstractItemModel>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Marks the rows created here, so that GetMetaItem can recognise them before it casts. Qt keeps
// the type values below UserType for itself.
constexpr int kRowType = QTreeWidgetItem::UserType + 1;

// A row of the tree and the element it shows.
class ProjectTreeItem : public QTreeWidgetItem {
public:
    explicit ProjectTreeItem(const MetaItem& item) : QTreeWidgetItem(kRowType), meta(item)
    {
        // The boxes are ticked by the view, never by the tree itself.
        setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    MetaItem meta;
};

// Lets GetMetaItem return a reference even when there is no row. The object is static, so the
// reference stays valid.
const MetaItem& EmptyMetaItem()
{
    static const MetaItem empty;
    return empty;
}

// The view counts 1 as unticked, 2 as ticked and 3 as partly ticked; other values are taken as
// ticked. GetCheckState is the way back and adds 0 for a row without a box.
Qt::CheckState ToCheckState(int state)
{
    switch (state) {
    case 1: return Qt::Unchecked;
    case 3: return Qt::PartiallyChecked;
    default: return Qt::Checked;
    }
}

void SetState(QTreeWidgetItem* row, int state)
{
    const Qt::CheckState wanted = ToCheckState(state);
    // A row without a stored state also reports Unchecked from checkState, so comparing alone
    // would leave a new row with state 1 without a box. The test for 0 catches that case;
    // otherwise an equal state is not written again.
    if (CProjectView::GetCheckState(row) == 0 || row->checkState(0) != wanted)
        row->setCheckState(0, wanted);
}

// Keeps the selecting flag set for the lifetime of the guard.
class SelectingGuard {
public:
    // The old value is kept and put back rather than cleared, so guards can nest: when an inner
    // one ends, the flag stays set for the outer one.
    explicit SelectingGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~SelectingGuard() { m_flag = m_old; }
    SelectingGuard(const SelectingGuard&) = delete;
    SelectingGuard& operator=(const SelectingGuard&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

CProjectView::CProjectView(CAppDoc& document, Profile& profile, QWidget* parent)
    : CFrameView(parent), m_document(document), m_profile(profile)
{
    setObjectName(QStringLiteral("ProjectView"));
    // Its deliveries come on the worker's thread and are passed on to this one.
    m_worker = std::make_unique<WaySummaryWorker>([this](std::uint64_t ticket, const WaySummary& summary) {
        QMetaObject::invokeMethod(
            this, [this, ticket, summary] { OnSummaryDelivered(ticket, summary); }, Qt::QueuedConnection);
    });
    // About 40 ms of ellipsoidal legs: longer ways are summed on the worker.
    m_summaries.SetDeferFrom(20000);
    m_columnTree = new CColumnTreeView(this);
    // The splitter may shrink the view to nothing.
    m_columnTree->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_columnTree);
    setFocusProxy(m_columnTree);

    CColumnTreeCtrl& tree = GetTreeCtrl();
    tree.setRootIsDecorated(true);
    tree.setSelectionMode(QAbstractItemView::SingleSelection);
    m_columnTree->GetHeaderCtrl().setSectionsClickable(true);

    // The column table has to be chosen before SetHeaderColumns runs, because the titles are read
    // through m_columns.
    m_columns = &GetProjectTreeColumns(m_document.GetSystemOfMeasurement());
    m_segmentsHidden = m_document.GetTrackSegmentsHidden();
    const ProjectTreeLayout stored = LoadProjectTreeLayout(m_profile);
    SetHeaderColumns(stored.ids, stored.widths);
    // The fitting waits for the first RefreshAllRows, since the rows have no texts to measure yet.
    m_autoSizePending = stored.autoSize;

    connect(&tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem*) { OnCurrentItemChanged(current); });
    // Mouse events of an item view arrive at its viewport and key events at the view itself, so
    // eventFilter has to watch both.
    tree.viewport()->installEventFilter(this);
    tree.installEventFilter(this);
    // A double click on a row opens its properties.
    connect(&tree, &CColumnTreeCtrl::NotifyDoubleClick, this, [this](QTreeWidgetItem* item) {
        // The command carries no row, so it is sent only when the row that was double-clicked is
        // also the current one.
        if (item != nullptr && item == GetTreeCtrl().currentItem())
            OnCmdMsg(CmdId::EditProperties);
    });
    connect(&m_columnTree->GetHeaderCtrl(), &QHeaderView::sectionClicked, this,
            [this](int section) { SortByColumn(section); });

    // Registration comes last, when the tree, the columns and the connections that an update
    // relies on are in place.
    m_document.AddView(this);
}

CProjectView::~CProjectView()
{
    // The worker's callback uses this object, so the worker goes first, before anything a delivery
    // would touch.
    m_worker.reset();
    m_document.RemoveView(this);
    const QHeaderView& header = m_columnTree->GetHeaderCtrl();
    std::vector<int> widths;
    // Widths are collected only when the header has one section per known column id. Otherwise the
    // list stays empty and the save is told that it is incomplete.
    const bool complete = header.count() == static_cast<int>(m_columnIds.size());
    if (complete) {
        for (int i = 0; i < header.count(); ++i)
            widths.push_back(header.sectionSize(i));
    }
    SaveProjectTreeLayout(m_profile, m_columnIds, widths, complete);
    // The rows go with the tree; nothing they do may reach the document now.
    m_selecting = true;
    GetTreeCtrl().viewport()->removeEventFilter(this);
    GetTreeCtrl().removeEventFilter(this);
    // Deleted here while the members still exist; left to the base class destructor, the tree
    // would go after them. The null pointer is what eventFilter tests.
    delete m_columnTree;
    m_columnTree = nullptr;
}

CColumnTreeCtrl& CProjectView::GetTreeCtrl() const { return m_columnTree->GetTreeCtrl(); }

// --- columns ---------------------------------------------------------------------------

void CProjectView::SetHeaderColumns(const std::vector<std::uint32_t>& ids, const std::vector<int>& widths)
{
    QHeaderView& header = m_columnTree->GetHeaderCtrl();
    QAbstractItemModel* model = header.model();
    // The old sections are removed first, so m_columnIds and the header start empty together and
    // index i means the same column in both.
    model->removeColumns(0, model->columnCount());
    m_columnIds.clear();
    // With no ids, one column with id 0 is made. The count is also capped at the number of columns
    // that exist, and a missing width takes the default: three ids with one width give the second
    // and third column ProjectTreeDefaultWidth.
    const std::size_t count = std::min<std::size_t>(ids.empty() ? 1 : ids.size(), ProjectTreeColumnCount);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t id = ids.empty() ? 0 : NormaliseColumnId(ids[i]);
        const int width = i < widths.size() ? widths[i] : ProjectTreeDefaultWidth;
        const Qt::Alignment alignment = IsProjectTreeColumnRightAligned(id) ? Qt::AlignRight : Qt::AlignLeft;
        if (m_columnTree->InsertHeaderItem(static_cast<int>(i), ToQString((*m_columns)[id].title), width, alignment) <
            0)
            break;
        // An id is recorded only after its section was inserted. If an insertion fails, the loop
        // stops and the list still matches the header.
        m_columnIds.push_back(id);
    }
    m_columnTree->UpdateColumns();
    // The rows hold one text per column.
    if (GetTreeCtrl().topLevelItemCount() > 0)
        MakeRowsStale();
}

void CProjectView::ApplyUnits()
{
    // Just the table and the titles are exchanged here; ids and widths stay. Cells keep their old
    // texts until the rows are refreshed, so the caller marks them stale.
    m_columns = &GetProjectTreeColumns(m_document.GetSystemOfMeasurement());
    QAbstractItemModel* model = m_columnTree->GetHeaderCtrl().model();
    for (std::size_t i = 0; i < m_columnIds.size(); ++i)
        model->setHeaderData(static_cast<int>(i), Qt::Horizontal, ToQString((*m_columns)[m_columnIds[i]].title),
                             Qt::DisplayRole);
    m_columnTree->UpdateColumns();
}

void CProjectView::AutoSizeAllColumns()
{
    for (int i = 0; i < m_columnTree->HeaderItemCount(); ++i)
        m_columnTree->AutoSizeColumn(i, false);
}

// --- rows --------------------------------------------------------------------------------

const MetaItem& CProjectView::GetMetaItem(const QTreeWidgetItem* item)
{
    // The type check makes the cast valid. The result refers into the row itself, so callers that
    // may delete the row have to copy it.
    if (item == nullptr || item->type() != kRowType)
        return EmptyMetaItem();
    return static_cast<const ProjectTreeItem*>(item)->meta;
}

const MetaItem& CProjectView::GetSelectedMetaItem() const { return GetMetaItem(GetTreeCtrl().currentItem()); }

int CProjectView::GetChildIndex(const QTreeWidgetItem* item)
{
    if (item == nullptr)
        return -1;
    if (const QTreeWidgetItem* parent = item->parent())
        return parent->indexOfChild(const_cast<QTreeWidgetItem*>(item));
    const QTreeWidget* tree = item->treeWidget();
    // The const_cast is needed because Qt's index functions take non-const pointers; the item is
    // not changed. An item that belongs to no tree gives -1, as null does.
    return tree != nullptr ? tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

QTreeWidgetItem* CProjectView::GetChildItem(const QTreeWidgetItem* item, int n)
{
    if (item == nullptr || n < 0 || n >= item->childCount())
        return nullptr;
    return item->child(n);
}

int CProjectView::GetCheckState(const QTreeWidgetItem* item)
{
    // A row with no stored check state gives 0, which checkState alone could not tell from
    // unticked.
    if (item == nullptr || !item->data(0, Qt::CheckStateRole).isValid())
        return 0;
    switch (item->checkState(0)) {
    case Qt::Unchecked: return 1;
    case Qt::PartiallyChecked: return 3;
    default: return 2;
    }
}

// Looks at the row itself, then at its children in order, and returns the first match. The row
// must not be null, as its child count is read.
QTreeWidgetItem* CProjectView::FindItemDepthFirst(QTreeWidgetItem* row, const MetaItem& meta) const
{
    if (GetMetaItem(row).IsEqual(meta))
        return row;
    for (int i = 0; i < row->childCount(); ++i) {
        if (QTreeWidgetItem* found = FindItemDepthFirst(row->child(i), meta))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem* CProjectView::FindItem(const MetaItem& item) const
{
    if (item.IsNone())
        return nullptr;
    // The map is filled just for the duration of RefreshAllRows. While it holds entries, a miss in
    // it is final and the tree is not searched.
    if (!m_cache.empty()) {
        auto found = m_cache.find(item);
        return found != m_cache.end() ? found->second : nullptr;
    }
    const CColumnTreeCtrl& tree = GetTreeCtrl();
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (QTreeWidgetItem* found = FindItemDepthFirst(tree.topLevelItem(i), item))
            return found;
    }
    return nullptr;
}

QTreeWidgetItem* CProjectView::NewRow(QTreeWidgetItem* parent, int position, const MetaItem& meta, int state)
{
    auto* row = new ProjectTreeItem(meta);
    // The state is set before the row enters the tree, so the tree sends no change signal for it.
    // Inserting the row hands its ownership to the parent or to the tree.
    SetState(row, state);
    if (parent != nullptr)
        parent->insertChild(position, row);
    else
        GetTreeCtrl().insertTopLevelItem(position, row);
    return row;
}

// Gives the elements that should have rows under this one, in project order. Both RemoveChildRows
// and InsertChildRows compare the tree with this list. While segments are hidden a track yields
// none, so its segment rows count as surplus.
void CProjectView::ChildElements(const MetaItem& meta, std::vector<MetaItem>& children) const
{
    children.clear();
    if (meta.item == nullptr)
        return;
    switch (meta.kind) {
    case MetaItemKind::RouteList:
        for (Route* route : *meta.GetRouteList())
            children.push_back(MetaItem::OfRoute(route));
        break;
    case MetaItemKind::TrackList:
        for (Track* track : *meta.GetTrackList())
            children.push_back(MetaItem::OfTrack(track));
        break;
    case MetaItemKind::Track:
        if (!m_segmentsHidden) {
            Track* track = meta.GetTrack();
            for (TrkSeg* segment : *track)
                children.push_back(MetaItem::TrackSegment(segment, track));
        }
        break;
    default: break;
    }
}

namespace {

// The project row is left out on purpose of this test: its three list rows are fixed, and the row
// functions must not remove them.
bool HasChildRows(MetaItemKind kind)
{
    return kind == MetaItemKind::RouteList || kind == MetaItemKind::TrackList || kind == MetaItemKind::Track;
}

} // namespace

void CProjectView::RemoveChildRows(QTreeWidgetItem* row)
{
    const MetaItem& meta = GetMetaItem(row);
    if (row == nullptr || !HasChildRows(meta.kind))
        return;
    std::vector<MetaItem> children;
    ChildElements(meta, children);
    // This has to be a copy, because the selected row may be deleted in the loop below.
    const MetaItem before = GetSelectedMetaItem();
    {
        // Rows on their way out may refer to deleted elements: while they
        // go, the tree's moving selection is not reported.
        SelectingGuard guard(m_selecting);
        std::size_t i = 0;
        int r = 0;
        // Rows and elements are walked side by side, and a row stays only if it matches the next
        // element. With rows A, B, C and elements A, C, row A stays, B is deleted and C matches.
        // Rows left over after the last element go as well.
        while (r < row->childCount()) {
            if (i < children.size() && GetMetaItem(row->child(r)).IsEqual(children[i])) {
                ++i;
                ++r;
            } else {
                delete row->takeChild(r);
            }
        }
    }
    const MetaItem& now = GetSelectedMetaItem();
    // The guard above has restored the flag by now, so a changed selection is reported once, after
    // the rows are gone. If a caller holds its own guard, nothing is reported.
    if (!m_selecting && !now.IsEqual(before))
        m_document.SelectItem(now, this);
}

// Adds rows for elements that have none. Rows already present must follow the order of the
// elements, which RemoveChildRows ensures for changed lists. With rows A, C and elements A, B, C,
// row B is inserted at position 1 and C is then matched at 2.
void CProjectView::InsertChildRows(QTreeWidgetItem* row)
{
    const MetaItem meta = GetMetaItem(row);
    if (row == nullptr || !HasChildRows(meta.kind))
        return;
    std::vector<MetaItem> children;
    ChildElements(meta, children);
    int r = 0;
    for (const MetaItem& child : children) {
        if (r < row->childCount() && GetMetaItem(row->child(r)).IsEqual(child)) {
            ++r;
            continue;
        }
        // A segment takes its track's box state, since it has no visibility of its own; other rows
        // start ticked. UpdateCheckState later sets the actual state.
        const int state = child.kind == MetaItemKind::TrackSegment ? GetCheckState(row) : 2;
        QTreeWidgetItem* added = NewRow(row, r, child, state == 0 ? 2 : state);
        ++r;
        // The recursion gives a newly added track its segment rows.
        InsertChildRows(added);
    }
}

void CProjectView::SyncSegmentRows(const MetaItem& item, const IndexSet& children)
{
    // A changed track may hold new segment objects: rows of the old ones go,
    // rows of the new ones come.
    std::vector<Track*> tracks;
    if (item.kind == MetaItemKind::Track && item.item != nullptr) {
        tracks.push_back(item.GetTrack());
    } else if (item.kind == MetaItemKind::TrackList && item.item != nullptr) {
        SmartArray<Track>& list = *item.GetTrackList();
        // No indices means that every track of the list is compared. Indices past the end of the
        // list are skipped.
        if (children.empty()) {
            tracks.assign(list.begin(), list.end());
        } else {
            for (std::size_t index : children) {
                if (index < list.size())
                    tracks.push_back(list[index]);
            }
        }
    }
    for (Track* track : tracks) {
        if (QTreeWidgetItem* row = FindItem(MetaItem::OfTrack(track))) {
            // Surplus rows go first, because InsertChildRows relies on the remaining rows being in
            // element order.
            RemoveChildRows(row);
            InsertChildRows(row);
        }
    }
}

// Builds all rows anew from the document. Only the project row gets its text here, so callers
// follow up with MakeRowsStale to fill the others.
void CProjectView::Rebuild()
{
    CColumnTreeCtrl& tree = GetTreeCtrl();
    // Clearing the tree and selecting the root both move the current item. The guard keeps these
    // moves from reaching the document as a choice of the user.
    SelectingGuard guard(m_selecting);
    tree.setUpdatesEnabled(false);
    tree.clear();

    ProjectContent& project = m_document.GetProject();
    QTreeWidgetItem* root = NewRow(nullptr, 0, MetaItem::Project(&project), 2);
    const QString name = ToQString(project.name);
    m_columnTree->SetItemColumnText(root, 0, &name);
    NewRow(root, 0, MetaItem::WaypointList(&project.waypoints), 2);
    QTreeWidgetItem* routes = NewRow(root, 1, MetaItem::RouteList(&project.routes), 2);
    QTreeWidgetItem* tracks = NewRow(root, 2, MetaItem::TrackList(&project.tracks), 2);
    InsertChildRows(routes);
    InsertChildRows(tracks);

    root->setExpanded(true);
    routes->setExpanded(true);
    tracks->setExpanded(true);
    if (!m_segmentsHidden) {
        for (int i = 0; i < tracks->childCount(); ++i)
            tracks->child(i)->setExpanded(true);
    }
    // The previous selection is lost with the old rows. A caller that wants it back must copy it
    // beforehand and call SelectRow afterwards.
    tree.setCurrentItem(root);
    tree.setUpdatesEnabled(true);
}

ProjectTreeStatsOptions CProjectView::StatsOptions() const
{
    const AppSettings& settings = m_document.GetSettings();
    ProjectTreeStatsOptions options;
    options.method = static_cast<GeodesyMethod>(m_document.GetDistanceMethod());
    options.movingSpeedLimit = settings.MovingSpeedLimit;
    options.ascentThreshold = settings.AscDscThreshold;
    return options;
}

// Stores all cells of a row as one tab-separated text in column 0. The cells must follow
// m_columnIds, so a new column set makes every text stale.
void CProjectView::SetRowTexts(QTreeWidgetItem* row, const ProjectTreeRow& values)
{
    QString text;
    for (std::size_t c = 0; c < m_columnIds.size(); ++c) {
        if (c > 0)
            text += QLatin1Char('\t');
        QString cell = ToQString(FormatProjectTreeCell(*m_columns, m_columnIds[c], values));
        // A tab inside a value would shift all later cells by one column, so a name of A, tab, B
        // is shown as AB.
        cell.remove(QLatin1Char('\t'));
        text += cell;
    }
    // Unchanged texts are not written again, which spares the tree needless change signals.
    if (row->text(0) != text)
        row->setText(0, text);
}

void CProjectView::FillCache(QTreeWidgetItem* row)
{
    m_cache.emplace(GetMetaItem(row), row);
    for (int i = 0; i < row->childCount(); ++i)
        FillCache(row->child(i));
}

// Recomputes the texts of all rows except the project row, whose name is set by Rebuild and
// ProjectChanged. Ways that are too long to sum here become requests in m_summaries, and
// StartRequestedSummaries hands them on at the end.
void CProjectView::RefreshAllRows()
{
    m_rowsDirty = false;
    QTreeWidgetItem* root = GetTreeCtrl().topLevelItem(0);
    if (root == nullptr)
        return;
    // The map from element to row saves a walk through the tree for each element. It is valid only
    // while no row is added or removed, hence filled here and cleared below.
    m_cache.clear();
    FillCache(root);

    ProjectContent& project = m_document.GetProject();
    const ProjectTreeStatsOptions options = StatsOptions();
    auto refresh = [&](const MetaItem& meta) {
        auto found = m_cache.find(meta);
        if (found == m_cache.end())
            return;
        ProjectTreeRow values;
        // When no values can be given, the row keeps the text it has.
        if (ComputeProjectTreeRow(meta, options, values, &m_summaries))
            SetRowTexts(found->second, values);
    };
    refresh(MetaItem::WaypointList(&project.waypoints));
    refresh(MetaItem::RouteList(&project.routes));
    for (Route* route : project.routes)
        refresh(MetaItem::OfRoute(route));
    refresh(MetaItem::TrackList(&project.tracks));
    for (Track* track : project.tracks) {
        refresh(MetaItem::OfTrack(track));
        if (!m_segmentsHidden) {
            for (TrkSeg* segment : *track)
                refresh(MetaItem::TrackSegment(segment, track));
        }
    }
    m_cache.clear();
    StartRequestedSummaries();

    if (m_autoSizePending) {
        AutoSizeAllColumns();
        // Fitted again once the awaited statistics are shown.
        m_autoSizePending = m_summaries.IsWaiting();
    }
}

void CProjectView::SetBackgroundSummaryFrom(std::size_t points)
{
    // Replaces the limit of 20000 points set in the constructor.
    m_summaries.SetDeferFrom(points);
}

void CProjectView::StartRequestedSummaries()
{
    // The worker gets its own copy: the project may change while it sums.
    for (const WaySummaryCache::Request& request : m_summaries.TakeRequests())
        m_summaryCopies.push_back({request, {}});
    // The first step is made at once; CopySummaryStep posts the following ones itself.
    CopySummaryStep();
}

void CProjectView::CopySummaryStep()
{
    // Copying a million points at once held the window thread for 60-290 ms
    // on a busy machine (the points lie far apart in memory, and the copy is
    // fresh memory, whose page faults cost some 7 ms a megabyte there); a
    // step of this size writes 1 MB. Each step goes to the worker at once,
    // which sums it and lets it go: the steps' memory is used again, and no
    // whole copy of a long way (32 MB a million points) is held beside it.
    constexpr std::size_t CopyStep = std::size_t{1} << 15;
    // The budget covers the whole step, not one way. A way of 70000 points is sent as 32768, 32768
    // and 4464 points, and the 28304 points left in the third step go to the next way in the
    // queue.
    std::size_t budget = CopyStep;
    while (!m_summaryCopies.empty() && budget > 0) {
        SummaryCopy& copy = m_summaryCopies.front();
        // The way is the one requested: a hint that may change it drops the copy first.
        const Wpts& way = *copy.request.way;
        const std::size_t begin = copy.copied;
        const std::size_t end = begin + std::min(budget, way.size() - begin);
        std::vector<SummaryPoint> points;
        points.reserve(end - begin);
        AppendSummaryPoints(way, begin, end, points);
        budget -= end - begin;
        copy.copied = end;
        const bool last = end == way.size();
        // The two flags mark the first and the last piece of a way. A way that fits into one step
        // has both set, and so has an empty way.
        m_worker->PostStep(copy.request.ticket, std::move(points), begin == 0, last, copy.request.movingSpeedLimit,
                           copy.request.method);
        if (!last)
            break;
        m_summaryCopies.pop_front();
    }
    // At most one continuation is posted at a time, even when a refresh calls this function while
    // one is waiting.
    if (m_summaryCopies.empty() || m_copyPosted)
        return;
    m_copyPosted = true;
    // Continuing through the event queue lets input and painting be handled between two steps.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_copyPosted = false;
            CopySummaryStep();
        },
        Qt::QueuedConnection);
}

void CProjectView::DropSummaryCopies()
{
    if (m_summaryCopies.empty())
        return;
    // Forgotten, the ways are requested again when their rows are refreshed.
    for (const SummaryCopy& copy : m_summaryCopies)
        m_summaries.Forget(copy.request.way);
    // A step that is still posted finds the queue empty and returns without doing anything.
    m_summaryCopies.clear();
    MakeRowsStale();
}

void CProjectView::OnSummaryDelivered(std::uint64_t ticket, const WaySummary& summary)
{
    // A ticket of a way changed or forgotten meanwhile is refused.
    if (!m_summaries.Deliver(ticket, summary))
        return;
    // Runs on the window thread, as the worker's callback queues the call. The refresh picks up
    // the delivered summary and may also fit the columns again.
    RefreshAllRows();
    emit StatisticsArrived();
}

// Drops the waiting copies, the worker's jobs and the stored results together. Row texts are not
// touched, so callers mark them stale themselves.
void CProjectView::ClearSummaries()
{
    m_summaryCopies.clear();
    m_worker->CancelAll();
    m_summaries.Clear();
}

// Works from the leaves upwards and returns the state it set, so a parent can combine its
// children. The lists of routes and tracks and the project take the combined state; other elements
// follow their visible flag.
int CProjectView::UpdateCheckState(QTreeWidgetItem* row)
{
    int common = 0;
    for (int i = 0; i < row->childCount(); ++i) {
        const int state = UpdateCheckState(row->child(i));
        // Equal states are passed on and different ones give 3, which then stays: 2, 2 gives 2,
        // while 2, 1, 1 gives 3.
        common = i == 0 ? state : (common == state ? common : 3);
    }
    const MetaItem& meta = GetMetaItem(row);
    // Here 0 means that there are no children, so an empty list is shown ticked.
    int state = common == 0 ? 2 : common;
    if (meta.item != nullptr) {
        switch (meta.kind) {
        case MetaItemKind::WaypointList: state = meta.GetWaypointList()->visible ? 2 : 1; break;
        case MetaItemKind::Route: state = meta.GetRoute()->visible ? 2 : 1; break;
        case MetaItemKind::Track: state = meta.GetTrack()->visible ? 2 : 1; break;
        case MetaItemKind::TrackSegment:
            // A segment follows the visible flag of its track.
            state = meta.parent != nullptr && meta.parent->visible ? 2 : 1;
            break;
        default: break;
        }
    }
    SetState(row, state);
    return state;
}

void CProjectView::ProcessPendingUpdates()
{
    // Texts come before boxes, and each flag is cleared as its part is handled. If this has
    // already run when the posted call arrives, that call finds nothing to do.
    if (m_rowsDirty)
        RefreshAllRows();
    if (m_checkStatesDirty) {
        m_checkStatesDirty = false;
        if (QTreeWidgetItem* root = GetTreeCtrl().topLevelItem(0))
            UpdateCheckState(root);
    }
}

void CProjectView::SchedulePending()
{
    // Posted at normal priority, so it runs before the next paint.
    if (m_pendingPosted)
        return;
    // Several changes in a row share one posted call. The flag is cleared before the work starts,
    // so a change made during the work can post the next call.
    m_pendingPosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pendingPosted = false;
            ProcessPendingUpdates();
        },
        Qt::QueuedConnection);
}

void CProjectView::MakeRowsStale()
{
    m_rowsDirty = true;
    // The boxes are stale too, because new rows are inserted with a provisional state.
    m_checkStatesDirty = true;
    update();
    SchedulePending();
}

void CProjectView::MakeCheckStatesStale()
{
    m_checkStatesDirty = true;
    update();
    SchedulePending();
}

// --- selection and visibility ---------------------------------------------------------

void CProjectView::SelectRow(const MetaItem& meta)
{
    QTreeWidgetItem* row = FindItem(meta);
    if (row == nullptr)
        return;
    // The selection came from elsewhere, so it must not be reported as the user's. An element
    // without a row leaves the current selection as it is.
    SelectingGuard guard(m_selecting);
    GetTreeCtrl().setCurrentItem(row);
    GetTreeCtrl().scrollToItem(row);
}

void CProjectView::OnCurrentItemChanged(QTreeWidgetItem* current)
{
    if (m_selecting)
        return;
    m_document.SelectItem(GetMetaItem(current), this);
}

void CProjectView::ToggleVisibility(QTreeWidgetItem* item)
{
    if (item == nullptr)
        return;
    const int state = GetCheckState(item);
    // An unticked or partly ticked row is made visible and a ticked one hidden, so one click on a
    // mixed list shows everything in it. The box itself is redrawn later from the visible flags.
    m_document.SetVisibleState(GetMetaItem(item), state == 1 || state == 3);
    MakeCheckStatesStale();
}

bool CProjectView::IsOnStateIcon(QTreeWidgetItem* item, QPoint point) const
{
    if (item == nullptr || GetCheckState(item) == 0)
        return false;
    const CColumnTreeCtrl& tree = GetTreeCtrl();
    const QRect rect = tree.visualItemRect(item);
    const QRect label = tree.LabelRect(item);
    // The box area runs from the left edge of the row up to, but not including, the label. With
    // the row at 20 and the label at 40, x from 20 to 39 counts as a hit.
    return rect.isValid() && label.isValid() && point.y() >= rect.top() && point.y() <= rect.bottom() &&
           point.x() >= rect.left() && point.x() < label.left();
}

bool CProjectView::eventFilter(QObject* watched, QEvent* event)
{
    // The pointer is null once the destructor has deleted the tree.
    if (m_columnTree != nullptr) {
        CColumnTreeCtrl& tree = GetTreeCtrl();
        if (watched == tree.viewport() &&
            (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint point = mouse->position().toPoint();
            QTreeWidgetItem* item = tree.itemAt(point);
            if (mouse->button() == Qt::LeftButton && IsOnStateIcon(item, point)) {
                // The event is consumed below and does not reach the tree, so the focus has to be
                // set by hand. For the same reason a click on a box does not move the selection.
                tree.setFocus(Qt::MouseFocusReason);
                ToggleVisibility(item);
                return true;
            }
        } else if (watched == &tree && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // With Ctrl or Shift held, Space is left to the tree's own handling.
            if (key->key() == Qt::Key_Space && !(key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) {
                ToggleVisibility(tree.currentItem());
                return true;
            }
        }
    }
    return CFrameView::eventFilter(watched, event);
}

// --- update hints ------------------------------------------------------------------------

void CProjectView::ForgetSummaries(HintCode code, const CUpdateHint* hint)
{
    if (hint == nullptr) {
        ClearSummaries();
        return;
    }
    const MetaItem& item = hint->item;
    auto forgetRoute = [this](const Route* route) { m_summaries.Forget(route); };
    auto forgetTrack = [this](const Track* track) {
        for (const TrkSeg* segment : *track)
            m_summaries.Forget(segment);
    };
    switch (item.kind) {
    case MetaItemKind::WaypointList: return; // no summaries are kept for waypoints
    case MetaItemKind::Route: forgetRoute(item.GetRoute()); return;
    case MetaItemKind::TrackSegment: m_summaries.Forget(item.GetTrackSegment()); return;
    case MetaItemKind::RouteList:
    case MetaItemKind::TrackList:
        // Removed elements cannot be named any more: everything is counted anew.
        if (code == HintCode::ChildrenRemoved || code == HintCode::OrderChanged)
            break;
        for (std::size_t index : hint->children) {
            // The hint names a child by its index in the list, so the element is looked up first;
            // it is a route or a track depending on the list.
            MetaItem child;
            child.SetToChild(item, index);
            if (const Route* route = child.GetRoute())
                forgetRoute(route);
            else if (const Track* track = child.GetTrack())
                forgetTrack(track);
        }
        return;
    default: break;
    }
    ClearSummaries();
}

void CProjectView::OnUpdate(UpdateReceiver* sender, HintCode code, CUpdateHint* hint)
{
    // The ways of the copies under way may have changed or gone.
    if (HintMayChangePoints(code))
        DropSummaryCopies();
    // The cases that change points or elements keep one order: forget summaries, adjust rows, then
    // mark them stale. The refresh is posted, so it sees the finished tree.
    switch (code) {
    case HintCode::All:
        ClearSummaries();
        m_sortState = ColumnSortState();
        m_segmentsHidden = m_document.GetTrackSegmentsHidden();
        Rebuild();
        MakeRowsStale();
        // The units may differ as well, so the column titles are renewed through the Units case.
        OnUpdate(sender, HintCode::Units, hint);
        break;
    case HintCode::DistanceMethod: RefreshAllRows(); break;
    case HintCode::Units:
        ApplyUnits();
        MakeRowsStale();
        break;
    case HintCode::TrackSegmentsHidden:
        // A repeated hint with an unchanged setting does nothing. The flag is switched before the
        // rows are touched, because ChildElements reads it to decide whether segments count.
        if (m_segmentsHidden != m_document.GetTrackSegmentsHidden()) {
            m_segmentsHidden = !m_segmentsHidden;
            for (Track* track : m_document.GetProject().tracks) {
                QTreeWidgetItem* row = FindItem(MetaItem::OfTrack(track));
                if (m_segmentsHidden)
                    RemoveChildRows(row);
                else
                    InsertChildRows(row);
            }
            MakeRowsStale();
        }
        break;
    case HintCode::SelectItem:
        if (hint != nullptr)
            SelectRow(hint->item);
        break;
    case HintCode::ProjectChanged:
        if (hint != nullptr && hint->item.GetProject() != nullptr) {
            if (QTreeWidgetItem* root = GetTreeCtrl().topLevelItem(0)) {
                const QString name = ToQString(hint->item.GetProject()->name);
                m_columnTree->SetItemColumnText(root, 0, &name);
            }
        }
        break;
    case HintCode::ChildrenRemoved:
        ForgetSummaries(code, hint);
        if (hint != nullptr)
            RemoveChildRows(FindItem(hint->item));
        MakeRowsStale();
        break;
    case HintCode::ChildrenInserted:
        ForgetSummaries(code, hint);
        if (hint != nullptr)
            InsertChildRows(FindItem(hint->item));
        MakeRowsStale();
        break;
    case HintCode::PointsChanged:
        ForgetSummaries(code, hint);
        if (hint != nullptr)
            SyncSegmentRows(hint->item, hint->children);
        MakeRowsStale();
        break;
    case HintCode::OrderChanged: {
        ForgetSummaries(code, hint);
        // A copy is needed, since Rebuild deletes the row it comes from. Rebuild leaves the root
        // selected, and SelectRow then returns to the earlier element without reporting it.
        const MetaItem selected = GetSelectedMetaItem();
        Rebuild();
        MakeRowsStale();
        SelectRow(selected);
        break;
    }
    case HintCode::VisibilityChanged: MakeCheckStatesStale(); break;
    case HintCode::BeginBulkUpdate:
        GetTreeCtrl().setEnabled(false);
        setEnabled(false);
        break;
    case HintCode::EndBulkUpdate:
        GetTreeCtrl().setEnabled(true);
        setEnabled(true);
        break;
    default: break;
    }
}

// --- context menu ----------------------------------------------------------------------------

Menu CProjectView::BuildContextMenu() const
{
    Menu main;
    LoadMenuResource(kMainMenuResource, main);
    // The shortcuts are applied to the loaded main menu first, so the parts copied from it below
    // carry them.
    m_document.GetShortcuts().ApplyToMenu(main);
    Menu menu;
    menu.AppendCommand(CmdId::ViewArrangeFields, L"Arrange Fields");
    menu.AppendSeparator();
    if (const Menu* edit = main.FindPopup(L"&Edit"))
        menu.AppendPopup(L"&Edit") = *edit;
    menu.AppendSeparator();
    if (const Menu* project = main.FindPopup(L"&Project"))
        menu.AppendItemsOf(*project);
    return menu;
}

void CProjectView::ShowContextMenu(QPoint global)
{
    PopUpContextMenu(BuildContextMenu(), global, m_document);
}

void CProjectView::contextMenuEvent(QContextMenuEvent* event)
{
    // From the keyboard: the top left corner of the view.
    const QPoint global = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(0, 0))
                                                                         : event->globalPos();
    ShowContextMenu(global);
    event->accept();
}

// --- CSV copy ------------------------------------------------------------------------------------

std::wstring CProjectView::ComposeCsvText(wchar_t decimalPoint) const
{
    CsvWriter csv(ExpandCsvSeparator(m_document.GetSettings().CopyCsvSeparator));
    for (std::uint32_t id : m_columnIds)
        csv.AddField((*m_columns)[id].title);
    csv.EndLine();

    ProjectContent& project = m_document.GetProject();
    const ProjectTreeStatsOptions options = StatsOptions();
    auto write = [&](const MetaItem& meta) {
        ProjectTreeRow values;
        // The summary cache is not passed here, unlike in RefreshAllRows, so long ways are not
        // handed to the worker for this text.
        if (!ComputeProjectTreeRow(meta, options, values))
            return;
        csv.BeginLine();
        for (std::uint32_t id : m_columnIds) {
            std::wstring text = FormatProjectTreeCell(*m_columns, id, values);
            // Columns with ids up to Comment are written unchanged; the decimal point is adapted
            // in the columns after it.
            if (id > ProjectTreeColumnId::Comment)
                text = LocaliseDecimalPoint(std::move(text), decimalPoint);
            csv.AddField(text);
        }
    };
    write(MetaItem::WaypointList(&project.waypoints));
    write(MetaItem::RouteList(&project.routes));
    for (Route* route : project.routes)
        write(MetaItem::OfRoute(route));
    write(MetaItem::TrackList(&project.tracks));
    for (Track* track : project.tracks) {
        write(MetaItem::OfTrack(track));
        if (!m_segmentsHidden) {
            for (TrkSeg* segment : *track)
                write(MetaItem::TrackSegment(segment, track));
        }
    }
    return csv.GetText();
}

void CProjectView::CopyCsv()
{
    DocWaitCursor wait(m_document.GetUi());
    const QString point = QLocale().decimalPoint();
    // The locale gives the decimal point as a string, of which the first character is used, or a
    // full stop when it is empty.
    const std::wstring text = ComposeCsvText(point.isEmpty() ? L'.' : point.at(0).unicode());
    IDocClipboard* clipboard = m_document.GetUi().GetClipboard();
    if (!text.empty() && clipboard != nullptr)
        clipboard->Write({ClipboardFormat::Text}, WideToUtf8(text), false);
}

// --- column sort ---------------------------------------------------------------------------------

namespace {

// The string the sort shows for a row that is not a list.
constexpr const wchar_t* SortNeedsListText =
    L"Sort cannot be applied to the current item.\nSelect the parent item 'Routes' or 'Tracks' before sort.";

} // namespace

void CProjectView::SortByColumn(int position)
{
    // The argument is a position in the header, not a column id; m_columnIds translates it below.
    if (position < 0 || position >= static_cast<int>(m_columnIds.size()))
        return;
    // Copied rather than referenced, so the value does not depend on the row while ReorderItems
    // runs.
    const MetaItem list = GetSelectedMetaItem();
    if (list.kind != MetaItemKind::RouteList && list.kind != MetaItemKind::TrackList) {
        ShowMessageBox(this, SortNeedsListText, {}, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // Returning before Select leaves the sort state as it was when there is nothing to order.
    if (list.GetChildCount() <= 1)
        return;
    m_sortState.Select(m_columnIds[static_cast<std::size_t>(position)]);
    const std::vector<std::uint64_t> order =
        SortProjectTreeList(list, StatsOptions(), m_sortState.columnId, m_sortState.descending);
    m_document.ReorderItems(list, order);
}

// --- columns ---------------------------------------------------------------------------------------

void CProjectView::ArrangeFields()
{
    std::vector<std::int32_t> ids;
    std::vector<std::wstring> names;
    // Column 0, the name, is not offered for arrangement. It is skipped here and in the current
    // order below, then put back in front of the chosen ids.
    for (std::uint32_t id = 1; id < ProjectTreeColumnCount; ++id) {
        ids.push_back(static_cast<std::int32_t>(id));
        names.emplace_back((*m_columns)[id].title);
    }
    std::vector<std::int32_t> current;
    for (std::size_t i = 1; i < m_columnIds.size(); ++i)
        current.push_back(static_cast<std::int32_t>(m_columnIds[i]));
    CDlgHdrSetup dialog(window(), ids, names, {2, 3, 9, 4}, current);
    if (dialog.exec() != QDialog::Accepted)
        return;
    std::vector<std::uint32_t> chosen{ProjectTreeColumnId::Name};
    for (std::int32_t id : dialog.GetResultOrder())
        chosen.push_back(static_cast<std::uint32_t>(id));
    // An unchanged choice returns early, so the widths set by the user are kept.
    if (chosen == m_columnIds)
        return;
    SetHeaderColumns(chosen, std::vector<int>(chosen.size(), ProjectTreeDefaultWidth));
    // Called directly rather than left to the posted update, because the fitting on the next line
    // needs the new texts.
    RefreshAllRows();
    AutoSizeAllColumns();
}
