// The program's reading of the picture decoder's answer: a record that no
// sound decoder writes ends the answer as nonsense, and nothing of it is
// kept, whatever the records before it made the answer.
#include "platform/decoderclient/DecoderAnswer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using decoder::Record;
using decoder::RecordKind;

// The budget of a file of 1,000 bytes: 16 Mpixel.
constexpr std::uint64_t FileBytes = 1000;
const std::uint64_t Budget = decoder::PixelBudget(FileBytes);

void Append(std::vector<std::uint8_t>& bytes, const void* data, std::size_t size)
{
    const std::size_t at = bytes.size();
    bytes.resize(at + size);
    std::memcpy(bytes.data() + at, data, size);
}

std::vector<std::uint8_t> Hello()
{
    std::vector<std::uint8_t> bytes;
    decoder::HelloHead head;
    head.length = static_cast<std::uint32_t>(std::strlen(decoder::Build));
    Append(bytes, &head, sizeof head);
    Append(bytes, decoder::Build, head.length);
    return bytes;
}

// A decoder's hello and the records.
std::vector<std::uint8_t> Answer(const std::vector<Record>& records)
{
    std::vector<std::uint8_t> bytes = Hello();
    for (const Record& record : records)
        Append(bytes, &record, sizeof record);
    return bytes;
}

Record Make(RecordKind kind, std::uint32_t width = 0, std::uint32_t height = 0, std::uint32_t bpp = 0)
{
    Record record;
    record.kind = static_cast<std::uint32_t>(kind);
    record.width = width;
    record.height = height;
    record.bpp = bpp;
    return record;
}

Record Format(std::int32_t contentFormat, std::int32_t format)
{
    Record record = Make(RecordKind::Format);
    record.contentFormat = contentFormat;
    record.format = format;
    return record;
}

Record Refusal(std::uint32_t refusal, std::uint64_t bytes = 0)
{
    Record record = Make(RecordKind::Refusal);
    record.refusal = refusal;
    record.bytes = bytes;
    return record;
}

} // namespace

// Each answer's sound records come first, then one that no sound decoder
// writes: the answer is nonsense, and what the sound ones said stays as they
// said it: no claim of 0 × 0 pixels (which the program would weigh against
// its memory), no format beyond the library's, no second claim or a claim
// beside a no-claim, no header or refusal.
TEST(DecoderAnswerTest, AnUnsoundRecordLeavesNothingOfItself)
{
    const Record format = Format(18, 18);
    const Record claim = Make(RecordKind::Claim, 640, 480, 24);
    const struct {
        const char* name;
        std::vector<Record> sound;
        Record unsound;
    } cases[] = {
        {"claim of 0 x 0", {format}, Make(RecordKind::Claim, 0, 0, 24)},
        {"claim of no height", {format}, Make(RecordKind::Claim, 640, 0, 24)},
        {"claim beyond the budget", {format}, Make(RecordKind::Claim, 65536, 65536, 24)},
        {"claim of 32 bits", {format}, Make(RecordKind::Claim, 640, 480, 32)},
        {"a second claim", {format, claim}, Make(RecordKind::Claim, 8000, 2000, 8)},
        {"no claim after a claim", {format, claim}, Make(RecordKind::NoClaim)},
        {"a claim after no claim", {format, Make(RecordKind::NoClaim)}, claim},
        {"format of no library", {format}, Format(18, 99)},
        {"format below none", {format}, Format(-7, 18)},
        {"header of 0 x 0", {format, claim}, Make(RecordKind::Header, 0, 0, 24)},
        {"header of 200 bits", {format}, Make(RecordKind::Header, 640, 480, 200)},
        {"refusal of no kind", {format}, Refusal(9)},
        {"refusal of more bytes than the file", {format}, Refusal(3, FileBytes + 1)},
        {"picture of 0 x 0", {format, claim}, Make(RecordKind::Picture, 0, 0, 24)},
        {"record of no kind", {format}, Make(static_cast<RecordKind>(99), 640, 480, 24)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All at once, and byte by byte.
        for (const bool piecemeal : {false, true}) {
            SCOPED_TRACE(piecemeal);
            std::vector<std::uint8_t> bytes = Answer(c.sound);
            DecoderAnswer before(Budget, FileBytes);
            ASSERT_TRUE(before.Take(bytes.data(), bytes.size()));
            Append(bytes, &c.unsound, sizeof c.unsound);

            DecoderAnswer answer(Budget, FileBytes);
            if (piecemeal) {
                std::size_t at = 0;
                while (at < bytes.size() && answer.Take(&bytes[at], 1))
                    ++at;
                EXPECT_EQ(at, bytes.size() - 1);
            } else {
                EXPECT_FALSE(answer.Take(bytes.data(), bytes.size()));
            }
            EXPECT_EQ(answer.GetState(), DecoderAnswer::State::Nonsense);
            EXPECT_FALSE(answer.Complete());
            EXPECT_EQ(answer.Claimed(), before.Claimed());
            EXPECT_EQ(answer.Unclaimed(), before.Unclaimed());
            EXPECT_EQ(std::memcmp(&answer.Claim(), &before.Claim(), sizeof(Record)), 0);
            EXPECT_EQ(std::memcmp(&answer.FormatRecord(), &before.FormatRecord(), sizeof(Record)), 0);
            EXPECT_EQ(answer.Last().kind, 0u);
            EXPECT_TRUE(answer.Palette().empty());
        }
    }
}

// The sound answers the checks above refuse their neighbours of: a claim
// and a header, a no-claim and a refusal.
TEST(DecoderAnswerTest, SoundAnswersAreTakenWhole)
{
    const Record format = Format(18, 18);
    std::vector<std::uint8_t> bytes =
        Answer({format, Make(RecordKind::Claim, 640, 480, 24), Make(RecordKind::Header, 640, 480, 24)});
    DecoderAnswer answer(Budget, FileBytes);
    ASSERT_TRUE(answer.Take(bytes.data(), bytes.size()));
    EXPECT_TRUE(answer.Complete());
    EXPECT_TRUE(answer.Claimed());
    EXPECT_EQ(answer.Claim().width, 640u);
    EXPECT_EQ(answer.FormatRecord().format, 18);
    EXPECT_EQ(static_cast<RecordKind>(answer.Last().kind), RecordKind::Header);

    bytes = Answer({format, Make(RecordKind::NoClaim), Refusal(3)});
    DecoderAnswer refused(Budget, FileBytes);
    ASSERT_TRUE(refused.Take(bytes.data(), bytes.size()));
    EXPECT_TRUE(refused.Complete());
    EXPECT_FALSE(refused.Claimed());
    EXPECT_TRUE(refused.Unclaimed());
    EXPECT_EQ(refused.Last().refusal, 3u);
}

// Rows of 32 bits (with alpha) are the answer of an "image" request only: a
// "picture" answer with them is nonsense, as the map import takes none. An
// "image" answer holds its rows to their depth as the others do.
TEST(DecoderAnswerTest, RowsOfThirtyTwoBitsAnswerAnImageRequestOnly)
{
    Record picture = Make(RecordKind::Picture, 640, 480, 32);
    picture.pitch = decoder::Pitch(640, 32);
    Record badPitch = picture;
    badPitch.pitch = decoder::Pitch(640, 24);
    const struct {
        const char* name;
        Record claim;
        Record last;
        bool alphaRows;
        DecoderAnswer::State state;
    } rows[] = {
        {"image", Make(RecordKind::Claim, 640, 480, 32), picture, true, DecoderAnswer::State::Done},
        {"picture", Make(RecordKind::Claim, 640, 480, 24), picture, false, DecoderAnswer::State::Nonsense},
        {"picture, claim", Make(RecordKind::Claim, 640, 480, 32), picture, false, DecoderAnswer::State::Nonsense},
        {"image, pitch of 24 bits", Make(RecordKind::Claim, 640, 480, 32), badPitch, true,
         DecoderAnswer::State::Nonsense},
        {"image, 16 bits", Make(RecordKind::Claim, 640, 480, 16), picture, true, DecoderAnswer::State::Nonsense},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bytes = Answer({Format(18, 18), row.claim, row.last});
        DecoderAnswer answer(Budget, FileBytes, row.alphaRows);
        answer.Take(bytes.data(), bytes.size());
        EXPECT_EQ(answer.GetState(), row.state);
    }
}

namespace {

Record Picture(std::uint32_t width, std::uint32_t height, std::uint32_t bpp)
{
    Record picture = Make(RecordKind::Picture, width, height, bpp);
    picture.pitch = decoder::Pitch(width, bpp);
    picture.colours = bpp <= 8 ? 1u << bpp : 0u;
    return picture;
}

} // namespace

// A picture's rows are what the program approved, never more: no larger
// than the claim in either side (a decoder that claims 1 × 1 and answers
// 7400 × 7400 would have the program map 164 MB it never weighed), of no
// more bytes than the claim's rows, and never without a claim or a
// no-claim before them. A picture within its claim, of fewer bits, or of a
// format that tells its size only by decoding within the file's budget, is
// taken.
TEST(DecoderAnswerTest, APictureIsNoLargerThanItsClaim)
{
    const struct {
        const char* name;
        std::vector<Record> before;
        Record picture;
        bool alphaRows;
        DecoderAnswer::State state;
    } rows[] = {
        {"as claimed", {Make(RecordKind::Claim, 640, 480, 24)}, Picture(640, 480, 24), false,
         DecoderAnswer::State::Done},
        {"claim of 1 x 1", {Make(RecordKind::Claim, 1, 1, 24)}, Picture(7400, 7400, 24), false,
         DecoderAnswer::State::Nonsense},
        {"wider than claimed", {Make(RecordKind::Claim, 640, 480, 24)}, Picture(641, 480, 24), false,
         DecoderAnswer::State::Nonsense},
        {"taller than claimed", {Make(RecordKind::Claim, 640, 480, 24)}, Picture(640, 481, 24), false,
         DecoderAnswer::State::Nonsense},
        {"more bits than claimed", {Make(RecordKind::Claim, 640, 480, 8)}, Picture(640, 480, 24), false,
         DecoderAnswer::State::Nonsense},
        {"fewer bits than claimed", {Make(RecordKind::Claim, 640, 480, 32)}, Picture(640, 480, 24), true,
         DecoderAnswer::State::Done},
        {"a frame within the claim", {Make(RecordKind::Claim, 640, 480, 8)}, Picture(320, 200, 8), false,
         DecoderAnswer::State::Done},
        {"no claim", {}, Picture(640, 480, 24), false, DecoderAnswer::State::Nonsense},
        {"a no-claim", {Make(RecordKind::NoClaim)}, Picture(4096, 4096, 24), false, DecoderAnswer::State::Done},
        {"a no-claim, beyond the budget", {Make(RecordKind::NoClaim)}, Picture(8192, 4096, 24), false,
         DecoderAnswer::State::Nonsense},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Record> records = {Format(18, 18)};
        records.insert(records.end(), row.before.begin(), row.before.end());
        records.push_back(row.picture);
        std::vector<std::uint8_t> bytes = Answer(records);
        // The palette of a picture of up to 8 bits follows it.
        bytes.resize(bytes.size() + std::size_t{row.picture.colours} * 4);
        DecoderAnswer answer(Budget, FileBytes, row.alphaRows);
        answer.Take(bytes.data(), bytes.size());
        EXPECT_EQ(answer.GetState(), row.state);
        if (row.state == DecoderAnswer::State::Done) {
            EXPECT_LE(std::uint64_t{row.picture.pitch} * row.picture.height, answer.ClaimedRowBytes());
        }
    }
}
