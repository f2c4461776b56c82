#include "controls/html/WordShaper.h"

#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

// Words, glyphs and characters kept per font; past either all are
// forgotten at once (texts of words that never come back must not grow
// the memory without end).
constexpr std::size_t kMaxWords = 65536;
constexpr std::size_t kMaxKept = std::size_t{1} << 20;
// The characters of expected words learned in one layout at most.
constexpr std::size_t kMaxBatchChars = 16384;
// The widest text QFontMetrics measures without overflowing its fixed
// point sums, in 1/64 pixel.
constexpr std::int64_t kMaxWidth64 = (std::int64_t{1} << 31) - 1;

// Characters whose words shape alike alone and in a text: control
// characters and everything from the right-to-left scripts up (Hebrew,
// Arabic, the Indic and East Asian scripts) are laid out as a whole.
bool WordWise(wchar_t c)
{
    return c >= 0x20 && c < 0x0590;
}

// Characters whose glyph advance is what QFontMetrics counts: not the C1
// control characters (0x9C ends the measured text) nor the soft hyphen.
bool Measurable(wchar_t c)
{
    return WordWise(c) && (c < 0x7F || c > 0x9F) && c != 0xAD;
}

std::int64_t To64(qreal pixels)
{
    return std::llround(pixels * 64);
}

std::uint32_t HashOf(std::wstring_view word)
{
    std::uint32_t hash = 2166136261u;
    for (const wchar_t c : word)
        hash = (hash ^ static_cast<std::uint32_t>(c)) * 16777619u;
    return hash;
}

// Calls visit(word) for each run of characters between blanks, in order,
// until it answers false.
template <typename Visit>
void ForEachWord(std::wstring_view text, Visit visit)
{
    for (std::size_t p = 0; p < text.size();) {
        if (text[p] == L' ') {
            ++p;
            continue;
        }
        const std::size_t end = std::min(text.find(L' ', p), text.size());
        if (!visit(text.substr(p, end - p)))
            return;
        p = end;
    }
}

// The one line of a text laid out without wrapping, or none.
QList<QGlyphRun> LineGlyphs(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    // Keeps the shaped glyphs past endLayout: glyphRuns would shape again.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return {};
    }
    layout.endLayout();
    return line.glyphRuns();
}

} // namespace

bool WordShaper::LearnBlank()
{
    m_blankKnown = true;
    m_usable = false;
    ++m_layouts;
    const QList<QGlyphRun> runs = LineGlyphs(QStringLiteral("  "), m_font);
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 2)
        return false;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs[0] != glyphs[1])
        return false;
    SetBlank(runs[0].rawFont(), glyphs[0], positions[1].x() - positions[0].x(), positions[0].y());
    m_usable = true;
    return true;
}

void WordShaper::SetBlank(const QRawFont& raw, quint32 glyph, qreal advance, qreal baseline)
{
    m_raw = raw;
    m_blankGlyph = glyph;
    m_blankAdvance = advance;
    m_blankAdvance64 = To64(advance);
    m_baseline = baseline;
    m_blankKnown = true;
}

bool WordShaper::OverBound() const
{
    return m_words.size() >= kMaxWords || m_kept.size() >= kMaxKept || m_chars.size() >= kMaxKept;
}

std::uint32_t WordShaper::Find(std::wstring_view word, std::uint32_t hash) const
{
    if (m_slots.empty())
        return kNone;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = m_slots[i];
        if (slot == 0)
            return kNone;
        const Word& known = m_words[slot - 1];
        if (known.hash == hash && TextOf(known) == word)
            return slot - 1;
    }
}

void WordShaper::Grow()
{
    // A tip's words fit the first table; a long text's double it now and
    // then.
    const std::size_t size = std::max<std::size_t>(64, m_slots.size() * 2);
    if (m_slots.empty()) {
        m_words.reserve(size / 2);
        m_chars.reserve(size * 4);
        m_fresh.reserve(size / 2);
        m_order.reserve(size / 4);
    }
    m_slots.assign(size, 0);
    const std::size_t mask = size - 1;
    for (std::size_t n = 0; n < m_words.size(); ++n) {
        std::size_t i = m_words[n].hash & mask;
        while (m_slots[i] != 0)
            i = (i + 1) & mask;
        m_slots[i] = static_cast<std::uint32_t>(n + 1);
    }
}

std::uint32_t WordShaper::AddFresh(std::wstring_view word, std::uint32_t hash)
{
    if ((m_words.size() + 1) * 2 > m_slots.size())
        Grow();
    const auto number = static_cast<std::uint32_t>(m_words.size());
    Word added;
    added.text = static_cast<std::uint32_t>(m_chars.size());
    added.length = static_cast<std::uint32_t>(word.size());
    added.hash = hash;
    m_chars.append(word);
    m_words.push_back(added);
    const std::size_t mask = m_slots.size() - 1;
    std::size_t i = hash & mask;
    while (m_slots[i] != 0)
        i = (i + 1) & mask;
    m_slots[i] = number + 1;
    m_fresh.push_back(number);
    m_freshChars += word.size() + 1;
    return number;
}

void WordShaper::Forget()
{
    m_words.clear();
    m_slots.clear();
    m_chars.clear();
    m_kept.clear();
    m_fresh.clear();
    m_freshChars = 0;
}

bool WordShaper::LearnTogether(const std::uint32_t* words, std::size_t count)
{
    // The first layout of a font learns the blank too, from two blanks at
    // its end.
    const bool teachBlank = !m_blankKnown;
    std::size_t length = teachBlank ? 1 : 0;
    for (std::size_t i = 0; i < count; ++i)
        length += m_words[words[i]].length + 1;
    // Words hold characters of the Basic Multilingual Plane only: one
    // UTF-16 unit each.
    QString joined(static_cast<qsizetype>(length), QLatin1Char(' '));
    QChar* out = joined.data();
    for (std::size_t i = 0; i < count; ++i) {
        for (const wchar_t c : TextOf(m_words[words[i]]))
            *out++ = QChar(static_cast<char16_t>(c));
        ++out; // the blank
    }
    ++m_layouts;
    const QList<QGlyphRun> runs = LineGlyphs(joined, m_font);
    if (runs.size() != 1)
        return false;
    const QList<quint32> glyphList = runs[0].glyphIndexes();
    const QList<QPointF> positionList = runs[0].positions();
    if (glyphList.size() != positionList.size() || glyphList.size() < 2)
        return false;
    const quint32* glyphs = glyphList.constData();
    const QPointF* positions = positionList.constData();
    qsizetype size = glyphList.size();
    if (teachBlank) {
        const qsizetype last = size - 1;
        if (glyphs[last] != glyphs[last - 1]) {
            LearnBlank(); // then the words are learned again by halves
            return false;
        }
        SetBlank(runs[0].rawFont(), glyphs[last], positions[last].x() - positions[last - 1].x(),
                 positions[last].y());
        size = last;
    } else if (runs[0].rawFont() != m_raw) {
        return false;
    }
    // Every word ends at its blank: a word that itself shapes to the
    // blank's glyph (a no-break space) cannot be told apart.
    if (std::count(glyphs, glyphs + size, m_blankGlyph) != static_cast<qsizetype>(count) ||
        glyphs[size - 1] != m_blankGlyph)
        return false;
    // A text's width is summed from its words and blanks only where the
    // line places every word right after the blank before it.
    if (positions[0].x() != 0)
        m_widthsExact = false;
    m_kept.reserve(m_kept.size() + static_cast<std::size_t>(size));
    qsizetype start = 0;
    for (std::size_t n = 0; n < count; ++n) {
        Word* word = &m_words[words[n]];
        qsizetype blank = start;
        while (glyphs[blank] != m_blankGlyph)
            ++blank;
        const qreal origin = positions[start].x();
        word->first = static_cast<std::uint32_t>(m_kept.size());
        word->count = static_cast<std::uint32_t>(blank - start);
        for (qsizetype i = start; i < blank; ++i)
            m_kept.push_back({glyphs[i], static_cast<float>(positions[i].x() - origin),
                              static_cast<float>(positions[i].y() - m_baseline)});
        word->advance = static_cast<float>(positions[blank].x() - origin);
        word->advance64 = To64(positions[blank].x() - origin);
        word->simple = true;
        if (blank + 1 < size && positions[blank + 1].x() - positions[blank].x() != m_blankAdvance)
            m_widthsExact = false;
        start = blank + 1;
    }
    return true;
}

void WordShaper::Learn(const std::uint32_t* words, std::size_t count)
{
    // A word is changed only when all of a layout's words could be split;
    // where they cannot, each half is tried apart, down to single words.
    if (count == 0 || !m_usable || LearnTogether(words, count) || count == 1)
        return;
    const std::size_t half = count / 2;
    Learn(words, half);
    Learn(words + half, count - half);
}

void WordShaper::Expect(std::wstring_view text)
{
    if (!m_usable)
        return;
    ForEachWord(text, [this](std::wstring_view word) {
        // Past the bounds the words are learned as they are met.
        if (OverBound())
            return false;
        if (std::all_of(word.begin(), word.end(), WordWise)) {
            const std::uint32_t hash = HashOf(word);
            if (Find(word, hash) == kNone)
                AddFresh(word, hash);
        }
        if (m_freshChars >= kMaxBatchChars)
            LearnExpected();
        return true;
    });
}

void WordShaper::LearnExpected()
{
    if (!m_fresh.empty())
        Learn(m_fresh.data(), m_fresh.size());
    m_fresh.clear();
    m_freshChars = 0;
}

bool WordShaper::FindWords(std::wstring_view text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), WordWise) || !m_usable)
        return false;
    if (OverBound())
        Forget();

    // The text's words in order, learning those met for the first time
    // together with the expected ones.
    m_order.clear();
    ForEachWord(text, [this](std::wstring_view word) {
        const std::uint32_t hash = HashOf(word);
        const std::uint32_t known = Find(word, hash);
        m_order.push_back(known != kNone ? known : AddFresh(word, hash));
        return true;
    });
    LearnExpected();
    // A text of blanks only, or of words that could not be learned, has
    // not taught the blank.
    return m_blankKnown || LearnBlank();
}

bool WordShaper::Width(std::wstring_view text, int& width)
{
    if (!std::all_of(text.begin(), text.end(), Measurable) || !FindWords(text) || !m_widthsExact)
        return false;
    std::int64_t total = 0;
    std::size_t next = 0;
    for (std::size_t p = 0; p < text.size();) {
        if (text[p] == L' ') {
            total += m_blankAdvance64;
            ++p;
            continue;
        }
        const Word& word = m_words[m_order[next++]];
        if (!word.simple)
            return false;
        total += word.advance64;
        if (total > kMaxWidth64)
            return false;
        p = std::min(text.find(L' ', p), text.size());
    }
    width = static_cast<int>((total + 32) >> 6);
    return true;
}

bool WordShaper::Shape(std::wstring_view text, QGlyphRun& run)
{
    if (!FindWords(text))
        return false;

    QList<quint32> glyphs;
    QList<QPointF> positions;
    glyphs.reserve(static_cast<qsizetype>(text.size()));
    positions.reserve(static_cast<qsizetype>(text.size()));
    qreal x = 0;
    std::size_t next = 0;
    for (std::size_t p = 0; p < text.size();) {
        if (text[p] == L' ') {
            glyphs.push_back(m_blankGlyph);
            positions.emplace_back(x, m_baseline);
            x += m_blankAdvance;
            ++p;
            continue;
        }
        const Word& word = m_words[m_order[next++]];
        if (!word.simple)
            return false;
        for (std::uint32_t i = word.first; i < word.first + word.count; ++i) {
            glyphs.push_back(m_kept[i].index);
            positions.emplace_back(x + m_kept[i].x, m_baseline + m_kept[i].y);
        }
        x += word.advance;
        p = std::min(text.find(L' ', p), text.size());
    }
    if (glyphs.empty())
        return false;
    run = QGlyphRun();
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    run.setUnderline(m_font.underline());
    run.setStrikeOut(m_font.strikeOut());
    run.setOverline(m_font.overline());
    return true;
}
