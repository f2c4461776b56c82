// Runs one transfer with a Garmin device on a serial device path, through
// the document's transfer functions.
//
//   garmin_transfer PATH receive|send waypoints|routes|tracks FILE.gpx
//
// send reads the items from FILE.gpx, receive writes what arrived there.
// Prints "records: N, X ms" (waypoints, route points or track points moved;
// X from opening the device to closing it) and exits 0 on success; else
// prints the failure text on standard error and exits 1.
#include "app/doc/DeviceTransfer.h"
#include "app/settings/AppSettings.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/base/TextConvert.h"
#include "geo/model/ProjectContent.h"
#include "platform/serial/SerialDevices.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::size_t CountPoints(const ProjectContent& content, const std::string& kind)
{
    if (kind == "waypoints")
        return content.waypoints.size();
    std::size_t n = 0;
    if (kind == "routes") {
        for (std::size_t i = 0; i < content.routes.size(); ++i)
            n += content.routes[i]->size();
    } else {
        for (std::size_t i = 0; i < content.tracks.size(); ++i)
            n += content.tracks[i]->CountPoints();
    }
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    const bool send = argc == 5 && std::strcmp(argv[2], "send") == 0;
    const std::string kind = argc == 5 ? argv[3] : "";
    if (argc != 5 || (!send && std::strcmp(argv[2], "receive") != 0) ||
        (kind != "waypoints" && kind != "routes" && kind != "tracks")) {
        std::fputs("usage: garmin_transfer PATH receive|send waypoints|routes|tracks FILE.gpx\n", stderr);
        return 2;
    }
    const std::wstring file = Utf8ToWide(argv[4]);
    FilterGPX filter(nullptr);
    ProjectContent content;
    if (send && !filter.Import(file.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(filter.GetLastError())).c_str());
        return 1;
    }
    SetSerialPortPath(1, argv[1]);
    AppSettings settings;
    settings.DeviceInterface = 0;
    settings.DeviceComGps = 1;
    settings.DeviceTrackShow = 2;           // tracks keep their look
    settings.DeviceTrackColor = 0xFF000000;
    DeviceTransferJob job;
    job.settings = &settings;
    if (kind == "waypoints")
        job.item = MetaItem::WaypointList(&content.waypoints);
    else if (kind == "routes")
        job.item = MetaItem::RouteList(&content.routes);
    else
        job.item = MetaItem::TrackList(&content.tracks);
    job.children = IndexSet::FromRange(0, job.item.GetChildCount());

    const auto start = std::chrono::steady_clock::now();
    const bool ok = send ? DeviceSendCallback(job) : DeviceReceiveCallback(job);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    if (!ok) {
        std::fprintf(stderr, "%s\n", WideToUtf8(job.errorText.empty() ? L"Communication failure." : job.errorText).c_str());
        return 1;
    }
    if (!send && !filter.Export(file.c_str(), &content)) {
        std::fprintf(stderr, "%s\n", WideToUtf8(FilterError::GetText(filter.GetLastError())).c_str());
        return 1;
    }
    std::printf("records: %zu, %lld ms\n", CountPoints(content, kind), static_cast<long long>(ms.count()));
    return 0;
}
