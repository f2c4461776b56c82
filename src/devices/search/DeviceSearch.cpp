/*
 * Finds or tests a GPS device by trying a list of links one after another. MakeProbes turns the
 * request into that list, and Run opens each link, has ProbeLink judge it, closes it and stops at
 * the first answer that settles the request. One GarminDevice and one NmeaReader serve all probes
 * in turn, so each must be closed before the next probe. A cancel is looked for between probes and
 * around each read of a live check, and it ends the run without a verdict.
 */
#include "devices/search/DeviceSearch.h"

#include "devices/garmin/GarminDevice.h"
#include "devices/nmea/NmeaReader.h"
#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"
#include "platform/serial/SerialDevices.h"

#include <chrono>
#include <thread>

namespace DeviceSearch {

namespace {

using Clock = std::chrono::steady_clock;

// A probe's reads wait no longer than a cancel may take to be seen.
constexpr int kProbeReadTimeoutMs = CancelCheckMs - 100;
// A live check that fails at once tries again only after this pause.
constexpr auto kRetryPause = std::chrono::milliseconds(100);

// The index into the flags is the port number. Index 0 is skipped, as port 0 stands for USB in a
// probe.
std::vector<int> PresentPorts()
{
    unsigned char flags[256] = {};
    ProbeComPorts(flags, 256);
    std::vector<int> ports;
    for (int i = 1; i < 256; ++i) {
        if (flags[i])
            ports.push_back(i);
    }
    return ports;
}

// The device's description and extended data, each NUL a line break.
std::wstring DeviceText(const GarminDevice& device)
{
    std::string bytes = device.GetProductDescription() + device.GetExtendedProductData();
    std::string text;
    for (const char c : bytes) {
        if (c == '\0')
            text += "\r\n";
        else
            text += c;
    }
    return AnsiToWideString(text);
}

// Falls back to "COM" and the number, "COM3" for instance, when the port resolves to no path.
std::wstring PortName(int port)
{
    const std::string path = ResolveSerialPort(static_cast<unsigned>(port));
    return path.empty() ? L"COM" + std::to_wstring(port) : PathToWide(path);
}

// Waits up to LiveCheckMs for a position from the device or the reader.
int LiveCheck(GarminDevice* device, NmeaReader* reader, DeviceSearchProgress& progress)
{
    // The deadline is tested only between attempts, so a read that has begun may run past it.
    const auto end = Clock::now() + std::chrono::milliseconds(LiveCheckMs);
    while (Clock::now() < end) {
        if (progress.IsCancelled())
            return Cancelled;
        const auto start = Clock::now();
        if (device != nullptr && device->RunPvt(nullptr, nullptr) == GarminDevice::Done)
            return Usable;
        // Any well-framed RMC or GGA with enough fields will do, even with empty position fields,
        // so a receiver that has no fix yet still passes.
        if (reader != nullptr && reader->ReadSentence() && reader->ParseSentence())
            return Usable;
        // Looked at again because the read may have failed on account of the cancel; without this
        // the last attempt could end as Incompatible.
        if (progress.IsCancelled())
            return Cancelled;
        // Keeps a link that fails without waiting from spinning the loop until the deadline.
        if (Clock::now() - start < kRetryPause)
            std::this_thread::sleep_for(kRetryPause);
    }
    return Incompatible;
}

} // namespace

// Live searches try USB, then the Garmin protocol on every port, then each NMEA rate port by port.
// Two ports give 1 + 2 + 2 * 5 = 13 probes, a transfer search only the first 3.
std::vector<DeviceProbe> MakeProbes(const DeviceSearchRequest& request)
{
    std::vector<DeviceProbe> probes;
    // A lambda, so that the ports are looked up only for a search; a test names its own port.
    auto ports = [&] { return request.listPorts ? request.listPorts() : PresentPorts(); };
    switch (request.mode) {
    case DeviceSearchRequest::SearchTransfer:
    case DeviceSearchRequest::SearchLive: {
        const bool live = request.mode == DeviceSearchRequest::SearchLive;
        const std::vector<int> present = ports();
        probes.push_back({live, 0, 0, L"Searching Garmin USB devices ..."});
        for (const int port : present)
            probes.push_back({live, port, 0, L"Searching Garmin COM devices ..."});
        if (live) {
            for (const int port : present) {
                for (const unsigned rate : NmeaRates)
                    probes.push_back({true, port, static_cast<int>(rate), L"Searching NMEA COM devices ..."});
            }
        }
        break;
    }
    // The interface numbers mean different links in the two test modes: 0 is Garmin serial here
    // but NMEA serial below. Any other number gives no probe.
    case DeviceSearchRequest::TestTransfer:
        if (request.interface == 0)
            probes.push_back({false, request.port, 0, L"Testing Garmin COM device ..."});
        else if (request.interface == 1)
            probes.push_back({false, 0, 0, L"Testing Garmin USB device ..."});
        break;
    case DeviceSearchRequest::TestLive:
        // The rate must not be 0, since Run takes a probe without a rate for a Garmin link.
        if (request.interface == 0)
            probes.push_back({true, request.port, request.baud, L"Testing NMEA COM device ..."});
        else if (request.interface == 1)
            probes.push_back({true, 0, 0, L"Testing Garmin USB device ..."});
        else if (request.interface == 2)
            probes.push_back({true, request.port, 0, L"Testing Garmin COM device ..."});
        break;
    // An unknown mode leaves the list empty, and Run then reports that no device was found.
    default:
        break;
    }
    return probes;
}

// Expects one of the two links and null for the other, already opened by the caller; whether
// opening worked is found out here.
int ProbeLink(GarminDevice* device, NmeaReader* reader, bool live, DeviceSearchProgress& progress)
{
    if (progress.IsCancelled())
        return Cancelled;
    if ((device != nullptr && !device->IsOpen()) || (reader != nullptr && !reader->IsSerial()) ||
        (device == nullptr && reader == nullptr))
        return NotOpen;
    if (!live)
        return Usable;
    if (device == nullptr)
        return LiveCheck(nullptr, reader, progress);
    // Every read of the device's link, acknowledgements included, waits no
    // longer than the reader's and first looks at the cancel flag.
    device->SetReadLimits(kProbeReadTimeoutMs, [&progress] { return progress.IsCancelled(); });
    const int result = LiveCheck(device, nullptr, progress);
    // Must be undone before returning: the callback holds a reference to progress, and the device
    // outlives this call.
    device->SetReadLimits(0, nullptr);
    return result;
}

bool Run(DeviceSearchRequest& request, DeviceSearchProgress& progress)
{
    // Clears the result of an earlier run, as the same request may be used again. When nothing is
    // found, the port, rate and interface keep the caller's values.
    request.found = false;
    request.message = L"No suitable device found";
    if (!progress.IsCancelled())
        progress.SetText(L"Preparing tests ...");
    const std::vector<DeviceProbe> probes = MakeProbes(request);
    GarminDevice device;
    NmeaReader reader;
    const std::size_t n = probes.size();
    for (std::size_t k = 1; k <= n; ++k) {
        const DeviceProbe& probe = probes[k - 1];
        if (progress.IsCancelled())
            return false;
        progress.SetText(probe.text);
        // Counts the probe now starting, so the last one shows 100: of 13 probes the first shows
        // 7. An empty list never gets here to divide by 0.
        progress.SetPercent(static_cast<int>(100 * k / n));
        int result = NotOpen;
        std::wstring deviceText;
        if (probe.baud != 0) {
            // The result of opening is not looked at, because ProbeLink answers NotOpen for a
            // reader without a port.
            reader.OpenComPort(probe.port, static_cast<unsigned>(probe.baud), kProbeReadTimeoutMs);
            result = ProbeLink(nullptr, &reader, probe.live, progress);
            reader.Close();
        } else {
            // Strict handling is asked for only when probing for transfers, not for live
            // positions.
            if (probe.port != 0)
                device.OpenCom(static_cast<unsigned>(probe.port));
            else
                device.OpenUsb(!probe.live && request.strict == 1,
                               request.usbTransport ? request.usbTransport() : nullptr);
            result = ProbeLink(&device, nullptr, probe.live, progress);
            // Read while the device is still open, as the message further down needs it after
            // Close.
            deviceText = DeviceText(device);
            device.Close();
        }
        if (result == Cancelled)
            return false;
        // In a search, a link that opens but sends nothing usable is passed over, since a later
        // probe may do better. With a single probe that is the answer itself and gets reported.
        if (result != Usable && !(result == Incompatible && n == 1))
            continue;
        request.found = result == Usable;
        // USB is told by port 0, so this test comes first; 1 is its number in both the live and
        // the transfer modes.
        if (probe.port == 0) {
            request.interface = 1;
            request.message = L"Found device on USB:\n" + deviceText;
        } else if (probe.baud != 0) {
            request.interface = 0;
            request.port = probe.port;
            request.baud = probe.baud;
            request.message = L"Found NMEA device on " + PortName(probe.port) + L" (" +
                              std::to_wstring(probe.baud) + L" baud).";
        } else {
            // Garmin serial is 2 among the live links but 0 among the transfer links. The rate in
            // the request stays as it was.
            request.interface = probe.live ? 2 : 0;
            request.port = probe.port;
            request.message = L"Found device on " + PortName(probe.port) + L":\n" + deviceText;
        }
        if (result == Incompatible)
            request.message += L"\nThe device is incompatible due to an unsupported data format!";
        break;
    }
    // A cancel during the last probe still counts, so false can come back with found already set;
    // callers must look at the return value first.
    return !progress.IsCancelled();
}

} // namespace DeviceSearch
