#pragma once

#include "platform/decoderprotocol/DecoderProtocol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The picture decoder's answer as the program that started it reads it (see
// DecoderProtocol.h): the bytes of its output as they come, and the rows it
// left in the memory file. The decoder has read a hostile picture and may
// be the picture's by now, so this is where the program trusts nothing:
// each record is checked before anything of it is used, a decoder of
// another build is told apart from one that answers nonsense, and the
// memory file is sealed before its size is checked and it is mapped.
class DecoderAnswer {
public:
    // budget: the most pixels the picture's file may hold (PixelBudget of
    // its bytes); fileBytes: its size, the most bytes a refusal may say the
    // library read of it; alphaRows: the answer of an "image" request, whose
    // rows may also have 32 bits a pixel.
    DecoderAnswer(std::uint64_t budget, std::uint64_t fileBytes, bool alphaRows = false)
        : budget_(budget), fileBytes_(fileBytes), alphaRows_(alphaRows)
    {
    }

    enum class State {
        Reading,    // the answer may go on
        Done,       // a header, a picture or a refusal came: the answer is complete
        Nonsense,   // no answer of a sound decoder
        OtherBuild, // a decoder of another build (or of none): its records are not read
    };

    // Takes the next bytes of the output. False once the state is Nonsense
    // or OtherBuild: the rest is not read.
    bool Take(const std::uint8_t* data, std::size_t size);
    State GetState() const { return state_; }
    // The decoder said who it is, whole, and is of this build.
    bool Greeted() const { return greeted_; }
    // The bytes taken so far.
    std::size_t Received() const { return received_; }
    // Done, and nothing came after the last record (or is half-way).
    bool Complete() const { return state_ == State::Done && pending_.empty(); }

    // OtherBuild: the name the decoder gave of its build, in printable ASCII
    // (others as "?"); empty when it named none.
    const std::string& OtherBuildName() const { return otherBuild_; }

    // The format record; contentFormat and format -1 until it came.
    const decoder::Record& FormatRecord() const { return format_; }
    // The claim: its sides (within the budget) and the bits a pixel of its
    // rows (1, 4, 8 or 24, and 32 for alphaRows).
    bool Claimed() const { return claimed_; }
    const decoder::Record& Claim() const { return claim_; }
    // The decoder said the format tells its size only by decoding.
    bool Unclaimed() const { return unclaimed_; }
    // The most bytes of rows the claim, or the no-claim, lets a picture
    // hand over; 0 before either came. A picture's rows are never more.
    std::uint64_t ClaimedRowBytes() const;
    // The header, picture or refusal, once Done. A refusal's figures are
    // those of its cause: a TooLarge one's sides are more than its bytes
    // hold (or a side is too long), a TooMuchWork one's scans more than any
    // picture or its pixels may have.
    const decoder::Record& Last() const { return last_; }
    // A picture's palette: Last().colours entries of blue, green, red, reserved.
    std::vector<std::array<std::uint8_t, 4>>& Palette() { return palette_; }

    // The most bytes a sound decoder writes: its hello, every record once
    // and a full palette. More is nonsense.
    static constexpr std::size_t MaxBytes =
        sizeof(decoder::HelloHead) + decoder::MaxBuildName + 16 * sizeof(decoder::Record) + 256 * 4;

private:
    // The hello at the front of the pending bytes; false while it is incomplete.
    bool TakeHello();
    // Takes the complete records at the front of the pending bytes.
    void TakeRecords();
    // Whether a record may come now, as a sound decoder writes it (a
    // picture's palette aside).
    bool Sound(const decoder::Record& record) const;
    // Takes what a sound record says.
    void Keep(const decoder::Record& record);

    std::uint64_t budget_;
    std::uint64_t fileBytes_;
    bool alphaRows_;
    State state_ = State::Reading;
    bool greeted_ = false;
    std::vector<std::uint8_t> pending_;
    std::size_t received_ = 0;
    std::string otherBuild_;
    decoder::Record format_;
    bool claimed_ = false;
    decoder::Record claim_;
    bool unclaimed_ = false;
    decoder::Record last_;
    std::vector<std::array<std::uint8_t, 4>> palette_;
};

// The rows of a picture record in the memory file, mapped read-only. The
// file is sealed first against shrinking and growing, then its size is
// checked against the rows; its pages outside the rows go back (this
// program keeps none but the rows' while it holds the picture), it is
// sealed against writing (nothing can change it any more, whoever else
// holds it), and only then mapped. False when any step fails (nothing is
// left mapped).
struct MappedRows {
    void* mapping = nullptr; // from a page's start, up to the end of the rows
    std::size_t length = 0;
    std::uint8_t* bits = nullptr; // the first row's first byte
};
bool MapDecodedRows(int memoryFile, const decoder::Record& picture, MappedRows& rows);
