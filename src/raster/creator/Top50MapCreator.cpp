/*
 * Turns a picture into a header file and a tile file. Create checks the input, fills header_ and
 * then hands over to WriteTiles, which calls WriteTile for one tile after another; ExtractTile
 * brings the pixels into raw_, from where they are encoded into packed_. The tile size, depth and
 * tile counts in header_ steer all later steps, so the header must be filled before the first
 * tile. Errors are recorded through Fail and passed up as false.
 */
#include "raster/creator/Top50MapCreator.h"

#include "raster/creator/Top50TileFile.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50MapPath.h"
#include "raster/georef/IGeoRef.h"


#include <algorithm>
#include <cstring>

// The numbers are those of MapCreatorError. The texts are string literals, so the caller must not
// free them.
const wchar_t* GetMapCreatorErrorText(int code)
{
    switch (code) {
    case 0: return L"No error.";
    case 1: return L"Internal error (invalid parameter).";
    case 2: return L"Invalid image size.";
    case 3: return L"Invalid geo reference.";
    case 4: return L"Unsupported image color depth.";
    case 5: return L"Invalid image palette size.";
    case 6: return L"Error on write map header file (.mph).";
    case 7: return L"Error on write map file (.mpr).";
    case 8: return L"Process stopped by user request.";
    default: return nullptr;
    }
}


Top50MapCreator::Top50MapCreator() : encoder_(std::make_unique<Top50LzwEncoderState>()) {}

Top50MapCreator::~Top50MapCreator() = default;

// Returns false so that a caller can record the code and leave in one statement. A later code
// replaces an earlier one.
bool Top50MapCreator::Fail(int code)
{
    error_ = code;
    return false;
}

bool Top50MapCreator::Create(const std::wstring& path, const Image* image, const IGeoRef* geoRef, bool headerOnly,
                             MapProgressCallback callback, void* context)
{
    // Everything left by an earlier call is cleared first, so one object can write several maps in
    // turn. The picture, callback and context are only borrowed and must live until Create
    // returns.
    error_ = MapCreatorOk;
    std::memset(&header_, 0, sizeof header_);
    raw_.clear();
    packed_.clear();
    fill_ = 0;
    headerPath_.clear();
    tilePath_.clear();
    image_ = image;
    callback_ = callback;
    context_ = context;

    if (!image || !SplitTop50MapPath(path, headerPath_, tilePath_))
        return Fail(MapCreatorBadParameter);
    const int width = image->GetWidth();
    const int height = image->GetHeight();
    if (width <= 0 || height <= 0)
        return Fail(MapCreatorBadImageSize);
    if (!geoRef || !geoRef->IsValid())
        return Fail(MapCreatorBadGeoReference);
    const int bits = image->GetBitsPerPixel();
    if (bits != 4 && bits != 8 && bits != 24)
        return Fail(MapCreatorBadColourDepth);

    // A title of 256 bytes or more is cut to 255 and ended.
    image->GetTitle(header_.name, sizeof header_.name);
    header_.name[Top50HeaderRecord::MaxNameLength] = '\0';
    header_.bigEndian = 0;
    header_.mapKind = Top50KindMap;
    header_.compression = 2;
    header_.geoReferenced = 1;
    header_.sheetInfo = 0;
    // A picture smaller than 256 in one direction gets tiles of just its own size there; a larger
    // one is rounded up to whole tiles: 600 pixels give (600 + 255) / 256 = 3. The sum is done in
    // 64 bits so that a width near the int limit does not overflow.
    header_.tileWidth = std::min(width, 256);
    header_.tileHeight = std::min(height, 256);
    header_.tilesAcross = static_cast<std::uint32_t>((static_cast<std::int64_t>(width) + 255) / 256);
    header_.tilesDown = static_cast<std::uint32_t>((static_cast<std::int64_t>(height) + 255) / 256);
    header_.bitsPerPixel = static_cast<std::uint32_t>(bits);
    DeriveTop50Sizes(header_);
    header_.width = width;
    header_.height = height;
    header_.scale = image->GetScale();
    geoRef->FillSheetHeader(&header_);

    if (bits <= 8) {
        const unsigned colours = image->GetPaletteSize();
        if (colours > 256)
            return Fail(MapCreatorBadPaletteSize);
        header_.colourCount = static_cast<std::int16_t>(colours);
        image->GetPalette(header_.palette, colours);
        // The brightest palette entry becomes the fill for tile areas without picture. Entries are
        // blue, green, red, hence the 0.3 on c[2]: yellow (0, 255, 255) scores about 227 against
        // 150 for pure green. The first of equals wins, and an all-black palette leaves the fill
        // at 0.
        double brightest = 0;
        for (unsigned i = 0; i < colours; ++i) {
            const std::uint8_t* c = header_.palette[i];
            const double luminance = 0.3 * c[2] + 0.59 * c[1] + 0.11 * c[0];
            if (luminance > brightest) {
                brightest = luminance;
                fill_ = static_cast<std::uint8_t>(i);
            }
        }
    }

    // The header goes to a temporary file first; it replaces an older one
    // only after the tiles.
    std::string headerBytes;
    WriteTop50Header(header_, headerBytes);
    // With headerOnly the tile file is not touched.
    if (headerOnly) {
        AtomicFile headerFile;
        if (!headerFile.Open(WideToPath(headerPath_)))
            return Fail(MapCreatorHeaderWriteFailed);
        headerFile.Stream().write(headerBytes.data(), static_cast<std::streamsize>(headerBytes.size()));
        return headerFile.Commit() || Fail(MapCreatorHeaderWriteFailed);
    }
    TempTileFile headerFile(WideToPath(headerPath_));
    if (headerFile.Fd() < 0 || !WriteAllBytes(headerFile.Fd(), headerBytes.data(), headerBytes.size()))
        return Fail(MapCreatorHeaderWriteFailed);

    TempTileFile tiles(WideToPath(tilePath_));
    if (tiles.Fd() < 0)
        return Fail(MapCreatorTileWriteFailed);
    // WriteTiles has already recorded the reason, which may be a stop by the callback, so no code
    // is set here.
    if (!WriteTiles(tiles.Fd()))
        return false;
    // Reached only when both temporary files are complete; the result tells which half of the pair
    // to blame.
    switch (ReplaceSheetPair(headerFile, tiles)) {
    case SheetPairResult::Replaced:
        break;
    case SheetPairResult::HeaderFailed:
        return Fail(MapCreatorHeaderWriteFailed);
    case SheetPairResult::TilesFailed:
        return Fail(MapCreatorTileWriteFailed);
    }
    return true;
}

// The file starts with 8 bytes per tile, offset then size, followed by the tile data. Sizes are
// known only after encoding, so zeros hold the place and the real index is written over them at
// the end. With 3 x 2 tiles the index takes 48 bytes and the first tile starts at offset 48.
bool Top50MapCreator::WriteTiles(int fd)
{
    const std::uint64_t count = std::uint64_t{header_.tilesAcross} * header_.tilesDown;
    std::vector<std::uint8_t> index(static_cast<std::size_t>(count * 8), 0);
    if (!WriteAllBytes(fd, index.data(), index.size()))
        return Fail(MapCreatorTileWriteFailed);
    raw_.assign(header_.tileBytes, 0);
    packed_.assign(header_.tileBytes, 0);

    std::uint64_t offset = count * 8;
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto column = static_cast<unsigned>(i % header_.tilesAcross);
        const auto row = static_cast<unsigned>(i / header_.tilesAcross);
        std::uint32_t size = 0;
        if (!WriteTile(fd, column, row, size))
            return false;
        // Offsets are 32 bits: a map past 4 GiB cannot be written.
        if (offset > UINT32_MAX)
            return Fail(MapCreatorTileWriteFailed);
        // Low byte first, matching the bigEndian value of 0 in the header.
        for (int b = 0; b < 4; ++b) {
            index[8 * i + b] = static_cast<std::uint8_t>(offset >> (8 * b));
            index[8 * i + 4 + b] = static_cast<std::uint8_t>(size >> (8 * b));
        }
        offset += size;
        // A false return after the last tile still counts as a stop, since the index has not been
        // written yet.
        if (callback_ && !callback_(static_cast<unsigned>(i), static_cast<unsigned>(count), context_))
            return Fail(MapCreatorStopped);
    }
    if (!WriteAllBytesAt(fd, index.data(), index.size(), 0))
        return Fail(MapCreatorTileWriteFailed);
    return true;
}

bool Top50MapCreator::WriteTile(int fd, unsigned column, unsigned row, std::uint32_t& size)
{
    const int tw = header_.tileWidth;
    const int th = header_.tileHeight;
    const int x0 = static_cast<int>(column) * tw;
    const int y0 = static_cast<int>(row) * th;
    // Tiles on the right and lower edge are clipped to the picture: at width 600 column 2 covers
    // 512 to 600, and the other 168 pixels of a row keep the fill.
    const int x1 = std::min(header_.width, x0 + tw);
    const int y1 = std::min(header_.height, y0 + th);

    const std::uint32_t bits = header_.bitsPerPixel;
    // The fill is one byte repeated over the tile, so for 4 bits it must hold the index in both
    // nibbles: index 3 gives 0x33. It is renewed for each tile because raw_ still holds the one
    // before.
    const std::uint8_t fill = bits == 24 ? 0xFF : bits == 8 ? fill_ : static_cast<std::uint8_t>((fill_ & 0x0F) * 0x11);
    std::fill(raw_.begin(), raw_.end(), fill);

    // A sub-image has its own origin, so it is read from (0, 0). When none is given, the whole
    // tile stays filled and the map goes on.
    if (image_->PrefersSubImages()) {
        if (const auto sub = image_->GetSubImage(x0, y0, x1, y1))
            ExtractTile(*sub, 0, 0, x1 - x0, y1 - y0);
    } else {
        // Straight from the picture's scan lines.
        ExtractTile(*image_, x0, y0, x1 - x0, y1 - y0);
    }

    const std::size_t rawLength = raw_.size();
    const std::size_t packed = Top50LzwEncode(*encoder_, packed_.data(), packed_.size(), raw_.data(), rawLength);
    // Encoded data is used only when strictly shorter, so a stored size equal to the tile size
    // occurs only with raw data.
    const bool compressed = packed < rawLength;
    const std::uint8_t* data = compressed ? packed_.data() : raw_.data();
    const std::size_t length = compressed ? packed : rawLength;
    if (!WriteAllBytes(fd, data, length))
        return Fail(MapCreatorTileWriteFailed);
    size = static_cast<std::uint32_t>(length);
    return true;
}

void Top50MapCreator::ExtractTile(const Image& source, int left, int top, int width, int height)
{
    const int tw = header_.tileWidth;
    const int th = header_.tileHeight;
    const std::uint32_t bits = header_.bitsPerPixel;
    const std::size_t block = static_cast<std::size_t>(tw) * static_cast<std::size_t>(th);
    const int sourceHeight = source.GetHeight();
    for (int y = 0; y < height && y < th; ++y) {
        // Scan lines count from the bottom of the source.
        const std::uint8_t* line = source.GetScanLine(sourceHeight - 1 - (top + y));
        if (!line)
            continue;
        for (int x = 0; x < width && x < tw; ++x) {
            const int sx = left + x;
            // Tile pixels are numbered through without padding between rows, so in a 4-bit tile of
            // odd width a row can start in the middle of a byte.
            const std::size_t pixel = static_cast<std::size_t>(y) * static_cast<std::size_t>(tw) + static_cast<std::size_t>(x);
            if (bits == 8) {
                raw_[pixel] = line[sx];
            } else if (bits == 4) {
                // Left pixel in the high nibble of the source; even tile
                // pixels in the low nibble of the tile.
                const std::uint8_t v = (sx & 1) ? (line[sx / 2] & 0x0F) : (line[sx / 2] >> 4);
                std::uint8_t& byte = raw_[pixel / 2];
                byte = (pixel & 1) ? static_cast<std::uint8_t>((byte & 0x0F) | (v << 4))
                                   : static_cast<std::uint8_t>((byte & 0xF0) | v);
            } else {
                // True colour is split into a red, a green and a blue block. In a 256 x 256 tile
                // pixel 10 has its red at 10, green at 65546 and blue at 131082.
                raw_[pixel] = line[3 * sx + 2];
                raw_[block + pixel] = line[3 * sx + 1];
                raw_[2 * block + pixel] = line[3 * sx];
            }
        }
    }
}
