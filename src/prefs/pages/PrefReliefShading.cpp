/*
 * Edits the shading switches, three decimal values and a quality level. LoadFrom fills the
 * controls from a record, either the sheet's settings or the defaults, and SaveTo writes them
 * back. The three numbers take a detour: OnKillActive parses their text into m_values, and SaveTo
 * stores m_values rather than the text. OnKillActive therefore has to succeed before OnOK for
 * newly typed numbers to reach the record.
 */
#include "prefs/pages/PrefReliefShading.h"

#include "app/settings/AppSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Pointers to members let one loop serve all three numbers. The order must match ValueLabels, the
// m_fields rows and the initialiser of m_values: index 1, for example, is the azimuth in each of
// them.
double AppSettings::*const ValueFields[3] = {&AppSettings::ShadingZFactor, &AppSettings::ShadingAzimuth,
                                            &AppSettings::ShadingAltitude};
const char* const ValueLabels[3] = {"Z-factor [double]:", "Azimuth [deg]:", "Altitude angle [deg]:"};

} // namespace

CPrefReliefShading::CPrefReliefShading(AppSettings& copy)
    : CPrefPage(DialogId, L"Relief Shading", copy),
      m_values{copy.ShadingZFactor, copy.ShadingAzimuth, copy.ShadingAltitude}
{
}

CPrefReliefShading::~CPrefReliefShading() = default;

void CPrefReliefShading::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* note = new QLabel(QStringLiteral("Relief shading needs offline elevation sources (SRTM files on this "
                                           "computer). Set them up on the \"Elevation\" page."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    m_enable = new QCheckBox(QStringLiteral("Enable shading"), this);
    m_showMap = new QCheckBox(QStringLiteral("Show map"), this);
    NameButton(m_enable);
    NameButton(m_showMap);
    grid->addWidget(m_enable, 0, 0, 1, 2);
    grid->addWidget(m_showMap, 1, 0, 1, 2);
    // The number rows take grid rows 2 to 4, below the two check boxes, which leaves row 5 for the
    // slider.
    for (int i = 0; i < 3; ++i) {
        m_fields[i] = new QLineEdit(this);
        grid->addWidget(MakeLabel(QString::fromLatin1(ValueLabels[i]), m_fields[i]), 2 + i, 0);
        grid->addWidget(m_fields[i], 2 + i, 1);
    }
    m_quality = new QSlider(Qt::Horizontal, this);
    // With 9 levels the range is 0 to 8. The tick interval of 8 then marks just the two ends,
    // which the labels beside the slider explain.
    m_quality->setRange(0, QualityLevels - 1);
    m_quality->setTickPosition(QSlider::TicksBelow);
    m_quality->setTickInterval(QualityLevels - 1);
    m_quality->setPageStep(1);
    grid->addWidget(MakeLabel(QStringLiteral("Quality:"), m_quality), 5, 0);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(new QLabel(QStringLiteral("best (slow)"), this));
    sliderRow->addWidget(m_quality, 1);
    sliderRow->addWidget(new QLabel(QStringLiteral("worst (fast)"), this));
    grid->addLayout(sliderRow, 5, 1);
    layout->addLayout(grid);

    auto* defaults = new QPushButton(QStringLiteral("&Default"), this);
    NameButton(defaults);
    // Without this, Enter in a field of the dialog could press the button and replace the user's
    // input.
    defaults->setAutoDefault(false);
    // Changes the controls alone; the settings record keeps its values until OnOK.
    connect(defaults, &QPushButton::clicked, this, [this] { LoadFrom(DefaultAppSettings()); });
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(defaults);
    layout->addLayout(row);
    layout->addStretch(1);
}

void CPrefReliefShading::OnInitDialog() { LoadFrom(Settings()); }

void CPrefReliefShading::LoadFrom(const AppSettings& settings)
{
    m_enable->setChecked(settings.ShadingEnable);
    m_showMap->setChecked(settings.ShadingMapEnable);
    for (int i = 0; i < 3; ++i)
        m_fields[i]->setText(FormatDoubleField(settings.*ValueFields[i]));
    m_quality->setValue(settings.ShadingQuality);
}

bool CPrefReliefShading::OnKillActive()
{
    // Parsed into a local array first, so that m_values changes for all three numbers or for none.
    // If the second field is unreadable, the first one's new value is dropped too and the false
    // result reports the failure.
    double values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!ReadDouble(m_fields[i], values[i]))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        m_values[i] = values[i];
    return true;
}

void CPrefReliefShading::SaveTo(AppSettings& settings) const
{
    settings.ShadingEnable = m_enable->isChecked();
    settings.ShadingMapEnable = m_showMap->isChecked();
    // These come from the last accepted OnKillActive, or from the constructor if there was none,
    // while the check boxes and the slider are read live.
    for (int i = 0; i < 3; ++i)
        settings.*ValueFields[i] = m_values[i];
    settings.ShadingQuality = m_quality->value();
}

void CPrefReliefShading::OnOK() { SaveTo(Settings()); }
