#include "filters/osm/OsmXmlExport.h"

#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"
#include "geo/model/Track.h"
#include "geo/model/Wpts.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

bool IsXmlChar(wchar_t c)
{
    const auto u = static_cast<std::uint32_t>(c);
    return u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) ||
           (u >= 0x10000 && u <= 0x10FFFF);
}

void AppendNumber(std::string& out, long value) { out += std::to_string(value); }

// "%lf": six decimals, a point whatever the locale.
void AppendDegrees(std::string& out, double value)
{
    char buffer[400];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    out.append(buffer, r.ptr);
}

// Nodes by position on a grid of SameSpot cells: a position is looked for in
// its cell and the eight around it, so a lookup costs the same however many
// nodes there are, and the answer does not depend on the order of insertion.
class NodeGrid {
public:
    // The lowest id of a node within SameSpot in both coordinates; 0 when none.
    long Find(double lat, double lon) const
    {
        const std::int64_t row = Cell(lat);
        const std::int64_t col = Cell(lon);
        long best = 0;
        for (std::int64_t r = row - 1; r <= row + 1; ++r) {
            for (std::int64_t c = col - 1; c <= col + 1; ++c) {
                const auto it = m_cells.find(Key(r, c));
                if (it == m_cells.end())
                    continue;
                for (const std::size_t index : it->second) {
                    const Node& node = m_nodes[index];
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
        m_cells[Key(Cell(lat), Cell(lon))].push_back(m_nodes.size());
        m_nodes.push_back(Node{lat, lon, id});
    }

private:
    struct Node {
        double lat;
        double lon;
        long id;
    };
    struct KeyHash {
        std::size_t operator()(std::uint64_t key) const { return std::hash<std::uint64_t>()(key * 0x9E3779B97F4A7C15ull); }
    };

    static std::int64_t Cell(double degrees)
    {
        const double cell = std::floor(degrees / OsmXmlExport::SameSpot);
        // Not a number or far outside the globe: one shared cell at the edge.
        if (!(cell > -1e12 && cell < 1e12))
            return cell < 0 ? -1000000000000LL : 1000000000000LL;
        return static_cast<std::int64_t>(cell);
    }
    static std::uint64_t Key(std::int64_t row, std::int64_t col)
    {
        return (static_cast<std::uint64_t>(row) << 32) ^ static_cast<std::uint64_t>(col);
    }

    std::unordered_map<std::uint64_t, std::vector<std::size_t>, KeyHash> m_cells;
    std::vector<Node> m_nodes;
};

void AppendNameTag(std::string& out, const std::wstring& name)
{
    if (name.empty())
        return;
    out += "   <tag k=\"name\" v=\"";
    out += OsmXmlExport::EncodeText(name);
    out += "\"/>\n";
}

void AppendProblem(std::wstring& problems, const wchar_t* kind, const std::wstring& name)
{
    problems += kind;
    problems += L" '";
    problems += name;
    problems += L"': Invalid tags\n";
}

} // namespace

std::string OsmXmlExport::EncodeText(const std::wstring& text)
{
    std::wstring allowed;
    allowed.reserve(text.size());
    for (const wchar_t c : text) {
        if (IsXmlChar(c))
            allowed += c;
    }
    return XmlTextCodec().Encode(WideToUtf8(allowed));
}

bool OsmXmlExport::AppendCommentTags(const std::wstring& comment, std::string& out)
{
    enum class Expect { Key, Colon, Value, Comma };
    Expect state = Expect::Key;
    std::wstring key;
    for (std::size_t i = 0; i < comment.size(); ++i) {
        const wchar_t c = comment[i];
        if (c == L'\r' || c == L'\n' || c == L' ' || c == L'\t')
            continue;
        switch (state) {
        case Expect::Key:
        case Expect::Value: {
            if (c != L'"')
                return false;
            const std::size_t close = comment.find(L'"', i + 1);
            if (close == std::wstring::npos)
                return false;
            const std::wstring text = comment.substr(i + 1, close - i - 1);
            i = close;
            if (state == Expect::Key) {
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
                return false;
            state = Expect::Value;
            break;
        case Expect::Comma:
            if (c != L',')
                return false;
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

    std::string nodes;
    std::string ways;
    NodeGrid grid;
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
        if (!AppendCommentTags(point->comment, nodes))
            AppendProblem(result.problems, L"Waypoint", point->name);
        nodes += "  </node>\n";
    }

    for (const Track* track : project->tracks) {
        ways += "  <way id=\"";
        AppendNumber(ways, nextWay++);
        ways += "\" visible=\"true\">\n";
        AppendNameTag(ways, track->name);
        if (!AppendCommentTags(track->comment, ways))
            AppendProblem(result.problems, L"Track", track->name);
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
