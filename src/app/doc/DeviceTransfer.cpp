/*
 * Moves waypoints, routes and tracks between a project list and a Garmin device. Sending and
 * receiving share one course: open the device as the job's settings say, choose the transfer by
 * the kind of the job's item, then turn the result code into the job's error text. The job itself
 * is passed along as the user pointer, so the progress callback can show the record count and note
 * a cancellation in it. Apart from this, the serial port paths are loaded from the profile.
 */
#include "app/doc/DeviceTransfer.h"

#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "devices/garmin/GarminDevice.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"
#include "platform/files/PathBytes.h"
#include "platform/serial/SerialDevices.h"

#include <algorithm>
#include <cwchar>
#include <memory>

namespace {

// The colour value that leaves every sent track its own colour.
constexpr COLORREF KeepTrackColours = 0xFF000000;

bool OpenDevice(DeviceTransferJob& job, GarminDevice& device)
{
    if (job.progress != nullptr && !job.progress->IsCancelled())
        job.progress->SetText(L"Open device...");
    const AppSettings& s = *job.settings;
    // Stays false for an interface value other than 0 and 1, which then ends in the general error
    // message below.
    bool opened = false;
    // A negative port number is raised to 0 before the cast; -1 would otherwise turn into
    // 4294967295.
    if (s.DeviceInterface == 0)
        opened = device.OpenCom(static_cast<unsigned>(std::max(s.DeviceComGps, 0)));
    else if (s.DeviceInterface == 1)
        opened = device.OpenUsb(s.DeviceUsbStrict);
    if (!opened) {
        // The port tried and why it failed, where a port was tried.
        job.errorText = L"Unable to open device.";
        if (!device.GetOpenError().empty())
            job.errorText += L"\n" + device.GetOpenError();
        return false;
    }
    // Kept in the job because the progress callback puts it in front of each record count.
    job.deviceText = device.GetDescriptionText();
    return true;
}

// Tracks going to the device take the look the settings give them there.
void ApplyDeviceTrackLook(const AppSettings& s, SmartArray<Track>& tracks)
{
    // A DeviceTrackShow value other than 0 or 1 leaves the visibility of each track as it is. The
    // tracks are changed in place, so callers pass copies.
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        if (s.DeviceTrackShow == 0 || s.DeviceTrackShow == 1)
            tracks[i]->visible = static_cast<std::uint8_t>(s.DeviceTrackShow);
        if (s.DeviceTrackColor != KeepTrackColours)
            tracks[i]->colour = s.DeviceTrackColor;
    }
}

} // namespace

// True means only that the code is neither of these two errors, not that the transfer succeeded,
// so callers also compare with Done. The text is then left alone, which preserves a message set
// earlier by the progress callback.
bool DeviceErrorText(int result, std::wstring& text)
{
    if (result == GarminDevice::IoError) {
        text = L"Communication failure.";
        return false;
    }
    if (result == GarminDevice::NotSupported) {
        text = L"The command is not supported by this device.";
        return false;
    }
    return true;
}

// Without a progress object there is nothing to show and no way to cancel, so the answer is true.
bool DeviceProgressCallback(std::size_t index, std::size_t count, void* user)
{
    auto& job = *static_cast<DeviceTransferJob*>(user);
    if (job.progress == nullptr)
        return true;
    if (job.progress->IsCancelled()) {
        job.errorText = L"Process canceled.";
        return false;
    }
    // Two 20-digit numbers with the fixed text and the closing NUL take 56 characters, so 64 are
    // enough.
    wchar_t records[64];
    std::swprintf(records, 64, L"\r\nRecords: %zu of %zu", index, count);
    job.progress->SetText(job.deviceText + records);
    // Record 3 of 8 gives 300 / 8 = 37 percent; a count of 0 is caught to avoid dividing by zero.
    job.progress->SetPercent(count == 0 ? 0 : static_cast<int>(index * 100 / count));
    return true;
}

bool DeviceSendCallback(DeviceTransferJob& job)
{
    GarminDevice device;
    if (!OpenDevice(job, device))
        return false;
    int result = GarminDevice::IoError;
    switch (job.item.kind) {
    case MetaItemKind::WaypointList: {
        Wpts copies;
        copies.InsertCopies(*job.item.GetWaypointList(), job.children);
        result = device.SendWaypoints(copies, &DeviceProgressCallback, &job);
        break;
    }
    case MetaItemKind::RouteList: {
        SmartArray<Route> copies;
        copies.InsertCopies(*job.item.GetRouteList(), job.children);
        if (!job.asOtherKind) {
            result = device.SendRoutes(copies, &DeviceProgressCallback, &job);
            break;
        }
        // Each route becomes a track of one segment and takes the device look.
        SmartArray<Track> tracks;
        for (std::size_t i = 0; i < copies.size(); ++i) {
            auto track = std::make_unique<Track>();
            track->CopyFromRoute(*copies[i]);
            tracks.Append(std::move(track));
        }
        // Only the temporary tracks get the device look; the routes in the project are not
        // touched.
        ApplyDeviceTrackLook(*job.settings, tracks);
        result = device.SendTracks(tracks, &DeviceProgressCallback, &job);
        break;
    }
    case MetaItemKind::TrackList: {
        SmartArray<Track> copies;
        copies.InsertCopies(*job.item.GetTrackList(), job.children);
        if (job.asOtherKind) {
            // Each track becomes a route through all its points.
            SmartArray<Route> routes;
            for (std::size_t i = 0; i < copies.size(); ++i) {
                auto route = std::make_unique<Route>();
                copies[i]->CopyToRoute(*route);
                routes.Append(std::move(route));
            }
            result = device.SendRoutes(routes, &DeviceProgressCallback, &job);
            break;
        }
        // The copies take the colour and visibility for the device, so the project's tracks keep
        // theirs.
        ApplyDeviceTrackLook(*job.settings, copies);
        result = device.SendTracks(copies, &DeviceProgressCallback, &job);
        break;
    }
    default:
        return false;
    }
    // DeviceErrorText has to be called first, since it fills in the message; the comparison then
    // rejects the remaining results that are not Done.
    return DeviceErrorText(result, job.errorText) && result == GarminDevice::Done;
}

bool DeviceReceiveCallback(DeviceTransferJob& job)
{
    GarminDevice device;
    if (!OpenDevice(job, device))
        return false;
    int result = GarminDevice::IoError;
    switch (job.item.kind) {
    case MetaItemKind::WaypointList:
        // Waypoints are received straight into the job's list, while routes and tracks pass
        // through a temporary array.
        result = device.ReceiveWaypoints(*job.item.GetWaypointList(), &DeviceProgressCallback, &job);
        break;
    case MetaItemKind::RouteList: {
        SmartArray<Route> received;
        result = device.ReceiveRoutes(received, &DeviceProgressCallback, &job);
        // Done before the result is judged, so routes that arrived ahead of a failure are moved
        // over too.
        job.item.GetRouteList()->MoveAllFrom(received);
        break;
    }
    case MetaItemKind::TrackList: {
        SmartArray<Track> received;
        result = device.ReceiveTracks(received, &DeviceProgressCallback, &job);
        job.item.GetTrackList()->MoveAllFrom(received);
        break;
    }
    default:
        return false;
    }
    return DeviceErrorText(result, job.errorText) && result == GarminDevice::Done;
}

void LoadSerialPortPaths(const Profile& profile)
{
    // Cleared first so that a port whose entry has gone from the profile does not keep its earlier
    // path.
    ClearSerialPortPaths();
    for (unsigned port = 1; port <= 256; ++port) {
        const std::wstring key = L"Port" + std::to_wstring(port);
        // The empty default makes a missing key look like an empty one, and both leave the port
        // without a path. Keys run from Port1 to Port256.
        const std::wstring path = profile.GetProfileString(L"SerialPorts", key, L"");
        if (!path.empty())
            SetSerialPortPath(port, WideToPath(path));
    }
}
