/*
 * Runs the modeless window in which a map picture is opened, given reference points, turned into a
 * geo-reference and saved or rotated. OpenImage is the way in: it drops the old image, tries the
 * file as a map sheet, then as a plain picture, and fills the fields and the calibration control
 * from the result. User edits to the points or the approximation end in BuildGeoRef and then
 * UpdateStatus, which derives texts and button states from the image, the points and the
 * reference. The control only borrows the image, so it must let go before the image is replaced or
 * destroyed. Two flags carry state between handlers: m_filling silences changes made by code, and
 * m_closeAllowed keeps the closing paths from asking twice.
 */
#include "dialogs/raster/DlgMapImport.h"

#include "app/settings/AppSettings.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/FilePrompt.h"
#include "controls/qt/WindowServices.h"
#include "controls/qt/WorkWithProgress.h"
#include "dialogs/raster/CalibrationCtrl.h"
#include "dialogs/raster/DlgRefPtEdit.h"
#include "dialogs/raster/DlgRotate.h"
#include "dialogs/raster/ImageFileTypes.h"
#include "dialogs/raster/ImportGeoRef.h"
#include "dialogs/raster/MapImportStatus.h"
#include "dialogs/raster/RasterMapImportImage.h"
#include "dialogs/raster/Top50MapImportImage.h"
#include "geo/base/ProgramInfo.h"
#include "geo/base/StringTable.h"
#include "geo/calc/CoordinateText.h"
#include "platform/qt/MessageBox.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <cstdio>

namespace {

constexpr unsigned kDialogId = 182;

// The position in this table is the approximation's number: OpenImage selects the row with the
// image's GetApproximation(), and BuildGeoRef hands the current row to BuildImportGeoRef.
// Reordering or inserting rows would therefore change the meaning of the numbers.
const wchar_t* const kApproximations[] = {
    L"polynomial of degree one",
    L"polynomial of degree two",
    L"polynomial of degree three (expert!)",
    L"Web Mercator",
};

// Shows the wait cursor for the length of a scope. Qt stacks override cursors, so each set needs
// exactly one restore; copying is off because a copy would restore once too often.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// The 0 in the attribute has the compiler check the format text but not the arguments. The format
// must still take at most two ints.
std::wstring Printf(const char* format, int a, int b = 0) __attribute__((format(printf, 1, 0)));

// A format that uses one number ignores the second: "%i bit" with 24 gives "24 bit", and b stays
// unused. Text beyond 127 characters is cut off.
std::wstring Printf(const char* format, int a, int b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return QString::fromLatin1(text).toStdWString();
}

QString Q(const std::wstring& text) { return QString::fromStdWString(text); }

} // namespace

CDlgMapImport::CDlgMapImport(QWidget* parent, AppSettings& settings, IMapUpdate* update, Profile& profile,
                             CDlgRefine::Sources refineSources)
    : CResizableDialog(parent), m_settings(settings), m_update(update), m_profile(profile),
      m_refineSources(std::move(refineSources))
{
    // The window deletes itself once a close is accepted, so it has to live on the heap, and a
    // pointer kept elsewhere must expect it to go.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setProperty(kHelpContextIdProperty, kHelpContextBase + kDialogId);
    CreateControls();
    SetCaption(L"Import Map");

    // The lists and the state a new window starts with; the anchors and the
    // placement follow when the window is first shown.
    m_filling = true;
    // The lists are filled before ApplyFormat and UpdateStatus run, and under m_filling, so that
    // nothing done here counts as a change by the user.
    for (const wchar_t* text : kApproximations)
        m_approximation->addItem(Q(text));
    m_approximation->setCurrentIndex(0);
    // Row 0 stays selected when no table entry has both templates of the settings. That loses
    // nothing, because ApplyFormat takes row 0 to mean the templates from the settings themselves.
    // If several entries match, the last one is selected.
    int format = 0;
    for (int i = 0; i < GetLatLonFormatCount(); ++i) {
        const LatLonFormat& entry = GetLatLonFormat(i);
        m_format->addItem(Q(entry.name));
        if (entry.latitudeFormat == m_settings.UnitsLatFormat && entry.longitudeFormat == m_settings.UnitsLonFormat)
            format = i;
    }
    m_format->setCurrentIndex(format);
    ApplyFormat(format);
    FillColourDepths(24, 1);
    m_depth->setEnabled(m_settings.CalibQuantizationEnable);
    m_scale->clear();
    m_filling = false;
    UpdateStatus();
    m_modified = false;
}

CDlgMapImport::~CDlgMapImport()
{
    // Destruction can happen while OpenImage is still inside RunWithProgress. m_opening then
    // points to the DecodeCancel on that function's stack; cancelling it ends the read, and
    // OpenImage afterwards finds its QPointer null and leaves the members alone.
    if (m_opening != nullptr)
        m_opening->Cancel();
    // The control draws the image: it lets go first.
    if (m_ctrl != nullptr)
        m_ctrl->SetImage(nullptr);
}

void CDlgMapImport::SetCaption(const wchar_t* text)
{
    setWindowTitle(Q(GetApplicationName() + L" - " + text));
}

void CDlgMapImport::CreateControls()
{
    setObjectName(QStringLiteral("DlgMapImport"));
    resize(DialogSizeToPixels(this, 320, 186));
    // Positions and sizes below are in dialog units, which DialogRectToPixels converts for this
    // window, so the numbers are not pixels.
    auto place = [this](QWidget* w, int x, int y, int cx, int cy) { w->setGeometry(DialogRectToPixels(this, x, y, cx, cy)); };

    m_group = new QGroupBox(tr("Map calibration settings"), this);
    place(m_group, 7, 4, 306, 48);
    m_titleLabel = new QLabel(tr("&Title"), this);
    place(m_titleLabel, 13, 18, 52, 8);
    m_title = new QLineEdit(this);
    place(m_title, 68, 16, 120, 12);
    m_titleLabel->setBuddy(m_title);
    m_approximationLabel = new QLabel(tr("&Approximation"), this);
    place(m_approximationLabel, 13, 35, 54, 8);
    m_approximation = new QComboBox(this);
    place(m_approximation, 68, 33, 120, 13);
    m_approximationLabel->setBuddy(m_approximation);
    m_scaleLabel = new QLabel(tr("Sca&le 1:"), this);
    place(m_scaleLabel, 192, 18, 42, 8);
    m_scale = new QLineEdit(this);
    m_scale->setValidator(new QIntValidator(0, 2147483647, m_scale));
    place(m_scale, 236, 16, 48, 12);
    m_scaleLabel->setBuddy(m_scale);
    m_depthLabel = new QLabel(tr("Color dept&h"), this);
    place(m_depthLabel, 192, 35, 44, 8);
    m_depth = new QComboBox(this);
    place(m_depth, 236, 33, 72, 13);
    m_depthLabel->setBuddy(m_depth);

    m_ctrl = new CCalibrationCtrl(this);
    m_ctrl->setAccessibleName(QStringLiteral("Picture"));
    place(m_ctrl, 7, 56, 240, 86);
    // Without tracking, Qt sends move events only while a mouse button is down. The filter sits on
    // the viewport because a scroll area receives its mouse events there, and eventFilter compares
    // against the same object.
    m_ctrl->viewport()->setMouseTracking(true);
    m_ctrl->viewport()->installEventFilter(this);

    m_status = new QLabel(this);
    m_status->setWordWrap(true);
    m_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(m_status, 7, 145, 240, 18);
    m_format = new QComboBox(this);
    m_format->setAccessibleName(QStringLiteral("Coordinate format"));
    place(m_format, 7, 166, 110, 13);
    m_counts = new QLabel(this);
    place(m_counts, 121, 164, 44, 8);
    m_cursorPixel = new QLabel(this);
    place(m_cursorPixel, 166, 164, 81, 8);
    m_cursorPosition = new QLabel(this);
    place(m_cursorPosition, 121, 173, 126, 8);
    m_bits = new QLabel(this);
    m_bits->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(m_bits, 253, 128, 60, 8);

    struct ButtonDef {
        Button id;
        const char* text;
        int x, y, cx, cy;
    };
    // The rows may stand in any order, since the button is stored under its id and not under its
    // row.
    static const ButtonDef defs[] = {
        {OpenButton, "&Open Image...", 253, 56, 60, 14},   {ClearButton, "Clear &Points", 253, 74, 60, 14},
        {CleanUpButton, "Clean &up", 253, 92, 60, 14},      {RefineButton, "Re&fine...", 253, 110, 60, 14},
        {RotateButton, "&Rotate...", 253, 138, 60, 14},     {SaveButton, "&Save Map...", 253, 154, 60, 14},
        {CloseButton, "Close", 253, 170, 60, 14},           {CalculateButton, "&Calculate", 288, 15, 16, 14},
    };
    for (const ButtonDef& def : defs) {
        auto* button = new QPushButton(QString::fromUtf8(def.text), this);
        // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in the title
        // or scale field would press one of them.
        button->setAutoDefault(false);
        place(button, def.x, def.y, def.cx, def.cy);
        m_buttons[def.id] = button;
    }
    // The small button shows a symbol; its name stays for the keys and tools.
    QPushButton* calculate = m_buttons[CalculateButton];
    calculate->setAccessibleName(QStringLiteral("Calculate"));
    calculate->setToolTip(tr("Calculate the scale from the calibration"));
    calculate->setText(QStringLiteral("="));
    // This has to follow setText: setting a button's text replaces its shortcut with the one from
    // the text's ampersand, and "=" has none, so Alt+C would be lost.
    calculate->setShortcut(QKeySequence(Qt::ALT | Qt::Key_C));

    connect(m_buttons[OpenButton], &QPushButton::clicked, this, [this] { OnOpenImage(); });
    connect(m_buttons[SaveButton], &QPushButton::clicked, this, [this] { SaveMap({}); });
    connect(m_buttons[CalculateButton], &QPushButton::clicked, this, [this] { OnCalculate(); });
    connect(m_buttons[ClearButton], &QPushButton::clicked, this, [this] { OnClearPoints(); });
    connect(m_buttons[CleanUpButton], &QPushButton::clicked, this, [this] { OnCleanUp(); });
    connect(m_buttons[RefineButton], &QPushButton::clicked, this, [this] { OnRefine(); });
    connect(m_buttons[RotateButton], &QPushButton::clicked, this, [this] { OnRotate(); });
    connect(m_buttons[CloseButton], &QPushButton::clicked, this, [this] { OnClose(); });

    // activated comes only from a choice by the user, not from setCurrentIndex, so filling the
    // lists in code doesn't get here. The reference is rebuilt first because UpdateStatus enables
    // buttons by it.
    connect(m_approximation, &QComboBox::activated, this, [this](int) {
        BuildGeoRef();
        UpdateStatus();
        SetModifiedIfShown();
    });
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        ApplyFormat(index);
        UpdateStatus();
    });
    connect(m_depth, &QComboBox::activated, this, [this](int) { SetModifiedIfShown(); });
    // Unlike activated, textChanged also fires when code calls setText or clear. That is why
    // SetModifiedIfShown looks at m_filling.
    connect(m_title, &QLineEdit::textChanged, this, [this](const QString&) { SetModifiedIfShown(); });
    connect(m_scale, &QLineEdit::textChanged, this, [this](const QString&) { SetModifiedIfShown(); });

    connect(m_ctrl, &CCalibrationCtrl::pointDoubleClicked, this, [this](int i) { OnPointDoubleClicked(i); });
    connect(m_ctrl, &CCalibrationCtrl::pointAdded, this, [this](int i) { OnPointAdded(i); });
    connect(m_ctrl, &CCalibrationCtrl::pointRemoved, this, [this](int i) { OnPointsChanged(i); });
    connect(m_ctrl, &CCalibrationCtrl::pointMoved, this, [this](int i) { OnPointMoved(i); });
}

bool CDlgMapImport::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    for (QWidget* w : {static_cast<QWidget*>(m_group), static_cast<QWidget*>(m_title),
                       static_cast<QWidget*>(m_approximation)})
        AnchorControl(w, AnchorTopLeft, AnchorTopRight);
    AnchorControl(m_titleLabel, AnchorTopLeft);
    AnchorControl(m_approximationLabel, AnchorTopLeft);
    for (QWidget* w : {static_cast<QWidget*>(m_scaleLabel), static_cast<QWidget*>(m_scale),
                       static_cast<QWidget*>(m_buttons[CalculateButton]), static_cast<QWidget*>(m_depthLabel),
                       static_cast<QWidget*>(m_depth)})
        AnchorControl(w, AnchorTopRight);
    AnchorControl(m_ctrl, AnchorTopLeft, AnchorBottomRight);
    AnchorControl(m_status, AnchorBottomLeft, AnchorBottomRight);
    AnchorControl(m_format, AnchorBottomLeft);
    AnchorControl(m_counts, AnchorBottomLeft);
    AnchorControl(m_cursorPixel, AnchorBottomLeft);
    AnchorControl(m_cursorPosition, AnchorBottomLeft, AnchorBottomRight);
    AnchorControl(m_bits, AnchorBottomRight);
    for (Button b : {OpenButton, ClearButton, CleanUpButton, RefineButton})
        AnchorControl(m_buttons[b], AnchorTopRight);
    for (Button b : {RotateButton, SaveButton, CloseButton})
        AnchorControl(m_buttons[b], AnchorBottomRight);
    EnableStateSaving(m_profile, Section, false);
    EnsureDialogOnScreen(this);
    return true;
}

// --- opening ---------------------------------------------------------------------

bool CDlgMapImport::OpenImage(const std::wstring& path)
{
    // The progress window keeps events running during a read, so a second request can arrive
    // before the first has ended. It is refused, as m_opening and the image can serve one read at
    // a time.
    if (m_opening != nullptr)
        return false;
    // The shown source goes before the next is read: the user has chosen
    // another file, and a picture kept until the next one is built would
    // hold the rows of both at once (2 GiB for two of 32768² pixels).
    GiveUpImage();
    std::unique_ptr<MapImportImage> image;
    std::wstring error;
    bool notThisKind = false;
    {
        // The scope ends the wait cursor before a progress window or an error box can appear.
        WaitCursor wait;
        // The sheet reader decides by notThisKind whether the file is its own. Only a file it
        // disowns goes on to the picture decoder; a sheet it recognises but can't use leaves image
        // null and reports the error from here.
        auto sheet = std::make_unique<Top50MapImportImage>(path, SheetTileCache, notThisKind, error);
        if (!notThisKind && sheet->IsValid())
            image = std::move(sheet);
    }
    if (notThisKind) {
        // The picture decoder may take long, or never answer: the picture is
        // read off the window's thread, which goes on answering, with a
        // progress window whose Cancel ends the decoder at once.
        RasterMapImportImage::Read read;
        // The worker and the cancel handler hold references to these locals, which is sound
        // because they outlive the RunWithProgress call. m_opening is set for the same span, so
        // closing the window can reach the running read.
        DecodeCancel cancel;
        const QPointer<CDlgMapImport> self(this);
        m_opening = &cancel;
        bool cancelled = false;
        const bool finished = RunWithProgress(
            {this, LoadStringResource(IDS_IMPORT_MAP), path + L"\nOpen image", &m_profile, progressDelayMs},
            [&read, &path, &cancel] { read = RasterMapImportImage::ReadFile(path, &cancel); },
            [&cancel, &cancelled] {
                cancelled = true;
                cancel.Cancel();
            });
        // This test must come before any use of a member, the reset of m_opening included, since
        // the window may have been deleted during the call.
        if (self.isNull())
            return false; // the window went while the picture was read
        m_opening = nullptr;
        // A cancel is the user's own wish, so no error is shown. The window stays empty, because
        // the previous image was given up before the read.
        if (cancelled || read.result == DecodeResult::Cancelled)
            return false;
        if (!finished) {
            // The read ended by an exception, which tells nothing the user could use.
            ShowError(L"Unable to open image.", path, L"Import Map");
            return false;
        }
        // The flag still holds the sheet reader's answer. It is cleared so that the test below
        // sees the verdict of the picture alone.
        notThisKind = false;
        auto picture = std::make_unique<RasterMapImportImage>(path, std::move(read), notThisKind, error);
        if (picture->IsValid())
            image = std::move(picture);
        else if (notThisKind)
            // Only a file that no kind recognises is an unknown type; a
            // picture the decoder knows the fault of says it.
            error = picture->FailureCause().empty() ? L"Unable to open image type." : picture->FailureCause();
    }
    if (image == nullptr) {
        if (error.empty())
            error = L"Unable to open image type.";
        ShowError(error, path, L"Import Map");
        return false;
    }

    // From here to the end of the filling, setText triggers textChanged, which must not mark the
    // freshly opened map as modified.
    m_filling = true;
    m_ctrl->SetImage(nullptr);
    m_geoRef.reset();
    m_image = std::move(image);
    m_ctrl->SetImage(m_image.get());
    m_title->setText(Q(m_image->GetTitle()));
    m_scale->setText(m_image->GetScale() != 0 ? QString::number(m_image->GetScale()) : QString());
    std::vector<CalibrationPoint> stored;
    // Points the image can't deliver are skipped, so the list may be shorter than
    // GetRefPointCount. PointsOnPicture then decides which of them are shown, given the
    // approximation and the picture's size.
    for (int i = 0; i < m_image->GetRefPointCount(); ++i) {
        CalibrationPoint p{};
        if (m_image->GetRefPoint(i, &p.latitude, &p.longitude, &p.x, &p.y))
            stored.push_back(p);
    }
    for (const CalibrationPoint& p :
         PointsOnPicture(stored, m_image->GetApproximation(), m_image->GetWidth(), m_image->GetHeight())) {
        ReferencePoint point;
        point.latitude = p.latitude;
        point.longitude = p.longitude;
        point.x = p.x;
        point.y = p.y;
        point.valid = true;
        m_ctrl->AddPoint(point);
    }
    m_approximation->setCurrentIndex(m_image->GetApproximation());
    FillColourDepths(m_image->GetBitsPerPixel(), -1);
    m_filling = false;
    // The reference can be built only now, because it reads both the points in the control and the
    // chosen approximation. UpdateStatus in turn needs the finished reference.
    BuildGeoRef();
    UpdateStatus();
    m_modified = false;
    return true;
}

// Brings the window back to its empty state. The control lets go of the image before m_image
// destroys it, and without an image there is nothing to do, so a repeated call is harmless.
void CDlgMapImport::GiveUpImage()
{
    if (m_image == nullptr)
        return;
    m_filling = true;
    m_ctrl->SetImage(nullptr);
    m_geoRef.reset();
    m_image.reset();
    m_title->clear();
    m_scale->clear();
    FillColourDepths(24, 1);
    m_filling = false;
    UpdateStatus();
    m_modified = false;
}

void CDlgMapImport::FillColourDepths(int imageBits, int selected)
{
    m_depth->clear();
    for (const ColourDepthRow& row : ColourDepthRows(imageBits))
        m_depth->addItem(Q(row.text), row.bits);
    // A negative selection means the last row, whatever the number of rows: with three rows, -1
    // selects index 2. Other values are taken as the index itself.
    m_depth->setCurrentIndex(selected < 0 ? m_depth->count() - 1 : selected);
}

void CDlgMapImport::OnOpenImage()
{
    // The question about unsaved changes comes before the file prompt, since OpenImage discards
    // the current image without asking.
    if (!QueryClose())
        return;
    const std::wstring filter = BuildImageFileFilter(true);
    const std::wstring path = PromptForFileName(m_profile, true, IDS_IMPORT_MAP, nullptr, nullptr,
                                                OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST, filter.c_str(), nullptr,
                                                this, L"MapImportDirIn", 0);
    if (path.empty())
        return;
    // Paints the area the file prompt covered at once; the sheet reader that runs next works on
    // the window's thread and holds up normal painting.
    repaint();
    OpenImage(path);
}

bool CDlgMapImport::OpenForRecalibration(const std::wstring& path)
{
    // Taken only by a window that has no image, reads none and isn't recalibrating already. False
    // means just this refusal: a file that fails to open still returns true, after OpenImage has
    // reported the error.
    if (m_recalibration || m_image != nullptr || m_opening != nullptr)
        return false;
    m_recalibration = true;
    SetCaption(L"Map Recalibration");
    if (OpenImage(path)) {
        m_buttons[OpenButton]->hide();
        m_buttons[SaveButton]->hide();
    } else {
        m_recalibration = false;
        SetCaption(L"Import Map");
    }
    return true;
}

// --- the geo-reference and the status -------------------------------------------------

bool CDlgMapImport::BuildGeoRef()
{
    // The old reference is replaced even when no new one can be built, so m_geoRef never outlasts
    // the points it came from here. Callers need the points and the approximation in place first,
    // and later code must test for null.
    m_geoRef = BuildImportGeoRef(*m_ctrl, m_approximation->currentIndex());
    return m_geoRef != nullptr;
}

std::wstring CDlgMapImport::FormatPosition(double latitude, double longitude) const
{
    return FormatLatLon(latitude, longitude, false, m_latTemplate, m_lonTemplate);
}

void CDlgMapImport::ApplyFormat(int index)
{
    // Row 0, and -1 for no selection, use the settings' templates; other rows use the table. A
    // custom format in the settings thus stays reachable through the first row.
    if (index <= 0) {
        m_latTemplate = m_settings.UnitsLatFormat;
        m_lonTemplate = m_settings.UnitsLonFormat;
    } else {
        const LatLonFormat& entry = GetLatLonFormat(index);
        m_latTemplate = entry.latitudeFormat;
        m_lonTemplate = entry.longitudeFormat;
    }
    // Labels are stored as finished text in the points, so a new format shows only after they are
    // written again. Points without coordinates keep the label they have.
    for (int i = 0; i < m_ctrl->GetPointCount(); ++i) {
        ReferencePoint* point = m_ctrl->GetPointPtr(i);
        if (point != nullptr && point->HasCoordinates())
            point->label = FormatPosition(point->latitude, point->longitude);
    }
    m_ctrl->Invalidate();
}

void CDlgMapImport::UpdateStatus()
{
    const int points = m_ctrl->GetPointCount();
    const int valid = m_ctrl->GetValidPointCount();
    const bool hasImage = m_image != nullptr;
    m_status->setText(Q(MapImportStatusText(hasImage, points, valid, m_geoRef != nullptr)));

    int x = 0;
    int y = 0;
    // The position is asked from the system instead of taken from an event, so handlers other than
    // the mouse filter can call this too. The tests run in order: x and y are used only if the
    // cursor is inside the viewport and ClientToImage succeeded.
    const QPoint cursor = m_ctrl->viewport()->mapFromGlobal(QCursor::pos());
    const bool overPicture = hasImage && m_ctrl->viewport()->rect().contains(cursor) &&
                             m_ctrl->ClientToImage(cursor, &x, &y);
    // Valid points come first, the total in brackets: three valid out of five read "Pts: 3(5)",
    // and because 3 < 5 the clean-up button is enabled below.
    m_counts->setText(hasImage ? Q(Printf("Pts: %i(%i)", valid, points)) : QString());
    m_cursorPixel->setText(overPicture ? Q(Printf("x,y: %i,%i", x, y)) : QString());
    double latitude = 0;
    double longitude = 0;
    if (overPicture && m_geoRef != nullptr && m_geoRef->PixelToGeo(x, y, &latitude, &longitude))
        m_cursorPosition->setText(Q(L"lat,lon: " + FormatPosition(latitude, longitude)));
    else
        m_cursorPosition->clear();
    m_bits->setText(hasImage ? Q(Printf("%i bit", m_image->GetBitsPerPixel())) : QString());

    m_buttons[CalculateButton]->setEnabled(m_geoRef != nullptr);
    m_buttons[RefineButton]->setEnabled(m_geoRef != nullptr);
    m_buttons[ClearButton]->setEnabled(points > 0);
    m_buttons[CleanUpButton]->setEnabled(valid < points);
    m_buttons[RotateButton]->setEnabled(hasImage && m_image->CanRotate());
}

bool CDlgMapImport::eventFilter(QObject* watched, QEvent* event)
{
    // Leave is handled as well as MouseMove, so that the cursor texts are cleared when the mouse
    // goes out of the picture. The event is only observed and still goes to the base class.
    if (watched == m_ctrl->viewport() && (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave) &&
        m_image != nullptr)
        UpdateStatus();
    return CResizableDialog::eventFilter(watched, event);
}

void CDlgMapImport::SetModifiedIfShown()
{
    // Typing a title or scale while no image is open leaves nothing to save, so it doesn't count
    // as a change.
    if (!m_filling && m_image != nullptr)
        m_modified = true;
}

void CDlgMapImport::ShowError(const std::wstring& text, const std::wstring& firstLine, const std::wstring& caption)
{
    // The first line is usually the file's path and stands above the text. A caption "Import Map"
    // becomes "Import Map - Error"; an empty one leaves "Error".
    const std::wstring message = firstLine.empty() ? text : firstLine + L"\n" + text;
    ShowMessageBox(this, message, caption.empty() ? L"Error" : caption + L" - Error", MessageIcon::Warning);
}

// --- the points ----------------------------------------------------------------------

bool CDlgMapImport::EditPoint(int index, const wchar_t* captionFormat)
{
    ReferencePoint* point = m_ctrl->GetPointPtr(index);
    if (point == nullptr || m_image == nullptr)
        return false;
    char caption[64];
    // Numbered as the control labels its points.
    std::snprintf(caption, sizeof caption, "%ls %i", captionFormat, index);
    CDlgRefPtEdit dialog(this, QString::fromLatin1(caption).toStdWString(), point->x, point->y, m_image->GetWidth(),
                         m_image->GetHeight(), point->latitude, point->longitude, m_latTemplate, m_lonTemplate,
                         &m_profile);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    point = m_ctrl->GetPointPtr(index);  // the list may have changed while the dialog ran
    if (point == nullptr)
        return false;
    // Nothing is written to the point until the dialog was accepted, so on cancel it keeps its
    // position, label and validity, and the reference isn't rebuilt.
    point->x = dialog.x;
    point->y = dialog.y;
    point->latitude = dialog.latitude;
    point->longitude = dialog.longitude;
    point->label = FormatPosition(dialog.latitude, dialog.longitude);
    point->valid = true;
    m_ctrl->SetPoint(*point, index);  // recounts the valid points and repaints
    BuildGeoRef();
    m_modified = true;
    return true;
}

void CDlgMapImport::OnPointDoubleClicked(int index)
{
    EditPoint(index, L"Edit Reference Point");
    UpdateStatus();
}

void CDlgMapImport::OnPointAdded(int index)
{
    ReferencePoint* point = m_ctrl->GetPointPtr(index);
    // With a reference in place, the edit dialog starts with the coordinates calculated for the
    // clicked pixel, and the user only corrects them. Without one it starts with what the point
    // holds.
    if (point != nullptr && m_geoRef != nullptr)
        m_geoRef->PixelToGeo(point->x, point->y, &point->latitude, &point->longitude);
    // A new point stays only if its dialog is accepted. On cancel the reference needs no
    // rebuilding, since EditPoint rebuilds it only after accepting.
    if (!EditPoint(index, L"Add Reference Point")) {
        m_ctrl->RemovePoint(index);
        m_ctrl->Invalidate();
    }
    UpdateStatus();
}

void CDlgMapImport::OnPointsChanged(int /*index*/)
{
    BuildGeoRef();
    m_modified = true;
    UpdateStatus();
}

void CDlgMapImport::OnPointMoved(int index)
{
    ReferencePoint* point = m_ctrl->GetPointPtr(index);
    // Dragging a point that has coordinates but isn't valid yet confirms it, so it becomes valid.
    // One without coordinates stays invalid wherever it is moved.
    if (point != nullptr && !point->valid && point->HasCoordinates()) {
        point->valid = true;
        m_ctrl->SetPoint(*point, index);
    }
    BuildGeoRef();
    m_modified = true;
    UpdateStatus();
}

// --- the buttons -----------------------------------------------------------------------

void CDlgMapImport::OnCalculate()
{
    if (m_geoRef == nullptr)
        return;
    const double scale = m_geoRef->GetScale();
    // Written as a negation so that a NaN is rejected too; "scale <= 0" would let it through.
    if (!(scale > 0)) {
        ShowError(L"Unable to calculate map scale", {}, {});
        return;
    }
    // The cast keeps the field to plain digits: QString::number would turn the double 2500000 into
    // "2.5e+06". Setting the text fires textChanged, which marks the map as modified.
    m_scale->setText(QString::number(static_cast<long long>(RoundScaleToTwoDigits(scale))));
}

void CDlgMapImport::OnClearPoints()
{
    if (ShowMessageBox(this, L"Want to lose all reference points?", {}, MessageIcon::Question,
                       MessageButtons::OkCancel) != MessageResult::Ok)
        return;
    m_ctrl->RemoveAllPoints();
    BuildGeoRef();
    UpdateStatus();
    m_modified = true;
}

void CDlgMapImport::OnCleanUp()
{
    m_ctrl->RemoveInvalidPoints();
    m_ctrl->ClearSequenceNumbers();
    m_ctrl->Invalidate();
    BuildGeoRef();
    UpdateStatus();
}

void CDlgMapImport::OnRefine()
{
    if (m_geoRef == nullptr)
        return;
    CDlgRefine dialog(this, m_profile, m_refineSources);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The two numbers in the message can differ: the first counts the points the dialog delivered,
    // the second is what AddRefinePoints returned. The display is refreshed before the message
    // box, which blocks until it is answered.
    const int added = AddRefinePoints(*m_ctrl, *m_geoRef, dialog.points, dialog.limit, m_latTemplate, m_lonTemplate);
    m_ctrl->Invalidate();
    UpdateStatus();
    ShowMessageBox(this,
                   Printf("%i points found.\n%i reference points added to map area.",
                          static_cast<int>(dialog.points.size()), added),
                   dialog.windowTitle().toStdWString(), MessageIcon::Information);
}

void CDlgMapImport::OnRotate()
{
    if (m_image == nullptr || !m_image->CanRotate())
        return;
    CDlgRotate dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The question comes after the angle is chosen and only if there are points to lose; an image
    // without points is rotated straight away.
    if (m_ctrl->GetPointCount() > 0 &&
        ShowMessageBox(this, L"Want to rotate image, all reference points get lost?", {}, MessageIcon::Question,
                       MessageButtons::OkCancel) != MessageResult::Ok)
        return;
    bool rotated = false;
    {
        // The block restores the normal cursor before the error box below can open.
        WaitCursor wait;
        rotated = m_image->Rotate(dialog.angle);
        if (rotated) {
            // Shown anew: zoom 1, the points gone with the old orientation.
            m_ctrl->SetImage(nullptr);
            m_ctrl->SetImage(m_image.get());
        }
    }
    if (!rotated) {
        // The picture and its points stay as they were.
        const int bits = m_image->GetBitsPerPixel();
        // Below 8 bits the message blames the depth, for example "A picture of 4 bit can't be
        // rotated by this angle."; from 8 bits on it blames the size.
        ShowError(bits < 8 ? Printf("A picture of %i bit can't be rotated by this angle.", bits)
                           : std::wstring(L"Image is to large to rotate."),
                  {}, {});
        return;
    }
    m_modified = true;
    // The old reference belongs to the former orientation and to points that are gone, so it must
    // not stay in use.
    BuildGeoRef();
    UpdateStatus();
}

// --- closing -----------------------------------------------------------------------

void CDlgMapImport::OnClose()
{
    if (QueryClose())
        CloseAsked();
}

void CDlgMapImport::CloseAsked()
{
    // The flag is set before close(), so that closeEvent and reject() let the window go without
    // asking again.
    m_closeAllowed = true;
    close();
}

void CDlgMapImport::reject()
{
    // Esc asks like Close does; once allowed the window goes.
    if (m_closeAllowed)
        CResizableDialog::reject();
    else
        OnClose();
}

void CDlgMapImport::closeEvent(QCloseEvent* event)
{
    // The title bar's close button asks like Close does.
    if (!m_closeAllowed && isVisible() && !QueryClose()) {
        // Ignoring the event keeps the window open with its image and points after the user
        // declined.
        event->ignore();
        return;
    }
    // Needed before the base handler: QDialog's closeEvent calls reject() on a visible dialog,
    // which without the flag would go to OnClose and ask a second time.
    m_closeAllowed = true;
    // A picture still being read is given up.
    if (m_opening != nullptr)
        m_opening->Cancel();
    CResizableDialog::closeEvent(event);
}
