/*
 * Loads a text file into nodes, ways and restrictions, one record per line, with the first word
 * choosing the kind. Lines of another kind are skipped, and a file that does not open yields an
 * empty topology.
 */
#pragma once

// The road topology of the routing town, as make_routing_town.py writes it
// beside the OSM source of tests/data/garmin/routing_town.img.

#include "support/TestSupport.h"

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvtest::router {

struct Topology {
    struct Point {
        double lat, lon;
    };
    struct Way {
        long id;
        bool oneway, toll, noBicycle, noFoot;
        std::vector<long> nodes;
    };
    struct Restriction {
        long from, via, to;
        bool exceptBicycle;
    };
    std::map<long, Point> nodes;
    std::vector<Way> ways;
    std::vector<Restriction> restrictions;

    // Searches in file order and returns the first match. The reference points into ways, so it
    // lasts only while that vector is unchanged.
    const Way& FindWay(long id) const
    {
        for (const Way& w : ways)
            if (w.id == id)
                return w;
        throw std::runtime_error("no way");
    }
};

inline Topology ReadTopology()
{
    Topology t;
    std::ifstream in(kvtest::TestDataPath("data/garmin/routing_town.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind;
        s >> kind;
        if (kind == "node") {
            long id;
            Topology::Point p;
            s >> id >> p.lat >> p.lon;
            t.nodes[id] = p;
        } else if (kind == "way") {
            Topology::Way w;
            // Read as numbers and then converted, so that any nonzero value counts as true;
            // extracting straight into a bool would fail on values other than 0 and 1.
            int a, b, c, d;
            s >> w.id >> a >> b >> c >> d;
            w.oneway = a, w.toll = b, w.noBicycle = c, w.noFoot = d;
            // The rest of the line is the node list: "way 7 1 0 0 1 10 11" gives a one-way road
            // closed to walkers, with nodes 10 and 11.
            for (long n; s >> n;)
                w.nodes.push_back(n);
            t.ways.push_back(w);
        } else if (kind == "restriction") {
            Topology::Restriction r;
            int e;
            s >> r.from >> r.via >> r.to >> e;
            r.exceptBicycle = e;
            t.restrictions.push_back(r);
        }
    }
    return t;
}

} // namespace kvtest::router
