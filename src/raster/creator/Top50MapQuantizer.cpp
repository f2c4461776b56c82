/*
 * Reduces the colours of an existing sheet to a learned palette and writes the result as a new
 * pair of files. Quantize opens the source, and BuildTempFile unpacks its tiles into a temporary
 * file that is mapped read-only. The object then serves as the pixel source of NeuralNetQuantizer,
 * which fetches samples through GetPixel, and WriteTiles finally maps the pixels of the grid to
 * palette indices. All three passes share the mapping view_, the counter progress_ and the first
 * error kept by Fail.
 */
#include "raster/creator/Top50MapQuantizer.h"

#include "raster/creator/Top50TileFile.h"

#include "platform/files/PathBytes.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50MapPath.h"
#include "raster/format/Top50Sheet.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

// Returns string literals, which the caller must not free, and null for an unknown code.
const wchar_t* GetMapQuantizerErrorText(int code)
{
    switch (code) {
    case 0: return L"No error";
    case 1: return L"Internal error (invalid parameter).";
    case 2: return L"Invalid map file.";
    case 3: return L"Unsupported map size.";
    case 4: return L"Unsupported color depth.";
    case 5: return L"Unsupported map type.";
    case 6: return L"Error on write map header file (.mph).";
    case 7: return L"Error on write map file (.mpr).";
    case 8: return L"Not enough disk space to create temporary file.";
    case 9: return L"Error on map temporary file. Close some applications and try again.";
    case 10: return L"Error on create temporary file.";
    case 11: return L"Error on write temporary file.";
    case 12: return L"Error on read temporary file.";
    case 13: return L"Process stopped by user request.";
    default: return nullptr;
    }
}

namespace {

// The mapped pages the learning may hold before they are let go: the
// samples walk through the whole picture again and again (by a step of about
// 500 pixels), so a large temporary file would otherwise end up resident as a
// whole. Below this size it stays mapped, which is faster.
constexpr std::uint64_t ResidentBudget = 64u << 20;
// The smallest step of the learning's walk.
constexpr std::uint64_t LearningStep = 499;

// Reverses the byte order, for example 0x11223344 to 0x44332211; needed for the tile index of a
// big-endian sheet.
std::uint32_t Swap32(std::uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// A temporary file no other process can know or open: unnamed where the
// file system allows it, else named at random and unlinked at once.
int CreateTempFile(const std::string& folder)
{
#ifdef O_TMPFILE
    // O_EXCL together with O_TMPFILE keeps the file from being linked to a name later. Where the
    // call fails, the named way below is tried.
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        return fd;
#endif
    // mkostemp writes the chosen name into the pattern, which is why unlink can use the same
    // string. The data lives on until the descriptor is closed and the mapping is gone.
    std::string pattern = folder + "/kvXXXXXX";
    const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (named >= 0)
        ::unlink(pattern.c_str());
    return named;
}

} // namespace

Top50MapQuantizer::Top50MapQuantizer() : encoder_(std::make_unique<Top50LzwEncoderState>()) {}

// Reset gives back the mapping and the descriptor, which no other member would release.
Top50MapQuantizer::~Top50MapQuantizer()
{
    Reset();
}

// Brings the object to its empty state, both before a new run and at its end. The callback and its
// context are left alone; Quantize sets them right afterwards.
void Top50MapQuantizer::Reset()
{
    error_ = MapQuantizerOk;
    sheet_.reset();
    std::memset(&source_, 0, sizeof source_);
    std::memset(&output_, 0, sizeof output_);
    sourceTile_ = {};
    rawTile_ = {};
    packedTile_ = {};
    sourceHeader_.clear();
    sourceTiles_.clear();
    outputHeader_.clear();
    outputTiles_.clear();
    tempFolder_.clear();
    if (view_)
        ::munmap(const_cast<std::uint8_t*>(view_), viewSize_);
    view_ = nullptr;
    viewSize_ = 0;
    if (tempFd_ >= 0)
        ::close(tempFd_);
    tempFd_ = -1;
    fillIndex_ = 0;
    tileCount_ = tilePixels_ = gridPixels_ = 0;
    factor_ = 1;
    delivered_ = 0;
    releaseInterval_ = 0;
    progress_ = 0;
}

// Only the first code is kept. When the callback stops the learning, GetPixel records the stop and
// the network merely returns false; the colour depth code that Quantize then reports must not
// replace it.
bool Top50MapQuantizer::Fail(int code)
{
    if (error_ == MapQuantizerOk)
        error_ = code;
    return false;
}

// Turns the work of three passes into a tile number for the callback. Building and writing each
// add the pixels of the whole grid to progress_, while the learning adds factor_ per sample; hence
// the division by 3. With 12 tiles the callback sees 4 when the temporary file is done. Without a
// callback the work simply goes on.
bool Top50MapQuantizer::Progress()
{
    if (!callback_ || tilePixels_ == 0)
        return true;
    const auto done = static_cast<unsigned>(progress_ / 3 / tilePixels_);
    if (callback_(done, static_cast<unsigned>(tileCount_), context_))
        return true;
    return Fail(MapQuantizerStopped);
}

// Runs the whole job. The checks come before any file is created, and the output files are opened
// only after the learning has succeeded, so most failures leave no trace at the output path. A
// null temporary folder leaves the choice to BuildTempFile.
bool Top50MapQuantizer::Quantize(const wchar_t* source, const wchar_t* output, int bits, const wchar_t* tempFolder,
                                 MapProgressCallback callback, void* context)
{
    Reset();
    tempFolder_ = tempFolder ? tempFolder : L"";
    callback_ = callback;
    context_ = context;

    if (!source || !output || !SplitTop50MapPath(source, sourceHeader_, sourceTiles_)
        || !SplitTop50MapPath(output, outputHeader_, outputTiles_))
        return Fail(MapQuantizerBadParameter);
    if (bits < 4 || bits > 8)
        return Fail(MapQuantizerBadColourDepth);

    sheet_ = std::make_unique<Top50Sheet>();
    if (!sheet_->Open(sourceHeader_))
        return Fail(MapQuantizerBadMap);
    source_ = sheet_->GetRecord();
    // The output starts as a copy of the source record, so what is not overwritten below carries
    // over to the new header.
    output_ = source_;

    tileCount_ = std::uint64_t{source_.tilesAcross} * source_.tilesDown;
    // A negative tile size counts as 0 instead of turning into a huge unsigned number; the empty
    // total is then refused in BuildTempFile.
    tilePixels_ = static_cast<std::uint64_t>(std::max(source_.tileWidth, 0))
                * static_cast<std::uint64_t>(std::max(source_.tileHeight, 0));
    // The unpacked source must stay below 2 GiB: with true-colour tiles of 256 x 256, which take
    // 196608 bytes, 10922 tiles still pass.
    if (tileCount_ * source_.tileBytes > 0x7FFFFFFFu)
        return Fail(MapQuantizerBadMapSize);

    // An 8-bit source is accepted only if the palette gets smaller, so 8 bits to 8 bits is refused
    // along with 4-bit sources.
    if (source_.bitsPerPixel == 4 || (source_.bitsPerPixel == 8 && bits >= 8))
        return Fail(MapQuantizerBadColourDepth);
    if (source_.bitsPerPixel != 8 && source_.bitsPerPixel != 24)
        return Fail(MapQuantizerBadMapType);
    if (source_.bitsPerPixel == 8) {
        if (source_.colourCount > 256)
            return Fail(MapQuantizerBadMapType);
        // The fill of missing tiles: the brightest colour, the first of equals.
        double brightest = -1;
        // Starting below zero and looking at one entry at least gives a valid fill even for a
        // black or empty palette.
        for (int i = 0; i < std::max<int>(source_.colourCount, 1); ++i) {
            const std::uint8_t* c = source_.palette[i];
            const double luminance = 0.3 * c[2] + 0.59 * c[1] + 0.11 * c[0];
            if (luminance > brightest) {
                brightest = luminance;
                fillIndex_ = static_cast<std::uint8_t>(i);
            }
        }
    }

    // Counts the pixels of all tiles, including those beyond the picture's edge; GetPixel uses it
    // as the limit of the mapping.
    gridPixels_ = tileCount_ * tilePixels_;
    progress_ = 0;
    if (!BuildTempFile())
        return false;

    // A small palette is learned from every fifth pixel, a larger one from every thirtieth. With
    // tiles of fewer pixels than that, all pixels are used.
    factor_ = bits <= 4 ? 5 : 30;
    if (tilePixels_ < static_cast<std::uint64_t>(factor_))
        factor_ = 1;

    // One walk through the picture takes about P / step samples and touches
    // the file from start to end; let go after the part of a walk that fills
    // the budget.
    releaseInterval_ = 0;
    if (viewSize_ > ResidentBudget) {
        const std::uint64_t walk = std::uint64_t(std::max(source_.width, 1)) * std::uint64_t(std::max(source_.height, 1))
                                 / LearningStep;
        // A true-colour picture of 10240 x 10240 maps 300 MiB, and one walk takes 210135 samples;
        // 64/300 of that lets the pages go every 44828 samples. The lower limit of 1 keeps the
        // interval from becoming 0, which would switch the release off.
        releaseInterval_ = std::max<std::uint64_t>(walk * ResidentBudget / viewSize_, 1);
    }

    const int size = 1 << bits;
    // Any standard exception from here on, such as one from the network's arrays or the large
    // tables in WriteTiles, ends as an error code and does not reach the caller.
    try {
        NeuralNetQuantizer net(size);
        delivered_ = 0;
        if (!net.Quantize(*this, 0, nullptr, factor_))
            return Fail(MapQuantizerBadColourDepth);
        ReleaseMappedPages();
        // The source tiles were all read into the temporary file, so the sheet can be closed
        // before the new pair is put in place. Its record and palette stay available in source_.
        sheet_->Close();

        // Palettes of 32 to 128 colours also take a full byte per pixel. With 4 bits the size is
        // rounded up: a tile of 25 pixels needs (100 + 7) / 8 = 13 bytes.
        output_.bitsPerPixel = size <= 16 ? 4 : 8;
        output_.tileBytes = static_cast<std::uint32_t>((tilePixels_ * output_.bitsPerPixel + 7) / 8);
        output_.colourCount = static_cast<std::int16_t>(size);
        // Clears the source's old entries first, since GetPalette writes only the new colours and
        // leaves their fourth byte alone.
        std::memset(output_.palette, 0, sizeof output_.palette);
        net.GetPalette(output_.palette, size);
        // The tiles are written with the sheet codec.
        if (output_.compression != 2 && output_.compression != 3)
            output_.compression = 2;

        std::string headerBytes;
        WriteTop50Header(output_, headerBytes);
        TempTileFile header(WideToPath(outputHeader_));
        if (header.Fd() < 0 || !WriteAllBytes(header.Fd(), headerBytes.data(), headerBytes.size()))
            return Fail(MapQuantizerHeaderWriteFailed);

        TempTileFile tiles(WideToPath(outputTiles_));
        if (tiles.Fd() < 0)
            return Fail(MapQuantizerTileWriteFailed);
        // The error is already recorded by WriteTiles or Progress.
        if (!WriteTiles(net, tiles.Fd()))
            return false;
        switch (ReplaceSheetPair(header, tiles)) {
        case SheetPairResult::Replaced:
            break;
        case SheetPairResult::HeaderFailed:
            return Fail(MapQuantizerHeaderWriteFailed);
        case SheetPairResult::TilesFailed:
            return Fail(MapQuantizerTileWriteFailed);
        }
    } catch (const std::exception&) {
        // The network's arrays could not be had.
        return Fail(MapQuantizerMapTempFailed);
    }
    return true;
}

// Writes the tiles in grid order and at equal length, so a pixel's place follows from its tile
// number alone. True colour takes 3 bytes per pixel, a palette picture 1. The descriptor and the
// mapping go into members, so after a failure at any point Reset can release them.
bool Top50MapQuantizer::BuildTempFile()
{
    std::string folder = WideToPath(tempFolder_);
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = tmp && *tmp ? tmp : "/tmp";
    }
    const bool colour = source_.bitsPerPixel == 24;
    const std::uint64_t tempTileBytes = tilePixels_ * (colour ? 3 : 1);
    const std::uint64_t total = tileCount_ * tempTileBytes;
    struct statvfs space;
    // Refuses early when the space open to ordinary users is too small. If the file system cannot
    // be asked, the work goes on and a full disk shows up as a write error.
    if (::statvfs(folder.c_str(), &space) == 0 && std::uint64_t{space.f_bavail} * space.f_frsize < total)
        return Fail(MapQuantizerNoDiskSpace);
    tempFd_ = CreateTempFile(folder);
    if (tempFd_ < 0)
        return Fail(MapQuantizerCreateTempFailed);

    sourceTile_.assign(source_.tileBytes, 0);
    std::vector<std::uint8_t> converted(static_cast<std::size_t>(tempTileBytes));
    for (std::uint32_t row = 0; row < source_.tilesDown; ++row) {
        for (std::uint32_t column = 0; column < source_.tilesAcross; ++column) {
            const std::size_t got = sheet_->ReadTile(sourceTile_.data(), sourceTile_.size(), static_cast<int>(column),
                                                     static_cast<int>(row));
            // A short tile is replaced as a whole by the fill: white for true colour, else the
            // brightest palette entry. The second test ensures that the conversion below does not
            // read past the end of sourceTile_.
            const bool whole = got >= source_.tileBytes && sourceTile_.size() >= tempTileBytes;
            if (!whole) {
                std::fill(converted.begin(), converted.end(), colour ? 0xFF : fillIndex_);
            } else if (colour) {
                // Three channel blocks (red, green, blue) to blue, green, red
                // per pixel.
                const std::uint8_t* red = sourceTile_.data();
                const std::uint8_t* green = red + tilePixels_;
                const std::uint8_t* blue = green + tilePixels_;
                for (std::uint64_t i = 0; i < tilePixels_; ++i) {
                    converted[3 * i] = blue[i];
                    converted[3 * i + 1] = green[i];
                    converted[3 * i + 2] = red[i];
                }
            } else {
                std::memcpy(converted.data(), sourceTile_.data(), converted.size());
            }
            if (!WriteAllBytes(tempFd_, converted.data(), converted.size()))
                return Fail(MapQuantizerWriteTempFailed);
            if (!Progress())
                return false;
            progress_ += tilePixels_;
        }
    }
    sourceTile_ = {};

    // mmap refuses a length of zero, so an empty grid is turned away here.
    if (total == 0)
        return Fail(MapQuantizerMapTempFailed);
    void* view = ::mmap(nullptr, static_cast<std::size_t>(total), PROT_READ, MAP_SHARED, tempFd_, 0);
    if (view == MAP_FAILED)
        return Fail(MapQuantizerMapTempFailed);
    view_ = static_cast<const std::uint8_t*>(view);
    viewSize_ = static_cast<std::size_t>(total);
    return true;
}

// The mapping is shared and backed by the file, so dropped pages lose no data: the next access
// reads them in again, and the addresses stay valid.
void Top50MapQuantizer::ReleaseMappedPages()
{
    if (view_)
        ::madvise(const_cast<std::uint8_t*>(view_), viewSize_, MADV_DONTNEED);
}

// Gives 0 as long as no sheet is held, which makes the network refuse the picture.
int Top50MapQuantizer::GetWidth()
{
    return sheet_ ? source_.width : 0;
}

int Top50MapQuantizer::GetHeight()
{
    return sheet_ ? source_.height : 0;
}

// The position counts pixels in tile order and must be below gridPixels_, which the caller checks.
// A palette picture keeps its indices in the mapping and gets the colour from the source palette.
void Top50MapQuantizer::ColourAt(std::uint64_t at, int& blue, int& green, int& red) const
{
    if (source_.bitsPerPixel == 24) {
        const std::uint8_t* p = view_ + 3 * at;
        blue = p[0];
        green = p[1];
        red = p[2];
    } else {
        const std::uint8_t* c = source_.palette[view_[at]];
        blue = c[0];
        green = c[1];
        red = c[2];
    }
}

bool Top50MapQuantizer::GetPixel(std::int64_t n, int& blue, int& green, int& red)
{
    const std::int64_t width = GetWidth();
    const std::int64_t height = GetHeight();
    if (!view_ || n < 0 || width <= 0 || n >= width * height)
        return false;
    // Progress is reported about once per tile's worth of pixels: with 65536 pixels and factor 30,
    // every 2184 samples, starting with the first.
    const std::uint64_t interval = std::max<std::uint64_t>(tilePixels_ / static_cast<std::uint64_t>(factor_), 1);
    if (delivered_ % interval == 0 && !Progress())
        return false;
    ++delivered_;
    if (releaseInterval_ && delivered_ % releaseInterval_ == 0)
        ReleaseMappedPages();
    progress_ += static_cast<std::uint64_t>(factor_);

    // Picture pixel n, row by row from the top-left, in its tile.
    const auto x = static_cast<std::uint64_t>(n % width);
    const auto y = static_cast<std::uint64_t>(n / width);
    const auto tw = static_cast<std::uint64_t>(source_.tileWidth);
    const auto th = static_cast<std::uint64_t>(source_.tileHeight);
    const std::uint64_t tile = (y / th) * source_.tilesAcross + x / tw;
    // For width 600, three tiles across and pixel 180610, y is 301 and x is 10. That is tile 3,
    // row 45 in it, so the position is 3 * 65536 + 45 * 256 + 10 = 208138.
    const std::uint64_t at = tile * tilePixels_ + (y % th) * tw + x % tw;
    // A header may claim a picture larger than its tile grid; such a position ends the learning
    // before it can reach past the mapping.
    if (at >= gridPixels_)
        return false;
    ColourAt(at, blue, green, red);
    return true;
}

// Converts the whole grid, including the pixels beyond the picture's edge. Space for the index is
// written first and filled in at the end, when the tile sizes are known.
bool Top50MapQuantizer::WriteTiles(const NeuralNetQuantizer& net, int fd)
{
    std::vector<std::uint8_t> index(static_cast<std::size_t>(tileCount_ * 8), 0);
    if (!WriteAllBytes(fd, index.data(), index.size()))
        return Fail(MapQuantizerTileWriteFailed);
    const std::size_t rawLength = output_.tileBytes;
    rawTile_.assign(rawLength, 0);
    packedTile_.assign(rawLength, 0);
    const bool nibbles = output_.bitsPerPixel == 4;

    // The palette index of every colour met, found once: by source palette
    // entry, or for true colour in a table over all colours with a bit for
    // each that was looked up.
    const bool colour = source_.bitsPerPixel == 24;
    // For true colour this takes 16 MiB plus 2 MiB of bits. The separate bits are needed because 0
    // is a valid palette index and cannot mean "not looked up yet".
    std::vector<std::uint8_t> found(colour ? std::size_t{1} << 24 : 256);
    std::vector<std::uint64_t> known(colour ? (std::size_t{1} << 24) / 64 : 0);
    if (!colour)
        for (int i = 0; i < 256; ++i)
            found[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(
                net.Lookup(source_.palette[i][0], source_.palette[i][1], source_.palette[i][2]));

    std::uint64_t offset = tileCount_ * 8;
    for (std::uint64_t t = 0; t < tileCount_; ++t) {
        // The nibbles are combined with OR below, so the pixels of the previous tile must be gone.
        std::fill(rawTile_.begin(), rawTile_.end(), 0);
        for (std::uint64_t i = 0; i < tilePixels_; ++i) {
            const std::uint64_t at = t * tilePixels_ + i;
            std::uint8_t v;
            if (colour) {
                const std::uint8_t* p = view_ + 3 * at;
                // Blue, green, red (1, 2, 3) give the key 66051, which is bit 3 of word 1032.
                const std::size_t key = std::size_t{p[0]} << 16 | std::size_t{p[1]} << 8 | p[2];
                std::uint64_t& bits = known[key >> 6];
                const std::uint64_t bit = std::uint64_t{1} << (key & 63);
                if (!(bits & bit)) {
                    bits |= bit;
                    found[key] = static_cast<std::uint8_t>(net.Lookup(p[0], p[1], p[2]));
                }
                v = found[key];
            } else {
                v = found[view_[at]];
            }
            // The even pixel goes into the low nibble: indices 3 and 10 make the byte 0xA3.
            if (nibbles)
                rawTile_[i / 2] |= static_cast<std::uint8_t>((i & 1) ? v << 4 : v);
            else
                rawTile_[i] = v;
        }
        const std::size_t packed =
            Top50LzwEncode(*encoder_, packedTile_.data(), packedTile_.size(), rawTile_.data(), rawLength);
        // The raw tile is stored when encoding does not make it shorter.
        const bool compressed = packed < rawLength;
        const std::size_t length = compressed ? packed : rawLength;
        if (!WriteAllBytes(fd, compressed ? packedTile_.data() : rawTile_.data(), length))
            return Fail(MapQuantizerTileWriteFailed);
        // Offsets are 32 bits: a map past 4 GiB cannot be written.
        if (offset > UINT32_MAX)
            return Fail(MapQuantizerTileWriteFailed);
        std::uint32_t entry[2] = {static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)};
        for (int k = 0; k < 2; ++k) {
            // The bytes go out low first, so a big-endian sheet needs the value swapped: offset 48
            // is then stored as 0, 0, 0, 48.
            const std::uint32_t v = output_.bigEndian ? Swap32(entry[k]) : entry[k];
            for (int b = 0; b < 4; ++b)
                index[8 * t + 4 * k + b] = static_cast<std::uint8_t>(v >> (8 * b));
        }
        offset += length;
        // The tiles are read in file order here, so the pages of a finished tile row will not be
        // needed again.
        if ((t + 1) % std::max<std::uint32_t>(source_.tilesAcross, 1) == 0)
            ReleaseMappedPages();
        if (!Progress())
            return false;
        progress_ += tilePixels_;
    }
    // Replaces the zeros at the start of the file; until then the tiles cannot be found through
    // the index.
    if (!WriteAllBytesAt(fd, index.data(), index.size(), 0))
        return Fail(MapQuantizerTileWriteFailed);
    return true;
}
