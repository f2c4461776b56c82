/*
 * Edits what is printed and how: map, elevation and diagram options, the tiling of the map, the
 * page margins and the footer. Tables of member pointers tie the boxes and margin fields to their
 * settings by index, so LoadFrom and OnOK can loop over them. LoadFrom fills the page from the
 * settings copy or from the defaults, and OnOK writes the entries back after turning unusable
 * numbers into valid ones.
 */
#include "prefs/pages/PrefPrinting.h"

#include "app/settings/AppSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The check boxes and the settings they stand for.
bool AppSettings::*const CheckFields[8] = {
    &AppSettings::PrintMapEnable,       &AppSettings::PrintMapPreserveAspectRatio,
    &AppSettings::PrintElevEnable,      &AppSettings::PrintElevPreserveRange,
    &AppSettings::PrintElevPreserveAspectRatio, &AppSettings::PrintDiagramsEnable,
    &AppSettings::PrintDiagramsPreserveRange,   &AppSettings::PrintDiagramsPreserveAspectRatio,
};
// Left, top, right, bottom: MarginNames, the side labels in CreateControls and m_margins use the
// same order, so a change to one has to be made in all.
int AppSettings::*const MarginFields[4] = {
    &AppSettings::PrintMarginMillimeterLeft, &AppSettings::PrintMarginMillimeterTop,
    &AppSettings::PrintMarginMillimeterRight, &AppSettings::PrintMarginMillimeterBottom};
const char* const MarginNames[4] = {"Left margin [mm]", "Top margin [mm]", "Right margin [mm]",
                                    "Bottom margin [mm]"};

// Empty text, text that is not a whole number and a number too large for an int all give 0. So "
// 12 " reads as 12, but "2.5" as 0.
int ReadWhole(const QLineEdit* field)
{
    bool ok = false;
    const int value = field->text().trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace

CPrefPrinting::CPrefPrinting(AppSettings& copy) : CPrefPage(DialogId, L"Printing", copy) {}

CPrefPrinting::~CPrefPrinting() = default;

void CPrefPrinting::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    // One validator serves the four margin fields. It lets digits through but no sign, so a
    // negative margin cannot be typed, while an empty field is still accepted.
    auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this);

    auto* map = new QGroupBox(QStringLiteral("Map"), this);
    auto* mapLayout = new QGridLayout(map);
    // The index of a box must match its setting in CheckFields: 0 and 1 belong to the map, 2 to 4
    // to elevation, 5 to 7 to diagrams.
    m_checks[0] = new QCheckBox(QStringLiteral("Enable map printing"), map);
    m_checks[1] = new QCheckBox(QStringLiteral("Preserve aspect ratio"), map);
    mapLayout->addWidget(m_checks[0], 0, 0, 1, 3);
    mapLayout->addWidget(m_checks[1], 1, 0, 1, 3);
    auto* tilingLabel = new QLabel(QStringLiteral("Tiling to multiple pages [X,Y]:"), map);
    mapLayout->addWidget(tilingLabel, 2, 0);
    for (int i = 0; i < 2; ++i) {
        // These fields have no validator, so other text can be typed here; GetTiles turns it into
        // a usable count.
        m_tiles[i] = new QLineEdit(map);
        NameControl(m_tiles[i], QStringLiteral("Tiling to multiple pages ") + QLatin1Char(i == 0 ? 'X' : 'Y'));
        mapLayout->addWidget(m_tiles[i], 2, 1 + i);
    }
    tilingLabel->setBuddy(m_tiles[0]);
    layout->addWidget(map);

    auto* elevation = new QGroupBox(QStringLiteral("Elevation"), this);
    auto* elevationLayout = new QVBoxLayout(elevation);
    m_checks[2] = new QCheckBox(QStringLiteral("Enable elevation printing"), elevation);
    m_checks[3] = new QCheckBox(QStringLiteral("Preserve scaling"), elevation);
    m_checks[4] = new QCheckBox(QStringLiteral("Preserve aspect ratio"), elevation);
    for (int i = 2; i <= 4; ++i)
        elevationLayout->addWidget(m_checks[i]);
    layout->addWidget(elevation);

    auto* diagrams = new QGroupBox(QStringLiteral("Diagrams"), this);
    auto* diagramsLayout = new QVBoxLayout(diagrams);
    m_checks[5] = new QCheckBox(QStringLiteral("Enable diagram printing"), diagrams);
    m_checks[6] = new QCheckBox(QStringLiteral("Preserve scaling"), diagrams);
    m_checks[7] = new QCheckBox(QStringLiteral("Preserve aspect ratio"), diagrams);
    for (int i = 5; i <= 7; ++i)
        diagramsLayout->addWidget(m_checks[i]);
    layout->addWidget(diagrams);
    for (QCheckBox* box : m_checks)
        NameButton(box);

    auto* page = new QGroupBox(QStringLiteral("&Page margins [mm]"), this);
    auto* pageLayout = new QGridLayout(page);
    const char* sides[4] = {"Left:", "Top:", "Right:", "Bottom:"};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QLineEdit(page);
        m_margins[i]->setValidator(digits);
        // Two sides share a row, each with a label and a field. For i = 3, the bottom margin, the
        // label goes to row 3 / 2 = 1, column 2 * 1 = 2, and the field to column 3.
        pageLayout->addWidget(MakeLabel(QString::fromLatin1(sides[i]), m_margins[i]), i / 2, 2 * (i % 2));
        NameControl(m_margins[i], QString::fromLatin1(MarginNames[i]));
        pageLayout->addWidget(m_margins[i], i / 2, 2 * (i % 2) + 1);
    }
    m_footer = new QCheckBox(QStringLiteral("Print &footer"), page);
    NameButton(m_footer);
    // The margins fill rows 0 and 1, so the footer box takes row 2 across all four columns.
    pageLayout->addWidget(m_footer, 2, 0, 1, 4);
    layout->addWidget(page);

    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    NameButton(defaults);
    defaults->setAutoDefault(false);
    // Only the controls take the defaults; the settings copy keeps its values until OnOK.
    connect(defaults, &QPushButton::clicked, this, [this] { LoadFrom(DefaultAppSettings()); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(defaults);
    layout->addLayout(row);
    layout->addStretch(1);
}

void CPrefPrinting::OnInitDialog() { LoadFrom(Settings()); }

// Fills the controls from the record it is given and does not change that record.
void CPrefPrinting::LoadFrom(const AppSettings& settings)
{
    for (int i = 0; i < 8; ++i)
        m_checks[i]->setChecked(settings.*CheckFields[i]);
    SetTiles(settings.PrintMapTilesX, settings.PrintMapTilesY);
    for (int i = 0; i < 4; ++i)
        m_margins[i]->setText(QString::number(settings.*MarginFields[i]));
    m_footer->setChecked(settings.PrintFooter);
}

void CPrefPrinting::GetTiles(int& x, int& y) const
{
    // At least one page is needed in each direction, so an empty field, "0" and "-3" all count as
    // 1.
    x = std::max(1, ReadWhole(m_tiles[0]));
    y = std::max(1, ReadWhole(m_tiles[1]));
}

void CPrefPrinting::SetTiles(int x, int y)
{
    // The same lower limit applies on the way in, so a stored count of 0 is shown as 1.
    m_tiles[0]->setText(QString::number(std::max(1, x)));
    m_tiles[1]->setText(QString::number(std::max(1, y)));
}

void CPrefPrinting::OnOK()
{
    AppSettings& s = Settings();
    for (int i = 0; i < 8; ++i)
        s.*CheckFields[i] = m_checks[i]->isChecked();
    int x = 1;
    int y = 1;
    GetTiles(x, y);
    s.PrintMapTilesX = x;
    s.PrintMapTilesY = y;
    // Puts the counts back into the fields, so the page shows what was saved: "abc" turns into 1.
    SetTiles(x, y);
    // Unlike the tiles, margins have no lower limit of 1: an emptied field is saved as 0.
    for (int i = 0; i < 4; ++i)
        s.*MarginFields[i] = ReadWhole(m_margins[i]);
    s.PrintFooter = m_footer->isChecked();
}
