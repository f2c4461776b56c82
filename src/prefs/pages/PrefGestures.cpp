/*
 * Edits which mouse gestures belong to which menu command, on top of the bindings page it shares
 * with other input settings. The gesture set in m_gestures is the working state, and the two lists
 * are views of it: one shows the samples of the chosen command, the other those of the listed
 * commands. Their rows carry a sample key or a command number as user data, which leads a click or
 * a selection back into the set. Edits change the set first, then the lists, and raise m_dirty.
 * Training is put off until the set is tested or saved.
 */
#include "prefs/pages/PrefGestures.h"

#include "app/settings/AppSettings.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "prefs/input/CommandList.h"
#include "prefs/input/DlgGesturesAdd.h"
#include "prefs/input/DlgGesturesTest.h"
#include "prefs/input/DlgMenuCmdSelect.h"
#include "prefs/input/GestureLine.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>

namespace {

// Member pointers tell the shared page which AppSettings fields to use, so the same base code can
// serve another set of fields.
const CPrefBindingsPage::Kind Gestures{
    &AppSettings::GesturesV2, &AppSettings::GesturesEnable, &AppSettings::GesturesSetupRecentCmd,
    L"Korvalinde Gestures (*.kvg)|*.kvg|all files (*.*)|*.*||", IDS_LOAD_GESTURES, IDS_SAVE_GESTURES,
    L"Load Gestures", L"Save Gestures", &LoadDefaultGestureBlob};

QListWidget* MakeGestureList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    // A view does not take ownership of its delegate, so the list is made the delegate's parent
    // and frees it.
    list->setItemDelegate(new CGestureItemDelegate(CPrefGestures::kItemHeight, list));
    // Qt may measure one row and use its size for the others, so rows of differing height must not
    // be added.
    list->setUniformItemSizes(true);
    return list;
}

// The row text is a gesture line, the form that ParseGestureLine takes apart again in OnAdd.
QString LineOf(const AngleVector& angles, const std::wstring& name)
{
    std::wstring line;
    FormatGestureLine(angles, name, line);
    return QString::fromStdWString(line);
}

} // namespace

CPrefGestures::CPrefGestures(AppSettings& copy, Profile* profile)
    : CPrefBindingsPage(DialogId, L"Mouse Gestures", copy, profile, Gestures)
{
    // m_dirty stays false here, so the stored set counts as trained until the first edit.
    m_gestures.Load(StoredSet(copy));
}

CPrefGestures::~CPrefGestures() = default;

void CPrefGestures::CreateControls()
{
    const Look look{QStringLiteral("Enable &Mouse Gestures (draw gesture with right button pressed)"),
                    QStringLiteral("&Command overview"), QStringLiteral("&Gesture overview"),
                    QStringLiteral("Gestures:"), 1, 1, 1};
    const auto makeGestures = [this](QWidget* group) {
        m_gestureList = MakeGestureList(group);
        m_gestureList->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return m_gestureList;
    };
    const auto makeOverview = [this](QWidget* group) {
        m_overview = MakeGestureList(group);
        m_overview->setSelectionMode(QAbstractItemView::SingleSelection);
        m_overview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        return m_overview;
    };
    // The factories run inside this call and set m_gestureList and m_overview, so the connect
    // below has to come after it.
    BuildControls(look, makeGestures,
                  {{QStringLiteral("&Add..."), [this] { OnAdd(); }},
                   {QStringLiteral("D&elete"), [this] { OnDelete(); }},
                   {QStringLiteral("&Re-assign..."), [this] { OnReassign(); }},
                   {QStringLiteral("&Test"), [this] { OnTest(); }}},
                  makeOverview, {{QStringLiteral("De&lete All"), [this] { OnDeleteAll(); }}});
    // Choosing a row in the overview brings up its command. The current item is null once the list
    // has no current row, hence the check.
    connect(m_overview, &QListWidget::currentRowChanged, this, [this] {
        if (QListWidgetItem* item = m_overview->currentItem())
            ShowCommand(item->data(Qt::UserRole).toInt());
    });
}

// Fills the list with the chosen command's samples. Without a chosen command, or for one that has
// no gestures, the list stays empty.
void CPrefGestures::RefreshCommand()
{
    m_gestureList->clear();
    if (m_commands->currentIndex() < 0)
        return;
    const GestureEntry* entry = m_gestures.Find(SelectedCommand());
    if (entry == nullptr)
        return;
    for (const auto& [key, sample] : entry->samples) {
        auto* item = new QListWidgetItem(LineOf(sample, L""), m_gestureList);
        // The key names the sample in the set, so deleting and re-assigning do not depend on row
        // numbers.
        item->setData(Qt::UserRole, key);
    }
}

void CPrefGestures::RebuildOverview()
{
    // Clearing and refilling can move the current row. Unblocked, that would run the handler from
    // CreateControls and switch the page to another command.
    const QSignalBlocker block(m_overview);
    m_overview->clear();
    const QFontMetrics metrics(m_overview->font());
    // Only commands with an entry in the set count towards the width. With a widest title of 140
    // pixels, each row becomes 140 + 2 * 25 = 190 pixels wide and 25 high.
    int widest = 0;
    ForEachCommand([&](int command, const std::wstring& title) {
        const GestureEntry* entry = m_gestures.Find(command);
        if (entry == nullptr)
            return;
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(title)));
        for (const auto& [key, sample] : entry->samples) {
            auto* item = new QListWidgetItem(LineOf(sample, title), m_overview);
            item->setData(Qt::UserRole, command);
        }
    });
    // Rows as wide as the widest title and its figure: the list scrolls sideways to it.
    for (int row = 0; row < m_overview->count(); ++row)
        m_overview->item(row)->setSizeHint(QSize(widest + 2 * kItemHeight, kItemHeight));
}

void CPrefGestures::OnAdd()
{
    if (m_commands->currentIndex() < 0)
        return;
    const int command = SelectedCommand();
    CDlgGesturesAdd dialog(this);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.GetGestureLine().empty())
        return;
    AngleVector angles;
    std::wstring name;
    // The parsed name goes unused: the sample belongs to the command chosen on the page.
    ParseGestureLine(dialog.GetGestureLine(), angles, name);
    const int32_t key = m_gestures.AddSample(command, angles);
    // A negative key means that no sample was added, so the lists and m_dirty stay as they are.
    if (key < 0)
        return;
    auto* item = new QListWidgetItem(QString::fromStdWString(dialog.GetGestureLine()), m_gestureList);
    item->setData(Qt::UserRole, key);
    // The new row may belong in the middle of the overview, which is grouped by command, so it is
    // rebuilt instead of appended to.
    RebuildOverview();
    m_dirty = true;
}

bool CPrefGestures::SelectedRows(QList<int>& rows)
{
    rows.clear();
    for (QListWidgetItem* item : m_gestureList->selectedItems())
        rows.append(m_gestureList->row(item));
    if (rows.isEmpty()) {
        if (m_gestureList->count() > 0)
            ShowMessageBox(this, LoadStringResource(IDS_SELECT_GESTURES), {}, MessageIcon::Warning);
        return false;
    }
    // Taking a row out moves up those below it. With rows 1 and 4 selected, 4 goes first and 1
    // still names the same item.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    return true;
}

void CPrefGestures::OnDelete()
{
    QList<int> rows;
    if (!SelectedRows(rows))
        return;
    const int command = SelectedCommand();
    for (int row : rows) {
        // The key is read from the row, so the sample has to go before its item is deleted.
        m_gestures.RemoveSample(command, m_gestureList->item(row)->data(Qt::UserRole).toInt());
        // takeItem hands the item over to the caller, who must delete it.
        delete m_gestureList->takeItem(row);
    }
    RebuildOverview();
    m_dirty = true;
}

void CPrefGestures::OnReassign()
{
    QList<int> rows;
    if (!SelectedRows(rows))
        return;
    const int command = SelectedCommand();
    CDlgMenuCmdSelect dialog(this, L"Re-assign Gestures", command);
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int target = dialog.GetCommand();
    // A target that is not in the command list could not be shown afterwards, so nothing is moved
    // then, nor when the target is the present command.
    const QList<int> positions = FindCommandEntries(*m_commands, target);
    if (target == command || positions.isEmpty())
        return;
    for (int row : rows) {
        const int32_t key = m_gestureList->item(row)->data(Qt::UserRole).toInt();
        if (const AngleVector* sample = m_gestures.GetSample(command, key)) {
            // GetSample gives a pointer into the set, and the next two calls change that set, so
            // they work from a copy.
            const AngleVector copy = *sample;
            m_gestures.AddSample(target, copy);
            m_gestures.RemoveSample(command, key);
        }
        delete m_gestureList->takeItem(row);
    }
    RebuildOverview();
    m_dirty = true;
    // The page follows the gestures to their new command. If it is listed more than once, the
    // first position is taken.
    m_commands->setCurrentIndex(positions.front());
    RefreshCommand();
    RebuildOverview();
}

void CPrefGestures::OnTest()
{
    // The dialog works on m_gestures itself, so pending edits are trained in before it opens.
    if (m_dirty)
        Retrain();
    CDlgGesturesTest dialog(m_gestures, m_catalog, this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
}

void CPrefGestures::OnDeleteAll()
{
    // No and Cancel both leave the set alone.
    if (ShowMessageBox(this, L"Want to delete all gestures?", {}, MessageIcon::Question,
                       MessageButtons::YesNoCancel) != MessageResult::Yes)
        return;
    m_gestures.RemoveAll();
    m_dirty = true;
    RefreshCommand();
    RebuildOverview();
}

bool CPrefGestures::TakeSet(const ByteString& bytes)
{
    // Reading into a separate set keeps the current one, and its m_dirty, untouched when the bytes
    // cannot be loaded.
    GestureSet loaded(16);
    if (!loaded.Load(bytes))
        return false;
    m_gestures = loaded;
    m_dirty = false;
    return true;
}

void CPrefGestures::SaveSet(ByteString& bytes)
{
    // Saving again without an edit in between skips the training, as Retrain clears m_dirty.
    if (m_dirty)
        Retrain();
    m_gestures.Save(bytes);
}

void CPrefGestures::Retrain()
{
    // Training runs within this call and holds up the window until it ends, so the wait cursor is
    // shown meanwhile.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_gestures.Train(kTrainingEpochs);
    QApplication::restoreOverrideCursor();
    m_dirty = false;
}
