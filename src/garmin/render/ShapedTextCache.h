#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPointF>
#include <QString>

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

class QPainter;

// Label texts shaped once and drawn from their glyphs: a map shows the same
// names render after render, and shaping a text costs about as much as
// drawing its glyphs. Draw gives the pixels of QPainter::drawText(base,
// text): the glyphs are laid where drawText lays them, to the 1/64 pixel
// it counts in, and every text or painter for which that cannot be made
// sure (more than one run of glyphs or font, right to left, a
// transformation beyond a shift, positions off that grid, glyphs too large
// for Qt's glyph cache) is handed to drawText.
//
// Qt's fonts belong to the thread that made them, so only the thread that
// owns the cache draws from it; any other draws with drawText. The owner
// forgets the texts (Own(false)) before it ends.
class ShapedTextCache {
public:
    ShapedTextCache() = default;
    ShapedTextCache(const ShapedTextCache&) = delete;
    ShapedTextCache& operator=(const ShapedTextCache&) = delete;

    // The calling thread takes the cache (on) or gives it up and the texts
    // are forgotten (off; only from the owning thread).
    void Own(bool on);
    // Whether the calling thread owns the cache.
    bool IsOwner() const { return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Draws the text in the painter's font and pen as drawText(base, text).
    // True when it was drawn from shaped glyphs.
    bool Draw(QPainter& painter, QPointF base, const QString& text);
    // The text's advance in the painter's font, bit for bit what
    // QFontMetricsF::horizontalAdvance gives, taken from its shaping (which
    // is kept for Draw): measuring it apart would shape the text once more.
    // False, and the text left unshaped, where Draw would hand it to
    // drawText whatever the base point (any thread but the owner, no pen,
    // a transformation beyond a shift on the 1/64 grid), and for texts it
    // does not draw from glyphs.
    bool Advance(const QPainter& painter, const QString& text, double* advance);

private:
    struct Shaped {
        bool usable = false;  // drawn from run, else with drawText
        QGlyphRun run;        // glyph positions from the baseline's start
        double advance = 0.0; // the text's advance, when usable
    };
    struct FontEntry {
        QFont font;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QHash<QString, Shaped> texts;
    };
    static Shaped Shape(const QFont& font, Qt::LayoutDirection direction, const QString& text);
    // Whether Draw may draw from glyphs on the painter, the base point aside.
    bool Drawable(const QPainter& painter, const QString& text) const;
    // The text shaped in the painter's font and direction, shaped now if it
    // was not yet.
    const Shaped& Find(const QPainter& painter, const QString& text);

    // Past this many texts of a font they are forgotten and shaped anew. A
    // text keeps its glyphs and their positions, some 20 bytes a character
    // besides the text: 10,000 texts of a font are a few MB at most, and
    // about nine views of a dense town's names.
    static constexpr qsizetype MaxTexts = 10000;
    // Past this many fonts the oldest is forgotten.
    static constexpr std::size_t MaxFonts = 32;

    std::atomic<std::thread::id> owner_{};
    std::vector<FontEntry> fonts_;
};
