/*
 * Talks to a GPS receiver over a serial or USB link: identifies it, moves waypoints, routes and
 * tracks in both directions, and passes on its live position packets. The open calls build a
 * physical layer and give it to OpenLayer, which keeps it in link_ only if Identify gets a product
 * answer. Identify also fills protocols_, from which the transfers choose packet ids, command
 * numbers and record formats, so an open must come first. A download runs StartDownload, one
 * packet per announced record, then FinishDownload; an upload runs WriteRecords, the same number
 * of records, then WriteComplete.
 */
#include "devices/garmin/GarminDevice.h"

#include "devices/garmin/GarminRecords.h"
#include "devices/link/GarminComLayer.h"
#include "devices/link/GarminUsbLayer.h"
#include "devices/tables/GarminTables.h"
#include "geo/base/Semicircles.h"
#include "geo/base/TextConvert.h"
#include "geo/base/WorldPosition.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"
#include "platform/files/PathBytes.h"
#include "platform/serial/SerialDevices.h"

#include <cstring>
#include <string>
#include <utility>

using namespace GarminRecords;

namespace {

// The two command protocols, by the numbers looked up in protocols_. They number the same transfer
// differently, hence the pairs passed to CommandNumber.
constexpr int A010 = 10;
constexpr int A011 = 11;

// Anything other than A010 takes the second number, so callers rule out a CommandProtocol of 0
// first. With protocol 11, the pair 7 and 21 gives 21.
unsigned CommandNumber(int protocol, unsigned a010, unsigned a011)
{
    return protocol == A010 ? a010 : a011;
}

GarminPacket MakePacket(std::uint16_t id, const std::vector<std::uint8_t>& data)
{
    return GarminPacket(id, data.data(), data.size());
}

// False means that the user wants to stop. Without a callback the transfer just goes on.
bool Report(GarminDevice::ProgressCallback callback, void* user, std::size_t index, std::size_t total)
{
    return callback == nullptr || callback(index, total, user);
}

} // namespace

GarminDevice::~GarminDevice()
{
    Close();
}

// Turns the port number into a device path and leaves the rest to OpenPath. An earlier connection
// ends even when the number leads to no device.
bool GarminDevice::OpenCom(unsigned port)
{
    const std::string path = ResolveSerialPort(port);
    if (path.empty()) {
        // Must come before the message is set, because Close clears openError_ too.
        Close();
        openError_ = L"COM port " + std::to_wstring(port) + L": there is no serial device of that number.";
        return false;
    }
    return OpenPath(path);
}

bool GarminDevice::OpenPath(const std::string& path)
{
    // Releases the old link first, so that the same device can be opened again.
    Close();
    const std::wstring where = PathToWide(path) + L": ";
    auto layer = std::make_unique<GarminComLayer>();
    if (!layer->OpenPath(path)) {
        // The layer still belongs to this function here, so its error number can be read; it is
        // given away only below.
        openError_ = where + Utf8ToWide(std::strerror(layer->GetLastErrno())) + L".";
        return false;
    }
    if (!OpenLayer(std::move(layer))) {
        // Set after OpenLayer has failed, since OpenLayer calls Close, which would wipe an earlier
        // message.
        openError_ = where + GarminPhysicalLayer::NoAnswerText;
        return false;
    }
    return true;
}

// Same course as OpenPath, with the transport handed over to the USB layer. The layer words its
// own open error; a device that opens but does not identify itself gets the common no-answer text.
bool GarminDevice::OpenUsb(bool strict, std::unique_ptr<UsbTransport> transport)
{
    Close();
    auto layer = std::make_unique<GarminUsbLayer>(std::move(transport));
    if (!layer->Open(strict)) {
        openError_ = L"USB: " + layer->GetOpenError();
        return false;
    }
    if (!OpenLayer(std::move(layer))) {
        openError_ = std::wstring(L"USB: ") + GarminPhysicalLayer::NoAnswerText;
        return false;
    }
    return true;
}

// Takes ownership of a layer that must already be open. It returns false without setting
// openError_, so the caller supplies the text.
bool GarminDevice::OpenLayer(std::unique_ptr<GarminPhysicalLayer> layer)
{
    Close();
    if (layer == nullptr || !layer->IsOpen())
        return false;
    // Stored before Identify, which reads and writes through link_.
    link_ = std::move(layer);
    if (!Identify()) {
        // Drops the layer together with whatever Identify had filled in before it failed.
        Close();
        return false;
    }
    return true;
}

// Resets the link and all that was learned from the device, so nothing of one receiver is left
// when the next is opened. It may be called without a link.
void GarminDevice::Close()
{
    openError_.clear();
    link_.reset();
    protocols_.Clear();
    productId_ = 0;
    description_.clear();
    extended_.clear();
}

// The limits go to the current layer and are not kept here: without a link the call has no effect,
// and a later open does not repeat them.
void GarminDevice::SetReadLimits(int timeoutMs, std::function<bool()> stop)
{
    if (link_ != nullptr)
        link_->SetReadLimits(timeoutMs, std::move(stop));
}

// Only the text up to the first zero byte is shown; "AB", zero, "CD" gives "AB". Without a zero,
// find returns npos and substr takes the whole description.
std::wstring GarminDevice::GetDescriptionText() const
{
    const std::size_t nul = description_.find('\0');
    return AnsiToWideString(std::string_view(description_).substr(0, nul));
}

// The first answer must be the product data, otherwise the open fails. The extended data and the
// protocol array may follow in any order.
bool GarminDevice::Identify()
{
    if (!WritePacket(GarminPacket(ProductRequest)))
        return false;
    GarminPacket packet;
    if (!ReadPacket(packet) || packet.id != ProductData)
        return false;
    // The product number is in the first two bytes; a shorter packet gives 0 and is not an error.
    productId_ = packet.data.size() >= 2 ? static_cast<std::uint16_t>(Get16(packet.data.data())) : 0;
    description_.clear();
    // The text starts at byte 4, so a packet of four bytes or fewer leaves the description empty.
    if (packet.data.size() > 4)
        description_.assign(packet.data.begin() + 4, packet.data.end());
    // The serial link cannot tell whether more is coming: there the loop
    // ends with the first read that times out. A device still sending a
    // stream asked for earlier (positions) never falls silent, so the loop
    // also ends after a few packets that are no part of the identification.
    int stray = 0;
    while (link_->HasPendingData()) {
        if (!ReadPacket(packet))
            break;
        if (packet.id == ExtProductData) {
            extended_.assign(packet.data.begin(), packet.data.end());
        } else if (packet.id == GarminProtocolTable::ProtocolArrayId) {
            protocols_.Parse(packet);
        } else {
            // Asks the device to end a stream that is still running; this needs a known link
            // protocol, otherwise nothing is sent.
            AbortTransfer();
            if (++stray == MaxStrayPackets)
                break;
        }
    }
    // The product answer alone counts as success, even if the loop ended by a timeout or by stray
    // packets.
    return true;
}

// The same number means different things under the two link protocols: 35 is a waypoint under the
// first and a record count under the second. Compare ids through this method, not with bare
// numbers. 0 stands for an unknown link protocol, and the senders test for it.
std::uint16_t GarminDevice::PacketId(Packet packet) const
{
    const int link = protocols_.GetLinkProtocol();
    if (link != 1 && link != 2)
        return 0;
    const bool l1 = link == 1;
    switch (packet) {
    case Packet::CommandData: return l1 ? 10 : 11;
    case Packet::Records: return l1 ? 27 : 35;
    case Packet::RouteHeader: return l1 ? 29 : 37;
    case Packet::RouteWaypoint: return l1 ? 30 : 39;
    case Packet::Waypoint: return l1 ? 35 : 43;
    }
    return 0;
}

// A device that lists both protocols is driven by A010. Callers take 0 as not supported.
int GarminDevice::CommandProtocol() const
{
    if (protocols_.Has(A010))
        return A010;
    if (protocols_.Has(A011))
        return A011;
    return 0;
}

// Overwrites the caller's packet with the command; callers then reuse the same packet for the
// answer.
bool GarminDevice::SendCommand(GarminPacket& packet, unsigned command)
{
    const std::uint16_t id = PacketId(Packet::CommandData);
    if (!IsOpen() || id == 0)
        return false;
    // Low byte first: command 49 goes out as 31 00 in hexadecimal.
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(command >> 8)};
    packet.Set(id, data, 2);
    return WritePacket(packet);
}

// Sends command 0 and ignores the result, since the caller is giving up the transfer anyway. No
// answer is awaited.
void GarminDevice::AbortTransfer()
{
    if (!IsOpen())
        return;
    GarminPacket packet;
    SendCommand(packet, 0);
}

// Sends the command and expects the record count as the very next packet. The count is set only
// when Done is returned.
int GarminDevice::StartDownload(unsigned command, std::size_t& count)
{
    GarminPacket packet;
    if (!SendCommand(packet, command))
        return IoError;
    if (!ReadPacket(packet) || packet.id != PacketId(Packet::Records) || packet.data.size() < 2)
        return IoError;
    // Two bytes, low one first: 2C 01 announces 300 records. A download therefore has at most
    // 65535.
    count = Get16(packet.data.data());
    return Done;
}

// Call it after exactly the announced number of records has been read; any packet other than the
// completion is an error.
int GarminDevice::FinishDownload()
{
    GarminPacket packet;
    if (!ReadPacket(packet) || packet.id != TransferComplete)
        return IoError;
    return Done;
}

// All or nothing: the points gather in a local list and reach the caller only after the completion
// packet, so an error or a cancel leaves the caller's list as it was.
int GarminDevice::ReceiveWaypoints(Wpts& waypoints, ProgressCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    const int command = CommandProtocol();
    const int format = protocols_.GetDataType(100, 0);
    if (command == 0 || !protocols_.Has(100))
        return NotSupported;
    std::size_t count = 0;
    if (const int result = StartDownload(CommandNumber(command, 7, 21), count); result != Done)
        return result;
    Wpts received;
    GarminPacket packet;
    for (std::size_t i = 1; i <= count; ++i) {
        if (!ReadPacket(packet))
            return IoError;
        if (!Report(callback, user, i, count))
            return Cancelled;
        if (packet.id != PacketId(Packet::Waypoint))
            return IoError;
        auto point = std::make_unique<Waypoint>();
        // A record that cannot be decoded is left out, but it still counts towards the total and
        // does not end the transfer.
        if (DecodeWaypoint(format, packet.data.data(), packet.data.size(), *point))
            received.Append(std::move(point));
    }
    if (const int result = FinishDownload(); result != Done)
        return result;
    waypoints.MoveAllFrom(received);
    return Done;
}

// The announced count covers headers, points and links alike. Routes join the caller's array as
// their headers arrive, so those received before an error or a cancel stay there.
int GarminDevice::ReceiveRoutes(SmartArray<Route>& routes, ProgressCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    const int command = CommandProtocol();
    // Protocol 200 wins when the device has both. Its data types are the header and the point; 201
    // adds a link type as the third.
    const int protocol = protocols_.Has(200) ? 200 : protocols_.Has(201) ? 201 : 0;
    if (command == 0 || protocol == 0)
        return NotSupported;
    const int headerFormat = protocols_.GetDataType(protocol, 0);
    const int pointFormat = protocols_.GetDataType(protocol, 1);
    // With -1 no link record is accepted under protocol 200; one that arrives ends the transfer
    // with an error.
    const int linkFormat = protocol == 201 ? protocols_.GetDataType(protocol, 2) : -1;
    std::size_t count = 0;
    if (const int result = StartDownload(CommandNumber(command, 4, 8), count); result != Done)
        return result;
    Route* current = nullptr;
    GarminPacket packet;
    for (std::size_t i = 1; i <= count; ++i) {
        if (!ReadPacket(packet))
            return IoError;
        if (!Report(callback, user, i, count))
            return Cancelled;
        const std::vector<std::uint8_t>& d = packet.data;
        if (packet.id == PacketId(Packet::RouteHeader)) {
            auto route = std::make_unique<Route>();
            if (headerFormat == 200 || headerFormat == 201) {
                if (d.empty())
                    return IoError;
                // Byte 0 is the route's number and the name fills the 20 bytes after it, hence the
                // minimum of 21.
                if (headerFormat == 201 && d.size() >= 21)
                    route->name = GetFixed(d.data() + 1, 20);
                // A route without a name is called by its number: a first byte of 7 gives the name
                // "7".
                if (route->name.empty())
                    route->name = std::to_wstring(d[0]);
            } else if (headerFormat == 202) {
                const std::vector<std::wstring> texts = GetStrings(d.data(), d.size(), 0);
                if (!texts.empty())
                    route->name = texts[0];
            } else {
                return IoError;
            }
            // Taken before the move; the array then owns the route, and current goes on pointing
            // at the same object.
            current = route.get();
            routes.Append(std::move(route));
        } else if (packet.id == PacketId(Packet::RouteWaypoint)) {
            auto point = std::make_unique<Waypoint>();
            // A point before any header has no route to join.
            if (current != nullptr && DecodeWaypoint(pointFormat, d.data(), d.size(), *point))
                current->Append(std::move(point));
        } else if (packet.id == RouteLinkData && linkFormat == 210) {
            // Nothing of a link is kept, but the record has used up one of the announced count.
            continue;
        } else {
            return IoError;
        }
    }
    return FinishDownload();
}

// Tracks are asked for only under A010, so the command is a plain 6 without CommandNumber. As with
// routes, tracks received before an error stay in the caller's array.
int GarminDevice::ReceiveTracks(SmartArray<Track>& tracks, ProgressCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    if (!protocols_.Has(A010))
        return NotSupported;
    const int protocol = protocols_.Has(300) ? 300 : protocols_.Has(301) ? 301 : protocols_.Has(302) ? 302 : 0;
    if (protocol == 0)
        return NotSupported;
    // Protocol 300 sends no headers, so its point format is data type 0; with the others the
    // header comes first and the point is type 1.
    const int headerFormat = protocol == 300 ? -1 : protocols_.GetDataType(protocol, 0);
    const int pointFormat = protocols_.GetDataType(protocol, protocol == 300 ? 0 : 1);
    std::size_t pointSize = 0;
    std::size_t flagAt = 0;
    switch (pointFormat) {
    // Latitude, longitude and time take 4 bytes each and the flag one, which makes 13. Format 301
    // adds two 4-byte floats (21) and 302 a third (25), so the flag is the last byte each time.
    case 300: pointSize = 13; flagAt = 12; break;
    case 301: pointSize = 21; flagAt = 20; break;
    case 302: pointSize = 25; flagAt = 24; break;
    default: return NotSupported;
    }
    std::size_t count = 0;
    if (const int result = StartDownload(6, count); result != Done)
        return result;
    Track* current = nullptr;
    GarminPacket packet;
    for (std::size_t i = 1; i <= count; ++i) {
        if (!ReadPacket(packet))
            return IoError;
        if (!Report(callback, user, i, count))
            return Cancelled;
        const std::vector<std::uint8_t>& d = packet.data;
        if (packet.id == TrackHeader) {
            auto track = std::make_unique<Track>();
            if (headerFormat == 310 || headerFormat == 312) {
                if (d.size() < 2)
                    return IoError;
                const std::vector<std::wstring> texts = GetStrings(d.data(), d.size(), 2);
                if (!texts.empty())
                    track->name = texts[0];
                const int code = d[1];
                const int index = FindGarminColorByCode(code);
                // The entry is compared with the code again, so a code that the table does not
                // hold leaves the new track's own colour.
                if (GetGarminColor(index).code == code)
                    track->colour = GetGarminColor(index).color;
            } else if (headerFormat != 311) {
                // Format 311 is accepted without reading a name or a colour from it; other unknown
                // headers end the transfer.
                return IoError;
            }
            current = track.get();
            tracks.Append(std::move(track));
        } else if (packet.id == TrackData) {
            if (d.size() < pointSize)
                continue;  // a short record is dropped
            auto point = std::make_unique<Waypoint>();
            const double lat = SemicirclesToDegrees(static_cast<std::int32_t>(Get32(d.data())));
            const double lon = SemicirclesToDegrees(static_cast<std::int32_t>(Get32(d.data() + 4)));
            // A position outside the valid range is dropped without ending the transfer.
            if (!IsWorldPosition(lat, lon))
                continue;
            point->lat = lat;
            point->lon = lon;
            point->time = TimeFromWire(Get32(d.data() + 8));
            if (pointFormat != 300) {
                const float altitude = GetFloat(d.data() + 12);
                // An altitude that the device marks as missing leaves the point's elevation as it
                // was created.
                if (IsWireValue(altitude))
                    point->elevation = altitude;
            }
            // Under protocol 300 no header ever opens a track, so the first point does, and all
            // points of the download go into that one track.
            if (current == nullptr) {
                tracks.Append(std::make_unique<Track>());
                current = tracks[tracks.size() - 1];
            }
            // A set flag starts a new segment. The first point of a track opens one even without
            // the flag, since the append below needs a last segment.
            if (current->empty() || d[flagAt] != 0)
                current->Append(std::make_unique<TrkSeg>());
            (*current)[current->size() - 1]->Append(std::move(point));
        } else {
            return IoError;
        }
    }
    return FinishDownload();
}

// Only two bytes are sent, so callers check for at most 0xFFFF first. The number must match the
// records that follow.
bool GarminDevice::WriteRecords(std::size_t count)
{
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(count), static_cast<std::uint8_t>(count >> 8)};
    return WritePacket(GarminPacket(PacketId(Packet::Records), data, 2));
}

// The completion packet carries the number of the command whose transfer it ends, such as 7 or 21
// for waypoints.
bool GarminDevice::WriteComplete(unsigned command)
{
    const std::uint8_t data[2] = {static_cast<std::uint8_t>(command), static_cast<std::uint8_t>(command >> 8)};
    return WritePacket(GarminPacket(TransferComplete, data, 2));
}

// An empty list is still sent as a full transfer: a count of 0, then the completion.
int GarminDevice::SendWaypoints(const Wpts& waypoints, ProgressCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    const int command = CommandProtocol();
    const int format = protocols_.GetDataType(100, 0);
    if (command == 0 || !protocols_.Has(100) || !IsWaypointFormat(format) || PacketId(Packet::Records) == 0)
        return NotSupported;
    const std::size_t count = waypoints.size();
    if (count > 0xFFFF || !WriteRecords(count))
        return IoError;
    std::vector<std::uint8_t> record;
    for (std::size_t i = 0; i < count; ++i) {
        // Asked before the record goes out, so the point reported at a cancel is not sent. The
        // device still expects the announced records, hence the abort.
        if (!Report(callback, user, i + 1, count)) {
            AbortTransfer();
            return Cancelled;
        }
        EncodeWaypoint(format, *waypoints[i], link_->GetMaxDataSize(), record);
        if (!WritePacket(MakePacket(PacketId(Packet::Waypoint), record)))
            return IoError;
    }
    return WriteComplete(CommandNumber(command, 7, 21)) ? Done : IoError;
}

// Mixes the low byte of the index with the low bytes of the name by exclusive or, so the result
// stays within 0 to 255. Index 1 with the name "AB" gives 01 ^ 41 ^ 42 = 02 in hexadecimal.
unsigned GarminDevice::RouteNumber(std::size_t index, const std::wstring& name)
{
    unsigned number = static_cast<unsigned>(index & 0xFF);
    for (const wchar_t c : name) {
        const auto code = static_cast<std::uint32_t>(c);
        if (code > 0xFFFF) {
            // A character beyond 16 bits is split into its UTF-16 halves, so the number is the
            // same whether wchar_t has 16 or 32 bits. U+1F600 becomes D83D and DE00, which mix in
            // 3D and 00.
            const std::uint32_t v = code - 0x10000;
            number ^= (0xD800 + (v >> 10)) & 0xFF;
            number ^= (0xDC00 + (v & 0x3FF)) & 0xFF;
        } else {
            number ^= code & 0xFF;
        }
    }
    return number;
}

// The count goes out before any record, so the total is worked out first and must agree with what
// the loops below write.
int GarminDevice::SendRoutes(const SmartArray<Route>& routes, ProgressCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    const int command = CommandProtocol();
    const int protocol = protocols_.Has(200) ? 200 : protocols_.Has(201) ? 201 : 0;
    if (command == 0 || protocol == 0 || PacketId(Packet::Records) == 0)
        return NotSupported;
    const int headerFormat = protocols_.GetDataType(protocol, 0);
    const int pointFormat = protocols_.GetDataType(protocol, 1);
    if (!IsWaypointFormat(pointFormat))
        return NotSupported;
    const bool links = protocol == 201;
    std::size_t total = 0;
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const std::size_t points = routes[r]->size();
        // One header, the points, and a link between neighbouring points: three points make 1 + 3
        // + 2 = 6 records with links and 4 without. An empty route is just its header.
        total += 1 + points + (links && points > 1 ? points - 1 : 0);
    }
    if (total > 0xFFFF || !WriteRecords(total))
        return IoError;
    bool used[256] = {};
    std::size_t written = 0;
    std::vector<std::uint8_t> record;
    for (std::size_t r = 0; r < routes.size(); ++r) {
        const Route& route = *routes[r];
        // Two routes of one upload with one number: the device would keep
        // only the last, so the later one takes the next free number.
        unsigned number = RouteNumber(r, route.name);
        // The search wraps from 255 to 0, and the limit of 256 tries ends it even when every
        // number is taken.
        for (int tries = 0; tries < 256 && used[number]; ++tries)
            number = (number + 1) & 0xFF;
        used[number] = true;
        if (headerFormat == 200) {
            record.assign(1, static_cast<std::uint8_t>(number));
        } else if (headerFormat == 201) {
            // One byte for the number and 20 for the name, the layout that ReceiveRoutes reads.
            record.assign(21, 0);
            record[0] = static_cast<std::uint8_t>(number);
            PutFixed(record, 1, 20, route.name);
        } else if (headerFormat == 202) {
            record.clear();
            AppendString(record, route.name);
            // The name has no fixed length in this format, so the record is cut to what one packet
            // of the link can carry.
            if (record.size() > link_->GetMaxDataSize())
                record.resize(link_->GetMaxDataSize());
        } else {
            return IoError;
        }
        if (!WritePacket(MakePacket(PacketId(Packet::RouteHeader), record)))
            return IoError;
        ++written;
        for (std::size_t p = 0; p < route.size(); ++p) {
            // A link precedes each point but the first, which gives the points - 1 links counted
            // in the total.
            if (links && p > 0) {
                std::vector<std::uint8_t> link(21, 0);
                Put16(link, 0, 3);
                for (std::size_t k = 8; k < 20; ++k)
                    link[k] = 0xFF;
                if (!WritePacket(MakePacket(RouteLinkData, link)))
                    return IoError;
                ++written;
            }
            EncodeWaypoint(pointFormat, *route[p], link_->GetMaxDataSize(), record);
            if (!WritePacket(MakePacket(PacketId(Packet::RouteWaypoint), record)))
                return IoError;
            ++written;
            // Reported after each point only, with headers and links included in the number: a
            // route of three linked points reports 2, 4 and 6 of 6.
            if (!Report(callback, user, written, total)) {
                AbortTransfer();
                return Cancelled;
            }
        }
    }
    return WriteComplete(CommandNumber(command, 4, 8)) ? Done : IoError;
}

// Each segment's first point carries the start flag, so ReceiveTracks can split the points again.
// Under protocol 300 there are no headers, and the tracks follow one another without names or
// colours.
int GarminDevice::SendTracks(const SmartArray<Track>& tracks, ProgressCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    const int protocol = protocols_.Has(300) ? 300 : protocols_.Has(301) ? 301 : protocols_.Has(302) ? 302 : 0;
    if (protocol == 0 || PacketId(Packet::Records) == 0)
        return NotSupported;
    const bool headers = protocol != 300;
    const int headerFormat = headers ? protocols_.GetDataType(protocol, 0) : -1;
    const int pointFormat = protocols_.GetDataType(protocol, headers ? 1 : 0);
    std::size_t pointSize = 0;
    switch (pointFormat) {
    case 300: pointSize = 13; break;
    case 301: pointSize = 21; break;
    case 302: pointSize = 25; break;
    default: return NotSupported;
    }
    std::size_t total = 0;
    // The points of all segments, plus one header per track where the protocol has headers.
    for (std::size_t t = 0; t < tracks.size(); ++t)
        total += tracks[t]->CountPoints() + (headers ? 1 : 0);
    if (total > 0xFFFF || !WriteRecords(total))
        return IoError;
    std::size_t written = 0;
    std::vector<std::uint8_t> record;
    for (std::size_t t = 0; t < tracks.size(); ++t) {
        const Track& track = *tracks[t];
        if (headers) {
            if (headerFormat == 310 || headerFormat == 312) {
                const GarminColor& colour = GetGarminColor(FindGarminColorByRgb(track.colour));
                // Only an exact match sends the table's code. Any other colour sends 255, which
                // format 312 replaces by 16.
                int code = colour.color == track.colour ? colour.code : 255;
                if (headerFormat == 312 && code == 255)
                    code = 16;
                std::string name = WideToAnsiString(track.name);
                // The name ends at its first zero byte or after 50 bytes, whichever comes first,
                // counted after the conversion from wide characters. A name of 60 bytes gives a
                // record of 2 + 50 + 1 = 53 bytes.
                name = name.substr(0, std::min(name.find('\0'), std::size_t{50}));
                record.assign(2, 0);
                record[0] = track.visible != 0 ? 1 : 0;
                record[1] = static_cast<std::uint8_t>(code);
                record.insert(record.end(), name.begin(), name.end());
                record.push_back(0);
            } else {
                // A header without a name: display flag and colour only.
                record.assign(2, 0);
                record[0] = track.visible != 0 ? 1 : 0;
                record[1] = 255;
            }
            if (!WritePacket(MakePacket(TrackHeader, record)))
                return IoError;
            ++written;
        }
        for (std::size_t s = 0; s < track.size(); ++s) {
            const TrkSeg& segment = *track[s];
            for (std::size_t p = 0; p < segment.size(); ++p) {
                const Waypoint& point = *segment[p];
                record.assign(pointSize, 0);
                // The signed value is cast only to write its bits; ReceiveTracks casts them back,
                // so southern and western positions keep their sign.
                Put32(record, 0, static_cast<std::uint32_t>(DegreesToSemicircles(point.lat)));
                Put32(record, 4, static_cast<std::uint32_t>(DegreesToSemicircles(point.lon)));
                Put32(record, 8, TimeToWire(point.time));
                if (pointFormat != 300) {
                    PutFloat(record, 12, AltitudeToWire(point.elevation));
                    // The floats after the altitude are not filled from the waypoint; NoFloat goes
                    // out in their place.
                    PutFloat(record, 16, NoFloat);
                }
                if (pointFormat == 302)
                    PutFloat(record, 20, NoFloat);
                // The last byte is the start flag in all three formats, at the place that
                // ReceiveTracks calls flagAt.
                record[pointSize - 1] = p == 0 ? 1 : 0;
                if (!WritePacket(MakePacket(TrackData, record)))
                    return IoError;
                ++written;
                if (!Report(callback, user, written, total)) {
                    AbortTransfer();
                    return Cancelled;
                }
            }
        }
    }
    return WriteComplete(6) ? Done : IoError;
}

// With a callback the stream has no end of its own: the call returns when the callback answers
// false (Cancelled) or a read fails (IoError).
int GarminDevice::RunPvt(PvtCallback callback, void* user)
{
    if (!IsOpen())
        return IoError;
    if (!protocols_.Has(A010) || !protocols_.Has(800))
        return NotSupported;
    GarminPacket packet;
    if (!SendCommand(packet, 49) || !ReadPacket(packet))
        return IoError;
    // Without a callback the call only checks that the device answers the command with some
    // packet.
    if (callback == nullptr)
        return Done;
    while (true) {
        const std::vector<std::uint8_t>* pvt = packet.id == PvtData ? &packet.data : nullptr;
        const std::vector<std::uint8_t>* satellites = packet.id == SatelliteData ? &packet.data : nullptr;
        // Also called for a packet of another kind, with both pointers null, so that the callback
        // can still stop the stream. The pointers lead into the packet that the next read reuses,
        // so the callback must copy what it wants to keep.
        if (!callback(pvt, satellites, user))
            return Cancelled;
        if (!ReadPacket(packet))
            return IoError;
    }
}
