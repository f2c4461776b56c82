#pragma once

#include "platform/core/SanitizerBuild.h"
#include "platform/decoderprotocol/DecoderBuild.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

// What the picture decoder (the program korvalinde-decoder, see
// platform/decoder) and the program that starts it (PictureChild) say to
// each other, and the bounds both hold a picture to.
//
// The decoder is started as
//     korvalinde-decoder header|picture|image NAME MEMORY
// from the folder of the program, in a process group of its own, with the
// picture file (or a memory file of the picture's bytes) open as its standard
// input, a pipe as its standard output, a pipe the program does not wait on
// as its standard error (read only when the system could not run it) and,
// for "picture" and "image", a socket from the program as descriptor 4.
// "picture" gives the rows as the map import takes them, "image" as a window
// draws them, with their alpha (see RecordKind::Picture). NAME is the file's
// name (its format when the content tells none); MEMORY the bytes it may
// allocate, 0 for the allowance of the picture's pixels. KV_DECODER_PARENT in
// its environment is the program's process ID: the decoder ends with it. It
// first says who it is (a Hello), then writes Records to its standard
// output, the pixels of a picture (rows bottom first, as the image library
// keeps them) to the memory file (where it may also have decoded them in
// the first place), and exits with 0 once it has said all.
//
// For "picture" and "image", a decoder that has sent its Claim, or its
// NoClaim, decodes nothing until the program has weighed the rows claimed
// against the memory the machine has available: it waits for the go-ahead,
// the byte GoAhead on descriptor 4, which brings the memory file the rows
// go to (as SCM_RIGHTS). The program makes that file only then, of
// MemoryFileBytes of the rows it approved, and seals it against shrinking
// and growing before the decoder sees it: nothing the decoder does can make
// the file hold more. The decoder ends instead when anything else comes or
// the socket ends (the program is gone). A program that cannot hold the
// rows sends none and ends the decoder. A "header" request needs no
// go-ahead.
//
// When it ends, the program kills what is left of its process group.
namespace decoder {

// The decoder's file, beside the program's.
inline constexpr char ProgramName[] = "korvalinde-decoder";

// Whether this build runs under AddressSanitizer, whose reservations of
// address space rule out a limit on it: the decoder's memory is then bounded
// by the sanitizer's own options instead.
inline constexpr bool AddressSanitizer = KV_ADDRESS_SANITIZER != 0;

inline constexpr std::uint32_t Magic = 0x4B564443; // "KVDC"

// The build a decoder belongs to: the project's version and the number of
// this protocol, which grows with every change of what is said here. The
// program takes answers only from a decoder of its own build.
inline constexpr char Build[] = "Korvalinde " KV_DECODER_PROJECT_VERSION ", decoder protocol 6";

enum class RecordKind : std::uint32_t {
    Format = 1,  // contentFormat, format: the format by content and the one taken
    Claim = 2,   // width, height, bpp: the size the header claims, before any pixel is
                 // decoded, and the bits a pixel of the rows it will give (24 where the
                 // header does not tell; for "image" 32 where they may have alpha)
    Header = 3,  // width, height, bpp, type: the picture's header
    Picture = 4, // width, height, bpp, pitch, colours, offset: the pixels are in the memory
                 // file from the offset on, colours palette entries (blue, green, red,
                 // reserved) follow the record. For "image" the reserved byte is the
                 // entry's alpha, and 32 bits a pixel (blue, green, red, alpha, not
                 // premultiplied) stand beside 1, 4, 8 and 24 for a picture with alpha
    Refusal = 5, // refusal; width, height: the sides claimed, where a TooLarge
                 // or TooMuchWork refusal knows them (else 0); bytes: the bytes of
                 // the file the library reads, without its metadata (0 before they
                 // are known); scans: a TooMuchWork refusal's scans, counted up to
                 // MaxScans + 1
    Hello = 6,   // a HelloHead, never a Record
    NoClaim = 7, // the format tells its size only by decoding it: the bounds of the
                 // file's bytes apply instead of a claim's
};

// The first bytes of every decoder's answer, the same in every version of
// this protocol: the head, then length bytes of the name of the decoder's
// build (its Build). Records follow.
struct HelloHead {
    std::uint32_t magic = Magic;
    std::uint32_t kind = static_cast<std::uint32_t>(RecordKind::Hello);
    std::uint32_t length = 0;
};
inline constexpr std::uint32_t MaxBuildName = 64;

enum class Refusal : std::uint32_t {
    UnknownFormat = 1,  // no format the library reads
    Unreadable = 2,     // the library cannot read it
    TooLarge = 3,       // more pixels than the file's bytes without metadata can hold, or sides too long
    TooMuchWork = 4,    // a JPEG of more scans than a picture needs, or than its pixels allow
    TooManyColours = 5, // its colours could not be reduced
    NoOutput = 6,       // the memory file could not take the pixels
};

struct Record {
    std::uint32_t magic = Magic;
    std::uint32_t kind = 0;
    std::int32_t contentFormat = -1;
    std::int32_t format = -1;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bpp = 0;
    std::uint32_t pitch = 0;
    std::uint32_t colours = 0;
    std::uint32_t type = 0;
    std::uint32_t refusal = 0;
    std::uint32_t scans = 0;
    std::uint64_t offset = 0;
    std::uint64_t bytes = 0;
};

// The go-ahead of a "picture" or "image" request, once its claim was weighed,
// and the descriptor it comes on.
inline constexpr std::uint8_t GoAhead = 'G';
inline constexpr int GoAheadDescriptor = 4;

// The most threads a decoder runs, where the system lets it count them
// (DecoderStart.h): OpenMP's few, the sanitizers' runtime's and the
// libraries', many times over.
inline constexpr int MaxThreads = 64;

// The variable of the decoder's environment that names the program's
// process ID.
inline constexpr char ParentVariable[] = "KV_DECODER_PARENT";

// Whether a variable of the environment ("NAME=value") makes a decoder's
// libraries bind threads to processors or read files of the system
// (OpenMP's, OpenJPEG's count of threads): the program withholds it from
// the decoder, and the decoder drops it.
inline bool LibrariesVariable(std::string_view variable)
{
    return variable.starts_with("OMP_") || variable.starts_with("GOMP_") ||
           variable.starts_with("OPJ_NUM_THREADS=");
}

// The requests.
inline constexpr char HeaderRequest[] = "header";
inline constexpr char PictureRequest[] = "picture";
inline constexpr char ImageRequest[] = "image";

// The largest file read, the longest side and the most pixels of any
// picture.
inline constexpr std::uint64_t MaxFileBytes = std::uint64_t{1} << 30;
inline constexpr std::uint32_t MaxSide = 1u << 16;
inline constexpr std::uint64_t MaxPixels = std::uint64_t{1} << 30;

// The most pixels a file of this many bytes is taken to hold: 16 Mpixel,
// or 8,192 pixels a byte, up to MaxPixels. A map scanned or drawn at
// 10,000² pixels compresses to far more than the 12 KB that allows; a
// header that claims gigapixels from a few bytes does not.
inline std::uint64_t PixelBudget(std::uint64_t fileBytes)
{
    const std::uint64_t perByte = fileBytes > MaxPixels / 8192 ? MaxPixels : fileBytes * 8192;
    return std::min(MaxPixels, std::max<std::uint64_t>(std::uint64_t{1} << 24, perByte));
}

// The bytes of a row of the rows a decoder hands over: whole 32-bit words,
// as the image library keeps them (a width up to MaxSide).
inline constexpr std::uint32_t Pitch(std::uint32_t width, std::uint32_t bpp)
{
    return static_cast<std::uint32_t>(((std::uint64_t{width} * bpp + 31) / 32) * 4);
}

// The most bytes of rows a picture that tells its size only by decoding
// hands over: its pixels at most the budget, of up to 32 bits, and each row
// padded to a word.
inline constexpr std::uint64_t UnclaimedRowBytes(std::uint64_t budget)
{
    return 4 * budget + 4 * std::uint64_t{MaxSide};
}

// The memory file the rows a program approved go to: the rows rounded up to
// 64 KiB (a page of any system), and 64 KiB beside them for the image
// library's head of a bitmap, which it keeps in the block of the rows.
inline constexpr std::uint64_t MemoryFileSlack = std::uint64_t{64} << 10;
inline constexpr std::uint64_t MemoryFileBytes(std::uint64_t rows)
{
    return (rows + MemoryFileSlack - 1) / MemoryFileSlack * MemoryFileSlack + MemoryFileSlack;
}

// A JPEG's scans: at most MaxScans, and scans times pixels at most
// MaxScanPixels (a progressive picture of 10,000² pixels may have 85).
// Encoders write about 10.
inline constexpr std::size_t MaxScans = 100;
inline constexpr std::uint64_t MaxScanPixels = std::uint64_t{1} << 33;

// The memory a decoder may take for a picture of this many pixels: its
// pixels of up to 16 bytes (four channels of 16 bits, and the copies of
// the conversions), and room for the library itself.
inline std::uint64_t MemoryAllowance(std::uint64_t pixels)
{
    return (std::uint64_t{256} << 20) + 16 * pixels;
}

// The memory a decoder may take before the header told the picture's size:
// room for the library and two copies of the file's bytes (the metadata is
// dropped from one).
inline std::uint64_t HeaderMemoryAllowance(std::uint64_t fileBytes)
{
    return (std::uint64_t{256} << 20) + 2 * fileBytes;
}

// The time a decoder may take for a picture of this many pixels: ten
// seconds and 0.4 µs a pixel (50 s for 10,000², many times what a slow
// machine needs).
inline std::chrono::milliseconds TimeAllowance(std::uint64_t pixels)
{
    return std::chrono::milliseconds(10000 + pixels / 2500);
}

// The time a decoder has to tell the picture's size (a claim, or that its
// format tells none): reading the file, dropping its metadata and reading
// its header take a fraction of it. The claim's allowance starts then.
inline constexpr std::chrono::milliseconds HeaderTimeAllowance{10000};

} // namespace decoder
