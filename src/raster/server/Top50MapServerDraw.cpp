// Drawing and pixel access of the raster map server.
#include "raster/server/Top50MapServer.h"

#include "geo/base/TextConvert.h"
#include "raster/format/Top50Cache.h"
#include "raster/format/Top50Sheet.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Rect excludes its right and bottom edge, while a QRect built from two points includes both. A
// Rect from 0 to 100 becomes the pixels 0 to 99.
QRect ToQRect(const Rect& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A colour given as 0xBBGGRR.
QColor ToQColor(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

// Rounds down for negative values too. Pixel -1 with tiles of 256 gives column -1, where a plain
// cast would give 0 and count a column left of the sheet as its first one.
int FloorDiv(double value, int divisor)
{
    return static_cast<int>(std::floor(value / divisor));
}

} // namespace

void Top50MapServer::ClearCaches()
{
    for (const auto& entry : sheets_)
        for (const auto& cache : entry.second)
            cache->Clear();
}

// The picture starts at sheet pixel (c0 * tile width, r0 * tile height). The caller must pass a
// range that is not empty and lies within the sheet.
QImage Top50MapServer::AssembleTiles(int c0, int c1, int r0, int r1)
{
    Top50Sheet& sheet = *active_->GetSheet();
    const Top50HeaderRecord& r = sheet.GetRecord();
    const int tw = r.tileWidth;
    const int th = r.tileHeight;
    const int width = (c1 - c0) * tw;
    const int height = (r1 - r0) * th;
    const unsigned bits = r.bitsPerPixel;
    const QImage::Format format = bits == 24 ? QImage::Format_RGB888 : QImage::Format_Indexed8;
    QImage image;
    for (int attempt = 0; attempt < 2 && image.isNull(); ++attempt) {
        image = QImage(width, height, format);
        if (image.isNull()) {
            // Memory ran out: give back every decoded tile and try once more.
            ClearCaches();
            // The stored frame goes as well, since it can be as large as the client area. Draw
            // checks for a null picture before it reuses the frame.
            frame_.picture = QImage();
        }
    }
    if (image.isNull())
        throw std::bad_alloc();
    // Tiles that are missing stay at this value: colour index 0 on indexed sheets, black on 24-bit
    // ones.
    image.fill(0);
    if (format == QImage::Format_Indexed8) {
        // The table always has 256 entries, so that an index beyond the sheet's colour count still
        // has a colour, black. Palette entries hold blue, green, red in that order, hence the
        // reversed subscripts.
        QVector<QRgb> table(256, qRgb(0, 0, 0));
        if (bits <= 8)
            for (int i = 0; i < std::clamp<int>(r.colourCount, 0, 256); ++i)
                table[i] = qRgb(r.palette[i][2], r.palette[i][1], r.palette[i][0]);
        image.setColorTable(table);
    }
    if (bits != 4 && bits != 8 && bits != 24)
        return image;  // 16-bit sheets stay black
    const std::size_t block = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
    for (int row = r0; row < r1; ++row)
        for (int column = c0; column < c1; ++column) {
            // Counts each tile asked for, including those that turn out to be missing.
            ++renderedTiles_;
            const std::uint8_t* tile = active_->GetTile(column, row);
            if (!tile)
                continue;
            for (int y = 0; y < th; ++y) {
                // Each row is located through scanLine because QImage pads its rows to a multiple
                // of four bytes.
                uchar* line = image.scanLine((row - r0) * th + y) + static_cast<std::size_t>(column - c0) * tw *
                                                                         (bits == 24 ? 3 : 1);
                const std::size_t base = static_cast<std::size_t>(y) * static_cast<std::size_t>(tw);
                if (bits == 8) {
                    std::memcpy(line, tile + base, static_cast<std::size_t>(tw));
                } else if (bits == 4) {
                    // Two pixels share a byte, the even one in the low half: byte 0x3A holds index
                    // 10, then 3. Pixels are counted through the whole tile, not per row, so with
                    // an odd tile width a row can begin in the middle of a byte.
                    for (int x = 0; x < tw; ++x) {
                        const std::size_t i = base + static_cast<std::size_t>(x);
                        line[x] = (i & 1) ? tile[i / 2] >> 4 : tile[i / 2] & 0x0F;
                    }
                } else {
                    // The colours lie in three consecutive planes of one byte per pixel. In a 100
                    // x 100 tile, pixel 5 has its bytes at 5, 10005 and 20005.
                    for (int x = 0; x < tw; ++x) {
                        const std::size_t i = base + static_cast<std::size_t>(x);
                        line[3 * x] = tile[i];                  // red
                        line[3 * x + 1] = tile[block + i];      // green
                        line[3 * x + 2] = tile[2 * block + i];  // blue
                    }
                }
            }
        }
    return image;
}

void Top50MapServer::RenderRect(QPainter& painter, const Rect& rc, double cx, double cy)
{
    if (rc.IsEmpty())
        return;
    const Top50HeaderRecord& r = active_->GetSheet()->GetRecord();
    const int tw = r.tileWidth;
    const int th = r.tileHeight;
    // The sheet pixel under the middle of rc. With a client from 0 to 800, rc from 0 to 100, zoom
    // 2 and cx = 1000, sx is 1000 - 350 * 2 = 300 and the part spans sheet pixels 200 to 400;
    // tiles of 256 make that columns 0 and 1.
    const double sx = cx + ((rc.left + rc.right - client_.left - client_.right) / 2.0) * zoom_;
    const double sy = cy + ((rc.top + rc.bottom - client_.top - client_.bottom) / 2.0) * zoom_;
    const double sw = rc.Width() * zoom_;
    const double sh = rc.Height() * zoom_;
    const int c0 = std::max(0, FloorDiv(sx - sw / 2, tw));
    const int c1 = std::min(static_cast<int>(r.tilesAcross), FloorDiv(sx - sw / 2 + sw - 1, tw) + 1);
    const int r0 = std::max(0, FloorDiv(sy - sh / 2, th));
    const int r1 = std::min(static_cast<int>(r.tilesDown), FloorDiv(sy - sh / 2 + sh - 1, th) + 1);
    // The part lies wholly beside the sheet; the background stays as it is.
    if (c0 >= c1 || r0 >= r1)
        return;
    // Where the assembled tiles land on the client, grown outwards to whole pixels. In the example
    // above, x0 = 50 - 300 / 2 = -100 and x1 = 512 / 2 - 100 = 156.
    const double x0 = std::floor((rc.left + rc.right) / 2.0 - (sx - c0 * tw) / zoom_);
    const double x1 = std::ceil((static_cast<double>(tw) * (c1 - c0)) / zoom_ + x0);
    const double y0 = std::floor((rc.top + rc.bottom) / 2.0 - (sy - r0 * th) / zoom_);
    const double y1 = std::ceil((static_cast<double>(th) * (r1 - r0)) / zoom_ + y0);
    const QImage image = AssembleTiles(c0, c1, r0, r1);
    painter.save();
    // Whole tiles reach beyond rc. Without the clip a strip would paint over the reused picture
    // next to it.
    painter.setClipRect(ToQRect(rc));
    // At zoom 1 sheet and client pixels have the same size, and smoothing could only blur them.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, zoom_ != 1.0);
    painter.drawImage(QRectF(x0, y0, x1 - x0, y1 - y0), image);
    painter.restore();
}

void Top50MapServer::DrawNoMapText(QPainter& painter) const
{
    painter.save();
    if (noMapColour_ != 0xFF000000)
        painter.setPen(ToQColor(noMapColour_));
    painter.drawText(ToQRect(client_), Qt::AlignCenter, QString::fromStdString(WideToUtf8(noMapText_)));
    painter.restore();
}

// A null incomplete selects direct output without the stored frame. Otherwise the view is composed
// in a picture, reusing what the last call drew, and kept for the next one. Returns false only
// when no sheet is active.
bool Top50MapServer::Draw(QPainter* painter, bool* incomplete)
{
    if (incomplete)
        *incomplete = false;
    if (!active_) {
        if (!noMapText_.empty())
            DrawNoMapText(*painter);
        return false;
    }
    if (client_.IsEmpty())
        return true;
    if (!incomplete) {
        // Printing: everything, straight onto the device.
        RenderRect(*painter, client_, px_, py_);
    } else {
        double cx = px_;
        double cy = py_;
        QImage picture(client_.Width(), client_.Height(), QImage::Format_RGB32);
        if (picture.isNull())
            throw std::bad_alloc();
        // Areas off the sheet are not painted by RenderRect and show this white.
        picture.fill(Qt::white);
        QPainter target(&picture);
        // The picture begins at (0, 0), but all drawing below is in client coordinates.
        target.translate(-client_.left, -client_.top);
        Rect remaining = client_;
        bool reused = false;
        if (frame_.sheet == active_ && frame_.zoom == zoom_ && !frame_.picture.isNull()) {
            // How far the old picture has to move, in client pixels. If the centre went 10 sheet
            // pixels to the right at zoom 2, the content moves by -5.
            const double shiftX = (client_.left + client_.right - frame_.client.left - frame_.client.right) / 2.0 +
                                  (frame_.cx - cx) / zoom_;
            const double shiftY = (client_.top + client_.bottom - frame_.client.top - frame_.client.bottom) / 2.0 +
                                  (frame_.cy - cy) / zoom_;
            // A picture can only be moved by whole pixels. The fraction is given back to the
            // centre so that new strips line up with the old content: a shift of -2.5 at zoom 2
            // moves the picture by -2 and lowers cx by 1.
            const double ix = std::trunc(shiftX);
            const double iy = std::trunc(shiftY);
            cx += zoom_ * (shiftX - ix);
            cy += zoom_ * (shiftY - iy);
            Rect moved = frame_.rect;
            moved.left += static_cast<int>(ix);
            moved.right += static_cast<int>(ix);
            moved.top += static_cast<int>(iy);
            moved.bottom += static_cast<int>(iy);
            const Rect overlap{std::max(moved.left, remaining.left), std::max(moved.top, remaining.top),
                               std::min(moved.right, remaining.right), std::min(moved.bottom, remaining.bottom)};
            if (!overlap.IsEmpty()) {
                reused = true;
                // Has to come before the strips: rendering them can drop frame_.picture when
                // memory is short.
                target.drawImage(moved.left, moved.top, frame_.picture);
                // The strips the old picture leaves uncovered: left, right, above, below.
                if (remaining.left < overlap.left) {
                    RenderRect(target, Rect{remaining.left, remaining.top, overlap.left, remaining.bottom}, cx, cy);
                    // Each finished strip is cut off the remaining rectangle, so the strips above
                    // and below span only the width still open and no corner is rendered twice.
                    remaining.left = overlap.left;
                }
                if (overlap.right < remaining.right) {
                    RenderRect(target, Rect{overlap.right, remaining.top, remaining.right, remaining.bottom}, cx, cy);
                    remaining.right = overlap.right;
                }
                if (remaining.top < overlap.top) {
                    RenderRect(target, Rect{remaining.left, remaining.top, remaining.right, overlap.top}, cx, cy);
                    remaining.top = overlap.top;
                }
                if (overlap.bottom < remaining.bottom)
                    RenderRect(target, Rect{remaining.left, overlap.bottom, remaining.right, remaining.bottom}, cx, cy);
            }
        }
        if (!reused)
            RenderRect(target, client_, cx, cy);
        // The painter must let go of the picture before it is drawn and then moved into the frame.
        target.end();
        painter->drawImage(client_.left, client_.top, picture);
        frame_.sheet = active_;
        frame_.zoom = zoom_;
        // Stores the centre actually drawn, not px_. The next shift is measured from it, so the
        // dropped fractions are made up for and do not add up.
        frame_.cx = cx;
        frame_.cy = cy;
        frame_.rect = client_;
        frame_.client = client_;
        frame_.picture = std::move(picture);
    }
    // Goes onto the output and not into the stored picture, so the grid can be switched without
    // rendering tiles again.
    if (tileGrid_)
        DrawTileGrid(*painter);
    return true;
}

void Top50MapServer::DrawTileGrid(QPainter& painter)
{
    const Top50Sheet& sheet = *active_->GetSheet();
    const Top50HeaderRecord& r = sheet.GetRecord();
    const int tw = r.tileWidth;
    const int th = r.tileHeight;
    const double ccx = (client_.left + client_.right) / 2.0;
    const double ccy = (client_.top + client_.bottom) / 2.0;
    // Client position of a tile's left border. With the client's middle at 400, px_ = 1000, zoom 1
    // and tiles of 256, column 4 starts at 400 - (1000 - 1024) = 424.
    auto xAt = [&](int column) { return static_cast<int>(std::floor(ccx - (px_ - column * tw) / zoom_)); };
    auto yAt = [&](int row) { return static_cast<int>(std::floor(ccy - (py_ - row * th) / zoom_)); };
    const int c0 = std::max(0, FloorDiv(px_ - (ccx - client_.left) * zoom_, tw));
    const int c1 = std::min(static_cast<int>(r.tilesAcross), FloorDiv(px_ + (client_.right - ccx) * zoom_, tw) + 1);
    const int r0 = std::max(0, FloorDiv(py_ - (ccy - client_.top) * zoom_, th));
    const int r1 = std::min(static_cast<int>(r.tilesDown), FloorDiv(py_ + (client_.bottom - ccy) * zoom_, th) + 1);
    if (c0 >= c1 || r0 >= r1)
        return;
    painter.save();
    const QColor blue = ToQColor(0xFF0000);
    // All white lines are drawn before any blue one; otherwise the wide white of a later line
    // would cut the blue lines it crosses.
    for (int pass = 0; pass < 2; ++pass) {
        painter.setPen(pass == 0 ? QPen(Qt::white, 3) : QPen(blue, 1));
        // Runs up to and including c1 to draw the right border of the last column; the rows below
        // do the same.
        for (int column = c0; column <= c1; ++column)
            painter.drawLine(xAt(column), yAt(r0), xAt(column), yAt(r1));
        for (int row = r0; row <= r1; ++row)
            painter.drawLine(xAt(c0), yAt(row), xAt(c1), yAt(row));
    }
    const int offsets[4][2] = {{-2, 0}, {-2, -2}, {2, -2}, {2, 2}};
    for (int row = r0; row < r1; ++row)
        for (int column = c0; column < c1; ++column) {
            QString label = QString::asprintf("%i, %i", column, row);
            if (!sheet.IsTilePresent(column, row))
                label += QStringLiteral(" n.a.");
            const QRect box(QPoint(xAt(column) + 2, yAt(row) + 2), QPoint(xAt(column + 1) - 3, yAt(row + 1) - 3));
            painter.setPen(Qt::white);
            // White copies at four offsets form an outline that keeps the blue label readable on
            // any map colour.
            for (const auto& o : offsets)
                painter.drawText(box.translated(o[0], o[1]), Qt::TextWordWrap, label);
            painter.setPen(blue);
            painter.drawText(box, Qt::TextWordWrap, label);
        }
    painter.restore();
}

bool Top50MapServer::GetImageRect(Rect* rect) const
{
    *rect = active_ ? Rect{0, 0, static_cast<int>(active_->GetSheet()->GetRecord().tilesAcross) *
                                     active_->GetSheet()->GetRecord().tileWidth,
                           static_cast<int>(active_->GetSheet()->GetRecord().tilesDown) *
                               active_->GetSheet()->GetRecord().tileHeight}
                    : Rect();
    return true;
}

bool Top50MapServer::GetVisibleImageRect(Rect* rect) const
{
    *rect = Rect();
    // No visible part is not an error: the result is true with an empty rectangle.
    if (!active_ || client_.IsEmpty())
        return true;
    Rect image;
    GetImageRect(&image);
    // The window in sheet pixels, cut to the sheet. With px_ = 100 and a client 400 wide at zoom 1
    // it runs from -100 to 300, which leaves 0 to 300.
    const int w = static_cast<int>(client_.Width() * zoom_);
    const int h = static_cast<int>(client_.Height() * zoom_);
    const int left = static_cast<int>(px_ - w / 2);
    const int top = static_cast<int>(py_ - h / 2);
    *rect = Rect{std::max(left, 0), std::max(top, 0), std::min(left + w, image.right),
                 std::min(top + h, image.bottom)};
    if (rect->IsEmpty())
        *rect = Rect();
    return true;
}

int Top50MapServer::GetPalette(std::uint32_t* entries, int capacity)
{
    if (!active_)
        return 0;
    const Top50HeaderRecord& r = active_->GetSheet()->GetRecord();
    const int size = std::clamp<int>(r.colourCount, 0, 256);
    // A null array asks for the size only, so that the caller can allocate before the second call.
    if (!entries)
        return size;
    // Colours come out as 0xRRGGBB, the reverse of what ToQColor takes: palette bytes 0x10, 0x20,
    // 0x30 give 0x302010, with red 0x30. A negative capacity counts as zero.
    const int n = std::min(size, std::max(capacity, 0));
    for (int i = 0; i < n; ++i)
        entries[i] = std::uint32_t{r.palette[i][0]} | std::uint32_t{r.palette[i][1]} << 8 |
                     std::uint32_t{r.palette[i][2]} << 16;
    return n;
}

bool Top50MapServer::GetPixelIndex(unsigned column, unsigned row, std::uint8_t* index)
{
    if (!active_)
        return false;
    Rect image;
    GetImageRect(&image);
    const Top50HeaderRecord& r = active_->GetSheet()->GetRecord();
    if (column >= static_cast<unsigned>(image.right) || row >= static_cast<unsigned>(image.bottom) ||
        r.colourCount > 256)
        return false;
    *index = 0;
    // Other depths have no index; they report 0 and succeed, as does a missing tile below.
    if (r.bitsPerPixel != 4 && r.bitsPerPixel != 8)
        return true;
    const int tc = static_cast<int>(column) / r.tileWidth;
    const int tr = static_cast<int>(row) / r.tileHeight;
    const std::uint8_t* tile = active_->GetTile(tc, tr);
    if (!tile)
        return true;
    // Position within the tile. Column 300, row 10 with tiles of 256 x 256 is tile (1, 0), pixel
    // 10 * 256 + 44 = 2604; at 4 bits that is the low half of byte 1302.
    const std::size_t i = static_cast<std::size_t>(row % static_cast<unsigned>(r.tileHeight)) *
                              static_cast<std::size_t>(r.tileWidth) +
                          column % static_cast<unsigned>(r.tileWidth);
    *index = r.bitsPerPixel == 8 ? tile[i] : static_cast<std::uint8_t>((i & 1) ? tile[i / 2] >> 4 : tile[i / 2] & 0x0F);
    return true;
}

bool Top50MapServer::GetPixelColor(unsigned column, unsigned row, std::uint32_t* colour)
{
    if (!active_)
        return false;
    Rect image;
    GetImageRect(&image);
    if (column >= static_cast<unsigned>(image.right) || row >= static_cast<unsigned>(image.bottom))
        return false;
    const Top50HeaderRecord& r = active_->GetSheet()->GetRecord();
    *colour = 0;
    if (r.bitsPerPixel == 4 || r.bitsPerPixel == 8) {
        std::uint8_t index = 0;
        GetPixelIndex(column, row, &index);
        // GetPixelIndex reports index 0 for a missing tile as well, so the tile is asked for again
        // here. A missing tile thus yields 0 and not the first palette colour.
        if (index < r.colourCount && active_->GetTile(static_cast<int>(column) / r.tileWidth,
                                                      static_cast<int>(row) / r.tileHeight))
            *colour = std::uint32_t{r.palette[index][0]} | std::uint32_t{r.palette[index][1]} << 8 |
                      std::uint32_t{r.palette[index][2]} << 16;
    } else if (r.bitsPerPixel == 24) {
        const std::uint8_t* tile =
            active_->GetTile(static_cast<int>(column) / r.tileWidth, static_cast<int>(row) / r.tileHeight);
        if (tile) {
            // Same three planes as in AssembleTiles, put together as 0xRRGGBB to match the palette
            // colours.
            const std::size_t block = static_cast<std::size_t>(r.tileWidth) * static_cast<std::size_t>(r.tileHeight);
            const std::size_t i = static_cast<std::size_t>(row % static_cast<unsigned>(r.tileHeight)) *
                                      static_cast<std::size_t>(r.tileWidth) +
                                  column % static_cast<unsigned>(r.tileWidth);
            *colour = std::uint32_t{tile[2 * block + i]} | std::uint32_t{tile[block + i]} << 8 |
                      std::uint32_t{tile[i]} << 16;
        }
    }
    return true;
}
