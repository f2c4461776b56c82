/*
 * Builds the settings page for map download and calibration and moves values between its controls
 * and the settings. CreateControls must have made the widgets before LoadFrom runs, as LoadFrom
 * writes straight through the member pointers. The stored settings and the defaults both pass
 * through LoadFrom, and edits stay in the controls until OnOK copies them back. Server rows hold
 * title and URL in item data; FillServerList parses the setting text into rows and
 * GetServerListText rebuilds the text from them, so the list widget itself is the working copy
 * while the page is open.
 */
#include "prefs/pages/PrefCalibration.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/UpDownListBox.h"
#include "dialogs/raster/DlgServerNameEdit.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace {

// The roles of a row's own copy of its server.
constexpr int TitleRole = Qt::UserRole;
// Kept apart from the visible text, because "title - url" cannot be split again reliably: a title
// may contain " - " itself.
constexpr int UrlRole = Qt::UserRole + 1;

} // namespace

CPrefCalibration::CPrefCalibration(AppSettings& copy) : CPrefPage(DialogId, L"Calibration/Download", copy) {}

CPrefCalibration::~CPrefCalibration() = default;

void CPrefCalibration::CreateControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* download = new QGroupBox(QStringLiteral("Map download"), this);
    auto* grid = new QGridLayout(download);
    m_tileLimit = new QSpinBox(download);
    // QSpinBox stops at 99 unless told otherwise, which would cut a larger stored limit down on
    // load and save the cut value on OK.
    m_tileLimit->setRange(0, INT_MAX);
    grid->addWidget(MakeLabel(QStringLiteral("Fair use policy [tiles] (0: no limit):"), m_tileLimit), 0, 0);
    grid->addWidget(m_tileLimit, 0, 1);
    m_reduceColors = new QCheckBox(QStringLiteral("Reduce color depth to 256 colors (saves disk space)"), download);
    m_gotoMap = new QCheckBox(QStringLiteral("Select map after download"), download);
    m_calibrate = new QCheckBox(QStringLiteral("Ask for calibration after map download"), download);
    grid->addWidget(m_reduceColors, 1, 0, 1, 2);
    grid->addWidget(m_gotoMap, 2, 0, 1, 2);
    grid->addWidget(m_calibrate, 3, 0, 1, 2);
    m_servers = new CUpDownListBox(download);
    grid->addWidget(MakeLabel(QStringLiteral("&Servers"), m_servers), 4, 0, 1, 2);
    grid->addWidget(m_servers, 5, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    auto* edit = new QPushButton(QStringLiteral("&Edit"), download);
    auto* add = new QPushButton(QStringLiteral("&Add"), download);
    auto* remove = new QPushButton(QStringLiteral("&Remove"), download);
    buttons->addStretch(1);
    for (QPushButton* button : {edit, add, remove})
        buttons->addWidget(button);
    grid->addLayout(buttons, 6, 0, 1, 2);
    layout->addWidget(download);

    auto* calibration = new QGroupBox(QStringLiteral("Calibration"), this);
    auto* calibrationLayout = new QGridLayout(calibration);
    m_quantization = new QCheckBox(QStringLiteral("Allow user to reduce color depth"), calibration);
    m_noOverwrite = new QCheckBox(
        QStringLiteral("Save color-reduced map to separate file name (append color count)"), calibration);
    m_calibGotoMap = new QCheckBox(QStringLiteral("Select map after calibration"), calibration);
    calibrationLayout->addWidget(m_quantization, 0, 0, 1, 2);
    calibrationLayout->addWidget(m_noOverwrite, 1, 0, 1, 2);
    calibrationLayout->addWidget(m_calibGotoMap, 2, 0, 1, 2);
    m_tmpDir = new QLineEdit(calibration);
    calibrationLayout->addWidget(MakeLabel(QStringLiteral("Temp file directory (empty for default path)"), m_tmpDir),
                                 3, 0);
    calibrationLayout->addWidget(m_tmpDir, 3, 1);
    layout->addWidget(calibration);

    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(defaults);
    layout->addLayout(bottom);
    layout->addStretch(1);

    for (QCheckBox* box : {m_reduceColors, m_gotoMap, m_calibrate, m_quantization, m_noOverwrite, m_calibGotoMap})
        NameButton(box);
    for (QPushButton* button : {edit, add, remove, defaults}) {
        NameButton(button);
        // Qt makes push buttons in a dialog auto-default, so without this Enter could press one of
        // them instead of the dialog's own default button.
        button->setAutoDefault(false);
    }
    m_servers->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(m_servers, &QListWidget::itemDoubleClicked, this, [this] { OnEdit(); });
    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(defaults, &QPushButton::clicked, this, [this] { LoadFrom(DefaultAppSettings()); });
}

void CPrefCalibration::OnInitDialog() { LoadFrom(Settings()); }

void CPrefCalibration::LoadFrom(const AppSettings& settings)
{
    m_tileLimit->setValue(std::max(0, settings.DownloadFairUseTileLimit));
    m_reduceColors->setChecked(settings.DownloadBitsPerPixel != 0);
    m_gotoMap->setChecked(settings.DownloadGotoMap);
    m_calibrate->setChecked(settings.DownloadCalibrate);
    m_quantization->setChecked(settings.CalibQuantizationEnable);
    m_noOverwrite->setChecked(settings.CalibQuantizationNoOverwrite);
    m_calibGotoMap->setChecked(settings.CalibGotoMap);
    m_tmpDir->setText(ToQString(settings.CalibQuantizationTmpDir));
    FillServerList(settings.DownloadServers);
}

int CPrefCalibration::InsertServerItem(const DownloadServer& server, int index)
{
    auto* item = new QListWidgetItem(ToQString(server.title + L" - " + server.url));
    item->setData(TitleRole, ToQString(server.title));
    item->setData(UrlRole, ToQString(server.url));
    // With 3 rows, -1 and 7 both become 3, one past the last row, while 0 to 3 are used as given.
    // The returned row is therefore the real position, which OnAdd selects.
    const int row = index < 0 || index > m_servers->count() ? m_servers->count() : index;
    m_servers->insertItem(row, item);
    return row;
}

DownloadServer CPrefCalibration::ServerAt(int row) const
{
    DownloadServer server;
    if (const QListWidgetItem* item = m_servers->item(row)) {
        server.title = FromQString(item->data(TitleRole).toString());
        server.url = FromQString(item->data(UrlRole).toString());
    }
    return server;
}

void CPrefCalibration::ClearServerList() { m_servers->clear(); }

void CPrefCalibration::FillServerList(const std::wstring& text)
{
    // LoadFrom can run again on the same page through Default, so the old rows must go first or
    // the servers would be listed twice.
    ClearServerList();
    DownloadServerList list;
    if (!list.Parse(text.c_str()))
        return;
    for (std::size_t i = 0; i < list.GetCount(); ++i)
        InsertServerItem(list.GetAt(i), -1);
}

std::wstring CPrefCalibration::GetServerListText() const
{
    DownloadServerList list;
    for (int row = 0; row < m_servers->count(); ++row)
        list.Add(ServerAt(row));
    return list.Serialize();
}

void CPrefCalibration::OnAdd()
{
    CDlgServerNameEdit dialog(this, Settings(), L"New Download Server");
    if (dialog.exec() != QDialog::Accepted)
        return;
    const int row = InsertServerItem(dialog.GetEntry(), -1);
    m_servers->setCurrentRow(row);
}

void CPrefCalibration::OnEdit()
{
    const int row = m_servers->currentRow();
    // A current row can exist without being selected, as after OnEdit clears the selection, so
    // both are checked before a server is opened.
    if (row < 0 || m_servers->currentItem() == nullptr || !m_servers->currentItem()->isSelected())
        return;
    const DownloadServer server = ServerAt(row);
    // The dialog is given the address of server, a local copy declared first so that it outlives
    // the dialog; the row stays untouched if the dialog is cancelled.
    CDlgServerNameEdit dialog(this, Settings(), L"Edit Download Server", &server);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The edited server goes in as a new row before the old one is removed, so two rows exist for
    // a moment; painting is off to hide that.
    m_servers->setUpdatesEnabled(false);
    InsertServerItem(dialog.GetEntry(), row);
    // The insertion pushed the old row down by one: editing row 2 puts the new item at 2 and the
    // old one at 3. takeItem hands ownership to the caller, hence the delete.
    delete m_servers->takeItem(row + 1);
    m_servers->clearSelection();
    m_servers->setUpdatesEnabled(true);
}

void CPrefCalibration::OnRemove()
{
    const int row = m_servers->currentRow();
    if (row < 0 || m_servers->currentItem() == nullptr || !m_servers->currentItem()->isSelected())
        return;
    delete m_servers->takeItem(row);
    const int count = m_servers->count();
    if (count == 0)
        return;
    // Selects the server that moved into the gap, or the new last one: removing row 2 of 3 leaves
    // 2 rows, and min(2, 1) picks row 1. Remove can thus be pressed repeatedly.
    m_servers->setCurrentRow(std::min(row, count - 1));
}

void CPrefCalibration::OnOK()
{
    AppSettings& settings = Settings();
    settings.DownloadFairUseTileLimit = m_tileLimit->value();
    // 8 bits are the 256 colors of the check box. LoadFrom ticks the box for any nonzero depth, so
    // a stored 4 becomes 8 here.
    settings.DownloadBitsPerPixel = m_reduceColors->isChecked() ? 8 : 0;
    settings.DownloadGotoMap = m_gotoMap->isChecked();
    settings.DownloadCalibrate = m_calibrate->isChecked();
    settings.DownloadServers = GetServerListText();
    settings.CalibQuantizationEnable = m_quantization->isChecked();
    settings.CalibQuantizationNoOverwrite = m_noOverwrite->isChecked();
    settings.CalibGotoMap = m_calibGotoMap->isChecked();
    settings.CalibQuantizationTmpDir = FromQString(m_tmpDir->text());
}
