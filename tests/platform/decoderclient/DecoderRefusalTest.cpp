// The figures of a decoder's refusal, as the program reads them: they are
// the message's, so a refusal whose figures are not those of its cause (more
// bytes than the file has, sides its bytes can hold, scans its pixels allow)
// is no sound decoder's answer.
#include "platform/decoderclient/DecoderAnswer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A sound hello followed by the refusal, as the pipe brings them.
std::string Answer(const decoder::Record& refusal)
{
    decoder::HelloHead hello;
    hello.length = static_cast<std::uint32_t>(std::strlen(decoder::Build));
    std::string bytes(reinterpret_cast<const char*>(&hello), sizeof hello);
    bytes += decoder::Build;
    return bytes + std::string(reinterpret_cast<const char*>(&refusal), sizeof refusal);
}

} // namespace

TEST(DecoderAnswer, RefusalsGiveTheFiguresOfTheirCause)
{
    constexpr std::uint64_t FileBytes = std::uint64_t{1} << 20;
    const struct {
        const char* name;
        decoder::Refusal refusal;
        std::uint32_t width;
        std::uint32_t height;
        std::uint64_t bytes;
        std::uint32_t scans;
        bool sound;
    } cases[] = {
        {"claims more than its bytes hold", decoder::Refusal::TooLarge, 16384, 16384, 19, 0, true},
        {"a side too long", decoder::Refusal::TooLarge, 70000, 1, 19, 0, true},
        {"sides unknown", decoder::Refusal::TooLarge, 0, 0, 19, 0, true},
        {"sides its bytes hold", decoder::Refusal::TooLarge, 4096, 4096, 19, 0, false},
        {"more bytes than the file", decoder::Refusal::TooLarge, 16384, 16384, FileBytes + 1, 0, false},
        {"more scans than any picture has", decoder::Refusal::TooMuchWork, 8, 8, 500, decoder::MaxScans + 1, true},
        {"more scans than its pixels allow", decoder::Refusal::TooMuchWork, 10000, 10000, 963, 86, true},
        {"scans its pixels allow", decoder::Refusal::TooMuchWork, 10000, 10000, 952, 85, false},
        // Without a frame the pixels its bytes may hold weigh the scans.
        {"more scans than its bytes allow", decoder::Refusal::TooMuchWork, 0, 0, FileBytes, 9, true},
        {"scans its bytes allow", decoder::Refusal::TooMuchWork, 0, 0, 4096, 9, false},
        {"no scans", decoder::Refusal::TooMuchWork, 10000, 10000, 963, 0, false},
        {"more scans than are counted", decoder::Refusal::TooMuchWork, 8, 8, 500, decoder::MaxScans + 2, false},
        {"unreadable", decoder::Refusal::Unreadable, 0, 0, 500, 0, true},
        {"unreadable, more bytes than the file", decoder::Refusal::Unreadable, 0, 0, FileBytes + 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        decoder::Record record;
        record.kind = static_cast<std::uint32_t>(decoder::RecordKind::Refusal);
        record.refusal = static_cast<std::uint32_t>(c.refusal);
        record.width = c.width;
        record.height = c.height;
        record.bytes = c.bytes;
        record.scans = c.scans;
        const std::string bytes = Answer(record);
        DecoderAnswer answer(decoder::PixelBudget(FileBytes), FileBytes);
        answer.Take(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(answer.GetState(), c.sound ? DecoderAnswer::State::Done : DecoderAnswer::State::Nonsense);
    }
}
