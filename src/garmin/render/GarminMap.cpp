#include "garmin/render/GarminMap.h"

#include "garmin/img/RgnCursor.h"
#include "garmin/render/TypQt.h"
#include "garmin/set/GarminProjection.h"
#include "garmintools/search/MdxFile.h"
#include "mapview/core/IMapServer.h"
#include "platform/core/AnonymousPages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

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
    const IMapServer& server_;
};

bool IsInside(const Rect& r, const Point& p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool Intersect(const Rect& a, const Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

QColor LabelColour(std::uint32_t colour)
{
    return colour == TypNoColor ? QColor(Qt::black) : TypQt::Colour(colour);
}

} // namespace

GarminMap::GarminMap() : buffer_(InitialBufferPairs), typQt_(std::make_unique<TypQt>(set_.GetTyp()))
{
    TypQt::InstallMeasurer(set_.GetTyp());
    set_.SetListener(&indexer_);
}

GarminMap::~GarminMap() { Close(); }

void GarminMap::Indexer::BeginProduct() { map_.index_.BeginProduct(); }

void GarminMap::Indexer::EndProduct() { map_.index_.EndProduct(); }

bool GarminMap::Indexer::AddMdx(const std::wstring& path) { return map_.index_.AddMdx(MdxFile(path)); }

void GarminMap::Indexer::AddTile(const GarminSubImage& tile)
{
    map_.router_.AddTile(tile);
    map_.index_.AddTile(tile);
}

bool GarminMap::Open(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap)
{
    Close();
    return set_.Open(specification, tileFilter, styleFromMap);
}

void GarminMap::Close()
{
    index_.Clear();
    router_.Clear();
    typQt_->Reset();
    set_.Close();
}

bool GarminMap::IsGeoBoxVisible(const IMapServer& server, const Rect& client, double north, double east, double south,
                                double west)
{
    return GarminMapSet::IsGeoBoxVisible(ServerProjection(server), client, north, east, south, west);
}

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
    options.hotArea = HotAreaSize;
    return set_.GetToolTip(ServerProjection(server), client, level, at, options, text);
}

bool GarminMap::GetItemInfo(const IMapServer& server, const Rect& client, unsigned level, Point at,
                            std::wstring& text) const
{
    return set_.GetItemInfo(ServerProjection(server), client, level, at, text);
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

std::uint32_t GarminMap::ShieldKey(Point centre, const std::wstring& text)
{
    std::uint32_t hash = 5381;
    for (wchar_t c : text)
        hash = (hash * 33 + static_cast<std::uint32_t>(c)) & 0xFFFF;
    return static_cast<std::uint32_t>((centre.x / 256) & 0xFF) << 24 | static_cast<std::uint32_t>((centre.y / 256) & 0xFF) << 16 |
           hash;
}

Rect GarminMap::GetLabelRect(const MapLabel& l)
{
    const int w = l.width, h = l.height, r = l.offsetR, v = l.offsetV;
    const int x1 = l.first.x, y1 = l.first.y, x2 = l.second.x, y2 = l.second.y;
    if (l.kind != MapLabel::PolylineLabel) {
        if (r == 0)
            return {x1 - w / 2, y1 - h, x1 - w / 2 + w, y1};
        if (v != 0)
            return {x1 + r, y1 - v - h, x1 + r + w, y1 - v};
        return {x1 - r, y1 - r - h, x1 + r + w, y1 + r};
    }
    if (l.shield || (x1 == x2 && y1 == y2))
        return {x1 - w / 2, y1 - h / 2, x1 - w / 2 + w, y1 - h / 2 + h};
    if (x1 == x2)
        return {x1 + r - h, y1 + w / 2 - w, x1 + r, y1 + w / 2};
    if (y1 == y2)
        return {x1 - w / 2, y1 - r - h, x1 - w / 2 + w, y1 - r};
    const double a = std::atan2(static_cast<double>(y1 - y2), static_cast<double>(x2 - x1));
    const double m = h + r;
    const double sa = std::sin(a), ca = std::cos(a);
    double left, top, right, bottom;
    if (a > 0) {
        left = -sa * m;
        top = -(ca * m + sa * w);
        right = ca * w;
        bottom = 0;
    } else {
        left = 0;
        top = -ca * m;
        right = ca * w - sa * m;
        bottom = -sa * w;
    }
    const int dx = static_cast<int>(x1 - (ca * w) / 2);
    const int dy = static_cast<int>(y1 + (sa * w) / 2);
    return {static_cast<int>(left) + dx, static_cast<int>(top) + dy, static_cast<int>(right) + dx,
            static_cast<int>(bottom) + dy};
}

void GarminMap::SortLabels(std::vector<MapLabel>& labels)
{
    auto rank = [](int kind) { return kind == MapLabel::PointLabel ? 0 : kind == MapLabel::PolygonLabel ? 2 : 3; };
    std::stable_sort(labels.begin(), labels.end(), [&](const MapLabel& a, const MapLabel& b) {
        if (rank(a.kind) != rank(b.kind))
            return rank(a.kind) < rank(b.kind);
        return a.priority > b.priority;
    });
}

std::vector<MapLabel> GarminMap::PlaceLabels(std::vector<MapLabel> candidates)
{
    // The placed rectangles are filed in a grid of 64-pixel cells, so that a
    // candidate is compared only with those near it.
    constexpr int Cell = 64;
    auto cell = [](int v) { return v >= 0 ? v / Cell : -((-v + Cell - 1) / Cell); };
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> grid;
    auto cellKey = [](int cx, int cy) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32 | static_cast<std::uint32_t>(cy);
    };
    std::vector<MapLabel> placed;
    std::vector<Rect> rects;
    std::unordered_set<std::uint64_t> keys;
    for (MapLabel& label : candidates) {
        if (keys.count(label.key))
            continue;
        const Rect rect = GetLabelRect(label);
        const int x0 = cell(rect.left), x1 = cell(rect.right), y0 = cell(rect.top), y1 = cell(rect.bottom);
        bool free = true;
        for (int cx = x0; cx <= x1 && free; ++cx) {
            for (int cy = y0; cy <= y1 && free; ++cy) {
                const auto it = grid.find(cellKey(cx, cy));
                if (it != grid.end())
                    free = std::none_of(it->second.begin(), it->second.end(),
                                        [&](std::size_t i) { return Intersect(rects[i], rect); });
            }
        }
        if (!free)
            continue;
        keys.insert(label.key);
        if (!rect.IsEmpty()) {
            // An empty rectangle never meets another, so it is not filed.
            for (int cx = x0; cx <= x1; ++cx)
                for (int cy = y0; cy <= y1; ++cy)
                    grid[cellKey(cx, cy)].push_back(rects.size());
            rects.push_back(rect);
        }
        placed.push_back(std::move(label));
    }
    return placed;
}

namespace {

// Lays the white halo of the texts drawn on layer around them on canvas:
// wherever a pixel within one pixel of a text pixel is covered, white with
// that coverage, as a 3-pixel outline of the glyphs would give.
void BlendHalo(QImage& canvas, const QImage& layer, const QRect& area)
{
    const int w = area.width(), h = area.height();
    const std::size_t width = static_cast<std::size_t>(w);
    // The coverage of each row spread one pixel left and right, then of each
    // pixel one row up and down; the loops are kept free of branches so that
    // they run on whole vectors.
    std::vector<std::uint8_t> rows(width * static_cast<std::size_t>(h));
    std::vector<std::uint8_t> alpha(width), spread(width);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(layer.constScanLine(area.top() + y)) + area.left();
        std::uint8_t* out = rows.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t x = 0; x < width; ++x)
            alpha[x] = static_cast<std::uint8_t>(line[x] >> 24);
        out[0] = w > 1 ? std::max(alpha[0], alpha[1]) : alpha[0];
        for (std::size_t x = 1; x + 1 < width; ++x)
            out[x] = std::max({alpha[x - 1], alpha[x], alpha[x + 1]});
        if (w > 1)
            out[width - 1] = std::max(alpha[width - 2], alpha[width - 1]);
    }
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* above = rows.data() + static_cast<std::size_t>(std::max(y - 1, 0)) * width;
        const std::uint8_t* row = rows.data() + static_cast<std::size_t>(y) * width;
        const std::uint8_t* below = rows.data() + static_cast<std::size_t>(std::min(y + 1, h - 1)) * width;
        for (std::size_t x = 0; x < width; ++x)
            spread[x] = std::max({above[x], row[x], below[x]});
        QRgb* target = reinterpret_cast<QRgb*>(canvas.scanLine(area.top() + y)) + area.left();
        for (std::size_t x = 0; x < width; ++x) {
            const int a = spread[x];
            if (a == 0)
                continue;
            const QRgb p = target[x];
            auto mix = [a](int c) { return a + c * (255 - a) / 255; };
            target[x] = qRgba(mix(qRed(p)), mix(qGreen(p)), mix(qBlue(p)), mix(qAlpha(p)));
        }
    }
}

} // namespace

bool GarminMap::DrawLabels(QPainter& painter, const std::vector<MapLabel>& labels, bool halo, RenderHooks* hooks)
{
    // Halos on a picture are laid from the texts drawn on a layer first; on
    // any other device (a printer) the glyph outlines are stroked. The layer
    // lives for this pass only, on pages of its own: they start transparent,
    // only those the texts touch are backed, and all go back to the system
    // at the end, so that after a render only the picture stays resident.
    QImage* canvas = dynamic_cast<QImage*>(painter.device());
    AnonymousPages layerPages;
    QImage layer;
    if (halo && canvas && canvas->format() == QImage::Format_ARGB32_Premultiplied &&
        painter.transform().type() <= QTransform::TxTranslate && !canvas->isNull()) {
        const qsizetype bytesPerLine = static_cast<qsizetype>(canvas->width()) * 4;
        layerPages = AnonymousPages(static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(canvas->height()));
        if (!layerPages.Empty())
            layer = QImage(layerPages.Data(), canvas->width(), canvas->height(), bytesPerLine,
                           QImage::Format_ARGB32_Premultiplied);
    }
    const bool layered = !layer.isNull();
    std::optional<QPainter> layerPainter;
    std::vector<QRect> areas;
    if (layered) {
        layerPainter.emplace(&layer);
        layerPainter->setTransform(painter.transform());
    }
    QPainter& textPainter = layered ? *layerPainter : painter;
    const QRect bounds(QPoint(0, 0), canvas ? canvas->size() : QSize());

    auto text = [&](QPointF at, const QString& s, Qt::Alignment align) {
        const QFontMetricsF metrics(textPainter.font());
        const double width = metrics.horizontalAdvance(s);
        QPointF base = at;
        if (align & Qt::AlignHCenter)
            base.rx() -= width / 2;
        base.ry() -= metrics.descent();
        if (layered) {
            const QRectF box(base.x(), base.y() - metrics.ascent(), width, metrics.height());
            areas.push_back(textPainter.transform().mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2) & bounds);
        } else if (halo) {
            QPainterPath path;
            path.addText(base, textPainter.font(), s);
            textPainter.save();
            textPainter.setPen(QPen(Qt::white, 3));
            textPainter.setBrush(Qt::NoBrush);
            textPainter.drawPath(path);
            textPainter.restore();
        }
        textPainter.drawText(base, s);
    };
    bool finished = true;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (hooks && i % 20 == 19 && hooks->Stop()) {
            finished = false;
            break;
        }
        const MapLabel& l = labels[i];
        const QString s = QString::fromStdWString(l.text);
        if (l.font >= 0) {
            painter.setFont(typQt_->GetFont(l.font));
            if (layered)
                textPainter.setFont(painter.font());
        }
        if (l.shield) {
            const Rect r = GetLabelRect(l);
            DrawShieldLabel(*typQt_, painter, s, QRect(r.left, r.top, r.Width(), r.Height()), l.colour);
            continue;
        }
        textPainter.setPen(LabelColour(l.colour));
        if (l.kind == MapLabel::PolylineLabel) {
            textPainter.save();
            const double dx = l.second.x - l.first.x, dy = l.second.y - l.first.y;
            textPainter.translate(l.first.x, l.first.y);
            if (!(dy == 0 && dx >= 0) && (dx != 0 || dy != 0))
                textPainter.rotate(std::atan2(dy, dx) * 180.0 / M_PI);
            text({0, static_cast<double>(-l.offsetR)}, s, Qt::AlignHCenter);
            textPainter.restore();
            continue;
        }
        if (l.offsetR != 0 && l.offsetV == 0) {
            painter.save();
            painter.setPen(l.kind == MapLabel::PointLabel ? QPen(Qt::white) : QPen(Qt::NoPen));
            painter.setBrush(Qt::black);
            painter.drawEllipse(QPointF(l.first.x, l.first.y), l.offsetR, l.offsetR);
            painter.restore();
        }
        const int d = l.offsetR != 0 ? 0 : l.height / 2;
        text({static_cast<double>(l.first.x + l.offsetR), static_cast<double>(l.first.y + d - l.offsetV)}, s,
             l.offsetR != 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    if (!layered)
        return finished;
    layerPainter->end();
    // An abandoned picture is not finished: its texts are left out.
    if (!finished)
        return false;
    for (const QRect& area : areas)
        if (!area.isEmpty())
            BlendHalo(*canvas, layer, area);
    painter.save();
    painter.resetTransform();
    for (const QRect& area : areas)
        if (!area.isEmpty())
            painter.drawImage(area.topLeft(), layer, area);
    painter.restore();
    return true;
}

bool GarminMap::Render(QPainter& painter, const IMapServer& server, const Job& job, RenderHooks* hooks)
{
    auto stopped = [&] { return hooks && hooks->Stop(); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    placed_.clear();
    std::vector<Subdivision> subdivisions, frames;
    const ServerProjection projection(server);
    set_.Collect(projection, job.client, job.level, subdivisions, showSubdivisions_ ? &frames : nullptr, HotAreaSize);
    const GarminTyp& typ = set_.GetTyp();

    // Points and their labels.
    struct PointToDraw {
        std::uint64_t type;
        Point pixel;
    };
    std::vector<PointToDraw> points;
    std::vector<MapLabel> labels;
    RgnCursor cursor;
    for (const Subdivision& sub : subdivisions) {
        if (stopped())
            break;
        for (bool more = cursor.BeginPoints(*sub.tile, job.level, sub.index); more; more = cursor.Next()) {
            const RgnObject& object = cursor.Object();
            const std::uint64_t type = object.GetPointType();
            const GarminTypStyle* style = typ.FindPointStyle(type, job.level);
            if (!style)
                continue;
            GarminPosition position;
            GarminLabel label;
            if (!object.GetPoint(position, &label))
                continue;
            Point pixel;
            if (!server.GeoToPixelPt(position.lon, position.lat, &pixel, true) || !IsInside(job.client, pixel))
                continue;
            points.push_back({type, pixel});
            if (style->font < 0 || !pointLabels)
                continue;
            const std::wstring text = style->FormatLabel(label.text);
            if (text.empty())
                continue;
            MapLabel l;
            l.kind = MapLabel::PointLabel;
            l.type = type;
            l.first = l.second = pixel;
            l.text = text;
            l.key = reinterpret_cast<std::uintptr_t>(label.raw);
            const GarminTyp::Extent extent = typ.GetLabelExtent(*style, text);
            l.width = extent.width;
            l.height = extent.height;
            if (style->HasIcon()) {
                l.offsetR = style->labelOffsetX;
                l.offsetV = style->labelOffsetY;
            } else {
                l.offsetR = style->symbolWidth;
                l.offsetV = 0;
            }
            l.font = style->font;
            l.colour = style->labelColour;
            l.priority = typ.GetLabelKey(*style, false);
            labels.push_back(std::move(l));
        }
    }

    // The first stage ends with the point labels placed, so that an
    // unfinished picture can already show them.
    if (hooks && !stopped()) {
        std::vector<MapLabel> pointLabels = labels;
        SortLabels(pointLabels);
        hooks->FirstStage(PlaceLabels(std::move(pointLabels)));
    }

    // Polygons, in the styles' draw order.
    const std::vector<GarminSetObject> polygons = stopped() ? std::vector<GarminSetObject>()
                                                            : set_.CollectPolygons(subdivisions, job.level);
    std::vector<TypPosition> shape;
    auto decode = [&](const RgnObject& object, bool polygon, GarminLabel* label) -> std::size_t {
        for (;;) {
            const std::size_t n = polygon ? object.GetPolygonPoints(buffer_.data(), buffer_.size(), label)
                                          : object.GetPolylinePoints(buffer_.data(), buffer_.size(), label);
            if (!EnsureBuffer(n))
                return n;
        }
    };
    for (const GarminSetObject& p : polygons) {
        if (stopped())
            break;
        const GarminTypStyle* style = typ.FindPolygonStyle(p.type, job.level);
        const bool withLabel = style->font >= 0 && polygonLabels;
        GarminLabel label;
        const std::size_t n = decode(p.object, true, withLabel ? &label : nullptr);
        shape.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            shape[i] = {buffer_[i].lat, buffer_[i].lon};
        const std::wstring text = withLabel ? style->FormatLabel(label.text) : std::wstring();
        Point anchor{INT32_MIN, INT32_MIN};
        DrawTypPolygon(*typQt_, p.type, painter, server, shape.data(), n, job.step, text.empty() ? nullptr : &anchor);
        if (!text.empty() && IsInside(job.client, anchor)) {
            MapLabel l;
            l.kind = MapLabel::PolygonLabel;
            l.type = p.type;
            l.first = l.second = anchor;
            l.text = text;
            l.key = reinterpret_cast<std::uintptr_t>(label.raw);
            const GarminTyp::Extent extent = typ.GetLabelExtent(*style, text);
            l.width = extent.width;
            l.height = extent.height;
            l.font = style->font;
            l.colour = style->labelColour;
            l.priority = typ.GetLabelKey(*style, false);
            labels.push_back(std::move(l));
        }
    }

    // Polylines.
    std::size_t polylinesDrawn = 0;
    for (const Subdivision& sub : subdivisions) {
        if (stopped())
            break;
        for (bool more = cursor.BeginPolylines(*sub.tile, job.level, sub.index); more && !stopped(); more = cursor.Next()) {
            const std::uint64_t type = cursor.Object().GetPolylineType();
            const GarminTypStyle* style = typ.FindLineStyle(type, job.level);
            if (!style)
                continue;
            const bool withLabel = style->font >= 0 && polylineLabels;
            GarminLabel label;
            const std::size_t n = decode(cursor.Object(), false, withLabel ? &label : nullptr);
            shape.resize(n);
            for (std::size_t i = 0; i < n; ++i)
                shape[i] = {buffer_[i].lat, buffer_[i].lon};
            const std::wstring text = withLabel ? style->FormatLabel(label.text) : std::wstring();
            Point a{INT32_MIN, INT32_MIN}, b{INT32_MIN, INT32_MIN};
            DrawTypPolyline(*typQt_, type, painter, server, shape.data(), n, job.step, text.empty() ? nullptr : &a,
                            text.empty() ? nullptr : &b);
            ++polylinesDrawn;
            if (text.empty() || (!IsInside(job.client, a) && !IsInside(job.client, b)))
                continue;
            MapLabel l;
            l.kind = MapLabel::PolylineLabel;
            l.type = type;
            l.font = style->font;
            l.colour = style->labelColour;
            l.priority = typ.GetLabelKey(*style, true);
            l.offsetR = style->labelOffsetX;
            unsigned kind = 0;
            std::size_t start = 0, end = 0;
            if (label.ParseShield(kind, start, end)) {
                l.shield = true;
                l.shieldKind = kind;
                l.text = label.text.substr(start, end - start);
                l.first = l.second = Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
                const QSize size = GetShieldLabelSize(*typQt_, QString::fromStdWString(l.text));
                l.width = size.width();
                l.height = size.height();
                l.priority |= (255u - kind) << 16;
                l.key = ShieldKey(l.first, l.text);
            } else {
                l.text = text;
                l.first = a;
                l.second = b;
                const GarminTyp::Extent extent = typ.GetLabelExtent(*style, text);
                l.width = extent.width;
                l.height = extent.height;
                l.key = reinterpret_cast<std::uintptr_t>(label.raw);
            }
            labels.push_back(std::move(l));
        }
    }

    // Point symbols over the lines, then the labels.
    for (const PointToDraw& p : points) {
        if (stopped())
            break;
        if (!DrawTypIcon(*typQt_, p.type, painter, p.pixel)) {
            if (const GarminTypStyle* style = typ.FindPointStyle(p.type, job.level))
                DrawTypDot(painter, p.pixel, *style, false);
        }
    }
    bool finished = !stopped();
    if (finished) {
        SortLabels(labels);
        placed_ = PlaceLabels(std::move(labels));
        finished = DrawLabels(painter, placed_, true, hooks);
        if (hooks && finished)
            hooks->LabelsDrawn();
    }
    if (finished) {
        finished = DrawFrames(painter, server, job, subdivisions, frames,
                              polygons.empty() && polylinesDrawn == 0 && points.empty(), hooks);
    }
    painter.restore();
    return finished;
}

void GarminMap::DrawBox(QPainter& painter, const IMapServer& server, const Job& job, double north, double east,
                        double south, double west, const std::wstring& text, bool crossed)
{
    const TypPosition corners[] = {{north, east}, {south, east}, {south, west}, {north, west}, {north, east}, {south, west}};
    DrawTypPolyline(*typQt_, 0x3F, painter, server, corners, crossed ? 6 : 5, job.step, nullptr, nullptr);
    const GarminTypStyle* style = set_.GetTyp().FindLineStyle(0x3F, job.level);
    double x1, y1, x2, y2;
    if (!style || style->font < 0 || text.empty() || !server.GeoToPixel(west, south, &x1, &y1, true) ||
        !server.GeoToPixel(east, south, &x2, &y2, true))
        return;
    const QString label = QString::fromStdWString(text);
    const QFontMetrics metrics(painter.font());
    if (metrics.horizontalAdvance(label) >= std::abs(x2 - x1))
        return;
    painter.setPen(LabelColour(style->labelColour));
    painter.drawText(QPointF(x2 - metrics.horizontalAdvance(label), y2 - metrics.descent()), label);
}

bool GarminMap::DrawFrames(QPainter& painter, const IMapServer& server, const Job& job,
                           const std::vector<Subdivision>& subdivisions, const std::vector<Subdivision>& frames,
                           bool empty, RenderHooks* hooks)
{
    const GarminTypStyle* style = set_.GetTyp().FindLineStyle(0x3F, job.level);
    if (!style || (!showSubdivisions_ && !empty))
        return true;
    if (style->font >= 0)
        painter.setFont(typQt_->GetFont(style->font));
    auto stopped = [&] { return hooks && hooks->Stop(); };
    auto name = [](const GarminSubImage& tile) {
        const std::string n = tile.GetTileName();
        return std::wstring(n.begin(), n.end());
    };
    if (showSubdivisions_) {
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
        painter.drawRect(job.client.left, job.client.top, HotAreaSize - 1, HotAreaSize - 1);
        painter.restore();
        return true;
    }
    // Nothing drawn: the frames of the tiles in view, then those the tile
    // filter left out, crossed.
    const GarminSubImage* last = nullptr;
    for (const Subdivision& sub : subdivisions) {
        if (sub.tile == last)
            continue;
        last = sub.tile;
        if (stopped())
            return false;
        const TreFile* tre = sub.tile->GetTre();
        DrawBox(painter, server, job, tre->GetNorth(), GarminMapSet::TileEast(*tre), tre->GetSouth(), tre->GetWest(), name(*sub.tile),
                false);
    }
    for (const TileFilter::ExcludedTile& tile : set_.GetTileFilter().GetExcludedTiles()) {
        if (stopped())
            return false;
        DrawBox(painter, server, job, tile.north, tile.east, tile.south, tile.west,
                std::wstring(tile.name.begin(), tile.name.end()), true);
    }
    return true;
}
