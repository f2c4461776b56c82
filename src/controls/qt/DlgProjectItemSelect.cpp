/*
 * Shows a project's routes and tracks as a tree and lets the user pick one. The constructor fills
 * the tree once, each row carrying the MetaItem it stands for, so a choice needs no lookup by text
 * or position. OK and a double click both end in accept, which reads the selected row through
 * GetRowItem, has CheckChoice judge it, and either shows the refusal and stays open or copies the
 * item into m_result and closes.
 */
#include "controls/qt/DlgProjectItemSelect.h"

#include "controls/core/HelpRequest.h"
#include "geo/model/ProjectContent.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Marks the rows made here, so that GetRowItem can tell them from other tree items before it
// casts. Qt keeps the types below UserType for itself.
constexpr int kPickRow = QTreeWidgetItem::UserType + 2;

// A row and the element it stands for.
class PickRow : public QTreeWidgetItem {
public:
    explicit PickRow(const MetaItem& item) : QTreeWidgetItem(kPickRow), meta(item) {}
    MetaItem meta;
};

} // namespace

CDlgProjectItemSelect::CDlgProjectItemSelect(QWidget* parent, const std::wstring& caption,
                                             const std::wstring& prompt, ProjectContent& project, bool segments)
    : QDialog(parent), m_project(project), m_segments(segments)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    setObjectName(QStringLiteral("DlgProjectItemSelect"));
    setWindowTitle(QStringLiteral("Item Selection"));
    if (!caption.empty())
        setWindowTitle(ToQString(caption));
    m_prompt = new QLabel(ToQString(prompt), this);
    m_prompt->setTextFormat(Qt::PlainText);
    m_prompt->setWordWrap(true);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_tree);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgProjectItemSelect::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgProjectItemSelect::reject);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { accept(); });

    // The project row goes into the tree first and the others beneath it, as setExpanded has no
    // effect on a row that is not yet in a tree.
    QTreeWidgetItem* root = AddRow(nullptr, m_project.name, MetaItem::Project(&m_project));
    QTreeWidgetItem* routes = AddRow(root, L"Routes", MetaItem::RouteList(&m_project.routes));
    for (Route* route : m_project.routes)
        AddRow(routes, route->name, MetaItem::OfRoute(route));
    QTreeWidgetItem* tracks = AddRow(root, L"Tracks", MetaItem::TrackList(&m_project.tracks));
    for (Track* track : m_project.tracks) {
        QTreeWidgetItem* row = AddRow(tracks, track->name, MetaItem::OfTrack(track));
        if (m_segments) {
            for (TrkSeg* segment : *track)
                AddRow(row, L"Segment", MetaItem::TrackSegment(segment, track));
            row->setExpanded(row->childCount() > 0);
        }
    }
    root->setExpanded(true);
    routes->setExpanded(true);
    tracks->setExpanded(true);
}

CDlgProjectItemSelect::~CDlgProjectItemSelect() = default;

QTreeWidgetItem* CDlgProjectItemSelect::AddRow(QTreeWidgetItem* parent, const std::wstring& text,
                                               const MetaItem& item)
{
    // The tree owns the row once it is added, under its parent or at the top level, and deletes
    // it.
    auto* row = new PickRow(item);
    row->setText(0, ToQString(text));
    if (parent != nullptr)
        parent->addChild(row);
    else
        m_tree->addTopLevelItem(row);
    return row;
}

const MetaItem* CDlgProjectItemSelect::GetRowItem(const QTreeWidgetItem* row)
{
    if (row == nullptr || row->type() != kPickRow)
        return nullptr;
    return &static_cast<const PickRow*>(row)->meta;
}

std::wstring CDlgProjectItemSelect::CheckChoice(const MetaItem* item, bool segments)
{
    if (item == nullptr)
        return L"No item selected.";
    // Headings and the project itself fall through to the refusal. A track segment passes only
    // with segments true; with false it gets the request for a route or a track.
    const bool way = item->kind == MetaItemKind::Route || item->kind == MetaItemKind::Track ||
                     (segments && item->kind == MetaItemKind::TrackSegment);
    if (way)
        return {};
    return segments ? L"Please select a route, track or track segment." : L"Please select a route or a track.";
}

void CDlgProjectItemSelect::accept()
{
    // The tree keeps its default single selection, so the list holds one row at most.
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    const MetaItem* item = selected.isEmpty() ? nullptr : GetRowItem(selected.front());
    const std::wstring refusal = CheckChoice(item, m_segments);
    if (!refusal.empty()) {
        ShowMessageBox(this, refusal, windowTitle().toStdWString(), MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // The item is not null here, since CheckChoice answers null with a refusal. The copy lets
    // GetSelectedItem work without the row.
    m_result = *item;
    QDialog::accept();
}
