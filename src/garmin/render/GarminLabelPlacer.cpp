#include "garmin/render/GarminLabelPlacer.h"

#include "garmin/render/TypPrimitives.h"
#include "garmin/render/TypQt.h"
#include "platform/memory/AnonymousPages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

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
      placed_(KeptBlockAllocator<MapLabel>(block)), layerTexts_(KeptBlockAllocator<LayerText>(block))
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
    layerDirtyFrom_ = layerDirtyTo_ = 0;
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
    auto rank = [](MapLabel::Kind kind) -> std::uint64_t {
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

// Moves the painter to a line's label's first point and turns it along
// the line, where the line is not a point and does not run left to right.
void TurnToLine(QPainter& painter, const MapLabel& l)
{
    const double dx = l.second.x - l.first.x, dy = l.second.y - l.first.y;
    painter.translate(l.first.x, l.first.y);
    if (!(dy == 0 && dx >= 0) && (dx != 0 || dy != 0))
        painter.rotate(std::atan2(dy, dx) * 180.0 / M_PI);
}

// The working lists of BlendHalo, made once for a pass's areas.
struct HaloLists {
    std::vector<std::uint8_t> rows, covered, alpha, spread;
};

// Lays the white halo of the texts drawn on layer around them on canvas, in
// the rows from to end of the area: wherever a pixel within one pixel of a
// text pixel in the area is covered, white with that coverage, as a 3-pixel
// outline of the glyphs would give. The layer holds the picture's rows from
// layerTop on, at least those from one above from to one below end (within
// the area).
void BlendHalo(QImage& canvas, const QImage& layer, int layerTop, const QRect& area, int from, int end,
               HaloLists& lists)
{
    const int w = area.width();
    const std::size_t width = static_cast<std::size_t>(w);
    // The rows of the area read: one more above and below where the area
    // goes on; at its own edges a row spreads to itself only.
    const int first = std::max(from - 1, area.top());
    const int last = std::min(end, area.bottom());
    const int h = last - first + 1;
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
        const QRgb* line = reinterpret_cast<const QRgb*>(layer.constScanLine(first + y - layerTop)) + area.left();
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
    for (int y = from - first; y < end - first; ++y) {
        const std::size_t up = static_cast<std::size_t>(std::max(y - 1, 0));
        const std::size_t down = static_cast<std::size_t>(std::min(y + 1, h - 1));
        if ((covered[up] | covered[static_cast<std::size_t>(y)] | covered[down]) == 0)
            continue;
        const std::uint8_t* above = rows + up * width;
        const std::uint8_t* row = rows + static_cast<std::size_t>(y) * width;
        const std::uint8_t* below = rows + down * width;
        for (std::size_t x = 0; x < width; ++x)
            alpha[x] = std::max({above[x], row[x], below[x]});
        std::size_t left = 0, right = width;
        while (left < right && alpha[left] == 0)
            ++left;
        while (right > left && alpha[right - 1] == 0)
            --right;
        // The coverage for each of a pixel's four channels.
        for (std::size_t x = left; x < right; ++x) {
            for (std::size_t k = 0; k < 4; ++k)
                spread[4 * x + k] = alpha[x];
        }
        std::uint8_t* target = canvas.scanLine(first + y) + 4 * static_cast<std::size_t>(area.left());
        // Each channel c becomes a + c * (255 - a) / 255, which leaves it as
        // it is where a is 0. The product fits 16 bits, and for every
        // product up to 255 * 255 the division is exactly (v + 1 + v / 256)
        // / 256: the loop runs on whole vectors of 16-bit lanes.
        for (std::size_t i = 4 * left; i < 4 * right; ++i) {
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
    // any other device (a printer) the glyph outlines are stroked. The texts
    // are noted as they come and drawn on the layer after the loop, a band
    // of the picture's rows at a time: a layer of the whole picture would
    // be 8 MB of fresh pages in the first render (a fault and the clearing
    // of each one, far more while other programs keep the machine busy),
    // and the band lies on one huge page. A text is drawn in each band its
    // glyphs may reach, with the band's rows shifted to the top of the
    // layer; the halos and the texts of a band are laid before the next
    // band is drawn, which gives each pixel of the picture what a layer of
    // the whole picture gives it. The thread that keeps its shaped texts
    // keeps the layer too, with the rows texts were drawn on cleared before
    // each band; any other thread's layer lives for the pass only.
    QImage* canvas = dynamic_cast<QImage*>(painter.device());
    const bool layered = halo && canvas && canvas->format() == QImage::Format_ARGB32_Premultiplied &&
                         painter.transform().type() <= QTransform::TxTranslate && !canvas->isNull();
    // In a pass with a layer, the texts' painter only keeps their
    // transformation, font and pen, which the noted texts are given.
    QImage noted;
    std::optional<QPainter> notePainter;
    // The thread that keeps its shaped texts keeps the list of noted texts
    // too; any other (the window's, drawing an unfinished picture's labels
    // while the render thread waits between two of its labels) notes on a
    // list of its own.
    List<LayerText> passTexts;
    List<LayerText>& texts = layered && shaped_.IsOwner() ? layerTexts_ : passTexts;
    texts.clear();
    std::vector<QFont> fonts;
    std::vector<QColor> pens;
    std::vector<QRect> areas;
    const QTransform transform = painter.transform();
    if (layered) {
        noted = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
        notePainter.emplace(&noted);
        notePainter->setTransform(transform);
    }
    QPainter& textPainter = layered ? *notePainter : painter;
    const QRect bounds(QPoint(0, 0), canvas ? canvas->size() : QSize());

    auto text = [&](std::size_t label, QPointF at, const QString& s, Qt::Alignment align) {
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
            const QRect reach = textPainter.transform().mapRect(box).toAlignedRect();
            areas.push_back(reach.adjusted(-2, -2, 2, 2) & bounds);
            // Glyphs may stand out of their text's box (accents, slanted
            // letters); a line's height beyond it is more than any does.
            const int margin = static_cast<int>(std::ceil(metrics.height)) + 4;
            texts.push_back({base, static_cast<std::uint32_t>(label), static_cast<std::uint32_t>(fonts.size()),
                                   static_cast<std::uint32_t>(pens.size()), reach.top() - margin,
                                   reach.bottom() + 1 + margin});
            return;
        }
        if (halo) {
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
            if (layered) {
                textPainter.setFont(painter.font());
                fonts.push_back(painter.font());
            }
            fontSet = l.font;
        }
        if (l.shield) {
            const Rect r = GetLabelRect(l);
            DrawShieldLabel(typQt_, painter, s, QRect(r.left, r.top, r.Width(), r.Height()), l.colour);
            continue;
        }
        if (colourSet != l.colour) {
            textPainter.setPen(LabelColour(l.colour));
            if (layered)
                pens.push_back(LabelColour(l.colour));
            colourSet = l.colour;
        }
        if (l.kind == MapLabel::PolylineLabel) {
            textPainter.save();
            TurnToLine(textPainter, l);
            text(i, {0, static_cast<double>(-l.offsetR)}, s, Qt::AlignHCenter);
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
        text(i, {static_cast<double>(l.first.x + l.offsetR), static_cast<double>(l.first.y + d - l.offsetV)}, s,
             l.offsetR != 0 ? Qt::AlignLeft : Qt::AlignHCenter);
    }
    if (!layered)
        return finished;
    notePainter->end();
    // An abandoned picture is not finished: its texts are left out.
    if (!finished)
        return false;
    return DrawOnLayer(painter, *canvas, transform, labels, texts, fonts, pens, areas);
}

bool GarminLabelPlacer::DrawOnLayer(QPainter& painter, QImage& canvas, const QTransform& transform,
                                    std::span<const MapLabel> labels, std::span<const LayerText> texts,
                                    const std::vector<QFont>& fonts, const std::vector<QColor>& pens,
                                    const std::vector<QRect>& areas) const
{
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    // A picture so wide that a huge page holds few of its rows has its
    // bands on a larger layer.
    constexpr int MinimumBandRows = 64;
    const int width = canvas.width(), height = canvas.height();
    const qsizetype bytesPerLine = static_cast<qsizetype>(width) * 4;
    const std::size_t line = static_cast<std::size_t>(bytesPerLine);
    int bandRows = layerRows_ > 0 ? layerRows_ : std::max(static_cast<int>(HugePage / line) - 2, MinimumBandRows);
    bandRows = std::min(bandRows, height);
    // The layer holds a band's rows and one more above and below, which
    // the halos of the band's edges spread from.
    const int layerRows = std::min(bandRows + 2, height);
    const std::size_t bytes = line * static_cast<std::size_t>(layerRows);
    AnonymousPages passPages;
    std::size_t passDirtyFrom = 0, passDirtyTo = 0;
    const bool kept = shaped_.IsOwner();
    AnonymousPages& pages = kept ? layer_ : passPages;
    std::size_t& dirtyFrom = kept ? layerDirtyFrom_ : passDirtyFrom;
    std::size_t& dirtyTo = kept ? layerDirtyTo_ : passDirtyTo;
    if (pages.Size() < bytes) {
        pages = AnonymousPages();
        dirtyFrom = dirtyTo = 0;
    }
    // Half a huge page and more lie on one: filled all over in a pass, it
    // takes one fault instead of one each 4 KB.
    if (pages.Empty())
        pages = bytes >= HugePage / 2 ? AnonymousPages::OnHugePages(bytes) : AnonymousPages(bytes);
    QImage spare;
    std::uint8_t* data = pages.Data();
    if (data == nullptr) {
        // Refused by the system: a picture of the heap does.
        spare = QImage(width, layerRows, QImage::Format_ARGB32_Premultiplied);
        if (spare.isNull())
            return false;
        spare.fill(Qt::transparent);
        data = spare.bits();
    }
    HaloLists lists;
    for (int bandTop = 0; bandTop < height; bandTop += bandRows) {
        const int bandEnd = std::min(bandTop + bandRows, height);
        const int top = std::max(bandTop - 1, 0);
        const int end = std::min(bandEnd + 1, height);
        if (dirtyTo > dirtyFrom)
            std::memset(data + dirtyFrom, 0, dirtyTo - dirtyFrom);
        dirtyFrom = dirtyTo = 0;
        QImage layer(data, width, end - top, bytesPerLine, QImage::Format_ARGB32_Premultiplied);
        {
            QPainter layerPainter(&layer);
            // The texts' painter's transformation, with the band's first
            // row at the layer's top.
            const QTransform shifted = top == 0 ? transform : transform * QTransform::fromTranslate(0, -top);
            std::uint32_t fontSet = 0, penSet = 0;
            int drawnFrom = end, drawnTo = top;
            for (const LayerText& t : texts) {
                if (t.bottom <= top || t.top >= end)
                    continue;
                if (t.font != fontSet) {
                    layerPainter.setFont(fonts[t.font - 1]);
                    fontSet = t.font;
                }
                if (t.pen != penSet) {
                    layerPainter.setPen(pens[t.pen - 1]);
                    penSet = t.pen;
                }
                // As the labels' loop turned the painter.
                const MapLabel& l = labels[t.label];
                layerPainter.setTransform(shifted);
                if (l.kind == MapLabel::PolylineLabel)
                    TurnToLine(layerPainter, l);
                shaped_.Draw(layerPainter, t.base, QString::fromStdWString(l.text));
                drawnFrom = std::min(drawnFrom, std::max(t.top, top));
                drawnTo = std::max(drawnTo, std::min(t.bottom, end));
            }
            if (drawnTo > drawnFrom) {
                dirtyFrom = line * static_cast<std::size_t>(drawnFrom - top);
                dirtyTo = line * static_cast<std::size_t>(drawnTo - top);
            }
        }
        // The rows of an area within the band, from to end; none when empty.
        const auto bandRowsOf = [bandTop, bandEnd](const QRect& area) {
            return area.isEmpty() ? std::pair{0, 0}
                                  : std::pair{std::max(area.top(), bandTop), std::min(area.bottom() + 1, bandEnd)};
        };
        for (const QRect& area : areas) {
            const auto [from, to] = bandRowsOf(area);
            if (from < to)
                BlendHalo(canvas, layer, top, area, from, to, lists);
        }
        painter.save();
        painter.resetTransform();
        for (const QRect& area : areas) {
            const auto [from, to] = bandRowsOf(area);
            if (from < to)
                painter.drawImage(QPoint(area.left(), from), layer,
                                  QRect(area.left(), from - top, area.width(), to - from));
        }
        painter.restore();
    }
    return true;
}
