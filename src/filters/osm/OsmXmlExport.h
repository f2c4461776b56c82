#pragma once

#include "geo/model/MetaItem.h"

#include <string>

// The project's waypoints and tracks as an OpenStreetMap XML 0.6 document:
// every waypoint a node (its name and the tags of its comment), every track a
// way over nodes made of its points. A track point within 2e-5 degrees in
// both coordinates of an earlier node (a waypoint's or a track point's) uses
// that node, the one with the lowest id when several are that close; every
// waypoint keeps a node of its own. A way never refers to one node twice in a
// row: a point on the node of the point before it adds no reference. Routes
// are not written.
//
// A comment carries tags as quoted pairs separated by commas, as in a JSON
// object without braces: "highway":"bus_stop", "shelter":"yes".
class OsmXmlExport {
public:
    struct Result {
        std::string document; // UTF-8; empty when the item is not the project
        int nodes = 0;
        int ways = 0;
        // One line per comment whose tags could not be read, with the reason
        // and the text where reading stopped.
        std::wstring problems;
    };

    // False (and the fatal-error report) for an item that is not the project.
    static bool Convert(const MetaItem& item, Result& result);

    // The conversion report shown under the document; lines end with LF.
    static std::wstring Report(const MetaItem& item, const Result& result, bool converted);

    // Writes the tag lines of a comment to out; false when the comment is
    // not a list of quoted pairs (the tags before the fault stay written),
    // and then, when asked, why and the text where reading stopped.
    static bool AppendCommentTags(const std::wstring& comment, std::string& out, std::wstring* fault = nullptr);

    // The text as XML character data: characters XML 1.0 does not allow are
    // left out, CR, LF, TAB, '&' and '"' become numeric references.
    static std::string EncodeText(const std::wstring& text);

    // The first node id and way id of a conversion.
    static constexpr long FirstNodeId = 1;
    static constexpr long FirstWayId = 1000000;
    // Positions closer than this in both coordinates (degrees) share a node.
    static constexpr double SameSpot = 2e-5;
};
