/*
 * Runs the dialog that fetches a map section from a tile server, shows it as a mosaic and saves it
 * as a calibrated map or as picture files. Query reads the fields, works out the tile grid in
 * tileInfo_ and has a worker thread fetch the tiles, which enter preview_ on the window thread.
 * SaveMap and SaveImage take their pixels from preview_, so a query has to come first; SaveMap
 * also needs tileInfo_ for the calibration. While they write, ProgressCallback pumps messages to
 * keep the window responsive. Server, scale and title go to the profile when the dialog ends.
 */
#include "dialogs/raster/DlgMapDownload.h"

#include "app/docapi/MapUpdate.h"
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/core/FilePromptRules.h"
#include "controls/core/HelpRequest.h"
#include "controls/qt/ControlLabel.h"
#include "controls/qt/DialogUnits.h"
#include "controls/qt/DlgPumpProgress.h"
#include "controls/qt/FilePrompt.h"
#include "controls/qt/UPDialog.h"
#include "dialogs/raster/ImageFileTypes.h"
#include "dialogs/raster/MapDownloadImage.h"
#include "dialogs/raster/MapPictureExport.h"
#include "dialogs/raster/TileCtrl.h"
#include "dialogs/raster/TilePicture.h"
#include "geo/base/StringTable.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "platform/qt/MessageBox.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/creator/Top50MapQuantizer.h"
#include "raster/download/TileDownloadJob.h"
#include "raster/download/ZoomScale.h"
#include "raster/format/Top50MapPath.h"
#include "raster/georef/GeoRefWebMercator.h"
#include "services/tiles/TileClient.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cwchar>

namespace {

// Holds the server, scale and title as well as the window state that OnInitDialog turns on.
constexpr const wchar_t* Section = L"Appearance\\DlgMapDownload";
constexpr const wchar_t* ProgressSection = L"Appearance\\DlgProgress";
constexpr const wchar_t* DownloadCaption = L"Download Map";
constexpr double MinZoom = 0.05;
constexpr double MaxZoom = 20.0;

// The arguments pass through C varargs: a string has to be given as c_str() for %ls, and each type
// must match its place in the pattern.
template <typename... Args>
std::wstring Format(const wchar_t* pattern, Args... args)
{
    wchar_t buffer[1024];
    std::swprintf(buffer, 1024, pattern, args...);
    return buffer;
}

// A decimal integer filling the whole text.
bool ReadInt(const QLineEdit* edit, int& value)
{
    // Empty text, trailing letters as in "512px" and numbers beyond the range of int all fail;
    // blanks around the number are allowed.
    bool ok = false;
    value = edit->text().trimmed().toInt(&ok, 10);
    return ok;
}

// A size the zoom buttons may halve or double: no query takes one below 1.
bool CanZoom(const MapTileQuery& query)
{
    return query.width >= 1 && query.height >= 1;
}

// The title as a file name: the characters no file name may hold become "_".
std::wstring FileNameOf(std::wstring title)
{
    // wcschr also finds the terminating zero of its list, hence the extra test of c. "Alps: 1/2"
    // becomes "Alps_ 1_2".
    for (wchar_t& c : title)
        if (std::wcschr(L"<>:\"/\\|?*", c) && c != 0)
            c = L'_';
    return title;
}

} // namespace

// What the progress callback reports through.
struct CDlgMapDownload::Progress {
    // Both pointers are borrowed. The object lives on the stack of SaveMap or SaveImage for as
    // long as the writer may call back.
    CDlgMapDownload* dialog;
    CDlgPumpProgress* window;
    std::wstring text;
};

CDlgMapDownload::CDlgMapDownload(QWidget* parent, const AppSettings& settings, Profile& profile,
                                 const MapTileQuery* query, IMapUpdate* update)
    : CResizableDialog(parent), settings_(settings), profile_(profile), update_(update)
{
    setProperty(kHelpContextIdProperty, kHelpContextBase + DialogId);
    // The query is copied, so the caller's need not outlive the constructor. It and the server
    // list have to be ready before CreateControls, which fills the fields from them.
    if (query) {
        initial_ = *query;
        hasInitial_ = true;
    }
    servers_.Parse(settings.DownloadServers.c_str());
    CreateControls();
}

CDlgMapDownload::~CDlgMapDownload()
{
    // Covers a dialog destroyed without passing through done. The child widgets still exist here,
    // as QWidget deletes them only after this body; SaveSettings ignores a second call.
    SaveSettings();
}

void CDlgMapDownload::CreateControls()
{
    setObjectName(QStringLiteral("DlgMapDownload"));
    setWindowTitle(QStringLiteral("Raster Map Download"));
    resize(DialogSizeToPixels(this, 400, 262));

    auto* group = new QGroupBox(QStringLiteral("Map Download Server"), this);
    group->setGeometry(DialogRectToPixels(this, 7, 4, 302, 30));
    // A sibling of the group box, not its child: made later, it lies above the frame.
    server_ = new QComboBox(this);
    server_->setGeometry(DialogRectToPixels(this, 14, 15, 288, 13));
    server_->setAccessibleName(QStringLiteral("Map Download Server"));

    // The text is 8 units high beside a field of 13, so 2 units down puts it about in the middle.
    auto label = [this](const char* text, int y) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setGeometry(DialogRectToPixels(this, 7, y + 2, 66, 8));
        return l;
    };
    QLabel* centreLabel = label("Center [lat,lon]:", 40);
    centre_ = new QLineEdit(this);
    centre_->setGeometry(DialogRectToPixels(this, 75, 40, 180, 13));
    centreLabel->setBuddy(centre_);
    mouse_ = new QPushButton(QStringLiteral("&Mouse"), this);
    mouse_->setGeometry(DialogRectToPixels(this, 259, 39, 50, 14));
    mouse_->setToolTip(QStringLiteral("Choose the region on the map"));

    QLabel* sizeLabel = label("Width/height [px]:", 57);
    width_ = new QLineEdit(this);
    width_->setGeometry(DialogRectToPixels(this, 75, 57, 60, 13));
    sizeLabel->setBuddy(width_);
    height_ = new QLineEdit(this);
    height_->setGeometry(DialogRectToPixels(this, 139, 57, 60, 13));
    height_->setAccessibleName(QStringLiteral("Height"));

    QLabel* scaleLabel = label("Scale:", 74);
    scale_ = new QComboBox(this);
    scale_->setGeometry(DialogRectToPixels(this, 75, 74, 124, 13));
    scaleLabel->setBuddy(scale_);
    zoomOut_ = new QPushButton(QStringLiteral("-"), this);
    zoomOut_->setGeometry(DialogRectToPixels(this, 203, 73, 16, 14));
    zoomOut_->setAccessibleName(QStringLiteral("Zoom out"));
    zoomIn_ = new QPushButton(QStringLiteral("+"), this);
    zoomIn_->setGeometry(DialogRectToPixels(this, 221, 73, 16, 14));
    zoomIn_->setAccessibleName(QStringLiteral("Zoom in"));

    QLabel* titleLabel = label("Title:", 91);
    title_ = new QLineEdit(this);
    title_->setGeometry(DialogRectToPixels(this, 75, 91, 234, 13));
    titleLabel->setBuddy(title_);

    preview_ = new CTileCtrl(this);
    preview_->setGeometry(DialogRectToPixels(this, 7, 110, 302, 130));

    url_ = new QLabel(this);
    url_->setTextFormat(Qt::PlainText);
    url_->setGeometry(DialogRectToPixels(this, 7, 246, 302, 9));
    size_ = new QLabel(this);
    size_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    size_->setGeometry(DialogRectToPixels(this, 313, 246, 80, 9));

    struct ButtonDef {
        const char* text;
        int y;
        void (CDlgMapDownload::*run)();
    };
    auto* query = new QPushButton(QStringLiteral("&Query"), this);
    auto* help = new QPushButton(QStringLiteral("?"), this);
    auto* saveImage = new QPushButton(QStringLiteral("Save &Image..."), this);
    auto* saveMap = new QPushButton(QStringLiteral("&Save Map..."), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    int y = 7;
    for (QPushButton* b : {query, help, saveImage, saveMap, close}) {
        b->setGeometry(DialogRectToPixels(this, 317, y, 76, 14));
        // Without this, a focused button would take over the Enter key from Query, the default
        // button.
        b->setAutoDefault(false);
        y += 18;
    }
    help->setAccessibleName(QStringLiteral("Help"));
    query->setDefault(true);
    for (QPushButton* b : {mouse_, zoomOut_, zoomIn_})
        b->setAutoDefault(false);

    // Items are added in order of zoom level, so the combo box index is the zoom level itself;
    // ReadQuery and ShowQuery depend on that.
    for (int z = 0; z < ZoomScaleCount; ++z)
        scale_->addItem(QString::fromStdWString(Format(L"1:%.0lf (z=%i)", ZoomLevelToScale(z), z)));
    // The index here is also the index in servers_, which SelectedUrl uses to look up the address.
    // Sorting the combo box would break this.
    for (std::size_t i = 0; i < servers_.GetCount(); ++i)
        server_->addItem(QString::fromStdWString(servers_.GetAt(i).title));

    connect(server_, &QComboBox::currentIndexChanged, this, [this] { UpdateUrl(); });
    connect(width_, &QLineEdit::textChanged, this, [this] { UpdateSizeText(); });
    connect(height_, &QLineEdit::textChanged, this, [this] { UpdateSizeText(); });
    // Closes the dialog with a result of its own, by which the caller can tell this from Close.
    connect(mouse_, &QPushButton::clicked, this, [this] { done(ResultPickRegion); });
    connect(zoomOut_, &QPushButton::clicked, this, [this] { ZoomOut(); });
    connect(zoomIn_, &QPushButton::clicked, this, [this] { ZoomIn(); });
    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(help, &QPushButton::clicked, this, [] { RequestHelp(kHelpContextBase + DialogId); });
    connect(saveImage, &QPushButton::clicked, this, [this] { SaveImage(); });
    connect(saveMap, &QPushButton::clicked, this, [this] { SaveMap(); });
    connect(close, &QPushButton::clicked, this, &CDlgMapDownload::reject);

    // The fields are filled now, so that the dialog can be used before it is shown.
    const std::wstring lastUrl = ProfileGetString(profile_, Section, L"ServerUrl", L"");
    // The last server is found by its address, not its position, so a reordered list still selects
    // it. If it is gone the first server is taken, and -1 if there is none.
    int selected = servers_.GetCount() > 0 ? 0 : -1;
    for (std::size_t i = 0; i < servers_.GetCount(); ++i) {
        if (servers_.GetAt(i).url == lastUrl) {
            selected = static_cast<int>(i);
            break;
        }
    }
    server_->setCurrentIndex(selected);
    // Called directly because the signal may not come: the combo box had already selected its
    // first item before the connection was made, and choosing that item again changes nothing.
    UpdateUrl();
    if (hasInitial_) {
        ShowQuery(initial_);
    } else {
        // A stored index can be out of range, for example -1 saved while no scale was selected;
        // the first scale is used then.
        const int index = ProfileGetInt(profile_, Section, L"ScaleIndex", 0);
        scale_->setCurrentIndex(index >= 0 && index < ZoomScaleCount ? index : 0);
    }
    UpdateSizeText();
    title_->setText(QString::fromStdWString(ProfileGetString(profile_, Section, L"Title", L"")));
}

bool CDlgMapDownload::OnInitDialog()
{
    CResizableDialog::OnInitDialog();
    // The buttons of the right column are found rather than listed, so a new one there is anchored
    // by itself. A new button on the left has to be excluded like the three named below.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>(QString(), Qt::FindDirectChildrenOnly);
    for (QPushButton* b : buttons)
        if (b != mouse_ && b != zoomOut_ && b != zoomIn_)
            AnchorControl(b, AnchorTopRight);
    AnchorControl(preview_, AnchorTopLeft, AnchorBottomRight);
    AnchorControl(url_, AnchorBottomLeft, AnchorBottomRight);
    AnchorControl(size_, AnchorBottomRight);
    EnableStateSaving(profile_, Section, false);
    return true;
}

QString CDlgMapDownload::SelectedUrl() const
{
    // An empty result stands for no selection; Query refuses it and SaveSettings stores it as it
    // is.
    const int index = server_->currentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= servers_.GetCount())
        return QString();
    return QString::fromStdWString(servers_.GetAt(static_cast<std::size_t>(index)).url);
}

void CDlgMapDownload::UpdateUrl()
{
    url_->setText(SelectedUrl());
}

// Writes a query back into the fields, the reverse of ReadQuery. The position is formatted with
// the templates of the last position read, so the zoom buttons keep the notation the user typed. A
// zoom level outside the list leaves the scale unselected.
void CDlgMapDownload::ShowQuery(const MapTileQuery& query)
{
    centre_->setText(
        QString::fromStdWString(FormatLatLon(query.latitude, query.longitude, false, latTemplate_, lonTemplate_)));
    width_->setText(QString::number(static_cast<unsigned>(query.width)));
    height_->setText(QString::number(static_cast<unsigned>(query.height)));
    scale_->setCurrentIndex(query.zoom >= 0 && query.zoom < ZoomScaleCount ? query.zoom : -1);
    UpdateSizeText();
}

void CDlgMapDownload::UpdateSizeText()
{
    int w = 0, h = 0;
    if (tileInfo_) {
        tileInfo_->GetPixelSize(&w, &h);
        size_->setText(QString::fromStdWString(Format(L"%ix%i px, %i tiles", w, h, tileInfo_->GetTileCount())));
        return;
    }
    if (!ReadInt(width_, w) || !ReadInt(height_, h)) {
        size_->clear();
        return;
    }
    // In 64 bits: any typed size fits, and a size below 1 fetches nothing.
    const auto perSide = [](int pixels) { return pixels < 1 ? 0 : (std::int64_t{pixels} + 255) / 256 + 1; };
    // An estimate made without knowing the tile grid. A span that begins inside a tile can touch
    // one tile more than its length needs, hence the + 1: 1024 x 768 pixels give 5 * 4 = 20 tiles.
    const long long tiles = perSide(h) * perSide(w);
    size_->setText(QString::fromStdWString(Format(L"%ix%i px, %lli tiles", w, h, tiles)));
}

// Its result is false in each case, so that ReadQuery can report and give up in one statement. The
// focus moves to the field once the message is closed.
bool CDlgMapDownload::Fail(QWidget* field, const std::wstring& detail)
{
    // The height shares the width's label.
    std::wstring label = GetControlLabel(this, field == height_ ? width_ : field);
    std::erase(label, L':');
    std::wstring text = label + L": Invalid value";
    if (!detail.empty())
        text += L", " + detail;
    ShowMessageBox(this, text, windowTitle().toStdWString(), MessageIcon::Warning);
    field->setFocus();
    return false;
}

// With messages false it fails silently, as the zoom buttons want, and leaves the range checks to
// the caller. The query is written only after all three fields have been read, so a failure leaves
// it untouched.
bool CDlgMapDownload::ReadQuery(MapTileQuery& query, bool messages)
{
    ParsedPosition position;
    if (!ParsePosition(centre_->text().toStdWString(), position))
        return messages ? Fail(centre_, {}) : false;
    int w = 0, h = 0;
    if (!ReadInt(width_, w))
        return messages ? Fail(width_, {}) : false;
    if (!ReadInt(height_, h))
        return messages ? Fail(height_, {}) : false;
    if (messages) {
        if (w < 1 || h < 1)
            return Fail(width_, L"width and height must be greater than 0");
        // Web Mercator runs to infinity at the poles, so they have no place in the tile grid.
        if (position.latitude >= 90 || position.latitude <= -90)
            return Fail(centre_, L"the latitude must be less than 90\u00b0 and greater than -90\u00b0");
    }
    query.Set(position.latitude, position.longitude, w, h, scale_->currentIndex());
    // A position that yields no format leaves the earlier templates in force.
    if (!position.latitudeFormat.empty() || !position.longitudeFormat.empty()) {
        latTemplate_ = position.latitudeFormat;
        lonTemplate_ = position.longitudeFormat;
    }
    return true;
}

void CDlgMapDownload::ZoomOut()
{
    MapTileQuery query;
    if (!ReadQuery(query, false) || query.zoom <= 0 || !CanZoom(query))
        return;
    // Half the pixels at one level less cover the same ground: 1024 x 768 at z=12 becomes 512 x
    // 384 at z=11. An odd size loses a pixel, 513 giving 256.
    query.width /= 2;
    query.height /= 2;
    --query.zoom;
    ShowQuery(query);
}

void CDlgMapDownload::ZoomIn()
{
    MapTileQuery query;
    if (!ReadQuery(query, false) || query.zoom >= ZoomScaleCount - 1 || !CanZoom(query))
        return;
    // Doubling must stay within int: 1073741823 is the largest side that may still be doubled.
    if (query.width > INT_MAX / 2 || query.height > INT_MAX / 2)
        return;
    query.width *= 2;
    query.height *= 2;
    ++query.zoom;
    ShowQuery(query);
}

bool CDlgMapDownload::Pump(CDlgPumpProgress& progress)
{
    return progress.PumpMessages();
}

// Called by the map writers and the renderer between steps. It returns the opposite of Pump, so a
// false from the message pump becomes the true that asks the caller to stop.
bool CDlgMapDownload::ProgressCallback(unsigned done, unsigned total, void* context)
{
    auto* p = static_cast<Progress*>(context);
    // The percentage is worked out in 64 bits, since done * 100 would overflow 32 bits from
    // 42949673 on. 37 of 150 gives 24, and a total of 0 gives 0 instead of a division by zero.
    p->window->SetProgress(Format(L"%ls: %u of %u", p->text.c_str(), done, total),
                           total ? static_cast<int>(static_cast<unsigned long long>(done) * 100 / total) : 0);
    return !p->dialog->Pump(*p->window);
}

// Shared by both save commands, which take an empty result as a cancelled prompt. The folder key
// gives each its own remembered folder.
std::wstring CDlgMapDownload::PromptFile(unsigned titleId, const std::wstring& proposed, const wchar_t* defaultExt,
                                         const wchar_t* filter, int* filterIndex, const wchar_t* folderKey)
{
    return PromptForFileName(profile_, false, titleId, defaultExt, proposed.c_str(),
                             OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_EXPLORER, filter, filterIndex, this, folderKey,
                             kHelpIdFileSave);
}

// Returns true only if no tile was missed and the transfer ran to its end; a cancelled query
// returns false even when each tile asked for had arrived.
bool CDlgMapDownload::Query()
{
    const std::wstring caption = windowTitle().toStdWString();
    const QString url = SelectedUrl();
    if (url.isEmpty()) {
        ShowMessageBox(this,
                       servers_.GetCount() > 0
                           ? L"Please choose a download server."
                           : L"There is no download server configured in Menu-Options-Preferences-Calibration/Download.",
                       caption, MessageIcon::Warning);
        return false;
    }
    MapTileQuery query;
    if (!ReadQuery(query, true))
        return false;
    int error = 0;
    tileInfo_ = std::make_unique<MapTileInfoWebMercator>(query.latitude, query.longitude, query.width, query.height,
                                                         query.zoom, &error);
    if (!tileInfo_->IsValid()) {
        ShowMessageBox(this, L"The map cannot be downloaded for the given location.", caption, MessageIcon::Warning,
                       MessageButtons::OkCancel);
        return false;
    }
    // tileInfo_ is now set, so the text changes from the estimate to the real size and tile count.
    UpdateSizeText();
    TileDownloadJob job(*tileInfo_, settings_.DownloadFairUseTileLimit);
    // Checked before the worker starts, so a query over the limit asks the server for no tile.
    if (job.IsOverLimit()) {
        ShowMessageBox(this,
                       Format(L"You are about to download %i tiles from the server.\nThe fair use policy only allows "
                              L"%i tiles.\nSo please reduce width and height of the query.",
                              job.GetTileCount(), job.GetFairUseLimit()),
                       caption, MessageIcon::Warning);
        return false;
    }

    // The coming mosaic has not been saved, so SaveMap must propose the title again and not the
    // path of the previous map.
    savedMapPath_.clear();
    int w = 0, h = 0;
    tileInfo_->GetPixelSize(&w, &h);
    // The mosaic gets its size before the worker starts, because the tiles are placed in it by
    // pixel position as they arrive.
    preview_->SetMosaic(w, h, MinZoom, MaxZoom);

    // A tile server may take up to its time-out for each tile: the tiles are
    // fetched on a thread of their own under a progress window whose Cancel
    // also ends the transfer that waits. Each tile is put into the preview
    // on the window thread as it comes.
    const std::wstring serverUrl = url.toStdWString();
    // The tiles asked of the server, and why the first one missed.
    int asked = 0;
    // Like asked, this is written in the worker and read here only after RunCancellable has
    // returned, so it needs no lock.
    std::wstring firstCause;
    const bool ended = RunCancellable(this, DownloadCaption, [&](UPDialogProgress& progress) {
        ServiceOptions options = MakeServiceOptions(settings_, ServiceKind::Tiles);
        options.stop = [&progress] { return progress.IsCancelled(); };
        // The client is made, used and destroyed inside the worker's function, so it stays with
        // one thread.
        const std::unique_ptr<TileClient> client = MakeTileClient(serverUrl, options);
        TileClient& server = *client;
        // The job asks the same cancel flag as the client, so one press of Cancel reaches both the
        // transfer and the run over the tiles.
        job.SetStop([&progress] { return progress.IsCancelled(); });
        job.SetProgress([&progress](int begun, int count, int missed) {
            progress.SendText(Format(L"Got %i/%i tiles, missed: %i", begun, count, missed));
            // The product is taken in 64 bits, and a count of 0 shows 0 percent.
            progress.SendProgress(count > 0 ? static_cast<int>(static_cast<long long>(begun) * 100 / count) : 0);
        });
        using Tile = std::shared_ptr<const TileImage>;
        job.Run<Tile>(
            [&server, &asked, &firstCause, &job](Tile& tile, const TileDownloadPlace& place) {
                ++asked;
                if (server.GetTile(tile, place.x, place.y, place.zoom))
                    return true;
                // A tile the cancel ended is not missed.
                if (firstCause.empty() && !job.IsCancelled())
                    firstCause = server.GetFailure();
                return false;
            },
            [this](Tile&& tile, const TileDownloadPlace& place) {
                // Widgets may be touched only on the window thread, so the call is queued there.
                // The shared pointer keeps the tile alive until then, and the position is copied
                // because place is only a reference. Calls still waiting at the end are delivered
                // by sendPostedEvents below, so the preview is up to date before the result is
                // reported.
                QMetaObject::invokeMethod(
                    this,
                    [this, tile = std::move(tile), x = place.left, y = place.top] {
                        preview_->AddTile(TilePicture(*tile), x, y);
                    },
                    Qt::QueuedConnection);
            });
    });
    // The tiles that came just before the end.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const int missed = job.GetMissed();
    if (missed > 0) {
        std::wstring text = L"Not all tiles could be downloaded.";
        // Counted against the tiles asked for, not the whole grid: after a cancel the second
        // number can be smaller than the tile count shown in the dialog.
        text += Format(L"\n%i of %i tiles failed", missed, asked);
        text += firstCause.empty() ? L"." : L", the first: " + firstCause + L".";
        ShowMessageBox(this, text, DownloadCaption, MessageIcon::Warning);
    }
    return missed == 0 && ended;
}

bool CDlgMapDownload::SaveMap()
{
    const std::wstring caption = LoadStringResource(IDS_SAVE_MAP);
    if (!preview_->IsValid()) {
        ShowMessageBox(this, L"Unable to save an empty map.", caption, MessageIcon::Warning);
        return false;
    }
    // The preview gives the pixels, but the position on the earth comes from tileInfo_; without it
    // the map could not be calibrated.
    if (!tileInfo_ || !tileInfo_->IsValid()) {
        ShowMessageBox(this, L"The map cannot be calibrated.", caption, MessageIcon::Warning);
        return false;
    }
    const std::wstring title = title_->text().toStdWString();
    // A second save of the same mosaic proposes the path used before; the first one proposes the
    // title made into a file name.
    const std::wstring proposed = !savedMapPath_.empty() ? savedMapPath_ : FileNameOf(title);
    const std::wstring path =
        PromptFile(IDS_SAVE_MAP, proposed, nullptr, L"Top50Map (*.mpr *.mph)|*.mpr;*.mph||", nullptr, L"MapImportDirOut");
    if (path.empty())
        return false;
    // Asked before the progress window opens and before BeginMapUpdate, so a refusal leaves
    // nothing to undo.
    if (Top50MapFilesExist(path)
        && ShowMessageBox(this, L"The map already exists, overwrite?", caption, MessageIcon::Question,
                          MessageButtons::OkCancel) != MessageResult::Ok)
        return false;

    CDlgPumpProgressResizable progress(1000);
    progress.Open(this, caption.c_str(), &profile_, ProgressSection, 0);
    const MapDownloadImage image(*preview_, preview_->GetMosaicWidth(), preview_->GetMosaicHeight(),
                                 static_cast<int>(ZoomLevelToScale(tileInfo_->GetZoom())), title);
    Progress context{this, &progress, Format(L"%ls\nWrite map tiles", path.c_str())};
    std::wstring mapPath = path;
    // Begin and end form a pair around the writing. There must be no return between them:
    // EndMapUpdate has to run after a failure or a stop as well.
    if (update_)
        update_->BeginMapUpdate(&mapPath);
    std::wstring error;
    bool show = false;
    Top50MapCreator creator;
    if (creator.Create(path, &image, tileInfo_->GetGeoRef(), false, ProgressCallback, &context)) {
        // Set as soon as the map is written, before the colours are reduced, so a failed or
        // stopped reduction still leaves the path for the next prompt.
        savedMapPath_ = path;
        show = true;
        const int bits = settings_.DownloadBitsPerPixel;
        // Any other setting leaves the map in true colour.
        if (bits == 4 || bits == 8) {
            if (QDialog* window = progress.GetWindow())
                window->setWindowTitle(QString::fromStdWString(LoadStringResource(IDS_REDUCE_COLOR_DEPTH)));
            Top50MapQuantizer quantizer;
            // Source and target are the same path, so the reduced map takes the place of the
            // true-colour one.
            if (!quantizer.Quantize(path.c_str(), path.c_str(), bits, settings_.CalibQuantizationTmpDir.c_str(),
                                    ProgressCallback, &context)) {
                // A stopped reduction leaves the true-colour map whole, but
                // the user asked for nothing to be shown.
                show = false;
                if (quantizer.GetError() != MapQuantizerStopped) {
                    // The error text may be null; an empty string stands in, since %ls must not be
                    // given a null pointer.
                    const wchar_t* reason = GetMapQuantizerErrorText(quantizer.GetError());
                    error = Format(L"%ls\n\nFailed to reduce color depth.\n%ls", path.c_str(), reason ? reason : L"");
                }
            }
        }
    } else if (creator.GetError() != MapCreatorStopped) {
        const wchar_t* reason = GetMapCreatorErrorText(creator.GetError());
        error = Format(L"%ls\n\nFailed to create map.\n%ls", path.c_str(), reason ? reason : L"");
    }
    // The map is shown only when it was written, nothing failed and the settings ask for it. The
    // outcome of EndMapUpdate then tells whether the user needs the explanation from NotShownText.
    const bool showWanted = show && error.empty() && settings_.DownloadGotoMap;
    const bool shown = update_ && update_->EndMapUpdate(&mapPath, showWanted ? 1 : 0);
    // Closed before a message appears, so that the two windows do not compete.
    progress.Close();
    if (!error.empty())
        ShowMessageBox(this, error, caption, MessageIcon::Warning);
    else if (showWanted && update_ && !shown)
        ShowMessageBox(this, NotShownText(path, settings_.Top50Dir), caption, MessageIcon::Information);
    return error.empty() && !savedMapPath_.empty();
}

// Names the file and its folder separately and ends with one of two reasons: no base folder is
// chosen, or the map lies outside the one that is named.
std::wstring CDlgMapDownload::NotShownText(const std::wstring& path, const std::wstring& baseFolder)
{
    const QFileInfo file(QString::fromStdWString(path));
    std::wstring text = L"The map \"" + file.fileName().toStdWString() + L"\" was saved in the folder\n"
                        + QDir::toNativeSeparators(file.absolutePath()).toStdWString()
                        + L"\nbut cannot be shown: raster maps are shown from the raster base folder and the "
                          L"folders in it";
    if (baseFolder.empty())
        text += L", and no base folder is chosen.";
    else
        text += L", which is\n" + baseFolder;
    return text + L"\n\nSave the map there, or choose its folder as the base folder in "
                  L"Options > Preferences > Raster Map.";
}

bool CDlgMapDownload::SaveImage()
{
    const std::wstring caption = LoadStringResource(IDS_EXPORT_MAP);
    if (!preview_->IsValid()) {
        ShowMessageBox(this, L"Unable to save an empty map.", caption, MessageIcon::Warning);
        return false;
    }
    int filterIndex = ProfileGetInt(profile_, L"Settings", L"MapExportType", 0);
    const std::wstring filter = BuildImageFileFilter(false);
    // A name typed without an extension gets that of the format the filter
    // shows, or PNG's for all files: the extension chooses the format.
    const std::wstring chosen =
        PromptFile(IDS_EXPORT_MAP, {}, L"png", filter.c_str(), &filterIndex, L"MapExportDir");
    if (chosen.empty())
        return false;
    // The format is remembered only after a file was chosen; a cancelled prompt keeps the earlier
    // one.
    ProfileWriteInt(profile_, L"Settings", L"MapExportType", filterIndex);
    const std::wstring path = WithPictureExtension(chosen, filterIndex);

    const int W = preview_->GetMosaicWidth();
    const int H = preview_->GetMosaicHeight();
    PictureParts parts;
    // Tries the size by allocating a picture, which is null when the memory cannot be had, and
    // frees it at once. The pixel limit applies only when above 0; the product is taken in 64 bits
    // because 50000 x 50000 already exceeds int.
    const auto canAllocate = [this](int w, int h) {
        if (maxPicturePixels > 0 && static_cast<std::int64_t>(w) * h > maxPicturePixels)
            return false;
        return !QImage(w, h, QImage::Format_BGR888).isNull();
    };
    // No and Cancel both count as a refusal, which ends the export before a file is written.
    const auto split = [this, &caption] {
        return ShowMessageBox(this, L"The image is too large to save it to a single file.\n\nWant to split into tiles?",
                              caption, MessageIcon::Question, MessageButtons::YesNoCancel) == MessageResult::Yes;
    };
    if (!PlanPictureParts(W, H, canAllocate, split, parts))
        return false;

    CDlgPumpProgressResizable progress(1000);
    progress.Open(this, caption.c_str(), &profile_, ProgressSection, 0);
    const bool many = parts.columns * parts.rows > 1;
    std::wstring error;
    bool stopped = false;
    // The breaks below leave only the loop over the columns; these conditions end the one over the
    // rows.
    for (int r = 0; r < parts.rows && error.empty() && !stopped; ++r) {
        for (int i = 0; i < parts.columns; ++i) {
            const std::wstring name = PicturePartPath(path, i, r, many);
            // The parts are numbered from 1 along the rows: with 3 columns and 2 rows, the first
            // part of the second row is "Image 4/6".
            Progress context{this, &progress,
                             Format(L"%ls\nImage %i/%i, write tiles", name.c_str(), r * parts.columns + i + 1,
                                    parts.columns * parts.rows)};
            // A QRect made from two points includes both corners, hence the - 1. With W = 10000
            // and parts 4096 wide, the third part runs from 8192 to 9999 and is 1808 wide.
            const QRect rect(QPoint(i * parts.partWidth, r * parts.partHeight),
                             QPoint(std::min(W, (i + 1) * parts.partWidth) - 1,
                                    std::min(H, (r + 1) * parts.partHeight) - 1));
            QImage picture;
            const int k = preview_->RenderRect(picture, &rect, ProgressCallback, &context);
            // A stop by the user ends the export without a message; other failures are reported
            // after the progress window closes.
            if (k == ITiledImage::RenderStopped) {
                stopped = true;
                break;
            }
            if (k != ITiledImage::RenderOk) {
                error = Format(L"%i: Unable to extract map image.", k);
                break;
            }
            std::wstring cause;
            // The picture is moved to the worker and no longer needed here. Meanwhile the callback
            // keeps the progress window responsive, but its Pump result is dropped, so it does not
            // break off the file being written.
            if (!SavePictureFileOnWorker(std::move(picture), name, [this, &progress] { Pump(progress); }, cause)) {
                error = Format(L"%ls\n\nFailed to save image.\n%ls", name.c_str(), cause.c_str());
                break;
            }
        }
    }
    progress.Close();
    if (!error.empty())
        ShowMessageBox(this, error, caption, MessageIcon::Warning);
    // Parts written before a stop or an error stay on disk.
    return error.empty() && !stopped;
}

// Runs once for each dialog: whichever of done and the destructor comes first stores the values,
// and the other finds the flag set.
void CDlgMapDownload::SaveSettings()
{
    if (settingsSaved_)
        return;
    settingsSaved_ = true;
    ProfileWriteString(profile_, Section, L"ServerUrl", SelectedUrl().toStdWString());
    ProfileWriteInt(profile_, Section, L"ScaleIndex", scale_->currentIndex());
    ProfileWriteString(profile_, Section, L"Title", title_->text().toStdWString());
}

void CDlgMapDownload::done(int result)
{
    // QDialog's accept and reject both end in done, as does the Mouse button. Saving here puts the
    // values in the profile as soon as the dialog closes, even if the object lives on.
    SaveSettings();
    CResizableDialog::done(result);
}
