#include "filters/osm/OsmXmlExport.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

void AppendNumber(std::string& out, long value) { out += std::to_string(value); }

// "%lf": six decimals, a point whatever the locale.
void AppendDegrees(std::string& out, double value)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, r.ptr);
}

// Nodes by position on a grid of cells twice the tolerance wide: the box of
// positions within the tolerance of a point touches at most two cells in
// each direction, so a lookup reads at most four cells however many nodes
// there are, and the answer does not depend on the order of insertion. The
// cells live in an open-addressing table and each holds a chain of its
// nodes, which keeps a lookup to a few reads of contiguous memory.
class NodeGrid {
public:
    explicit NodeGrid(std::size_t expected)
    {
        std::size_t size = 16;
        while (size < expected * 2)
            size *= 2;
        m_slots.assign(size, Slot{});
        m_nodes.reserve(expected);
    }

    // The lowest id of a node within SameSpot in both coordinates; 0 when none.
    long Find(double lat, double lon) const
    {
        const std::int64_t rows[2] = {Cell(lat - OsmXmlExport::SameSpot), Cell(lat + OsmXmlExport::SameSpot)};
        const std::int64_t cols[2] = {Cell(lon - OsmXmlExport::SameSpot), Cell(lon + OsmXmlExport::SameSpot)};
        long best = 0;
        for (int r = 0; r < 2; ++r) {
            if (r == 1 && rows[1] == rows[0])
                break;
            for (int c = 0; c < 2; ++c) {
                if (c == 1 && cols[1] == cols[0])
                    break;
                const Slot& slot = m_slots[Lookup(Key(rows[r], cols[c]))];
                for (std::int32_t i = slot.head; i >= 0; i = m_nodes[static_cast<std::size_t>(i)].next) {
                    const Node& node = m_nodes[static_cast<std::size_t>(i)];
                    if (std::fabs(node.lat - lat) < OsmXmlExport::SameSpot &&
                        std::fabs(node.lon - lon) < OsmXmlExport::SameSpot && (best == 0 || node.id < best))
                        best = node.id;
                }
            }
        }
        return best;
    }

    void Add(double lat, double lon, long id)
    {
        if ((m_used + 1) * 2 > m_slots.size())
            Grow();
        const std::uint64_t key = Key(Cell(lat), Cell(lon));
        Slot& slot = m_slots[Lookup(key)];
        if (slot.head < 0) {
            slot.key = key;
            ++m_used;
        }
        m_nodes.push_back(Node{lat, lon, id, slot.head});
        slot.head = static_cast<std::int32_t>(m_nodes.size() - 1);
    }

private:
    struct Node {
        double lat;
        double lon;
        long id;
        std::int32_t next; // the cell's node added before this one; -1: none
    };
    struct Slot {
        std::uint64_t key = 0;
        std::int32_t head = -1; // the cell's last node; -1: an empty slot
    };

    static std::int64_t Cell(double degrees)
    {
        const double cell = std::floor(degrees / (2 * OsmXmlExport::SameSpot));
        // Not a number or outside the globe: one shared cell at either edge.
        if (!(cell > -1e8 && cell < 1e8))
            return cell < 0 ? -100000000 : 100000000;
        return static_cast<std::int64_t>(cell);
    }
    static std::uint64_t Key(std::int64_t row, std::int64_t col)
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(row)) << 32) |
               static_cast<std::uint32_t>(col);
    }
    // The slot of the key, or the empty slot where it would go.
    std::size_t Lookup(std::uint64_t key) const
    {
        const std::size_t mask = m_slots.size() - 1;
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
        while (m_slots[i].head >= 0 && m_slots[i].key != key)
            i = (i + 1) & mask;
        return i;
    }
    void Grow()
    {
        std::vector<Slot> old(m_slots.size() * 2, Slot{});
        old.swap(m_slots);
        for (const Slot& slot : old) {
            if (slot.head >= 0)
                m_slots[Lookup(slot.key)] = slot;
        }
    }

    std::vector<Slot> m_slots;
    std::vector<Node> m_nodes;
    std::size_t m_used = 0;
};

void AppendNameTag(std::string& out, const std::wstring& name)
{
    if (name.empty())
        return;
    out += "   <tag k=\"name\" v=\"";
    out += OsmXmlExport::EncodeText(name);
    out += "\"/>\n";
}

void AppendProblem(std::wstring& problems, const wchar_t* kind, const std::wstring& name, const std::wstring& fault)
{
    problems += kind;
    problems += L" '";
    problems += name;
    problems += L"': Invalid tags: ";
    problems += fault;
    problems += L'\n';
}

// Why a comment's tags could not be read, with the text from where reading
// stopped (on one line, cut after some characters).
std::wstring TagFault(const wchar_t* why, const std::wstring& comment, std::size_t at)
{
    constexpr std::size_t Shown = 30;
    std::wstring text = comment.substr(at, Shown);
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n' || c == L'\t')
            c = L' ';
    if (comment.size() - at > Shown)
        text += L"...";
    return std::wstring(why) + L" at '" + text + L"'";
}

} // namespace

std::string OsmXmlExport::EncodeText(const std::wstring& text)
{
    return XmlTextCodec().Encode(WideToUtf8(WithoutNonXmlChars(text)));
}

bool OsmXmlExport::AppendCommentTags(const std::wstring& comment, std::string& out, std::wstring* fault)
{
    enum class Expect { Key, Colon, Value, Comma };
    Expect state = Expect::Key;
    std::wstring key;
    const auto fail = [&](const wchar_t* why, std::size_t at) {
        if (fault)
            *fault = TagFault(why, comment, at);
        return false;
    };
    for (std::size_t i = 0; i < comment.size(); ++i) {
        const wchar_t c = comment[i];
        if (c == L'\r' || c == L'\n' || c == L' ' || c == L'\t')
            continue;
        switch (state) {
        case Expect::Key:
        case Expect::Value: {
            const bool isKey = state == Expect::Key;
            if (c != L'"')
                return fail(isKey ? L"a key must begin with a double quote" : L"a value must begin with a double quote", i);
            const std::size_t close = comment.find(L'"', i + 1);
            if (close == std::wstring::npos)
                return fail(isKey ? L"the key has no closing double quote" : L"the value has no closing double quote", i);
            const std::wstring text = comment.substr(i + 1, close - i - 1);
            i = close;
            if (isKey) {
                key = text;
                state = Expect::Colon;
            } else {
                out += "   <tag k=\"";
                out += EncodeText(key);
                out += "\" v=\"";
                out += EncodeText(text);
                out += "\"/>\n";
                state = Expect::Comma;
            }
            break;
        }
        case Expect::Colon:
            if (c != L':')
                return fail(L"a colon must follow the key", i);
            state = Expect::Value;
            break;
        case Expect::Comma:
            if (c != L',')
                return fail(L"a comma must follow the value", i);
            state = Expect::Key;
            break;
        }
    }
    return true;
}

bool OsmXmlExport::Convert(const MetaItem& item, Result& result)
{
    result = Result();
    const ProjectContent* project = item.GetProject();
    if (project == nullptr)
        return false;

    std::size_t points = project->waypoints.size();
    for (const Track* track : project->tracks)
        points += track->CountPoints();
    std::string nodes;
    std::string ways;
    nodes.reserve(points * 56);
    ways.reserve(points * 22 + project->tracks.size() * 64);
    NodeGrid grid(points);
    long nextNode = FirstNodeId;
    long nextWay = FirstWayId;

    for (const Waypoint* point : project->waypoints) {
        const long id = nextNode++;
        grid.Add(point->lat, point->lon, id);
        nodes += "  <node id=\"";
        AppendNumber(nodes, id);
        nodes += "\" lat=\"";
        AppendDegrees(nodes, point->lat);
        nodes += "\" lon=\"";
        AppendDegrees(nodes, point->lon);
        nodes += "\">\n";
        AppendNameTag(nodes, point->name);
        std::wstring fault;
        if (!AppendCommentTags(point->comment, nodes, &fault))
            AppendProblem(result.problems, L"Waypoint", point->name, fault);
        nodes += "  </node>\n";
    }

    for (const Track* track : project->tracks) {
        ways += "  <way id=\"";
        AppendNumber(ways, nextWay++);
        ways += "\" visible=\"true\">\n";
        AppendNameTag(ways, track->name);
        std::wstring fault;
        if (!AppendCommentTags(track->comment, ways, &fault))
            AppendProblem(result.problems, L"Track", track->name, fault);
        // A point that shares the node of the point before it (a waypoint's
        // or its own) adds no reference: a way never holds a node twice in a
        // row, while one closed on its first node stays closed.
        long previous = 0;
        for (const TrkSeg* segment : *track) {
            for (const Waypoint* point : *segment) {
                long id = grid.Find(point->lat, point->lon);
                if (id == 0) {
                    id = nextNode++;
                    grid.Add(point->lat, point->lon, id);
                    nodes += "  <node id=\"";
                    AppendNumber(nodes, id);
                    nodes += "\" lat=\"";
                    AppendDegrees(nodes, point->lat);
                    nodes += "\" lon=\"";
                    AppendDegrees(nodes, point->lon);
                    nodes += "\"/>\n";
                }
                if (id == previous)
                    continue;
                previous = id;
                ways += "   <nd ref=\"";
                AppendNumber(ways, id);
                ways += "\"/>\n";
            }
        }
        ways += "  </way>\n";
    }

    result.document.reserve(nodes.size() + ways.size() + 128);
    result.document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    result.document += "<osm version=\"0.6\" generator=\"Korvalinde\">\n";
    result.document += nodes;
    result.document += ways;
    result.document += "</osm>\n";
    result.nodes = static_cast<int>(nextNode - FirstNodeId);
    result.ways = static_cast<int>(nextWay - FirstWayId);
    return true;
}

std::wstring OsmXmlExport::Report(const MetaItem& item, const Result& result, bool converted)
{
    if (!converted) {
        std::wstring name;
        item.GetDisplayName(name);
        return L"Fatal Error: Unable to convert '" + name + L"' - wrong map item type. A project type is expected";
    }
    return L"Korvalinde project to OpenStreetMap xml conversion:\nNodes: " + std::to_wstring(result.nodes) +
           L"\nWays:  " + std::to_wstring(result.ways) + L"\nProblem report:\n" +
           (result.problems.empty() ? std::wstring(L"no problems\n") : result.problems) + L"\n\n";
}
