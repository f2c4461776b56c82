#include "filters/tcx/FilterTCX.h"

#include "filters/core/FilterNumber.h"
#include "filters/core/FilterTime.h"
#include "filters/core/XmlDocumentStart.h"
#include "geo/base/TextConvert.h"
#include "geo/base/WorldPosition.h"
#include "geo/base/XmlReader.h"
#include "geo/base/XmlScanner.h"
#include "geo/base/XmlUtf16.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/ProjectContent.h"

#include <boost/regex.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The reader walks the markup with the scanner and reads each small element
// (a track point, a lap's totals, a course point) as a small tree, so a long
// activity never becomes one large tree. Track points come in runs, read
// into one tree at a time.

namespace {

const XmlTextCodec Codec{};

// The raw text of the element's first text child; empty without one.
std::string_view TextOf(const XmlNode* element)
{
    if (!element)
        return {};
    for (const XmlNode* child : element->children) {
        if (child->IsText())
            return child->Text();
    }
    return {};
}

// The decoded value of the attribute; empty when it is missing.
std::string AttributeValue(std::string_view attributes, std::string_view name)
{
    XmlAttributeSplitter pairs(attributes);
    std::string_view attributeName;
    std::string_view raw;
    std::string value;
    while (pairs.Next(attributeName, raw)) {
        if (attributeName == name)
            value = Codec.Decode(raw);
    }
    return value;
}

// Converts element text to system text: references and CDATA decoded, then
// from UTF-8 or from the ANSI code page.
class TextDecoder {
public:
    explicit TextDecoder(bool ansi) : ansi_(ansi) {}

    std::wstring operator()(std::string_view raw) const
    {
        if (ansi_)
            return Utf8ToWide(Codec.Decode(WideToUtf8(AnsiToWideString(raw))));
        if (raw.find_first_of("&<") == std::string_view::npos)
            return Utf8ToWide(raw);
        return Utf8ToWide(Codec.Decode(raw));
    }

private:
    bool ansi_;
};

// A position's two coordinates: both must be numbers within the world.
bool ReadPosition(const XmlNode& position, Waypoint& point)
{
    const XmlNode* latitude = nullptr;
    const XmlNode* longitude = nullptr;
    for (const XmlNode* child : position.children) {
        if (!child->IsElement())
            continue;
        if (!latitude && child->Name() == "LatitudeDegrees")
            latitude = child;
        else if (!longitude && child->Name() == "LongitudeDegrees")
            longitude = child;
    }
    double lat = 0.0;
    double lon = 0.0;
    if (!ScanLeadingDouble(TextOf(latitude), lat) || !ScanLeadingDouble(TextOf(longitude), lon))
        return false;
    if (!IsWorldPosition(lat, lon))
        return false;
    point.lat = lat;
    point.lon = lon;
    return true;
}

// A track point that has a Position.
bool ReadTrackpoint(const XmlNode& trackpoint, Waypoint& point)
{
    const XmlNode* time = nullptr;
    const XmlNode* position = nullptr;
    const XmlNode* altitude = nullptr;
    const XmlNode* heartRate = nullptr;
    const XmlNode* cadence = nullptr;
    const XmlNode* extensions = nullptr;
    auto firstOf = [](const XmlNode*& found, const XmlNode* child) {
        if (!found)
            found = child;
    };
    for (const XmlNode* child : trackpoint.children) {
        if (!child->IsElement())
            continue;
        const std::string_view name = child->Name();
        if (name == "Time")
            firstOf(time, child);
        else if (name == "Position")
            firstOf(position, child);
        else if (name == "AltitudeMeters")
            firstOf(altitude, child);
        else if (name == "HeartRateBpm")
            firstOf(heartRate, child);
        else if (name == "Cadence")
            firstOf(cadence, child);
        else if (name == "Extensions")
            firstOf(extensions, child);
    }
    point.time = ParseIso8601Time(TextOf(time));
    if (!position || !ReadPosition(*position, point))
        return false;
    const std::string_view altitudeText = TextOf(altitude);
    if (!altitudeText.empty()) {
        if (!ScanLeadingDouble(altitudeText, point.elevation))
            return false;
    } else {
        point.elevation = NoValue;
    }
    if (heartRate) {
        // Written directly, or (after the published schema) in a Value child.
        int bpm = heartRate->GetInt(0);
        if (bpm < 1 || bpm > 255)
            bpm = heartRate->GetChildInt("Value", 0);
        if (bpm >= 1 && bpm <= 255)
            point.heartRate = static_cast<std::int16_t>(bpm);
    }
    const int rpm = cadence ? cadence->GetInt(-1) : -1;
    if (rpm >= 0 && rpm <= 254)
        point.cadence = static_cast<std::int16_t>(rpm);
    if (extensions) {
        const XmlNode* watts = extensions->FindPath("TPX/Watts", true);
        const int power = watts ? watts->GetInt(-1) : -1;
        if (power >= 0 && power <= 65535)
            point.power = static_cast<std::int16_t>(static_cast<std::uint16_t>(power));
    }
    return true;
}

// What the activities of one kind (plain, first sport, next sports) give.
struct Activities {
    SmartArray<Track> tracks;
    Wpts laps;
};

class TcxReader {
public:
    TcxReader(XmlScanner& scanner, const TextDecoder& text, const XmlReadPosition& readTo)
        : scanner_(scanner), text_(text), readTo_(readTo)
    {
    }

    // The children of the root, whose start tag was just read.
    bool ReadRoot()
    {
        bool authorSeen = false;
        bool activitiesSeen = false;
        bool coursesSeen = false;
        return Children([&](const XmlScanner::Event& event) {
            if (event.name == "Author" && !authorSeen) {
                authorSeen = true;
                const XmlNode* author = Small(event);
                if (!author)
                    return false;
                if (const std::string_view name = TextOf(author->GetChild("Name")); !name.empty())
                    authorName = text_(name);
                return true;
            }
            if (event.name == "Activities" && !activitiesSeen) {
                activitiesSeen = true;
                return ReadActivities(event);
            }
            if (event.name == "Courses" && !coursesSeen) {
                coursesSeen = true;
                return ReadCourses(event);
            }
            return Skip(event);
        });
    }

    // Moves what was read into the content, in the content's order.
    void MoveTo(ProjectContent& content)
    {
        if (!authorName.empty())
            content.name = std::move(authorName);
        for (Activities* kind : {&plain_, &firstSport_, &nextSports_}) {
            content.tracks.MoveAllFrom(kind->tracks);
            content.waypoints.MoveAllFrom(kind->laps);
        }
        content.tracks.MoveAllFrom(courseTracks_);
        content.waypoints.MoveAllFrom(coursePoints_);
    }

    std::wstring authorName;

private:
    // Hands every child element of the element just opened (by its start
    // event) to visit, which must read or skip it; up to the end tag.
    template <class Visit>
    bool Children(const XmlScanner::Event& open, Visit&& visit)
    {
        return open.selfClosing || Children(visit);
    }
    template <class Visit>
    bool Children(Visit&& visit)
    {
        for (;;) {
            const XmlScanner::Event event = scanner_.Next();
            switch (event.kind) {
            case XmlScanner::Error:
            case XmlScanner::Finished:
                return false;
            case XmlScanner::EndTag:
                return true;
            case XmlScanner::Text:
                break;
            case XmlScanner::StartTag:
                if (!visit(event))
                    return false;
                break;
            }
        }
    }

    bool Skip(const XmlScanner::Event& event)
    {
        const char* end = event.end;
        if (event.selfClosing)
            return true;
        if (!scanner_.SkipElement(end))
            return false;
        Tell(end);
        return true;
    }

    // Tells how far the reading has come, so that the file can be let go
    // behind it.
    void Tell(const char* position) const
    {
        if (readTo_)
            readTo_(position);
    }

    // The element as a small tree (valid until the next one is read); null
    // when it is not well-formed.
    const XmlNode* Small(const XmlScanner::Event& event)
    {
        const char* end = event.end;
        if (!event.selfClosing && !scanner_.SkipElement(end))
            return nullptr;
        XmlParseResult result;
        if (!parseXmlTree(result, tree_, event.begin, end) || tree_.children.empty())
            return nullptr;
        return tree_.children[0];
    }

    bool ReadActivities(const XmlScanner::Event& open)
    {
        bool sessionSeen = false;
        return Children(open, [&](const XmlScanner::Event& event) {
            if (event.name == "Activity")
                return ReadActivity(event, plain_);
            if (event.name == "MultiSportSession" && !sessionSeen) {
                sessionSeen = true;
                return ReadSession(event);
            }
            return Skip(event);
        });
    }

    bool ReadSession(const XmlScanner::Event& open)
    {
        bool firstSeen = false;
        return Children(open, [&](const XmlScanner::Event& event) {
            Activities* kind = nullptr;
            if (event.name == "FirstSport" && !firstSeen) {
                firstSeen = true;
                kind = &firstSport_;
            } else if (event.name == "NextSport") {
                kind = &nextSports_;
            }
            if (!kind)
                return Skip(event);
            return Children(event, [&](const XmlScanner::Event& child) {
                return child.name == "Activity" ? ReadActivity(child, *kind) : Skip(child);
            });
        });
    }

    bool ReadActivity(const XmlScanner::Event& open, Activities& out)
    {
        const std::wstring sport = text_(AttributeValue(open.attributes, "Sport"));
        std::wstring id;
        bool idSeen = false;
        auto track = std::make_unique<Track>();
        struct LapMark {
            std::unique_ptr<Waypoint> point;
            std::wstring note;
        };
        std::vector<LapMark> marks;
        unsigned lapNumber = 0;
        const bool read = Children(open, [&](const XmlScanner::Event& event) {
            if (event.name == "Id" && !idSeen) {
                idSeen = true;
                const XmlNode* element = Small(event);
                if (!element)
                    return false;
                id = text_(TextOf(element));
                return true;
            }
            if (event.name != "Lap")
                return Skip(event);
            ++lapNumber;  // used up also by a lap without positions
            auto segment = std::make_unique<TrkSeg>();
            std::wstring note;
            if (!ReadLap(event, *segment, note))
                return false;
            if (!segment->empty()) {
                auto mark = std::make_unique<Waypoint>();
                wchar_t name[32];
                std::swprintf(name, 32, L"Lap %03u", lapNumber);
                mark->name = name;
                const Waypoint& first = *(*segment)[0];
                mark->lat = first.lat;
                mark->lon = first.lon;
                mark->elevation = first.elevation;
                mark->time = first.time;
                marks.push_back({std::move(mark), std::move(note)});
            }
            track->Append(std::move(segment));  // empty ones too
            return true;
        });
        if (!read)
            return false;
        if (!id.empty() && !sport.empty())
            track->name = id + L" " + sport;
        else
            track->name = id.empty() ? sport : id;
        // The comment is the activity's Id, then the lap's notes.
        for (LapMark& mark : marks) {
            mark.point->comment = id;
            if (!mark.note.empty()) {
                if (!id.empty())
                    mark.point->comment += L'\n';
                mark.point->comment += mark.note;
            }
            out.laps.Append(std::move(mark.point));
        }
        out.tracks.Append(std::move(track));
        return true;
    }

    bool ReadLap(const XmlScanner::Event& open, TrkSeg& segment, std::wstring& note)
    {
        bool totalSeen = false;
        bool distanceSeen = false;
        double total = -1.0;
        double distance = -1.0;
        auto readValue = [&](const XmlScanner::Event& event, double& value) {
            const XmlNode* element = Small(event);
            if (!element)
                return false;
            if (!ScanLeadingDouble(TextOf(element), value))
                value = -1.0;
            return true;
        };
        const bool read = Children(open, [&](const XmlScanner::Event& event) {
            if (event.name == "TotalTimeSeconds" && !totalSeen) {
                totalSeen = true;
                return readValue(event, total);
            }
            if (event.name == "DistanceMeters" && !distanceSeen) {
                distanceSeen = true;
                return readValue(event, distance);
            }
            if (event.name == "Track")
                return ReadTrack(event, segment);
            return Skip(event);
        });
        if (total >= 0.0)
            AppendDurationNote(note, total, L"TotalTime");
        if (distance >= 0.0)
            AppendDistanceNote(note, distance);
        return read;
    }

    // The positioned track points of the last parsed tree, appended to the segment.
    bool TakeTrackpoints(TrkSeg& segment)
    {
        for (const XmlNode* child : tree_.children) {
            if (!child->IsElement() || child->Name() != "Trackpoint" || !child->GetChild("Position"))
                continue;
            auto point = std::make_unique<Waypoint>();
            if (!ReadTrackpoint(*child, *point))
                return false;
            segment.Append(std::move(point));
        }
        return true;
    }

    // The end of a run of track points that starts at begin: past the first
    // "</Trackpoint>" that reaches the run limit, else past the last one
    // before end; null when there is none.
    static const char* FindRunEnd(const char* begin, const char* end)
    {
        static constexpr std::string_view Close = "</Trackpoint>";
        if (static_cast<std::size_t>(end - begin) > RunLimit) {
            if (const char* hit = XmlScanner::FindText(begin + (RunLimit - Close.size()), end, Close))
                return hit + Close.size();
        }
        const char* last = XmlScanner::FindLastText(begin, end, Close);
        return last ? last + Close.size() : nullptr;
    }

    // The positioned track points of a Track element, appended to the segment.
    bool ReadTrack(const XmlScanner::Event& open, TrkSeg& segment)
    {
        if (open.selfClosing)
            return true;

        // Runs of points go to the tree reader directly. A run that parses
        // ends after whole sibling nodes: a cut inside a comment, a CDATA
        // section, a tag or a nested element would not parse, nor would text
        // between the points. A run that reaches past the track's end tag
        // fails there, and what lies before that tag is read on its own.
        // Whatever does not parse is walked by the scanner below.
        static constexpr std::string_view TrackEnd = "</Track>";
        static constexpr std::size_t NearEnd = 4096;
        for (;;) {
            const char* runBegin = scanner_.GetPosition();
            // A short track ends close by: its run stops there.
            const char* end = scanner_.GetEnd();
            if (static_cast<std::size_t>(end - runBegin) > NearEnd) {
                if (const char* close = XmlScanner::FindText(runBegin, runBegin + NearEnd, TrackEnd))
                    end = close;
            }
            const char* runEnd = FindRunEnd(runBegin, end);
            if (!runEnd)
                break;
            XmlParseResult result;
            if (!parseXmlTree(result, tree_, runBegin, runEnd)) {
                const char* stop = result.position;
                if (result.error == XmlErrorMismatchedTag && stop && XmlScanner::StartsWith(stop, runEnd, TrackEnd) &&
                    parseXmlTree(result, tree_, runBegin, stop)) {
                    if (!TakeTrackpoints(segment))
                        return false;
                    scanner_.SetPosition(stop);
                }
                break;
            }
            if (!TakeTrackpoints(segment))
                return false;
            scanner_.SetPosition(runEnd);
            Tell(runEnd);
        }

        const char* runBegin = nullptr;
        const char* runEnd = nullptr;
        auto flush = [&] {
            if (!runBegin)
                return true;
            XmlParseResult result;
            const bool parsed = parseXmlTree(result, tree_, runBegin, runEnd);
            if (parsed)
                Tell(runEnd);
            runBegin = runEnd = nullptr;
            return parsed && TakeTrackpoints(segment);
        };
        for (;;) {
            const XmlScanner::Event event = scanner_.Next();
            switch (event.kind) {
            case XmlScanner::Error:
            case XmlScanner::Finished:
                return false;
            case XmlScanner::EndTag:
                return flush();
            case XmlScanner::Text:
                if (!flush())
                    return false;
                break;
            case XmlScanner::StartTag: {
                if (event.name != "Trackpoint") {
                    if (!flush() || !Skip(event))
                        return false;
                    break;
                }
                const char* end = event.end;
                if (!event.selfClosing && !scanner_.SkipElement(end))
                    return false;
                if (!runBegin)
                    runBegin = event.begin;
                runEnd = end;
                if (static_cast<std::size_t>(runEnd - runBegin) >= RunLimit && !flush())
                    return false;
                break;
            }
            }
        }
    }

    bool ReadCourses(const XmlScanner::Event& open)
    {
        return Children(open, [&](const XmlScanner::Event& event) {
            return event.name == "Course" ? ReadCourse(event) : Skip(event);
        });
    }

    bool ReadCourse(const XmlScanner::Event& open)
    {
        auto track = std::make_unique<Track>();
        auto segment = std::make_unique<TrkSeg>();
        Wpts points;
        bool nameSeen = false;
        const bool read = Children(open, [&](const XmlScanner::Event& event) {
            if (event.name == "Name" && !nameSeen) {
                nameSeen = true;
                const XmlNode* element = Small(event);
                if (!element)
                    return false;
                track->name = text_(TextOf(element));
                return true;
            }
            if (event.name == "Track")
                return ReadTrack(event, *segment);
            if (event.name == "CoursePoint") {
                const XmlNode* element = Small(event);
                auto point = std::make_unique<Waypoint>();
                if (!element || !ReadCoursePoint(*element, *point))
                    return false;
                points.Append(std::move(point));
                return true;
            }
            return Skip(event);
        });
        if (!read)
            return false;
        track->Append(std::move(segment));
        courseTracks_.Append(std::move(track));
        coursePoints_.MoveAllFrom(points);
        return true;
    }

    bool ReadCoursePoint(const XmlNode& element, Waypoint& point)
    {
        if (const std::string_view name = TextOf(element.GetChild("Name")); !name.empty())
            point.name = text_(name);
        if (const std::string_view type = TextOf(element.GetChild("PointType")); !type.empty())
            point.comment = text_(type);
        if (const std::string_view notes = TextOf(element.GetChild("Notes")); !notes.empty()) {
            if (!point.comment.empty())
                point.comment += L'\n';
            point.comment += text_(notes);
        }
        const XmlNode* position = element.GetChild("Position");
        if (!position || !ReadPosition(*position, point))
            return false;
        point.time = ParseIso8601Time(TextOf(element.GetChild("Time")));
        // The height, when it is a number; one that is not leaves the point
        // without a height, and the course is read all the same.
        double altitude = 0.0;
        if (ScanLeadingDouble(TextOf(element.GetChild("AltitudeMeters")), altitude))
            point.elevation = altitude;
        return true;
    }

    // Track points are read in runs of about this many bytes.
    static constexpr std::size_t RunLimit = 128 * 1024;

    XmlScanner& scanner_;
    const TextDecoder& text_;
    const XmlReadPosition& readTo_;
    XmlNode tree_;  // the small tree of the element or run being read
    Activities plain_;
    Activities firstSport_;
    Activities nextSports_;
    SmartArray<Track> courseTracks_;
    Wpts coursePoints_;
};

} // namespace

bool FilterTCX::ParseTcx(ProjectContent* content, const char* begin, const char* end)
{
    return ParseTcx(content, begin, end, XmlReadPosition());
}

bool FilterTCX::ParseTcx(ProjectContent* content, const char* begin, const char* end, const XmlReadPosition& readTo)
{
    if (!content || !begin || !end || end < begin)
        return false;
    std::string utf8;
    const TextDecoder text(StartXmlDocument(begin, end, utf8));

    // The root is the first top-level TrainingCenterDatabase element; the
    // whole document must be well-formed all the same.
    XmlScanner scanner(begin, end);
    TcxReader reader(scanner, text, readTo);
    bool rootSeen = false;
    for (;;) {
        const XmlScanner::Event event = scanner.Next();
        if (event.kind == XmlScanner::Error)
            return false;
        if (event.kind == XmlScanner::Finished)
            break;
        if (event.kind != XmlScanner::StartTag || event.depth != 0 || rootSeen ||
            event.name != "TrainingCenterDatabase")
            continue;
        rootSeen = true;
        if (AttributeValue(event.attributes, "xmlns").find("/v2") == std::string::npos)
            return false;
        if (!event.selfClosing && !reader.ReadRoot())
            return false;
    }
    if (!rootSeen)
        return false;
    reader.MoveTo(*content);
    return true;
}
