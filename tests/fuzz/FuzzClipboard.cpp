// Paste on any clipboard bytes, into every kind of target of a small project:
// the paste runs without a sanitizer finding, and when it succeeds, Undo gives
// back the project as it was and Redo the pasted one, field by field and
// element by element.
//
// Input: the target kind, the insertion index, the formats the clipboard
// holds (one bit each, none: all), then the clipboard's bytes.
#include "FuzzTarget.h"

#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/docapi/DocUi.h"
#include "app/profile/Profile.h"
#include "filters/gpx/FilterGPX.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Route.h"
#include "geo/model/Track.h"

#include <map>
#include <memory>
#include <string>

namespace {

// The project every paste lands in: two waypoints, two routes, a track of two segments.
constexpr std::string_view StartProject =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"fuzz\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<wpt lat=\"47.1\" lon=\"8.1\"><name>W0</name></wpt>\n"
    "<wpt lat=\"47.2\" lon=\"8.2\"><name>W1</name><time>2020-01-01T00:00:00Z</time></wpt>\n"
    "<rte><name>R0</name><rtept lat=\"47.1\" lon=\"8.1\"/><rtept lat=\"47.2\" lon=\"8.2\"/></rte>\n"
    "<rte><name>R1</name><rtept lat=\"46.1\" lon=\"7.1\"/></rte>\n"
    "<trk><name>T0</name><trkseg><trkpt lat=\"47.1\" lon=\"8.1\"/><trkpt lat=\"47.2\" lon=\"8.2\"/></trkseg>"
    "<trkseg><trkpt lat=\"47.3\" lon=\"8.3\"/></trkseg></trk>\n"
    "</gpx>\n";

class FuzzClipboard : public IDocClipboard {
public:
    std::map<ClipboardFormat, std::string> data;

    bool Write(const ClipboardFormatSet&, const std::string&, bool) override { return false; }
    bool Read(ClipboardFormat format, std::string& bytes) override
    {
        const auto it = data.find(format);
        if (it == data.end())
            return false;
        bytes = it->second;
        return true;
    }
};

// A user who answers every box with its default and never cancels.
class QuietDocUi : public IDocUi {
public:
    FuzzClipboard clipboard;

    MessageResult ShowMessage(const std::wstring&, const std::wstring&, MessageIcon, MessageButtons buttons) override
    {
        return buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel ? MessageResult::Yes
                                                                                           : MessageResult::Ok;
    }
    std::wstring PromptForFileName(bool, unsigned, const wchar_t*, const wchar_t*, std::uint32_t, const std::wstring&,
                                   int*, const wchar_t*, std::uint32_t) override
    {
        return {};
    }
    std::unique_ptr<IDocProgress> OpenProgress(const std::wstring&, unsigned, const wchar_t*, unsigned) override
    {
        return nullptr;
    }
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    void RepaintMainWindow() override {}
    void UpdateFrameTitle() override {}
    void AddToRecentFileList(const std::wstring&) override {}
    void ApplyShortcuts(const ShortcutTable&) override {}
    void SwitchVisualStyles(bool) override {}
    IDocClipboard* GetClipboard() override { return &clipboard; }
};

// Every field of the project, numbers bit for bit, and the identity of every
// way and segment: two snapshots are equal when the projects are.
class Snapshot {
public:
    explicit Snapshot(const ProjectContent& project)
    {
        Text(project.name);
        Text(project.description);
        Points(project.waypoints);
        for (std::size_t r = 0; r < project.routes.size(); ++r) {
            const Route& route = *project.routes[r];
            Value(&route);
            Text(route.name);
            Text(route.comment);
            Value(route.colour);
            Points(route);
        }
        for (std::size_t t = 0; t < project.tracks.size(); ++t) {
            const Track& track = *project.tracks[t];
            Value(&track);
            Text(track.name);
            Text(track.comment);
            Value(track.colour);
            Value(track.visible);
            Value(track.lineType);
            Value(track.size());
            for (std::size_t s = 0; s < track.size(); ++s) {
                Value(track[s]);
                Points(*track[s]);
            }
        }
    }
    bool operator==(const Snapshot&) const = default;

private:
    template <class T>
    void Value(const T& value)
    {
        m_bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Text(const std::wstring& text)
    {
        Value(text.size());
        m_bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    }
    void Points(const Wpts& points)
    {
        Value(points.visible);
        Value(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Waypoint& p = *points[i];
            Text(p.name);
            Text(p.comment);
            for (double number : {p.lat, p.lon, p.elevation, p.temperature})
                Value(number);
            Value(p.time);
            for (std::int16_t number : {p.symbol, p.displayMode, p.heartRate, p.cadence, p.power})
                Value(number);
        }
    }

    std::string m_bytes;
};

MetaItem Target(ProjectContent& project, std::uint8_t kind)
{
    switch (kind % 7) {
    case 0: return MetaItem::Project(&project);
    case 1: return MetaItem::WaypointList(&project.waypoints);
    case 2: return MetaItem::RouteList(&project.routes);
    case 3: return MetaItem::TrackList(&project.tracks);
    case 4: return MetaItem::OfRoute(project.routes[0]);
    case 5: return MetaItem::OfTrack(project.tracks[0]);
    default: return MetaItem::TrackSegment((*project.tracks[0])[1], project.tracks[0]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::Input input(data, size);
    const std::uint8_t kind = input.Byte();
    const std::int64_t index = static_cast<std::int64_t>(input.Byte() % 7) - 2; // -2 to 4
    const std::uint8_t formats = input.Byte();
    const std::string bytes(input.Rest());

    // One document for the whole run, as in the program; each input starts
    // from a new document holding the start project.
    static Profile profile; // no store: the built-in settings
    static QuietDocUi ui;
    static CAppDoc doc(profile, ui);
    KV_FUZZ_CHECK(doc.OnNewDocument());
    ProjectContent& project = doc.GetProject();
    KV_FUZZ_CHECK(FilterGPX::ParseGpx(&project, StartProject.data(), StartProject.data() + StartProject.size()));
    const Snapshot before(project);

    ui.clipboard.data.clear();
    for (int format = 0; format < 6; ++format) {
        if (formats == 0 || (formats & (1u << format)) != 0)
            ui.clipboard.data[static_cast<ClipboardFormat>(format)] = bytes;
    }

    if (!doc.Paste(Target(project, kind), index)) {
        KV_FUZZ_CHECK(Snapshot(project) == before);
        return 0;
    }
    const Snapshot after(project);
    KV_FUZZ_CHECK(doc.GetCmdProcessor().Undo());
    KV_FUZZ_CHECK(Snapshot(project) == before);
    KV_FUZZ_CHECK(doc.GetCmdProcessor().Redo());
    KV_FUZZ_CHECK(Snapshot(project) == after);
    KV_FUZZ_CHECK(doc.GetCmdProcessor().Undo());
    return 0;
}
