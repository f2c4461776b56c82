// Seeded random projects run through random sequences of project-changing
// commands: undoing the whole sequence gives back the original project field
// for field, redoing it gives back the state after the sequence, and a command
// that fails leaves the project as it was.

#include "support/app/core/StructureFixtures.h"

#include "app/core/CmdElevation.h"
#include "app/core/CmdProcessor.h"
#include "app/core/CmdMacro.h"
#include "app/core/CmdRenamePoints.h"
#include "app/core/CmdSetItem.h"
#include "app/core/CmdSetItems.h"
#include "app/core/CmdSetTimestamps.h"
#include "app/core/CmdSimplify.h"
#include "app/core/CmdSplitConvert.h"
#include "app/core/CmdStructural.h"
#include "app/core/CmdTimeStampOffset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace kvtest;

namespace {

// Gives the bit pattern of a double as a decimal number, so that two dumps match only where the
// doubles are identical. Printing the value itself would round it to the stream's precision and
// hide small differences; comparing with == would take 0.0 and -0.0 as equal and a NaN as
// different from itself.
std::string Bits(double value)
{
    std::uint64_t bits = 0;
    // Copying the bytes is the defined way to read a double's representation; a cast of the
    // pointer would break the aliasing rules.
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits);
}

// Writes one point as one line. The '|' between name, comment and symbol keeps neighbouring texts
// apart: name "ab" with no comment gives "ab|", name "a" with comment "b" gives "a|b". A field
// added to Waypoint has to be added here as well, or the sequence test will not notice when undo
// loses it.
void DumpPoint(std::ostringstream& out, const Waypoint& p)
{
    out << "  " << Bits(p.lat) << ' ' << Bits(p.lon) << ' ' << Bits(p.elevation) << ' ' << p.time << ' '
        << Bits(p.temperature) << ' ' << Narrow(std::wstring(p.name)) << '|' << Narrow(std::wstring(p.comment))
        << '|' << p.symbol << ' ' << p.displayMode << ' ' << p.heartRate << ' ' << p.cadence << ' ' << p.power
        << '\n';
}

void DumpPoints(std::ostringstream& out, const Wpts& points)
{
    // The size comes before the points, so a point that moved across a container border changes
    // the dump even when the order of all points stays the same: segments of 2 and 1 points differ
    // from segments of 1 and 2.
    out << " points " << points.size() << " visible " << int(points.visible) << '\n';
    for (const Waypoint* p : points)
        DumpPoint(out, *p);
}

// Every field of every element, doubles bit for bit.
std::string Dump(const ProjectContent& project)
{
    std::ostringstream out;
    out << "project " << Narrow(project.name) << '|' << Narrow(project.description) << "\nwaypoints";
    DumpPoints(out, project.waypoints);
    for (const Route* r : project.routes) {
        out << "route " << Narrow(r->name) << '|' << Narrow(r->comment) << '|' << r->colour;
        DumpPoints(out, *r);
    }
    for (const Track* t : project.tracks) {
        out << "track " << Narrow(t->name) << '|' << Narrow(t->comment) << '|' << t->colour << ' '
            << int(t->visible) << ' ' << t->lineType << " segments " << t->size() << '\n';
        for (const TrkSeg* s : *t) {
            out << " segment";
            DumpPoints(out, *s);
        }
    }
    return out.str();
}

// Adds up the points of the waypoint list, the routes and the tracks. Moving points from one
// container to another leaves the sum alone, which is what the test checks for commands that set
// "conserves".
std::uint64_t CountAll(const ProjectContent& project)
{
    std::uint64_t n = project.waypoints.size();
    for (const Route* r : project.routes)
        n += r->size();
    for (const Track* t : project.tracks)
        n += t->CountPoints();
    return n;
}

// Draws the random project and the random commands from one generator, so each draw depends on all
// draws before it: adding or removing a single one changes everything that follows for the same
// seed. A seed repeats its run within one build. Another compiler or standard library may give a
// different run, since C++ leaves open both how the distribution maps numbers and in which order
// function arguments are evaluated.
class Sequence {
public:
    explicit Sequence(unsigned seed) : m_rng(seed) {}

    // Both ends are included, and lo must not be greater than hi. Callers that pick an element
    // therefore pass size - 1 and first make sure that the container is not empty.
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_rng); }
    // The draw is one of 0 to 99, so Chance(40) is true for 0 to 39, Chance(0) would never be true
    // and Chance(100) would always be.
    bool Chance(int percent) { return Uniform(0, 99) < percent; }

    // Fields that lose their draw keep the default of a new Waypoint, so the commands meet points
    // with and without elevation, time, name and the rest.
    std::unique_ptr<Waypoint> RandomPoint(int number)
    {
        auto p = std::make_unique<Waypoint>();
        p->lat = 47.0 + Uniform(0, 100000) * 1e-6;
        p->lon = 8.0 + Uniform(0, 100000) * 1e-6;
        if (Chance(60))
            p->elevation = Uniform(200, 2000) + 0.5;
        // Times rise with the number: point 3 gets 1700000030 to 1700000035, point 4 at least
        // 1700000040. The random part stays below the step of 10, so it cannot change the order.
        if (Chance(60))
            p->time = 1700000000 + number * 10 + Uniform(0, 5);
        if (Chance(60))
            p->name = L"P" + std::to_wstring(number);
        if (Chance(20))
            p->comment = L"c" + std::to_wstring(number);
        if (Chance(20))
            p->heartRate = static_cast<std::int16_t>(Uniform(60, 180));
        if (Chance(20))
            p->temperature = Uniform(-5, 30);
        if (Chance(20))
            p->symbol = static_cast<std::int16_t>(Uniform(0, 20));
        return p;
    }

    // The number runs on across all containers, so no two points of a built project share a
    // generated name, and a mixed-up point shows in the dump.
    void Fill(Wpts& list, int count)
    {
        for (int i = 0; i < count; ++i)
            list.Append(RandomPoint(m_number++));
    }

    void Build(ProjectContent& project)
    {
        Fill(project.waypoints, Uniform(0, 8));
        // The count is drawn once, in the loop's initialisation, and then counted down: a draw of
        // 3 gives the routes R3, R2 and R1 in this order.
        for (int r = Uniform(0, 4); r > 0; --r) {
            auto route = std::make_unique<Route>();
            route->name = L"R" + std::to_wstring(r);
            route->colour = static_cast<COLORREF>(Uniform(0, 0xffffff));
            // One route in four gets no point or a single one, the others 2 to 12, so that the
            // commands also meet containers too small to split, merge or thin out in the usual
            // way.
            Fill(*route, Uniform(0, 3) == 0 ? Uniform(0, 1) : Uniform(2, 12));
            project.routes.Append(std::move(route));
        }
        for (int t = Uniform(0, 4); t > 0; --t) {
            auto track = std::make_unique<Track>();
            track->name = L"T" + std::to_wstring(t);
            track->lineType = Uniform(0, 2);
            // Zero is a possible draw, so a track may have no segment at all.
            for (int s = Uniform(0, 4); s > 0; --s) {
                auto segment = std::make_unique<TrkSeg>();
                Fill(*segment, Uniform(0, 3) == 0 ? Uniform(0, 1) : Uniform(2, 12));
                track->Append(std::move(segment));
            }
            project.tracks.Append(std::move(track));
        }
    }

    // Takes each index below count with a chance of 40 percent. The set may come out empty, and
    // with a count of 0 it can only hold an index past the end.
    IndexSet RandomSet(std::size_t count)
    {
        IndexSet set;
        for (std::size_t i = 0; i < count; ++i) {
            if (Chance(40))
                set.insert(static_cast<IndexSet::Index>(i));
        }
        // Now and then indices past the end: a selection a command removed,
        // one just past the last child or one far beyond it. Such a set does
        // not lie inside its container, and the command must refuse it.
        if (Chance(12)) {
            const auto past = static_cast<IndexSet::Index>(count);
            // With a count of 5, the first branch adds 5, 6 or 7 and the second one 105 to 100005.
            set.insert(Chance(50) ? past + static_cast<IndexSet::Index>(Uniform(0, 2))
                                  : past + static_cast<IndexSet::Index>(Uniform(100, 100000)));
            // The mark stays until TakeOutside() reads and clears it, so one such set is enough to
            // mark a command built from several.
            m_outside = true;
        }
        return set;
    }

    // Whether a set made since the last call ran past its container's end.
    bool TakeOutside() { return std::exchange(m_outside, false); }

    // A point container of the project: the waypoint list, a route or a segment.
    MetaItem RandomPoints(ProjectContent& project)
    {
        // The waypoint list is in the choice even when it is empty, so there is at least one item
        // to draw from and the upper bound below cannot become -1.
        std::vector<MetaItem> items{MetaItem::WaypointList(&project.waypoints)};
        for (Route* r : project.routes)
            items.push_back(MetaItem::OfRoute(r));
        for (Track* t : project.tracks) {
            for (TrkSeg* s : *t)
                items.push_back(MetaItem::TrackSegment(s, t));
        }
        return items[static_cast<std::size_t>(Uniform(0, static_cast<int>(items.size()) - 1))];
    }

    // Any element with children.
    MetaItem RandomContainer(ProjectContent& project)
    {
        const int kind = Uniform(0, 3);
        if (kind == 0)
            return MetaItem::RouteList(&project.routes);
        if (kind == 1)
            return MetaItem::TrackList(&project.tracks);
        // With no track in the project this choice falls through to the point containers, as kind
        // 3 does.
        if (kind == 2 && !project.tracks.empty())
            return MetaItem::OfTrack(project.tracks[static_cast<std::size_t>(
                Uniform(0, static_cast<int>(project.tracks.size()) - 1))]);
        return RandomPoints(project);
    }

    // A command on the project as it is now; conserves: it promises to keep the
    // number of points; what: a line for the failure message.
    std::unique_ptr<Cmd> RandomCommand(ProjectContent& project, bool& conserves, std::string& what)
    {
        // Cases that do not set this leave the count unchecked, because their commands may add or
        // remove points.
        conserves = false;
        const MetaItem routes = MetaItem::RouteList(&project.routes);
        const MetaItem tracks = MetaItem::TrackList(&project.tracks);
        // The numbers 14 and 17 have no case of their own and reach the default, so reordering is
        // drawn twice as often as each other command.
        switch (Uniform(0, 17)) {
        case 0: {
            const bool onRoutes = Chance(50);
            const MetaItem list = onRoutes ? routes : tracks;
            const auto n = static_cast<int>(list.GetChildCount());
            // The index may equal the number of children and so name no child. A command may fail
            // on that, but it then has to leave the project as it was.
            const auto index = static_cast<std::uint64_t>(Uniform(0, n));
            const auto maxPoints = static_cast<std::uint64_t>(Uniform(0, 6));
            const int remove = Uniform(0, 1);
            conserves = remove != 0;
            what = "split " + std::to_string(onRoutes) + " " + std::to_string(index) + " " +
                   std::to_string(maxPoints) + " " + std::to_string(remove);
            return std::make_unique<CmdMultiSplitItem>(L"Split", nullptr, list, index, maxPoints, remove);
        }
        case 1: {
            // Routes to tracks or tracks to routes, or points to a way.
            const bool toTracks = Chance(50);
            const MetaItem target = toTracks ? tracks : routes;
            MetaItem source = toTracks ? routes : tracks;
            if (Chance(40))
                source = RandomPoints(project);
            const bool remove = Chance(50);
            // Only points taken from a single container and removed there are held to the count.
            // Without removal the originals stay beside their copies, and for whole routes or
            // tracks no promise is made.
            conserves = remove && source.kind != MetaItemKind::RouteList && source.kind != MetaItemKind::TrackList;
            what = "convert " + std::to_string(static_cast<int>(source.kind)) + " remove " + std::to_string(remove);
            return std::make_unique<CmdConvert>(L"Convert", nullptr, target, source,
                                                RandomSet(source.GetChildCount()), remove);
        }
        case 2: {
            MetaItem container = Chance(40) ? routes : tracks;
            // A single track replaces either list here, so that its segments are the children to
            // merge. With tracks present, about 40 percent of the merges go to one track, 24 to
            // the routes and 36 to the tracks.
            if (Chance(40) && !project.tracks.empty())
                container = MetaItem::OfTrack(project.tracks[static_cast<std::size_t>(
                    Uniform(0, static_cast<int>(project.tracks.size()) - 1))]);
            conserves = true;
            what = "merge " + std::to_string(static_cast<int>(container.kind));
            return std::make_unique<CmdMergeItems>(L"Merge", nullptr, container,
                                                   RandomSet(container.GetChildCount()));
        }
        case 3: {
            const MetaItem item = RandomContainer(project);
            conserves = true;
            what = "invert " + std::to_string(static_cast<int>(item.kind));
            return std::make_unique<CmdInvertOrder>(L"Invert", nullptr, item);
        }
        case 4: {
            // A route or a track.
            MetaItem item = RandomPoints(project);
            // A segment is exchanged for the track that holds it; a route or the waypoint list
            // goes on as drawn.
            if (item.kind == MetaItemKind::TrackSegment)
                item = MetaItem::OfTrack(item.parent);
            what = "simplify";
            // The two calls differ in the type of the last argument: a double from 0.0 to 3000.0
            // here, an unsigned 64-bit integer from 0 to 8 below. Uniform() returns an int, which
            // is neither, hence the multiplication and the cast.
            if (Chance(50))
                return std::make_unique<CmdSimplify>(L"Simplify", nullptr, item, Uniform(0, 3000) * 1.0);
            return std::make_unique<CmdSimplify>(L"Simplify", nullptr, item,
                                                 static_cast<std::uint64_t>(Uniform(0, 8)));
        }
        case 5: {
            // For a track the set below picks segments, for a point container it picks points.
            const MetaItem item = Chance(30) && !project.tracks.empty()
                                      ? MetaItem::OfTrack(project.tracks[0])
                                      : RandomPoints(project);
            conserves = true;
            what = "clear elevation";
            return std::make_unique<CmdClearElevation>(L"Clear", nullptr, item, RandomSet(item.GetChildCount()));
        }
        case 6: {
            const MetaItem item = Chance(30) && !project.tracks.empty()
                                      ? MetaItem::OfTrack(project.tracks[0])
                                      : RandomPoints(project);
            conserves = true;
            what = "time offset";
            return std::make_unique<CmdTimeStampOffset>(L"Offset", nullptr, item, RandomSet(item.GetChildCount()),
                                                        Uniform(-3600, 3600));
        }
        case 7: {
            MetaItem item = RandomPoints(project);
            if (Chance(30) && !project.tracks.empty())
                item = MetaItem::OfTrack(project.tracks[0]);
            conserves = true;
            what = "set timestamps";
            return std::make_unique<CmdSetTimestamps>(L"Times", nullptr, 1600000000 + Uniform(0, 1000),
                                                      Uniform(0, 20) * 0.5, item);
        }
        case 8: {
            RenamingScheme scheme;
            scheme.namePattern = L"N%d";
            scheme.commentPattern = L"C";
            // Starts at 1 because without any switch the command has nothing to do.
            scheme.switches = static_cast<unsigned>(Uniform(1, 7));
            scheme.symbol = Uniform(-1, 5);
            conserves = true;
            what = "rename";
            return std::make_unique<CmdRenamePoints>(L"Rename", nullptr, RandomPoints(project), scheme);
        }
        case 9: {
            const MetaItem item = RandomContainer(project);
            what = "delete " + std::to_string(static_cast<int>(item.kind));
            auto cmd = std::make_unique<CmdDeleteItems>(L"Delete", nullptr, item, RandomSet(item.GetChildCount()));
            return cmd;
        }
        case 10: {
            // Paste: copies of children of one element into another of the same kind.
            const MetaItem source = RandomContainer(project);
            MetaItem target = source;
            // Waypoint list, routes and segments all hold points, so any of them can receive the
            // copies. A list of routes or tracks, or a track, is pasted into itself.
            if (source.kind == MetaItemKind::Route || source.kind == MetaItemKind::TrackSegment ||
                source.kind == MetaItemKind::WaypointList)
                target = RandomPoints(project);
            what = "insert";
            // The position reaches from -1 to one beyond the number of children, so it also covers
            // values that name no place in the target.
            return std::make_unique<CmdInsertItems>(L"Insert", nullptr, target, source,
                                                    RandomSet(source.GetChildCount()),
                                                    Uniform(-1, static_cast<int>(target.GetChildCount()) + 1));
        }
        case 11: {
            const MetaItem item = RandomContainer(project);
            conserves = true;
            what = "shift";
            return std::make_unique<CmdShiftItems>(L"Shift", nullptr, item, RandomSet(item.GetChildCount()),
                                                   Uniform(-1, static_cast<int>(item.GetChildCount())));
        }
        case 12: {
            const MetaItem item = RandomPoints(project);
            Waypoint values;
            values.name = L"set";
            values.elevation = 12.5;
            values.time = 1650000000;
            values.heartRate = 99;
            // Any combination of the eleven low bits, including none. A chosen field that is not
            // set above takes the default of a new Waypoint.
            const unsigned fields = static_cast<unsigned>(Uniform(0, 0x7ff));
            conserves = true;
            what = "set items";
            return std::make_unique<CmdSetItems>(L"Set", nullptr, item, RandomSet(item.GetChildCount()), values,
                                                 fields);
        }
        case 13: {
            // Cut: the points chosen now, wherever they stand when it runs.
            const MetaItem item = RandomPoints(project);
            auto cmd = std::make_unique<CmdDeleteItems>(L"Cut", nullptr, item, RandomSet(item.GetChildCount()));
            // Has to happen now, while the indices still refer to the project they were drawn
            // from.
            cmd->PinChildren();
            what = "pinned delete";
            return cmd;
        }
        case 15: {
            // A properties edit: one child takes the value of another.
            const MetaItem item = RandomContainer(project);
            const int n = static_cast<int>(item.GetChildCount());
            what = "set item " + std::to_string(static_cast<int>(item.kind));
            // Both indices may equal n and so name no child, and they may also be the same. The
            // child may take over a different number of points, so the count is not checked.
            return std::make_unique<CmdSetItem>(L"Set", nullptr, item, static_cast<std::uint64_t>(Uniform(0, n)),
                                                item, static_cast<std::uint64_t>(Uniform(0, n)));
        }
        case 16: {
            // A multiple selection cut in one step.
            auto macro = std::make_unique<CmdMacro>(L"Cut Multiple Items");
            // All containers and sets are drawn before any of the deletions runs. An earlier
            // deletion may shift or remove what a later one was given, for example a route and
            // then points of that route, which is why each one is pinned. If one set is outside
            // its container the whole macro must be refused, and nothing of the other deletions
            // may remain.
            for (int k = Uniform(1, 3); k > 0; --k) {
                const MetaItem item = RandomContainer(project);
                auto cmd = std::make_unique<CmdDeleteItems>(L"", nullptr, item, RandomSet(item.GetChildCount()));
                cmd->PinChildren();
                macro->Add(std::move(cmd));
            }
            what = "cut multiple";
            return macro;
        }
        default: {
            const MetaItem item = Chance(50) ? routes : tracks;
            // Starts as 0, 1, 2 and so on and is then shuffled, so each child appears exactly once
            // and no point can get lost or doubled.
            std::vector<std::uint64_t> order(item.GetChildCount());
            for (std::size_t i = 0; i < order.size(); ++i)
                order[i] = i;
            std::shuffle(order.begin(), order.end(), m_rng);
            conserves = true;
            what = "reorder";
            return std::make_unique<CmdReorderItems>(L"Reorder", nullptr, item, order);
        }
        }
    }

private:
    std::mt19937 m_rng;
    int m_number = 0;
    bool m_outside = false;
};

} // namespace

// Each seed builds a project, runs up to 12 commands and checks the project after each one, then
// undoes everything and redoes everything. The log collects the commands so far and the trace
// gives the seed, which together lead back to the failing run. An ASSERT leaves the whole test, so
// the seeds after a failing one are not run.
TEST(CmdSequenceTest, UndoAndRedoOfRandomSequencesRestoreEveryField)
{
    for (unsigned seed = 1; seed <= 150; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Sequence sequence(seed);
        ProjectContent project;
        sequence.Build(project);
        // Declared after the project, so it is destroyed first, together with the commands that
        // refer to the project's elements.
        CmdProcessor processor;
        const std::string original = Dump(project);
        std::string log;

        const int steps = sequence.Uniform(1, 12);
        for (int step = 0; step < steps; ++step) {
            bool conserves = false;
            std::string what;
            const std::string before = Dump(project);
            const std::uint64_t points = CountAll(project);
            // Drawn anew in each step, because the indices and elements must fit the project as
            // the previous commands left it.
            auto cmd = sequence.RandomCommand(project, conserves, what);
            // Read once per command; a mark left standing would make the next command look as if
            // it had to fail.
            const bool outside = sequence.TakeOutside();
            log += what + (outside ? " (outside)" : "") + "; ";
            const bool ok = processor.Execute(std::move(cmd));
            // A set past the end has to be refused. Any other command may fail too, for instance
            // on a position that names no child, as long as the project stays as it was. Only a
            // command that succeeded is held to its promise about the count.
            if (outside) {
                ASSERT_FALSE(ok) << "a selection past its container's end was taken: " << log;
                ASSERT_EQ(Dump(project), before) << "a refused command changed the project: " << log;
            } else if (!ok) {
                ASSERT_EQ(Dump(project), before) << "a failed command changed the project: " << log;
            } else if (conserves) {
                ASSERT_EQ(CountAll(project), points) << log;
            }
        }
        const std::string after = Dump(project);
        // Asks the processor instead of counting steps, because a command with nothing to do
        // succeeds without leaving an undo step.
        while (processor.CanUndo())
            ASSERT_TRUE(processor.Undo()) << log;
        ASSERT_EQ(Dump(project), original) << log;
        // Nothing new may be executed between the undo and this loop, as the redo steps must lead
        // from the original back to the same final state.
        while (processor.CanRedo())
            ASSERT_TRUE(processor.Redo()) << log;
        ASSERT_EQ(Dump(project), after) << log;
    }
}
