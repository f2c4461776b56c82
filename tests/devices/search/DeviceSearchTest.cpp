/*
 * Runs DeviceSearch against simulated devices: pseudo-terminals that stand in for serial ports and
 * fake transports that stand in for USB. A test fills a DeviceSearchRequest with the mode, the
 * ports and a factory for the USB transport, and Run writes its outcome back into that request
 * while it reports to a RecordingProgress. Run answers false when the search was cancelled and
 * true otherwise, even if no device was found, so the tests check the answer and the found flag
 * separately. Port numbers lead to devices through paths registered with SetSerialPortPath before
 * the search starts.
 */
#include "devices/search/DeviceSearch.h"
#include "platform/serial/SerialDevices.h"
#include "support/devices/link/FakeUsbTransport.h"
#include "support/devices/link/ScriptedGarmin.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Keeps what the search reports. The texts are guarded by the lock because a test may poll Saw
// while Run works on another thread. The percentages have no lock and are read only after Run has
// returned. The cancel flag is atomic, since it can be set from the test's thread or from within a
// transport's read.
class RecordingProgress : public DeviceSearchProgress {
public:
    void SetText(const std::wstring& text) override
    {
        std::lock_guard<std::mutex> hold(lock);
        texts.push_back(text);
    }
    void SetPercent(int percent) override { percents.push_back(percent); }
    bool IsCancelled() const override { return cancelled; }
    // Compares only the latest text, so it tells which stage the search is in now and not whether
    // a stage has ever been reached.
    bool Saw(const std::wstring& text)
    {
        std::lock_guard<std::mutex> hold(lock);
        return !texts.empty() && texts.back() == text;
    }

    std::mutex lock;
    std::vector<std::wstring> texts;
    std::vector<int> percents;
    std::atomic<bool> cancelled{false};
};

// No Garmin on USB.
std::unique_ptr<UsbTransport> NoUsb()
{
    // The transport gets a pointer to the log and is handed over to the search, so the log is
    // static in order to outlive it.
    static kvtest::FakeUsbTransport::Log log;
    auto transport = std::make_unique<kvtest::FakeUsbTransport>(64, &log);
    transport->failOpen = true;
    return transport;
}

// Unlike the helper of the same name in kvtest, this one adds the line end, so the result can be
// sent again and again as a stream.
std::string Framed(const std::string& body)
{
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    char tail[8];
    std::snprintf(tail, sizeof tail, "*%02x\r\n", sum);
    return "$" + body + tail;
}

// Sends a sentence every 20 ms until stopped.
struct Talker {
    kvtest::PseudoTerminal& line;
    std::string sentence;
    std::atomic<bool> stop{false};
    std::thread thread;
    Talker(kvtest::PseudoTerminal& l, std::string s) : line(l), sentence(std::move(s))
    {
        // Started in the body, when all members are set, because the thread uses them at once. It
        // works through this object's address, so a Talker must stay where it was made, and the
        // line must outlive it.
        thread = std::thread([this] {
            while (!stop) {
                line.Send(sentence);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~Talker()
    {
        // The flag has to be set before the join, or the thread would never leave its loop. The
        // wait is about one pause of 20 ms.
        stop = true;
        thread.join();
    }
};

class DeviceSearchTest : public ::testing::Test {
protected:
    // The registered paths are shared by the whole process; without this, the ports of one test
    // would still lead somewhere in the next.
    void TearDown() override { ClearSerialPortPaths(); }
};

TEST_F(DeviceSearchTest, LiveSearchProbesEveryLinkInOrder)
{
    // Paths that do not exist make every probe fail when it opens its port, so the search runs
    // through its whole list.
    SetSerialPortPath(3, "/nonexistent/port3");
    SetSerialPortPath(5, "/nonexistent/port5");
    DeviceSearchRequest request;
    request.mode = DeviceSearchRequest::SearchLive;
    request.listPorts = [] { return std::vector<int>{3, 5}; };
    request.usbTransport = NoUsb;
    const std::vector<DeviceProbe> probes = DeviceSearch::MakeProbes(request);
    // One probe for USB, one Garmin probe for each of the two ports and five NMEA rates for each
    // port: 1 + 2 + 2 * 5 = 13. The quick Garmin probes come before all NMEA ones, and a rate of 0
    // marks a probe that has none to try.
    ASSERT_EQ(probes.size(), 13u);
    EXPECT_EQ(probes[0].port, 0);
    EXPECT_EQ(probes[1].port, 3);
    EXPECT_EQ(probes[2].port, 5);
    EXPECT_EQ(probes[2].baud, 0);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(probes[3 + i].port, 3);
        EXPECT_EQ(probes[8 + i].port, 5);
        EXPECT_EQ(probes[3 + i].baud, static_cast<int>(DeviceSearch::NmeaRates[i]));
        EXPECT_EQ(probes[8 + i].baud, static_cast<int>(DeviceSearch::NmeaRates[i]));
    }
    EXPECT_EQ(DeviceSearch::NmeaRates[3], 19200u);

    RecordingProgress progress;
    EXPECT_TRUE(DeviceSearch::Run(request, progress));
    // The share of finished probes, rounded down: after the first of 13 it is 100 / 13 = 7, after
    // the fourth 400 / 13 = 30.
    EXPECT_EQ(progress.percents, (std::vector<int>{7, 15, 23, 30, 38, 46, 53, 61, 69, 76, 84, 92, 100}));
    EXPECT_EQ(progress.texts.front(), L"Preparing tests ...");
    EXPECT_EQ(progress.texts[1], L"Searching Garmin USB devices ...");
    EXPECT_EQ(progress.texts.back(), L"Searching NMEA COM devices ...");
    EXPECT_FALSE(request.found);
    EXPECT_EQ(request.message, L"No suitable device found");

    // The transfer search has no NMEA probes and no live checks.
    request.mode = DeviceSearchRequest::SearchTransfer;
    const std::vector<DeviceProbe> transfer = DeviceSearch::MakeProbes(request);
    // What is left is the USB probe and one Garmin probe for each port.
    ASSERT_EQ(transfer.size(), 3u);
    EXPECT_FALSE(transfer[2].live);
}

TEST_F(DeviceSearchTest, FindsAGarminOnASerialPort)
{
    kvtest::ScriptedGarmin gps({{'L', 1}, {'A', 10}, {'A', 800}});
    gps.Start();
    SetSerialPortPath(1, "/nonexistent/port1");
    SetSerialPortPath(2, gps.Path());
    DeviceSearchRequest request;
    request.mode = DeviceSearchRequest::SearchTransfer;
    // Starts with the number for USB so that the check below shows Run replacing it. The numbers
    // depend on the mode: in a transfer search 0 is a Garmin on a serial port, while in a live
    // test 0 is NMEA and 2 is the serial Garmin.
    request.interface = 1;
    request.listPorts = [] { return std::vector<int>{1, 2}; };
    request.usbTransport = NoUsb;
    RecordingProgress progress;
    ASSERT_TRUE(DeviceSearch::Run(request, progress));
    EXPECT_TRUE(request.found);
    EXPECT_EQ(request.interface, 0);
    EXPECT_EQ(request.port, 2);
    const std::wstring path(gps.Path().begin(), gps.Path().end());
    EXPECT_EQ(request.message, L"Found device on " + path + L":\nScripted GPS 2.50\r\nExtra\r\n");
}

TEST_F(DeviceSearchTest, ReceiverWithoutUsableSentencesIsIncompatible)
{
    kvtest::PseudoTerminal line;
    SetSerialPortPath(4, line.Path());
    // The checksum is right but the sentence type is not one the reader can parse, so the search
    // recognises an NMEA receiver and still cannot use it. That gives a message of its own instead
    // of the one for no device.
    Talker talker(line, Framed("GPXYZ,1,2,3"));
    DeviceSearchRequest request;
    request.mode = DeviceSearchRequest::TestLive;
    request.interface = 0;
    request.port = 4;
    request.baud = 4800;
    RecordingProgress progress;
    ASSERT_TRUE(DeviceSearch::Run(request, progress));
    EXPECT_FALSE(request.found);
    const std::wstring path(line.Path().begin(), line.Path().end());
    EXPECT_EQ(request.message, L"Found NMEA device on " + path +
                                   L" (4800 baud).\nThe device is incompatible due to an unsupported data format!");
    EXPECT_EQ(progress.texts.back(), L"Testing NMEA COM device ...");
}

TEST_F(DeviceSearchTest, CancelDuringTheLiveCheckEndsPromptly)
{
    enum Receiver { NmeaTalking, NmeaSilent, GarminWithoutPositions, GarminSilentAfterIdentifying };
    const struct {
        const char* what;
        Receiver receiver;
    } cases[] = {
        {"NMEA receiver sending nothing usable", NmeaTalking},
        {"silent NMEA receiver", NmeaSilent},
        {"Garmin acknowledging the position request but sending no position", GarminWithoutPositions},
        {"Garmin falling silent after identifying itself", GarminSilentAfterIdentifying},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool nmea = c.receiver == NmeaTalking || c.receiver == NmeaSilent;
        kvtest::PseudoTerminal line;
        std::unique_ptr<Talker> talker;
        std::unique_ptr<kvtest::ScriptedGarmin> gps;
        DeviceSearchRequest request;
        request.mode = DeviceSearchRequest::TestLive;
        request.port = 4;
        if (nmea) {
            SetSerialPortPath(4, line.Path());
            if (c.receiver == NmeaTalking)
                talker = std::make_unique<Talker>(line, Framed("GPXYZ,1"));
            request.interface = 0;
            request.baud = 9600;
        } else {
            gps = std::make_unique<kvtest::ScriptedGarmin>(
                std::vector<kvtest::ScriptedGarmin::Entry>{{'L', 1}, {'A', 10}, {'A', 800}});
            // The host's frames: product request, the acknowledgements of
            // product data and protocol array, then the position request.
            if (c.receiver == GarminSilentAfterIdentifying)
                gps->GoSilentAfter(3);
            gps->Start();
            SetSerialPortPath(4, gps->Path());
            request.interface = 2;
        }
        RecordingProgress progress;
        // Starts as true so that the false expected below can only come from Run.
        bool result = true;
        std::thread worker([&] { result = DeviceSearch::Run(request, progress); });
        if (nmea) {
            // The text shows that the NMEA test has begun, and the pause after it lets the search
            // get into its wait for sentences before the cancel comes.
            while (!progress.Saw(L"Testing NMEA COM device ..."))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        } else {
            // The live check has asked for positions.
            EXPECT_TRUE(gps->WaitForHostFrames(4));
        }
        const auto start = Clock::now();
        progress.cancelled = true;
        // The join comes before the result and the request are read, because the worker writes
        // both.
        worker.join();
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));  // tells a hang, not speed
        EXPECT_FALSE(result);
        EXPECT_FALSE(request.found);
        if (c.receiver == GarminWithoutPositions) {
            const std::vector<kvtest::WirePacket> received = gps->Received();
            ASSERT_GE(received.size(), 2u);
            // The acknowledgements are not in this list: entry 0 is the product request and entry
            // 1 is the command with the number 49, the request for positions.
            EXPECT_EQ(received[1].id, 10);
            EXPECT_EQ(received[1].data, kvtest::Le16(49));
        }
    }
}

// A Garmin on USB, its session started and its product request answered
// with A010 and A800; the reads of the live check (those after the position
// request) are noted, and one of them may cancel the search.
class LiveCheckUsb : public kvtest::FakeUsbTransport {
public:
    // Lives outside the transport, because the search owns the transport and a test looks at the
    // notes after Run has returned. The record must therefore outlive the search.
    struct Record {
        FakeUsbTransport::Log log;
        std::vector<int> liveWaits;
        bool checking = false;
        RecordingProgress* cancelOnRead = nullptr;
    };

    explicit LiveCheckUsb(Record& record) : FakeUsbTransport(64, &record.log), record_(record)
    {
        using kvtest::UsbPacket;
        // The order is the one in which the link reads: the session answer, then the notice that
        // sends it to the bulk pipe, where both replies arrive in a single transfer and an empty
        // one marks the end. Packets that a test adds to the interrupt queue later are left for
        // the live check.
        interrupt.push_back(UsbPacket(0, 6, std::string(4, '\x01')));  // session started
        interrupt.push_back(UsbPacket(0, 2, ""));                    // data available
        const std::string product("\x9b\x01\xfa\x00USB GPS\0", 12);
        // The literal is split because "\x00A" would be read as one hex number. The length is
        // given since the text holds zero bytes: three entries of three bytes, a letter and a
        // number with its low byte first, so 0x20 0x03 is 800.
        const std::string protocols("L\x01\x00" "A\x0a\x00" "A\x20\x03", 9);
        bulk.push_back(UsbPacket(20, 255, product) + UsbPacket(20, 253, protocols));
        bulk.push_back("");
    }

    bool Write(const std::uint8_t* data, std::size_t size) override
    {
        // A USB packet has a header of 12 bytes with the packet number from byte 4 on, so 14 bytes
        // with 10 and 49 in these places are the command that asks for positions. The flag is set
        // before the packet goes out, so every read after the request is counted.
        if (size == 14 && data[4] == 10 && data[12] == 49)
            record_.checking = true;
        return FakeUsbTransport::Write(data, size);
    }
    long ReadInterrupt(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        Note(timeoutMs);
        return FakeUsbTransport::ReadInterrupt(buffer, size, timeoutMs);
    }
    long ReadBulk(std::uint8_t* buffer, std::size_t size, int timeoutMs) override
    {
        Note(timeoutMs);
        return FakeUsbTransport::ReadBulk(buffer, size, timeoutMs);
    }

private:
    void Note(int timeoutMs)
    {
        if (!record_.checking)
            return;
        record_.liveWaits.push_back(timeoutMs);
        // The cancel is set before the read returns its data, so it takes effect while a packet is
        // still coming in.
        if (record_.cancelOnRead != nullptr)
            record_.cancelOnRead->cancelled = true;
    }

    Record& record_;
};

TEST_F(DeviceSearchTest, GarminLiveCheckWaitsNoLongerThanACancelCheckAndStopsBetweenReads)
{
    // Two reads time out, the third brings a position: every wait is short
    // enough for a cancel to be seen in time.
    LiveCheckUsb::Record record;
    DeviceSearchRequest request;
    request.mode = DeviceSearchRequest::TestLive;
    request.interface = 1;
    request.usbTransport = [&record] {
        auto usb = std::make_unique<LiveCheckUsb>(record);
        // An empty entry plays a read that timed out. The search has to try again after it and not
        // give the device up.
        usb->interrupt.push_back("");
        usb->interrupt.push_back("");
        usb->interrupt.push_back(kvtest::UsbPacket(20, 51, std::string(64, '\x01')));
        return usb;
    };
    RecordingProgress progress;
    ASSERT_TRUE(DeviceSearch::Run(request, progress));
    EXPECT_TRUE(request.found);
    EXPECT_EQ(request.interface, 1);
    EXPECT_EQ(request.message, L"Found device on USB:\nUSB GPS\r\n");
    ASSERT_EQ(record.liveWaits.size(), 3u);
    for (const int wait : record.liveWaits) {
        EXPECT_GT(wait, 0);
        // The upper limit leaves 100 ms of the cancel interval to spare, and the lower one rules
        // out reads that return at once and would keep the loop spinning.
        EXPECT_LE(wait, DeviceSearch::CancelCheckMs - 100);
    }

    // A cancel while the first piece of a packet arrives: the link reads no
    // further piece and the search ends cancelled.
    LiveCheckUsb::Record cancelled;
    RecordingProgress cancelling;
    cancelled.cancelOnRead = &cancelling;
    request.usbTransport = [&cancelled] {
        auto usb = std::make_unique<LiveCheckUsb>(cancelled);
        const std::string position = kvtest::UsbPacket(20, 51, std::string(64, '\x01'));
        // The packet has 12 + 64 = 76 bytes and is cut into 64 and 12, so the first read leaves it
        // unfinished and the link would normally go on to the second.
        usb->interrupt.push_back(position.substr(0, 64));
        usb->interrupt.push_back(position.substr(64));
        return usb;
    };
    EXPECT_FALSE(DeviceSearch::Run(request, cancelling));
    // The request is used a second time with its flag still true from the first run, so Run has to
    // clear it even when it is cancelled.
    EXPECT_FALSE(request.found);
    EXPECT_EQ(cancelled.liveWaits.size(), 1u);
}

TEST_F(DeviceSearchTest, TestOfALinkThatDoesNotOpen)
{
    DeviceSearchRequest request;
    request.mode = DeviceSearchRequest::TestTransfer;
    request.interface = 1;
    request.usbTransport = NoUsb;
    RecordingProgress progress;
    // A link that does not open is a finished test without a device, not a cancelled one, so the
    // answer is true.
    ASSERT_TRUE(DeviceSearch::Run(request, progress));
    EXPECT_FALSE(request.found);
    EXPECT_EQ(request.message, L"No suitable device found");
    // A test mode has a single probe, so progress goes straight to 100.
    EXPECT_EQ(progress.percents, std::vector<int>{100});
}

} // namespace
