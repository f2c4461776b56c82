/*
 * These GoogleTest cases pin down the value and ownership rules of the geo model, from single
 * points through arrays of points, segments and tracks up to a whole project. The arrays own their
 * elements through raw pointers, so the tests take two kinds of snapshot: names show that content
 * and order are right, and element pointers show whether an element was kept, moved or copied.
 * Pointers needed later are read before the operation that moves or removes their element, because
 * the array no longer reaches it afterwards. Two tests build points on a worker thread and use
 * them after join, and one long random run compares four arrays with a plain model after each
 * step.
 */
#include "support/geo/model/GeoFixtures.h"
#include "geo/model/ProjectContent.h"
#include "platform/memory/BlockArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <random>
#include <thread>

using namespace geotest;

namespace {

using NameList = std::vector<std::wstring>;

// ------------------------------------------------------------------- Waypoint

TEST(WaypointTest, DefaultHasNoOptionalValues)
{
    Waypoint p;
    EXPECT_TRUE(p.name.empty());
    EXPECT_TRUE(p.comment.empty());
    EXPECT_EQ(p.lat, 0.0);
    EXPECT_EQ(p.lon, 0.0);
    // The none value depends on what a field can validly hold. Zero is a real elevation and
    // temperature, so those two use DBL_EPSILON; time and heart rate use 0; cadence, power, symbol
    // and display mode use -1 because 0 is a real value there.
    EXPECT_EQ(p.elevation, DBL_EPSILON);
    EXPECT_FALSE(p.HasElevation());
    EXPECT_EQ(p.time, 0);
    EXPECT_FALSE(p.HasTime());
    EXPECT_EQ(p.symbol, -1);
    EXPECT_EQ(p.displayMode, -1);
    EXPECT_EQ(p.heartRate, 0);
    EXPECT_EQ(p.cadence, -1);
    EXPECT_EQ(p.power, -1);
    EXPECT_EQ(p.temperature, DBL_EPSILON);
    EXPECT_FALSE(p.HasTemperature());
}

TEST(WaypointTest, NoneMarkersAreExact)
{
    Waypoint p;
    p.elevation = 0.0; // sea level is a value
    // Twice the marker is still a tiny number but not the marker, so a check with a tolerance
    // instead of an exact comparison would fail here.
    p.temperature = DBL_EPSILON * 2;
    EXPECT_TRUE(p.HasElevation());
    EXPECT_TRUE(p.HasTemperature());
    // A device stores a missing cadence as 0xFFFF; read as a signed field it is the none value.
    std::uint16_t stored = 0xFFFF;
    // 0xFFFF is 65535, and narrowing it to 16 signed bits gives 65535 - 65536 = -1.
    p.cadence = static_cast<std::int16_t>(stored);
    EXPECT_EQ(p.cadence, -1);
}

// No field holds its none value, so a merge or an assignment that resets or skips a field shows up
// when whole points are compared.
Waypoint FullPoint()
{
    Waypoint p;
    p.name = L"Gipfel";
    p.comment = L"Kreuz";
    p.lat = 47.5;
    p.lon = 11.25;
    p.elevation = 2962.0;
    p.time = 1700000000;
    p.symbol = 12;
    p.displayMode = 1;
    p.heartRate = 140;
    p.cadence = 80;
    p.power = 250;
    p.temperature = -3.5;
    return p;
}

TEST(WaypointTest, MergeCommonKeepsSharedFieldsOnly)
{
    const Waypoint full = FullPoint();
    Waypoint none;
    none.lat = 1.0; // position has no none marker: only reset by a difference

    struct Case {
        const char* what;
        void (*change)(Waypoint&);
        void (*expect)(Waypoint&); // applied to a copy of full to form the expected result
    };
    // Each row after the first changes one field, and the expected point has just that field at
    // its none value. Position is the exception: latitude and longitude form a pair, so a
    // difference in either one resets both to 0. The 1e-9 step in longitude shows that the
    // comparison allows no tolerance, and the space added to the comment shows that texts are
    // compared without trimming.
    const Case cases[] = {
        {"identical", [](Waypoint&) {}, [](Waypoint&) {}},
        {"longitude only", [](Waypoint& p) { p.lon += 1e-9; },
         [](Waypoint& p) { p.lat = 0.0; p.lon = 0.0; }},
        {"latitude only", [](Waypoint& p) { p.lat = -p.lat; },
         [](Waypoint& p) { p.lat = 0.0; p.lon = 0.0; }},
        {"name differs by case", [](Waypoint& p) { p.name = L"gipfel"; }, [](Waypoint& p) { p.name.clear(); }},
        {"comment", [](Waypoint& p) { p.comment += L" "; }, [](Waypoint& p) { p.comment.clear(); }},
        {"elevation", [](Waypoint& p) { p.elevation = 0.0; }, [](Waypoint& p) { p.elevation = DBL_EPSILON; }},
        {"time", [](Waypoint& p) { p.time += 1; }, [](Waypoint& p) { p.time = 0; }},
        {"symbol", [](Waypoint& p) { p.symbol = 0; }, [](Waypoint& p) { p.symbol = -1; }},
        {"display mode", [](Waypoint& p) { p.displayMode = 0; }, [](Waypoint& p) { p.displayMode = -1; }},
        {"heart rate", [](Waypoint& p) { p.heartRate = 141; }, [](Waypoint& p) { p.heartRate = 0; }},
        {"cadence", [](Waypoint& p) { p.cadence = 0; }, [](Waypoint& p) { p.cadence = -1; }},
        {"power", [](Waypoint& p) { p.power = 0; }, [](Waypoint& p) { p.power = -1; }},
        {"temperature", [](Waypoint& p) { p.temperature = 20.0; },
         [](Waypoint& p) { p.temperature = DBL_EPSILON; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both points start as copies of full, so the changed field is the only difference.
        // Comparing the complete result also catches a field that was reset without cause.
        Waypoint other = full;
        c.change(other);
        Waypoint merged = full;
        merged.MergeCommon(other);
        Waypoint expected = full;
        c.expect(expected);
        EXPECT_EQ(merged, expected);
    }

    // Against a point that shares nothing every field ends at its none value.
    Waypoint merged = full;
    // The latitudes are 47.5 and 1.0. The result must be 0, so a merge that took over the other
    // point's value would fail as well as one that kept its own.
    merged.MergeCommon(none);
    Waypoint expected;
    EXPECT_EQ(merged, expected);
}

TEST(WaypointTest, CopiesKeepTheirOwnTexts)
{
    const Waypoint full = FullPoint();
    Waypoint bare;
    bare.lat = 1.0;
    // The three sources differ in how their texts are held: full has short ones, named has a
    // comment of 200 characters, and bare has none. Storage that is shared or freed too early
    // could go wrong in just one of these.
    Waypoint named = bare;
    named.name = L"alt";
    named.comment = std::wstring(200, L'c'); // beyond any short-string buffer

    struct Case {
        const char* what;
        void (*change)(Waypoint&);
    };
    // Each change is made to the original after it was copied. In the last row the texts move into
    // a local point that is destroyed when the lambda returns, so a copy still relying on the
    // original's storage would lose them.
    const Case changes[] = {
        {"new texts", [](Waypoint& p) { p.name = L"neu"; p.comment = L"anders"; }},
        {"texts emptied", [](Waypoint& p) { p.name = L""; p.comment.clear(); }},
        {"texts extended", [](Waypoint& p) { p.name += L"!"; p.comment.insert(0, L">"); }},
        {"field assignment", [](Waypoint& p) { p.AssignFields(Waypoint(), PointField::Name | PointField::Comment); }},
        {"merged with a stranger", [](Waypoint& p) { p.MergeCommon(Waypoint()); }},
        {"moved from", [](Waypoint& p) { Waypoint taken = std::move(p); }},
    };
    const Waypoint* const sources[] = {&full, &named, &bare};
    for (const Waypoint* source : sources) {
        for (const Case& c : changes) {
            SCOPED_TRACE(testing::Message() << c.what << ", source " << source->name.Str());
            Waypoint original = *source;
            Waypoint copy(original);
            // Assignment is tried over a point that already has texts, which must be replaced, and
            // below over one without texts, which must gain them.
            Waypoint assignedOverTexts = named;
            assignedOverTexts = original;
            Waypoint assignedOverNone = bare;
            assignedOverNone = original;
            // Only the name and comment are assigned here, so the rest of this point stays as in
            // bare. That is why it is checked by those two fields and not as a whole.
            Waypoint fields = bare;
            fields.AssignFields(original, PointField::Name | PointField::Comment);
            c.change(original);
            for (const Waypoint* kept : {&copy, &assignedOverTexts, &assignedOverNone})
                EXPECT_EQ(*kept, *source);
            EXPECT_EQ(fields.name, source->name);
            EXPECT_EQ(fields.comment, source->comment);
            // Emptying the texts of the bare point changes nothing, so a difference can only be
            // demanded where the source had a name to lose.
            if (!source->name.empty()) {
                EXPECT_NE(original, *source);
            }
            // The changed point went on to its new texts, the copies did not follow.
            copy = original;
            EXPECT_EQ(copy, original);
        }
    }
}

TEST(WaypointTest, GetLinkFindsFirstCompleteCandidate)
{
    struct Case {
        const wchar_t* comment;
        bool found;
        const wchar_t* link;
    };
    // A candidate runs from a '<' to the next '>'. In the first row "< here>" contains a blank and
    // is passed over, so the search goes on to the file link. An empty candidate is different: it
    // ends the search with false, even if a usable link follows. A '>' that stands before the '<'
    // closes nothing.
    const Case cases[] = {
        {L"see < here> and <file:///home/u/track.gpx>", true, L"file:///home/u/track.gpx"},
        {L"<https://example.org/a?b=1>", true, L"https://example.org/a?b=1"},
        {L"x <a<b> y", true, L"a<b"},        // a further '<' belongs to the target
        {L"<\tno> <yes>", true, L"yes"},      // any white space drops the candidate
        {L"<a> <b>", true, L"a"},
        {L"<>", false, L""},
        {L"<> <later>", false, L""},          // the first complete candidate is empty
        {L"<never closed", false, L""},
        {L"trailing <", false, L""},
        {L"no link at all", false, L""},
        {L"", false, L""},
        {L"> reversed <", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "comment: " << testing::PrintToString(std::wstring(c.comment)));
        Waypoint p;
        p.comment = c.comment;
        // The preset text shows that a failed search leaves the output alone. The call with a null
        // pointer must give the same answer, so a caller can ask whether there is a link without
        // fetching it.
        std::wstring link = L"unchanged";
        EXPECT_EQ(p.GetLink(nullptr), c.found);
        EXPECT_EQ(p.GetLink(&link), c.found);
        EXPECT_EQ(link, c.found ? c.link : L"unchanged");
    }
}

// ----------------------------------------------------------------- SmartArray

TEST(SmartArrayTest, InsertCopiesOfChosenElementsAtPosition)
{
    Wpts source;
    AddPoints(source, {L"A", L"B", L"C"});
    Wpts target;
    AddPoints(target, {L"X", L"Y", L"Z"});
    const auto sourcePointers = Pointers(source);

    // Indices 0 and 2 pick A and C, which go in before the element now at index 1: X, Y, Z becomes
    // X, A, C, Y, Z. The return value is the number of copies, not a position.
    EXPECT_EQ(target.InsertCopies(source, IndexSet{0, 2}, 1), 2u);

    EXPECT_EQ(Names(target), (NameList{L"X", L"A", L"C", L"Y", L"Z"}));
    EXPECT_EQ(Pointers(source), sourcePointers);
    // These compare pointers, not values: the inserted points must be new objects, or both arrays
    // would own the same ones.
    EXPECT_NE(target[1], source[0]);
    EXPECT_NE(target[2], source[2]);
}

TEST(SmartArrayTest, OutOfRangePositionsAppend)
{
    // The list holds three points, so 3 is the position just past the end and the others lie
    // outside the array. Each of them must append, at index 3.
    const SmartArray<Waypoint>::Position positions[] = {-1, -100, 3, 4, LONG_MAX, LONG_MIN};
    for (auto position : positions) {
        SCOPED_TRACE(position);
        Wpts list;
        AddPoints(list, {L"a", L"b", L"c"});
        Waypoint* added = new Waypoint();
        added->name = L"new";
        // InsertAt takes an array of pointers and the array becomes owner of the points. It
        // returns the index of the first inserted element, here 3 because the list had three
        // points before.
        EXPECT_EQ(list.InsertAt(&added, 1, position), 3u);
        EXPECT_EQ(Names(list), (NameList{L"a", L"b", L"c", L"new"}));
    }

    Wpts list;
    AddPoints(list, {L"a", L"b"});
    Waypoint* added[] = {new Waypoint(), new Waypoint()};
    added[0]->name = L"x";
    added[1]->name = L"y";
    // Two points go in at the front and the result is 0: the index of the first one, not the
    // count.
    EXPECT_EQ(list.InsertAt(added, 2, 0), 0u);
    EXPECT_EQ(Names(list), (NameList{L"x", L"y", L"a", L"b"}));
}

// Operations that name a missing element, or use the array as its own source,
// must leave both arrays exactly as they were.
TEST(SmartArrayTest, InvalidIndexSetOrSelfSourceChangesNothing)
{
    Wpts list;
    AddPoints(list, {L"a", L"b", L"c"});
    Wpts other;
    AddPoints(other, {L"x"});
    const auto listBefore = Pointers(list);
    const auto otherBefore = Pointers(other);

    struct Case {
        const char* what;
        // Both arrays come in as parameters because only a lambda without captures converts to a
        // plain function pointer.
        std::size_t (*run)(Wpts& list, Wpts& other);
    };
    // In the sets {0, 7}, {1, 3}, {0, 3} and {2, 5} the first index is valid and the second is
    // not. Nothing may be done for the valid one, so the whole set has to be checked before the
    // first change.
    const Case cases[] = {
        {"InsertCopies beyond size", [](Wpts& l, Wpts& o) { return o.InsertCopies(l, IndexSet{3}, 0); }},
        {"InsertCopies partly beyond", [](Wpts& l, Wpts& o) { return o.InsertCopies(l, IndexSet{0, 7}, 0); }},
        {"InsertCopies from itself", [](Wpts& l, Wpts&) { return l.InsertCopies(l, IndexSet{0}, 0); }},
        {"InsertCopies empty set", [](Wpts& l, Wpts& o) { return o.InsertCopies(l, IndexSet{}, 0); }},
        {"InsertCopiesAll from itself", [](Wpts& l, Wpts&) { return l.InsertCopiesAll(l); }},
        {"MoveFrom beyond size", [](Wpts& l, Wpts& o) { return o.MoveFrom(l, IndexSet{1, 3}); }},
        {"MoveFrom itself", [](Wpts& l, Wpts&) { return l.MoveFrom(l, IndexSet{0, 1}, 2); }},
        {"MoveAllFrom itself", [](Wpts& l, Wpts&) { return l.MoveAllFrom(l); }},
        {"RemoveItemsAt beyond size", [](Wpts& l, Wpts&) { return l.RemoveItemsAt(IndexSet{0, 3}); }},
        {"RemoveIndices beyond size", [](Wpts& l, Wpts&) { return l.RemoveIndices(IndexSet{2, 5}); }},
        {"RemoveIndices empty set", [](Wpts& l, Wpts&) { return l.RemoveIndices(IndexSet{}); }},
    };
    // The rows run one after another on the same two arrays without a new setup. This works
    // because each row must leave them as they were; if one does not, the rows after it fail too.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.run(list, other), 0u);
        EXPECT_EQ(Pointers(list), listBefore);
        EXPECT_EQ(Pointers(other), otherBefore);
    }
    EXPECT_FALSE(list.IsValidIndexSet(IndexSet{3}));
    // An empty set names no missing element and so is valid. The operations given one above still
    // return 0, because there is nothing to do.
    EXPECT_TRUE(list.IsValidIndexSet(IndexSet{}));
    EXPECT_TRUE(list.IsValidIndexSet(IndexSet{0, 2}));
}

TEST(SmartArrayTest, MoveAndRemoveKeepOrderAndIdentity)
{
    Wpts source;
    AddPoints(source, {L"a", L"b", L"c", L"d"});
    Wpts target;
    AddPoints(target, {L"x", L"y"});
    Waypoint* a = source[0];
    Waypoint* c = source[2];

    // The set yields its indices in ascending order whatever order they were written in, so {2, 0}
    // moves a before c. Inserted at position 1 they give x, a, c, y.
    EXPECT_EQ(target.MoveFrom(source, IndexSet{2, 0}, 1), 2u);
    EXPECT_EQ(Names(target), (NameList{L"x", L"a", L"c", L"y"}));
    EXPECT_EQ(target[1], a); // moved, not copied
    EXPECT_EQ(target[2], c);
    EXPECT_EQ(Names(source), (NameList{L"b", L"d"}));

    // Removed entries are handed to the caller, who owns them from then on.
    Waypoint* x = target[0];
    Waypoint* y = target[3];
    EXPECT_EQ(target.RemoveItemsAt(IndexSet{0, 3}), 2u);
    EXPECT_EQ(Names(target), (NameList{L"a", L"c"}));
    // RemoveItemsAt takes entries out without deleting them. These owners free x and y at the end
    // of the test; without them both points would leak.
    std::unique_ptr<Waypoint> ownX(x), ownY(y);

    // Unlike RemoveItemsAt, this hands nothing over: the array itself disposes of a, so no pointer
    // to it may be used from here on.
    EXPECT_EQ(target.RemoveIndices(IndexSet{0}), 1u);
    EXPECT_EQ(Names(target), (NameList{L"c"}));

    // Position 0 puts b and d before c. The source is left empty but usable, so a second move
    // returns 0 and the source can be filled again with copies.
    EXPECT_EQ(target.MoveAllFrom(source, 0), 2u);
    EXPECT_EQ(Names(target), (NameList{L"b", L"d", L"c"}));
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(target.MoveAllFrom(source), 0u);
    EXPECT_EQ(source.InsertCopiesAll(target), 3u);
    EXPECT_EQ(Names(source), (NameList{L"b", L"d", L"c"}));
}

TEST(SmartArrayTest, PointsOutliveTheListAndThreadThatMadeThem)
{
    // As when a file is read on a worker and its points move into the
    // project: the points keep their addresses and values (names long enough
    // to own heap memory) after the source list and its thread are gone.
    const std::wstring longName(40, L'n');
    Wpts target;
    std::vector<Waypoint*> addresses;
    std::thread reader([&] {
        // This list is local to the worker, so it is destroyed there before the thread ends. It
        // has given its points away by then and deletes none of them.
        Wpts made;
        for (int i = 0; i < 30'000; ++i) { // more than one block of memory
            auto point = std::make_unique<Waypoint>();
            point->name = longName + std::to_wstring(i);
            point->lat = i * 1e-3;
            made.Append(std::move(point));
        }
        // The addresses must be recorded before the move, because the list is empty after it.
        addresses.assign(made.begin(), made.end());
        target.MoveAllFrom(made);
    });
    // The worker writes target and addresses without a lock. The join makes those writes visible
    // here, so neither may be read before it.
    reader.join();
    ASSERT_EQ(target.size(), 30'000u);
    // A step of 997 samples 31 of the 30,000 points, the last at index 29,910. The latitude can be
    // compared exactly because both sides compute the same product.
    for (std::size_t i = 0; i < target.size(); i += 997) {
        EXPECT_EQ(target[i], addresses[i]);
        EXPECT_EQ(target[i]->name, longName + std::to_wstring(i));
        EXPECT_EQ(target[i]->lat, static_cast<double>(i) * 1e-3);
    }
    // Removing every other point leaves the rest untouched; a copy made here
    // is equal and separate.
    IndexSet odd;
    for (std::size_t i = 1; i < target.size(); i += 2)
        odd.insert(i);
    // With the odd indices gone, the point now at index i is the one made as number 2 * i. For
    // example, index 499 holds the former point 998, which is what the name check below relies on.
    target.RemoveIndices(odd);
    const Wpts copy(target);
    ASSERT_EQ(copy.size(), 15'000u);
    for (std::size_t i = 0; i < copy.size(); i += 499) {
        EXPECT_NE(copy[i], target[i]);
        EXPECT_EQ(*copy[i], *target[i]);
        EXPECT_EQ(target[i]->name, longName + std::to_wstring(2 * i));
    }
}

TEST(SmartArrayTest, DeletedListsGiveBackTheirMemory)
{
    // Points made on a worker, held in an order that jumps between blocks
    // of memory at every step, some owning heap memory for their names. A
    // list deletes its points in one pass; every block must come back, and
    // no point of another list may go with it.
    const std::size_t before = BlockArena::GetChunkCount();
    // The lists are held by pointer so that the test can destroy the first one at a chosen moment
    // while the second lives on.
    auto first = std::make_unique<Wpts>();
    auto second = std::make_unique<Wpts>();
    std::thread maker([&] {
        std::vector<Waypoint*> points;
        for (int i = 0; i < 100'000; ++i) { // several blocks of memory
            auto point = std::make_unique<Waypoint>();
            // Every third name is longer than 40 characters, the others are short like "p1".
            // Deleting a list therefore meets both kinds in mixed order.
            point->name = (i % 3 == 0 ? std::wstring(40, L'n') : L"p") + std::to_wstring(i);
            point->lat = i;
            points.push_back(point.release());
        }
        // The fixed seed gives the same order on each run with a given library. The shuffle
        // spreads the points of a block over both lists.
        std::shuffle(points.begin(), points.end(), std::mt19937(20261212));
        // Each list becomes owner of 50,000 points. The vector only lends their addresses, so
        // nothing is freed twice when it goes away with the thread.
        first->InsertAt(points.data(), points.size() / 2);
        second->InsertAt(points.data() + points.size() / 2, points.size() - points.size() / 2);
    });
    maker.join();
    // Blocks are counted relative to the start, as others may have been in use before. With fewer
    // than three the order could hardly jump between blocks, and the checks below would show
    // little.
    const std::size_t held = BlockArena::GetChunkCount() - before;
    ASSERT_GE(held, 3u);

    first.reset();
    EXPECT_EQ(BlockArena::GetChunkCount() - before, held); // the second list lives in every block
    IndexSet everyOther;
    for (std::size_t i = 0; i < second->size(); i += 2)
        everyOther.insert(i);
    // This deletes 25,000 of the 50,000 remaining points. The other half is still scattered over
    // the blocks, so none of them can be given back yet.
    EXPECT_EQ(second->RemoveIndices(everyOther), everyOther.size());
    EXPECT_EQ(BlockArena::GetChunkCount() - before, held);
    for (const Waypoint* point : *second) {
        // The latitude holds the number the point was made with, exactly, so the expected name can
        // be rebuilt despite the shuffle.
        const int i = static_cast<int>(point->lat);
        EXPECT_EQ(point->name, (i % 3 == 0 ? std::wstring(40, L'n') : L"p") + std::to_wstring(i));
    }
    second->DeleteAll();
    // The second list object still exists here; deleting its points is enough to bring the count
    // back to where it began.
    EXPECT_EQ(BlockArena::GetChunkCount(), before);
}

TEST(SmartArrayTest, SizeAndStorage)
{
    Wpts list;
    // Growing creates default points, not null entries, which is why an element can be
    // dereferenced right away.
    list.SetSize(3);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(*list[2], Waypoint());
    list[0]->name = L"keep";
    // Shrinking drops elements from the end, so the point at index 0 survives.
    list.SetSize(1);
    EXPECT_EQ(Names(list), (NameList{L"keep"}));

    AddPoints(list, {L"b", L"c"});
    EXPECT_TRUE(list.Reverse());
    EXPECT_EQ(Names(list), (NameList{L"c", L"b", L"keep"}));

    // DeleteAll removes the points but keeps the storage for their pointers, ready for refilling.
    // Free, further down, gives up that storage as well and leaves a capacity of 0.
    const std::size_t capacity = list.capacity();
    EXPECT_EQ(list.DeleteAll(), 3u);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.capacity(), capacity);

    AddPoints(list, {L"d"});
    list.Free();
    EXPECT_EQ(list.size(), 0u);
    EXPECT_EQ(list.capacity(), 0u);
}

TEST(SmartArrayTest, InsertFromListMovesEveryPointInOrder)
{
    Wpts list;
    AddPoints(list, {L"a", L"b"});
    WaypointList staging;
    staging.push_back(MakePoint(L"x"));
    staging.push_back(MakePoint(L"y"));
    Waypoint* x = staging.front().get();

    // Both points go in before b. The result is the position of the first one, 1, and not the
    // number of points, 2.
    EXPECT_EQ(list.InsertFromList(staging, 1), 1u);
    EXPECT_EQ(Names(list), (NameList{L"a", L"x", L"y", L"b"}));
    EXPECT_EQ(list[1], x);
    EXPECT_TRUE(staging.empty());

    // Points still waiting in a staging list belong to that list, and this helper disposes of them
    // without an array being involved.
    staging.push_back(MakePoint(L"gone"));
    DeleteWaypointList(staging);
    EXPECT_TRUE(staging.empty());
}

TEST(SmartArrayTest, AssigningSameSizeKeepsTargetElements)
{
    Wpts source;
    AddPoints(source, {L"a", L"b", L"c"});
    source.visible = 0;
    Wpts target;
    AddPoints(target, {L"x", L"y", L"z"});
    const auto before = Pointers(target);

    // With three elements on each side the values are written into the points already there.
    // Pointers to the target's elements held elsewhere stay valid, which they could not if the
    // points were recreated.
    target = source;

    EXPECT_EQ(Pointers(target), before);
    EXPECT_EQ(Names(target), (NameList{L"a", L"b", L"c"}));
    EXPECT_EQ(target.visible, 0);
    EXPECT_NE(target[0], source[0]);

    // Self-assignment changes nothing.
    Wpts& alias = target;
    target = alias;
    EXPECT_EQ(Pointers(target), before);
    EXPECT_EQ(Names(target), (NameList{L"a", L"b", L"c"}));
}

TEST(SmartArrayTest, AssigningOtherSizeReplacesTargetElements)
{
    Wpts source;
    AddPoints(source, {L"a", L"b", L"c"});
    Wpts target;
    AddPoints(target, {L"x", L"y"});

    // Three points are assigned over two, so the target has to change size. What counts is that it
    // ends with three points of its own and shares none with the source.
    target = source;

    ASSERT_EQ(target.size(), 3u);
    EXPECT_EQ(Names(target), (NameList{L"a", L"b", L"c"}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(target[i], source[i]);
}

TEST(SmartArrayTest, AssigningTracksOfSameShapeKeepsSegmentsAndPoints)
{
    auto source = MakeTrack(L"S", {{L"a"}, {L"b", L"c"}});
    source->colour = 0x123456;
    source->lineType = 2;
    source->visible = 0;
    (*source)[1]->visible = 0;
    auto target = MakeTrack(L"T", {{L"x"}, {L"y", L"z"}});
    // Both tracks have segments of one and two points. The reuse of elements applies at each
    // level, so this segment and the point z inside it must keep their addresses and only take new
    // values.
    TrkSeg* seg1 = (*target)[1];
    Waypoint* z = (*seg1)[1];

    *target = *source;

    EXPECT_EQ((*target)[1], seg1);
    EXPECT_EQ((*seg1)[1], z);
    EXPECT_EQ(z->name, L"c");
    EXPECT_EQ(seg1->visible, 0);
    EXPECT_EQ(target->name, L"S");
    EXPECT_EQ(target->colour, 0x123456u);
    EXPECT_EQ(target->lineType, 2);
    EXPECT_EQ(target->visible, 0);
}

TEST(SmartArrayTest, CopyConstructorsCopyDeep)
{
    auto route = MakeRoute(L"R", {L"a", L"b"});
    route->comment = L"c";
    route->colour = 0x00FF00;
    route->visible = 0;
    Route copy(*route);
    EXPECT_EQ(Names(copy), (NameList{L"a", L"b"}));
    EXPECT_NE(copy[0], (*route)[0]);
    EXPECT_EQ(copy.name, L"R");
    EXPECT_EQ(copy.comment, L"c");
    EXPECT_EQ(copy.colour, 0x00FF00u);
    EXPECT_EQ(copy.visible, 0);

    auto track = MakeTrack(L"T", {{L"a"}, {L"b", L"c"}});
    Track trackCopy(*track);
    ASSERT_EQ(trackCopy.size(), 2u);
    // A track is an array of segments, which are arrays of points. Copying has to create new
    // objects on both levels; a copy that shared segments or points would have two owners for
    // them.
    EXPECT_NE(trackCopy[1], (*track)[1]);
    EXPECT_NE((*trackCopy[1])[0], (*(*track)[1])[0]);
    EXPECT_EQ(Names(*trackCopy[1]), (NameList{L"b", L"c"}));
}

// A long mixed sequence of operations over several arrays, checked step by step
// against a model of names. Under the sanitizers it also proves that no
// sequence frees an element twice or loses one.
TEST(SmartArrayTest, MixedOperationsNeverLoseOrDoubleFree)
{
    constexpr int ArrayCount = 4;
    Wpts arrays[ArrayCount];
    // model[k] lists the names that arrays[k] should hold. Each step is applied to both, with the
    // model using only std::vector operations.
    std::vector<NameList> model(ArrayCount);
    // The seed is fixed and numbers are drawn by modulo instead of through a distribution, so the
    // sequence is the same with any standard library and a failing step can be repeated.
    std::mt19937 random(20240611);
    // The running number gives each new named point a name of its own, so a swapped or lost
    // element cannot hide behind an equal name. Only copies and default points repeat names.
    int serial = 0;

    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    // Up to three indices are drawn, and equal draws merge. Allowing invalid ones widens the range
    // by two: for size 5 the draws run from 0 to 6, where 5 and 6 do not exist.
    auto randomSet = [&](std::size_t size, bool allowInvalid) {
        IndexSet set;
        const std::size_t limit = size + (allowInvalid ? 2 : 0);
        if (limit == 0)
            return set;
        for (int k = pick(4); k > 0; --k)
            set.insert(static_cast<IndexSet::Index>(random() % limit));
        return set;
    };
    // The set is ordered, so its last index is the largest and the only one that needs checking.
    auto valid = [](const IndexSet& set, std::size_t size) { return set.empty() || set.back() < size; };
    // This is the position rule in the model: a negative position or one at or past the end means
    // append. For size 3, both -1 and 5 give 3, while 2 stays 2.
    auto clamp = [](std::ptrdiff_t pos, std::size_t size) {
        return pos < 0 || static_cast<std::size_t>(pos) >= size ? size : static_cast<std::size_t>(pos);
    };

    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        const int a = pick(ArrayCount);
        // Both picks may hit the same array. The calls then get their own array as source, and mA
        // and mB refer to the same model list, which is why the model is changed below only when a
        // and b differ.
        const int b = pick(ArrayCount);
        Wpts& A = arrays[a];
        NameList& mA = model[a];
        NameList& mB = model[b];
        // The range is -2 to 5, so negative positions and positions past the end of a short array
        // come up often.
        const std::ptrdiff_t pos = pick(8) - 2;

        switch (pick(11)) {
        case 0: { // InsertAt of new points
            // The count may be 0. InsertAt must then still return the clamped position, and the
            // pointer it receives from the empty vector may be null.
            const int n = pick(3);
            std::vector<Waypoint*> fresh;
            NameList names;
            for (int k = 0; k < n; ++k) {
                names.push_back(L"p" + std::to_wstring(serial++));
                fresh.push_back(MakePoint(names.back()).release());
            }
            const std::size_t at = clamp(pos, mA.size());
            EXPECT_EQ(A.InsertAt(fresh.data(), fresh.size(), pos), at);
            mA.insert(mA.begin() + static_cast<std::ptrdiff_t>(at), names.begin(), names.end());
            break;
        }
        case 1: { // InsertCopies
            const IndexSet set = randomSet(mB.size(), true);
            const bool ok = a != b && valid(set, mB.size());
            EXPECT_EQ(A.InsertCopies(arrays[b], set, pos), ok ? set.size() : 0u);
            if (ok) {
                NameList copied;
                for (auto i : set)
                    copied.push_back(mB[i]);
                mA.insert(mA.begin() + static_cast<std::ptrdiff_t>(clamp(pos, mA.size())), copied.begin(),
                          copied.end());
            }
            break;
        }
        case 2: { // MoveFrom
            const IndexSet set = randomSet(mB.size(), true);
            const bool ok = a != b && valid(set, mB.size());
            // An empty set passes as valid but has size 0, so the expected result is 0 either way.
            EXPECT_EQ(A.MoveFrom(arrays[b], set, pos), ok ? set.size() : 0u);
            if (ok) {
                NameList moved, kept;
                for (std::size_t i = 0; i < mB.size(); ++i)
                    (set.contains(i) ? moved : kept).push_back(mB[i]);
                mA.insert(mA.begin() + static_cast<std::ptrdiff_t>(clamp(pos, mA.size())), moved.begin(),
                          moved.end());
                // The two model lists are distinct here because ok requires a != b; otherwise this
                // assignment would wipe out the insertion just made.
                mB = kept;
            }
            break;
        }
        case 3: { // RemoveItemsAt, the removed points re-owned by another array
            const IndexSet set = randomSet(mA.size(), true);
            const bool ok = valid(set, mA.size());
            // The pointers are collected first, as the array no longer holds them after the
            // removal. The range check skips invalid indices. If the call is refused, the array
            // still owns the points and this list is simply dropped.
            std::vector<Waypoint*> taken;
            for (auto i : set)
                if (i < A.size())
                    taken.push_back(A[i]);
            EXPECT_EQ(A.RemoveItemsAt(set), ok ? set.size() : 0u);
            if (ok) {
                NameList removed, kept;
                for (std::size_t i = 0; i < mA.size(); ++i)
                    (set.contains(i) ? removed : kept).push_back(mA[i]);
                mA = kept;
                // The new owner may be any of the four, even the array the points came from. The
                // model is therefore set to kept before the removed names are appended.
                const int owner = pick(ArrayCount);
                arrays[owner].InsertAt(taken.data(), taken.size(), -1);
                model[owner].insert(model[owner].end(), removed.begin(), removed.end());
            }
            break;
        }
        case 4: { // RemoveIndices
            const IndexSet set = randomSet(mA.size(), true);
            const bool ok = valid(set, mA.size());
            EXPECT_EQ(A.RemoveIndices(set), ok ? set.size() : 0u);
            if (ok) {
                NameList kept;
                for (std::size_t i = 0; i < mA.size(); ++i)
                    if (!set.contains(i))
                        kept.push_back(mA[i]);
                mA = kept;
            }
            break;
        }
        case 5:
            A.Reverse();
            std::reverse(mA.begin(), mA.end());
            break;
        case 6: {
            const std::size_t n = static_cast<std::size_t>(pick(6));
            A.SetSize(n);
            // New model entries are empty names, matching the default points that SetSize creates.
            mA.resize(n);
            break;
        }
        case 7:
            if (pick(4) == 0) { // keep the arrays from emptying too often
                EXPECT_EQ(A.DeleteAll(), mA.size());
                mA.clear();
            }
            break;
        case 8:
            // With a == b this is self-assignment, which must change nothing. Otherwise the sizes
            // may be equal or not, so both ways of assigning come up during the run.
            A = arrays[b];
            mA = mB;
            break;
        case 9: {
            const bool ok = a != b && !mB.empty();
            EXPECT_EQ(A.InsertCopiesAll(arrays[b], pos), ok ? mB.size() : 0u);
            if (ok)
                mA.insert(mA.begin() + static_cast<std::ptrdiff_t>(clamp(pos, mA.size())), mB.begin(), mB.end());
            break;
        }
        case 10: {
            WaypointList staging;
            staging.push_back(MakePoint(L"l" + std::to_wstring(serial++)));
            // The name has to be read before the insertion, which empties the staging list.
            const NameList names{staging.back()->name};
            A.InsertFromList(staging, pos);
            mA.insert(mA.begin() + static_cast<std::ptrdiff_t>(clamp(pos, mA.size())), names.begin(), names.end());
            break;
        }
        }
        // All four arrays are compared, not just a and b, because removed points may have gone to
        // a third one and a wrong change elsewhere must show too. The assertion ends the test at
        // the first mismatch, since later steps would build on a wrong state.
        for (int k = 0; k < ArrayCount; ++k)
            ASSERT_EQ(Names(arrays[k]), model[k]) << "array " << k;
    }
}

// ---------------------------------------------------------------------- Track

TEST(TrackTest, InvertOrderRunsTheTrackBackwards)
{
    auto track = MakeTrack(L"T", {{L"a1", L"a2"}, {L"b1", L"b2", L"b3"}});
    TrkSeg* a = (*track)[0];
    TrkSeg* b = (*track)[1];

    // The segments change places and the points in each are reversed, so a1 a2 | b1 b2 b3 becomes
    // b3 b2 b1 | a2 a1. The segment objects themselves are kept.
    EXPECT_TRUE(track->InvertOrder());

    ASSERT_EQ(track->size(), 2u);
    EXPECT_EQ((*track)[0], b);
    EXPECT_EQ((*track)[1], a);
    EXPECT_EQ(Names(*b), (NameList{L"b3", L"b2", L"b1"}));
    EXPECT_EQ(Names(*a), (NameList{L"a2", L"a1"}));
    EXPECT_EQ(track->CountPoints(), 5u);
}

TEST(TrackTest, CopyFromRouteGivesOneSegment)
{
    struct Case {
        const char* what;
        std::initializer_list<const wchar_t*> routePoints;
        NameList expected;
    };
    // An empty route still yields one segment, with no points in it, so a track filled from a
    // route has exactly one segment in either case.
    const Case cases[] = {
        {"empty route", {}, {}},
        {"two points", {L"r1", L"r2"}, {L"r1", L"r2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto route = MakeRoute(L"Route", c.routePoints);
        route->comment = L"note";
        route->colour = 0x0000FF;
        auto track = MakeTrack(L"Old", {{L"x"}, {L"y"}});
        // The two fields set here behave differently: the line type falls back to 0, while the
        // track's own visible flag stays as it is.
        track->lineType = 2;
        track->visible = 0;

        EXPECT_TRUE(track->CopyFromRoute(*route));

        ASSERT_EQ(track->size(), 1u);
        EXPECT_EQ(Names(*(*track)[0]), c.expected);
        EXPECT_EQ(track->name, L"Route");
        EXPECT_EQ(track->comment, L"note");
        EXPECT_EQ(track->colour, 0x0000FFu);
        EXPECT_EQ(track->lineType, 0);
        EXPECT_EQ(track->visible, 0);
        EXPECT_EQ(route->size(), c.expected.size()); // the route keeps its points
    }
}

TEST(TrackTest, CopyToRouteJoinsSegments)
{
    // The empty segment in the middle adds nothing to the route, and the points on either side of
    // it simply follow each other.
    auto track = MakeTrack(L"Tour", {{L"t1"}, {}, {L"t2", L"t3"}});
    track->comment = L"c";
    track->colour = 0x00FF00;
    auto route = MakeRoute(L"Old", {L"x", L"y"});
    route->visible = 0;

    // The route's old points x and y are replaced, not extended. Name, comment and colour come
    // from the track, but the route keeps its own visible flag.
    EXPECT_TRUE(track->CopyToRoute(*route));

    EXPECT_EQ(Names(*route), (NameList{L"t1", L"t2", L"t3"}));
    EXPECT_NE((*route)[0], (*(*track)[0])[0]);
    EXPECT_EQ(route->name, L"Tour");
    EXPECT_EQ(route->comment, L"c");
    EXPECT_EQ(route->colour, 0x00FF00u);
    EXPECT_EQ(route->visible, 0);
    EXPECT_EQ(track->CountPoints(), 3u);
}

// ------------------------------------------------------------- ProjectContent

TEST(ProjectContentTest, DefaultIsEmptyAndVisible)
{
    ProjectContent project;
    EXPECT_TRUE(project.IsEmpty());
    EXPECT_EQ(project.waypoints.visible, 1);
    // A name alone does not count as content, whereas the track added next does, even though it
    // has no segments.
    project.name = L"named";
    EXPECT_TRUE(project.IsEmpty());
    project.tracks.Append(std::make_unique<Track>());
    EXPECT_FALSE(project.IsEmpty());

    project.waypoints.visible = 0;
    // Clear also resets the name and the visible flag, so the project can be reused as if new.
    project.Clear();
    EXPECT_TRUE(project.IsEmpty());
    EXPECT_TRUE(project.name.empty());
    EXPECT_EQ(project.waypoints.visible, 1);
}

TEST(ProjectContentTest, TakeFromMovesElementsAndEmptiesSource)
{
    // The target starts with elements of its own, so the checks show that taking over replaces
    // them instead of adding to them.
    ProjectContent target;
    target.name = L"old";
    AddPoints(target.waypoints, {L"old1"});
    target.routes.Append(MakeRoute(L"oldRoute", {L"o"}));
    target.tracks.Append(MakeTrack(L"oldTrack", {{L"o"}}));

    ProjectContent source;
    BuildSampleProject(source);
    source.description = L"desc";
    source.waypoints.visible = 0;
    source.routes.Append(MakeRoute(L"R2", {}));
    // These must be taken before the call, since the source lists are empty afterwards. Equal
    // pointers then prove that the elements were moved and not copied.
    const auto waypoints = Pointers(source.waypoints);
    const auto routes = Pointers(source.routes);
    const auto tracks = Pointers(source.tracks);

    target.TakeFrom(source);

    EXPECT_EQ(target.name, L"Sample");
    EXPECT_EQ(target.description, L"desc");
    EXPECT_EQ(target.waypoints.visible, 0);
    EXPECT_EQ(Pointers(target.waypoints), waypoints);
    EXPECT_EQ(Pointers(target.routes), routes);
    EXPECT_EQ(Pointers(target.tracks), tracks);

    EXPECT_TRUE(source.IsEmpty());
    EXPECT_TRUE(source.name.empty());
    EXPECT_TRUE(source.description.empty());
    // The source is left in its default state and not merely without elements: the flag set to 0
    // above is back at 1.
    EXPECT_EQ(source.waypoints.visible, 1);

    target.TakeFrom(target); // taking from itself keeps everything
    EXPECT_EQ(Pointers(target.routes), routes);
}

TEST(ProjectContentTest, CopyIsDeep)
{
    ProjectContent project;
    BuildSampleProject(project);
    ProjectContent copy(project);
    ASSERT_EQ(copy.tracks.size(), 1u);
    // The copied project must hold a track object of its own, while the names below show that its
    // segments and points came along.
    EXPECT_NE(copy.tracks[0], project.tracks[0]);
    EXPECT_EQ(Names(*(*copy.tracks[0])[1]), (NameList{L"t2", L"t3"}));
    EXPECT_EQ(Names(copy.waypoints), (NameList{L"W1", L"W2"}));
}

} // namespace
