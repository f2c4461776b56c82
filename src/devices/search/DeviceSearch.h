#pragma once

#include "devices/link/UsbTransport.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class GarminDevice;
class NmeaReader;

// What a device search or test reports to its progress window. Called from
// the worker thread.
class DeviceSearchProgress {
public:
    virtual ~DeviceSearchProgress() = default;
    virtual void SetText(const std::wstring& text) = 0;
    virtual void SetPercent(int percent) = 0;
    virtual bool IsCancelled() const = 0;
};

// One search for, or test of, a GPS device: what the page asks and what the
// search found.
struct DeviceSearchRequest {
    enum Mode { SearchTransfer = 0, SearchLive = 1, TestTransfer = 2, TestLive = 3 };

    int mode = SearchTransfer;
    int strict = 0;     // the strict USB handling of the page
    // In: the link to test (TestTransfer: 0 Garmin serial, 1 Garmin USB;
    // TestLive: 0 NMEA serial, 1 Garmin USB, 2 Garmin serial). Out: the
    // link found, numbered as the page's links of that mode.
    int interface = 0;
    int port = 0;       // in: the port to test; out: the port found
    int baud = 0;       // in: the NMEA rate to test; out: the rate found
    bool found = false;
    std::wstring message;

    // The serial ports to search; unset: the present ones (ProbeComPorts).
    std::function<std::vector<int>()> listPorts;
    // The USB link; unset: libusb's.
    std::function<std::unique_ptr<UsbTransport>()> usbTransport;
};

// One probe of a search: a link and whether it must deliver positions.
struct DeviceProbe {
    bool live = false;
    int port = 0;   // 0: the Garmin USB link
    int baud = 0;   // 0: the Garmin protocol; else NMEA at this rate
    std::wstring text;
};

namespace DeviceSearch {

// How long a live check waits for a position, and how often at most it
// looks at the cancel flag.
inline constexpr int LiveCheckMs = 3000;
inline constexpr int CancelCheckMs = 500;
inline constexpr unsigned NmeaRates[] = {4800, 9600, 14400, 19200, 38400};

enum ProbeResult { Usable = 0, Incompatible = 1, NotOpen = 2, Cancelled = 3 };

// The probes of the request, in the order they are tried.
std::vector<DeviceProbe> MakeProbes(const DeviceSearchRequest& request);

// Runs the probes until one finds a device (or, with a single probe, until
// it answers), leaving the verdict and the message in the request. False
// when the user cancelled.
bool Run(DeviceSearchRequest& request, DeviceSearchProgress& progress);

// Whether the open device or reader answers usefully: without live check
// an open link is enough; with it, a position must arrive within
// LiveCheckMs.
int ProbeLink(GarminDevice* device, NmeaReader* reader, bool live, DeviceSearchProgress& progress);

} // namespace DeviceSearch
