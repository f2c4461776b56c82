/*
 * Builds the map search page, runs its searches and lists the hits for sorting, showing and making
 * waypoints. OnSearch copies the fields into the matcher, has SetUpReference fix the place or
 * corridor to search around, classifies the text and calls RunSearch, which asks the document's
 * views for the map and lets it feed the matcher. The matcher holds the hits and the row model
 * refers to them by index, so a change of the hits has to be followed by FillResults. The fields
 * are kept in the profile, and are written back only once they have been loaded from it.
 */
#include "ui/search/DlgGarminSearch.h"

#include "ui/search/FocusKeeper.h"
#include "ui/search/GarminHitList.h"
#include "ui/search/SearchResultActions.h"
#include "ui/search/SearchResultButtons.h"
#include "ui/search/SearchResultList.h"

#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/DlgProjectItemSelect.h"
#include "garmin/typ/StandardTypeNames.h"
#include "garmintools/search/IGarminSearchMap.h"
#include "geo/base/WorldPosition.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"

#include <QApplication>
#include <QBitmap>
#include <QColor>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QAbstractItemDelegate>
#include <QStyleOptionViewItem>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QItemSelectionModel>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <numeric>
#include <set>
#include <utility>

namespace {

// The designed page: 178 x 123 dialog units.
QSize DesignSize()
{
    const Size units = GetDialogBaseUnits(QApplication::font());
    // Dialog units are quarters of the base width and eighths of the base height. With a base of 8
    // x 16 pixels the page measures 356 x 246.
    return QSize(178 * units.cx / 4, 123 * units.cy / 8);
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

// The page's own controls; those both search pages have are in SearchControl.
enum ControlId : int {
    HelpId = 1020,
    ShowReferenceId = 1073,
    ReferenceId = 1075,
    FromMapId = 1076,
    CategoryId = 1214,
    SubcategoryId = 1216,
};

// The category images: 21 pictures of 24 x 24 pixels side by side.
constexpr int CategoryImageSize = 24;
constexpr int CategoryImageCount = 21;

// Returns -1, 0 or 1 and needs nothing but the type's less-than operator.
template <typename T> int Compare(const T& a, const T& b) { return a < b ? -1 : (b < a ? 1 : 0); }

QIcon LoadIcon(int id, int size)
{
    const QPixmap pixmap(QStringLiteral(":/png/%1.png").arg(id));
    // A missing resource gives an empty icon, so the button just stays without a picture.
    if (pixmap.isNull())
        return {};
    return QIcon(pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

} // namespace

// Each row holds a text, a mask of object kinds, an image number and code ranges that include both
// ends. The order of the rows matters: the combo box is filled in this order and the profile
// stores the row number, so a row inserted in the middle would shift stored choices. Ranges may
// overlap between rows; 0x4800, for example, belongs to lodging and to recreation.
const std::array<CDlgGarminSearch::Category, CDlgGarminSearch::CategoryCount>& CDlgGarminSearch::Categories()
{
    static const std::array<Category, CategoryCount> categories{{
        {L"All Items", 7, 5, {{0x0, 0xFFFFFF}}},
        {L"Points - All Categories", 1, 5, {{0x1, 0xFFFFFF}}},
        {L"Points - Cities", 1, 2, {{0x0100, 0x11FF}}},
        {L"Points - Exits", 1, 3, {{0x2000, 0x2700}, {0x2F0C, 0x2F0C}}},
        {L"Points - Food & Drink", 1, 6, {{0x2A00, 0x2A1F}, {0x2D02, 0x2D02}, {0x4500, 0x4600}}},
        {L"Points - Fuel Services", 1, 7, {{0x2E06, 0x2E06}, {0x2F01, 0x2F01}, {0x2F16, 0x2F16}, {0x4400, 0x4400}}},
        {L"Points - Lodging", 1, 8, {{0x2B00, 0x2B1F}, {0x4800, 0x4800}}},
        {L"Points - Shopping", 1, 9, {{0x2E00, 0x2E1F}}},
        {L"Points - Bank & ATM", 1, 10, {{0x2F06, 0x2F06}}},
        {L"Points - Entertainment", 1, 11, {{0x2D00, 0x2D04}}},
        {L"Points - Recreation",
         1,
         12,
         {{0x2B03, 0x2B03},
          {0x2C01, 0x2C01},
          {0x2C06, 0x2C06},
          {0x2C08, 0x2C08},
          {0x2D05, 0x2D0B},
          {0x4100, 0x4100},
          {0x4800, 0x4800},
          {0x4900, 0x4900},
          {0x4A00, 0x4A00},
          {0x4C00, 0x4C00},
          {0x5200, 0x5200},
          {0x5300, 0x5300},
          {0x5400, 0x5400}}},
        {L"Points - Attractions", 1, 13, {{0x2C00, 0x2C04}, {0x2C06, 0x2C0A}, {0x2C0C, 0x2C0C}}},
        {L"Points - Community",
         1,
         14,
         {{0x2C03, 0x2C03},
          {0x2C05, 0x2C05},
          {0x2C0B, 0x2C0B},
          {0x2F05, 0x2F06},
          {0x2F15, 0x2F15},
          {0x3001, 0x3001},
          {0x3003, 0x3008},
          {0x4B00, 0x4B00},
          {0x6410, 0x6410}}},
        {L"Points - Hospitals", 1, 15, {{0x3002, 0x3002}, {0x6408, 0x6408}}},
        {L"Points - Transportation",
         1,
         16,
         {{0x2F02, 0x2F02}, {0x2F04, 0x2F04}, {0x2F08, 0x2F08}, {0x2F17, 0x2F17}, {0x5900, 0x5905}}},
        {L"Points - Auto Services",
         1,
         17,
         {{0x2F02, 0x2F03}, {0x2F07, 0x2F07}, {0x2F0A, 0x2F0E}, {0x2F16, 0x2F16}, {0x4D00, 0x4D00}}},
        {L"Points - Others", 1, 18, {{0x2F00, 0x2F00}, {0x2F09, 0x2F09}, {0x2F0F, 0x2F14}}},
        {L"Points - Marine",
         1,
         19,
         {{0x1200, 0x121F},
          {0x1300, 0x131F},
          {0x1600, 0x1C1F},
          {0x1D00, 0x1D03},
          {0x1D06, 0x1D06},
          {0x2F09, 0x2F09},
          {0x4300, 0x4300},
          {0x4700, 0x4700}}},
        {L"Points - Geographic", 1, 20, {{0x5500, 0x5500}, {0x6400, 0x641F}, {0x6500, 0x651F}, {0x6600, 0x661F}}},
        {L"Ways - All Categories", 2, 5, {{0x0, 0xFFFFFF}}},
        {L"Ways - Transportation",
         2,
         16,
         {{0x00, 0x0C}, {0x14, 0x14}, {0x16, 0x16}, {0x1A, 0x1B}, {0x27, 0x27}}},
        {L"Ways - Marine",
         2,
         19,
         {{0x15, 0x15}, {0x18, 0x18}, {0x1A, 0x1B}, {0x1F, 0x1F}, {0x26, 0x26}, {0x2A, 0x2B}}},
        {L"Ways - Geographic", 2, 20, {{0x15, 0x15}, {0x20, 0x25}}},
        {L"Ways - Others", 2, 18, {{0x19, 0x19}, {0x1C, 0x1E}, {0x27, 0x29}}},
        {L"Areas - All Categories", 4, 5, {{0x0, 0xFFFFFF}}},
        {L"Areas - Cities", 4, 2, {{0x00, 0x03}}},
        {L"Areas - Transportation", 4, 16, {{0x05, 0x06}, {0x07, 0x07}, {0x0E, 0x0E}}},
        {L"Areas - Shopping", 4, 9, {{0x08, 0x08}}},
        {L"Areas - Marine",
         4,
         19,
         {{0x09, 0x09}, {0x28, 0x28}, {0x32, 0x32}, {0x3C, 0x44}, {0x46, 0x4C}}},
        // The first range is empty (its low bound lies above its high bound).
        {L"Areas - Geographic", 4, 20, {{0x0F, 0x0D}, {0x14, 0x17}, {0x4D, 0x53}}},
        {L"Areas - Others", 4, 18, {{0x04, 0x04}, {0x0A, 0x0C}, {0x13, 0x13}, {0x1A, 0x1A}}},
    }};
    return categories;
}

CDlgGarminSearch::CDlgGarminSearch(QWidget* parent) : CResizablePage(DesignSize(), L"Garmin Map Search", parent)
{
    setObjectName(QStringLiteral("DlgGarminSearch"));
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    // Positions are given in dialog units and converted here, so the layout follows the font.
    auto place = [this](QWidget* control, int x, int y, int cx, int cy) {
        control->setGeometry(DialogRectToPixels(this, x, y, cx, cy));
    };
    // The label sits 2 units below the top of its field to line up with the text. Being its buddy,
    // the field gets the focus from the letter marked with &.
    auto label = [&](const char* text, QWidget* buddy, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        place(l, 7, y + 2, 36, 10);
        l->setBuddy(buddy);
    };
    m_category = new QComboBox(this);
    m_category->setObjectName(QStringLiteral("Category"));
    m_category->setIconSize(QSize(CategoryImageSize, CategoryImageSize));
    place(m_category, 44, 7, 63, 14);
    m_subcategory = new QComboBox(this);
    m_subcategory->setObjectName(QStringLiteral("Subcategory"));
    place(m_subcategory, 109, 7, 45, 14);
    label("Ca&tegory:", m_category, 7);
    m_help = new QPushButton(QStringLiteral("?"), this);
    m_help->setObjectName(QStringLiteral("Help"));
    place(m_help, 157, 7, 14, 14);

    m_reference = new QLineEdit(this);
    m_reference->setObjectName(QStringLiteral("Reference"));
    place(m_reference, 44, 24, 93, 14);
    label("&Reference:", m_reference, 24);
    m_showReference = new QPushButton(this);
    m_showReference->setObjectName(QStringLiteral("ShowReference"));
    place(m_showReference, 140, 24, 14, 14);
    m_fromMap = new QPushButton(this);
    m_fromMap->setObjectName(QStringLiteral("FromMap"));
    place(m_fromMap, 157, 24, 14, 14);

    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("Find"));
    place(m_find, 44, 41, 85, 14);
    label("&Find what:", m_find, 41);
    m_search = new QPushButton(QStringLiteral("&Search"), this);
    m_search->setObjectName(QStringLiteral("Search"));
    place(m_search, 132, 41, 39, 14);

    m_list = new QTreeView(this);
    // The model works on the matcher's own hit list, which is why Refill later needs only the
    // coordinate formats.
    m_rows = new GarminHitList(m_matcher.GetHits(), this);
    m_matcher.ShowIn(m_rows);
    m_list->setModel(m_rows);
    m_list->setObjectName(QStringLiteral("Results"));
    place(m_list, 7, 58, 164, 43);
    m_buttons = new SearchResultButtons(*this, *m_list, QRect(7, 104, 40, 14), QRect(86, 104, 40, 14),
                                        QRect(129, 104, 42, 14),
                                        {[this] { OnShowResult(); }, [this] { OnMakeWaypoints(); },
                                         [this](int column) { OnHeaderClick(column); }});

    const std::pair<QWidget*, int> tips[] = {{m_search, SearchControl::Search},
                                             {m_help, HelpId},
                                             {m_fromMap, FromMapId},
                                             {m_showReference, ShowReferenceId}};
    for (const auto& [control, id] : tips)
        control->setToolTip(Q(ToolTipText(id)));
    m_search->setIcon(LoadIcon(231, 16));
    m_fromMap->setIcon(LoadIcon(230, 16));
    m_showReference->setIcon(LoadIcon(229, 17));
    m_showReference->setIconSize(QSize(17, 17));

    SetUpResultList(*m_list, ColumnCount);

    QPixmap strip(QStringLiteral(":/png/228.png"));
    // Pixels of pure magenta become transparent in the strip.
    strip.setMask(strip.createMaskFromColor(QColor(255, 0, 255)));
    for (const Category& category : Categories()) {
        QIcon icon;
        // Image 5 is cut from x 120, 24 pixels wide. Without the strip, or with a number beyond
        // it, the icon stays empty, but the item is still added so that combo box rows and
        // categories keep the same numbers.
        if (!strip.isNull() && category.image < CategoryImageCount)
            icon = QIcon(strip.copy(category.image * CategoryImageSize, 0, CategoryImageSize, CategoryImageSize));
        m_category->addItem(icon, Q(category.text));
    }
    m_category->setCurrentIndex(0);
    // Called directly because the signal that refills the subcategories is connected only further
    // down.
    FillSubcategories();

    // The list and the combo boxes have their Enter key handled in eventFilter. The two edit
    // fields report it through returnPressed instead.
    for (QWidget* watched : {static_cast<QWidget*>(m_list), static_cast<QWidget*>(m_category),
                             static_cast<QWidget*>(m_subcategory)})
        watched->installEventFilter(this);
    connect(m_search, &QPushButton::clicked, this, [this] { OnSearch(); });
    connect(m_fromMap, &QPushButton::clicked, this, [this] { OnReferenceFromMap(); });
    connect(m_showReference, &QPushButton::clicked, this, [this] { OnShowReference(); });
    connect(m_help, &QPushButton::clicked, this, [this] { OnHelp(); });
    connect(m_category, &QComboBox::currentIndexChanged, this, [this] { FillSubcategories(); });
    connect(m_find, &QLineEdit::returnPressed, this, [this] { OnSearch(); });
    connect(m_reference, &QLineEdit::returnPressed, this, [this] { OnSearch(); });
    // Enter is handled here (search in the fields, show in the list), so no
    // button of the sheet takes it as well.
    for (QPushButton* button : {m_search, m_fromMap, m_showReference, m_help})
        button->setAutoDefault(false);
}

// SaveProfile reads the edit fields and combo boxes, which still exist here: Qt deletes child
// widgets only after this body has run. Removing the listener keeps the document from sending
// updates to a destroyed page.
CDlgGarminSearch::~CDlgGarminSearch()
{
    m_matcher.Release();
    SaveProfile();
    if (CAppDoc* doc = GetDocument())
        doc->RemoveListener(this);
}

std::wstring CDlgGarminSearch::ToolTipText(int controlId)
{
    // Only the page's own controls have their texts here; other ids are passed on to the texts
    // shared by the search pages.
    switch (controlId) {
    case HelpId:
        return CutSearchToolTip(L"Show help manual");
    case FromMapId:
        return CutSearchToolTip(L"Get reference position from map");
    case ShowReferenceId:
        return CutSearchToolTip(L"Show reference position in map");
    default:
        return CutSearchToolTip(SharedSearchToolTip(controlId));
    }
}

bool CDlgGarminSearch::OnInitDialog()
{
    CResizablePage::OnInitDialog();
    for (QWidget* control : {static_cast<QWidget*>(m_showReference), static_cast<QWidget*>(m_fromMap),
                             static_cast<QWidget*>(m_search), static_cast<QWidget*>(m_help)})
        AnchorControl(control, AnchorTopRight, AnchorTopRight);
    // The edit fields grow with the page, while the two combo boxes share the added width by
    // meeting at the centre.
    AnchorControl(m_reference, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_find, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_category, AnchorTopLeft, AnchorTopCenter);
    AnchorControl(m_subcategory, AnchorTopCenter, AnchorTopRight);
    m_buttons->Anchor(*this);
    LoadProfile();
    m_buttons->Update();
    return false;
}

void CDlgGarminSearch::OnInitialUpdate() { LoadProfile(); }

// Called both from OnInitDialog and from OnInitialUpdate: the first call that finds a document
// loads the fields. The flag turns later calls into no-ops, so they can't overwrite what the user
// has typed since.
void CDlgGarminSearch::LoadProfile()
{
    const CAppDoc* doc = GetDocument();
    if (doc == nullptr || m_profileLoaded)
        return;
    m_profileLoaded = true;
    const Profile& profile = doc->GetProfile();
    // A stored category out of range falls back to "All Items".
    int category = ProfileGetInt(profile, Section, L"TypeIndex", 0);
    if (category < 0 || category >= CategoryCount)
        category = 0;
    m_category->setCurrentIndex(category);
    // Setting the index emits no signal if it was already current, so the list is filled
    // explicitly. This must come before the stored subcategory is chosen, because filling puts the
    // choice back to the first row.
    FillSubcategories();
    const int subcategory = ProfileGetInt(profile, Section, L"TypeSubIndex", 0);
    // The stored row may not exist in the list as filled now; it then falls back to row 0, all
    // subcategories.
    m_subcategory->setCurrentIndex(subcategory >= 0 && subcategory < m_subcategory->count() ? subcategory : 0);
    m_reference->setText(Q(ProfileGetString(profile, Section, L"Reference", L"")));
    m_find->setText(Q(ProfileGetString(profile, Section, L"What", L"")));
    m_buttons->Update();
}

// Runs before each search and at destruction. Category and subcategory are stored as row numbers,
// not as type codes.
void CDlgGarminSearch::SaveProfile()
{
    // Fields never filled from the profile would overwrite it with nothing.
    CAppDoc* doc = GetDocument();
    if (doc == nullptr || !m_profileLoaded)
        return;
    Profile& profile = doc->GetProfile();
    ProfileWriteString(profile, Section, L"Reference", m_reference->text().toStdWString());
    ProfileWriteString(profile, Section, L"What", m_find->text().toStdWString());
    ProfileWriteInt(profile, Section, L"TypeIndex", m_category->currentIndex());
    ProfileWriteInt(profile, Section, L"TypeSubIndex", m_subcategory->currentIndex());
}

void CDlgGarminSearch::OnUpdate(UpdateReceiver*, HintCode code, CUpdateHint*)
{
    if (code == HintCode::GarminMaps) {
        // Refilling resets the choice, so the row is remembered and put back if the new list still
        // has it.
        const int subcategory = m_subcategory->currentIndex();
        FillSubcategories();
        if (subcategory >= 0 && subcategory < m_subcategory->count())
            m_subcategory->setCurrentIndex(subcategory);
        FillResults();
    } else if (code == HintCode::Units) {
        // Units affect only the texts of the rows, so the subcategories stay. As with any refill,
        // a sort order the user chose is lost.
        FillResults();
    }
}

std::wstring CDlgGarminSearch::PageTitle() const { return SearchPageTitle(*this); }

void CDlgGarminSearch::Message(const std::wstring& text)
{
    // The message goes through the document's user interface, so without a document it is dropped.
    if (CAppDoc* doc = GetDocument())
        doc->GetUi().ShowMessage(text, PageTitle(), MessageIcon::Warning, MessageButtons::Ok);
}

int CDlgGarminSearch::CategoryIndex() const
{
    const int index = m_category->currentIndex();
    // A combo box without a current item reports -1; row 0 is used then, so the result is a valid
    // index into Categories().
    return index >= 0 && index < CategoryCount ? index : 0;
}

// Lists the standard types whose kind and code fit the chosen category. Row 0 stands for no
// restriction and is always present, even when no type matches.
void CDlgGarminSearch::FillSubcategories()
{
    const Category& category = Categories()[static_cast<std::size_t>(CategoryIndex())];
    const CAppDoc* doc = GetDocument();
    // The same settings flag decides in OnSearch whether the matcher shows type codes.
    const bool codes = doc != nullptr && (doc->GetSettings().GarminMap.flags & 8) != 0;
    // Keeps clearing and refilling from emitting a change signal for each intermediate state.
    const QSignalBlocker block(m_subcategory);
    m_subcategory->clear();
    m_subcategory->addItem(QStringLiteral("All Subcategories"), QVariant::fromValue<qulonglong>(0));
    m_subcategory->setCurrentIndex(0);
    struct KindTable {
        GarminSearchMatcher::Kind kind;
        bool (*entry)(std::size_t, std::wstring&, std::uint64_t&);
        int digits;
    };
    const KindTable kinds[] = {{GarminSearchMatcher::Point, &GetStandardPointEntry, 4},
                               {GarminSearchMatcher::Polygon, &GetStandardAreaEntry, 2},
                               {GarminSearchMatcher::Polyline, &GetStandardWayEntry, 2}};
    std::set<std::uint64_t> added; // each code once
    for (const KindTable& table : kinds) {
        // The mask is compared as a whole, not bit by bit. A row that combines several kinds, such
        // as All Items with mask 7, therefore matches no table and offers only the first entry.
        if (GarminSearchMatcher::KindBit(table.kind) != category.kindMask)
            continue;
        std::wstring name;
        std::uint64_t code = 0;
        // The tables have no length of their own here: the entry function ends the loop by
        // returning false.
        for (std::size_t i = 0; table.entry(i, name, code); ++i) {
            const bool inside = std::any_of(category.ranges.begin(), category.ranges.end(),
                                            [code](const auto& r) { return code >= r.first && code <= r.second; });
            // The range is tested first, so only listed codes enter the set. If a code occurs
            // again, the insertion fails and the first name is kept.
            if (!inside || !added.insert(code).second)
                continue;
            std::wstring text = name;
            if (table.kind != GarminSearchMatcher::Polygon) {
                // A point or way named "X - Y" is shown as "Y"; the 3 skipped characters are the
                // separator. Area names are kept whole.
                const std::size_t dash = text.find(L" - ");
                if (dash != std::wstring::npos)
                    text = text.substr(dash + 3);
            }
            QString shown = Q(text);
            // The code is padded with zeros to the width of its table: 0x2A00 reads (0x2a00) for a
            // point, and 5 reads (0x05) for a way.
            if (codes)
                shown += QString::asprintf(" (0x%0*llx)", table.digits, static_cast<unsigned long long>(code));
            m_subcategory->addItem(shown, QVariant::fromValue<qulonglong>(code));
        }
    }
}

// Decides whether the reference field holds a corridor width: leading blanks, then nothing but
// digits. "500" gives 500, while an empty text, "500 " with a trailing blank and "5.5" are
// refused. The width is written only on success.
bool CDlgGarminSearch::ParseCorridorWidth(const std::wstring& text, std::uint32_t& width)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    if (i == text.size())
        return false;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(text[i] - L'0');
        // Checking after each digit keeps the value within 32 bits before the next multiplication,
        // so the 64-bit sum can't overflow. 4294967295 is accepted, 4294967296 is not.
        if (value > 0xFFFFFFFFu)
            return false;
    }
    width = static_cast<std::uint32_t>(value);
    return true;
}

// The reference text selects one of three ways: a plain number means a corridor of that width
// along a route or track, other text is read as a position, and an empty field takes the centre of
// the map. False stops the search, after a message or a cancelled dialog. The caller must have
// checked that there is a document.
bool CDlgGarminSearch::SetUpReference()
{
    CAppDoc* doc = GetDocument();
    const std::wstring text = m_reference->text().toStdWString();
    std::uint32_t width = 0;
    if (ParseCorridorWidth(text, width)) {
        ProjectContent& project = doc->GetProject();
        // Checked before the dialog opens, which would otherwise have nothing to offer.
        if (project.routes.size() == 0 && project.tracks.size() == 0) {
            Message(L"You selected the corridor search function but there are no routes or tracks to create a "
                    L"corridor.");
            return false;
        }
        MetaItem item;
        {
            FocusKeeper focus;
            CDlgProjectItemSelect dialog(window(), L"Corridor search - Item selection",
                                         L"Please select a route or track as basis for the corridor.", project,
                                         false);
            if (dialog.exec() != QDialog::Accepted)
                return false;
            item = dialog.GetSelectedItem();
        }
        // A corridor runs along a line, and a line needs at least two points.
        if (item.CountPoints() < 2) {
            Message(L"The selected route/track contains not enough points to define a corridor.");
            return false;
        }
        m_matcher.referenceMode = GarminSearchMatcher::AlongCorridor;
        m_matcher.corridor.SetReference(item, static_cast<double>(width));
        // The matcher's reference point is set in corridor mode too, from the corridor's first
        // position.
        m_matcher.corridor.GetFirstPosition(m_matcher.reference);
        return true;
    }
    m_matcher.referenceMode = GarminSearchMatcher::AroundPoint;
    if (!text.empty()) {
        ParsedPosition position;
        if (!ParsePosition(text, position)) {
            Message(L"Invalid position value.");
            // The focus moves to the faulty field and stays there, since OnSearch returns on false
            // before it restores the earlier focus.
            m_reference->setFocus();
            return false;
        }
        m_matcher.reference = {position.latitude, position.longitude};
        return true;
    }
    CUpdateHint hint;
    // The value is preset to 0 and a view that knows the position changes it. If it is still 0
    // after the round through the views, none has answered and the coordinates must not be used.
    hint.value = 0;
    doc->UpdateAllViews(this, HintCode::QueryMapPosition, &hint);
    if (hint.value == 0) {
        Message(L"Unable to determine map center position.");
        return false;
    }
    m_matcher.reference = {hint.latitude, hint.longitude};
    return true;
}

void CDlgGarminSearch::OnSearch()
{
    CAppDoc* doc = GetDocument();
    // A search already running is not started a second time, for instance by another Enter in one
    // of the fields.
    if (doc == nullptr || m_matcher.IsRunning())
        return;
    // The guarded pointer turns null if the widget is destroyed during the search, so the check
    // before setFocus holds.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    // Saved before anything can fail, so the input is kept even if the search is refused or
    // cancelled.
    SaveProfile();
    const int categoryIndex = CategoryIndex();
    const Category& category = Categories()[static_cast<std::size_t>(categoryIndex)];
    m_matcher.kindMask = category.kindMask;
    m_matcher.ranges = category.ranges;
    const qulonglong code = m_subcategory->currentData().toULongLong();
    // The row decides, not the code: 0 is the data of the first row but also a code within ranges
    // such as 0x00 to 0x0C. The reset removes the code left by an earlier search.
    if (m_subcategory->currentIndex() > 0)
        m_matcher.subcategoryCode = code;
    else
        m_matcher.subcategoryCode.reset();
    const std::wstring findText = m_find->text().toStdWString();
    m_matcher.showTypeCodes = (doc->GetSettings().GarminMap.flags & 8) != 0;

    if (!SetUpReference()) {
        m_matcher.corridor.Reset();
        return;
    }
    // The callback lets the classification try the text as an expression on m_filter, the same
    // object the matcher is pointed to below. It is a member and so outlives the search.
    const GarminSearchQuery::Classification query = GarminSearchQuery::Classify(
        findText, [this](const std::wstring& t) { return m_filter.SetExpression(t); });
    m_matcher.searchKind = query.kind;
    m_matcher.text = query.text;
    m_matcher.hexValue = query.hexValue;
    m_matcher.filter = &m_filter;
    // Kept in a member because RunSearch uses it for the progress window and for the title of an
    // error message.
    m_searchTitle = PageTitle() + GarminSearchQuery::TitleSuffix(query.kind);

    doc->GetUi().BeginWaitCursor();
    RunSearch(query);
    doc->GetUi().EndWaitCursor();
    // The corridor serves one search only; the next one sets it up again from the reference field.
    m_matcher.corridor.Reset();
    if (focus)
        focus->setFocus();
    // With hits, the focus moves on to the list and the first row becomes current, so Enter shows
    // it at once. Without hits, the focus stays where it was before the search.
    if (RowCount() > 0) {
        m_list->setFocus();
        m_list->selectionModel()->setCurrentIndex(m_rows->index(0, 0),
                                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

// Obtains the map, checks that it can answer this kind of query, then runs the matching search.
// The early returns come before the matcher is cleared, so the results of the previous search stay
// listed when a search can't start.
void CDlgGarminSearch::RunSearch(const GarminSearchQuery::Classification& query)
{
    CAppDoc* doc = GetDocument();
    CUpdateHint hint(nullptr, IGarminSearchMap::AskForSearch);
    doc->UpdateAllViews(this, HintCode::QueryGarminMap, &hint);
    // The data pointer is read as a map only if the value is 1, the sign that a view has answered.
    const auto* map = hint.value == 1 ? static_cast<const IGarminSearchMap*>(hint.data) : nullptr;
    if (map == nullptr || !map->IsOpen()) {
        Message(L"The Garmin map is not available.\nPlease proceed to preferences and enter a valid Garmin map "
                L"path.");
        return;
    }
    // Only address and postcode queries depend on the map's index; an object search runs without
    // it.
    const bool index = query.kind == GarminSearchQuery::Address || query.kind == GarminSearchQuery::Postcode;
    if (index && !map->HasIndex()) {
        Message(L"The Garmin map does not contain address information.");
        return;
    }
    // The rows are refilled right after clearing, so that none of them refers to a hit that is
    // gone while the new search runs.
    m_matcher.Clear();
    FillResults();
    m_matcher.Begin(doc->GetUi().OpenProgress(m_searchTitle, 1000, L"Appearance\\DlgProgress", 1000));
    try {
        if (query.kind == GarminSearchQuery::Address)
            map->FindAddresses(m_matcher, query.query.country, query.query.city, query.query.street,
                               query.query.houseNumber);
        else if (query.kind == GarminSearchQuery::Postcode)
            map->FindPostcodes(m_matcher, query.query.country, query.query.postcode, this);
        else
            map->FindObjects(m_matcher);
    } catch (const std::exception& e) {
        // The matcher is closed before the message appears. Execution then goes on with Finish and
        // FillResults as after a normal search, so whatever hits the matcher still holds are
        // listed.
        m_matcher.Close();
        QString what = QString::fromLocal8Bit(e.what());
        what.truncate(255);
        doc->GetUi().ShowMessage(what.toStdWString(), m_searchTitle, MessageIcon::Warning, MessageButtons::Ok);
    }
    m_matcher.Finish();
    FillResults();
}

std::wstring CDlgGarminSearch::StatusText() const { return m_matcher.StatusText(); }

void CDlgGarminSearch::FillResults()
{
    std::wstring latFormat;
    std::wstring lonFormat;
    ResultCoordinateFormats(GetDocument(), latFormat, lonFormat);
    m_rows->Refill(latFormat, lonFormat);
    // An empty list keeps the column widths it had. Otherwise columns 1 to 3 (name, class and
    // type) are fitted to their contents.
    if (!m_matcher.GetHits().empty()) {
        for (int column = 1; column <= 3; ++column)
            m_list->setColumnWidth(column, ContentWidth(column));
    }
    // Refilled rows stand in the order of the hits, so a sort order remembered from before would
    // no longer be true.
    m_sortOrder.Reset();
    m_buttons->Update();
}

int CDlgGarminSearch::ContentWidth(int column) const
{
    // The widest text is among the longest ones: only their rows are
    // measured, so the width costs a look at each hit's length, not a layout
    // of each row's text (which would cost a list of thousands of hits more
    // than the search). Right after a refill row i shows hit i.
    constexpr std::size_t Candidates = 16;
    // The return type is spelled out so that the lambda hands back a reference; without it each
    // look at a length would copy the string.
    auto textOf = [this, column](std::size_t i) -> const std::wstring& {
        const Hit& hit = m_matcher.GetHits()[i];
        return column == 1 ? hit.name : column == 2 ? hit.classText : hit.typeText;
    };
    auto lengthOf = [&textOf](std::size_t i) { return textOf(i).size(); };
    std::vector<std::size_t> rows(m_matcher.GetHits().size());
    std::iota(rows.begin(), rows.end(), std::size_t{0});
    const std::size_t measured = std::min(Candidates, rows.size());
    // Brings the rows with the longest texts to the front, at most 16 of them, and leaves the rest
    // unsorted. The sort is by number of characters; the pixel width is measured below.
    std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(measured), rows.end(),
                      [&](std::size_t a, std::size_t b) { return lengthOf(a) > lengthOf(b); });
    // The option is set up with the list's own font, so the delegate measures the text as it will
    // be drawn.
    QStyleOptionViewItem option;
    option.initFrom(m_list->viewport());
    option.font = m_list->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.features = QStyleOptionViewItem::HasDisplay;
    int width = 0;
    for (std::size_t i = 0; i < measured; ++i) {
        // Classes and types repeat: a text is laid out once.
        const std::wstring& text = textOf(rows[i]);
        // Only the rows already handled are compared. If all 16 candidates share one type text, a
        // single layout is done.
        if (std::any_of(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(i),
                        [&](std::size_t row) { return textOf(row) == text; }))
            continue;
        const QModelIndex index = m_rows->index(static_cast<int>(rows[i]), column);
        width = std::max(width, m_list->itemDelegate()->sizeHint(option, index).width());
    }
    // The column never gets narrower than its heading, even if all its texts are empty.
    return std::max(width, m_list->header()->sectionSizeHint(column));
}

int CDlgGarminSearch::RowCount() const { return m_rows->rowCount(); }

void CDlgGarminSearch::OnSelectAll() { m_buttons->SelectAll(); }

QPushButton* CDlgGarminSearch::GetAllButton() const { return m_buttons->GetAllButton(); }
QPushButton* CDlgGarminSearch::GetShowButton() const { return m_buttons->GetShowButton(); }
QPushButton* CDlgGarminSearch::GetWaypointButton() const { return m_buttons->GetWaypointButton(); }

// Compares two hits by their index in the matcher's list: negative if a comes first, positive if b
// does. An index beyond the list compares as equal instead of being read.
int CDlgGarminSearch::CompareHits(std::size_t a, std::size_t b, int column, bool ascending) const
{
    const std::vector<Hit>& hits = m_matcher.GetHits();
    if (a >= hits.size() || b >= hits.size())
        return 0;
    const Hit& ha = hits[a];
    const Hit& hb = hits[b];
    int c = 0;
    switch (column) {
    case 0:
        // Column 0 compares the indices themselves and so restores the order in which the hits are
        // stored.
        c = Compare(a, b);
        break;
    case 1:
        c = CompareCodeUnits(ha.name, hb.name);
        break;
    case 2:
        c = CompareCodeUnits(ha.classText, hb.classText);
        break;
    case 3:
        c = CompareCodeUnits(ha.typeText, hb.typeText);
        break;
    case 4:
        c = Compare(ha.distance, hb.distance);
        break;
    case 5:
        c = Compare(ha.position.lat, hb.position.lat);
        break;
    case 6:
        c = Compare(ha.position.lon, hb.position.lon);
        break;
    default:
        break;
    }
    // The direction is applied before the tie-break, so equal entries are ordered nearest first
    // either way: of two hits with the same name at 2 and 5 km, the one at 2 km comes first both
    // ascending and descending.
    if (!ascending)
        c = -c;
    if (c == 0 && column != 4)
        c = Compare(ha.distance, hb.distance);
    return c;
}

void CDlgGarminSearch::OnHeaderClick(int column)
{
    if (column < 0 || column >= ColumnCount)
        return;
    // The sort order keeps track of the clicks and answers with the direction for this one.
    const bool ascending = m_sortOrder.Click(column);
    // Only the rows are rearranged; the hits keep their places, so indices into them remain valid.
    // The test for less than 0 makes equal hits count as not less, as a sort requires.
    m_rows->Sort([&](std::size_t a, std::size_t b) { return CompareHits(a, b, column, ascending) < 0; });
    m_buttons->Update();
}

// Translates a row of the list into its hit. After sorting, row 0 may well show hit 7, so a row
// must not be used as a hit index directly. The pointer leads into the matcher's list and is good
// only until the hits change; a row without a hit gives null.
const CDlgGarminSearch::Hit* CDlgGarminSearch::GetRowHit(int row) const
{
    const long long index = m_rows->HitIndex(row);
    const std::vector<Hit>& hits = m_matcher.GetHits();
    return index >= 0 && static_cast<std::size_t>(index) < hits.size() ? &hits[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

bool CDlgGarminSearch::ShowPosition(double latitude, double longitude)
{
    CAppDoc* doc = GetDocument();
    return doc != nullptr && ShowResultPosition(*doc, this, latitude, longitude, PageTitle());
}

void CDlgGarminSearch::OnShowResult()
{
    if (GetDocument() == nullptr)
        return;
    // Without a current row there is no hit, and nothing happens.
    if (const Hit* hit = GetRowHit(CurrentResultRow(*m_list)))
        ShowPosition(hit->position.lat, hit->position.lon);
}

void CDlgGarminSearch::OnReferenceFromMap()
{
    CAppDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    CUpdateHint hint;
    // The same question to the views as in SetUpReference, with 0 again meaning that no view
    // answered. Here the position is written into the field instead of being used at once.
    hint.value = 0;
    doc->UpdateAllViews(this, HintCode::QueryMapPosition, &hint);
    if (hint.value == 0) {
        FocusKeeper focus;
        Message(L"Unable to determine map center position.");
        return;
    }
    const AppSettings& settings = doc->GetSettings();
    // The swap is switched off, so the latitude stands first whatever the display settings say.
    // The text is read again by ParsePosition when it is shown or searched.
    m_reference->setText(Q(FormatLatLon(hint.latitude, hint.longitude, false, settings.UnitsLatFormat,
                                        settings.UnitsLonFormat)));
}

void CDlgGarminSearch::OnShowReference()
{
    if (GetDocument() == nullptr)
        return;
    ParsedPosition position;
    // The field itself is parsed, not the matcher's reference, so the position can be shown before
    // any search has run.
    if (!ParsePosition(m_reference->text().toStdWString(), position)) {
        Message(L"Invalid position value.");
        m_reference->setFocus();
        return;
    }
    ShowPosition(position.latitude, position.longitude);
}

void CDlgGarminSearch::OnHelp() { RequestHelp(kHelpContextBase + DialogId); }

void CDlgGarminSearch::OnMakeWaypoints()
{
    CAppDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    // The callback is given a row and fills a waypoint from its hit. It returns false for a row
    // without a hit, leaving the waypoint as it was passed in.
    MakeWaypointsFromResults(*doc, SelectedResultRows(*m_list), CurrentResultRow(*m_list),
                             [this](int row, Waypoint& point) {
                                 const Hit* hit = GetRowHit(row);
                                 if (hit == nullptr)
                                     return false;
                                 point.name = hit->name;
                                 point.lat = hit->position.lat;
                                 point.lon = hit->position.lon;
                                 return true;
                             });
}

// Puts the points on the clipboard as a waypoint list; the page's own result list is not touched.
// RunSearch passes this page to the postcode search.
void CDlgGarminSearch::ShowPoints(const std::vector<GarminPosition>& points)
{
    CAppDoc* doc = GetDocument();
    if (doc == nullptr)
        return;
    Wpts list;
    for (const GarminPosition& position : points) {
        // A damaged map's position off the globe would make the whole list
        // one the clipboard's reader refuses.
        if (!IsWorldPosition(position.lat, position.lon))
            continue;
        auto point = std::make_unique<Waypoint>();
        point->lat = position.lat;
        point->lon = position.lon;
        point->symbol = 63;
        list.Append(std::move(point));
    }
    // If no point is left, the clipboard keeps its contents.
    if (list.empty())
        return;
    // The list is local and is only referred to by the item, so the copying has to be complete
    // when this call returns. The index range takes in the whole list: 0 to 2 for three points.
    CopyItemToClipboard(doc->GetUi().GetClipboard(), MetaItem::WaypointList(&list),
                        IndexSet::FromRange(0, list.size()), false);
}

bool CDlgGarminSearch::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the list shows the focused row (searches while it is
    // empty); in a category box it searches.
    if (IsPlainEnter(*event)) {
        if (watched == m_list) {
            if (RowCount() > 0)
                OnShowResult();
            else
                OnSearch();
            // Returning true consumes the key, so neither the list nor the dialog around it acts
            // on the same Enter again.
            return true;
        }
        if (watched == m_category || watched == m_subcategory) {
            OnSearch();
            return true;
        }
    }
    return CResizablePage::eventFilter(watched, event);
}
