#include "garmin/render/GarminLabelPlacer.h"

#include "garmin/render/TypPrimitives.h"
#include "garmin/render/TypQt.h"
#include "platform/core/AnonymousPages.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>

namespace {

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

GarminLabelPlacer::GarminLabelPlacer(TypQt& typQt, KeptBlock* block)
    : typQt_(typQt), work_(block), candidates_(KeptBlockAllocator<MapLabel>(block)),
      placed_(KeptBlockAllocator<MapLabel>(block))
{
}

void GarminLabelPlacer::KeepShapedTexts(bool on)
{
    shaped_.Own(on);
    if (!on)
        ForgetLayer();
}

void GarminLabelPlacer::ForgetLayer()
{
    layer_ = AnonymousPages();
    layerDirty_ = false;
}

void GarminLabelPlacer::Begin(const Rect& client)
{
    client_ = client;
    candidates_.clear();
    placed_.clear();
}

MapLabel GarminLabelPlacer::Candidate(MapLabel::Kind kind, std::uint64_t type, Point pixel,
                                      const GarminTypStyle& style, std::wstring text, const std::uint8_t* raw) const
{
    const GarminTyp& typ = typQt_.GetTyp();
    MapLabel l;
    l.kind = kind;
    l.type = type;
    l.first = l.second = pixel;
    l.key = reinterpret_cast<std::uintptr_t>(raw);
    const GarminTyp::Extent extent = typ.GetLabelExtent(style, text);
    l.text = std::move(text);
    l.width = extent.width;
    l.height = extent.height;
    l.font = style.font;
    l.colour = style.labelColour;
    l.priority = typ.GetLabelKey(style, false);
    return l;
}

void GarminLabelPlacer::AddPoint(std::uint64_t type, Point pixel, const GarminTypStyle& style, std::wstring text,
                                 const std::uint8_t* raw)
{
    MapLabel l = Candidate(MapLabel::PointLabel, type, pixel, style, std::move(text), raw);
    if (style.HasIcon()) {
        l.offsetR = style.labelOffsetX;
        l.offsetV = style.labelOffsetY;
    } else {
        l.offsetR = style.symbolWidth;
        l.offsetV = 0;
    }
    candidates_.push_back(std::move(l));
}

void GarminLabelPlacer::AddPolygon(std::uint64_t type, Point anchor, const GarminTypStyle& style, std::wstring text,
                                   const std::uint8_t* raw)
{
    if (!IsInside(client_, anchor))
        return;
    candidates_.push_back(Candidate(MapLabel::PolygonLabel, type, anchor, style, std::move(text), raw));
}

void GarminLabelPlacer::AddPolyline(std::uint64_t type, Point a, Point b, const GarminTypStyle& style,
                                    const std::wstring& text, const GarminLabel& label)
{
    if (!IsInside(client_, a) && !IsInside(client_, b))
        return;
    const GarminTyp& typ = typQt_.GetTyp();
    MapLabel l;
    l.kind = MapLabel::PolylineLabel;
    l.type = type;
    l.font = style.font;
    l.colour = style.labelColour;
    l.priority = typ.GetLabelKey(style, true);
    l.offsetR = style.labelOffsetX;
    unsigned kind = 0;
    std::size_t start = 0, end = 0;
    if (label.ParseShield(kind, start, end)) {
        l.shield = true;
        l.shieldKind = kind;
        l.text = label.text.substr(start, end - start);
        l.first = l.second = Point{(a.x + b.x) / 2, (a.y + b.y) / 2};
        const QSize size = GetShieldLabelSize(typQt_, QString::fromStdWString(l.text));
        l.width = size.width();
        l.height = size.height();
        l.priority |= (255u - kind) << 16;
        l.key = ShieldKey(l.first, l.text);
    } else {
        l.text = text;
        l.first = a;
        l.second = b;
        const GarminTyp::Extent extent = typ.GetLabelExtent(style, text);
        l.width = extent.width;
        l.height = extent.height;
        l.key = reinterpret_cast<std::uintptr_t>(label.raw);
    }
    candidates_.push_back(std::move(l));
}

// The candidates are sorted and placed by their indexes; only the placed
// ones are copied or moved.
std::vector<MapLabel> GarminLabelPlacer::PlaceCandidates() const
{
    std::vector<MapLabel> placed;
    const std::span<const std::uint32_t> chosen = PlaceInOrder(candidates_, SortedOrder(candidates_, work_), work_);
    placed.reserve(chosen.size());
    for (std::uint32_t i : chosen)
        placed.push_back(candidates_[i]);
    return placed;
}

std::span<const MapLabel> GarminLabelPlacer::Place()
{
    const std::span<const std::uint32_t> chosen = PlaceInOrder(candidates_, SortedOrder(candidates_, work_), work_);
    placed_.clear();
    placed_.reserve(chosen.size());
    for (std::uint32_t i : chosen)
        placed_.push_back(std::move(candidates_[i]));
    candidates_.clear();
    return placed_;
}

std::uint32_t GarminLabelPlacer::ShieldKey(Point centre, const std::wstring& text)
{
    std::uint32_t hash = 5381;
    for (wchar_t c : text)
        hash = (hash * 33 + static_cast<std::uint32_t>(c)) & 0xFFFF;
    return static_cast<std::uint32_t>((centre.x / 256) & 0xFF) << 24 | static_cast<std::uint32_t>((centre.y / 256) & 0xFF) << 16 |
           hash;
}

Rect GarminLabelPlacer::GetLabelRect(const MapLabel& l)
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

std::span<const std::uint32_t> GarminLabelPlacer::SortedOrder(std::span<const MapLabel> labels, Workspace& work)
{
    // Points first, then polygons, then lines; higher priorities first; as
    // given among equals. Each label's place in that order is one 64-bit
    // key: the rank, the inverted priority and the index.
    auto rank = [](int kind) -> std::uint64_t {
        return kind == MapLabel::PointLabel ? 0 : kind == MapLabel::PolygonLabel ? 2 : 3;
    };
    constexpr int IndexBits = 30;
    const std::size_t n = labels.size();
    List<std::uint32_t>& order = work.order;
    order.resize(n);
    if (n >= (std::size_t{1} << IndexBits)) {
        for (std::size_t i = 0; i < n; ++i)
            order[i] = static_cast<std::uint32_t>(i);
        std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const MapLabel& la = labels[a];
            const MapLabel& lb = labels[b];
            if (rank(la.kind) != rank(lb.kind))
                return rank(la.kind) < rank(lb.kind);
            return la.priority > lb.priority;
        });
        return order;
    }
    List<std::uint64_t>& keys = work.sortKeys;
    keys.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint64_t inverted = ~labels[i].priority;
        keys[i] = rank(labels[i].kind) << 62 | inverted << IndexBits | i;
    }
    std::sort(keys.begin(), keys.end());
    for (std::size_t i = 0; i < n; ++i)
        order[i] = static_cast<std::uint32_t>(keys[i] & ((std::uint64_t{1} << IndexBits) - 1));
    return order;
}

void GarminLabelPlacer::SortLabels(std::vector<MapLabel>& labels)
{
    Workspace work;
    const std::span<const std::uint32_t> order = SortedOrder(labels, work);
    std::vector<MapLabel> sorted;
    sorted.reserve(labels.size());
    for (std::uint32_t i : order)
        sorted.push_back(std::move(labels[i]));
    labels = std::move(sorted);
}

std::span<const std::uint32_t> GarminLabelPlacer::PlaceInOrder(std::span<const MapLabel> candidates,
                                                             std::span<const std::uint32_t> order, Workspace& work)
{
    // The placed rectangles are filed in a grid of 64-pixel cells, so that a
    // candidate is compared only with those near it. The grid spans the
    // candidates' rectangles, at most MaxSide cells a side: a rectangle
    // beyond it is filed in the cells at its edge, which only adds
    // comparisons. A cell holds the head of its list of rectangles; the
    // lists share one vector.
    constexpr int Cell = 64;
    constexpr int MaxSide = 128;
    constexpr std::uint32_t End = UINT32_MAX;
    auto cell = [](int v) { return v >= 0 ? v / Cell : -((-v + Cell - 1) / Cell); };
    List<Rect>& rects = work.rects;
    rects.clear();
    rects.reserve(order.size());
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (std::uint32_t index : order) {
        const Rect rect = GetLabelRect(candidates[index]);
        rects.push_back(rect);
        if (!rect.IsEmpty()) {
            left = std::min(left, cell(rect.left));
            top = std::min(top, cell(rect.top));
            right = std::max(right, cell(rect.right));
            bottom = std::max(bottom, cell(rect.bottom));
        }
    }
    if (left > right)
        left = right = top = bottom = 0;
    const int columns = static_cast<int>(std::min<long long>(static_cast<long long>(right) - left + 1, MaxSide));
    const int rows = static_cast<int>(std::min<long long>(static_cast<long long>(bottom) - top + 1, MaxSide));
    auto column = [&](int x) { return std::clamp(cell(x) - left, 0, columns - 1); };
    auto row = [&](int y) { return std::clamp(cell(y) - top, 0, rows - 1); };
    List<std::uint32_t>& heads = work.heads;
    heads.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), End);
    List<Workspace::Filed>& filed = work.filed;
    filed.clear();
    List<std::uint32_t>& placed = work.placed;
    placed.clear();
    // The placed labels' keys, in a table of at least twice as many slots
    // as there are candidates (it never fills), found by open addressing;
    // NoKey marks a free slot, so that key is kept apart.
    constexpr std::uint64_t NoKey = UINT64_MAX;
    int bits = 4;
    while ((std::size_t{1} << bits) < 2 * order.size())
        ++bits;
    const std::size_t mask = (std::size_t{1} << bits) - 1;
    List<std::uint64_t>& keys = work.keys;
    keys.assign(mask + 1, NoKey);
    bool noKeyPlaced = false;
    // The key's slot, or the free one where it belongs.
    auto slot = [&](std::uint64_t key) -> std::uint64_t& {
        std::size_t at = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
        while (keys[at] != key && keys[at] != NoKey)
            at = (at + 1) & mask;
        return keys[at];
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const MapLabel& label = candidates[order[i]];
        if (label.key == NoKey ? noKeyPlaced : slot(label.key) == label.key)
            continue;
        const Rect& rect = rects[i];
        const int x0 = column(rect.left), x1 = column(rect.right), y0 = row(rect.top), y1 = row(rect.bottom);
        bool free = true;
        for (int cy = y0; cy <= y1 && free; ++cy) {
            for (int cx = x0; cx <= x1 && free; ++cx) {
                const std::uint32_t head = heads[static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns) +
                                                 static_cast<std::size_t>(cx)];
                for (std::uint32_t f = head; f != End && free; f = filed[f].next)
                    free = !Intersect(rects[filed[f].rect], rect);
            }
        }
        if (!free)
            continue;
        if (label.key == NoKey)
            noKeyPlaced = true;
        else
            slot(label.key) = label.key;
        if (!rect.IsEmpty()) {
            // An empty rectangle never meets another, so it is not filed.
            for (int cy = y0; cy <= y1; ++cy) {
                for (int cx = x0; cx <= x1; ++cx) {
                    std::uint32_t& head = heads[static_cast<std::size_t>(cy) * static_cast<std::size_t>(columns) +
                                                static_cast<std::size_t>(cx)];
                    filed.push_back({static_cast<std::uint32_t>(i), head});
                    head = static_cast<std::uint32_t>(filed.size() - 1);
                }
            }
        }
        placed.push_back(order[i]);
    }
    return placed;
}

std::vector<MapLabel> GarminLabelPlacer::PlaceLabels(std::vector<MapLabel> candidates)
{
    std::vector<std::uint32_t> order(candidates.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<std::uint32_t>(i);
    std::vector<MapLabel> placed;
    Workspace work;
    const std::span<const std::uint32_t> chosen = PlaceInOrder(candidates, order, work);
    placed.reserve(chosen.size());
    for (std::uint32_t i : chosen)
        placed.push_back(std::move(candidates[i]));
    return placed;
}

namespace {

// The working lists of BlendHalo, made once for a pass's areas.
struct HaloLists {
    std::vector<std::uint8_t> rows, covered, alpha, spread;
};

// Lays the white halo of the texts drawn on layer around them on canvas:
// wherever a pixel within one pixel of a text pixel is covered, white with
// that coverage, as a 3-pixel outline of the glyphs would give.
void BlendHalo(QImage& canvas, const QImage& layer, const QRect& area, HaloLists& lists)
{
    const int w = area.width(), h = area.height();
    const std::size_t width = static_cast<std::size_t>(w);
    // The coverage of each row spread one pixel left and right, then of each
    // pixel one row up and down; the loops are kept free of branches so that
    // they run on whole vectors. A row without coverage is zero, and the
    // canvas is touched only from the first to the last pixel whose spread
    // coverage is not zero: where it is zero the blend below leaves the
    // pixel as it is. The lists hold what an earlier area left in them:
    // every byte read below is written for this area first.
    auto atLeast = [](std::vector<std::uint8_t>& list, std::size_t size) {
        if (list.size() < size)
            list.resize(size);
        return list.data();
    };
    std::uint8_t* const rows = atLeast(lists.rows, width * static_cast<std::size_t>(h));
    std::uint8_t* const covered = atLeast(lists.covered, static_cast<std::size_t>(h));
    std::uint8_t* const alpha = atLeast(lists.alpha, width);
    std::uint8_t* const spread = atLeast(lists.spread, width * 4);
    for (int y = 0; y < h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(layer.constScanLine(area.top() + y)) + area.left();
        std::uint8_t any = 0;
        for (std::size_t x = 0; x < width; ++x) {
            alpha[x] = static_cast<std::uint8_t>(line[x] >> 24);
            any |= alpha[x];
        }
        covered[static_cast<std::size_t>(y)] = any;
        std::uint8_t* out = rows + static_cast<std::size_t>(y) * width;
        if (any == 0) {
            std::memset(out, 0, width);
            continue;
        }
        out[0] = w > 1 ? std::max(alpha[0], alpha[1]) : alpha[0];
        for (std::size_t x = 1; x + 1 < width; ++x)
            out[x] = std::max({alpha[x - 1], alpha[x], alpha[x + 1]});
        if (w > 1)
            out[width - 1] = std::max(alpha[width - 2], alpha[width - 1]);
    }
    for (int y = 0; y < h; ++y) {
        const std::size_t up = static_cast<std::size_t>(std::max(y - 1, 0));
        const std::size_t down = static_cast<std::size_t>(std::min(y + 1, h - 1));
        if ((covered[up] | covered[static_cast<std::size_t>(y)] | covered[down]) == 0)
            continue;
        const std::uint8_t* above = rows + up * width;
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * width;
        const std::uint8_t* below = rows + down * width;
        for (std::size_t x = 0; x < width; ++x)
            alpha[x] = std::max({above[x], row[x], below[x]});
        std::size_t first = 0, end = width;
        while (first < end && alpha[first] == 0)
            ++first;
        while (end > first && alpha[end - 1] == 0)
            --end;
        // The coverage for each of a pixel's four channels.
        for (std::size_t x = first; x < end; ++x) {
            for (std::size_t k = 0; k < 4; ++k)
                spread[4 * x + k] = alpha[x];
        }
        std::uint8_t* target = canvas.scanLine(area.top() + y) + 4 * static_cast<std::size_t>(area.left());
        // Each channel c becomes a + c * (255 - a) / 255, which leaves it as
        // it is where a is 0. The product fits 16 bits, and for every
        // product up to 255 * 255 the division is exactly (v + 1 + v / 256)
        // / 256: the loop runs on whole vectors of 16-bit lanes.
        for (std::size_t i = 4 * first; i < 4 * end; ++i) {
            const std::uint16_t a = spread[i];
            const std::uint16_t v = static_cast<std::uint16_t>(target[i] * (255 - a));
            target[i] = static_cast<std::uint8_t>(a + ((v + 1 + (v >> 8)) >> 8));
        }
    }
}

} // namespace

bool GarminLabelPlacer::Draw(QPainter& painter, std::span<const MapLabel> labels, bool halo,
                             const std::function<bool()>& stop) const
{
    // Halos on a picture are laid from the texts drawn on a layer first; on
    // any other device (a printer) the glyph outlines are stroked. The layer
    // lies on pages of its own, transparent when made. The thread that keeps
    // its shaped texts keeps the layer too, cleared before each pass: made
    // anew, its pages come fresh from the system in every render, which
    // costs a fault and the clearing of each one, and far more while other
    // programs keep the machine busy. Any other thread's layer lives for the
    // pass only: only the pages the texts touch are backed, and all go back
    // to the system at the end.
    QImage* canvas = dynamic_cast<QImage*>(painter.device());
    AnonymousPages passPages;
    QImage layer;
    if (halo && canvas && canvas->format() == QImage::Format_ARGB32_Premultiplied &&
        painter.transform().type() <= QTransform::TxTranslate && !canvas->isNull()) {
        const qsizetype bytesPerLine = static_cast<qsizetype>(canvas->width()) * 4;
        const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * static_cast<std::size_t>(canvas->height());
        AnonymousPages* pages = &passPages;
        if (shaped_.IsOwner()) {
            pages = &layer_;
            if (layer_.Size() < bytes) {
                layer_ = AnonymousPages();
                layerDirty_ = false;
            } else if (layerDirty_) {
                std::memset(layer_.Data(), 0, bytes);
                layerDirty_ = false;
            }
        }
        if (pages->Empty())
            *pages = AnonymousPages(bytes);
        if (!pages->Empty()) {
            layer = QImage(pages->Data(), canvas->width(), canvas->height(), bytesPerLine,
                           QImage::Format_ARGB32_Premultiplied);
            // Once drawn on, the kept layer has the bytes of each pass
            // cleared first, whatever their size before.
            if (pages == &layer_)
                layerDirty_ = true;
        }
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
        // The width centres a text and bounds its halo's area; a text laid
        // from its left end without a layer (a point's, in an unfinished
        // picture) needs only its font's metrics: measuring it would shape
        // it once more than drawing it does. A text first met here is drawn
        // from its shaping where it can: its width is taken from that
        // shaping rather than measured apart.
        TextMetricsCache::Metrics metrics;
        double advance = 0.0;
        if (!layered && !(align & Qt::AlignHCenter)) {
            metrics = metrics_.FontMetrics(textPainter.font());
        } else if (!metrics_.Find(textPainter.font(), s, &metrics)) {
            metrics = shaped_.Advance(textPainter, s, &advance) ? metrics_.Keep(textPainter.font(), s, advance)
                                                                : metrics_.Measure(textPainter.font(), s);
        }
        const double width = metrics.width;
        QPointF base = at;
        if (align & Qt::AlignHCenter)
            base.rx() -= width / 2;
        base.ry() -= metrics.descent;
        if (layered) {
            const QRectF box(base.x(), base.y() - metrics.ascent, width, metrics.height);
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
        shaped_.Draw(textPainter, base, s);
    };
    bool finished = true;
    // A label's font and colour are set only where they differ from the
    // last label's: whatever else draws here saves and restores the
    // painters around its changes.
    int fontSet = -1;
    std::optional<std::uint32_t> colourSet;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        if (stop && i % 20 == 19 && stop()) {
            finished = false;
            break;
        }
        const MapLabel& l = labels[i];
        const QString s = QString::fromStdWString(l.text);
        if (l.font >= 0 && l.font != fontSet) {
            painter.setFont(typQt_.GetFont(l.font));
            if (layered)
                textPainter.setFont(painter.font());
            fontSet = l.font;
        }
        if (l.shield) {
            const Rect r = GetLabelRect(l);
            DrawShieldLabel(typQt_, painter, s, QRect(r.left, r.top, r.Width(), r.Height()), l.colour);
            continue;
        }
        if (colourSet != l.colour) {
            textPainter.setPen(LabelColour(l.colour));
            colourSet = l.colour;
        }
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
        if (l.offsetR > 0 && l.offsetV == 0 && l.kind == MapLabel::PointLabel &&
            !painter.testRenderHint(QPainter::Antialiasing)) {
            // The ellipse below, laid from a prepared picture where it can.
            DrawDot(painter, l.first, l.offsetR, false);
        } else if (l.offsetR != 0 && l.offsetV == 0) {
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
    HaloLists lists;
    for (const QRect& area : areas)
        if (!area.isEmpty())
            BlendHalo(*canvas, layer, area, lists);
    painter.save();
    painter.resetTransform();
    for (const QRect& area : areas)
        if (!area.isEmpty())
            painter.drawImage(area.topLeft(), layer, area);
    painter.restore();
    return true;
}

