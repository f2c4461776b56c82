/*
 * Drives the USB link layer with a fake transport that hands out scripted interrupt and bulk reads
 * and logs what the layer does. Opening sends a session start and waits for its answer. After
 * that, packets arrive whole on the interrupt pipe, or a transport packet with id 2 announces them
 * and the layer turns to the bulk pipe until a read comes back empty. Tests queue the device's
 * side first, then call the layer and compare packets, write sizes and read counts. Except in the
 * test of opening itself, OpenLayer does the session start beforehand.
 */
#include "devices/link/GarminUsbLayer.h"
#include "support/devices/link/FakeUsbTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kvtest::FakeUsbTransport;
using kvtest::UsbPacket;

// The layer number in a packet's header: transport packets steer the session and are kept from the
// caller, while application packets carry the data that ReadPacket delivers.
constexpr std::uint8_t Transport = 0;
constexpr std::uint8_t Application = 20;

// A layer on a fake device that has answered the session start.
struct OpenLayer {
    // The fake keeps a pointer to this log, so it is declared before the layer and outlives it.
    // For the same reason an OpenLayer must not be copied or moved.
    FakeUsbTransport::Log log;
    // Does not own the fake: the layer does, once the transport has been moved into it.
    FakeUsbTransport* device = nullptr;
    std::unique_ptr<GarminUsbLayer> layer;

    explicit OpenLayer(std::uint32_t packetSize = 64, bool strict = false)
    {
        auto transport = std::make_unique<FakeUsbTransport>(packetSize, &log);
        device = transport.get();
        // Queued before Open, which reads the answer during the call.
        device->interrupt.push_back(UsbPacket(Transport, 6, std::string(4, '\x01')));
        layer = std::make_unique<GarminUsbLayer>(std::move(transport));
        opened = layer->Open(strict);
        // Forgets the traffic of the session start, so tests count only their own. The assignment
        // leaves the log at the address the fake knows.
        log = {};
    }
    // Tests assert this themselves, as a fatal gtest assertion cannot be used in a constructor.
    bool opened = false;
};

TEST(GarminUsbLayer, OpenStartsTheSessionAndWaitsForItsAnswer)
{
    FakeUsbTransport::Log log;
    auto transport = std::make_unique<FakeUsbTransport>(64, &log);
    FakeUsbTransport* device = transport.get();
    // A packet that is not the answer must neither end the wait nor fail the open.
    device->interrupt.push_back(UsbPacket(Application, 99, "x"));  // dropped
    device->interrupt.push_back(UsbPacket(Transport, 6, std::string(4, '\0')));
    GarminUsbLayer layer(std::move(transport));
    ASSERT_TRUE(layer.Open(false));
    ASSERT_EQ(log.writes.size(), 1u);
    EXPECT_EQ(log.writes[0], UsbPacket(Transport, 5, ""));

    // No answer: the open fails and the layer is closed.
    FakeUsbTransport::Log silentLog;
    GarminUsbLayer silent(std::make_unique<FakeUsbTransport>(64, &silentLog));
    EXPECT_FALSE(silent.Open(false));
    EXPECT_FALSE(silent.IsOpen());
}

TEST(GarminUsbLayer, EndsATransferThatFillsItsLastPacketWithAZeroLengthWrite)
{
    struct Case {
        std::uint32_t packetSize;
        std::size_t dataSize;
        std::vector<std::size_t> writes;
    };
    // The 12 header bytes count too: 4084 + 12 = 4096. Data goes out in pieces of at most 4096,
    // and a USB transfer ends with a packet shorter than the packet size, so a last piece that is
    // an exact multiple needs an empty write after it. 10000 + 12 leaves 1820 after two full
    // pieces, which is 28 more than a multiple of 64, so none follows.
    const Case cases[] = {
        {64, 4084, {4096, 0}},       // 4096 is a multiple of 64
        {4096, 4084, {4096, 0}},
        {3000, 4084, {4096}},        // ... but not of 3000
        {64, 4085, {4096, 1}},       // the rest goes in a piece of its own
        {64, 52, {64, 0}},
        {64, 10000, {4096, 4096, 1820}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.packetSize) + "/" + std::to_string(c.dataSize));
        OpenLayer open(c.packetSize);
        ASSERT_TRUE(open.opened);
        const std::string data(c.dataSize, '\x5A');
        ASSERT_TRUE(open.layer->WritePacket(GarminPacket(0x1234, data.data(), data.size())));
        std::vector<std::size_t> sizes;
        for (const std::string& w : open.log.writes)
            sizes.push_back(w.size());
        EXPECT_EQ(sizes, c.writes);
        // The header stands at the front of the first piece and gives the size of the whole data,
        // not of that piece.
        EXPECT_EQ(open.log.writes[0].substr(0, 12), UsbPacket(Application, 0x1234, data).substr(0, 12));
    }
}

TEST(GarminUsbLayer, RefusesPacketIdZero)
{
    OpenLayer open;
    ASSERT_TRUE(open.opened);
    EXPECT_FALSE(open.layer->WritePacket(GarminPacket(0, "ab", 2)));
    // Refused before anything is sent, not after a partial write.
    EXPECT_TRUE(open.log.writes.empty());
}

TEST(GarminUsbLayer, PacketWholeOnTheInterruptPipeNeedsNoBulkRead)
{
    OpenLayer open;
    ASSERT_TRUE(open.opened);
    // 80 bytes: a piece of 64 and one of 16.
    const std::string packet = UsbPacket(Application, 51, std::string(68, '\x07'));
    // The header in the first piece announces 68 data bytes, of which 52 fit behind it, so the
    // layer has to fetch a second piece.
    open.device->interrupt.push_back(packet.substr(0, 64));
    open.device->interrupt.push_back(packet.substr(64));
    GarminPacket read;
    ASSERT_TRUE(open.layer->ReadPacket(read));
    EXPECT_EQ(read.id, 51);
    EXPECT_EQ(read.data, std::vector<std::uint8_t>(68, 7));
    EXPECT_EQ(open.log.bulkReads, 0);
    // Two reads and no more: the layer stops as soon as the announced size is complete and does
    // not wait for a further piece.
    EXPECT_EQ(open.log.interruptReads, 2);
}

TEST(GarminUsbLayer, ReadsAheadOnTheBulkPipeAfterDataAvailable)
{
    OpenLayer open;
    ASSERT_TRUE(open.opened);
    open.device->interrupt.push_back(UsbPacket(Transport, 2, ""));
    // Two packets in one bulk read, a third in the next; a transport packet between them is dropped.
    open.device->bulk.push_back(UsbPacket(Application, 35, "one") + UsbPacket(Transport, 77, ""));
    open.device->bulk.push_back(UsbPacket(Application, 35, "two"));
    // The empty read is what ends the bulk phase.
    open.device->bulk.push_back("");
    GarminPacket read;
    ASSERT_TRUE(open.layer->ReadPacket(read));
    EXPECT_EQ(std::string(read.data.begin(), read.data.end()), "one");
    // Known because the layer reads ahead: "two" has already been found when "one" is handed out.
    // The dropped transport packet is neither delivered nor taken for the end of the data.
    EXPECT_TRUE(open.layer->HasPendingData());
    ASSERT_TRUE(open.layer->ReadPacket(read));
    EXPECT_EQ(std::string(read.data.begin(), read.data.end()), "two");
    EXPECT_FALSE(open.layer->HasPendingData());
}

TEST(GarminUsbLayer, EveryPacketOfOneBulkReadIsDelivered)
{
    // However many packets the device packs into its bulk reads, each is read in order and said
    // to be pending until it is; none is left behind once the pipe falls silent.
    struct Case {
        const char* what;
        std::vector<std::string> reads;  // bulk reads before the empty one that ends the phase
        std::vector<std::string> names;
    };
    // Joins the packets into the bytes of a single bulk read, so the layer has to find their
    // borders from the sizes in the headers.
    auto packets = [](std::initializer_list<const char*> names) {
        std::string bytes;
        for (const char* name : names)
            bytes += UsbPacket(Application, 35, name);
        return bytes;
    };
    const Case cases[] = {
        {"three in one read", {packets({"a", "b", "c"})}, {"a", "b", "c"}},
        {"four in one read", {packets({"a", "b", "c", "d"})}, {"a", "b", "c", "d"}},
        {"five over two reads", {packets({"a", "b", "c"}), packets({"d", "e"})}, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLayer open;
        ASSERT_TRUE(open.opened);
        open.device->interrupt.push_back(UsbPacket(Transport, 2, ""));
        for (const std::string& read : c.reads)
            open.device->bulk.push_back(read);
        open.device->bulk.push_back("");
        // Read as identification does: one packet, then as long as more are said to be pending.
        std::vector<std::string> got;
        GarminPacket read;
        ASSERT_TRUE(open.layer->ReadPacket(read));
        got.emplace_back(read.data.begin(), read.data.end());
        // The size check lets in one packet too many at most. A layer that always claims pending
        // data then fails the comparison instead of looping for ever.
        while (got.size() <= c.names.size() && open.layer->HasPendingData() && open.layer->ReadPacket(read))
            got.emplace_back(read.data.begin(), read.data.end());
        EXPECT_EQ(got, c.names);
    }
}

TEST(GarminUsbLayer, AnEmptyFirstBulkReadIsSkippedUnlessStrict)
{
    for (const bool strict : {false, true}) {
        SCOPED_TRACE(strict ? "strict" : "not strict");
        OpenLayer open(64, strict);
        ASSERT_TRUE(open.opened);
        open.device->interrupt.push_back(UsbPacket(Transport, 2, ""));
        // Normally an empty read means the end. As the first one it is passed over and the next
        // read delivers "late", but a strict layer takes it as the end and the read fails.
        open.device->bulk.push_back("");
        open.device->bulk.push_back(UsbPacket(Application, 35, "late"));
        GarminPacket read;
        EXPECT_EQ(open.layer->ReadPacket(read), !strict);
        // The log was cleared after opening, so these are the time-outs of this read alone, and
        // both modes must use the same one.
        for (const int timeout : open.log.timeouts)
            EXPECT_EQ(timeout, GarminUsbLayer::ReadTimeoutMs);
    }
}

TEST(GarminUsbLayer, FailsPacketsShorterThanTheirHeaderSays)
{
    // 12 header bytes and 6 of data, 18 in all. Cuts at 8 and 5 fall inside the header, while cuts
    // at 15 and 14 leave 3 and 2 of the 6 data bytes.
    const std::string whole = UsbPacket(Application, 35, "abcdef");
    struct Case {
        const char* what;
        std::string interrupt;
        std::string bulk;
    };
    const Case cases[] = {
        {"interrupt piece shorter than a header", whole.substr(0, 8), ""},
        {"interrupt packet cut short", whole.substr(0, 15), ""},
        {"bulk packet cut short", UsbPacket(Transport, 2, ""), whole.substr(0, 14)},
        {"bulk bytes shorter than a header", UsbPacket(Transport, 2, ""), whole.substr(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLayer open;
        ASSERT_TRUE(open.opened);
        open.device->interrupt.push_back(c.interrupt);
        // An empty string here means that no bulk read is scripted, which differs from queueing a
        // read of length zero.
        if (!c.bulk.empty())
            open.device->bulk.push_back(c.bulk);
        GarminPacket read;
        EXPECT_FALSE(open.layer->ReadPacket(read));
        EXPECT_TRUE(open.layer->IsOpen());
    }
}

} // namespace
