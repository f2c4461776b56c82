/*
 * Edits the elevation chart's waypoint switch and three proximity distances, and the increment
 * lists of four histograms. Values go from the settings record into the fields when the page
 * opens, are checked in OnKillActive and return to the record in OnOK. The distances pass through
 * m_values, which OnKillActive fills, so it has to run before OnOK for typed distances to be
 * stored. The histogram texts go straight from the combo boxes to the record. The two Default
 * buttons change fields only, so their effect is stored no earlier than OnOK.
 */
#include "prefs/pages/PrefDiagrams.h"

#include "app/settings/AppSettings.h"
#include "geo/calc/ZoneHistogram.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One index ties together the label, the message, the m_distance field and the m_values entry. A
// changed order here must be followed in OnInitDialog, OnOK and OnDefaultProximity.
const char* const DistanceLabels[3] = {"Waypoint proximity [m]", "Proximity clearance limit [m]",
                                       "Proximity labeling limit [m] (0: off)"};
const wchar_t* const DistanceMessages[3] = {L"Proximity must not be less than 0.",
                                            L"Proximity clearance limit must not be less than 0.",
                                            L"Proximity labeling limit must not be less than 0."};
const char* const HistogramLabels[CPrefDiagrams::HistogramCount] = {"Elevation gradient", "Heartbeat", "Cadence",
                                                                    "Power"};

} // namespace

// m_values starts with the record's distances, so an OnOK without an earlier OnKillActive writes
// them back unchanged.
CPrefDiagrams::CPrefDiagrams(AppSettings& copy)
    : CPrefPage(DialogId, L"Diagrams", copy), m_values{copy.ElevProximity, copy.ElevProximityLimit, copy.ElevProximityLabel}
{
}

CPrefDiagrams::~CPrefDiagrams() = default;

void CPrefDiagrams::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* proximity = new QGroupBox(QStringLiteral("Elevation chart"), this);
    auto* proximityLayout = new QGridLayout(proximity);
    m_showWaypoints = new QCheckBox(QStringLiteral("Show nearest waypoints (proximity)"), proximity);
    NameButton(m_showWaypoints);
    proximityLayout->addWidget(m_showWaypoints, 0, 0, 1, 2);
    for (int i = 0; i < 3; ++i) {
        m_distance[i] = new QLineEdit(proximity);
        proximityLayout->addWidget(MakeLabel(QString::fromLatin1(DistanceLabels[i]), m_distance[i]), 1 + i, 0);
        proximityLayout->addWidget(m_distance[i], 1 + i, 1);
    }
    auto* defaultProximity = new QPushButton(QStringLiteral("&Default"), proximity);
    NameButton(defaultProximity);
    defaultProximity->setAutoDefault(false);
    connect(defaultProximity, &QPushButton::clicked, this, &CPrefDiagrams::OnDefaultProximity);
    proximityLayout->addWidget(defaultProximity, 0, 2);
    layout->addWidget(proximity);

    auto* histograms = new QGroupBox(QStringLiteral("Histogram increments"), this);
    auto* histogramLayout = new QGridLayout(histograms);
    for (int i = 0; i < HistogramCount; ++i) {
        m_histogram[i] = new QComboBox(histograms);
        m_histogram[i]->setEditable(true);
        // Text confirmed with Enter stays in the edit line and does not join the presets in the
        // list.
        m_histogram[i]->setInsertPolicy(QComboBox::NoInsert);
        m_histogramLabel[i] = QString::fromLatin1(HistogramLabels[i]);
        histogramLayout->addWidget(MakeLabel(m_histogramLabel[i], m_histogram[i]), i, 0);
        histogramLayout->addWidget(m_histogram[i], i, 1);
    }
    auto* defaultHistograms = new QPushButton(QStringLiteral("D&efault"), histograms);
    NameButton(defaultHistograms);
    defaultHistograms->setAutoDefault(false);
    connect(defaultHistograms, &QPushButton::clicked, this, &CPrefDiagrams::OnDefaultHistograms);
    histogramLayout->addWidget(defaultHistograms, 0, 2);
    histogramLayout->setColumnStretch(1, 1);
    layout->addWidget(histograms);

    auto* speedLayout = new QGridLayout;
    m_moveSpeed = new QLineEdit(this);
    // For information only: the field takes no input, and OnOK does not store it.
    m_moveSpeed->setEnabled(false);
    speedLayout->addWidget(MakeLabel(QStringLiteral("Move/pause threshold [km/h]"), m_moveSpeed), 0, 0);
    speedLayout->addWidget(m_moveSpeed, 0, 1);
    layout->addLayout(speedLayout);
    layout->addStretch(1);
}

void CPrefDiagrams::OnInitDialog()
{
    const AppSettings& s = Settings();
    m_showWaypoints->setChecked(s.ElevShowWaypoints);
    const double distances[3] = {s.ElevProximity, s.ElevProximityLimit, s.ElevProximityLabel};
    for (int i = 0; i < 3; ++i)
        m_distance[i]->setText(FormatDoubleField(distances[i]));
    // The factor turns metres per second into the km/h of the label: 0.5 gives 1.8.
    m_moveSpeed->setText(FormatDoubleField(s.MovingSpeedLimit * 3.6));
    FillHistogramCombo(m_histogram[0], {0, 1, 2}, s.RegEntryElevHistogramInc);
    FillHistogramCombo(m_histogram[1], {3, 4}, s.RegEntryBpmHistogramInc);
    FillHistogramCombo(m_histogram[2], {5, 6}, s.RegEntryCadHistogramInc);
    FillHistogramCombo(m_histogram[3], {7}, s.RegEntryPowerHistogramInc);
}

void CPrefDiagrams::FillHistogramCombo(QComboBox* combo, std::initializer_list<int> presets,
                                       const std::wstring& setting)
{
    for (int preset : presets) {
        ZoneHistogram histogram;
        if (histogram.SetPreset(preset) > 0)
            combo->addItem(ToQString(histogram.FormatLimits()));
    }
    // Parsing only tests the setting here; its text is shown as it stands, even when it equals no
    // preset. The fallback index is -1 when no preset was added, which selects nothing.
    ZoneHistogram current;
    if (current.ParseLimits(setting) > 0)
        combo->setEditText(ToQString(setting));
    else
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}

bool CPrefDiagrams::CheckHistogramCombo(QComboBox* combo)
{
    ZoneHistogram histogram;
    if (histogram.ParseLimits(FromQString(combo->currentText())) > 0)
        return true;
    // The caller passes only the widget, so its label is found by comparing pointers. A combo that
    // is not in m_histogram would get an empty name in the message.
    int index = 0;
    while (index < HistogramCount && m_histogram[index] != combo)
        ++index;
    const QString label = index < HistogramCount ? m_histogramLabel[index] : QString();
    return Refuse(combo, FromQString(QStringLiteral("Invalid syntax in histogram increments of '%1'.").arg(label)));
}

bool CPrefDiagrams::OnKillActive()
{
    // The numbers go into a local array first, so a refusal at a later field leaves m_values as it
    // was.
    double values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (!ReadDouble(m_distance[i], values[i]))
            return false;
    }
    // Signs are checked after the three fields have been read: with -1 in the first and letters in
    // the second, the user is sent to the second field first.
    for (int i = 0; i < 3; ++i) {
        if (values[i] < 0.0)
            return Refuse(m_distance[i], DistanceMessages[i]);
    }
    for (QComboBox* combo : m_histogram) {
        if (!CheckHistogramCombo(combo))
            return false;
    }
    for (int i = 0; i < 3; ++i)
        m_values[i] = values[i];
    return true;
}

void CPrefDiagrams::OnOK()
{
    AppSettings& s = Settings();
    s.ElevShowWaypoints = m_showWaypoints->isChecked();
    s.ElevProximity = m_values[0];
    s.ElevProximityLimit = m_values[1];
    s.ElevProximityLabel = m_values[2];
    // The texts were accepted by CheckHistogramCombo and are stored as typed, not reformatted.
    s.RegEntryElevHistogramInc = FromQString(m_histogram[0]->currentText());
    s.RegEntryBpmHistogramInc = FromQString(m_histogram[1]->currentText());
    s.RegEntryCadHistogramInc = FromQString(m_histogram[2]->currentText());
    s.RegEntryPowerHistogramInc = FromQString(m_histogram[3]->currentText());
}

void CPrefDiagrams::OnDefaultProximity()
{
    const AppSettings& d = DefaultAppSettings();
    m_showWaypoints->setChecked(d.ElevShowWaypoints);
    const double distances[3] = {d.ElevProximity, d.ElevProximityLimit, d.ElevProximityLabel};
    // The cast drops decimals, so a default of 50.7 would appear as 50.
    for (int i = 0; i < 3; ++i)
        m_distance[i]->setText(QString::number(static_cast<long long>(distances[i])));
}

void CPrefDiagrams::OnDefaultHistograms()
{
    // Selecting the entry also replaces typed text in the edit line, even when index 0 was already
    // current.
    for (QComboBox* combo : m_histogram)
        combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
}
