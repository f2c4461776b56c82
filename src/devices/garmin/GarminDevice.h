#pragma once

#include "devices/garmin/GarminProtocolTable.h"
#include "devices/link/GarminPacket.h"
#include "devices/link/GarminPhysicalLayer.h"
#include "devices/link/UsbTransport.h"
#include "geo/model/SmartArray.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Route;
class Track;
class Wpts;

// One conversation with a Garmin GPS: it opens a link, learns what the
// device speaks, and runs transfers of waypoints, routes and tracks and the
// stream of live positions. Every transfer runs on the calling thread and
// ends with a result code.
class GarminDevice {
public:
    enum Result : int {
        Done = 0,
        IoError = 1,       // no link, a failed read or write, an unexpected packet
        NotSupported = 2,  // the device lacks the protocol or data format
        Cancelled = 3,     // the progress callback said stop
    };

    // Called once per record with the 1-based index and the total; false cancels.
    using ProgressCallback = bool (*)(std::size_t index, std::size_t total, void* user);
    // Called with each packet of the position stream: the data of a PVT
    // packet, or of a satellite packet, or both null; false ends the stream.
    using PvtCallback = bool (*)(const std::vector<std::uint8_t>* pvt, const std::vector<std::uint8_t>* satellites,
                                 void* user);

    // Packet ids the link protocol does not change.
    static constexpr std::uint16_t ProductRequest = 254;
    static constexpr std::uint16_t ProductData = 255;
    static constexpr std::uint16_t ExtProductData = 248;
    static constexpr std::uint16_t TrackData = 34;
    static constexpr std::uint16_t TrackHeader = 99;
    static constexpr std::uint16_t RouteLinkData = 98;
    static constexpr std::uint16_t TransferComplete = 12;
    static constexpr std::uint16_t PvtData = 51;
    static constexpr std::uint16_t SatelliteData = 114;
    // Identification gives up waiting for more after this many packets
    // that are neither extended product data nor the protocol array.
    static constexpr int MaxStrayPackets = 8;

    GarminDevice() = default;
    GarminDevice(const GarminDevice&) = delete;
    GarminDevice& operator=(const GarminDevice&) = delete;
    ~GarminDevice();

    // Serial port n (ResolveSerialPort); a device path; the first Garmin on
    // USB (through the transport given, or libusb). Each closes first and
    // then identifies the device; false, closed, on any failure, and
    // GetOpenError tells which port failed and why.
    bool OpenCom(unsigned port);
    bool OpenPath(const std::string& path);
    bool OpenUsb(bool strict, std::unique_ptr<UsbTransport> transport = nullptr);
    // The port of the last failed open and the reason, for the user, such
    // as "/dev/ttyUSB0: Permission denied." or "USB: no Garmin device
    // found."; empty after a successful open and after Close.
    const std::wstring& GetOpenError() const { return openError_; }
    // Takes a link opened by the caller.
    bool OpenLayer(std::unique_ptr<GarminPhysicalLayer> layer);
    void Close();
    bool IsOpen() const { return link_ != nullptr && link_->IsOpen(); }

    bool Identify();
    bool SendCommand(GarminPacket& packet, unsigned command);
    void AbortTransfer();
    // Shortens the waits of the link's reads and lets them give up once stop
    // says so (GarminPhysicalLayer::SetReadLimits) until the next open.
    void SetReadLimits(int timeoutMs, std::function<bool()> stop);
    bool ReadPacket(GarminPacket& packet) { return IsOpen() && link_->ReadPacket(packet); }
    bool WritePacket(const GarminPacket& packet) { return IsOpen() && link_->WritePacket(packet); }

    // Downloads append to the caller's list: waypoints only when the whole
    // download succeeded, routes and tracks as they arrive.
    int ReceiveWaypoints(Wpts& waypoints, ProgressCallback callback, void* user);
    int ReceiveRoutes(SmartArray<Route>& routes, ProgressCallback callback, void* user);
    int ReceiveTracks(SmartArray<Track>& tracks, ProgressCallback callback, void* user);
    int SendWaypoints(const Wpts& waypoints, ProgressCallback callback, void* user);
    int SendRoutes(const SmartArray<Route>& routes, ProgressCallback callback, void* user);
    int SendTracks(const SmartArray<Track>& tracks, ProgressCallback callback, void* user);
    int RunPvt(PvtCallback callback, void* user);

    std::uint16_t GetProductId() const { return productId_; }
    // The Product_Data text as received: NUL-terminated strings.
    const std::string& GetProductDescription() const { return description_; }
    // Its first string, readable.
    std::wstring GetDescriptionText() const;
    const std::string& GetExtendedProductData() const { return extended_; }
    const GarminProtocolTable& GetProtocols() const { return protocols_; }

    // The route number a D200 or D201 header carries for the route at that
    // index of an upload: the index XOR the low byte of each UTF-16 unit of
    // the name.
    static unsigned RouteNumber(std::size_t index, const std::wstring& name);

private:
    enum class Packet { CommandData, Records, RouteHeader, RouteWaypoint, Waypoint };
    std::uint16_t PacketId(Packet packet) const;
    // The command protocol (10 or 11), 0 when none.
    int CommandProtocol() const;
    // Sends the command and reads the Records packet: its count, or a result.
    int StartDownload(unsigned command, std::size_t& count);
    int FinishDownload();
    bool WriteRecords(std::size_t count);
    bool WriteComplete(unsigned command);

    std::unique_ptr<GarminPhysicalLayer> link_;
    GarminProtocolTable protocols_;
    std::uint16_t productId_ = 0;
    std::string description_;
    std::string extended_;
    std::wstring openError_;
};
