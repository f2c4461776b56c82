#pragma once

#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "mapview/draw/LegRouter.h"
#include "mapview/draw/MapItem.h"

#include <memory>
#include <unordered_set>
#include <vector>

class Track;

// A position in a track: segment, point index in the segment, the point and
// the index of the point over all segments.
class TrackPointCursor {
public:
    // The first point of the track (no point when the track has none).
    explicit TrackPointCursor(Track* track);
    // The point (segment, index); out of range gives no point and overall index 0.
    TrackPointCursor(Track* track, std::size_t segment, std::size_t index);
    // The point with the index over all segments; out of range gives no point.
    TrackPointCursor(Track* track, std::size_t overall);

    // The following point, continuing in the next non-empty segment; false
    // (cursor unchanged) at the last point.
    bool Next();
    // The preceding point likewise; false at the first point.
    bool Prev();

    Track* GetTrack() const { return m_track; }
    std::size_t GetSegment() const { return m_segment; }
    std::size_t GetIndex() const { return m_index; }
    Waypoint* GetPoint() const { return m_point; }
    std::size_t GetOverallIndex() const { return m_overall; }

    // Ordered by segment, then point index.
    friend bool operator<(const TrackPointCursor& a, const TrackPointCursor& b)
    {
        return a.m_segment != b.m_segment ? a.m_segment < b.m_segment : a.m_index < b.m_index;
    }
    friend bool operator==(const TrackPointCursor& a, const TrackPointCursor& b)
    {
        return a.m_segment == b.m_segment && a.m_index == b.m_index;
    }

private:
    Track* m_track;
    std::size_t m_segment = 0;
    std::size_t m_index = 0;
    Waypoint* m_point = nullptr;
    std::size_t m_overall = 0;
};

// A track segment under the cursor: its two points (which may lie in two
// joined segments) and the position of the foot of the perpendicular.
struct TrackSegmentHit {
    TrackPointHit start;
    TrackPointHit end;
    Waypoint position; // longitude and latitude of the foot
};

// Appends a routed leg to the segment: one point with default fields per
// position of the leg.
void AppendLeg(TrkSeg& segment, const IRouteOffer& leg);

// A track point being dragged: it moves together with every point between
// its two anchors, which the drag piece replaces.
struct TrackDragRecord {
    // The points drawn without a pixel of their own: those strictly between
    // the anchors and the moved point itself (the piece takes its place).
    std::unordered_set<const Waypoint*> hidden;
    TrackPointHit previous; // the previous anchor (may be the moved point)
    TrackPointHit moved;
    TrackPointHit next; // the next anchor (may be the moved point)
    double longitude = 0.0; // where the moved point is now
    double latitude = 0.0;
};

// The length a track has (or will have once an edit is committed) and its
// number of points.
struct TrackMeasure {
    double length = 0.0;
    std::size_t points = 0;
};

// The map item of one track: its segments drawn one after the other (joined
// into one line when the user hides track segments), dotted for line type 2,
// with up to two selected points.
class CMapTrackItem : public CMapItem {
public:
    CMapTrackItem(IDocCtrl* document, Track* track);

    MetaItem GetMetaItem() const override;
    // A change of the flag empties the selected points.
    bool SetSelected(bool selected) override;
    bool IsSelected() const override { return m_selected; }
    int SetHitRadius(int radius) override;
    int GetHitRadius() const override { return m_hitRadius; }
    COLORREF GetColor() const override;
    COLORREF GetHaloColor() const override;
    bool GetFirstPosition(double position[2]) const override;
    Waypoint* GetFirstPoint() const override;
    Waypoint* GetLastPoint() const override;

    bool DrawHalo(QPainter* overlay, IMapServer* server, MapSymbolServer* symbols, bool* incomplete) override;
    bool Draw(QPainter* painter, IMapServer* server, MapSymbolServer* symbols, bool* incomplete,
              LabelRectList* labels) override;
    bool HitTest(IMapServer* server, Point pt) override;
    // The name label.
    bool HitTestMarker(IMapServer*, Point pt) override { return !m_labelRect.IsEmpty() && m_labelRect.Contains(pt); }
    bool IsInsideRect(IMapServer* server, const Rect* rect) override;
    bool GetLink(std::wstring* link) const override;
    // Selects or unselects the point under pt (at most two stay selected).
    void OnClickSelected(IMapServer* server, Point pt) override;

    // Length and point count as "%s (%i)"; during an edit those the track
    // will have. A Ctrl edit whose legs found no road route adds why its
    // piece is straight, during the edit and after the drop while the piece
    // stands in the track. False without a document.
    bool GetCaption(std::wstring* caption) const override;

    // Editing. A dragged point moves with the points between its anchors
    // (the selected points around it, else its neighbours); Ctrl routes the
    // legs to the anchors. Each commit is one document command.
    bool CanDragAt(IMapServer* server, Point pt, bool* exclusive) override;
    bool BeginDrag(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context) override;
    void DragTo(IMapServer* server, Point pt, bool ctrl) override;
    void EndDrag(IMapServer* server, Point pt) override;
    void CancelDrag() override;
    // Inserts unnamed points where the mouse is released on a leg.
    bool CanInsertAt(IMapServer* server, Point pt) override;
    bool BeginInsert(IMapServer* server, Point pt, std::unique_ptr<RoutingContext>& context) override;
    void InsertDragTo(IMapServer* server, Point pt, bool ctrl) override;
    void EndInsert(IMapServer* server, Point pt) override;
    void CancelInsert() override;
    bool CanInsertAt2(IMapServer* server, Point pt) override;
    // The last point under pt, or every point in the rectangle (one
    // deletion per segment, one step in all).
    bool EraseAt(IMapServer* server, const Point* pt) override;
    bool EraseInRect(IMapServer* server, const Rect* rect) override;
    // Deletes the track from the project's track list; the document's answer.
    bool DeleteObject() override;
    // Splits the track on the leg under pt into "<name>_1" and "<name>_2",
    // both holding the split position; the document's answer.
    bool SplitAt(IMapServer* server, Point pt) override;
    bool HitTestEnd(IMapServer* server, Point pt, Waypoint** end) override;
    bool HitTestBranchStart(IMapServer* server, Point pt, Waypoint** end) override;
    bool CanLinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd) override;
    // Joins the source track and this one at the picked ends, their segments
    // kept apart; the document's answer.
    bool LinkTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd) override;
    bool CanBranchTo(IMapServer* server, Point pt, CMapItem* source) override;
    // Extends the source from its picked end along this track, which keeps
    // the other part; the document's answer.
    bool BranchTo(IMapServer* server, Point pt, CMapItem* source, Waypoint* sourceEnd) override;
    bool CanSyncAt(IMapServer* server, Point pt) override;
    // Asks the views to select the point (or leg start) under pt.
    bool SyncAt(IMapServer* server, Point pt) override;
    bool IsSnapTarget() const override { return true; }
    // A starting drawing of this kind pressed on the selected item extends it.
    bool AttachStencil(IMapServer* server, Point pt, CMapStencil* stencil) override;

    // A small circle with the current pen and brush.
    bool DrawPointMarker(QPainter* painter, const Point* pixel, MapSymbolServer* symbols, int symbol) override;
    unsigned ProjectPoint(IMapServer* server, Waypoint* point, Point* out, std::size_t capacity) override;
    // The name label (once per paint), then the line, dotted for line type 2.
    bool DrawPath(QPainter* painter, IMapServer* server, const Point* pixels, std::size_t n,
                  bool continuing) override;

    // Rings around the selected points; a stale selection is emptied first.
    virtual bool DrawSelectedPoints(QPainter* painter, IMapServer* server);
    // Every point within the hit radius of pt, in segment and point order;
    // nothing when pt lies outside the client rectangle.
    virtual bool HitPoints(IMapServer* server, Point pt, std::vector<TrackPointHit>& hits);
    // Every point whose pixel lies in the part of the rectangle inside the
    // client rectangle.
    virtual bool PointsInRect(IMapServer* server, const Rect* rect, std::vector<TrackPointHit>& hits);
    // The first pair of consecutive points whose segment passes within the
    // hit radius of pt (across joined segments when they are hidden).
    virtual bool HitSegment(IMapServer* server, Point pt, TrackSegmentHit* hit);

    // Finds the moved point and its anchors into the record; edit state 1.
    virtual bool PrepareDrag(IMapServer* server, Point pt, TrackDragRecord* record);
    // The points that replace the hidden ones (drag) or are inserted
    // (insertion): the routed legs when the router has them, else the moved
    // or new point; no point repeated, none on an anchor.
    void BuildDragPiece(TrkSeg& piece) const;
    void BuildInsertPiece(TrkSeg& piece) const;
    // Fills two empty tracks with the parts of source on either side of the hit.
    static void SplitWay(Track& first, Track& second, const Track& source, const TrackSegmentHit& hit);
    // The length along the track as it is, or as the running edit leaves it.
    TrackMeasure MeasureWay(int method) const;

    int GetEditState() const { return m_editState; }
    bool IsEditing() const { return (m_editState == 1 || m_editState == 2) && EditHolds(); }
    const TrackDragRecord& GetDragRecord() const { return m_drag; }
    const TrackSegmentHit& GetInsertRecord() const { return m_insert; }
    LegRouter& GetLegRouter() { return m_router; }
    int GetEditCursor() const override { return m_router.GetCursor(); }
    void OnNextStep() override;
    const std::vector<TrackPointHit>& GetSelectedPoints() const { return m_selectedPoints; }
    bool GetSegmentsHidden() const { return m_segmentsHidden; }
    const Rect& GetLabelRect() const { return m_labelRect; }

protected:
    // An edit gives the moved or inserted points other pixels.
    bool ProjectsPlainly() const override { return !IsEditing(); }

private:
    int LineType() const;
    // The pixels of one segment as ProjectPoint gives them, from the plain
    // pixels with the piece spliced in (a drag hides one run of points).
    void SegmentPixels(IMapServer* server, std::size_t segment, std::vector<Point>& pixels);
    // Draws one segment's line, during an edit with the piece spliced in.
    std::size_t DrawSegment(QPainter* painter, IMapServer* server, std::size_t segment, bool continuing,
                            std::vector<Point>* pixelsOut);
    // Builds the running edit's piece and its pixels for one paint;
    // incomplete is null when printing.
    void PreparePiece(IMapServer* server, bool* incomplete);
    // Both piece builders: the legs ending at the moved point and at the
    // next anchor, else the moved point itself at its position.
    void BuildPiece(TrkSeg& piece, const Waypoint& moved, double longitude, double latitude, const Waypoint* previous,
                    const Waypoint* next) const;
    // The point still stands at the hit's segment and index.
    bool Stands(const TrackPointHit& hit) const;
    // Empties the selected points when one of them no longer stands where
    // it was selected.
    void DropStaleSelection();
    // The running edit's points still stand where the edit found them; a
    // track the document changed meanwhile ends the edit uncommitted.
    bool EditHolds() const;
    // The moved or new point follows the mouse, routed with Ctrl.
    void FollowMouse(IMapServer* server, Point pt, bool ctrl, const Waypoint* moved, double* longitude,
                     double* latitude);
    // The first and last point replaced by the drag.
    void ReplacedRange(TrackPointCursor* first, TrackPointCursor* last) const;
    // The index of the track in the project's track list; -1 when not there.
    std::ptrdiff_t TrackIndex() const;
    bool LinkOrBranchSource(CMapItem* source, Track** track) const;
    void EndEdit();
    // The edit ended uncommitted: nothing taken, nothing to tell.
    void DropEdit();
    // The committed piece: count points from (segment, index) on. When the
    // leg router found no road route for it, the caption goes on saying so.
    void KeepStraightPiece(std::size_t segment, std::size_t index, std::size_t count);
    void ForgetStraightPiece() { KeepStraightPiece(0, 0, 0); }
    bool StraightPieceStands() const;

    IDocCtrl* m_document;
    Track* m_track;
    MetaItem m_item;
    bool m_segmentsHidden = false;
    bool m_selected = false;
    int m_hitRadius = 5;
    int m_penWidth = 3;
    int m_editState = 0;
    TrackDragRecord m_drag;
    TrackSegmentHit m_insert;
    // Routes the legs of a Ctrl drag; failures are reported from const
    // callers such as the caption.
    mutable LegRouter m_router;
    // The first and last point of the straight piece the last drop or
    // insertion took without a road route (no points: none). The word stays
    // until the next press on the map or edit of the project, a cancel, the
    // deselection or a change of the track that takes these points from
    // where they stand (an undo).
    TrackPointHit m_straightFirst;
    TrackPointHit m_straightLast;
    // The piece of the running edit and its pixels, made once per paint.
    TrkSeg m_piece;
    bool m_pieceCounted = false;
    std::vector<Point> m_piecePixels;
    TrackPointCursor m_replacedFirst{nullptr};
    TrackPointCursor m_replacedLast{nullptr};
    std::vector<TrackPointHit> m_selectedPoints;
    bool m_labelPending = false;
    bool m_drawingLine = false;
    Rect m_labelRect;
    LabelRectList* m_labels = nullptr;
};
