#pragma once

#include <array>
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
// claims before it decodes it, runs with its memory bounded and is killed
// when it takes longer than its picture's time; a crash, a sanitizer's
// abort, a time-out or a memory refusal there is an unreadable picture
// here. What it answers is checked before it is used: it has read hostile
// bytes.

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
// a palette of 2^bpp entries) or 24 bits (blue, green, red) a pixel.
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
    // Blue, green, red, reserved.
    const std::vector<std::array<std::uint8_t, 4>>& Palette() const { return palette_; }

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

class PictureChild {
public:
    // The format and header of the picture file (UTF-8 path). The header
    // is read without pixels where the format allows it. header.contentFormat
    // and format are filled as far as the decoder said them, also when it
    // failed afterwards.
    static DecodeResult ReadHeader(const std::string& path, PictureHeader& header);

    // The picture file decoded as the map import takes it: more than 8 bits
    // a pixel as 24, pixels of more than one byte a channel as standard
    // bitmaps first, 9 to 23 bits reduced to 256 colours (Wu).
    static DecodeResult ReadPicture(const std::string& path, PictureHeader& header, DecodedPicture& picture);

    // The decoder started: this program when set (tests, drivers), else
    // the one the environment variable KV_PICTURE_DECODER names, else
    // korvalinde-decoder in the folder of the running program.
    static void SetProgram(const std::string& program);
    static std::string Program();

    // Bounds instead of those of the picture (for tests); zero for those of
    // the picture.
    static void SetLimits(std::chrono::milliseconds time, std::uint64_t memoryBytes);
};
