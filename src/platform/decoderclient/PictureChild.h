#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Pictures from outside decoded by the image library in a short-lived
// process of their own, the decoder (korvalinde-decoder, see
// DecoderProtocol.h): the library's readers of many formats are old and
// have faults a picture file can reach, so no byte of such a file reaches
// the library inside this process. The decoder checks the size a picture
// claims before it decodes it, runs with its memory bounded and is killed,
// with every process it started, when it takes longer than its picture's
// time (a short time until it tells the size, then the time of the pixels
// claimed); a crash, a sanitizer's abort, a time-out or a memory refusal
// there is an unreadable picture here. Rows the machine has no memory for
// are not decoded: after its claim the decoder waits until the claim is
// weighed and it gets the go-ahead. What it answers is checked before it is
// used (DecoderAnswer): it has read hostile bytes.

// The answer of the decoder about a picture.
enum class DecodeResult {
    Ok,
    NoFile,         // not a regular file, or it cannot be read
    UnknownFormat,  // no format the library reads, by content or by name
    Unreadable,     // the library cannot read it
    TooLarge,       // it claims more pixels than its bytes can hold
    TooMuchWork,    // a JPEG of too many scans
    TooManyColours, // its colours could not be reduced to a palette
    Failed,         // the decoder crashed, ran out of memory or answered nonsense
    TimedOut,       // the decoder took longer than the picture's time and was killed
    NoDecoder,      // the decoder could not be started
    NotRun,         // the decoder was started, but the system could not run it
    NoMemory,       // its rows need more memory than the machine has available
    WrongDecoder,   // the decoder found is of another build
    Cancelled,      // the caller cancelled the read
};

// What a read knows of its failure beyond its result: the figures the
// message that names the cause gives (DecodeFailureText).
struct DecodeDetail {
    std::string program;                  // the decoder started, or looked for
    std::uint64_t fileBytes = 0;          // the picture file's size
    std::uint32_t claimedWidth = 0;       // the sides the header claimed; 0 when it told none
    std::uint32_t claimedHeight = 0;
    std::uint64_t keptBytes = 0;          // TooLarge, TooMuchWork: the file's bytes without its metadata,
                                          // which the pixels are weighed by
    std::uint32_t maxSide = 0;            // TooLarge: the longest side the caller takes, when a side was
                                          // longer (ImageBounds); 0 when the bytes were the cause
    std::uint32_t scans = 0;              // TooMuchWork: the scans counted, up to decoder::MaxScans + 1
    std::chrono::milliseconds allowed{0}; // TimedOut: the time the decoder had
    std::uint64_t neededBytes = 0;        // NoMemory: the bytes the rows need,
    std::uint64_t availableBytes = 0;     // and the memory the machine had available
    int signal = 0;                       // Failed: the signal that ended the decoder; 0 when none did
    std::string decoderBuild;             // WrongDecoder: the build the decoder named
    int error = 0;                        // NoFile, NoDecoder: the errno of the call that failed
    int exitStatus = 0;                   // NotRun: the exit status the system gave the decoder
    std::string complaint;                // NotRun: what the system said of it (the loader's line), or empty
};

// Cancels reads from another thread: a read given it ends at once, its
// decoder and every process the decoder started killed, with
// DecodeResult::Cancelled. One object may serve several reads in turn.
class DecodeCancel {
public:
    DecodeCancel();
    ~DecodeCancel();
    DecodeCancel(const DecodeCancel&) = delete;
    DecodeCancel& operator=(const DecodeCancel&) = delete;

    void Cancel();
    bool Cancelled() const { return cancelled_.load(); }
    // Readable once cancelled, for poll(); -1 when none could be made (the
    // read then looks at Cancelled() between its waits).
    int Descriptor() const { return fd_; }

private:
    std::atomic<bool> cancelled_{false};
    int fd_ = -1;
};

// What the decoder says of a picture's format and header.
struct PictureHeader {
    int contentFormat = -1; // the library's format by the content; -1 unknown (or not said)
    int format = -1;        // by the content, else by the name
    unsigned width = 0;
    unsigned height = 0;
    unsigned bpp = 0;
    unsigned type = 0; // the library's image type
};

// The pixels of a decoded picture, in memory the decoder filled and this
// object maps: rows bottom first, pitch bytes apart, of 1, 4, 8 bits (with
// a palette of 2^bpp entries) or 24 bits (blue, green, red) a pixel; a
// picture read by ReadImage may also have 32 bits (blue, green, red, alpha).
class DecodedPicture {
public:
    DecodedPicture() = default;
    ~DecodedPicture();
    DecodedPicture(DecodedPicture&& other) noexcept;
    DecodedPicture& operator=(DecodedPicture&& other) noexcept;
    DecodedPicture(const DecodedPicture&) = delete;
    DecodedPicture& operator=(const DecodedPicture&) = delete;

    bool Empty() const { return bits_ == nullptr; }
    unsigned Width() const { return width_; }
    unsigned Height() const { return height_; }
    unsigned Bpp() const { return bpp_; }
    unsigned Pitch() const { return pitch_; }
    // Not const for the image library's sake (its bitmaps take non-const
    // bits); the mapping is read-only and nothing writes to it.
    std::uint8_t* Bits() const { return bits_; }
    // Blue, green, red, reserved (for ReadImage, alpha).
    const std::vector<std::array<std::uint8_t, 4>>& Palette() const { return palette_; }
    // Palette entry i as 0xAARRGGBB, the reserved byte (for ReadImage, the
    // alpha) on top.
    std::uint32_t PaletteColour(std::size_t i) const
    {
        const std::array<std::uint8_t, 4>& entry = palette_[i];
        return std::uint32_t{entry[3]} << 24 | std::uint32_t{entry[2]} << 16 | std::uint32_t{entry[1]} << 8 | entry[0];
    }
    // The pixel at x of row y, rows counted from the top (they lie bottom
    // first): its palette index up to 8 bits a pixel, else its colour as
    // 0xAARRGGBB, opaque at 24 bits.
    std::uint32_t Pixel(unsigned x, unsigned y) const
    {
        const std::uint8_t* row = bits_ + std::size_t{pitch_} * (height_ - 1 - y);
        switch (bpp_) {
        case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4: return (row[x >> 1] >> ((x & 1) != 0 ? 0 : 4)) & 0x0Fu;
        case 8: return row[x];
        case 32: {
            const std::uint8_t* p = row + 4 * std::size_t{x};
            return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        }
        default: {
            const std::uint8_t* p = row + 3 * std::size_t{x};
            return 0xFF000000u | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
        }
        }
    }

private:
    friend class PictureChild;
    void Release();

    std::uint8_t* bits_ = nullptr;
    void* mapping_ = nullptr; // from a page's start, up to the end of the bits
    std::size_t mapped_ = 0;
    unsigned width_ = 0;
    unsigned height_ = 0;
    unsigned bpp_ = 0;
    unsigned pitch_ = 0;
    std::vector<std::array<std::uint8_t, 4>> palette_;
};

// The bounds of a caller on a picture it reads with ReadImage.
struct ImageBounds {
    std::uint32_t maxSide = 0;     // the longest side; 0 for any the decoder takes
    std::uint64_t maxBytes = ~0ull; // the largest file, or bytes
};

struct PictureSource;

class PictureChild {
public:
    // The format and header of the picture file (UTF-8 path). The header
    // is read without pixels where the format allows it. header.contentFormat
    // and format are filled as far as the decoder said them, also when it
    // failed afterwards.
    // detail, when given, is filled with what a failure knows; cancel, when
    // given, may end the read from another thread.
    static DecodeResult ReadHeader(const std::string& path, PictureHeader& header, DecodeDetail* detail = nullptr,
                                   const DecodeCancel* cancel = nullptr);

    // The picture file decoded as the map import takes it: more than 8 bits
    // a pixel as 24, pixels of more than one byte a channel as standard
    // bitmaps first (colours of floating point, a high dynamic range,
    // tone-mapped), 9 to 23 bits reduced to 256 colours (Wu).
    static DecodeResult ReadPicture(const std::string& path, PictureHeader& header, DecodedPicture& picture,
                                    DecodeDetail* detail = nullptr, const DecodeCancel* cancel = nullptr);

    // The picture file decoded as a window draws it: up to 8 bits a pixel
    // with a palette whose reserved byte is each entry's alpha, 32 bits
    // (blue, green, red, alpha, not premultiplied) for a picture with alpha,
    // else 24. A side longer than bounds.maxSide is refused from the size the
    // header claims, before any pixel is decoded (TooLarge with
    // DecodeDetail::maxSide, and the sides claimed); a file larger than
    // bounds.maxBytes is not read (NoFile, EFBIG).
    static DecodeResult ReadImage(const std::string& path, const ImageBounds& bounds, PictureHeader& header,
                                  DecodedPicture& picture, DecodeDetail* detail = nullptr,
                                  const DecodeCancel* cancel = nullptr);
    // The same of bytes this program holds (another program's picture on
    // the clipboard): they reach the decoder in a memory file, never in a
    // file of the file system. name stands for the file's name: it gives the
    // format when the content tells none.
    static DecodeResult ReadImageBytes(const std::string& bytes, const std::string& name, const ImageBounds& bounds,
                                       PictureHeader& header, DecodedPicture& picture, DecodeDetail* detail = nullptr,
                                       const DecodeCancel* cancel = nullptr);

    // The decoder started: this program when set (tests, drivers), else
    // the one the environment variable KV_PICTURE_DECODER names, else
    // korvalinde-decoder in the folder of the running program. Only a full
    // path is started: a decoder is never taken from the current folder.
    static void SetProgram(const std::string& program);
    static std::string Program();

    // Bounds instead of those of the picture (for tests); zero for those of
    // the picture.
    static void SetLimits(std::chrono::milliseconds time, std::uint64_t memoryBytes);
    // The file the memory the machine has available is read from, in the
    // form of /proc/meminfo (for tests); empty for /proc/meminfo.
    static void SetMemoryInfo(const std::string& path);

private:
    // The rows of a "picture" or "image" request.
    static DecodeResult ReadRows(const PictureSource& source, const char* request, PictureHeader& header,
                                 DecodedPicture& picture, DecodeDetail* detail, const DecodeCancel* cancel);
};

// The cause of a failed read in the words the user is told, with its
// figures ("The picture claims 16384 × 16384 pixels, more than its 19 bytes
// can hold."); empty for Ok and Cancelled, and for UnknownFormat, which the
// caller words as a file no kind recognises.
std::wstring DecodeFailureText(DecodeResult result, const DecodeDetail& detail);

// Why the system could not run the decoder, in words to follow "could not be
// run: ": what the system said (complaint), else what its exit status means.
std::wstring DecoderNotRunCause(int exitStatus, const std::string& complaint);
