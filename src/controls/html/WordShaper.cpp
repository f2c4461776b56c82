#include "controls/html/WordShaper.h"

#include <QList>
#include <QString>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>

namespace {

// Words, glyphs and characters kept per font; past either all are
// forgotten at once (texts of words that never come back must not grow
// the memory without end).
constexpr std::size_t kMaxWords = 65536;
constexpr std::size_t kMaxKept = std::size_t{1} << 20;

// Characters whose words shape alike alone and in a text: control
// characters and everything from the right-to-left scripts up (Hebrew,
// Arabic, the Indic and East Asian scripts) are laid out as a whole.
bool WordWise(wchar_t c)
{
    return c >= 0x20 && c < 0x0590;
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
    const QList<QGlyphRun> runs = LineGlyphs(QStringLiteral("  "), m_font);
    if (runs.size() != 1 || runs[0].glyphIndexes().size() != 2)
        return false;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    if (glyphs[0] != glyphs[1])
        return false;
    m_raw = runs[0].rawFont();
    m_blankGlyph = glyphs[0];
    m_blankAdvance = positions[1].x() - positions[0].x();
    m_baseline = positions[0].y();
    return true;
}

std::wstring_view WordShaper::Keep(std::wstring_view text)
{
    constexpr std::size_t kChunk = 16384;
    if (text.size() > m_textsLeft) {
        const std::size_t size = std::max(kChunk, text.size());
        m_texts.emplace_back(new wchar_t[size]);
        m_textsNext = m_texts.back().get();
        m_textsLeft = size;
    }
    wchar_t* at = m_textsNext;
    std::copy(text.begin(), text.end(), at);
    m_keptChars += text.size();
    m_textsNext += text.size();
    m_textsLeft -= text.size();
    return {at, text.size()};
}

void WordShaper::Forget()
{
    m_words.clear();
    m_kept.clear();
    m_texts.clear();
    m_textsNext = nullptr;
    m_textsLeft = 0;
    m_keptChars = 0;
}

bool WordShaper::LearnTogether(const std::vector<Word*>& words, const std::vector<std::wstring_view>& texts)
{
    QString joined;
    std::size_t length = 0;
    for (const std::wstring_view text : texts)
        length += text.size() + 1;
    joined.reserve(static_cast<qsizetype>(length));
    for (const std::wstring_view text : texts) {
        joined += QString::fromWCharArray(text.data(), static_cast<qsizetype>(text.size()));
        joined += QLatin1Char(' ');
    }
    const QList<QGlyphRun> runs = LineGlyphs(joined, m_font);
    if (runs.size() != 1 || runs[0].rawFont() != m_raw)
        return false;
    const QList<quint32> glyphs = runs[0].glyphIndexes();
    const QList<QPointF> positions = runs[0].positions();
    // Every word ends at its blank: a word that itself shapes to the
    // blank's glyph (a no-break space) cannot be told apart.
    if (glyphs.size() != positions.size() ||
        std::count(glyphs.begin(), glyphs.end(), m_blankGlyph) != static_cast<qsizetype>(words.size()) ||
        glyphs.back() != m_blankGlyph)
        return false;
    qsizetype start = 0;
    for (Word* word : words) {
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
        word->simple = true;
        start = blank + 1;
    }
    return true;
}

void WordShaper::Learn(const std::vector<Word*>& words, const std::vector<std::wstring_view>& texts)
{
    // A word is changed only when all of them could be split.
    if (LearnTogether(words, texts) || words.size() == 1)
        return;
    for (std::size_t i = 0; i < words.size(); ++i)
        LearnTogether({words[i]}, {texts[i]});
}

bool WordShaper::Shape(std::wstring_view text, QGlyphRun& run)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), WordWise))
        return false;
    if (!m_blankKnown) {
        m_blankKnown = true;
        m_usable = LearnBlank();
        m_words.reserve(1024);
    }
    if (!m_usable)
        return false;
    if (m_words.size() >= kMaxWords || m_kept.size() >= kMaxKept || m_keptChars >= kMaxKept)
        Forget();

    // The text's words in order, learning those met for the first time.
    m_order.clear();
    m_fresh.clear();
    m_freshTexts.clear();
    for (std::size_t p = 0; p < text.size();) {
        if (text[p] == L' ') {
            ++p;
            continue;
        }
        const std::size_t end = std::min(text.find(L' ', p), text.size());
        const std::wstring_view word = text.substr(p, end - p);
        auto it = m_words.find(word);
        if (it == m_words.end()) {
            const std::wstring_view kept = Keep(word);
            it = m_words.emplace(kept, Word{}).first;
            m_fresh.push_back(&it->second);
            m_freshTexts.push_back(kept);
        }
        m_order.push_back(&it->second);
        p = end;
    }
    if (!m_fresh.empty())
        Learn(m_fresh, m_freshTexts);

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
        const Word& word = *m_order[next++];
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
