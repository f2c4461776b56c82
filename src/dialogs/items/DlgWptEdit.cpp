/*
 * Edits one waypoint, or a chosen set of fields meant for several, as text and list choices.
 * CreateControls builds one row per field, OnInitDialog adapts the rows to the single or multiple
 * mode, and Fill shows the record while remembering each text in m_shown. On OK, accept assembles
 * a new point row by row: disabled rows are copied from the record, enabled ones are parsed by
 * ReadField, and the first refusal keeps the dialog open with the record unchanged. The row number
 * ties together the controls, labels, checks, shown texts and field bits.
 */
#include "dialogs/items/DlgWptEdit.h"

#include "controls/core/HelpRequest.h"
#include "controls/core/TimeText.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "devices/tables/GarminTables.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "geo/model/Waypoint.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include <charconv>
#include <cmath>
#include <string>
#include <utility>

namespace {

// Feet per metre: elevations are shown in the short unit of the system.
constexpr double FeetPerMetre = 3.2808398950131235;

// The order is binding: it indexes the control arrays and the label and name tables, and its bits
// are handed to AssignFields and tested against the allowed mask.
enum Row { NameRow, CommentRow, PositionRow, ElevationRow, SymbolRow, DisplayModeRow, TimeRow, HeartRateRow,
           CadenceRow, PowerRow, TemperatureRow };

// Row 3, the elevation, gives bit 0x8.
constexpr unsigned RowBit(int row) { return 1u << row; }

// The first characters that form a number, the way a C "%lf" scan starts:
// leading blanks, then the longest number; anything after it is ignored.
// Values that are not finite are refused, so no point gets NaN or infinity.
bool ReadLeadingDouble(const std::wstring& text, double& value)
{
    std::string ascii;
    // Characters outside ASCII become '?', which ends the number, so the scan sees one byte per
    // character.
    for (wchar_t c : text)
        ascii.push_back(c > 0 && c < 128 ? static_cast<char>(c) : '?');
    std::size_t at = ascii.find_first_not_of(" \t\r\n");
    if (at == std::string::npos)
        return false;
    // from_chars accepts a minus sign but no plus sign, so the plus is skipped by hand.
    if (ascii[at] == '+')
        ++at;
    const char* first = ascii.data() + at;
    const char* last = ascii.data() + ascii.size();
    // from_chars ignores the locale: the decimal sign is a point, and "12,5" reads as 12. It also
    // accepts "inf" and "nan", hence the test for finite values below.
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end != first && std::isfinite(value);
}

// Leading blanks, an optional plus sign, then decimal digits ("%u").
bool ReadLeadingUnsigned(const std::wstring& text, unsigned& value)
{
    std::size_t at = text.find_first_not_of(L" \t\r\n");
    if (at == std::wstring::npos)
        return false;
    if (text[at] == L'+')
        ++at;
    unsigned long long number = 0;
    const std::size_t start = at;
    while (at < text.size() && text[at] >= L'0' && text[at] <= L'9') {
        // Capping at 0xFFFFFFFF on every digit keeps a very long input from wrapping round to a
        // small number that would pass the callers' range checks.
        number = std::min<unsigned long long>(number * 10 + static_cast<unsigned>(text[at] - L'0'), 0xFFFFFFFFull);
        ++at;
    }
    value = static_cast<unsigned>(number);
    // At least one digit is required, so "-5" and "abc" fail while "12 W" gives 12.
    return at > start;
}

// QString::number writes a decimal point whatever the locale, which is the form ReadLeadingDouble
// reads.
std::wstring OneDecimal(double value) { return FromQString(QString::number(value, 'f', 1)); }

std::wstring WithoutCarriageReturns(const std::wstring& text)
{
    std::wstring out;
    out.reserve(text.size());
    for (wchar_t c : text) {
        if (c != L'\r')
            out.push_back(c);
    }
    return out;
}

} // namespace

// The icons are cut from the strip once, on the first call, and shared by all later dialogs. If
// the image can't be loaded the vector stays empty, and Fill then lists the symbols by name alone.
const std::vector<QIcon>& CDlgWptEdit::SymbolIcons()
{
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> out;
        QImage strip(QStringLiteral(":/symbols/strip.png"));
        if (strip.isNull() || strip.height() <= 0)
            return out;
        strip = strip.convertToFormat(QImage::Format_ARGB32);
        // The symbols are square and lie side by side, so the strip's height is also the width of
        // one: a strip 16 high and 160 wide would yield 10 icons.
        const int size = strip.height();
        for (int y = 0; y < strip.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(strip.scanLine(y));
            for (int x = 0; x < strip.width(); ++x) {
                // Magenta marks the background; the alpha byte is left out of the comparison and
                // the pixel becomes fully transparent. This needs the 32-bit format set above.
                if ((line[x] & 0xFFFFFF) == 0xFF00FF)
                    line[x] = 0;
            }
        }
        const int count = std::min(strip.width() / size, GarminSymbolTable::Count);
        out.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            out.emplace_back(QPixmap::fromImage(strip.copy(i * size, 0, size, size)));
        return out;
    }();
    return icons;
}

// The mask 0x7FF keeps the eleven row bits; the multiple-edit flag is read separately into
// m_multi.
CDlgWptEdit::CDlgWptEdit(QWidget* parent, const std::wstring& title, Waypoint& record, const std::wstring& latFormat,
                         const std::wstring& lonFormat, int system, unsigned allowed, Profile* profile)
    : CResizableDialog(parent),
      m_title(title),
      m_record(record),
      m_latFormat(latFormat),
      m_lonFormat(lonFormat),
      m_allowed(allowed & 0x7FF),
      m_multi((allowed & MultiEdit) != 0),
      m_units(system),
      m_profile(profile)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    CreateControls();
}

CDlgWptEdit::~CDlgWptEdit() = default;

void CDlgWptEdit::CreateControls()
{
    setWindowTitle(QStringLiteral("Edit Waypoint"));
    setWindowModality(Qt::WindowModal);
    constexpr int Left = 7;
    constexpr int FieldLeft = 80;
    constexpr int FieldRight = 233;
    constexpr int CheckLeft = 238;
    constexpr int CheckWidth = 10;

    m_name = new QLineEdit(this);
    m_name->setGeometry(DialogRectToPixels(this, Left, 7, FieldRight - Left, 14));
    auto* commentLabel = new QLabel(QStringLiteral("&Comment"), this);
    commentLabel->setGeometry(DialogRectToPixels(this, Left, 26, 60, 9));
    auto* hint = new QLabel(QStringLiteral("Write links in angle brackets,\ne.g. <https://www.example.org/>"), this);
    hint->setGeometry(DialogRectToPixels(this, FieldLeft, 24, FieldRight - FieldLeft, 18));
    m_comment = new QPlainTextEdit(this);
    m_comment->setTabChangesFocus(true);
    m_comment->setGeometry(DialogRectToPixels(this, Left, 44, FieldRight - Left, 42));
    commentLabel->setBuddy(m_comment);

    m_position = new QLineEdit(this);
    m_elevation = new QLineEdit(this);
    m_symbol = new QComboBox(this);
    m_symbol->setIconSize(QSize(24, 24));
    m_symbol->setMaxVisibleItems(12);
    m_displayMode = new QComboBox(this);
    m_time = new QLineEdit(this);
    m_heartRate = new QLineEdit(this);
    m_cadence = new QLineEdit(this);
    m_power = new QLineEdit(this);
    m_temperature = new QLineEdit(this);
    // Must list the controls in Row order and be filled before the loops below, which take the
    // label buddies and geometry from it.
    m_controls = {m_name, m_comment, m_position, m_elevation, m_symbol, m_displayMode, m_time, m_heartRate,
                  m_cadence, m_power, m_temperature};
    static const char* const labels[FieldCount] = {
        nullptr, nullptr, "&Latitude, longitude", "&Elevation", "&Symbol", "&Display mode", "&Time (local time)",
        "&Heartbeat [bpm]", "C&adence [rpm]", "&Power [W]", "Te&mperature"};
    int y = 92;
    // Starts at the position row because name and comment have no entry in the label table. Eight
    // rows of 14 and the symbol row of 18, each with a gap of 3, take y from 92 to 249.
    for (int row = PositionRow; row < FieldCount; ++row) {
        const int height = row == SymbolRow ? 18 : 14;
        auto* label = new QLabel(QString::fromUtf8(labels[row]), this);
        label->setGeometry(DialogRectToPixels(this, Left, y + 2, FieldLeft - Left - 2, 9));
        label->setBuddy(m_controls[static_cast<std::size_t>(row)]);
        m_labels[static_cast<std::size_t>(row)] = label;
        m_controls[static_cast<std::size_t>(row)]->setGeometry(
            DialogRectToPixels(this, FieldLeft, y, FieldRight - FieldLeft, height));
        y += height + 3;
    }
    // Names for tests and accessibility tools.
    setObjectName(QStringLiteral("DlgWptEdit"));
    static const char* const names[FieldCount] = {"name", "comment", "position", "elevation", "symbol",
                                                  "displayMode", "time", "heartRate", "cadence", "power",
                                                  "temperature"};
    for (int row = 0; row < FieldCount; ++row) {
        m_controls[static_cast<std::size_t>(row)]->setObjectName(QString::fromLatin1(names[row]));
        auto* check = new QCheckBox(this);
        check->setObjectName(QString::fromLatin1(names[row]) + QStringLiteral("Check"));
        const QRect field = m_controls[static_cast<std::size_t>(row)]->geometry();
        const QRect box = DialogRectToPixels(this, CheckLeft, 0, CheckWidth, 10);
        // Each check is centred on its field's height, except beside the tall comment, where it
        // sits near the top. All share one left edge and width.
        check->setGeometry(box.left(), field.top() + (row == CommentRow ? 2 : (field.height() - box.height()) / 2),
                           box.width(), box.height());
        // Hidden until OnInitDialog shows the allowed ones in multiple mode.
        check->hide();
        connect(check, &QCheckBox::toggled, this, &CDlgWptEdit::UpdateEnabledStates);
        m_checks[static_cast<std::size_t>(row)] = check;
    }
    y += 3;
    m_geoCalc = new QPushButton(QStringLiteral("&Geo Calculator"), this);
    m_geoCalc->setGeometry(DialogRectToPixels(this, Left, y, 70, 14));
    m_geoCalc->setAutoDefault(false);
    // Off until the caller says how to open the calculator.
    m_geoCalc->setEnabled(false);
    connect(m_geoCalc, &QPushButton::clicked, this, [this]() {
        if (m_openGeoCalculator)
            m_openGeoCalculator();
    });
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setGeometry(DialogRectToPixels(this, 128, y, 50, 14));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(DialogRectToPixels(this, 183, y, 50, 14));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &CDlgWptEdit::accept);
    connect(m_cancel, &QPushButton::clicked, this, &CDlgWptEdit::reject);
    resize(DialogSizeToPixels(this, 255, y + 21));
}

bool CDlgWptEdit::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    if (!m_title.empty())
        setWindowTitle(ToQString(m_title));
    // All checks end at the same right edge, so the first one serves for every row.
    const int checkRight = m_checks[0]->geometry().right();
    for (int row = 0; row < FieldCount; ++row) {
        QCheckBox* check = m_checks[static_cast<std::size_t>(row)];
        if (m_multi) {
            const bool allowed = (m_allowed & RowBit(row)) != 0;
            check->setVisible(allowed);
            check->setEnabled(allowed);
        } else {
            QWidget* control = m_controls[static_cast<std::size_t>(row)];
            QRect wide = control->geometry();
            // With a single waypoint the checks stay hidden, and each field grows over the column
            // they would have taken.
            wide.setRight(checkRight);
            control->setGeometry(wide);
        }
    }
    AnchorControl(m_name, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_comment, AnchorTopLeft, AnchorBottomRight);
    AnchorControl(m_checks[NameRow], AnchorTopRight);
    AnchorControl(m_checks[CommentRow], AnchorTopRight);
    for (int row = PositionRow; row < FieldCount; ++row) {
        AnchorControl(m_labels[static_cast<std::size_t>(row)], AnchorBottomLeft);
        AnchorControl(m_controls[static_cast<std::size_t>(row)], AnchorBottomLeft, AnchorBottomRight);
        AnchorControl(m_checks[static_cast<std::size_t>(row)], AnchorBottomRight);
    }
    AnchorControl(m_geoCalc, AnchorBottomLeft);
    AnchorControl(m_ok, AnchorBottomRight);
    AnchorControl(m_cancel, AnchorBottomRight);
    if (m_profile != nullptr)
        EnableStateSaving(*m_profile, L"Appearance\\DlgWptEdit", true);
    CenterWindowOnOwner(this);

    // No check has been toggled yet, so the starting states have to be set by a direct call. In
    // multiple mode every unticked row starts disabled.
    UpdateEnabledStates();
    m_labels[ElevationRow]->setText(QStringLiteral("&Elevation [%1]").arg(ToQString(m_units.GetShortUnitName())));
    m_labels[TemperatureRow]->setText(
        QStringLiteral("Te&mperature [%1]").arg(ToQString(m_units.GetTemperatureUnit())));
    Fill();
    m_name->setFocus(Qt::OtherFocusReason);
    m_name->selectAll();
    return false;
}

void CDlgWptEdit::Fill()
{
    const Waypoint& p = m_record;
    // These texts are what ReadField later compares with to tell an untouched field. They are set
    // again on every fill, and a value that is not there keeps an empty text.
    m_shown.fill(std::wstring());
    m_name->setText(ToQString(p.name));
    m_shown[CommentRow] = WithoutCarriageReturns(p.comment);
    m_comment->setPlainText(ToQString(m_shown[CommentRow]));
    if (m_allowed & PointField::Position)
        m_shown[PositionRow] = FormatLatLon(p.lat, p.lon, false, m_latFormat, m_lonFormat);
    if (p.HasElevation())
        m_shown[ElevationRow] =
            OneDecimal(m_units.GetSystem() == UnitSystem::Imperial ? p.elevation * FeetPerMetre : p.elevation);
    if (p.HasTime())
        FormatLocalTime(m_shown[TimeRow], p.time);
    // Zero stands for no heart rate, whereas cadence and power use -1, because 0 is a valid
    // reading for them.
    if (p.heartRate != 0)
        m_shown[HeartRateRow] = std::to_wstring(static_cast<std::uint16_t>(p.heartRate));
    if (p.cadence != -1)
        m_shown[CadenceRow] = std::to_wstring(static_cast<std::uint16_t>(p.cadence));
    if (p.power != -1)
        m_shown[PowerRow] = std::to_wstring(static_cast<std::uint16_t>(p.power));
    if (p.HasTemperature())
        m_shown[TemperatureRow] = OneDecimal(m_units.CelsiusToDisplay(p.temperature));
    m_position->setText(ToQString(m_shown[PositionRow]));
    m_elevation->setText(ToQString(m_shown[ElevationRow]));
    m_time->setText(ToQString(m_shown[TimeRow]));
    m_heartRate->setText(ToQString(m_shown[HeartRateRow]));
    m_cadence->setText(ToQString(m_shown[CadenceRow]));
    m_power->setText(ToQString(m_shown[PowerRow]));
    m_temperature->setText(ToQString(m_shown[TemperatureRow]));

    m_symbol->clear();
    // Each entry carries its stored number as item data, and "Default" carries -1. It takes
    // position 0, so symbol 5 is found at position 6.
    m_symbol->addItem(QStringLiteral("Default"), -1);
    if (m_allowed & PointField::Symbol) {
        const std::vector<QIcon>& icons = SymbolIcons();
        for (int i = 0; i < GarminSymbolTable::Count; ++i) {
            const QString name = ToQString(GarminSymbolTable::GetDisplayName(i));
            if (static_cast<std::size_t>(i) < icons.size())
                m_symbol->addItem(icons[static_cast<std::size_t>(i)], name, i);
            else
                m_symbol->addItem(name, i);
        }
    }
    // A symbol that is not in the list gets no selection, and ReadField then keeps the stored
    // number. That also happens when symbols are not allowed and only "Default" is listed.
    m_symbol->setCurrentIndex(p.symbol == -1 ? 0 : (p.symbol >= 0 && p.symbol + 1 < m_symbol->count() ? p.symbol + 1 : -1));

    m_displayMode->clear();
    m_displayMode->addItem(QStringLiteral("Default"), -1);
    if (m_allowed & PointField::DisplayMode) {
        m_displayMode->addItem(QStringLiteral("symbol and name"), 0);
        m_displayMode->addItem(QStringLiteral("symbol only"), 1);
    }
    // findData gives -1 for a mode without an entry, which clears the selection in the same way.
    m_displayMode->setCurrentIndex(m_displayMode->findData(static_cast<int>(p.displayMode)));
}

void CDlgWptEdit::UpdateEnabledStates()
{
    for (int row = 0; row < FieldCount; ++row) {
        bool on = (m_allowed & RowBit(row)) != 0;
        // In multiple mode a field needs both permission and a tick; accept relies on this state
        // to choose between parsing a row and copying it.
        if (m_multi)
            on = on && m_checks[static_cast<std::size_t>(row)]->isChecked();
        m_controls[static_cast<std::size_t>(row)]->setEnabled(on);
    }
}

// Combo boxes give an empty text; their rows are read from the item data instead.
std::wstring CDlgWptEdit::Text(int row) const
{
    QWidget* control = m_controls[static_cast<std::size_t>(row)];
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return FromQString(edit->text());
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        return FromQString(edit->toPlainText());
    return {};
}

// Returns false so that ReadField can report the message and fail in one statement. The focus goes
// to the offending field with its text selected, ready to be typed over.
bool CDlgWptEdit::Refuse(int row, const std::wstring& message)
{
    ShowMessageBox(this, message, FromQString(windowTitle()), MessageIcon::Warning, MessageButtons::Ok);
    QWidget* control = m_controls[static_cast<std::size_t>(row)];
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    return false;
}

// Writes one row into the new point and returns false after a refusal. An empty elevation, time,
// temperature, heart rate, cadence or power leaves the field as a new Waypoint has it, which is
// how a value is removed.
bool CDlgWptEdit::ReadField(int row, Waypoint& point)
{
    const std::wstring text = Text(row);
    // A number field left as it was shown keeps the exact stored value.
    const bool untouched = text == m_shown[static_cast<std::size_t>(row)];
    switch (row) {
    case NameRow: point.name = text; return true;
    case CommentRow: {
        std::wstring comment;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n')
                continue;
            comment.push_back(text[i]);
        }
        point.comment = std::move(comment);
        return true;
    }
    case PositionRow: {
        // An empty position gets no shortcut and goes to the parser. An untouched one is copied,
        // since its text may hold fewer digits than the stored coordinates.
        if (untouched && !text.empty()) {
            point.AssignFields(m_record, PointField::Position);
            return true;
        }
        ParsedPosition parsed;
        if (!ParsePosition(text, parsed))
            return Refuse(row, L"Invalid position value.");
        point.lat = parsed.latitude;
        point.lon = parsed.longitude;
        return true;
    }
    case ElevationRow: {
        if (text.empty())
            return true;
        // Reading the rounded text back would shift the value: 100 m shown as 328.1 ft would
        // return as about 100.005 m.
        if (untouched) {
            point.elevation = m_record.elevation;
            return true;
        }
        double value = 0.0;
        if (!ReadLeadingDouble(text, value))
            return Refuse(row, L"Invalid elevation value.");
        point.elevation = m_units.GetSystem() == UnitSystem::Imperial ? value / FeetPerMetre : value;
        return true;
    }
    case SymbolRow:
        // The item data is the stored symbol number, so "Default" writes -1.
        point.symbol = m_symbol->currentIndex() < 0 ? m_record.symbol
                                                    : static_cast<std::int16_t>(m_symbol->currentData().toInt());
        return true;
    case DisplayModeRow:
        point.displayMode = m_displayMode->currentIndex() < 0
                                ? m_record.displayMode
                                : static_cast<std::int16_t>(m_displayMode->currentData().toInt());
        return true;
    case TimeRow: {
        if (text.empty())
            return true;
        if (untouched) {
            point.time = m_record.time;
            return true;
        }
        std::int64_t time = 0;
        if (!ParseLocalDateTime(time, text))
            return Refuse(row, L"Invalid time format.\nExpected: YYYY-MM-DD hh:mm:ss");
        point.time = time;
        return true;
    }
    case HeartRateRow: {
        if (text.empty())
            return true;
        unsigned value = 0;
        // Whole numbers need no untouched test, since one within the range reads back exactly.
        // Zero is refused because it means no value here; clearing the field removes the reading.
        if (!ReadLeadingUnsigned(text, value) || value < 1 || value > 255)
            return Refuse(row, L"Invalid heartbeat value.\nExpected 1..255");
        point.heartRate = static_cast<std::int16_t>(value);
        return true;
    }
    case CadenceRow: {
        if (text.empty())
            return true;
        unsigned value = 0;
        if (!ReadLeadingUnsigned(text, value) || value > 254)
            return Refuse(row, L"Invalid cadence value.\nExpected 0..254");
        point.cadence = static_cast<std::int16_t>(value);
        return true;
    }
    case PowerRow: {
        if (text.empty())
            return true;
        unsigned value = 0;
        // The limit is the largest value that fits the signed 16-bit type it is cast to.
        if (!ReadLeadingUnsigned(text, value) || value > 32767)
            return Refuse(row, L"Invalid power value.\nExpected 0..32767");
        point.power = static_cast<std::int16_t>(value);
        return true;
    }
    case TemperatureRow: {
        if (text.empty())
            return true;
        if (untouched) {
            point.temperature = m_record.temperature;
            return true;
        }
        double value = 0.0;
        if (!ReadLeadingDouble(text, value))
            return Refuse(row, L"Invalid temperature value.");
        point.temperature = m_units.DisplayToCelsius(value);
        return true;
    }
    default: return true;
    }
}

void CDlgWptEdit::SetGeoCalculator(std::function<void()> open)
{
    m_openGeoCalculator = std::move(open);
    // An empty function turns the button off again.
    m_geoCalc->setEnabled(static_cast<bool>(m_openGeoCalculator));
}

void CDlgWptEdit::accept()
{
    // Rows are collected in a separate point, so a refusal halfway through leaves m_record as it
    // was.
    Waypoint point;
    for (int row = 0; row < FieldCount; ++row) {
        if (!m_controls[static_cast<std::size_t>(row)]->isEnabled()) {
            // Rows that are not allowed or not ticked keep their stored values.
            point.AssignFields(m_record, RowBit(row));
            continue;
        }
        if (!ReadField(row, point))
            return;
    }
    if (m_multi) {
        // The flag stays set even with nothing ticked. Ticking name and elevation adds bits 0x1
        // and 0x8; a ticked row counts as changed even if its value is the same, as it may differ
        // in the other waypoints.
        m_changed = MultiEdit;
        for (int row = 0; row < FieldCount; ++row) {
            if (m_checks[static_cast<std::size_t>(row)]->isChecked() && (m_allowed & RowBit(row)))
                m_changed |= RowBit(row);
        }
        m_record = point;
    } else if (!(point == m_record)) {
        m_record = point;
        // A single waypoint is compared as a whole, so one differing value reports all fields, and
        // an equal point reports 0.
        m_changed = AllFields;
    } else {
        m_changed = 0;
    }
    CResizableDialog::accept();
}
