/*
 * Lets the user assemble an ordered list of fields from a catalogue. The list widget is the
 * working copy: each row carries its field id under IdRole, and the button handlers change only
 * rows and selection. FillList and AddRow build the rows for the initial, default and full orders
 * alike, looking ids up through FindField. Only accept() reads the ids back into m_result, so
 * after Cancel GetFieldOrder still gives the order passed to the constructor.
 */
#include "controls/qt/DlgHdrSetup.h"

#include "controls/core/HelpRequest.h"
#include "controls/qt/UpDownListBox.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int IdRole = Qt::UserRole;

} // namespace

CDlgHdrSetup::CDlgHdrSetup(QWidget* parent, std::vector<std::int32_t> fieldIds,
                           std::vector<std::wstring> fieldNames, std::vector<std::int32_t> defaultOrder,
                           std::vector<std::int32_t> currentOrder)
    : QDialog(parent), m_ids(std::move(fieldIds)), m_names(std::move(fieldNames)),
      m_defaultOrder(std::move(defaultOrder)), m_result(std::move(currentOrder))
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    // Pads missing names with empty strings and cuts surplus ones, so that every index into m_ids
    // is valid in m_names too; AddRow and the combo box loop rely on this.
    m_names.resize(m_ids.size());
    setObjectName(QStringLiteral("DlgHdrSetup"));
    setWindowTitle(QStringLiteral("Arrange Fields"));

    m_combo = new QComboBox(this);
    m_list = new CUpDownListBox(this);
    m_add = new QPushButton(QStringLiteral("&Add"), this);
    m_remove = new QPushButton(QStringLiteral("&Remove"), this);
    m_up = new QPushButton(QStringLiteral("Move &up"), this);
    m_down = new QPushButton(QStringLiteral("Move &down"), this);
    m_default = new QPushButton(QStringLiteral("De&fault"), this);
    m_all = new QPushButton(QStringLiteral("A&ll"), this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* grid = new QGridLayout;
    grid->addWidget(m_combo, 0, 0);
    grid->addWidget(m_add, 0, 1);
    // The list spans grid rows 1 to 6 while the buttons beside it end at row 5. Row 6 takes the
    // spare height, which keeps the buttons together at the top.
    grid->addWidget(m_list, 1, 0, 6, 1);
    grid->addWidget(m_remove, 1, 1);
    grid->addWidget(m_up, 2, 1);
    grid->addWidget(m_down, 3, 1);
    grid->addWidget(m_default, 4, 1);
    grid->addWidget(m_all, 5, 1);
    grid->setRowStretch(6, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    connect(m_add, &QPushButton::clicked, this, &CDlgHdrSetup::OnAdd);
    connect(m_remove, &QPushButton::clicked, this, &CDlgHdrSetup::OnRemove);
    connect(m_up, &QPushButton::clicked, this, &CDlgHdrSetup::OnMoveUp);
    connect(m_down, &QPushButton::clicked, this, &CDlgHdrSetup::OnMoveDown);
    connect(m_default, &QPushButton::clicked, this, &CDlgHdrSetup::OnDefault);
    connect(m_all, &QPushButton::clicked, this, &CDlgHdrSetup::OnAll);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgHdrSetup::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgHdrSetup::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int) { UpdateButtons(); });
    connect(m_list, &CUpDownListBox::selectionChangeSent, this, &CDlgHdrSetup::UpdateButtons);
    connect(m_combo, &QComboBox::currentIndexChanged, this, [this](int) { UpdateButtons(); });

    // Selecting the first row here already triggers UpdateButtons through the connection above, so
    // the combo box and all buttons must exist by now. Ids unknown to the catalogue get no row but
    // stay in m_result until OK.
    FillList(m_result);
    for (std::size_t i = 0; i < m_ids.size(); ++i)
        m_combo->addItem(ToQString(m_names[i]), m_ids[i]);
    if (m_combo->count() > 0)
        m_combo->setCurrentIndex(0);
    UpdateButtons();
}

CDlgHdrSetup::~CDlgHdrSetup() = default;

// Linear search in which the first match wins: if the catalogue repeats an id, rows for it show
// the name of its first entry.
int CDlgHdrSetup::FindField(std::int32_t id) const
{
    const auto found = std::find(m_ids.begin(), m_ids.end(), id);
    return found == m_ids.end() ? -1 : static_cast<int>(found - m_ids.begin());
}

// The field must be a valid catalogue index, since it is not checked here. The list takes
// ownership of the item, and a position equal to the row count appends.
void CDlgHdrSetup::AddRow(int position, int field)
{
    auto* item = new QListWidgetItem(ToQString(m_names[static_cast<std::size_t>(field)]));
    item->setData(IdRole, m_ids[static_cast<std::size_t>(field)]);
    m_list->insertItem(position, item);
}

// Replaces all rows. With a catalogue of 1, 2, 3, the ids 3, 9, 1 give two rows, 3 and 1. Repeated
// ids each get a row.
void CDlgHdrSetup::FillList(const std::vector<std::int32_t>& ids)
{
    m_list->clear();
    for (std::int32_t id : ids) {
        const int field = FindField(id);
        if (field >= 0)
            AddRow(m_list->count(), field);
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

std::vector<std::int32_t> CDlgHdrSetup::GetListedIds() const
{
    std::vector<std::int32_t> ids;
    for (int i = 0; i < m_list->count(); ++i)
        ids.push_back(m_list->item(i)->data(IdRole).toInt());
    return ids;
}

// The handlers call this themselves after a change because the result depends on the row count as
// well as the current row, and currentRowChanged reports only the latter. With three rows and row
// 2 current, up is enabled and down is not.
void CDlgHdrSetup::UpdateButtons()
{
    const int row = m_list->currentRow();
    const int rows = m_list->count();
    const bool selected = row >= 0 && row < rows;
    m_up->setEnabled(selected && rows >= 2 && row > 0);
    m_down->setEnabled(selected && rows >= 2 && row < rows - 1);
    m_remove->setEnabled(selected);
    m_add->setEnabled(m_combo->currentIndex() >= 0);
}

void CDlgHdrSetup::OnAdd()
{
    const int choice = m_combo->currentIndex();
    if (choice < 0)
        return;
    const int field = FindField(m_combo->itemData(choice).toInt());
    if (field < 0)
        return;
    const int row = m_list->currentRow();
    // A new row normally goes in front of the current one, or at the end when no row is current.
    // That alone could never append behind a selected last row, hence the question: with three
    // rows and row 2 current, Yes gives position 3 and No gives 2.
    int position = row >= 0 ? row : m_list->count();
    if (row >= 0 && row == m_list->count() - 1) {
        switch (ShowMessageBox(this,
                               L"Append field?\nPress Yes to append item at end of list or No to insert item at "
                               L"current position.",
                               {}, MessageIcon::Question, MessageButtons::YesNoCancel)) {
        case MessageResult::Yes: position = m_list->count(); break;
        case MessageResult::No: position = row; break;
        default: return;
        }
    }
    AddRow(position, field);
    m_list->setCurrentRow(position);
    UpdateButtons();
}

void CDlgHdrSetup::OnRemove()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // takeItem hands ownership back to the caller, so the item has to be deleted here.
    delete m_list->takeItem(row);
    // The selection stays at the same place, or moves to the new last row: removing row 2 of three
    // leaves two rows and selects min(2, 1) = 1.
    if (m_list->count() > 0)
        m_list->setCurrentRow(std::min(row, m_list->count() - 1));
    UpdateButtons();
}

void CDlgHdrSetup::OnMoveUp()
{
    const int moved = m_list->MoveItemUp(m_list->currentRow());
    // A negative result leaves the selection as it is; otherwise the selection follows the item,
    // so repeated clicks keep moving the same one.
    if (moved >= 0)
        m_list->setCurrentRow(moved);
    UpdateButtons();
}

void CDlgHdrSetup::OnMoveDown()
{
    const int moved = m_list->MoveItemDown(m_list->currentRow());
    if (moved >= 0)
        m_list->setCurrentRow(moved);
    UpdateButtons();
}

void CDlgHdrSetup::OnDefault()
{
    FillList(m_defaultOrder);
    UpdateButtons();
}

void CDlgHdrSetup::OnAll()
{
    // Discards the present arrangement, repeated fields included, and lists the whole catalogue in
    // its own order.
    FillList(m_ids);
    UpdateButtons();
}

void CDlgHdrSetup::accept()
{
    // The result must be stored before the base call, which emits accepted(): a slot on that
    // signal may already read the new order.
    m_result = GetListedIds();
    QDialog::accept();
}

std::size_t CDlgHdrSetup::GetFieldOrder(std::int32_t* target, std::size_t capacity) const
{
    if (target == nullptr || capacity == 0)
        return m_result.size();
    // A short buffer gets the leading ids only: five ids with a capacity of 3 copy the first three
    // and return 3. The return value does not reveal the cut, so ask for the size first.
    const std::size_t n = std::min(capacity, m_result.size());
    std::copy_n(m_result.begin(), n, target);
    return n;
}
