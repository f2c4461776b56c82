// Damaged FIT files: every prefix and many single-byte changes of each test
// file either decode or raise fit::RuntimeException (any other exception, a
// sanitizer report or a hang fails the test).
#include "fit/decode/FitDecoder.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "fit/codec/FitException.h"
#include "fit/decode/FitDecodeStream.h"
#include "fit/decode/FitMesgBroadcaster.h"
#include "support/fit/codec/FitFileBytes.h"

namespace {

struct Reader : fit::RecordMesgListener, fit::LapMesgListener, fit::DeviceInfoMesgListener,
                fit::MesgListener {
    std::uint64_t sum = 0;
    void OnMesg(fit::RecordMesg& mesg) override
    {
        sum += mesg.GetTimestamp() + static_cast<std::uint32_t>(mesg.GetPositionLat());
    }
    void OnMesg(fit::LapMesg& mesg) override { sum += mesg.GetEventGroup(); }
    void OnMesg(fit::DeviceInfoMesg& mesg) override { sum += mesg.GetProductName().size(); }
    void OnMesg(const fit::Mesg& mesg) override
    {
        for (const fit::DeveloperField& field : mesg.GetDeveloperFields())
            sum += field.GetName().size() + field.GetNumValues();
    }
};

// Runs the import's sequence; false when the decode raised its error.
bool Survives(const std::string& bytes)
{
    std::istringstream in(bytes);
    FitDecoder probe;
    (void)probe.HasFitHeader(in);
    const bool valid = probe.ValidateFile(in);
    Reader reader;
    fit::MesgBroadcaster broadcaster;
    broadcaster.AddListener(static_cast<fit::RecordMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::LapMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::DeviceInfoMesgListener&>(reader));
    broadcaster.AddListener(static_cast<fit::MesgListener&>(reader));
    try {
        DecodeFitStream(broadcaster, in);
    } catch (const fit::RuntimeException&) {
        return false;
    }
    // What the check refuses never decodes.
    EXPECT_TRUE(valid);
    return true;
}

const char* const Files[] = {
    "fit/data/plain.fit",        "fit/data/compressed_timestamps.fit",
    "fit/data/big_endian.fit",   "fit/data/chained.fit",
    "fit/data/header13.fit",     "fit/data/header20.fit",
    "fit/data/type_mismatch.fit", "fit/data/developer.fit",
    "fit/data/components.fit",   "fit/data/sdk/activity.fit",
    "fit/data/sdk/course.fit",   "fit/data/sdk/developer.fit",
};

TEST(FitDecoderRobustness, EveryPrefixDecodesOrFails)
{
    for (const char* name : Files) {
        SCOPED_TRACE(name);
        const std::string bytes = kvtest::ReadFitFile(name);
        ASSERT_FALSE(bytes.empty());
        EXPECT_TRUE(Survives(bytes));
        const bool chained = std::string(name) == "fit/data/chained.fit";
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            // Only the empty stream and, in two files, the first one are a
            // whole sequence of files.
            if (Survives(bytes.substr(0, length))) {
                EXPECT_TRUE(length == 0 || chained) << length;
            }
        }
    }
}

TEST(FitDecoderRobustness, ChangedBytesDecodeOrFail)
{
    std::mt19937 random(20260127);
    for (const char* name : Files) {
        SCOPED_TRACE(name);
        const std::string bytes = kvtest::ReadFitFile(name);
        ASSERT_FALSE(bytes.empty());
        std::uniform_int_distribution<std::size_t> position(0, bytes.size() - 1);
        std::uniform_int_distribution<int> value(1, 255);
        for (int i = 0; i < 1000; ++i) {
            std::string changed = bytes;
            const std::size_t at = position(random);
            changed[at] = static_cast<char>(changed[at] ^ value(random));
            // With the CRC made right again the decoder reads on past the
            // change instead of stopping at the CRC.
            (void)Survives(changed);
            (void)Survives(kvtest::WithFileCrc(changed));
        }
    }
}

} // namespace
