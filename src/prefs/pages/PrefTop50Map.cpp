/*
 * Edits the raster map folder and two switches. The folder passes through m_folder, which starts
 * with the stored value and takes the field's text when the page is left, so GetBaseFolder can
 * report it before the settings change. The check boxes have no such copy and go straight between
 * the controls and the record.
 */
#include "prefs/pages/PrefTop50Map.h"

#include "app/settings/AppSettings.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CPrefTop50Map::CPrefTop50Map(AppSettings& copy) : CPrefPage(DialogId, L"Raster Map", copy), m_folder(copy.Top50Dir) {}

CPrefTop50Map::~CPrefTop50Map() = default;

void CPrefTop50Map::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_folderField = new QLineEdit(this);
    grid->addWidget(MakeLabel(QStringLiteral("Base &folder"), m_folderField), 0, 0);
    grid->addWidget(m_folderField, 0, 1);
    layout->addLayout(grid);
    m_tileGrid = new QCheckBox(QStringLiteral("Show tile grid"), this);
    m_autoSwitch = new QCheckBox(QStringLiteral("Map auto-switch"), this);
    NameButton(m_tileGrid);
    NameButton(m_autoSwitch);
    layout->addWidget(m_tileGrid);
    layout->addWidget(m_autoSwitch);
    auto* dgm = new QGroupBox(QStringLiteral("Digital ground model (DGM)"), this);
    auto* dgmLayout = new QVBoxLayout(dgm);
    auto* useBase = new QCheckBox(QStringLiteral("Use raster map base folder"), dgm);
    NameButton(useBase);
    // Ticked and disabled: it shows the user a fixed choice, and as no member keeps it, nothing is
    // loaded or saved for it.
    useBase->setChecked(true);
    useBase->setEnabled(false);
    dgmLayout->addWidget(useBase);
    layout->addWidget(dgm);
    layout->addStretch(1);
}

void CPrefTop50Map::OnInitDialog()
{
    m_folderField->setText(ToQString(m_folder));
    m_tileGrid->setChecked(Settings().Top50TileGrid);
    m_autoSwitch->setChecked(Settings().MapAutoSwitch);
}

bool CPrefTop50Map::OnKillActive()
{
    // Taken as typed; trailing blanks are removed in OnOK.
    m_folder = FromQString(m_folderField->text());
    return true;
}

void CPrefTop50Map::OnOK()
{
    // With "C:\maps" and two blanks after it, the last other character is at index 6, so erasing
    // starts at 7. For an empty or all-blank text the search gives npos, and npos + 1 wraps to 0,
    // which leaves an empty string.
    std::wstring folder = FromQString(m_folderField->text());
    // Only blanks: a folder name may end in other white space.
    folder.erase(folder.find_last_not_of(L' ') + 1);
    m_folder = folder;
    AppSettings& settings = Settings();
    settings.Top50Dir = folder;
    settings.Top50TileGrid = m_tileGrid->isChecked();
    settings.MapAutoSwitch = m_autoSwitch->isChecked();
}
