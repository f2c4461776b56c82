/*
 * Runs the serial link layer against a pseudo-terminal whose far end the test plays as the device.
 * Outgoing frames are compared byte for byte with what arrives there, and incoming ones are sent
 * as raw bytes, both well formed and broken. WritePacket waits for an acknowledgement, so tests
 * that expect an answer let a second thread play the device, while tests of ReadPacket can send
 * first and read afterwards. What the layer sent back is collected with Drain, where an empty
 * result means that nothing was acknowledged. Time limits guard against hangs and do not measure
 * speed.
 */
#include "devices/link/GarminComLayer.h"
#include "support/devices/link/ScriptedGarmin.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <poll.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A read that gives up after a second of silence must return; this bound only tells a hang from a
// slow machine and says nothing about speed.
constexpr long long kHangMs = 10000;

// The steady clock does not jump when the system time is set, so the differences can be relied on.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Everything the far end receives within the wait.
std::string Drain(int fd, int waitMs)
{
    // The wait starts anew after each chunk, so waitMs is the length of silence that ends the
    // collection and not a limit on the whole. A time-out, an error and a closed line all return
    // what has arrived so far.
    std::string bytes;
    while (true) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, waitMs) <= 0)
            return bytes;
        char buffer[1024];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (const int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

struct StuffingCase {
    const char* what;
    std::uint16_t id;
    std::vector<std::uint8_t> data;
    std::string wire;  // the frame as it must appear on the line
};

std::vector<StuffingCase> StuffingCases()
{
    using std::string;
    // The checksum makes id, size, data and itself add up to 0 modulo 256, and a doubled byte
    // counts once. In the first case 0x22 + 0x02 + 0x10 + 0x01 = 0x35, and 0x100 - 0x35 = 0xCB.
    return {
        {"data byte 0x10", 0x22, Bytes({0x10, 0x01}), string("\x10\x22\x02\x10\x10\x01\xCB\x10\x03", 9)},
        // 1 + 1 + 0xEE = 0xF0: the checksum is 0x10.
        {"checksum 0x10", 0x01, Bytes({0xEE}), string("\x10\x01\x01\xEE\x10\x10\x10\x03", 8)},
        {"size 0x10", 0x05, std::vector<std::uint8_t>(16, 0),
         string("\x10\x05\x10\x10", 4) + string(16, '\0') + string("\xEB\x10\x03", 3)},
    };
}

TEST(GarminComLayer, DoublesEveryDleOfSizeDataAndChecksumAndReadsItBackOnce)
{
    for (const StuffingCase& c : StuffingCases()) {
        SCOPED_TRACE(c.what);
        kvtest::PseudoTerminal line;
        GarminComLayer layer;
        ASSERT_TRUE(layer.OpenPath(line.Path()));

        // Out: the exact bytes, acknowledged by the far end.
        std::string seen;
        // WritePacket does not return before it has an answer or gives up, so the far end needs
        // its own thread. Drain ends after 300 ms of silence, which puts the acknowledgement
        // behind the complete frame.
        std::thread device([&] {
            seen = Drain(line.FarEnd(), 300);
            line.Send(kvtest::WireFrame(6, kvtest::Le16(c.id)));
        });
        // The result is checked only after the join: leaving the test through an ASSERT while the
        // thread is still joinable would terminate the program. The join also makes it sound to
        // read what the thread stored in seen.
        const bool written = layer.WritePacket(GarminPacket(c.id, c.data.data(), c.data.size()));
        device.join();
        EXPECT_TRUE(written);
        EXPECT_EQ(seen, c.wire);

        // In: the same frame becomes the packet again and is acknowledged.
        ASSERT_TRUE(line.Send(c.wire));
        GarminPacket packet;
        ASSERT_TRUE(layer.ReadPacket(packet));
        EXPECT_EQ(packet.id, c.id);
        EXPECT_EQ(packet.data, c.data);
        EXPECT_EQ(Drain(line.FarEnd(), 200), kvtest::WireFrame(6, kvtest::Le16(c.id)));
    }
}

TEST(GarminComLayer, FailsHostileFramesAndNeverAcknowledgesThem)
{
    const std::string good = kvtest::WireFrame(0x23, Bytes({1, 2, 3}));
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The frame with too small a size has a checksum that fits all its bytes: 0x23 + 0x01 + 0x01 +
    // 0x02 + 0x03 = 0x2A, and 0x100 - 0x2A = 0xD6. A reader that believes the size of 1 finds 0x02
    // where the checksum should be. The truncated frame lacks its checksum and both end bytes.
    const Case cases[] = {
        {"bad checksum", kvtest::WireFrame(0x23, Bytes({1, 2, 3}), 1)},
        {"id byte 0x10", std::string("\x10\x10\x01\x05\xDA\x10\x03", 7)},
        {"truncated", good.substr(0, good.size() - 3)},
        {"size larger than the data", std::string("\x10\x23\x05\x01\x02", 5)},
        {"size smaller than the data", std::string("\x10\x23\x01\x01\x02\x03\xD6\x10\x03", 9)},
        {"undoubled DLE in the data", std::string("\x10\x23\x02\x10\x01\xBB\x10\x03", 8)},
        {"no DLE at the start", "\x22" + good},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new line for each case, so that bytes left over from one broken frame cannot spoil the
        // next.
        kvtest::PseudoTerminal line;
        GarminComLayer layer;
        ASSERT_TRUE(layer.OpenPath(line.Path()));
        ASSERT_TRUE(line.Send(c.bytes));
        GarminPacket packet;
        const auto start = Clock::now();
        EXPECT_FALSE(layer.ReadPacket(packet));
        EXPECT_LT(MsSince(start), kHangMs);  // the line falls silent
        EXPECT_EQ(Drain(line.FarEnd(), 100), "");
        // A bad frame fails the read but does not close the port, so the caller can go on using
        // it.
        EXPECT_TRUE(layer.IsOpen());
    }
}

TEST(GarminComLayer, GivesUpOnANoisyLineWithoutWaitingForSilence)
{
    kvtest::PseudoTerminal line;
    GarminComLayer layer;
    ASSERT_TRUE(layer.OpenPath(line.Path()));
    // The far end never falls silent while the read runs: a layer that waited for silence would only
    // return once the noise has run out.
    std::atomic<bool> readDone{false};
    std::atomic<bool> noiseRanOut{false};
    std::thread noise([&] {
        const auto start = Clock::now();
        // None of these 64 bytes is 0x10, so the noise never holds the start of a frame.
        const std::string chunk = std::string("\x55") + std::string(63, '\x42');
        while (!readDone && MsSince(start) < kHangMs) {
            // Waiting at most 20 ms for room lets the loop look at readDone again even when the
            // line is full.
            pollfd p{line.FarEnd(), POLLOUT, 0};
            if (::poll(&p, 1, 20) > 0)
                (void)::write(line.FarEnd(), chunk.data(), chunk.size());
        }
        // Becomes true only if the noise stopped by its own time limit while the read was still
        // running.
        noiseRanOut = !readDone;
    });
    GarminPacket packet;
    EXPECT_FALSE(layer.ReadPacket(packet));
    // Has to be looked at before readDone is set, and readDone has to be set before the join,
    // which would otherwise last until the noise runs out.
    EXPECT_FALSE(noiseRanOut);
    readDone = true;
    noise.join();
}

TEST(GarminComLayer, SilentDeviceFailsAReadWithinASecond)
{
    kvtest::PseudoTerminal line;
    GarminComLayer layer;
    ASSERT_TRUE(layer.OpenPath(line.Path()));
    GarminPacket packet;
    const auto start = Clock::now();
    EXPECT_FALSE(layer.ReadPacket(packet));
    EXPECT_LT(MsSince(start), kHangMs);
}

TEST(GarminComLayer, ReadGivesUpBeforeWaitingOnceToldToStop)
{
    kvtest::PseudoTerminal line;
    GarminComLayer layer;
    ASSERT_TRUE(layer.OpenPath(line.Path()));
    bool stop = true;
    // The callback refers to the local flag, so changing the flag later takes effect without
    // setting the limits again.
    layer.SetReadLimits(400, [&stop] { return stop; });
    // With a good frame already waiting, the failure below comes from the stop request and not
    // from silence.
    ASSERT_TRUE(line.Send(kvtest::WireFrame(0x23, Bytes({1, 2, 3}))));
    GarminPacket packet;
    EXPECT_FALSE(layer.ReadPacket(packet));
    EXPECT_EQ(Drain(line.FarEnd(), 100), "");  // nothing read, nothing acknowledged

    // The frame is still there for the next read.
    stop = false;
    ASSERT_TRUE(layer.ReadPacket(packet));
    EXPECT_EQ(packet.id, 0x23);
    EXPECT_EQ(packet.data, Bytes({1, 2, 3}));
}

TEST(GarminComLayer, WrongAcknowledgementCountsAsMissing)
{
    struct Case {
        const char* what;
        std::string answer;
        bool written;
    };
    // An acknowledgement counts only with id 6 and the full two-byte id of the packet sent. A
    // wrong answer does not end the write at once: the layer waits once more, and in the last case
    // finds the good acknowledgement there.
    const Case cases[] = {
        {"ack of another id", kvtest::WireFrame(6, kvtest::Le16(0x31)), false},
        {"nak", kvtest::WireFrame(21, kvtest::Le16(0x30)), false},
        {"ack with one byte", kvtest::WireFrame(6, Bytes({0x30})), false},
        {"nak, then the ack in the second wait", kvtest::WireFrame(21, kvtest::Le16(0x30)) + kvtest::WireFrame(6, kvtest::Le16(0x30)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kvtest::PseudoTerminal line;
        GarminComLayer layer;
        ASSERT_TRUE(layer.OpenPath(line.Path()));
        std::thread device([&] {
            Drain(line.FarEnd(), 200);
            line.Send(c.answer);
        });
        // Taken before the write, so the time also includes the 200 ms of silence after which the
        // device answers.
        const auto start = Clock::now();
        const bool written = layer.WritePacket(GarminPacket(0x30, "ab", 2));
        const long long ms = MsSince(start);
        device.join();
        EXPECT_EQ(written, c.written);
        if (!c.written) {
            EXPECT_GE(ms, 900);  // one more wait of a second
            EXPECT_LT(ms, kHangMs);
        }
    }
}

TEST(GarminComLayer, RefusesAPacketTooLongForTheSizeByte)
{
    kvtest::PseudoTerminal line;
    GarminComLayer layer;
    ASSERT_TRUE(layer.OpenPath(line.Path()));
    // One more than a size byte can hold: 256 would wrap to 0. The packet is refused before any
    // byte reaches the line.
    const std::vector<std::uint8_t> data(256, 1);
    EXPECT_FALSE(layer.WritePacket(GarminPacket(0x30, data.data(), data.size())));
    EXPECT_EQ(Drain(line.FarEnd(), 100), "");
    EXPECT_EQ(layer.GetMaxDataSize(), 255u);
}

TEST(GarminComLayer, ClosedOrMissingPortFails)
{
    // Never opened, so reading and writing must fail without a port behind them.
    GarminComLayer layer;
    GarminPacket packet;
    EXPECT_FALSE(layer.ReadPacket(packet));
    EXPECT_FALSE(layer.WritePacket(packet));
    EXPECT_FALSE(layer.OpenPath("/nonexistent/tty"));
    EXPECT_FALSE(layer.Open(0));
}

} // namespace
