#include "platform/decoder/PictureDecoder.h"

#include "platform/decoder/PlainReaders.h"
#include "platform/decoder/SharedBlocks.h"
#include "platform/decoderprotocol/GoAheadMessage.h"
#include "platform/files/FileHelpers.h"
#include "platform/picturebytes/JpegSegments.h"
#include "platform/picturebytes/PictureBytes.h"
#include "platform/picturebytes/PngChunks.h"

#include <FreeImage.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Metadata segments: APP1 to APP13, APP15 and comments.
bool IsMetadataMarker(int marker)
{
    return (marker >= 0xE1 && marker <= 0xED) || marker == 0xEF || marker == 0xFE;
}

// A JPEG without metadata segments anywhere, also between the scans of a
// progressive one, where the library's loader still walks them. Inside a
// scan's coded data a 0xFF is followed only by a zero or a restart marker,
// so the walk never takes coded data for a segment.
std::vector<std::uint8_t> JpegWithoutAnyMetadata(const std::vector<std::uint8_t>& data)
{
    std::vector<std::uint8_t> out;
    out.reserve(data.size());
    const std::uint8_t* const begin = data.data();
    const std::size_t size = data.size();
    std::size_t at = 0;
    while (at < size) {
        // Up to the next 0xFF as it stands.
        const void* found = std::memchr(begin + at, 0xFF, size - at);
        const std::size_t next = found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - begin) : size;
        out.insert(out.end(), begin + at, begin + next);
        at = next;
        if (at == size)
            break;
        std::size_t marker = at;
        while (marker < size && data[marker] == 0xFF)
            ++marker;
        if (marker + 2 < size && IsMetadataMarker(data[marker])) {
            const std::size_t length = (std::size_t{data[marker + 1]} << 8) | data[marker + 2];
            if (length >= 2 && size - marker - 1 >= length) {
                at = marker + 1 + length;
                continue;
            }
        }
        const std::size_t end = std::min(marker + 1, size);
        out.insert(out.end(), begin + at, begin + end);
        at = end;
    }
    return out;
}

// /proc/self/statm, kept open from its first read on: the sandbox the
// decoder enters before it reads a picture forbids opening files.
int s_statm = -1;

void OpenStatm()
{
    if (s_statm < 0)
        s_statm = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
}

// The process's address space now, from /proc/self/statm.
std::uint64_t AddressSpace()
{
    OpenStatm();
    char text[128];
    const ssize_t got = s_statm >= 0 ? ::pread(s_statm, text, sizeof text - 1, 0) : -1;
    if (got <= 0)
        return 0;
    text[got] = '\0';
    char* end = nullptr;
    const unsigned long long pages = std::strtoull(text, &end, 10);
    return end != text ? pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// The library's memory stream over bytes, closed when it goes.
class Memory {
public:
    explicit Memory(std::vector<std::uint8_t>& bytes)
        : memory_(FreeImage_OpenMemory(bytes.data(), static_cast<DWORD>(bytes.size())))
    {
    }
    ~Memory()
    {
        if (memory_ != nullptr)
            FreeImage_CloseMemory(memory_);
    }
    Memory(const Memory&) = delete;
    Memory& operator=(const Memory&) = delete;
    FIMEMORY* Get() const { return memory_; }

private:
    FIMEMORY* memory_;
};

PictureDecoder::Readers s_readers = PictureDecoder::Readers::PlainFirst;

// What a test build does with the memory file as it comes (KV_DECODER_FAULTS).
std::function<void(int memoryFile)> s_goAheadHook;
std::function<void(decoder::Record& claim)> s_claimHook;

// The process's address space at the first bound of its memory.
std::uint64_t s_memoryBase = 0;

// The bits a pixel of the rows a picture of the library's type and depth
// gives the map import (see ReadPicture).
std::uint32_t RowDepth(FREE_IMAGE_TYPE type, unsigned bpp)
{
    if (type == FIT_BITMAP)
        return bpp <= 8 ? bpp : bpp < 24 ? 8 : 24;
    if (type == FIT_RGB16 || type == FIT_RGBA16 || type == FIT_RGBF || type == FIT_RGBAF)
        return 24;
    return 8;
}

// A standard bitmap of a picture of another type: a single channel of more
// than a byte (or of floating point) scaled to 8 bits, colours of floating
// point (a high dynamic range) tone-mapped to 24 bits, as the library does
// either. Null when it cannot be converted; the picture is kept.
FIBITMAP* StandardBitmap(FIBITMAP* bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (type == FIT_RGBF || type == FIT_RGBAF)
        return FreeImage_ToneMapping(bitmap, FITMO_DRAGO03, 0, 0);
    return FreeImage_ConvertToStandardType(bitmap, TRUE);
}

// The picture as a window draws it: up to 8 bits a pixel as it is, 32
// bits where it has alpha, else 24 (never reduced to a palette). Takes the
// bitmap; null when it cannot be converted.
FIBITMAP* WindowRows(FIBITMAP* bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    FIBITMAP* converted = bitmap;
    if (type == FIT_RGBA16)
        converted = FreeImage_ConvertTo32Bits(bitmap);
    else if (type == FIT_RGB16)
        converted = FreeImage_ConvertTo24Bits(bitmap);
    else if (type != FIT_BITMAP)
        converted = StandardBitmap(bitmap);
    if (converted != bitmap) {
        FreeImage_Unload(bitmap);
        bitmap = converted;
    }
    if (bitmap == nullptr)
        return nullptr;
    const unsigned bits = FreeImage_GetBPP(bitmap);
    if (bits <= 8 || bits == 24)
        return bitmap;
    // 32 bits with an alpha that is not 255 everywhere (the library tells
    // that by looking); one that is 0 everywhere is no alpha but a pad
    // byte, as some writers of bitmaps leave it.
    if (bits == 32 && FreeImage_IsTransparent(bitmap)) {
        const unsigned width = FreeImage_GetWidth(bitmap);
        const unsigned height = FreeImage_GetHeight(bitmap);
        for (unsigned y = 0; y < height; ++y) {
            const BYTE* row = FreeImage_GetScanLine(bitmap, static_cast<int>(y));
            for (unsigned x = 0; x < width; ++x)
                if (row[4 * x + FI_RGBA_ALPHA] != 0)
                    return bitmap;
        }
    }
    converted = FreeImage_ConvertTo24Bits(bitmap);
    FreeImage_Unload(bitmap);
    return converted;
}

// The alpha of each entry of a palette of colours entries (blue, green,
// red, reserved) in its reserved byte, from the picture's transparency
// table (opaque without one).
void PaletteAlpha(FIBITMAP* bitmap, std::vector<std::uint8_t>& palette)
{
    const BYTE* table = FreeImage_IsTransparent(bitmap) ? FreeImage_GetTransparencyTable(bitmap) : nullptr;
    const std::size_t count = table != nullptr ? FreeImage_GetTransparencyCount(bitmap) : 0;
    for (std::size_t i = 0; 4 * i + 3 < palette.size(); ++i)
        palette[4 * i + 3] = i < count ? table[i] : 0xFF;
}

} // namespace

void PictureDecoder::UseReaders(Readers readers)
{
    s_readers = readers;
}

void PictureDecoder::SetHooks(std::function<void(decoder::Record& claim)> claim,
                              std::function<void(int memoryFile)> goAhead)
{
    s_claimHook = std::move(claim);
    s_goAheadHook = std::move(goAhead);
}

PictureDecoder::PictureDecoder(std::vector<std::uint8_t> file, std::string name, int out, std::uint64_t memoryLimit)
    : file_(std::move(file)), name_(std::move(name)), out_(out), memoryLimit_(memoryLimit)
{
}

void PictureDecoder::SayHello(int out, const char* build)
{
    decoder::HelloHead head;
    head.length = static_cast<std::uint32_t>(std::strlen(build));
    std::vector<std::uint8_t> bytes(sizeof head + head.length);
    std::memcpy(bytes.data(), &head, sizeof head);
    std::memcpy(bytes.data() + sizeof head, build, head.length);
    if (!WriteAllBytes(out, bytes.data(), bytes.size()))
        ::_exit(3);
}

void PictureDecoder::Send(const decoder::Record& record, const void* extra, std::size_t extraBytes)
{
    const auto* head = reinterpret_cast<const std::uint8_t*>(&record);
    std::vector<std::uint8_t> bytes(head, head + sizeof record);
    if (extraBytes > 0)
        bytes.insert(bytes.end(), static_cast<const std::uint8_t*>(extra),
                     static_cast<const std::uint8_t*>(extra) + extraBytes);
    if (!WriteAllBytes(out_, bytes.data(), bytes.size()))
        ::_exit(3);
}

void PictureDecoder::Refuse(decoder::Refusal refusal, std::uint32_t width, std::uint32_t height, std::uint32_t scans)
{
    decoder::Record record;
    record.kind = static_cast<std::uint32_t>(decoder::RecordKind::Refusal);
    record.refusal = static_cast<std::uint32_t>(refusal);
    record.width = width;
    record.height = height;
    record.scans = scans;
    record.bytes = kept_;
    Send(record);
}

void PictureDecoder::OpenMemoryFigures()
{
    OpenStatm();
}

void PictureDecoder::LimitMemory(std::uint64_t bytes, std::uint64_t atMost)
{
    if (decoder::AddressSanitizer)
        return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0)
        return;
    if (s_memoryBase == 0)
        s_memoryBase = AddressSpace();
    // The hard bound only ever comes down: a process cannot raise it again.
    rlim_t most = static_cast<rlim_t>(s_memoryBase + atMost);
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < most)
        most = limit.rlim_max;
    limit.rlim_max = most;
    limit.rlim_cur = std::min(static_cast<rlim_t>(s_memoryBase + bytes), most);
    ::setrlimit(RLIMIT_AS, &limit);
}

void PictureDecoder::Claim(std::uint32_t width, std::uint32_t height, std::uint32_t bpp)
{
    decoder::Record claim;
    claim.kind = static_cast<std::uint32_t>(decoder::RecordKind::Claim);
    claim.width = width;
    claim.height = height;
    claim.bpp = bpp;
    if (s_claimHook)
        s_claimHook(claim);
    Send(claim);
    claim_ = claim;
    // The pixels claimed set the memory from here on.
    if (memoryLimit_ == 0) {
        const std::uint64_t allowance = decoder::MemoryAllowance(std::uint64_t{width} * height);
        LimitMemory(allowance, allowance);
    }
    AwaitGoAhead();
}

void PictureDecoder::AwaitGoAhead()
{
    if (goAhead_ < 0)
        return;
    // Rows the machine cannot hold are never decoded: the program weighs the
    // claim first, and only then makes the memory file the rows go to, of
    // the size it approved. Anything but its go-ahead with the file, or the
    // end of the socket when the program is gone, ends the process here.
    GoAheadMessage message;
    ssize_t got = 0;
    do
        got = ::recvmsg(goAhead_, message.Get(), MSG_CMSG_CLOEXEC);
    while (got < 0 && errno == EINTR);
    const int file = got == 1 ? message.File() : -1;
    if (file < 0)
        ::_exit(4);
    memoryFile_ = file;
    if (s_goAheadHook)
        s_goAheadHook(memoryFile_);
}

bool PictureDecoder::Prepare()
{
    decoder::Record format;
    format.kind = static_cast<std::uint32_t>(decoder::RecordKind::Format);
    {
        Memory memory(file_);
        format.contentFormat = memory.Get() ? FreeImage_GetFileTypeFromMemory(memory.Get(), 0) : FIF_UNKNOWN;
    }
    format.format = format.contentFormat;
    if (format.format == FIF_UNKNOWN)
        format.format = FreeImage_GetFIFFromFilename(name_.c_str());
    Send(format);
    format_ = format.format;
    const auto fif = static_cast<FREE_IMAGE_FORMAT>(format_);
    if (fif == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(fif)) {
        Refuse(decoder::Refusal::UnknownFormat);
        return false;
    }

    // The library gets the picture without the metadata it would walk; a
    // PNG without every ancillary chunk its pixels do not depend on, the
    // metadata among them.
    if (fif == FIF_PNG) {
        const std::size_t kept = PngChunks::DropAncillary(file_.data(), file_.size());
        bytes_.assign(file_.data(), file_.data() + kept);
    } else {
        bytes_ = PictureBytes::WithoutMetadata(fif, file_.data(), file_.size());
        if (fif == FIF_JPEG)
            bytes_ = JpegWithoutAnyMetadata(bytes_);
    }
    file_ = std::vector<std::uint8_t>();
    // The pixels the bytes the library reads may hold: metadata that pads a
    // file buys no pixels.
    kept_ = bytes_.size();
    budget_ = decoder::PixelBudget(kept_);
    const std::uint64_t budget = budget_;

    // A progressive JPEG's every scan walks the whole picture, also when
    // the library reads only its header.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (fif == FIF_JPEG) {
        const std::size_t scans = JpegSegments::CountScans(bytes_.data(), bytes_.size(), decoder::MaxScans + 1);
        const bool sized = PictureBytes::ClaimedSize(fif, bytes_.data(), bytes_.size(), width, height);
        const std::uint64_t pixels = sized ? std::uint64_t{width} * height : budget;
        if (scans > decoder::MaxScans || scans * pixels > decoder::MaxScanPixels) {
            Refuse(decoder::Refusal::TooMuchWork, width, height, static_cast<std::uint32_t>(scans));
            return false;
        }
    }

    // The size it claims, from its header without pixels where a plain
    // reader or the library reads one, else from the header of a web format
    // where it is known.
    if (s_readers != Readers::LibraryOnly)
        plainReaders_ = PlainReadersFor(format_);
    PlainHeader plain;
    // The bits a pixel of the rows, where the header tells them.
    std::uint32_t rowDepth = 24;
    const bool plainHeader = plainReaders_.header != nullptr && plainReaders_.header(bytes_, plain);
    if (plainHeader) {
        width = plain.width;
        height = plain.height;
        rowDepth = plain.bpp;
        header_.kind = static_cast<std::uint32_t>(decoder::RecordKind::Header);
        header_.width = width;
        header_.height = height;
        header_.bpp = plain.bpp;
        header_.type = FIT_BITMAP;
        haveHeader_ = true;
    } else if (s_readers == Readers::PlainOnly) {
        Refuse(decoder::Refusal::Unreadable);
        return false;
    } else if (FreeImage_FIFSupportsNoPixels(fif)) {
        Memory memory(bytes_);
        FIBITMAP* header = memory.Get() ? FreeImage_LoadFromMemory(fif, memory.Get(), FIF_LOAD_NOPIXELS) : nullptr;
        if (header == nullptr) {
            Refuse(decoder::Refusal::Unreadable);
            return false;
        }
        width = FreeImage_GetWidth(header);
        height = FreeImage_GetHeight(header);
        header_.kind = static_cast<std::uint32_t>(decoder::RecordKind::Header);
        header_.width = width;
        header_.height = height;
        header_.bpp = FreeImage_GetBPP(header);
        header_.type = FreeImage_GetImageType(header);
        haveHeader_ = true;
        rowDepth = RowDepth(FreeImage_GetImageType(header), header_.bpp);
        FreeImage_Unload(header);
    } else if (!PictureBytes::ClaimedSize(fif, bytes_.data(), bytes_.size(), width, height)) {
        width = height = 0;
    }
    if (width != 0 || height != 0) {
        if (width == 0 || height == 0 || width > decoder::MaxSide || height > decoder::MaxSide ||
            std::uint64_t{width} * height > budget) {
            Refuse(decoder::Refusal::TooLarge, width, height);
            return false;
        }
        // A window's rows of more than 8 bits may have alpha: weighed at 32
        // unless a plain reader, which reads opaque pictures only, reads them.
        if (rows_ == Rows::Window && rowDepth > 8 && !plainHeader)
            rowDepth = 32;
        Claim(width, height, rowDepth);
        return true;
    }

    // The format tells its size only by decoding: the file's bytes bound it.
    decoder::Record unclaimed;
    unclaimed.kind = static_cast<std::uint32_t>(decoder::RecordKind::NoClaim);
    Send(unclaimed);
    if (memoryLimit_ == 0) {
        const std::uint64_t allowance = decoder::MemoryAllowance(budget);
        LimitMemory(allowance, allowance);
    }
    AwaitGoAhead();
    return true;
}

void PictureDecoder::ReadHeader()
{
    if (!Prepare())
        return;
    if (haveHeader_) {
        Send(header_);
        return;
    }
    // A format without a header-only load: the whole picture shows that
    // it is readable.
    Memory memory(bytes_);
    FIBITMAP* bitmap =
        memory.Get() ? FreeImage_LoadFromMemory(static_cast<FREE_IMAGE_FORMAT>(format_), memory.Get(), 0) : nullptr;
    if (bitmap == nullptr) {
        Refuse(decoder::Refusal::Unreadable);
        return;
    }
    decoder::Record header;
    header.kind = static_cast<std::uint32_t>(decoder::RecordKind::Header);
    header.width = FreeImage_GetWidth(bitmap);
    header.height = FreeImage_GetHeight(bitmap);
    header.bpp = FreeImage_GetBPP(bitmap);
    header.type = FreeImage_GetImageType(bitmap);
    FreeImage_Unload(bitmap);
    Send(header);
}

void PictureDecoder::ReadPicture(int goAhead, Rows rows)
{
    goAhead_ = goAhead;
    rows_ = rows;
    if (!Prepare())
        return;
    // The picture's large blocks go to the memory file from here on: those
    // that may be its rows, of the claim's sides at the fewest bits a pixel
    // they may come in (a window's rows weighed at 32 bits may come at 24).
    const std::uint32_t fewestBits = claim_.bpp == 32 ? 24 : claim_.bpp;
    shared_blocks::Use(memoryFile_, std::uint64_t{decoder::Pitch(claim_.width, fewestBits)} * claim_.height);
    if (plainReaders_.picture != nullptr) {
        PlainPicture plain;
        if (plainReaders_.picture(bytes_, plain)) {
            bytes_ = std::vector<std::uint8_t>();
            std::vector<std::uint8_t> palette(plain.palette.size() * 4);
            if (!palette.empty())
                std::memcpy(palette.data(), plain.palette.data(), palette.size());
            // A plain picture has no transparency: each entry is opaque.
            if (rows == Rows::Window)
                for (std::size_t i = 3; i < palette.size(); i += 4)
                    palette[i] = 0xFF;
            SendPicture(plain.Bits(), plain.width, plain.height, plain.bpp, plain.pitch, palette);
            plain.Keep();
            return;
        }
    }
    if (s_readers == Readers::PlainOnly) {
        Refuse(decoder::Refusal::Unreadable);
        return;
    }
    FIBITMAP* bitmap = nullptr;
    {
        Memory memory(bytes_);
        bitmap = memory.Get() ? FreeImage_LoadFromMemory(static_cast<FREE_IMAGE_FORMAT>(format_), memory.Get(), 0)
                              : nullptr;
    }
    bytes_ = std::vector<std::uint8_t>();
    if (bitmap == nullptr) {
        Refuse(decoder::Refusal::Unreadable);
        return;
    }
    // A float map keeps its rows from the bottom up, as every writer of it
    // writes them; the library's reader takes the first for the top.
    if (format_ == FIF_PFM)
        FreeImage_FlipVertical(bitmap);
    const std::uint32_t width = FreeImage_GetWidth(bitmap);
    const std::uint32_t height = FreeImage_GetHeight(bitmap);
    if (width == 0 || height == 0 || width > decoder::MaxSide || height > decoder::MaxSide ||
        std::uint64_t{width} * height > budget_) {
        FreeImage_Unload(bitmap);
        Refuse(decoder::Refusal::TooLarge, width, height);
        return;
    }

    // Pixels of more than one byte a channel first become standard bitmaps
    // (colours of 16 bits a channel 24-bit ones and colours of floating
    // point tone-mapped ones: the library's conversion to a standard type
    // takes single channels only); more than 24 bits become 24, 9 to 23 bits
    // 256 colours. A window's rows keep their alpha.
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    if (rows == Rows::Window) {
        bitmap = WindowRows(bitmap);
    } else if (type == FIT_RGB16 || type == FIT_RGBA16) {
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = rgb;
    } else if (type != FIT_BITMAP) {
        FIBITMAP* standard = StandardBitmap(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = standard;
    }
    const unsigned bits = bitmap && rows == Rows::MapImport ? FreeImage_GetBPP(bitmap) : 0;
    if (bitmap && bits > 24) {
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = rgb;
    } else if (bitmap && bits > 8 && bits < 24) {
        FIBITMAP* rgb = FreeImage_ConvertTo24Bits(bitmap);
        FreeImage_Unload(bitmap);
        bitmap = rgb ? FreeImage_ColorQuantize(rgb, FIQ_WUQUANT) : nullptr;
        if (rgb)
            FreeImage_Unload(rgb);
    }
    if (bitmap == nullptr) {
        Refuse(rows == Rows::Window ? decoder::Refusal::Unreadable : decoder::Refusal::TooManyColours);
        return;
    }
    const unsigned bpp = FreeImage_GetBPP(bitmap);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && (rows == Rows::MapImport || bpp != 32)) {
        FreeImage_Unload(bitmap);
        Refuse(decoder::Refusal::Unreadable);
        return;
    }

    const std::uint32_t colours = bpp <= 8 ? 1u << bpp : 0u;
    std::vector<std::uint8_t> palette(std::size_t{colours} * 4);
    if (colours > 0) {
        const RGBQUAD* entries = FreeImage_GetPalette(bitmap);
        if (entries == nullptr || FreeImage_GetColorsUsed(bitmap) < colours) {
            FreeImage_Unload(bitmap);
            Refuse(decoder::Refusal::Unreadable);
            return;
        }
        std::memcpy(palette.data(), entries, palette.size());
        if (rows == Rows::Window)
            PaletteAlpha(bitmap, palette);
    }
    SendPicture(FreeImage_GetBits(bitmap), width, height, bpp, FreeImage_GetPitch(bitmap), palette);
}

void PictureDecoder::SendPicture(const std::uint8_t* rows, std::uint32_t width, std::uint32_t height,
                                 std::uint32_t bpp, std::uint32_t pitch, const std::vector<std::uint8_t>& palette)
{
    // The rows lie one after the other, bottom first.
    decoder::Record picture;
    picture.kind = static_cast<std::uint32_t>(decoder::RecordKind::Picture);
    picture.width = width;
    picture.height = height;
    picture.bpp = bpp;
    picture.pitch = pitch;
    picture.type = FIT_BITMAP;
    picture.colours = bpp <= 8 ? 1u << bpp : 0u;
    // Pixels decoded into a block of the memory file stay where they are
    // (the process ends without freeing them); others are copied there.
    const std::size_t bytes = std::size_t{pitch} * height;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    if (shared_blocks::Find(rows, first) && shared_blocks::Find(rows + bytes - 1, last) && last - first == bytes - 1) {
        picture.offset = first;
    } else {
        if (!shared_blocks::PlaceCopy(bytes, picture.offset) ||
            !WriteAllBytesAt(memoryFile_, rows, bytes, static_cast<off_t>(picture.offset))) {
            Refuse(decoder::Refusal::NoOutput);
            return;
        }
    }
    Send(picture, palette.data(), palette.size());
}
