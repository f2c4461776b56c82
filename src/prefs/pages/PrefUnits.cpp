/*
 * Edits the unit system and two text templates for coordinates, and shows their effect on fixed
 * sample places. Choosing a ready-made format copies its templates into the two fields; from then
 * on the fields are what counts, for the preview as well as for OnOK. Edits of the fields or the
 * swap box call UpdatePreview through their signals. Code that sets several of them blocks these
 * signals and updates the preview once at the end.
 */
#include "prefs/pages/PrefUnits.h"

#include "app/settings/AppSettings.h"
#include "controls/qt/DlgInfo.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

struct PreviewPlace {
    const char* name;
    const wchar_t* sample;
};

// The samples are parsed again for each preview, so they must stay in a form that ParsePosition
// reads.
constexpr PreviewPlace PreviewPlaces[CPrefUnits::PreviewRows] = {
    {"Berlin, World Clock", L"52 31 19 N, 13 24 47 E"},
    {"New York, Time Square", L"40 45 21 N, 73 59 11 W"},
    {"South Africa, Cape of Good Hope", L"34 21 26 S, 18 28 25 E"},
    {"Chile, Cape Horn", L"55 58 44 S, 67 16 19 W"},
    {"Geographic North Pole", L"90 00 00 N, 00 00 00 E"},
    {"Geographic South Pole", L"90 00 00 S, 00 00 00 E"},
};

// The part of the text between its first and its second empty line.
std::wstring PlaceholderPart(const std::wstring& text)
{
    // Carriage returns are dropped first, so that an empty line is two adjacent line feeds
    // whichever line ending the text uses.
    std::wstring normal;
    for (wchar_t c : text) {
        if (c != L'\r')
            normal += c;
    }
    const std::size_t first = normal.find(L"\n\n");
    // A text without an empty line is returned whole.
    if (first == std::wstring::npos)
        return normal;
    const std::size_t start = first + 2;
    const std::size_t second = normal.find(L"\n\n", start);
    // In "Intro\n\nA\nB\n\nEnd" the first gap is at 5, so the part starts at 7; the second gap is
    // at 10, and the 3 characters "A\nB" are returned. Without a second gap the part runs to the
    // end.
    return normal.substr(start, second == std::wstring::npos ? std::wstring::npos : second - start);
}

} // namespace

CPrefUnits::CPrefUnits(AppSettings& copy) : CPrefPage(DialogId, L"Units", copy) {}

CPrefUnits::~CPrefUnits() = default;

void CPrefUnits::CreateControls()
{
    auto* layout = new QGridLayout(this);
    m_measurement = new QComboBox(this);
    layout->addWidget(MakeLabel(QStringLiteral("&Measurement"), m_measurement), 0, 0);
    layout->addWidget(m_measurement, 0, 1, 1, 2);
    m_formats = new QComboBox(this);
    layout->addWidget(MakeLabel(QStringLiteral("&Latitude/longitude format"), m_formats), 1, 0);
    layout->addWidget(m_formats, 1, 1, 1, 2);
    m_lat = new QLineEdit(this);
    layout->addWidget(MakeLabel(QStringLiteral("Latitude template:"), m_lat), 2, 0);
    layout->addWidget(m_lat, 2, 1, 1, 2);
    m_lon = new QLineEdit(this);
    layout->addWidget(MakeLabel(QStringLiteral("Longitude template:"), m_lon), 3, 0);
    layout->addWidget(m_lon, 3, 1, 1, 2);
    m_swap = new QCheckBox(QStringLiteral("&Swap latitude/longitude order"), this);
    NameButton(m_swap);
    layout->addWidget(m_swap, 4, 0, 1, 3);
    m_placeholders = new QLabel(this);
    m_placeholders->setTextFormat(Qt::PlainText);
    m_placeholders->setWordWrap(true);
    NameControl(m_placeholders, QStringLiteral("Placeholders"));
    layout->addWidget(m_placeholders, 5, 0, 1, 3);
    m_preview = new QTreeWidget(this);
    m_preview->setColumnCount(2);
    m_preview->setHeaderLabels({QString(), QString()});
    m_preview->setRootIsDecorated(false);
    m_preview->setSelectionBehavior(QAbstractItemView::SelectRows);
    NameControl(m_preview, QStringLiteral("Preview"));
    layout->addWidget(m_preview, 6, 0, 1, 3);
    layout->setRowStretch(6, 1);

    // The activated signal comes from a choice by the user, not from setCurrentIndex. Filling the
    // list in OnInitDialog therefore cannot overwrite the stored templates.
    connect(m_formats, &QComboBox::activated, this, &CPrefUnits::OnFormatChosen);
    connect(m_lat, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(m_lon, &QLineEdit::textChanged, this, [this] { UpdatePreview(); });
    connect(m_swap, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
}

void CPrefUnits::OnInitDialog()
{
    const AppSettings& s = Settings();
    // Each setter below would otherwise refresh the preview while the other controls still lack
    // their values.
    const QSignalBlocker blockLat(m_lat);
    const QSignalBlocker blockLon(m_lon);
    const QSignalBlocker blockSwap(m_swap);
    m_lat->setText(ToQString(s.UnitsLatFormat));
    m_lon->setText(ToQString(s.UnitsLonFormat));
    m_swap->setChecked(s.UnitsSwapLatLon);

    std::wstring text;
    if (LoadTextResource(text, 221))
        m_placeholders->setText(ToQString(PlaceholderPart(text)).trimmed());

    m_measurement->addItems({QStringLiteral("metric system - kilometer(km) \u00b7 meter(m)"),
                             QStringLiteral("imperial system - mile(mi) \u00b7 yard(yd) \u00b7 foot(ft)")});
    // The list index is the stored value: 1 is imperial, and anything else is shown as metric.
    m_measurement->setCurrentIndex(s.SystemOfMeasurement == 1 ? 1 : 0);

    // Entry 0 stands for "no match" too, so templates that the user wrote freely select it. The
    // others match if both templates are equal; should several do so, the last one wins.
    int match = 0;
    for (int i = 0; i < GetLatLonFormatCount(); ++i) {
        const LatLonFormat& format = GetLatLonFormat(i);
        m_formats->addItem(QString::fromWCharArray(format.name));
        if (i > 0 && s.UnitsLatFormat == format.latitudeFormat && s.UnitsLonFormat == format.longitudeFormat)
            match = i;
    }
    m_formats->setCurrentIndex(match);

    // The rows must exist before UpdatePreview, which fills column 1 of existing items and adds
    // none.
    for (const PreviewPlace& place : PreviewPlaces)
        new QTreeWidgetItem(m_preview, {QString::fromLatin1(place.name), QString()});
    UpdatePreview();
}

void CPrefUnits::OnFormatChosen(int index)
{
    const LatLonFormat& format = GetLatLonFormat(index);
    // Without the blockers the first setText would draw a preview that mixes the new latitude
    // template with the old longitude template.
    const QSignalBlocker blockLat(m_lat);
    const QSignalBlocker blockLon(m_lon);
    m_lat->setText(QString::fromWCharArray(format.latitudeFormat));
    m_lon->setText(QString::fromWCharArray(format.longitudeFormat));
    UpdatePreview();
}

void CPrefUnits::UpdatePreview()
{
    if (m_preview == nullptr)
        return;
    const std::wstring lat = FromQString(m_lat->text());
    const std::wstring lon = FromQString(m_lon->text());
    const bool swap = m_swap->isChecked();
    // The second limit makes a call before the rows are added harmless: the loop simply does not
    // run.
    for (int row = 0; row < PreviewRows && row < m_preview->topLevelItemCount(); ++row) {
        ParsedPosition position;
        ParsePosition(PreviewPlaces[row].sample, position);
        m_preview->topLevelItem(row)->setText(
            1, ToQString(FormatLatLon(position.latitude, position.longitude, swap, lat, lon)));
    }
    m_preview->resizeColumnToContents(0);
    m_preview->resizeColumnToContents(1);
}

void CPrefUnits::OnOK()
{
    AppSettings& s = Settings();
    s.UnitsLatFormat = FromQString(m_lat->text());
    s.UnitsLonFormat = FromQString(m_lon->text());
    s.UnitsSwapLatLon = m_swap->isChecked();
    // A list without a selection has index -1, which is stored as 0, metric.
    s.SystemOfMeasurement = m_measurement->currentIndex() >= 0 ? m_measurement->currentIndex() : 0;
}
