/*
 * Lists the polygon rows of a TYP file, lets the user move them, and writes the resulting order to
 * a project file. m_rows holds the data and the list is only a view of it: after a successful read
 * and after each move ShowRows rebuilds the list, so a list index is also an index into m_rows.
 * The reading, moving and writing rules sit in TypPolygonOrder; the dialog passes it m_rows and
 * shows the outcome. Both paths are restored in the constructor, before OnInitDialog uses the TYP
 * path to load the list at once.
 */
#include "dialogs/garmintools/DlgGarminTypPolygonOrder.h"

#include "app/profile/Profile.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>

namespace {

// One profile section serves both the two paths and the saved window state.
constexpr const wchar_t* kSection = L"Appearance\\DlgGarminTypPolygonOrder";

} // namespace

CDlgGarminTypPolygonOrder::CDlgGarminTypPolygonOrder(QWidget* parent, Profile& profile)
    : CResizableDialog(parent), m_profile(profile)
{
    setObjectName(QStringLiteral("DlgGarminTypPolygonOrder"));
    setWindowTitle(QStringLiteral("Garmin Typ Polygon Order Editor"));
    m_typEdit = new QLineEdit(this);
    m_projectEdit = new QLineEdit(this);
    auto* typLabel = new QLabel(QStringLiteral("Typ file"), this);
    auto* projectLabel = new QLabel(QStringLiteral("MapTk prj file"), this);
    auto* read = new QPushButton(QStringLiteral("&Read typ"), this);
    auto* update = new QPushButton(QStringLiteral("Update pr&j"), this);
    auto* up = new QPushButton(QStringLiteral("&Up"), this);
    auto* down = new QPushButton(QStringLiteral("&Down"), this);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    read->setObjectName(QStringLiteral("1012"));
    update->setObjectName(QStringLiteral("1014"));
    up->setObjectName(QStringLiteral("1009"));
    down->setObjectName(QStringLiteral("1010"));
    done->setObjectName(QStringLiteral("1"));
    // Enter in a path field triggers Read typ. The other buttons lose autoDefault because QDialog
    // would otherwise let a focused one take over Enter.
    read->setDefault(true);
    for (QPushButton* button : {update, up, down, done})
        button->setAutoDefault(false);
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setHeaderLabels({QStringLiteral("Typ[0x]"), QStringLiteral("Name"), QStringLiteral("Order")});
    m_list->setColumnWidth(0, 50);
    m_list->setColumnWidth(1, 200);
    m_list->setColumnWidth(2, 50);
    // The filter sees the list's key presses before the tree view handles them, which the
    // Alt+arrow shortcuts in eventFilter rely on.
    m_list->installEventFilter(this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(typLabel, 0, 0);
    grid->addWidget(m_typEdit, 0, 1);
    grid->addWidget(read, 0, 2);
    grid->addWidget(projectLabel, 1, 0);
    grid->addWidget(m_projectEdit, 1, 1);
    grid->addWidget(update, 1, 2);
    // The list covers rows 2 to 5 and two columns; beside it stand Up, Down, the stretching row 4
    // and Done.
    grid->addWidget(m_list, 2, 0, 4, 2);
    grid->addWidget(up, 2, 2);
    grid->addWidget(down, 3, 2);
    grid->setRowStretch(4, 1);
    grid->addWidget(done, 5, 2, Qt::AlignBottom);
    resize(480, 420);

    connect(read, &QPushButton::clicked, this, &CDlgGarminTypPolygonOrder::ReadTyp);
    connect(update, &QPushButton::clicked, this, &CDlgGarminTypPolygonOrder::UpdateProject);
    connect(up, &QPushButton::clicked, this, &CDlgGarminTypPolygonOrder::MoveUp);
    connect(down, &QPushButton::clicked, this, &CDlgGarminTypPolygonOrder::MoveDown);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    // QDialog emits finished for accept and reject alike, so the paths are kept after Done and
    // after Escape, whether or not the files could be opened.
    connect(this, &QDialog::finished, this, [this]() {
        m_profile.WriteProfileString(kSection, L"PathTyp", FromQString(m_typEdit->text()));
        m_profile.WriteProfileString(kSection, L"PathPrj", FromQString(m_projectEdit->text()));
    });

    m_typEdit->setText(ToQString(m_profile.GetProfileString(kSection, L"PathTyp", L"")));
    m_projectEdit->setText(ToQString(m_profile.GetProfileString(kSection, L"PathPrj", L"")));
}

CDlgGarminTypPolygonOrder::~CDlgGarminTypPolygonOrder() = default;

bool CDlgGarminTypPolygonOrder::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    EnableStateSaving(m_profile, kSection, false);
    // Without this test the first opening, with no stored path, would greet the user with the
    // empty path error.
    if (!m_typEdit->text().isEmpty())
        ReadTyp();
    return true;
}

bool CDlgGarminTypPolygonOrder::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must equal Alt exactly, so Alt+Shift+Up still reaches the list. Returning
        // true consumes the key, which keeps the tree from also moving its current row.
        if (key->modifiers() == Qt::AltModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            if (key->key() == Qt::Key_Up)
                MoveUp();
            else
                MoveDown();
            return true;
        }
    }
    return CResizableDialog::eventFilter(watched, event);
}

// Serves failures and also the notice about missing types that follows a successful write.
void CDlgGarminTypPolygonOrder::Error(const std::wstring& text)
{
    ShowMessageBox(this, text, L"Error", MessageIcon::Warning);
}

// Gives the selected row as an index into m_rows, or -1 when nothing is selected.
int CDlgGarminTypPolygonOrder::GetSelection() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? -1 : m_list->indexOfTopLevelItem(selected.front());
}

void CDlgGarminTypPolygonOrder::Select(int row)
{
    // topLevelItem returns null for an index out of range, so such a row is ignored and the
    // selection stays as it was.
    if (QTreeWidgetItem* item = m_list->topLevelItem(row)) {
        m_list->setCurrentItem(item);
        item->setSelected(true);
    }
}

void CDlgGarminTypPolygonOrder::ReadTyp()
{
    const std::wstring path = FromQString(m_typEdit->text());
    if (path.empty()) {
        Error(L"Path must not be empty.");
        m_typEdit->setFocus();
        return;
    }
    if (!TypPolygonOrder::ReadTypFile(path, m_rows)) {
        Error(L"Unable to open typ file.");
        m_typEdit->setFocus();
        return;
    }
    ShowRows(0);
    m_list->setFocus();
}

// Rebuilds the list from m_rows and selects the given row. An index out of range falls back to row
// 0, and with no rows the list is left empty.
void CDlgGarminTypPolygonOrder::ShowRows(int select)
{
    // Clearing the list loses the scroll position, so it is taken first and put back once the rows
    // exist again.
    const int top = m_list->verticalScrollBar()->value();
    m_list->clear();
    for (const PolygonOrderItem& row : m_rows) {
        // Passing the list as parent appends the item and hands over its ownership; clear()
        // deletes it on the next rebuild.
        auto* item = new QTreeWidgetItem(m_list);
        // The type is shown in hex with at least two digits: 10 becomes 0a and 75 becomes 4b.
        item->setText(0, QStringLiteral("%1").arg(row.type, 2, 16, QLatin1Char('0')));
        item->setText(1, ToQString(row.name));
        item->setText(2, QString::number(row.order));
    }
    if (m_rows.empty())
        return;
    const int n = static_cast<int>(m_rows.size());
    if (select < 0 || select >= n)
        select = 0;
    m_list->verticalScrollBar()->setValue(top);
    Select(select);
    // One row of context around the selection.
    if (select > 0)
        m_list->scrollToItem(m_list->topLevelItem(select - 1));
    if (select + 1 < n)
        m_list->scrollToItem(m_list->topLevelItem(select + 1));
    m_list->scrollToItem(m_list->topLevelItem(select));
}

void CDlgGarminTypPolygonOrder::MoveUp()
{
    const int selected = GetSelection();
    if (selected < 0 || m_rows.size() < 2)
        return;
    // The index MoveUp returns becomes the new selection, so pressing the button again continues
    // from there.
    ShowRows(TypPolygonOrder::MoveUp(m_rows, selected));
}

// Counterpart of MoveUp with the same guards: no selection, or fewer than two rows, changes
// nothing.
void CDlgGarminTypPolygonOrder::MoveDown()
{
    const int selected = GetSelection();
    if (selected < 0 || m_rows.size() < 2)
        return;
    ShowRows(TypPolygonOrder::MoveDown(m_rows, selected));
}

void CDlgGarminTypPolygonOrder::UpdateProject()
{
    std::vector<std::int64_t> missing;
    // Writes the rows as they stand in memory, including moves made since the TYP file was read.
    const auto result = TypPolygonOrder::WriteProject(FromQString(m_projectEdit->text()), m_rows, missing);
    if (result != TypPolygonOrder::WriteResult::Written) {
        Error(TypPolygonOrder::ResultText(result));
        // Only these two results concern the path itself, so only they send the user back to its
        // field.
        if (result == TypPolygonOrder::WriteResult::EmptyPath || result == TypPolygonOrder::WriteResult::CannotRead)
            m_projectEdit->setFocus();
        return;
    }
    // Reached only after the project was written: the message names the types not found there and
    // does not mean that the update failed.
    if (!missing.empty())
        Error(L"The following polygon types does not exist in project file:\n" +
            TypPolygonOrder::MissingTypesText(missing));
}
