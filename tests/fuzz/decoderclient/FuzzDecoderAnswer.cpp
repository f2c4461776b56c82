// The program's reading of the picture decoder's answer (DecoderAnswer): the
// bytes of its pipe, taken in pieces of any size, and the rows of its memory
// file. A decoder that a picture took over may answer anything, so nothing
// it says may take the program past its bounds: a claim and a picture stay
// within the pixels of the file's bytes, a picture within its claim, a
// refusal names no more bytes than
// the file has and no more scans than are counted, a palette is the
// picture's, and rows are mapped only where the sealed file holds them
// (every byte of them is read here; a read past the file would end the run
// with SIGBUS).
//
// An input is: two bytes (little-endian) for the length of the pipe's
// bytes, one byte for the size of the pieces they come in (0 for all at
// once), the pipe's bytes, and the memory file's. The seeds come from
// tests/fuzz/make_decoder_answer_seeds.sh.
#include "FuzzTarget.h"

#include "platform/decoderclient/DecoderAnswer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input input(data, size);
    const std::size_t said = input.Take<std::uint16_t>();
    const std::size_t piece = input.Byte();
    const std::string_view rest = input.Rest();
    const std::string_view pipe = rest.substr(0, std::min(said, rest.size()));
    const std::string_view memory = rest.substr(pipe.size());

    // The budget of a file of the input's size.
    const std::uint64_t budget = decoder::PixelBudget(size);
    DecoderAnswer answer(budget, size);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(pipe.data());
    for (std::size_t at = 0; at < pipe.size();) {
        const std::size_t length = piece == 0 ? pipe.size() - at : std::min(piece, pipe.size() - at);
        if (!answer.Take(bytes + at, length))
            break;
        at += length;
    }

    const DecoderAnswer::State state = answer.GetState();
    if (state == DecoderAnswer::State::OtherBuild) {
        KV_FUZZ_CHECK(answer.OtherBuildName().size() <= decoder::MaxBuildName);
        for (const char c : answer.OtherBuildName())
            KV_FUZZ_CHECK(c >= ' ' && c <= '~');
        return 0;
    }
    // Nothing of a record that turned the answer to nonsense is kept, also
    // when sound ones came before it: the format is one the library knows, a
    // claim is within the bounds and never stands beside a no-claim, and
    // the last record is a header, a picture or a refusal as a sound
    // decoder writes them.
    const decoder::Record& format = answer.FormatRecord();
    KV_FUZZ_CHECK(format.contentFormat >= -1 && format.contentFormat < 64);
    KV_FUZZ_CHECK(format.format >= -1 && format.format < 64);
    if (answer.Claimed()) {
        const decoder::Record& claim = answer.Claim();
        KV_FUZZ_CHECK(claim.width > 0 && claim.height > 0 && claim.width <= decoder::MaxSide &&
                      claim.height <= decoder::MaxSide && std::uint64_t{claim.width} * claim.height <= budget);
        KV_FUZZ_CHECK(claim.bpp == 1 || claim.bpp == 4 || claim.bpp == 8 || claim.bpp == 24);
        KV_FUZZ_CHECK(!answer.Unclaimed());
    }
    const decoder::Record& last = answer.Last();
    switch (static_cast<decoder::RecordKind>(last.kind)) {
    case decoder::RecordKind::Header:
        KV_FUZZ_CHECK(last.width > 0 && last.height > 0 && last.bpp > 0 && last.bpp <= 128);
        break;
    case decoder::RecordKind::Refusal:
        KV_FUZZ_CHECK(last.refusal >= 1 && last.refusal <= 6);
        KV_FUZZ_CHECK(last.bytes <= size);
        if (static_cast<decoder::Refusal>(last.refusal) == decoder::Refusal::TooMuchWork)
            KV_FUZZ_CHECK(last.scans >= 1 && last.scans <= decoder::MaxScans + 1);
        break;
    case decoder::RecordKind::Picture:
        KV_FUZZ_CHECK(last.width > 0 && last.height > 0 && std::uint64_t{last.width} * last.height <= budget);
        KV_FUZZ_CHECK(last.pitch == decoder::Pitch(last.width, last.bpp));
        KV_FUZZ_CHECK(answer.Palette().size() == last.colours);
        // Rows the program approved, never more: after a claim, within its
        // sides and its rows' bytes.
        KV_FUZZ_CHECK(answer.Claimed() || answer.Unclaimed());
        if (answer.Claimed())
            KV_FUZZ_CHECK(last.width <= answer.Claim().width && last.height <= answer.Claim().height);
        KV_FUZZ_CHECK(std::uint64_t{last.pitch} * last.height <= answer.ClaimedRowBytes());
        break;
    default:
        KV_FUZZ_CHECK(last.kind == 0 && state != DecoderAnswer::State::Done);
        break;
    }
    if (state != DecoderAnswer::State::Done ||
        static_cast<decoder::RecordKind>(last.kind) != decoder::RecordKind::Picture)
        return 0;

    // The memory file as the decoder left it (a sealed file cannot be
    // refilled: each input has its own).
    const int file = ::memfd_create("decoder-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    KV_FUZZ_CHECK(file >= 0);
    KV_FUZZ_CHECK(::write(file, memory.data(), memory.size()) == static_cast<ssize_t>(memory.size()));
    MappedRows rows;
    if (MapDecodedRows(file, last, rows)) {
        // Every byte of the rows is read, as the map import reads them: they
        // are the file's.
        const std::size_t length = std::size_t{last.pitch} * last.height;
        KV_FUZZ_CHECK(rows.bits >= static_cast<std::uint8_t*>(rows.mapping));
        KV_FUZZ_CHECK(rows.bits + length == static_cast<std::uint8_t*>(rows.mapping) + rows.length);
        KV_FUZZ_CHECK(last.offset <= memory.size() && length <= memory.size() - last.offset);
        KV_FUZZ_CHECK(std::memcmp(rows.bits, memory.data() + last.offset, length) == 0);
        ::munmap(rows.mapping, rows.length);
    }
    ::close(file);
    return 0;
}
