#include "garmin/render/ShapedTextCache.h"

#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// Coordinates are taken only this far from the origin, where sums of
// 1/64 pixels stay exact.
constexpr double Far = 1e6;

// Whether v is a whole number of 1/64 pixels: drawText and the glyphs then
// add up to the same positions.
bool OnGrid(double v)
{
    const double scaled = v * 64;
    return std::fabs(v) < Far && scaled == std::trunc(scaled);
}

// Characters that drawText lays out apart from the text's glyphs.
bool LaidApart(QChar c)
{
    return c == QLatin1Char('\t') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
           c.category() == QChar::Other_Control || c.category() == QChar::Other_Format;
}

} // namespace

void ShapedTextCache::Own(bool on)
{
    if (on) {
        owner_.store(std::this_thread::get_id());
        return;
    }
    fonts_.clear();
    owner_.store(std::thread::id());
}

ShapedTextCache::Shaped ShapedTextCache::Shape(const QFont& font, Qt::LayoutDirection direction, const QString& text)
{
    Shaped shaped;
    if (std::any_of(text.begin(), text.end(), LaidApart))
        return shaped;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(direction);
    layout.setTextOption(option);
    // The glyphs shaped for the line are kept for glyphRuns: without the
    // cache endLayout drops them and glyphRuns shapes the text once more.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid() || layout.lineCount() != 1 || line.textLength() != text.size())
        return shaped;
    const QList<QGlyphRun> runs = line.glyphRuns();
    if (runs.size() != 1 || runs.front().isRightToLeft())
        return shaped;
    QGlyphRun run = runs.front();
    const QRawFont raw = run.rawFont();
    // Larger glyphs are drawn as paths, not from Qt's glyph cache.
    if (!raw.isValid() || !(raw.pixelSize() > 0 && raw.pixelSize() < 64))
        return shaped;
    // Positions from the start of the baseline, as drawText counts them.
    const QPointF origin(line.x(), line.y() + line.ascent());
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions) {
        p -= origin;
        if (!OnGrid(p.x()) || !OnGrid(p.y()))
            return shaped;
    }
    run.setPositions(positions);
    shaped.run = run;
    shaped.advance = line.horizontalAdvance();
    shaped.usable = true;
    return shaped;
}

bool ShapedTextCache::Drawable(const QPainter& painter, const QString& text) const
{
    const QTransform& t = painter.transform();
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id() && !text.isEmpty() &&
           painter.pen().style() != Qt::NoPen && t.type() <= QTransform::TxTranslate && OnGrid(t.dx()) &&
           OnGrid(t.dy());
}

const ShapedTextCache::Shaped& ShapedTextCache::Find(const QPainter& painter, const QString& text)
{
    const QFont& font = painter.font();
    const Qt::LayoutDirection direction = painter.layoutDirection();
    auto entry = std::find_if(fonts_.begin(), fonts_.end(),
                              [&](const FontEntry& f) { return f.direction == direction && f.font == font; });
    if (entry == fonts_.end()) {
        if (fonts_.size() >= MaxFonts)
            fonts_.erase(fonts_.begin());
        fonts_.push_back({font, direction, {}});
        entry = fonts_.end() - 1;
    }
    auto known = entry->texts.constFind(text);
    if (known == entry->texts.constEnd()) {
        if (entry->texts.size() >= MaxTexts)
            entry->texts.clear();
        known = entry->texts.insert(text, Shape(font, direction, text));
    }
    return *known;
}

bool ShapedTextCache::Advance(const QPainter& painter, const QString& text, double* advance)
{
    if (!Drawable(painter, text))
        return false;
    const Shaped& shaped = Find(painter, text);
    if (!shaped.usable)
        return false;
    *advance = shaped.advance;
    return true;
}

bool ShapedTextCache::Draw(QPainter& painter, QPointF base, const QString& text)
{
    if (!Drawable(painter, text) || !OnGrid(base.y()) || !(std::fabs(base.x()) < Far)) {
        painter.drawText(base, text);
        return false;
    }
    const Shaped& shaped = Find(painter, text);
    if (!shaped.usable) {
        painter.drawText(base, text);
        return false;
    }
    // drawText starts the text at its point cut to whole 1/64 pixels
    // (towards zero); the glyphs' positions are whole 1/64 pixels from there.
    const double x = static_cast<double>(static_cast<int>(base.x() * 64)) / 64;
    painter.drawGlyphRun(QPointF(x, base.y()), shaped.run);
    return true;
}
