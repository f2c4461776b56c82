/*
 * Converts one typed coordinate string into several output formats at once. The constructor builds
 * a format list and a read-only field per output, restores the last input and formats from the
 * profile, and calculates straight away if there was an input. Calculate parses the string once
 * and fills every output; it runs again when the user picks a format. SaveState stores
 * m_inputText, which is the input as of the last Calculate, so text typed after that is not kept.
 */
#include "dialogs/geocalc/DlgConversion.h"

#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "geo/calc/CoordinateParse.h"
#include "platform/qt/QtBridge.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr const wchar_t* kSection = L"Appearance\\DlgConversion";
constexpr const wchar_t* kInvalidPosition = L"Invalid position value.";

// List index i shows format table entry i + 1 (entry 0 is the user's own).
const LatLonFormat& FormatOfListIndex(int index) { return GetLatLonFormat(index + 1); }
// One less than the table because entry 0 is left out: a table of 10 entries gives list indices 0
// to 8, which stand for entries 1 to 9.
int ListSize() { return GetLatLonFormatCount() - 1; }

} // namespace

CDlgConversion::CDlgConversion(Profile& profile) : CGeoCalcPage(profile, QStringLiteral("Format"))
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Coordinate string (latitude, longitude)"), this), 0, 0, 1, 2);
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("1064"));
    grid->addWidget(m_input, 1, 0, 1, 2);
    const int listIds[kOutputs] = {1065, 1067, 1069};
    for (int i = 0; i < kOutputs; ++i) {
        m_format[i] = new QComboBox(this);
        m_format[i]->setObjectName(QString::number(listIds[i]));
        m_output[i] = new QLineEdit(this);
        // Each output field's name is one above that of its list, such as 1066 beside 1065.
        m_output[i]->setObjectName(QString::number(listIds[i] + 1));
        m_output[i]->setReadOnly(true);
        grid->addWidget(m_format[i], 2 + i, 0);
        grid->addWidget(m_output[i], 2 + i, 1);
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(5, 1);
    grid->addWidget(MakeCalculateButton(), 6, 1, Qt::AlignRight);

    // Opening: the stored input and formats; a format is found by its two
    // templates, so that a changed table falls back to the default.
    m_inputText = m_profile.GetProfileString(kSection, L"InStr", L"");
    for (int i = 0; i < kOutputs; ++i) {
        for (int k = 0; k < ListSize(); ++k)
            m_format[i]->addItem(ToQString(FormatOfListIndex(k).name));
        const std::wstring n = std::to_wstring(i + 1);
        // The fallback is a control character, which equals no printable template, so a missing
        // key leaves the default format chosen.
        const std::wstring lat = m_profile.GetProfileString(kSection, L"OutFormatLat" + n, L"\x1");
        const std::wstring lon = m_profile.GetProfileString(kSection, L"OutFormatLon" + n, L"\x1");
        int chosen = kDefaultFormat[i];
        for (int k = 0; k < ListSize(); ++k) {
            // Both templates have to match, and the first such entry wins.
            if (lat == FormatOfListIndex(k).latitudeFormat && lon == FormatOfListIndex(k).longitudeFormat) {
                chosen = k;
                break;
            }
        }
        m_format[i]->setCurrentIndex(chosen);
        // Qt emits activated only for a choice by the user, so the setCurrentIndex above never
        // starts a calculation.
        connect(m_format[i], qOverload<int>(&QComboBox::activated), this, [this]() { Calculate(); });
    }
    m_input->setText(ToQString(m_inputText));
    setFocusProxy(m_input);
    // With no stored input the outputs stay blank instead of being filled by a calculation.
    if (!m_inputText.empty())
        Calculate();
}

void CDlgConversion::Calculate()
{
    m_inputText = FromQString(m_input->text());
    ParsedPosition position;
    // position is used only when parsing succeeded; otherwise every output shows the invalid
    // position text.
    const bool ok = ParsePosition(m_inputText, position);
    for (int i = 0; i < kOutputs; ++i) {
        std::wstring text = kInvalidPosition;
        if (ok) {
            const LatLonFormat& format = FormatOfListIndex(m_format[i]->currentIndex());
            text = FormatLatLon(position.latitude, position.longitude, false, format.latitudeFormat,
                                format.longitudeFormat);
        }
        m_output[i]->setText(ToQString(text));
    }
}

// Stores the two templates of each format rather than its list index, so the choice is found again
// even if the table's order changes. The keys count from 1: output 0 is kept under OutFormatLat1
// and OutFormatLon1.
void CDlgConversion::SaveState()
{
    m_profile.WriteProfileString(kSection, L"InStr", m_inputText);
    for (int i = 0; i < kOutputs; ++i) {
        const LatLonFormat& format = FormatOfListIndex(m_format[i]->currentIndex());
        const std::wstring n = std::to_wstring(i + 1);
        m_profile.WriteProfileString(kSection, L"OutFormatLat" + n, format.latitudeFormat);
        m_profile.WriteProfileString(kSection, L"OutFormatLon" + n, format.longitudeFormat);
    }
}
