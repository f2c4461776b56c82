// Editing a track on the map: dragging a point with the points between its
// anchors, inserting, erasing, splitting, linking, branching and syncing.
// Every change is one document call; the item changes nothing itself.

#include "mapview/draw/MapTrackItem.h"

#include "app/docapi/DocCtrl.h"
#include "geo/calc/DistanceAccumulator.h"
#include "geo/calc/Units.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Track.h"
#include "mapview/core/IMapServer.h"

#include <cmath>
#include <string>

namespace {

// Positions this close (degrees, in latitude and in longitude) to an anchor
// are the anchor.
constexpr double AnchorTolerance = 2e-8;

// Each axis is compared on its own and the limit is included, so the test is a small box around
// the anchor, not a circle. BuildPiece uses it to keep a routed or dragged point from doubling an
// anchor that stays in the track.
bool NearlyAt(const Waypoint& a, const Waypoint& b)
{
    return std::fabs(a.lat - b.lat) <= AnchorTolerance && std::fabs(a.lon - b.lon) <= AnchorTolerance;
}

// Keeps place and pointer together. The indices lead back into the track, while the pointer is
// what the anchor tests in BuildPiece, ReplacedRange and EndDrag compare.
TrackPointHit HitOf(const TrackPointCursor& cursor)
{
    return TrackPointHit{cursor.GetSegment(), cursor.GetIndex(), cursor.GetPoint()};
}

// A copy of the track's header (name, comment, colour, visibility, line
// type) without segments.
std::unique_ptr<Track> EmptyCopy(const Track& track)
{
    // Fields are copied one by one, because copying the whole track would bring its segments
    // along. A header field that is not listed here is lost in the parts made by SplitAt and
    // BranchTo.
    auto copy = std::make_unique<Track>();
    copy->name = track.name;
    copy->comment = track.comment;
    copy->colour = track.colour;
    copy->visible = track.visible;
    copy->lineType = track.lineType;
    return copy;
}

// Copies of the segment's points [first, last) in a new segment.
std::unique_ptr<TrkSeg> SegmentCopy(const TrkSeg& segment, std::size_t first, std::size_t last)
{
    auto copy = std::make_unique<TrkSeg>();
    copy->visible = segment.visible;
    // An empty range gives an empty segment that still carries the visibility, and InsertCopies is
    // not called for it.
    if (last > first)
        copy->InsertCopies(segment, IndexSet::FromRange(first, last));
    return copy;
}

} // namespace

// Turns a routed leg into new track points at the end of the segment. Just the position is filled
// in; the other fields of each point keep their defaults.
void AppendLeg(TrkSeg& segment, const IRouteOffer& leg)
{
    const std::size_t n = leg.GetCount();
    // The count is an upper bound: a point whose position GetAt does not deliver is left out, so
    // the segment may grow by fewer than n points.
    segment.reserve(segment.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        auto point = std::make_unique<Waypoint>();
        if (leg.GetAt(i, &point->lat, &point->lon))
            segment.Append(std::move(point));
    }
}

// --- Caption -------------------------------------------------------------------

bool CMapTrackItem::GetCaption(std::wstring* caption) const
{
    // Comes before the checks, so failures of the last routing run are reported even when there is
    // no caption to give.
    m_router.ReportFailures();
    if (m_document == nullptr || m_track == nullptr || caption == nullptr)
        return false;
    TrackMeasure measure;
    if (IsEditing()) {
        // During an edit the length changes with the mouse, so it is measured afresh here and the
        // kept length is not used.
        measure = MeasureWay(m_document->GetDistanceMethod());
    } else {
        // Asked at every idle update while the track is selected: the
        // length is kept, and a long track's is summed off this thread.
        const std::vector<const Wpts*> lists(m_track->begin(), m_track->end());
        // While no length is available the method returns false and leaves the caller's text as it
        // was.
        if (!KeptLength(lists, m_document->GetTrackSegmentsHidden(),
                        static_cast<GeodesyMethod>(m_document->GetDistanceMethod()), &measure.length))
            return false;
        measure.points = m_track->CountPoints();
    }
    const UnitSystem units(m_document->GetSystemOfMeasurement());
    *caption = units.FormatDistance(measure.length, 3) + L" (" + std::to_wstring(measure.points) + L")";
    // A Ctrl drag whose legs found no road: the piece is straight, as the
    // drawing tools say, also once it is taken.
    if (IsEditing() || StraightPieceStands())
        m_router.GetNoRoadRouteNote().AppendTo(caption);
    return true;
}

// Gives length and point count as they would be if the pending edit were taken, without changing
// the track. It walks the points before the edit, the piece, and the points after it. Example:
// five points, point 2 dragged straight between its neighbours 1 and 3: points 0 and 1, one piece
// point, then 3 and 4, again five points.
TrackMeasure CMapTrackItem::MeasureWay(int method) const
{
    TrackMeasure measure;
    if (m_track == nullptr)
        return measure;
    const auto geodesy = static_cast<GeodesyMethod>(method);
    // Without a document the item's own flag decides whether gaps between segments count.
    const bool hidden = m_document != nullptr ? m_document->GetTrackSegmentsHidden() : m_segmentsHidden;
    if (!IsEditing()) {
        measure.length = hidden ? m_track->GetLength(geodesy) : m_track->GetSegmentsLength(geodesy);
        measure.points = m_track->CountPoints();
        return measure;
    }
    // The track up to `before` (included), the piece, then the track from
    // `after` on. The piece counts as lying in the segment of the first
    // point it replaces (or precedes), the points after it as following the
    // last one, so a gap between shown segments is never measured.
    TrkSeg piece;
    TrackPointCursor before(m_track), after(m_track);
    bool haveBefore = false;
    std::size_t pieceSegment = 0;
    std::size_t pieceEndSegment = 0;
    if (m_editState == 1) {
        BuildDragPiece(piece);
        TrackPointCursor last(m_track);
        ReplacedRange(&before, &last);
        pieceSegment = before.GetSegment();
        pieceEndSegment = last.GetSegment();
        // Steps from the first replaced point to the one before it. This fails when the drag
        // replaces the start of the track; then the walk begins with the piece.
        haveBefore = before.Prev();
        after = last;
        // When the last replaced point ends the track, the cursor is set one past the last point.
        // The null test on its point further down then skips the tail.
        if (!after.Next())
            after = TrackPointCursor(m_track, m_track->CountPoints());
    } else {
        BuildInsertPiece(piece);
        // An insertion replaces nothing, so both neighbours stay: the start point closes the first
        // part and the end point opens the last one.
        before = TrackPointCursor(m_track, m_insert.start.segment, m_insert.start.index);
        haveBefore = before.GetPoint() != nullptr;
        after = TrackPointCursor(m_track, m_insert.end.segment, m_insert.end.index);
        // EndInsert puts the new points into the end point's segment, so they are measured as part
        // of it.
        pieceSegment = pieceEndSegment = m_insert.end.segment;
    }

    DistanceAccumulator length(geodesy);
    std::size_t segment = 0;
    bool any = false;
    // Adds one point and remembers its segment. When segments are shown, a change of segment
    // restarts the accumulator, so the distance across the gap is left out while the sum so far
    // remains.
    auto add = [&](const Waypoint& p, std::size_t s) {
        if (any && !hidden && s != segment)
            length.Restart();
        segment = s;
        any = true;
        length.Add(p.lon, p.lat);
        ++measure.points;
    };
    if (haveBefore) {
        TrackPointCursor cursor(m_track);
        // The cursor is tested after its point is added, so `before` itself is counted.
        do {
            add(*cursor.GetPoint(), cursor.GetSegment());
        } while (!(cursor == before) && cursor.Next());
    }
    for (const Waypoint* p : piece)
        add(*p, pieceSegment);
    if (after.GetPoint() != nullptr) {
        // From here on the comparison is with the segment of the last replaced point. If the next
        // point lies in that same segment it is joined to the piece; if it starts another one, the
        // gap rule in `add` applies.
        if (any)
            segment = pieceEndSegment;
        TrackPointCursor cursor = after;
        do {
            add(*cursor.GetPoint(), cursor.GetSegment());
        } while (cursor.Next());
    }
    measure.length = length.GetSum();
    return measure;
}

// --- Dragging ------------------------------------------------------------------------

bool CMapTrackItem::CanDragAt(IMapServer* server, Point pt, bool* exclusive)
{
    // Changes no edit state, so it can be asked while the mouse just hovers. `exclusive` is
    // written only on a hit and otherwise keeps the caller's value.
    if (!m_selected)
        return false;
    std::vector<TrackPointHit> hits;
    if (!HitPoints(server, pt, hits))
        return false;
    if (exclusive != nullptr)
        *exclusive = true;
    return true;
}

// Fills the drag record: the moved point, its two anchors and the points that the preview must
// leave out. The edit state becomes 1 only after both the hit test and the conversion have
// succeeded, so a miss leaves the state alone.
bool CMapTrackItem::PrepareDrag(IMapServer* server, Point pt, TrackDragRecord* record)
{
    std::vector<TrackPointHit> hits;
    if (m_track == nullptr || !HitPoints(server, pt, hits) ||
        !server->PixelToGeoPt(pt, &record->longitude, &record->latitude, true))
        return false;
    m_editState = 1;
    // Where several points lie under the cursor the last one is taken. EraseAt and SyncAt pick the
    // same way, so all three act on the same point.
    record->moved = hits.back();
    const TrackPointCursor moved(m_track, record->moved.segment, record->moved.index);

    // The anchors: the selected points around the moved one (in its segment
    // unless segments are hidden); a selection the document made stale
    // (its points moved or went) is emptied first, as drawing does.
    DropStaleSelection();
    const TrackPointHit* previous = nullptr;
    const TrackPointHit* next = nullptr;
    // Track order: the segment decides first, the index only within the same segment. So 0/9 comes
    // before 1/0.
    auto before = [](const TrackPointHit& a, const TrackPointHit& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.index < b.index;
    };
    // The selected points come in no assumed order, so the nearest one on each side is searched
    // for. Example: with 2, 9 and 12 selected in one segment and point 5 moved, the anchors are 2
    // and 9, and points 3 to 8 will be replaced.
    for (const TrackPointHit& entry : m_selectedPoints) {
        if (!m_segmentsHidden && entry.segment != record->moved.segment)
            continue;
        if (!before(record->moved, entry)) {
            if (previous == nullptr || before(*previous, entry))
                previous = &entry;
        } else if (next == nullptr || before(entry, *next)) {
            next = &entry;
        }
    }
    // Used where no selected point serves as anchor. At the end of the track, or at a segment
    // border while segments are shown, it returns the moved point itself. That is the mark for "no
    // anchor on this side" which BuildPiece and ReplacedRange recognise by comparing pointers.
    auto neighbour = [&](bool forward) {
        TrackPointCursor cursor = moved;
        const bool stepped = forward ? cursor.Next() : cursor.Prev();
        if (!stepped || (!m_segmentsHidden && cursor.GetSegment() != moved.GetSegment()))
            return record->moved;
        return HitOf(cursor);
    };
    record->previous = previous != nullptr ? *previous : neighbour(false);
    record->next = next != nullptr ? *next : neighbour(true);

    record->hidden.clear();
    TrackPointCursor cursor(m_track, record->previous.segment, record->previous.index);
    const TrackPointCursor end(m_track, record->next.segment, record->next.index);
    // Both ends are left out, as the loop steps before it reads and stops ahead of the next
    // anchor.
    while (cursor.Next() && cursor < end)
        record->hidden.insert(cursor.GetPoint());
    // Added separately because the loop misses the moved point when it is its own anchor, as at
    // the end of a track.
    record->hidden.insert(record->moved.point);
    return true;
}

bool CMapTrackItem::BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context)
{
    if (!m_selected || !PrepareDrag(server, pt, &m_drag))
        return false;
    Waypoint* points[] = {m_drag.previous.point, m_drag.moved.point, m_drag.next.point};
    // The router gets the stops in track order. BuildPiece later asks for a leg by the pointer of
    // the stop it leads to, so these pointers must stay the same during the whole drag.
    m_router.Start(std::move(context), points, 3);
    ForgetStraightPiece();
    return true;
}

void CMapTrackItem::DragTo(IMapServer* server, Point pt, bool ctrl)
{
    // A mouse move that arrives without a running drag is ignored, so it cannot change the record
    // or start routing.
    if (m_editState == 1)
        FollowMouse(server, pt, ctrl, m_drag.moved.point, &m_drag.longitude, &m_drag.latitude);
}

void CMapTrackItem::FollowMouse(IMapServer* server, Point pt, bool ctrl, const Waypoint* moved, double* longitude,
                                double* latitude)
{
    // The conversion writes to a local first. If it fails, the last good position stays and the
    // piece remains where it was.
    double position[2] = {0.0, 0.0};
    const bool converted = server->PixelToGeoPt(pt, &position[0], &position[1], true);
    if (converted) {
        *longitude = position[0];
        *latitude = position[1];
    }
    // With Ctrl the legs are routed to the new position (a failure of the
    // last run is shown once); without it they are straight again.
    if (converted && ctrl) {
        m_router.ReportFailures();
        m_router.Restart(server, moved, position);
    } else {
        m_router.Cancel();
    }
}

// Builds the points that go between two anchors, for dragging and inserting alike. The leg to the
// moved point is looked up by the address of `moved`, the leg onwards by `next`. So `moved` must
// be the very object handed to the router; a copy would find no leg.
void CMapTrackItem::BuildPiece(TrkSeg& piece, const Waypoint& moved, double longitude, double latitude,
                               const Waypoint* previous, const Waypoint* next) const
{
    piece.DeleteAll();
    const IRouteOffer* legA = nullptr;
    const IRouteOffer* legB = nullptr;
    // Counts the GetLeg calls, because each of them is paired with one Unlock below, whether or
    // not it found a leg.
    int lookups = 0;
    if (previous != &moved) {
        ++lookups;
        // An empty leg is treated like a missing one, so that side is drawn straight.
        if (!m_router.GetLeg(&moved, &legA) || legA->GetCount() == 0)
            legA = nullptr;
    }
    if (next != &moved && next != nullptr) {
        ++lookups;
        if (!m_router.GetLeg(next, &legB) || legB->GetCount() == 0)
            legB = nullptr;
    }
    if (legA != nullptr)
        AppendLeg(piece, *legA);
    // With both legs routed, the legs already meet at the new position. If either is missing, the
    // moved point has to stand there itself, as the end of the straight side. Example: a first leg
    // of four points and no second leg give five points.
    if (legA == nullptr || legB == nullptr) {
        // A copy of the moved point, so its other fields are kept and the point in the track stays
        // untouched until the document takes the edit.
        auto point = std::make_unique<Waypoint>(moved);
        point->lon = longitude;
        point->lat = latitude;
        piece.Append(std::move(point));
    }
    if (legB != nullptr)
        AppendLeg(piece, *legB);
    // The legs are read up to this point, so the locks are released only after their points have
    // been copied into the piece.
    for (int i = 0; i < lookups; ++i)
        m_router.Unlock();

    // One pass: of two equal consecutive positions the later stays; no
    // point on an anchor at either end.
    IndexSet drop;
    // The indices are collected and removed together, so they stay valid during the loop.
    // Positions A, A, B drop index 0 and leave A, B; this is how the point shared by two legs is
    // reduced to one.
    for (std::size_t i = 1; i < piece.size(); ++i) {
        if (piece[i]->lat == piece[i - 1]->lat && piece[i]->lon == piece[i - 1]->lon)
            drop.insert(i - 1);
    }
    if (!piece.empty() && previous != nullptr && NearlyAt(*piece.front(), *previous))
        drop.insert(0);
    if (!piece.empty() && next != nullptr && NearlyAt(*piece.back(), *next))
        drop.insert(piece.size() - 1);
    piece.RemoveIndices(drop);
}

void CMapTrackItem::BuildDragPiece(TrkSeg& piece) const
{
    // Outside a drag the piece is emptied, not left as it was, so the caller never sees points of
    // an earlier edit.
    if (m_editState != 1 || m_drag.moved.point == nullptr) {
        piece.DeleteAll();
        return;
    }
    BuildPiece(piece, *m_drag.moved.point, m_drag.longitude, m_drag.latitude, m_drag.previous.point,
               m_drag.next.point);
}

void CMapTrackItem::BuildInsertPiece(TrkSeg& piece) const
{
    if (m_editState != 2) {
        piece.DeleteAll();
        return;
    }
    // The position is a member, so its address is the same one that BeginInsert gave to the
    // router.
    BuildPiece(piece, m_insert.position, m_insert.position.lon, m_insert.position.lat, m_insert.start.point,
               m_insert.end.point);
}

void CMapTrackItem::ReplacedRange(TrackPointCursor* first, TrackPointCursor* last) const
{
    *first = TrackPointCursor(m_track, m_drag.previous.segment, m_drag.previous.index);
    *last = TrackPointCursor(m_track, m_drag.next.segment, m_drag.next.index);
    // An anchor stays in the track and is stepped over, except where it is the moved point itself,
    // which has to be replaced. Both results are inclusive: anchors 2 and 9 give 3 to 8, while
    // dragging the track's first point with anchor 1 gives 0 to 0.
    if (m_drag.previous.point != m_drag.moved.point)
        first->Next();
    if (m_drag.next.point != m_drag.moved.point)
        last->Prev();
}

void CMapTrackItem::EndDrag(IMapServer* /*server*/, Point /*pt*/)
{
    // The track may have changed since the drag began. The recorded indices are used only if the
    // moved point and both anchors still stand; otherwise the edit is dropped. The release
    // position is not read: the last DragTo counts.
    if (m_editState != 1 || m_document == nullptr || !EditHolds()) {
        CancelDrag();
        return;
    }
    // Holds the piece as a segment of its own track, so the document can be given either the
    // segment or, in the merged case, the whole track.
    Track temporary;
    auto owned = std::make_unique<TrkSeg>();
    BuildDragPiece(*owned);
    TrkSeg* piece = owned.get();
    // Taken now, because in the merged case the piece also receives the kept points around it and
    // its size no longer tells how many are new.
    const std::size_t pieceSize = piece->size();
    temporary.Append(std::move(owned));

    TrackPointCursor first(m_track), last(m_track);
    ReplacedRange(&first, &last);
    // Where the piece stands once committed (also in a merged segment, whose
    // points before it are those before the first replaced point).
    const std::size_t pieceSegment = first.GetSegment();
    const std::size_t pieceIndex = first.GetIndex();
    // Positions counted over the whole track are noted before the change, since segment numbers
    // and indices may differ once segments have been merged.
    const std::size_t previousOverall = TrackPointCursor(m_track, m_drag.previous.segment, m_drag.previous.index)
                                            .GetOverallIndex();
    const std::size_t nextOverall =
        TrackPointCursor(m_track, m_drag.next.segment, m_drag.next.index).GetOverallIndex();
    const std::size_t countBefore = m_track->CountPoints();

    bool agreed = false;
    // The usual case: just a range within one segment is exchanged. The document takes a half-open
    // range, hence the 1 added to the last index.
    if (first.GetSegment() == last.GetSegment()) {
        TrkSeg* segment = (*m_track)[first.GetSegment()];
        agreed = m_document->ReplaceRange(MetaItem::TrackSegment(segment, m_track),
                                          static_cast<std::int64_t>(first.GetIndex()),
                                          static_cast<std::int64_t>(last.GetIndex() + 1),
                                          MetaItem::TrackSegment(piece, &temporary));
    } else {
        // Segments are hidden: the segments from the first to the last
        // replaced point become one.
        const TrkSeg& head = *(*m_track)[first.GetSegment()];
        const TrkSeg& tail = *(*m_track)[last.GetSegment()];
        // Kept points of the first segment go in front and those of the last one behind. Example:
        // if 0/3 to 1/1 is replaced in segments of five and six points, the merged segment has
        // three points, the piece, then four points.
        piece->InsertCopies(head, IndexSet::FromRange(0, first.GetIndex()), 0);
        // Nothing is left to copy when the last replaced point is also the last of its segment.
        if (last.GetIndex() + 1 < tail.size())
            piece->InsertCopies(tail, IndexSet::FromRange(last.GetIndex() + 1, tail.size()));
        agreed = m_document->ReplaceRange(MetaItem::OfTrack(m_track), static_cast<std::int64_t>(first.GetSegment()),
                                          static_cast<std::int64_t>(last.GetSegment() + 1),
                                          MetaItem::OfTrack(&temporary));
    }
    if (!agreed) {
        DropEdit();
        return;
    }
    // The anchors keep their rings on the points that now stand there.
    const std::size_t countAfter = m_track->CountPoints();
    // Matches by address without reading the old points. The previous anchor keeps its overall
    // position; the next one shifts by the change in count. Example: anchors 2 and 5 of ten
    // points, with two points replaced by six: the count becomes 14 and the anchor moves to 5 + 14
    // - 10 = 9. Adding before subtracting keeps the unsigned value from wrapping when points are
    // lost.
    for (TrackPointHit& entry : m_selectedPoints) {
        std::size_t overall = 0;
        if (entry.point == m_drag.previous.point)
            overall = previousOverall;
        else if (entry.point == m_drag.next.point)
            overall = nextOverall + countAfter - countBefore;
        else
            continue;
        const TrackPointCursor moved(m_track, overall);
        if (moved.GetPoint() != nullptr)
            entry = HitOf(moved);
    }
    // Ends the edit but leaves the router's no-road note, as the next call still needs it to
    // decide whether the committed piece is remembered.
    EndEdit();
    KeepStraightPiece(pieceSegment, pieceIndex, pieceSize);
}

// Checks the points that the pending edit rests on: three for a drag, two for an insertion. With
// no edit running it is false.
bool CMapTrackItem::EditHolds() const
{
    if (m_editState == 1)
        return Stands(m_drag.previous) && Stands(m_drag.moved) && Stands(m_drag.next);
    if (m_editState == 2)
        return Stands(m_insert.start) && Stands(m_insert.end);
    return false;
}

// Clean-up shared by taken and dropped edits. It does not touch the record of a straight piece;
// DropEdit forgets that in addition.
void CMapTrackItem::EndEdit()
{
    m_editState = 0;
    m_router.Stop();
    m_drag.hidden.clear();
    m_piece.DeleteAll();
    m_piecePixels.clear();
}

void CMapTrackItem::DropEdit()
{
    EndEdit();
    ForgetStraightPiece();
}

void CMapTrackItem::OnNextStep()
{
    // While an edit is running the note belongs to that edit and must stay in the caption.
    if (m_editState == 0)
        ForgetStraightPiece();
}

// Remembers the two ends of a piece just committed, so GetCaption can go on showing the no-road
// note. Either both ends are recorded or the note is forgotten. Index 3 with count 2 records
// points 3 and 4.
void CMapTrackItem::KeepStraightPiece(std::size_t segment, std::size_t index, std::size_t count)
{
    m_straightFirst = TrackPointHit{};
    m_straightLast = TrackPointHit{};
    // The zero test also protects the subtraction below: an empty piece has no last point.
    if (count == 0 || !m_router.HasNoRoadRoute()) {
        m_router.ForgetNoRoadRoute();
        return;
    }
    const TrackPointCursor first(m_track, segment, index);
    const TrackPointCursor last(m_track, segment, index + count - 1);
    if (first.GetPoint() == nullptr || last.GetPoint() == nullptr) {
        m_router.ForgetNoRoadRoute();
        return;
    }
    m_straightFirst = HitOf(first);
    m_straightLast = HitOf(last);
}

bool CMapTrackItem::StraightPieceStands() const
{
    // Testing one pointer for null is enough, as KeepStraightPiece sets both ends or neither. The
    // note thus disappears once either end no longer stands in the track.
    return m_editState == 0 && m_straightFirst.point != nullptr && Stands(m_straightFirst) && Stands(m_straightLast);
}

void CMapTrackItem::CancelDrag() { DropEdit(); }

// --- Inserting -----------------------------------------------------------------------

bool CMapTrackItem::CanInsertAt(IMapServer* server, Point pt)
{
    // The hit test needs somewhere to write its result; only the answer is used here.
    TrackSegmentHit scratch;
    return m_selected && m_editState == 0 && HitSegment(server, pt, &scratch);
}

bool CMapTrackItem::CanInsertAt2(IMapServer* server, Point pt) { return CanInsertAt(server, pt); }

bool CMapTrackItem::BeginInsert(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context)
{
    TrackSegmentHit hit;
    // The edit state is set last, so a click beside the line leaves it unchanged.
    if (!m_selected || !HitSegment(server, pt, &hit))
        return false;
    m_insert.start = hit.start;
    m_insert.end = hit.end;
    // Starts from a blank point, so nothing from an earlier insertion is carried into the new one.
    m_insert.position = Waypoint{};
    m_insert.position.lon = hit.position.lon;
    m_insert.position.lat = hit.position.lat;
    Waypoint* points[] = {m_insert.start.point, &m_insert.position, m_insert.end.point};
    m_router.Start(std::move(context), points, 3);
    ForgetStraightPiece();
    m_editState = 2;
    return true;
}

void CMapTrackItem::InsertDragTo(IMapServer* server, Point pt, bool ctrl)
{
    // The position serves both as the stop known to the router and as the place where the new
    // coordinates are written.
    if (m_editState == 2)
        FollowMouse(server, pt, ctrl, &m_insert.position, &m_insert.position.lon, &m_insert.position.lat);
}

void CMapTrackItem::EndInsert(IMapServer* /*server*/, Point /*pt*/)
{
    if (m_editState != 2 || m_document == nullptr || !EditHolds()) {
        CancelInsert();
        return;
    }
    TrkSeg piece;
    BuildInsertPiece(piece);
    // The end point decides where the points go, also when hidden segments put the start point in
    // another segment. With end index 4 and a piece of three, the new points take 4 to 6 and the
    // end point moves to 7.
    const std::size_t segment = m_insert.end.segment;
    const std::size_t index = m_insert.end.index;
    // Copies of the piece's points go in before the end point, unnamed.
    if (!m_document->InsertItems(MetaItem::TrackSegment((*m_track)[segment], m_track),
                                 MetaItem::TrackSegment(&piece, nullptr), static_cast<std::int64_t>(index))) {
        CancelInsert();
        return;
    }
    EndEdit();
    KeepStraightPiece(segment, index, piece.size());
}

void CMapTrackItem::CancelInsert() { DropEdit(); }

// --- Erasing and deleting ------------------------------------------------------------

bool CMapTrackItem::EraseAt(IMapServer* server, const Point* pt)
{
    // Refused during an edit, since a drag or insertion relies on recorded indices that erasing
    // would shift.
    if (pt == nullptr || !m_selected || m_editState != 0 || m_document == nullptr)
        return false;
    std::vector<TrackPointHit> hits;
    if (!HitPoints(server, *pt, hits))
        return false;
    const TrackPointHit& hit = hits.back();
    m_document->DeleteItem(MetaItem::TrackSegment((*m_track)[hit.segment], m_track), IndexSet::FromIndex(hit.index),
                           false);
    return true;
}

bool CMapTrackItem::EraseInRect(IMapServer* server, const Rect* rect)
{
    if (!m_selected || m_editState != 0 || m_document == nullptr)
        return false;
    std::vector<TrackPointHit> hits;
    if (!PointsInRect(server, rect, hits))
        return false;
    // One entry per segment, in segment order (the hits come in that order).
    ItemPointSelections selection;
    // Comparing with the last entry is enough because of that order. Hits 0/4, 0/5 and 2/1 give
    // two entries, with indices 4 and 5 and index 1. All go in one call, so no deletion shifts the
    // indices of another.
    for (const TrackPointHit& hit : hits) {
        if (selection.empty() || selection.back().item.item != (*m_track)[hit.segment])
            selection.push_back(ItemPointSelection{MetaItem::TrackSegment((*m_track)[hit.segment], m_track), {}});
        selection.back().indices.insert(hit.index);
    }
    m_document->DeleteItems(selection, false);
    return true;
}

// The place is looked up anew for each use instead of being kept, because other changes to the
// project can move the track. Callers take a negative result as "not in the list".
std::ptrdiff_t CMapTrackItem::TrackIndex() const
{
    if (m_document == nullptr)
        return -1;
    return m_document->GetProject().tracks.IndexOf(m_track);
}

bool CMapTrackItem::DeleteObject()
{
    const std::ptrdiff_t index = TrackIndex();
    if (index < 0)
        return false;
    // The last thing done here: no member is read after the track has been deleted.
    return m_document->DeleteItem(MetaItem::TrackList(&m_document->GetProject().tracks),
                                  IndexSet::FromIndex(static_cast<std::size_t>(index)), false);
}

// --- Splitting -----------------------------------------------------------------------

void CMapTrackItem::SplitWay(Track& first, Track& second, const Track& source, const TrackSegmentHit& hit)
{
    // Shares the source's segments out as copies: whole ones before the hit to `first`, whole ones
    // after it to `second`, then the cut one to both. Example: cutting a six-point segment between
    // points 2 and 3 gives 0, 1, 2 and the foot to `first`, and the foot and 3, 4, 5 to `second`.
    // If hidden segments put start and end in different ones, each part takes its share from its
    // own.
    for (std::size_t s = 0; s < hit.start.segment && s < source.size(); ++s)
        first.Append(std::make_unique<TrkSeg>(*source[s]));
    for (std::size_t s = hit.end.segment + 1; s < source.size(); ++s)
        second.Append(std::make_unique<TrkSeg>(*source[s]));
    if (hit.start.segment >= source.size() || hit.end.segment >= source.size())
        return;
    const TrkSeg& start = *source[hit.start.segment];
    const TrkSeg& end = *source[hit.end.segment];
    std::unique_ptr<TrkSeg> head = SegmentCopy(start, 0, hit.start.index + 1);
    std::unique_ptr<TrkSeg> tail = SegmentCopy(end, hit.end.index, end.size());
    // Both parts hold the split position: an unnamed point at the foot.
    auto split = [&hit] {
        // Made anew at each call, because each segment owns its points and the two parts cannot
        // share one.
        auto point = std::make_unique<Waypoint>();
        point->lon = hit.position.lon;
        point->lat = hit.position.lat;
        return point;
    };
    head->Append(split());
    Waypoint* front = split().release();
    // InsertAt takes an array of raw pointers, so the point is released from its owner first and
    // belongs to the segment afterwards.
    tail->InsertAt(&front, 1, 0);
    first.Append(std::move(head));
    TrkSeg* tailSegment = tail.release();
    // The later segments are already in `second`, so the tail has to go in front of them; the head
    // simply closes `first`.
    second.InsertAt(&tailSegment, 1, 0);
}

bool CMapTrackItem::SplitAt(IMapServer* server, Point pt)
{
    TrackSegmentHit hit;
    if (!m_selected || m_editState != 0 || m_document == nullptr || m_track == nullptr ||
        !HitSegment(server, pt, &hit))
        return false;
    SmartArray<Track> parts;
    std::unique_ptr<Track> first = EmptyCopy(*m_track);
    std::unique_ptr<Track> second = EmptyCopy(*m_track);
    // Both parts keep the old name with a suffix: "Ride" becomes "Ride_1" and "Ride_2".
    first->name += L"_1";
    second->name += L"_2";
    SplitWay(*first, *second, *m_track, hit);
    parts.Append(std::move(first));
    parts.Append(std::move(second));
    // Looked up before the split, as this item cannot be asked afterwards. The same index then
    // selects the track that stands in the old place.
    const std::ptrdiff_t index = TrackIndex();
    if (index < 0)
        return false;
    // The split deletes this item with its track: only locals from here on.
    IDocCtrl* document = m_document;
    SmartArray<Track>& tracks = document->GetProject().tracks;
    const bool agreed = document->SplitItem(MetaItem::TrackList(&tracks), index, MetaItem::TrackList(&parts));
    if (agreed)
        document->SelectItem(MetaItem::OfTrack(tracks[static_cast<std::size_t>(index)]), nullptr);
    return agreed;
}

// --- Ends, linking and branching -----------------------------------------------------

bool CMapTrackItem::HitTestEnd(IMapServer* server, Point pt, Waypoint** end)
{
    if (!m_selected || m_editState != 0)
        return false;
    // The first point is tried before the last, so it wins where both ends lie within the hit
    // radius, as on a round trip.
    for (Waypoint* point : {GetFirstPoint(), GetLastPoint()}) {
        if (point != nullptr && HitWaypoint(server, point, pt, m_hitRadius)) {
            if (end != nullptr)
                *end = point;
            return true;
        }
    }
    return false;
}

bool CMapTrackItem::HitTestBranchStart(IMapServer* server, Point pt, Waypoint** end)
{
    return HitTestEnd(server, pt, end);
}

bool CMapTrackItem::LinkOrBranchSource(CMapItem* source, Track** track) const
{
    // A track cannot be linked to or branched from itself. The output is written only on success.
    if (source == nullptr || source == this)
        return false;
    const MetaItem item = source->GetMetaItem();
    if (item.kind != MetaItemKind::Track || item.GetTrack() == nullptr)
        return false;
    *track = item.GetTrack();
    return true;
}

bool CMapTrackItem::CanLinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd)
{
    Track* other = nullptr;
    if (m_editState != 0 || !LinkOrBranchSource(source, &other))
        return false;
    // Only opposite ends fit: this track's first point with the source's last, or the reverse.
    // Both tracks then keep their direction. Once the first point is hit, its answer is final and
    // the last point is not tried.
    if (Waypoint* first = GetFirstPoint(); first != nullptr && HitWaypoint(server, first, pt, m_hitRadius))
        return sourceEnd == source->GetLastPoint();
    if (Waypoint* last = GetLastPoint(); last != nullptr && HitWaypoint(server, last, pt, m_hitRadius))
        return sourceEnd == source->GetFirstPoint();
    return false;
}

bool CMapTrackItem::LinkTo(IMapServer* /*server*/, Point /*pt*/, CMapItem* source, Waypoint* sourceEnd)
{
    Track* other = nullptr;
    if (m_document == nullptr || m_track == nullptr || !LinkOrBranchSource(source, &other))
        return false;
    // The track that comes first gives the header; the segments stay apart.
    const bool targetFirst = sourceEnd == source->GetFirstPoint();
    // The picked end alone decides the order: if the source's first point was picked, the source
    // follows this track, otherwise it precedes it. Two tracks with three and two segments give
    // one with five.
    const Track& head = targetFirst ? *m_track : *other;
    const Track& rest = targetFirst ? *other : *m_track;
    auto merged = std::make_unique<Track>(head);
    merged->InsertCopiesAll(rest);
    SmartArray<Track> list;
    list.Append(std::move(merged));

    // Linking deletes this item with its track: only locals from here on.
    IDocCtrl* document = m_document;
    SmartArray<Track>& tracks = document->GetProject().tracks;
    const std::ptrdiff_t mine = tracks.IndexOf(m_track);
    const std::ptrdiff_t theirs = tracks.IndexOf(other);
    if (mine < 0 || theirs < 0)
        return false;
    IndexSet both{static_cast<IndexSet::Index>(mine), static_cast<IndexSet::Index>(theirs)};
    // The merged track is looked for at the lower of the two old places: for 4 and 1 that is 1.
    const std::size_t lower = static_cast<std::size_t>(std::min(mine, theirs));
    const bool agreed = document->LinkPoints(MetaItem::TrackList(&tracks), both, MetaItem::TrackList(&list));
    if (agreed)
        document->SelectItem(MetaItem::OfTrack(tracks[lower]), nullptr);
    return agreed;
}

bool CMapTrackItem::CanBranchTo(IMapServer* server, Point pt, CMapItem* source)
{
    Track* other = nullptr;
    // A branch needs a line to leave from, so a track with fewer than two points is refused.
    return m_editState == 0 && LinkOrBranchSource(source, &other) && m_track != nullptr &&
           m_track->CountPoints() >= 2 && HitTest(server, pt);
}

bool CMapTrackItem::BranchTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd)
{
    Track* other = nullptr;
    TrackSegmentHit hit;
    if (m_document == nullptr || m_track == nullptr || !LinkOrBranchSource(source, &other) || other == m_track ||
        other->CountPoints() == 0 || !HitSegment(server, pt, &hit))
        return false;
    // Both parts start with this track's header. They are copies, so if the document refuses, the
    // track is unchanged.
    std::unique_ptr<Track> first = EmptyCopy(*m_track);
    std::unique_ptr<Track> second = EmptyCopy(*m_track);
    SplitWay(*first, *second, *m_track, hit);
    // The source goes on from its picked end along this track.
    std::unique_ptr<Track> joined;
    std::unique_ptr<Track> remainder;
    // Picked at its first point, the source is appended to the part before the foot, so the way
    // runs along this track and then over the source. Otherwise the source goes in front of the
    // part after the foot. The other part remains as a track of its own.
    if (sourceEnd == source->GetFirstPoint()) {
        first->InsertCopiesAll(*other);
        joined = std::move(first);
        remainder = std::move(second);
    } else {
        second->InsertCopiesAll(*other, 0);
        joined = std::move(second);
        remainder = std::move(first);
    }
    // Only the name comes from the source; colour, line type and the rest of the header remain
    // those of this track.
    joined->name = other->name;

    // Branching replaces this item's track: only locals after the call.
    IDocCtrl* document = m_document;
    SmartArray<Track>& tracks = document->GetProject().tracks;
    const std::ptrdiff_t t = tracks.IndexOf(m_track);
    const std::ptrdiff_t s = tracks.IndexOf(other);
    if (t < 0 || s < 0)
        return false;
    SmartArray<Track> list;
    // The list follows the order of the two track indices, so the remainder stands for this track
    // and the joined one for the source. With t = 2 and s = 5 it is remainder, joined. The
    // selection of index s below relies on this.
    if (t < s) {
        list.Append(std::move(remainder));
        list.Append(std::move(joined));
    } else {
        list.Append(std::move(joined));
        list.Append(std::move(remainder));
    }
    const bool agreed =
        document->BranchPoints(MetaItem::TrackList(&tracks),
                               IndexSet{static_cast<IndexSet::Index>(t), static_cast<IndexSet::Index>(s)},
                               MetaItem::TrackList(&list), IndexSet::FromRange(0, 2));
    if (agreed)
        document->SelectItem(MetaItem::OfTrack(tracks[static_cast<std::size_t>(s)]), nullptr);
    return agreed;
}

// --- Syncing the lists ---------------------------------------------------------------

bool CMapTrackItem::CanSyncAt(IMapServer* server, Point pt)
{
    if (!m_selected || m_editState != 0 || m_document == nullptr)
        return false;
    std::vector<TrackPointHit> hits;
    TrackSegmentHit hit;
    // The same two tests as in SyncAt, so the command is offered exactly where one of them finds
    // something.
    return HitPoints(server, pt, hits) || HitSegment(server, pt, &hit);
}

bool CMapTrackItem::SyncAt(IMapServer* server, Point pt)
{
    if (!m_selected || m_editState != 0 || m_document == nullptr || m_track == nullptr)
        return false;
    std::vector<TrackPointHit> hits;
    TrackPointHit point;
    // Points are tried before the line, so a click on a point selects that point and not the start
    // of the leg next to it.
    if (HitPoints(server, pt, hits)) {
        point = hits.back();
    } else {
        TrackSegmentHit hit;
        if (!HitSegment(server, pt, &hit))
            return false;
        // On the line between two points the earlier one is selected: between 7 and 8 that is 7.
        point = hit.start;
    }
    return m_document->SelectPoint(MetaItem::TrackSegment((*m_track)[point.segment], m_track),
                                   static_cast<int>(point.index));
}
