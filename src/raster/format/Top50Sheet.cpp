/*
 * Opens a sheet as a pair of files and reads its tiles. Open loads and checks the header, opens
 * the tile file and reads the index at its start, one offset and size per tile. ReadTile then
 * finds a tile through that index and copies or decompresses it. It works in a read buffer and
 * decoder state owned by the sheet, so two reads on one sheet must not overlap.
 */
#include "raster/format/Top50Sheet.h"

#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

namespace {

bool EndsWithSheetExtension(const std::wstring& path)
{
    // Five characters at least, so a bare ".mph" without a name is refused.
    if (path.size() < 5)
        return false;
    std::wstring ext = path.substr(path.size() - 4);
    for (wchar_t& c : ext)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return ext == L".mph" || ext == L".mpr";
}

// The other file of the pair: the path with its last character replaced by
// the lower-case letter. File names are case-sensitive here: where no such
// file exists but one with the upper-case letter does and the path itself
// ends in an upper-case letter ("MAP.MPH" beside "MAP.MPR"), that one.
std::wstring PairedPath(const std::wstring& path, wchar_t lower)
{
    std::wstring paired = path;
    paired.back() = lower;
    const wchar_t last = path.back();
    // For "a/Map.MPH" and the letter r, "a/Map.MPr" is tried first and then "a/Map.MPR". If
    // neither exists the lower-case form is returned, and opening it fails.
    if (last != L'H' && last != L'R')
        return paired;
    struct stat info {};
    if (::stat(WideToPath(paired).c_str(), &info) == 0)
        return paired;
    std::wstring upper = path;
    upper.back() = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(lower)));
    return ::stat(WideToPath(upper).c_str(), &info) == 0 ? upper : paired;
}

std::uint32_t Swap32(std::uint32_t v)
{
    return (v >> 24) | (v >> 8 & 0xFF00) | (v << 8 & 0xFF0000) | (v << 24);
}

std::uint32_t Little32(const std::uint8_t* p)
{
    // Built from single bytes, so the result depends neither on the machine's byte order nor on
    // the alignment of p.
    return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

} // namespace

Top50Sheet::Top50Sheet() : readBuffer_(64 * 1024), decoder_(std::make_unique<Top50LzwDecoderState>()) {}

Top50Sheet::~Top50Sheet()
{
    Close();
}

void Top50Sheet::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    header_.Release();
    index_.clear();
    index_.shrink_to_fit();
    path_.clear();
    identity_ = 0;
    fileSize_ = 0;
}

bool Top50Sheet::Open(const std::wstring& path)
{
    // Drops the sheet opened before, even if the new path is then refused.
    Close();
    if (!EndsWithSheetExtension(path))
        return false;
    const std::wstring headerPath = PairedPath(path, L'h');
    if (!header_.Load(headerPath))
        return false;
    const Top50HeaderRecord& rec = header_.record;
    const std::uint64_t tiles = std::uint64_t{rec.tilesAcross} * rec.tilesDown;
    if (!ValidTop50Geometry(rec)) {
        Close();
        return false;
    }
    identity_ = Top50RecordCrc(rec);

    const std::wstring tilePath = PairedPath(path, L'r');
    int error = 0;
    fd_ = OpenRegularFile(WideToPath(tilePath), AnyFileSize, fileSize_, error);
    if (fd_ < 0) {
        Close();
        return false;
    }
    if (tiles > 0) {
        // The index must be paid for by the file before it is allocated.
        if (tiles * 8 > fileSize_) {
            Close();
            return false;
        }
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(tiles * 8));
        if (!ReadFileExactlyAt(fd_, 0, raw.data(), raw.size())) {
            Close();
            return false;
        }
        index_.resize(static_cast<std::size_t>(tiles));
        for (std::size_t i = 0; i < index_.size(); ++i) {
            std::uint32_t offset = Little32(&raw[8 * i]);
            std::uint32_t size = Little32(&raw[8 * i + 4]);
            // The entries were read as little-endian; for a big-endian sheet both words are turned
            // round, so bytes 00 00 01 00 mean 256.
            if (rec.bigEndian) {
                offset = Swap32(offset);
                size = Swap32(size);
            }
            index_[i] = {offset, size};
        }
    }
    // Set last, so the path stays empty after a failed Open.
    path_ = path;
    return fd_ >= 0;
}

std::size_t Top50Sheet::ReadTile(std::uint8_t* out, std::size_t capacity, int column, int row)
{
    const Top50HeaderRecord& rec = header_.record;
    if (fd_ < 0 || column < 0 || row < 0 || static_cast<std::uint32_t>(column) >= rec.tilesAcross
        || static_cast<std::uint32_t>(row) >= rec.tilesDown)
        return 0;
    // The index runs row by row: with 10 tiles across, column 3 of row 2 is entry 23.
    const IndexEntry entry = index_[static_cast<std::size_t>(row) * rec.tilesAcross + static_cast<std::size_t>(column)];
    if (entry.offset == 0 || entry.size == 0)
        return 0;
    // A tile that does not lie wholly inside the file is absent.
    if (std::uint64_t{entry.offset} + entry.size > fileSize_)
        return 0;
    const std::size_t raw = rec.tileBytes;
    // A size query is answered from the index and header, before anything is read.
    if (capacity == 0)
        return raw;
    if (!out)
        return 0;
    // The buffer only grows, and by no more than the file's size, as the entry was checked against
    // it above.
    if (readBuffer_.size() < entry.size)
        readBuffer_.resize(entry.size);
    if (!ReadFileExactlyAt(fd_, entry.offset, readBuffer_.data(), entry.size))
        return 0;
    // A stored size equal to the tile byte size means plain pixels, whatever the compression word
    // says. With 40000 bytes per tile, an entry of 40000 is copied and one of 9000 goes to the
    // decoder.
    if (entry.size == raw) {
        const std::size_t n = std::min(capacity, raw);
        std::memcpy(out, readBuffer_.data(), n);
        return n;
    }
    if (rec.compression != 2 && rec.compression != 3)
        return 0;
    const std::size_t decoded = Top50LzwDecode(*decoder_, out, capacity, readBuffer_.data(), entry.size);
    // The decoder returns the full length even when it had to cut the output, so the result is
    // limited to what was written.
    return std::min(capacity, decoded);
}

bool Top50Sheet::IsTilePresent(int column, int row) const
{
    const Top50HeaderRecord& rec = header_.record;
    if (fd_ < 0 || column < 0 || row < 0 || static_cast<std::uint32_t>(column) >= rec.tilesAcross
        || static_cast<std::uint32_t>(row) >= rec.tilesDown)
        return false;
    // Answered from the index without touching the file, so ReadTile can still return 0 for such a
    // tile.
    return index_[static_cast<std::size_t>(row) * rec.tilesAcross + static_cast<std::size_t>(column)].size > 30;
}

bool Top50Sheet::IsTilePresentAtPixel(int x, int y) const
{
    int column, row, index;
    // column and row have no value until PixelToTile succeeds, so it has to come first.
    return header_.PixelToTile(x, y, column, row, index) && IsTilePresent(column, row);
}
