/*
 * Loads an existing Top50 sheet for a new calibration, draws it, and writes it out with a changed
 * header. Open puts the sheet into the server and fills header_, points_, title_, scale_ and
 * approximation_, which the getters and CreateMap then use. Two flags split the state: open_ says
 * the loaded data is valid, serverHasSheet_ that the server holds the sheet for drawing. Close
 * drops only the second, so CreateMap can release the sheet, replace its header and load it again
 * through Reload.
 */
#include "dialogs/raster/Top50MapImportImage.h"

#include "geo/base/TextConvert.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"
#include "raster/creator/Top50MapCreator.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Sheet.h"
#include "raster/georef/GeoRefPolynomial.h"
#include "raster/server/Top50MapServer.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

namespace {

// Stands for no centre sent yet, so that the first Draw finds a difference and sets one.
constexpr double NoCentre = -2147483648.0;

// a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c)
{
    // The product is formed in double and cannot overflow an int; c must not be 0. MulDiv(999, 25,
    // 100) is 249.75 and gives 250.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

// Copies a file over the target; the target stays as it was unless the
// whole copy was written.
bool CopyFileOver(const std::wstring& from, const std::wstring& to)
{
    std::ifstream in(WideToPath(from), std::ios::binary);
    if (!in)
        return false;
    AtomicFile out;
    if (!out.Open(WideToPath(to)))
        return false;
    char buffer[1 << 16];
    while (in) {
        in.read(buffer, sizeof buffer);
        // The last read usually comes up short and sets the fail bit, but gcount still tells how
        // much arrived: 100000 bytes come as 65536 and 34464. After the loop, bad() therefore
        // tells a real read error from the end of the file.
        out.Stream().write(buffer, in.gcount());
    }
    return !in.bad() && out.Stream() && out.Commit();
}

} // namespace

Top50MapImportImage::Top50MapImportImage(const std::wstring& path, std::size_t capacity, bool& notThisKind,
                                         std::wstring& error)
    : path_(path), capacity_(capacity), server_(std::make_unique<Top50MapServer>())
{
    notThisKind = false;
    error.clear();
    // Passing both pointers asks for the full load; Reload passes null for both. The object exists
    // even when this fails, with open_ false and the reason in error.
    Open(path, &notThisKind, &error);
}

Top50MapImportImage::~Top50MapImportImage() = default;

bool Top50MapImportImage::Open(const std::wstring& path, bool* notThisKind, std::wstring* error)
{
    server_->Close();
    serverHasSheet_ = false;
    open_ = false;
    lastX_ = lastY_ = NoCentre;

    auto sheet = std::make_unique<Top50Sheet>();
    // Taken before the owning pointer goes to AddSheet, as the sheet is still needed below.
    const Top50Sheet* opened = sheet.get();
    if (!sheet->Open(path) || !server_->AddSheet(sheet, capacity_)) {
        if (error)
            *error = L"Unable to open Top50 map.";
        // Set only when the sheet cannot be opened or added. A sheet with an unsupported
        // projection is still this kind, so that case fails with just the error text.
        if (notThisKind)
            *notThisKind = true;
        return false;
    }
    serverHasSheet_ = true;
    server_->ActivateSheet(opened);
    header_ = opened->GetRecord();
    if (header_.projection != Top50ProjPolynomial && header_.projection != Top50ProjWebMercator) {
        if (error)
            *error = L"This Top50 map can't be re-calibrated!";
        server_->Close();
        serverHasSheet_ = false;
        return false;
    }
    // Reloading after a save keeps the title and scale the user gave.
    if (!notThisKind && !error) {
        // The points and the approximation are kept as well; only header_ was read anew.
        open_ = true;
        return true;
    }
    scale_ = header_.scale;
    // The name may fill its whole field without a terminating zero, so the length is bounded by
    // the field.
    title_ = AnsiToWideString(std::string_view(header_.name, strnlen(header_.name, sizeof header_.name)));

    points_.clear();
    const unsigned stored = std::min<unsigned>(header_.refPointCount, Top50HeaderRecord::MaxRefPoints);
    bool allZero = true;
    for (unsigned i = 0; i < stored; ++i) {
        const Top50RefPoint& p = header_.refPoints[i];
        allZero = allZero && p.pixelX == 0 && p.pixelY == 0 && p.first == 0 && p.second == 0;
    }
    // More than two stored points that are all zero count as an empty table and are not taken,
    // except on a Web Mercator sheet.
    const bool usable = header_.projection == Top50ProjWebMercator || stored <= 2 || !allZero;
    if (usable)
        for (unsigned i = 0; i < stored; ++i) {
            const Top50RefPoint& p = header_.refPoints[i];
            points_.push_back({p.first, p.second, p.pixelX, p.pixelY});
        }

    if (header_.projection == Top50ProjWebMercator) {
        approximation_ = 3;
    } else {
        // The order of the stored polynomials from their non-zero terms.
        auto any = [this](int from, int to) {
            // The counts come from the file and are clamped, so the loops stay within 4 rows of 10
            // coefficients whatever the header says.
            const int count = std::clamp<int>(header_.coefficientsPerRow, 0, 10);
            const int rows = std::clamp<int>(header_.coefficientRows, 0, 4);
            for (int s = 0; s < rows; ++s)
                for (int i = from; i <= to && i < count; ++i)
                    if (header_.coefficients[s][i] != 0)
                        return true;
            return false;
        };
        // The highest group with a non-zero term decides: a value at index 5 with 7 to 9 all zero
        // gives order 2 and approximation_ 1. Polynomials thus use 0 to 2, and 3 is left for Web
        // Mercator.
        const unsigned order = any(7, 9) ? 3 : any(4, 6) ? 2 : 1;
        approximation_ = static_cast<int>(order) - 1;
        int fitError = 0;
        // The fit is made only to learn whether the stored points can carry this order; its result
        // is not kept.
        const GeoRefPolynomial fit(points_.data(), static_cast<unsigned>(points_.size()), order, &fitError);
        if (!fit.IsValid()) {
            // Points from the sheet's own calibration: corners, edge middles
            // and quarter steps.
            const Top50Header& geo = opened->GetHeader();
            for (int py = 0; py <= 100; py += 25) {
                for (int px = 0; px <= 100; px += 25) {
                    // Counting from width - 1 puts the last step on the last pixel: a width of
                    // 1001 gives 0, 250, 500, 750 and 1000. Pixels that already have a point are
                    // skipped, which also avoids duplicates when steps fall together on a tiny
                    // sheet.
                    const int x = MulDiv(header_.width - 1, px, 100);
                    const int y = MulDiv(header_.height - 1, py, 100);
                    const bool known = std::any_of(points_.begin(), points_.end(),
                                                   [&](const CalibrationPoint& c) { return c.x == x && c.y == y; });
                    double longitude = 0, latitude = 0;
                    if (!known && geo.PixelToGeo(x, y, longitude, latitude, false))
                        points_.push_back({latitude, longitude, x, y});
                }
            }
        }
    }
    open_ = true;
    return true;
}

double Top50MapImportImage::GetMaxZoom() const
{
    // The server's factor is the inverse of the zoom, so its smallest factor gives the largest
    // zoom: 0.25 becomes 4.
    return open_ ? 1.0 / server_->GetMinZoomFactor() : 1.0;
}

double Top50MapImportImage::GetMinZoom() const
{
    return open_ ? 1.0 / server_->GetMaxZoomFactor() : 1.0;
}

bool Top50MapImportImage::Draw(QPainter& painter, const QRect& rect, const QPoint& scroll, double zoom)
{
    if (!open_ || !serverHasSheet_ || zoom <= 0)
        return false;
    if (!server_->SetZoomFactor(1.0 / zoom))
        return false;
    // The whole sheet in client coordinates: scroll 100 and zoom 2 place a sheet 1000 wide at -100
    // with width 2000. Only its overlap with rect is drawn, and no overlap counts as success.
    const QRect extent(-scroll.x(), -scroll.y(), static_cast<int>(GetWidth() * zoom), static_cast<int>(GetHeight() * zoom));
    const QRect target = rect.intersected(extent);
    if (target.isEmpty())
        return true;
    Rect client;
    client.left = target.left();
    client.top = target.top();
    // The right and bottom edges lie one past the last pixel, unlike QRect::right() and bottom().
    client.right = target.left() + target.width();
    client.bottom = target.top() + target.height();
    server_->SetClientRect(client);
    // The middle of the target in sheet pixels: scroll 100, a target from 0 to 600 and zoom 2 give
    // (100 + 300) / 2 = 200.
    const double x = (scroll.x() + target.left() + target.width() / 2.0) / zoom;
    const double y = (scroll.y() + target.top() + target.height() / 2.0) / zoom;
    // A centre is remembered only once the server has accepted it, so a refused one is tried again
    // at the next Draw.
    if ((x != lastX_ || y != lastY_) && server_->SetCenterPixel(x, y)) {
        lastX_ = x;
        lastY_ = y;
    }
    painter.save();
    painter.setClipRect(target);
    bool incomplete = false;
    const bool drawn = server_->Draw(&painter, &incomplete);
    painter.restore();
    return drawn;
}

std::size_t Top50MapImportImage::GetTitle(char* buffer, std::size_t size) const
{
    if (!open_)
        return 0;
    return CopyTitle(WideToAnsiString(title_), buffer, size);
}

unsigned Top50MapImportImage::GetPaletteSize() const
{
    return open_ ? static_cast<unsigned>(std::clamp<int>(header_.colourCount, 0, 256)) : 0;
}

unsigned Top50MapImportImage::GetPalette(std::uint8_t (*palette)[4], unsigned max) const
{
    if (!open_ || !palette)
        return 0;
    // The smaller of both counts is copied and returned, at 4 bytes an entry: max 16 with 256
    // colours gives 16.
    const unsigned n = std::min(max, GetPaletteSize());
    std::memcpy(palette, header_.palette, static_cast<std::size_t>(n) * 4);
    return n;
}

bool Top50MapImportImage::GetRefPoint(int index, double* latitude, double* longitude, int* x, int* y) const
{
    if (!open_ || index < 0 || index >= static_cast<int>(points_.size()))
        return false;
    const CalibrationPoint& p = points_[static_cast<std::size_t>(index)];
    if (latitude)
        *latitude = p.latitude;
    if (longitude)
        *longitude = p.longitude;
    if (x)
        *x = p.x;
    if (y)
        *y = p.y;
    return true;
}

bool Top50MapImportImage::Close()
{
    // open_ stays set, so the header, points and title remain usable while Draw returns false.
    server_->Close();
    serverHasSheet_ = false;
    lastX_ = lastY_ = NoCentre;
    return true;
}

bool Top50MapImportImage::Reload()
{
    return Open(path_, nullptr, nullptr);
}

bool Top50MapImportImage::CreateMap(const std::wstring& path, const IGeoRef* geoRef, bool headerOnly,
                                    std::wstring& error, MapProgressCallback, void*)
{
    if (!open_)
        return false;
    std::wstring sourceHeader, sourceTiles, targetHeader, targetTiles;
    if (!SplitTop50MapPath(path_, sourceHeader, sourceTiles) || !SplitTop50MapPath(path, targetHeader, targetTiles)) {
        error = GetMapCreatorErrorText(MapCreatorBadParameter);
        return false;
    }
    if (!geoRef || !geoRef->IsValid()) {
        error = GetMapCreatorErrorText(MapCreatorBadGeoReference);
        return false;
    }
    // The old tiles stay: grid, depth, byte order, compression and palette
    // are kept; only the calibration, title and scale change.
    Top50HeaderRecord record = header_;
    // The old points and coefficients are cleared first, so none of them survive where
    // FillSheetHeader writes nothing.
    record.refPointCount = 0;
    std::memset(record.refPoints, 0, sizeof record.refPoints);
    std::memset(record.coefficients, 0, sizeof record.coefficients);
    record.coefficientsPerRow = 0;
    record.coefficientRows = 0;
    geoRef->FillSheetHeader(&record);
    std::memset(record.name, 0, sizeof record.name);
    const std::string title = WideToAnsiString(title_);
    // A longer title is cut at MaxNameLength bytes; behind a shorter one the zeros just set
    // remain.
    std::memcpy(record.name, title.data(), std::min(title.size(), std::size_t{Top50HeaderRecord::MaxNameLength}));
    record.scale = scale_;

    // When source and target share the tile file there is nothing to copy, and the server lets go
    // of the sheet before its header is replaced.
    const bool same = IsSameFile(sourceTiles, targetTiles);
    const bool reopen = same && serverHasSheet_;
    if (reopen)
        Close();
    bool ok = true;
    if (!headerOnly && !same && !CopyFileOver(sourceTiles, targetTiles)) {
        error = GetMapCreatorErrorText(MapCreatorTileWriteFailed);
        ok = false;
    }
    // The header is written last, so a failed tile copy leaves the target's header as it was.
    if (ok && !WriteTop50HeaderFile(record, targetHeader)) {
        error = GetMapCreatorErrorText(MapCreatorHeaderWriteFailed);
        ok = false;
    }
    if (ok) {
        header_ = record;
        error = GetMapCreatorErrorText(MapCreatorOk);
    }
    // Done after a failure too, so the sheet can be drawn again either way.
    if (reopen)
        Reload();
    return ok;
}
