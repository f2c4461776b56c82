/*
 * Draws an opened map set into a view stage by stage, and answers tips and hit tests by passing
 * them to the set with the server's conversion wrapped for it. A render's state travels in one
 * Pass: the visible subdivisions are collected into it, points are noted, areas and then lines are
 * drawn, and the noted point symbols go over them. On the way the stages hand label candidates to
 * the label placer, which places and draws them once the objects are done; frames come last. The
 * decode buffer, the shape cache and the lists outlive a render, and closing the set empties what
 * was made from it. The drawing stages ask the hooks whether to stop, and a render cut short
 * returns false.
 */
#include "garmin/render/GarminMap.h"

#include "garmin/img/RgnCursor.h"
#include "garmin/render/TypQt.h"
#include "garmin/set/GarminProjection.h"
#include "mapview/core/IMapServer.h"
#include "mapview/core/ViewPixels.h"
#include "platform/memory/HugePageAllocator.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Positions the decode buffer has room for from the start; a longer shape makes DecodeShape
// enlarge it.
constexpr std::size_t InitialBufferPairs = 1000;

// The view's conversion as the map set asks for it: positions outside the
// view's bounds convert as well.
class ServerProjection : public GarminProjection {
public:
    explicit ServerProjection(const IMapServer& server) : server_(server) {}
    bool GeoToPixel(double longitude, double latitude, double* x, double* y) const override
    {
        return server_.GeoToPixel(longitude, latitude, x, y, true);
    }
    bool GeoToPixelPt(double longitude, double latitude, Point* point) const override
    {
        return server_.GeoToPixelPt(longitude, latitude, point, true);
    }
    bool PixelToGeoPt(const Point& point, double* longitude, double* latitude) const override
    {
        return server_.PixelToGeoPt(point, longitude, latitude, true);
    }

private:
    // Held by reference, so the server must outlive the projection. The callers here make the
    // projection as a temporary for a single call.
    const IMapServer& server_;
};

// Half-open: a point at r.right or r.bottom is outside, and an empty rectangle holds no point.
bool IsInside(const Rect& r, const Point& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// A style without a label colour still gets readable text, in black.
QColor LabelColour(std::uint32_t colour)
{
    return colour == TypNoColor ? QColor(Qt::black) : TypQt::Colour(colour);
}

// The next multiple of unit at or above bytes: with unit 64, 65 gives 128 and 64 stays 64. The
// unit must not be 0.
std::size_t RoundedUp(std::size_t bytes, std::size_t unit) { return (bytes + unit - 1) / unit * unit; }

// Where the lists' block ends and the shapes' block starts: half a huge page
// past the lists' room.
std::size_t Meet(std::size_t listBlockBytes)
{
    constexpr std::size_t Huge = HugePageAllocator<std::uint8_t>::HugePageBytes;
    // If a huge page were 2 MB, lists of 3 MB would round up to 4 MB and meet the shapes at 5 MB.
    // The place is always in the middle of a huge page, so the end of one block and the start of
    // the other can share that page.
    return RoundedUp(RoundedUp(listBlockBytes, 64), Huge) + Huge / 2;
}

// That place in the pages of both blocks; null when the system refused them.
std::uint8_t* MeetingPoint(const AnonymousPages& work, std::size_t listBlockBytes)
{
    // Both blocks are laid out from this address, so each caller must pass the listBlockBytes that
    // work_ was sized with.
    return work.Empty() ? nullptr : work.Data() + Meet(listBlockBytes);
}

} // namespace

GarminMap::GarminMap() : GarminMap(ListBlockBytes) {}

// One allocation serves both blocks: Meet's bytes for the lists and the space before them, then
// the shapes' bytes. Members are initialised in the order they are declared, so work_ has to be
// declared before lists_, and set_ before typQt_.
GarminMap::GarminMap(std::size_t listBlockBytes)
    : buffer_(InitialBufferPairs), work_(Meet(listBlockBytes) + GarminShapeCache::DefaultBlockBytes),
      lists_(MeetingPoint(work_, listBlockBytes), RoundedUp(listBlockBytes, 64)),
      typQt_(std::make_unique<TypQt>(set_.GetTyp()))
{
    // The shapes go upwards from where the lists end, so the two do not overlap. The size must be
    // the one added to Meet when work_ was made, or the block would run past the pages.
    shapes_.UseBlock(MeetingPoint(work_, listBlockBytes), GarminShapeCache::DefaultBlockBytes);
    TypQt::InstallMeasurer(set_.GetTyp());
}

GarminMap::~GarminMap() { Close(); }

bool GarminMap::Open(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap)
{
    // The old set goes first, so a failed Open leaves no earlier map behind.
    Close();
    return set_.Open(specification, tileFilter, styleFromMap);
}

void GarminMap::Close()
{
    // What was derived from the set's objects is dropped before the set itself is closed.
    polygons_.clear();
    shapes_.Clear();
    labels_.ForgetLayer();
    typQt_->Reset();
    set_.Close();
}

bool GarminMap::IsGeoBoxVisible(const IMapServer& server, const Rect& client, double north, double east, double south,
                                double west)
{
    return GarminMapSet::IsGeoBoxVisible(ServerProjection(server), client, north, east, south, west);
}

// True means the buffer was replaced and its contents wiped, so the caller has to decode again.
// Growing by half spares later shapes the same step: 1200 positions turn a buffer of 1000 into one
// of 1800. It never shrinks here.
bool GarminMap::EnsureBuffer(std::size_t count)
{
    if (count <= buffer_.size())
        return false;
    buffer_.assign(count * 3 / 2, GarminPosition{});
    return true;
}

void GarminMap::ShowSubdivisions(bool on, const std::wstring& hotAreaText)
{
    showSubdivisions_ = on;
    // An empty text keeps the one given before, so the display can be switched without repeating
    // it.
    if (!hotAreaText.empty())
        hotAreaText_ = hotAreaText;
}

bool GarminMap::GetToolTip(const IMapServer& server, const Rect& client, unsigned level, Point at,
                           std::wstring& text) const
{
    GarminMapSet::TipOptions options;
    options.typeId = typeIdInTips;
    options.subdivisions = showSubdivisions_;
    options.hotAreaText = hotAreaText_;
    // The same size DrawFrames uses for the hatched square, so the tip's area and the drawn one
    // agree.
    options.hotArea = HotAreaSize;
    return set_.GetToolTip(ServerProjection(server), client, level, at, options, text);
}

bool GarminMap::GetItemInfo(const IMapServer& server, const Rect& client, unsigned level, Point at,
                            std::wstring& text, const GarminMapSet::RoadReader& roads) const
{
    return set_.GetItemInfo(ServerProjection(server), client, level, at, text, roads);
}

bool GarminMap::HitPoint(const IMapServer& server, const RgnObject& object, unsigned level, Point at,
                         std::wstring& typeName, std::wstring& label) const
{
    return set_.HitPoint(ServerProjection(server), object, level, at, typeName, label);
}

bool GarminMap::HitPolyline(const IMapServer& server, const RgnObject& object, unsigned level, Point at,
                            std::wstring& typeName, std::wstring& label) const
{
    return set_.HitPolyline(ServerProjection(server), object, level, at, typeName, label);
}

bool GarminMap::HitPolygon(const IMapServer& server, const RgnObject& object, unsigned level, Point at,
                           std::wstring& typeName, std::wstring& label) const
{
    return set_.HitPolygon(ServerProjection(server), object, level, at, typeName, label);
}

// The state of one Render, living on its stack. Render fills it by position, so a field added or
// moved here needs the same change in that initialiser.
struct GarminMap::Pass {
    QPainter& painter;
    const IMapServer& server;
    const Job& job;
    RenderHooks* hooks;
    std::vector<Subdivision> subdivisions;
    std::vector<Subdivision> frames;
    struct PointToDraw {
        std::uint64_t type;
        Point pixel;
    };
    // Noted by CollectPoints and drawn by DrawPointSymbols after the lines. Render also takes an
    // empty list as a sign that no point was in view.
    std::vector<PointToDraw> points;
    std::size_t polygonsDrawn = 0;
    std::size_t polylinesDrawn = 0;
    // Scratch for shapes that are not kept: the next FindShape overwrites it, and label with it.
    std::vector<TypPosition> shape;
    GarminLabel label;
    // Shared by the stages, one walk at a time: beginning another walk loses the place of the one
    // under way.
    RgnCursor cursor;
    // Whether the view converts through a plane: the shapes are then kept.
    bool keepShapes = false;

    // Without hooks a render cannot be stopped.
    bool Stopped() const { return hooks && hooks->Stop(); }
};

bool GarminMap::Render(QPainter& painter, const IMapServer& server, const Job& job, RenderHooks* hooks)
{
    Pass pass{painter, server, job, hooks, {}, {}, {}, 0, 0, {}, {}, {}, false};
    MapPlaneTransform plane;
    // The plane is read only if the server supplied one, and an id of 0 counts as none; shapes are
    // then decoded anew for each use.
    pass.keepShapes = server.GetPlaneTransform(&plane) && plane.planeId != 0;
    if (pass.keepShapes)
        shapes_.UsePlane(plane.planeId);
    // Paired with the restore at the end. There is no return between them, so a stopped render
    // gives the painter back as it was too.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    labels_.Begin(job.client);
    set_.Collect(ServerProjection(server), job.client, job.level, pass.subdivisions,
                 showSubdivisions_ ? &pass.frames : nullptr, HotAreaSize);
    // Every object gives at most one label candidate. The first render
    // makes room for all of them at once rather than letting the list grow
    // (and be copied) on the way, which touches new memory at every step;
    // pages of the room no candidate reaches stay untouched. Later renders
    // find the room kept.
    if (!labels_.HasRoom())
        labels_.Reserve(CountObjects(pass));

    CollectPoints(pass);
    // The first stage ends with the point labels placed, so that an
    // unfinished picture can already show them.
    if (hooks && !pass.Stopped())
        hooks->FirstStage(labels_.PlaceCandidates());
    // Later stages paint over earlier ones: areas lie lowest, then lines, then point symbols.
    DrawPolygons(pass);
    DrawPolylines(pass);
    DrawPointSymbols(pass);

    // The stages break off without reporting it, so the hooks are asked once more. A picture cut
    // short gets neither its final labels nor frames.
    bool finished = !pass.Stopped();
    if (finished) {
        finished = DrawLabels(painter, labels_.Place(), true, hooks);
        if (hooks && finished)
            hooks->LabelsDrawn();
    }
    if (finished) {
        // The empty flag needs all three kinds to be missing: no polygon collected, no line drawn
        // and no point noted in the client rectangle.
        finished = DrawFrames(painter, server, job, pass.subdivisions, pass.frames,
                              pass.polygonsDrawn == 0 && pass.polylinesDrawn == 0 && pass.points.empty(), hooks);
    }
    painter.restore();
    return finished;
}

bool GarminMap::DrawLabels(QPainter& painter, std::span<const MapLabel> labels, bool halo, RenderHooks* hooks) const
{
    // The function captures only the hooks' pointer, which has to stay valid until Draw returns;
    // without hooks an empty function is passed.
    return labels_.Draw(painter, labels, halo, hooks ? std::function<bool()>([hooks] { return hooks->Stop(); })
                                                     : std::function<bool()>());
}

// Notes the points in view for DrawPointSymbols and makes their label candidates, but paints
// nothing. Running before the areas and lines lets Render offer the point labels as a first stage.
void GarminMap::CollectPoints(Pass& pass)
{
    const GarminTyp& typ = set_.GetTyp();
    const unsigned level = pass.job.level;
    const ViewPixels pixels(pass.server);
    for (const Subdivision& sub : pass.subdivisions) {
        if (pass.Stopped())
            break;
        for (bool more = pass.cursor.BeginPoints(*sub.tile, level, sub.index); more; more = pass.cursor.Next()) {
            const RgnObject& object = pass.cursor.Object();
            const std::uint64_t type = object.GetPointType();
            const GarminTypStyle* style = typ.FindPointStyle(type, level);
            if (!style)
                continue;
            GarminPosition position;
            GarminLabel label;
            if (!object.GetPoint(position, &label))
                continue;
            Point pixel;
            // A collected subdivision can still hold points outside the view, so each one is
            // tested by its pixel.
            if (!pixels.ToPixel(position.lon, position.lat, &pixel) || !IsInside(pass.job.client, pixel))
                continue;
            // Noted before the label is looked at: a point without font or text still gets its
            // symbol.
            pass.points.push_back({type, pixel});
            if (style->font < 0 || !pointLabels)
                continue;
            std::wstring text = style->FormatLabel(label.text);
            if (!text.empty())
                labels_.AddPoint(type, pixel, *style, std::move(text), label.raw);
        }
    }
}

std::size_t GarminMap::DecodeShape(const RgnObject& object, bool polygon, GarminLabel* label,
                                   std::vector<TypPosition>& shape)
{
    std::size_t n = 0;
    for (;;) {
        n = polygon ? object.GetPolygonPoints(buffer_.data(), buffer_.size(), label)
                    : object.GetPolylinePoints(buffer_.data(), buffer_.size(), label);
        // The object reports how many positions it has even when the buffer is too small. For 1500
        // positions and a buffer of 1000, the first call returns 1500, the buffer grows to 2250,
        // and the second call fills it and ends the loop.
        if (!EnsureBuffer(n))
            break;
    }
    shape.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        shape[i] = {buffer_[i].lat, buffer_[i].lon};
    return n;
}

// Takes the shape from the cache when the view has a plane, else decodes it into the pass. In the
// second case positions and label point into the pass and hold only until the next call, so
// callers finish with one shape before asking for another.
GarminShapeCache::Shape GarminMap::FindShape(Pass& pass, const RgnObject& object, bool polygon, bool withLabel)
{
    if (pass.keepShapes)
        return shapes_.Find(object, polygon, withLabel, pass.server);
    // The label is reused from object to object; without clearing, one that sets no text could
    // show its predecessor's.
    pass.label.Clear();
    GarminShapeCache::Shape shape;
    shape.count = DecodeShape(object, polygon, withLabel ? &pass.label : nullptr, pass.shape);
    shape.positions = pass.shape.data();
    // A null label tells the callers to format no text and ask for no anchor.
    shape.label = withLabel ? &pass.label : nullptr;
    return shape;
}

void GarminMap::DrawPolygons(Pass& pass)
{
    // In the styles' drawing order.
    if (pass.Stopped())
        return;
    const GarminTyp& typ = set_.GetTyp();
    GarminMapSet::KeptObjects& polygons = polygons_;
    set_.CollectPolygons(pass.subdivisions, pass.job.level, polygons);
    pass.polygonsDrawn = polygons.size();
    // Areas are filled without a pen: it is taken off once for the pass,
    // and each style's brush is set when the style changes, so that
    // DrawTypPolygon finds both set.
    QPainter& painter = pass.painter;
    const QPen pen = painter.pen();
    const QBrush brush = painter.brush();
    painter.setPen(Qt::NoPen);
    const GarminTypStyle* brushStyle = nullptr;
    for (const GarminSetObject& p : polygons) {
        if (pass.Stopped())
            break;
        const GarminTypStyle* style = typ.FindPolygonStyle(p.type, pass.job.level);
        // Starting from null, the first polygon sets its brush; neighbours of the same style then
        // share it, which pays because the list is in drawing order.
        if (style != brushStyle) {
            painter.setBrush(typQt_->GetBrush(*style));
            brushStyle = style;
        }
        const bool withLabel = style->font >= 0 && polygonLabels;
        const GarminShapeCache::Shape shape = FindShape(pass, p.object, true, withLabel);
        std::wstring text = shape.label ? style->FormatLabel(shape.label->text) : std::wstring();
        // A place outside any view: if drawing finds no anchor, AddPolygon's test against the
        // client rectangle drops the label.
        Point anchor{INT32_MIN, INT32_MIN};
        DrawTypPolygon(*typQt_, p.type, pass.painter, pass.server, shape.positions, shape.count, pass.job.step,
                       text.empty() ? nullptr : &anchor, shape.plane);
        if (!text.empty())
            labels_.AddPolygon(p.type, anchor, *style, std::move(text), shape.label->raw);
    }
    painter.setPen(pen);
    painter.setBrush(brush);
}

// An upper bound for the label candidates: objects without style or text count as well. It uses
// the pass's cursor, so it must run before a stage starts its own walk.
std::size_t GarminMap::CountObjects(Pass& pass) const
{
    std::size_t count = 0;
    RgnCursor& cursor = pass.cursor;
    const unsigned level = pass.job.level;
    for (const Subdivision& sub : pass.subdivisions) {
        for (bool more = cursor.BeginPoints(*sub.tile, level, sub.index); more; more = cursor.Next())
            ++count;
        for (bool more = cursor.BeginPolygons(*sub.tile, level, sub.index); more; more = cursor.Next())
            ++count;
        for (bool more = cursor.BeginPolylines(*sub.tile, level, sub.index); more; more = cursor.Next())
            ++count;
    }
    return count;
}

void GarminMap::DrawPolylines(Pass& pass)
{
    const GarminTyp& typ = set_.GetTyp();
    const unsigned level = pass.job.level;
    RgnCursor& cursor = pass.cursor;
    // A line is drawn with its style's border pen, then its inner pen.
    // The painter is left with the last of them, so that the next line of
    // the style finds its pen set (DrawTypLineRun sets only pens that
    // differ); the pass sets the painter's own back at its end.
    QPainter& painter = pass.painter;
    const QPen pen = painter.pen();
    const GarminTypStyle* penStyle = nullptr;
    for (const Subdivision& sub : pass.subdivisions) {
        if (pass.Stopped())
            break;
        for (bool more = cursor.BeginPolylines(*sub.tile, level, sub.index); more && !pass.Stopped();
             more = cursor.Next()) {
            const std::uint64_t type = cursor.Object().GetPolylineType();
            const GarminTypStyle* style = typ.FindLineStyle(type, level);
            if (!style)
                continue;
            // Sets ahead the pen a line of this style leaves behind, the inner one if there is
            // one, else the border pen. Styles with a line pattern are passed over and leave
            // penStyle as it was.
            if (style != penStyle && !style->linePattern) {
                if (const QPen* last = style->inner ? typQt_->GetInnerPen(*style) : typQt_->GetBorderPen(*style))
                    painter.setPen(*last);
                penStyle = style;
            }
            const bool withLabel = style->font >= 0 && polylineLabels;
            const GarminShapeCache::Shape shape = FindShape(pass, cursor.Object(), false, withLabel);
            const std::wstring text = shape.label ? style->FormatLabel(shape.label->text) : std::wstring();
            // Both ends start outside any view, so ends the drawing does not fill in are not taken
            // for visible ones.
            Point a{INT32_MIN, INT32_MIN}, b{INT32_MIN, INT32_MIN};
            DrawTypPolyline(*typQt_, type, pass.painter, pass.server, shape.positions, shape.count, pass.job.step,
                            text.empty() ? nullptr : &a, text.empty() ? nullptr : &b, shape.plane);
            ++pass.polylinesDrawn;
            if (!text.empty())
                labels_.AddPolyline(type, a, b, *style, text, *shape.label);
        }
    }
    painter.setPen(pen);
}

void GarminMap::DrawPointSymbols(Pass& pass)
{
    // Over the lines.
    for (const Pass::PointToDraw& p : pass.points) {
        if (pass.Stopped())
            break;
        // A type without an icon to draw falls back to a dot in its style.
        if (!DrawTypIcon(*typQt_, p.type, pass.painter, p.pixel)) {
            if (const GarminTypStyle* style = set_.GetTyp().FindPointStyle(p.type, pass.job.level))
                DrawTypDot(pass.painter, p.pixel, *style, false);
        }
    }
}

void GarminMap::DrawBox(QPainter& painter, const IMapServer& server, const Job& job, double north, double east,
                        double south, double west, const std::wstring& text, bool crossed)
{
    // The first five corners close the box, starting and ending north-east. The sixth carries the
    // same line on to the south-west, so a crossed box has one diagonal.
    const TypPosition corners[] = {{north, east}, {south, east}, {south, west}, {north, west}, {north, east}, {south, west}};
    DrawTypPolyline(*typQt_, 0x3F, painter, server, corners, crossed ? 6 : 5, job.step, nullptr, nullptr);
    const GarminTypStyle* style = set_.GetTyp().FindLineStyle(0x3F, job.level);
    double x1, y1, x2, y2;
    if (!style || style->font < 0 || text.empty() || !server.GeoToPixel(west, south, &x1, &y1, true) ||
        !server.GeoToPixel(east, south, &x2, &y2, true))
        return;
    const QString label = QString::fromStdWString(text);
    const QFontMetrics metrics(painter.font());
    // The text must be narrower than the bottom edge: on an edge of 80 pixels a text of 79 is
    // drawn and one of 80 left out.
    if (metrics.horizontalAdvance(label) >= std::abs(x2 - x1))
        return;
    painter.setPen(LabelColour(style->labelColour));
    // The point is the left end of the baseline, so the text ends at the south-east corner with
    // its descenders above the edge. With the corner at 300, 200, a width of 50 and a descent of
    // 4, it starts at 250, 196.
    painter.drawText(QPointF(x2 - metrics.horizontalAdvance(label), y2 - metrics.descent()), label);
}

// False only when stopped; having nothing to draw counts as finished. The font and pen set on the
// way are undone by Render's restore.
bool GarminMap::DrawFrames(QPainter& painter, const IMapServer& server, const Job& job,
                           const std::vector<Subdivision>& subdivisions, const std::vector<Subdivision>& frames,
                           bool empty, RenderHooks* hooks)
{
    const GarminTypStyle* style = set_.GetTyp().FindLineStyle(0x3F, job.level);
    if (!style || (!showSubdivisions_ && !empty))
        return true;
    // Set before the boxes, since DrawBox measures and draws with the painter's current font.
    if (style->font >= 0)
        painter.setFont(typQt_->GetFont(style->font));
    auto stopped = [&] { return hooks && hooks->Stop(); };
    auto name = [](const GarminSubImage& tile) {
        const std::string n = tile.GetTileName();
        return std::wstring(n.begin(), n.end());
    };
    if (showSubdivisions_) {
        // The separately collected frames come first and plain; the subdivisions being drawn
        // follow, crossed, and so lie over them.
        for (const auto* list : {&frames, &subdivisions}) {
            for (const Subdivision& sub : *list) {
                double n, e, s, w;
                if (stopped())
                    return false;
                if (!sub.tile->GetTre()->GetSubdivisionBounds(job.level, sub.index, n, e, s, w))
                    continue;
                DrawBox(painter, server, job, n, e, s, w, name(*sub.tile) + L"(" + std::to_wstring(sub.index) + L")",
                        list == &subdivisions);
            }
        }
        const QColor grey(192, 192, 192);
        painter.save();
        painter.setPen(QPen(grey, 1));
        painter.setBrush(QBrush(grey, Qt::DiagCrossPattern));
        // A pen one pixel wide makes the outline one pixel larger than the size given, hence the 1
        // taken off to cover HotAreaSize pixels.
        painter.drawRect(job.client.left, job.client.top, HotAreaSize - 1, HotAreaSize - 1);
        painter.restore();
        return true;
    }
    // Nothing drawn: the frames of the tiles in view, then those the tile
    // filter left out, crossed.
    const GarminSubImage* last = nullptr;
    for (const Subdivision& sub : subdivisions) {
        // Only neighbours are compared: subdivisions of tiles A, A, B give two boxes, while A, B,
        // A would give three.
        if (sub.tile == last)
            continue;
        last = sub.tile;
        if (stopped())
            return false;
        const TreFile* tre = sub.tile->GetTre();
        DrawBox(painter, server, job, tre->GetNorth(), GarminMapSet::TileEast(*tre), tre->GetSouth(), tre->GetWest(), name(*sub.tile),
                false);
    }
    // Reached only with the subdivision display off and nothing drawn, so an empty view still
    // shows which tiles the filter holds back.
    for (const TileFilter::ExcludedTile& tile : set_.GetTileFilter().GetExcludedTiles()) {
        if (stopped())
            return false;
        DrawBox(painter, server, job, tile.north, tile.east, tile.south, tile.west,
                std::wstring(tile.name.begin(), tile.name.end()), true);
    }
    return true;
}
