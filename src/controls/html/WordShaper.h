#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The glyphs of texts in one font, put together from the glyphs of their
// words. Laying out a text with Qt shapes it as a whole, which costs as
// much as drawing its glyphs; a text's words, though, come back again and
// again (the labels of map tips, the common words of a long text), so each
// word is shaped once, followed by a blank, and kept (the new words of a
// text in one layout together). A text of left-to-right scripts then costs
// a lookup per word: its glyphs are the words' glyphs one after the other,
// each blank the blank's glyph, which is what shaping the text as a whole
// gives for fonts that do not kern across blanks.
class WordShaper {
public:
    explicit WordShaper(const QFont& font) : m_font(font) {}

    // The glyphs of the text with the first at x = 0 and the baseline at the
    // font's ascent (as QTextLayout places them from a line's top left),
    // with the font's underline and strike-out. False when the text must be
    // laid out as a whole: it is empty, holds a character of a right-to-left
    // or complex script, or a word takes glyphs from another font.
    bool Shape(std::wstring_view text, QGlyphRun& run);
    // The width of the text as QFontMetrics::horizontalAdvance gives it
    // (the sum of its glyphs' advances, rounded half up), from the words'
    // glyphs, learning those met for the first time. False where Shape
    // would be, and for fonts whose glyphs next to a blank are placed
    // differently in a text than word by word: then the text must be
    // measured as a whole.
    bool Width(std::wstring_view text, int& width);
    // Words of texts about to be measured or drawn in this font: they are
    // learned together, in one layout, by the next Shape or Width (or
    // LearnExpected), instead of one layout per text.
    void Expect(std::wstring_view text);
    void LearnExpected();
    // The layouts made so far: the shaping work.
    std::size_t Layouts() const { return m_layouts; }

private:
    // A word's glyphs are kept one after the other in m_kept, its text in
    // m_chars, and the words in one table without a node each: a word met
    // for the first time costs no allocation of its own.
    // Positions are multiples of 1/64 pixel, which a float holds exactly
    // up to 262,144 pixels: wider than any line that can be drawn.
    struct Glyph {
        quint32 index = 0;
        float x = 0; // from the word's start
        float y = 0; // from the baseline
    };
    struct Word {
        std::uint32_t text = 0;   // in m_chars
        std::uint32_t length = 0; // characters
        std::uint32_t hash = 0;
        std::uint32_t first = 0;  // in m_kept
        std::uint32_t count = 0;
        float advance = 0;          // to where the blank after it starts
        std::int64_t advance64 = 0; // the same in 1/64 pixel
        bool simple = false;        // false: lay out the text as a whole
    };

    // Learns the blank from a layout of its own; false (and the shaper
    // unusable) when the font cannot shape blanks alike.
    bool LearnBlank();
    void SetBlank(const QRawFont& raw, quint32 glyph, qreal advance, qreal baseline);
    // The words of the text in order into m_order, the ones met for the
    // first time learned (with any expected ones); false when a character
    // needs the text laid out as a whole.
    bool FindWords(std::wstring_view text);
    // Shapes the words, each followed by a blank, in one layout and keeps
    // each word's glyphs; halves that are learned apart where the whole
    // cannot be split, down to single words.
    void Learn(const std::uint32_t* words, std::size_t count);
    bool LearnTogether(const std::uint32_t* words, std::size_t count);
    std::wstring_view TextOf(const Word& word) const { return {m_chars.data() + word.text, word.length}; }
    // The word's number, or kNone when it is not known yet.
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t Find(std::wstring_view word, std::uint32_t hash) const;
    // Keeps a word not known yet, queued for the next Learn.
    std::uint32_t AddFresh(std::wstring_view word, std::uint32_t hash);
    void Grow();
    bool OverBound() const;
    void Forget();

    QFont m_font;
    QRawFont m_raw;
    bool m_blankKnown = false;
    bool m_usable = true; // false once the blank could not be learned
    quint32 m_blankGlyph = 0;
    qreal m_blankAdvance = 0;
    std::int64_t m_blankAdvance64 = 0;
    // False once a learned text placed a word's glyphs next to a blank
    // otherwise than word by word: widths are then measured whole.
    bool m_widthsExact = true;
    qreal m_baseline = 0;
    // Open addressing: each slot holds a word's number plus one (0: free),
    // at most half of them taken.
    std::vector<Word> m_words;
    std::vector<std::uint32_t> m_slots;
    std::wstring m_chars;
    std::vector<Glyph> m_kept;
    // The words of the text being shaped, and those met first (of this
    // text or expected), to be learned together.
    std::vector<std::uint32_t> m_order;
    std::vector<std::uint32_t> m_fresh;
    std::size_t m_freshChars = 0;
    std::size_t m_layouts = 0;
};
