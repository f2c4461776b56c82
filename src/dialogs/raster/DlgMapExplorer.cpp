/*
 * Lets the user browse raster map sheets in a sortable, checkable list and choose one to activate
 * or calibrate, hide sheets by unchecking them, or queue sheets for deletion. Each row carries the
 * sheet's index in m_sheets, so rows can be sorted or removed while SheetAt still finds the right
 * sheet. The outcome is gathered in m_action, m_actionSheet, m_hidden and m_toDelete, and done()
 * settles these when the dialog closes. Column widths, sort order and the overview's visibility go
 * through the profile: OnInitDialog reads them before filling and sorting the list, and done()
 * writes them back. An optional overview window mirrors the listed sheets and the selection, and
 * picks made there select the matching row.
 */
#include "dialogs/raster/DlgMapExplorer.h"

#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/core/HelpRequest.h"
#include "controls/core/ListText.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/WindowServices.h"
#include "dialogs/raster/DlgWorldMap.h"
#include "geo/base/Geodesy.h"
#include "geo/base/TextConvert.h"
#include "platform/qt/MessageBox.h"
#include "platform/qt/QtBridge.h"
#include "raster/format/Top50SheetInfo.h"
#include "raster/format/Top50Sheet.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwctype>

namespace {

constexpr const wchar_t* HeaderPosKey = L"HeaderPos";
constexpr const wchar_t* SortContextKey = L"SortContext";
constexpr const wchar_t* OverviewKey = L"Overview";
// Used for every column when the stored width list cannot be parsed, and for a single column whose
// stored width is zero or negative.
constexpr int DefaultColumnWidth = 100;
// Holds the sheet's index in m_sheets, stored on column 0 of each row.
constexpr int SheetRole = Qt::UserRole;

// The order must follow the column enumeration, because the titles are assigned to columns by
// position while ColumnText and CompareColumn choose by enumerator.
const wchar_t* const ColumnTitles[CDlgMapExplorer::ColumnCount] = {
    L"Name", L"Path", L"Size[byte]", L"Scale", L"X[px]", L"Y[px]", L"X[km]", L"Y[km]", L"Colors[bit]"};

// The name field may fill its whole array without a terminating zero, so strnlen bounds the read
// to the array's size.
std::wstring SheetName(const Top50Sheet& sheet)
{
    const Top50HeaderRecord& r = sheet.GetRecord();
    return AnsiToWideString(std::string(r.name, strnlen(r.name, sizeof r.name)));
}

std::wstring Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Formats into a 64-byte buffer, so longer output is cut off. Each char is widened on its own
// rather than converted, which suits the digits and ASCII punctuation the callers produce but not
// other text.
std::wstring Printf(const char* format, ...)
{
    char text[64];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return std::wstring(text, text + std::strlen(text));
}

// 1234567 as "1.234.567".
std::wstring GroupedDigits(std::uint64_t value)
{
    const std::wstring digits = std::to_wstring(value);
    std::wstring out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A dot goes in wherever the count of digits still to come is a multiple of three. With
        // 1234567 that happens at i = 1 (six left) and i = 4 (three left); the test on i keeps
        // 123456 from starting with a dot.
        if (i != 0 && (digits.size() - i) % 3 == 0)
            out += L'.';
        out += digits[i];
    }
    return out;
}

// The ground distance in kilometres between two sheet pixels, by the sheet's
// own conversion, not bounded to the sheet; 0 when a pixel has no position.
double PixelDistanceKm(const Top50Sheet& sheet, double x0, double y0, double x1, double y1)
{
    double lon0 = 0, lat0 = 0, lon1 = 0, lat1 = 0;
    const Top50Header& header = sheet.GetHeader();
    if (!header.PixelToGeo(x0, y0, lon0, lat0, true) || !header.PixelToGeo(x1, y1, lon1, lat1, true))
        return 0.0;
    // The distance arrives in metres, hence the division to kilometres.
    return GeoDistance(lon0, lat0, lon1, lat1, GeodesyMethod::Ellipsoid) / 1000.0;
}

// Across the middle of the first tile row, and down the middle of the first
// tile column.
double SheetWidthKm(const Top50Sheet& sheet)
{
    const Top50HeaderRecord& r = sheet.GetRecord();
    // Runs from pixel 0 to the last pixel, width - 1, at a constant y, so the result spans pixel
    // positions rather than the full count of pixels.
    return PixelDistanceKm(sheet, 0, r.tileHeight / 2, r.width - 1, r.tileHeight / 2);
}

double SheetHeightKm(const Top50Sheet& sheet)
{
    const Top50HeaderRecord& r = sheet.GetRecord();
    return PixelDistanceKm(sheet, r.tileWidth / 2, 0, r.tileWidth / 2, r.height - 1);
}

// Three-way comparison, negative, zero or positive, on lower-cased characters. When one text is
// the beginning of the other the shorter sorts first, so "Map" comes before "map 2".
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const wint_t ca = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t cb = std::towlower(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

template <typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : b < a ? 1 : 0;
}

// Three-way and always in ascending sense; Less applies the direction. An unknown column compares
// equal, so it has no influence on the order.
int CompareColumn(const Top50Sheet& a, const Top50Sheet& b, int column)
{
    const Top50HeaderRecord& ra = a.GetRecord();
    const Top50HeaderRecord& rb = b.GetRecord();
    switch (column) {
    case CDlgMapExplorer::Name: return CompareNoCase(SheetName(a), SheetName(b));
    case CDlgMapExplorer::Path: return CompareNoCase(a.GetPath(), b.GetPath());
    case CDlgMapExplorer::Size: return Compare(a.GetFileSize(), b.GetFileSize());
    case CDlgMapExplorer::Scale: return Compare(ra.scale, rb.scale);
    case CDlgMapExplorer::Width: return Compare(ra.width, rb.width);
    case CDlgMapExplorer::Height: return Compare(ra.height, rb.height);
    // Compares the unrounded distances, so two sheets that both show 12.3 can still have a
    // definite order. Both distances are worked out anew for each comparison.
    case CDlgMapExplorer::WidthKm: return Compare(SheetWidthKm(a), SheetWidthKm(b));
    case CDlgMapExplorer::HeightKm: return Compare(SheetHeightKm(a), SheetHeightKm(b));
    case CDlgMapExplorer::Colors: {
        const int bits = Compare(ra.bitsPerPixel, rb.bitsPerPixel);
        // Above 8 bits the colour count is neither shown by ColumnText nor compared here. Up to 8
        // bits it breaks ties, so "8 (16)" sorts before "8 (256)".
        if (bits != 0 || ra.bitsPerPixel > 8)
            return bits;
        return Compare(ra.colourCount, rb.colourCount);
    }
    default: return 0;
    }
}

// The CSV separator of the settings with "\t", "\r" and "\n" as the characters.
std::wstring CsvSeparator(const std::wstring& setting)
{
    std::wstring out;
    for (std::size_t i = 0; i < setting.size(); ++i) {
        // A backslash at the very end, or one before any other character, is kept as it stands:
        // backslash and x give both characters, while backslash and t give a single tab.
        if (setting[i] == L'\\' && i + 1 < setting.size()) {
            const wchar_t next = setting[i + 1];
            const wchar_t c = next == L't' ? L'\t' : next == L'r' ? L'\r' : next == L'n' ? L'\n' : 0;
            if (c != 0) {
                out += c;
                ++i;
                continue;
            }
        }
        out += setting[i];
    }
    return out;
}

} // namespace

// Builds the controls but leaves the list empty; rows first appear when OnInitDialog calls
// FillList, so the sheets have to be in place by then.
CDlgMapExplorer::CDlgMapExplorer(QWidget* parent, const AppSettings& settings, Profile& profile)
    : CResizableDialog(parent), m_settings(settings), m_profile(profile)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    m_sortKeys.fill(NoColumn);
    m_descending.fill(false);
    CreateControls();
}

// SaveLayout does nothing here when done() has already saved. The overview is deleted explicitly
// while this class's members still exist, instead of being left to the base class's clean-up of
// child widgets.
CDlgMapExplorer::~CDlgMapExplorer()
{
    SaveLayout();
    if (m_overview)
        delete m_overview.data();
}

void CDlgMapExplorer::CreateControls()
{
    setObjectName(QStringLiteral("DlgMapExplorer"));
    setWindowTitle(QStringLiteral("Raster Map Explorer"));
    m_list = new QTreeWidget(this);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(ColumnCount);
    QStringList titles;
    for (const wchar_t* title : ColumnTitles)
        titles << ToQString(title);
    m_list->setHeaderLabels(titles);
    // From Size onwards the columns hold numbers and are right-aligned. FillList applies the same
    // rule to the cells, so both depend on Name and Path coming before Size.
    for (int column = Size; column < ColumnCount; ++column)
        m_list->headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setStretchLastSection(false);

    struct ButtonDef {
        Button id;
        const char* text;
        int x;
        int y;
    };
    static const ButtonDef defs[] = {
        {Activate, "&Activate", 380, 7},      {Calibrate, "&Calibrate", 380, 25}, {Delete, "&Delete", 380, 43},
        {CheckAll, "C&heck All", 380, 69},    {UncheckAll, "&Uncheck All", 380, 87},
        {Unsort, "Un&sort", 380, 105},        {CopyCsv, "Copy CS&V", 380, 131},
        {Overview, "&Overview", 380, 149},    {Ok, "OK", 380, 173},
        {Cancel, "Cancel", 380, 191},
    };
    for (const ButtonDef& def : defs) {
        auto* button = new QPushButton(QString::fromUtf8(def.text), this);
        button->setGeometry(DialogRectToPixels(this, def.x, def.y, 60, 14));
        // Keeps a button from becoming the default just by taking the focus; UpdateButtons decides
        // whether Enter means Activate or OK.
        button->setAutoDefault(false);
        m_buttons[def.id] = button;
    }
    resize(DialogSizeToPixels(this, 447, 212));
    m_list->setGeometry(DialogRectToPixels(this, 7, 7, 366, 198));

    connect(m_buttons[Activate], &QPushButton::clicked, this, [this] { OnActivate(); });
    connect(m_buttons[Calibrate], &QPushButton::clicked, this, [this] { OnCalibrate(); });
    connect(m_buttons[Delete], &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(m_buttons[CheckAll], &QPushButton::clicked, this, [this] { OnCheckAll(true); });
    connect(m_buttons[UncheckAll], &QPushButton::clicked, this, [this] { OnCheckAll(false); });
    connect(m_buttons[Unsort], &QPushButton::clicked, this, [this] { OnUnsort(); });
    connect(m_buttons[CopyCsv], &QPushButton::clicked, this, [this] { OnCopyCsv(); });
    connect(m_buttons[Overview], &QPushButton::clicked, this, [this] { OnOverview(); });
    connect(m_buttons[Ok], &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttons[Cancel], &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int column) { SortByColumn(column); });
    // Ticking a check box arrives here too, and Activate depends on it. Code that changes many
    // rows blocks the list's signals and calls UpdateButtons once afterwards.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) { UpdateButtons(); });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    // A double click takes the same path as the button, so OnActivate has to check again that
    // activation is allowed.
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem*, int) { OnActivate(); });
}

CDlgWorldMap* CDlgMapExplorer::GetOverview() const
{
    return m_overview.data();
}

QPushButton* CDlgMapExplorer::GetButton(Button button) const
{
    return button >= 0 && button <= Cancel ? m_buttons[button] : nullptr;
}

// The text of one cell, also used to fill the list. The active sheet's name is wrapped in ">> "
// and " <<", but sorting uses the bare name, so the marks do not move it. A scale of 0 is shown as
// an empty cell.
std::wstring CDlgMapExplorer::ColumnText(const Top50Sheet& sheet, int column, bool active)
{
    const Top50HeaderRecord& r = sheet.GetRecord();
    switch (column) {
    case Name: return active ? L">> " + SheetName(sheet) + L" <<" : SheetName(sheet);
    case Path: return sheet.GetPath();
    case Size: return GroupedDigits(sheet.GetFileSize());
    case Scale: return r.scale != 0 ? Printf("1:%i", static_cast<int>(r.scale)) : std::wstring();
    case Width: return Printf("%i", static_cast<int>(r.width));
    case Height: return Printf("%i", static_cast<int>(r.height));
    case WidthKm: return Printf("%.1f", SheetWidthKm(sheet));
    case HeightKm: return Printf("%.1f", SheetHeightKm(sheet));
    case Colors:
        if (r.bitsPerPixel > 8)
            return Printf("%i", static_cast<int>(r.bitsPerPixel));
        return Printf("%i (%i)", static_cast<int>(r.bitsPerPixel), static_cast<int>(r.colourCount));
    default: return {};
    }
}

// Goes through the index stored in the row, not the row number, which differs after sorting or
// deleting. Gives null for a row that does not exist or an index outside m_sheets.
const Top50Sheet* CDlgMapExplorer::SheetAt(int row) const
{
    const QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item == nullptr)
        return nullptr;
    const int index = item->data(0, SheetRole).toInt();
    return index >= 0 && index < static_cast<int>(m_sheets.size()) ? m_sheets[index] : nullptr;
}

const Top50Sheet* CDlgMapExplorer::SelectedSheet() const
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    return selected.isEmpty() ? nullptr : SheetAt(m_list->indexOfTopLevelItem(selected.front()));
}

bool CDlgMapExplorer::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    AnchorControl(m_list, AnchorTopLeft, AnchorBottomRight);
    for (Button b : {Activate, Calibrate, Delete, CheckAll, UncheckAll, Unsort, CopyCsv, Overview})
        AnchorControl(m_buttons[b], AnchorTopRight);
    AnchorControl(m_buttons[Ok], AnchorBottomRight);
    AnchorControl(m_buttons[Cancel], AnchorBottomRight);
    EnableStateSaving(m_profile, Section, false);
    EnsureDialogOnScreen(this);

    m_sortKeys.fill(NoColumn);
    m_descending.fill(false);
    // Widths and sort keys must be loaded before the rows go in: the Name column is widened from
    // its stored width, and the first key decides whether the list is sorted at all.
    LoadLayout();
    FillList();
    // The names show whole, the active sheet's marks with its name, however
    // narrow the column was left.
    const int stored = m_list->columnWidth(Name);
    m_list->resizeColumnToContents(Name);
    m_list->setColumnWidth(Name, std::max(stored, m_list->columnWidth(Name)));
    if (m_sortKeys[0] != NoColumn)
        SortList();

    // Row 0 is the fallback when there is no active sheet or it is not listed. With an empty list
    // SelectRow finds no item and does nothing.
    int row = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_active != nullptr && SheetAt(i) == m_active)
            row = i;
    SelectRow(row);
    UpdateButtons();
    // Opened last because OnOverview copies the rows and the selection as they are at that moment.
    if (ProfileGetInt(m_profile, Section, OverviewKey, 0) != 0)
        OnOverview();
    return true;
}

void CDlgMapExplorer::LoadLayout()
{
    std::array<int, ColumnCount> widths{};
    if (!ParseIntList(ProfileGetString(m_profile, Section, HeaderPosKey, L""), widths.data(), ColumnCount))
        widths.fill(DefaultColumnWidth);
    for (int column = 0; column < ColumnCount; ++column)
        m_list->setColumnWidth(column, widths[column] > 0 ? widths[column] : DefaultColumnWidth);

    // Nine keys as 32-bit integers, nine flags as bytes, three zero bytes;
    // any other length is not ours.
    ByteString bytes;
    if (!ProfileGetBinary(m_profile, Section, SortContextKey, bytes) || bytes.size() != SortContextSize)
        return;
    for (int i = 0; i < ColumnCount; ++i) {
        // Assembled byte by byte with the lowest first, so the stored form does not depend on the
        // machine's byte order: 3, 0, 0, 0 reads as key 3.
        const std::uint32_t key = static_cast<std::uint32_t>(bytes[4 * i]) |
                                  static_cast<std::uint32_t>(bytes[4 * i + 1]) << 8 |
                                  static_cast<std::uint32_t>(bytes[4 * i + 2]) << 16 |
                                  static_cast<std::uint32_t>(bytes[4 * i + 3]) << 24;
        // Anything that is not a valid column, including the stored form of an unused key, becomes
        // NoColumn, so later code can index by key without a range check.
        m_sortKeys[i] = key < ColumnCount ? static_cast<int>(key) : NoColumn;
        // The flags follow the 36 bytes of keys and are indexed by column, not by position in the
        // key list, so a column keeps its direction when its rank changes.
        m_descending[i] = bytes[4 * ColumnCount + i] != 0;
    }
}

void CDlgMapExplorer::SaveLayout()
{
    // A dialog that never opened has not read the layout it would overwrite.
    if (m_layoutSaved || !IsInitialised())
        return;
    m_layoutSaved = true;
    std::array<int, ColumnCount> widths{};
    for (int column = 0; column < ColumnCount; ++column)
        widths[column] = m_list->columnWidth(column);
    std::wstring text;
    JoinIntList(text, widths.data(), ColumnCount);
    ProfileWriteString(m_profile, Section, HeaderPosKey, text);

    // Starting from zeros leaves the three trailing bytes zero. The length must equal the one
    // LoadLayout accepts, or the saved order is ignored next time.
    ByteString bytes(SortContextSize, 0);
    for (int i = 0; i < ColumnCount; ++i) {
        const auto key = static_cast<std::uint32_t>(m_sortKeys[i]);
        for (int b = 0; b < 4; ++b)
            bytes[4 * i + b] = static_cast<std::uint8_t>(key >> (8 * b));
        bytes[4 * ColumnCount + i] = m_descending[i] ? 1 : 0;
    }
    ProfileWriteBinary(m_profile, Section, SortContextKey, bytes.data(), bytes.size());
}

// Rebuilds the rows in the order of m_sheets, leaving out null entries and sheets queued for
// deletion. The check boxes come from m_hidden, so a caller that wants to keep the user's ticks
// must store them there first. Signals are blocked meanwhile, so callers restore the selection and
// call UpdateButtons themselves.
void CDlgMapExplorer::FillList()
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    for (std::size_t i = 0; i < m_sheets.size(); ++i) {
        const Top50Sheet* sheet = m_sheets[i];
        if (sheet == nullptr || std::find(m_toDelete.begin(), m_toDelete.end(), sheet) != m_toDelete.end())
            continue;
        auto* item = new QTreeWidgetItem();
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // The position in m_sheets, which runs ahead of the row number once an entry has been
        // skipped.
        item->setData(0, SheetRole, static_cast<int>(i));
        for (int column = 0; column < ColumnCount; ++column) {
            item->setText(column, ToQString(ColumnText(*sheet, column, sheet == m_active)));
            if (column >= Size)
                item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        }
        item->setCheckState(0, m_hidden.count(sheet->GetIdentity()) != 0 ? Qt::Unchecked : Qt::Checked);
        m_list->addTopLevelItem(item);
    }
}

// Tries the sort keys from most to least important and stops at the first unused one. Equal sheets
// give false in either direction, as the strict ordering std::stable_sort requires; a descending
// key reverses the sign test and not the final result.
bool CDlgMapExplorer::Less(const Top50Sheet* a, const Top50Sheet* b) const
{
    for (int key : m_sortKeys) {
        if (key == NoColumn)
            break;
        const int difference = CompareColumn(*a, *b, key);
        if (difference != 0)
            return m_descending[key] ? difference > 0 : difference < 0;
    }
    return false;
}

// Moves the existing items instead of rebuilding them, so their check boxes survive. Taking items
// out loses the selection, so the selected sheet is remembered and looked up again afterwards.
void CDlgMapExplorer::SortList()
{
    const Top50Sheet* selected = SelectedSheet();
    std::vector<QTreeWidgetItem*> items;
    {
        const QSignalBlocker block(m_list);
        // Taking an item passes its ownership to this function; every one must be added back below
        // or it would leak.
        while (m_list->topLevelItemCount() > 0)
            items.push_back(m_list->takeTopLevelItem(0));
        auto sheetOf = [this](const QTreeWidgetItem* item) { return m_sheets[item->data(0, SheetRole).toInt()]; };
        // A stable sort leaves sheets that tie on all keys in the order they had before.
        std::stable_sort(items.begin(), items.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
            return Less(sheetOf(a), sheetOf(b));
        });
        for (QTreeWidgetItem* item : items)
            m_list->addTopLevelItem(item);
    }
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (selected != nullptr && SheetAt(row) == selected)
            SelectRow(row);
    UpdateButtons();
}

void CDlgMapExplorer::SortByColumn(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // A click on the leading column flips its direction; any other column moves to the front and
    // starts ascending, with the former keys left to break ties.
    if (m_sortKeys[0] == column) {
        m_descending[column] = !m_descending[column];
    } else {
        // Keys before its old place move back by one; a new key pushes the
        // last one out.
        auto at = std::find(m_sortKeys.begin(), m_sortKeys.end(), column);
        if (at == m_sortKeys.end())
            at = m_sortKeys.end() - 1;
        // With keys Scale, Name, Path and a click on Path, Scale and Name shift to the second and
        // third place and Path goes first. The ranges overlap, so the copy has to run from the
        // back.
        std::move_backward(m_sortKeys.begin(), at, at + 1);
        m_sortKeys[0] = column;
        m_descending[column] = false;
    }
    SortList();
}

// Returns to the order of m_sheets and forgets all keys and directions. The ticks are first copied
// into m_hidden, because FillList creates new items and sets their boxes from there.
void CDlgMapExplorer::OnUnsort()
{
    const Top50Sheet* selected = SelectedSheet();
    // The check boxes the user changed stay as they are.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row) {
        const std::uint64_t id = SheetAt(row)->GetIdentity();
        if (m_list->topLevelItem(row)->checkState(0) == Qt::Checked)
            m_hidden.erase(id);
        else
            m_hidden.insert(id);
    }
    m_sortKeys.fill(NoColumn);
    m_descending.fill(false);
    FillList();
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (selected != nullptr && SheetAt(row) == selected)
            SelectRow(row);
    UpdateButtons();
}

void CDlgMapExplorer::SelectRow(int row)
{
    QTreeWidgetItem* item = m_list->topLevelItem(row);
    if (item == nullptr)
        return;
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
}

// Brings the buttons and the overview in line with the current row. Activate needs a selected and
// checked sheet and is then the default button; otherwise OK is.
void CDlgMapExplorer::UpdateButtons()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    const bool any = !selected.isEmpty();
    const bool activatable = any && selected.front()->checkState(0) == Qt::Checked;
    m_buttons[Activate]->setEnabled(activatable);
    m_buttons[Delete]->setEnabled(any);
    m_buttons[Calibrate]->setEnabled(any && m_canCalibrate);
    m_buttons[Activate]->setDefault(activatable);
    m_buttons[Ok]->setDefault(!activatable);
    if (m_overview)
        m_overview->SelectSheet(SelectedSheet());
}

void CDlgMapExplorer::OnCheckAll(bool checked)
{
    {
        // Blocked so that UpdateButtons runs once at the end rather than for each row; the list is
        // then repainted explicitly.
        const QSignalBlocker block(m_list);
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            m_list->topLevelItem(row)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    m_list->viewport()->update();
    UpdateButtons();
}

void CDlgMapExplorer::OnActivate()
{
    if (!m_buttons[Activate]->isEnabled())
        return;
    // Set before accept(), because that leads to done(), which clears both again if the user
    // declines the deletion and the dialog stays open.
    m_action = ActionActivate;
    m_actionSheet = SelectedSheet();
    accept();
}

void CDlgMapExplorer::OnCalibrate()
{
    if (!m_buttons[Calibrate]->isEnabled())
        return;
    m_action = ActionCalibrate;
    m_actionSheet = SelectedSheet();
    accept();
}

// Queues the sheet and removes its row. The queue takes effect if the dialog is accepted and
// ConfirmDeletion is answered with yes; cancelling the dialog empties it.
void CDlgMapExplorer::OnDelete()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = m_list->indexOfTopLevelItem(selected.front());
    const Top50Sheet* sheet = SheetAt(row);
    m_toDelete.push_back(sheet);
    // The sheet has to be read from the row before this point. An item taken from the tree belongs
    // to the caller, hence the delete; the sheet itself is untouched.
    delete m_list->takeTopLevelItem(row);
    if (m_overview)
        m_overview->RemoveSheet(sheet);
    UpdateButtons();
}

void CDlgMapExplorer::OnCopyCsv()
{
    const std::wstring separator = CsvSeparator(m_settings.CopyCsvSeparator);
    std::wstring text;
    // A null sheet asks for the header line instead of a data line.
    if (m_settings.CopyCsvHeader)
        FormatTop50SheetInfo(text, separator, nullptr);
    // Follows m_sheets, so the lines ignore the sort order and check boxes of the list.
    for (const Top50Sheet* sheet : m_sheets)
        if (sheet != nullptr)
            FormatTop50SheetInfo(text, separator, sheet);
    if (!text.empty())
        QGuiApplication::clipboard()->setText(ToQString(text));
}

void CDlgMapExplorer::OnOverview()
{
    // At most one overview exists at a time; a further click restores it if minimised and brings
    // it to the front.
    if (m_overview) {
        m_overview->showNormal();
        m_overview->raise();
        m_overview->activateWindow();
        return;
    }
    auto* overview = new CDlgWorldMap(this, m_profile);
    m_overview = overview;
    const WorldProjection& projection = m_settings.WorldProj2;
    // The projection and the sheets are handed over before Create, and the closing UpdateButtons
    // passes on the current selection, which the new window has not seen yet.
    overview->SetProjection(projection);
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        overview->AddSheet(SheetAt(row));
    connect(overview, &CDlgWorldMap::sheetPicked, this, [this](const Top50Sheet* picked) { OnOverviewPick(picked); });
    overview->Create();
    UpdateButtons();
}

void CDlgMapExplorer::OnOverviewPick(const Top50Sheet* picked)
{
    if (picked == nullptr)
        return;
    // A pick whose sheet is no longer listed matches no row and leaves the selection alone.
    for (int row = 0; row < m_list->topLevelItemCount(); ++row)
        if (SheetAt(row) == picked) {
            m_list->clearSelection();
            SelectRow(row);
            return;
        }
}

// True without asking when nothing is queued. No and Cancel both give false, which makes done()
// keep the dialog open. A sheet without a name is listed by its path alone.
bool CDlgMapExplorer::ConfirmDeletion()
{
    if (m_toDelete.empty())
        return true;
    std::wstring list;
    for (const Top50Sheet* sheet : m_toDelete) {
        const std::wstring name = SheetName(*sheet);
        if (name.empty())
            list += L"\"" + sheet->GetPath() + L"\"\n";
        else
            list += L"'" + name + L"' (\"" + sheet->GetPath() + L"\")\n";
    }
    const std::wstring text = L"Your are about to permanently delete the following maps:\n\n" + list +
                              L"\nThe maps get lost and can not be restored.\nBe sure you did not pay for them!\n\n"
                              L"Continue?\n";
    return ShowMessageBox(this, text, {}, MessageIcon::Question, MessageButtons::YesNoCancel) == MessageResult::Yes;
}

void CDlgMapExplorer::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!ConfirmDeletion()) {
            m_action = ActionNone;
            m_actionSheet = nullptr;
            // Leaves without calling the base class, so the dialog stays open with its deletion
            // queue intact, and the action chosen is withdrawn.
            return;
        }
        // Rebuilt from the rows, so sheets that were ticked again or removed from the list drop
        // out of the hidden set.
        m_hidden.clear();
        for (int row = 0; row < m_list->topLevelItemCount(); ++row)
            if (m_list->topLevelItem(row)->checkState(0) != Qt::Checked)
                m_hidden.insert(SheetAt(row)->GetIdentity());
    } else {
        m_toDelete.clear();
        m_action = ActionNone;
        m_actionSheet = nullptr;
    }
    // Recorded for OK and Cancel alike, before the base class closes the dialog, so it reflects
    // whether the overview was showing at that moment; OnInitDialog reopens it from this value.
    ProfileWriteInt(m_profile, Section, OverviewKey, m_overview && m_overview->isVisible() ? 1 : 0);
    SaveLayout();
    CResizableDialog::done(result);
}
