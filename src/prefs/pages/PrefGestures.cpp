#include "prefs/pages/PrefGestures.h"

#include "app/settings/AppSettings.h"
#include "geo/base/StringTable.h"
#include "platform/qt/MessageBox.h"
#include "prefs/input/CommandList.h"
#include "prefs/input/DlgGesturesAdd.h"
#include "prefs/input/DlgGesturesTest.h"
#include "prefs/input/DlgMenuCmdSelect.h"
#include "prefs/input/GestureLine.h"
#include "prefs/input/InputFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const wchar_t kFilter[] = L"Korvalinde Gestures (*.kvg)|*.kvg|all files (*.*)|*.*||";

QPushButton* MakeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false);
    return button;
}

QListWidget* MakeGestureList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setItemDelegate(new CGestureItemDelegate(CPrefGestures::kItemHeight, list));
    list->setUniformItemSizes(true);
    return list;
}

QString LineOf(const AngleVector& angles, const std::wstring& name)
{
    std::wstring line;
    FormatGestureLine(angles, name, line);
    return QString::fromStdWString(line);
}

} // namespace

CPrefGestures::CPrefGestures(AppSettings& copy, Profile* profile)
    : CPrefPage(DialogId, L"Mouse Gestures", copy), m_profile(profile), m_catalog(1, L" - ")
{
    // An empty value stands for the built-in set.
    std::vector<uint8_t> blob = copy.GesturesV2;
    if (blob.empty())
        LoadDefaultGestureBlob(blob);
    m_gestures.Load(blob);
}

CPrefGestures::~CPrefGestures() = default;

void CPrefGestures::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_enable = new QCheckBox(QStringLiteral("Enable &Mouse Gestures (draw gesture with right button pressed)"), this);
    NameButton(m_enable);
    layout->addWidget(m_enable);

    auto* command = new QGroupBox(QStringLiteral("&Command overview"), this);
    auto* commandLayout = new QGridLayout(command);
    m_commands = new QComboBox(command);
    commandLayout->addWidget(MakeLabel(QStringLiteral("Command:"), m_commands), 0, 0);
    commandLayout->addWidget(m_commands, 0, 1, 1, 2);
    m_gestureList = MakeGestureList(command);
    m_gestureList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    commandLayout->addWidget(MakeLabel(QStringLiteral("Gestures:"), m_gestureList), 1, 0, Qt::AlignTop);
    commandLayout->addWidget(m_gestureList, 1, 1);
    auto* buttons = new QVBoxLayout;
    QPushButton* add = MakeButton(QStringLiteral("&Add..."), command);
    QPushButton* remove = MakeButton(QStringLiteral("D&elete"), command);
    QPushButton* reassign = MakeButton(QStringLiteral("&Re-assign..."), command);
    QPushButton* test = MakeButton(QStringLiteral("&Test"), command);
    for (QPushButton* b : {add, remove, reassign, test}) {
        NameButton(b);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    commandLayout->addLayout(buttons, 1, 2);
    layout->addWidget(command, 1);

    auto* overview = new QGroupBox(QStringLiteral("&Gesture overview"), this);
    auto* overviewLayout = new QGridLayout(overview);
    m_overview = MakeGestureList(overview);
    m_overview->setSelectionMode(QAbstractItemView::SingleSelection);
    m_overview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    overviewLayout->addWidget(MakeLabel(QStringLiteral("Gestures:"), m_overview), 0, 0, Qt::AlignTop);
    overviewLayout->addWidget(m_overview, 0, 1);
    QPushButton* deleteAll = MakeButton(QStringLiteral("De&lete All"), overview);
    QPushButton* load = MakeButton(QStringLiteral("&Load..."), overview);
    QPushButton* save = MakeButton(QStringLiteral("&Save..."), overview);
    QPushButton* defaults = MakeButton(QStringLiteral("&Default"), overview);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : {deleteAll, load, save, defaults}) {
        NameButton(b);
        row->addWidget(b);
    }
    overviewLayout->addLayout(row, 1, 0, 1, 2);
    layout->addWidget(overview, 1);

    connect(m_commands, &QComboBox::activated, this, [this] { RefreshCommandGestures(); });
    connect(m_overview, &QListWidget::currentRowChanged, this, [this] { OnSelChangeOverview(); });
    connect(add, &QPushButton::clicked, this, &CPrefGestures::OnAdd);
    connect(remove, &QPushButton::clicked, this, &CPrefGestures::OnDelete);
    connect(reassign, &QPushButton::clicked, this, &CPrefGestures::OnReassign);
    connect(test, &QPushButton::clicked, this, &CPrefGestures::OnTest);
    connect(deleteAll, &QPushButton::clicked, this, &CPrefGestures::OnDeleteAll);
    connect(load, &QPushButton::clicked, this, &CPrefGestures::OnLoad);
    connect(save, &QPushButton::clicked, this, &CPrefGestures::OnSave);
    connect(defaults, &QPushButton::clicked, this, &CPrefGestures::OnDefault);
}

void CPrefGestures::OnInitDialog()
{
    m_commands->setCurrentIndex(FillCommandList(*m_commands, Settings().GesturesSetupRecentCmd));
    RefreshCommandGestures();
    m_enable->setChecked(Settings().GesturesEnable);
    RebuildOverview();
}

int CPrefGestures::SelectedCommand() const
{
    return m_commands->currentIndex() >= 0 ? m_commands->currentData().toInt() : 0;
}

void CPrefGestures::RefreshCommandGestures()
{
    m_gestureList->clear();
    if (m_commands->currentIndex() < 0)
        return;
    const GestureEntry* entry = m_gestures.Find(SelectedCommand());
    if (entry == nullptr)
        return;
    for (const auto& [key, sample] : entry->samples) {
        auto* item = new QListWidgetItem(LineOf(sample, L""), m_gestureList);
        item->setData(Qt::UserRole, key);
    }
}

void CPrefGestures::RebuildOverview()
{
    const QSignalBlocker block(m_overview);
    m_overview->clear();
    const QFontMetrics metrics(m_overview->font());
    int widest = 0;
    std::vector<int> handled;
    for (int i = 0; i < m_commands->count(); ++i) {
        const int command = m_commands->itemData(i).toInt();
        if (std::find(handled.begin(), handled.end(), command) != handled.end())
            continue;
        handled.push_back(command);
        const GestureEntry* entry = m_gestures.Find(command);
        if (entry == nullptr)
            continue;
        std::wstring title = m_commands->itemText(i).toStdWString();
        std::wstring catalogue;
        if (!m_catalog.Lookup(command, catalogue) || catalogue != title)
            title += L" (" + catalogue + L")";
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromStdWString(title)));
        for (const auto& [key, sample] : entry->samples) {
            auto* item = new QListWidgetItem(LineOf(sample, title), m_overview);
            item->setData(Qt::UserRole, command);
        }
    }
    // Rows as wide as the widest title and its figure: the list scrolls sideways to it.
    for (int row = 0; row < m_overview->count(); ++row)
        m_overview->item(row)->setSizeHint(QSize(widest + 2 * kItemHeight, kItemHeight));
}

void CPrefGestures::OnSelChangeOverview()
{
    QListWidgetItem* item = m_overview->currentItem();
    if (item == nullptr)
        return;
    const int command = item->data(Qt::UserRole).toInt();
    for (int position : FindCommandEntries(*m_commands, command)) {
        m_commands->setCurrentIndex(position);
        RefreshCommandGestures();
    }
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
    ParseGestureLine(dialog.GetGestureLine(), angles, name);
    const int32_t key = m_gestures.AddSample(command, angles);
    if (key < 0)
        return;
    auto* item = new QListWidgetItem(QString::fromStdWString(dialog.GetGestureLine()), m_gestureList);
    item->setData(Qt::UserRole, key);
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
        m_gestures.RemoveSample(command, m_gestureList->item(row)->data(Qt::UserRole).toInt());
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
    const QList<int> positions = FindCommandEntries(*m_commands, target);
    if (target == command || positions.isEmpty())
        return;
    for (int row : rows) {
        const int32_t key = m_gestureList->item(row)->data(Qt::UserRole).toInt();
        if (const AngleVector* sample = m_gestures.GetSample(command, key)) {
            const AngleVector copy = *sample;
            m_gestures.AddSample(target, copy);
            m_gestures.RemoveSample(command, key);
        }
        delete m_gestureList->takeItem(row);
    }
    RebuildOverview();
    m_dirty = true;
    m_commands->setCurrentIndex(positions.front());
    RefreshCommandGestures();
    RebuildOverview();
}

void CPrefGestures::OnTest()
{
    if (m_dirty)
        Retrain();
    CDlgGesturesTest dialog(m_gestures, m_catalog, this);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.exec();
}

void CPrefGestures::OnDeleteAll()
{
    if (ShowMessageBox(this, L"Want to delete all gestures?", {}, MessageIcon::Question,
                       MessageButtons::YesNoCancel) != MessageResult::Yes)
        return;
    m_gestures.RemoveAll();
    m_dirty = true;
    RefreshCommandGestures();
    RebuildOverview();
}

void CPrefGestures::OnLoad()
{
    const std::wstring path = PromptForInputFile(this, m_profile, true, IDS_LOAD_GESTURES, kFilter);
    if (path.empty())
        return;
    std::vector<uint8_t> bytes;
    const InputFileRead read = ReadInputFile(path, bytes);
    if (read == InputFileRead::OpenFailed) {
        ShowMessageBox(this, L"Failed to open file.", L"Load Gestures", MessageIcon::Warning);
        return;
    }
    // Loaded aside: a damaged file leaves the page's set as it was.
    GestureSet loaded(16);
    if (read != InputFileRead::Ok || !loaded.Load(bytes)) {
        ShowMessageBox(this, L"Failed to import data.", L"Load Gestures", MessageIcon::Warning);
        return;
    }
    m_gestures = loaded;
    m_dirty = false;
    RefreshCommandGestures();
    RebuildOverview();
}

void CPrefGestures::OnSave()
{
    const std::wstring path = PromptForInputFile(this, m_profile, false, IDS_SAVE_GESTURES, kFilter);
    if (path.empty())
        return;
    if (m_dirty)
        Retrain();
    std::vector<uint8_t> bytes;
    m_gestures.Save(bytes);
    if (!WriteInputFile(path, bytes))
        ShowMessageBox(this, L"Unable to open file.", L"Save Gestures", MessageIcon::Warning);
}

void CPrefGestures::OnDefault()
{
    m_enable->setChecked(DefaultAppSettings().GesturesEnable);
    std::vector<uint8_t> blob;
    LoadDefaultGestureBlob(blob);
    GestureSet loaded(16);
    if (!loaded.Load(blob))
        return;
    m_gestures = loaded;
    m_dirty = false;
    RefreshCommandGestures();
    RebuildOverview();
}

void CPrefGestures::Retrain()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_gestures.Train(kTrainingEpochs);
    QApplication::restoreOverrideCursor();
    m_dirty = false;
}

void CPrefGestures::OnOK()
{
    AppSettings& s = Settings();
    if (m_commands->currentIndex() >= 0)
        s.GesturesSetupRecentCmd = SelectedCommand();
    if (m_dirty)
        Retrain();
    m_gestures.Save(s.GesturesV2);
    s.GesturesEnable = m_enable->isChecked();
}
