#include "controls/html/WordShaper.h"

#include <QFont>
#include <QFontMetrics>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <string>

namespace {

// The glyphs Qt gives the text laid out whole on one line.
QGlyphRun Whole(const std::wstring& text, const QFont& font)
{
    QTextLayout layout(QString::fromStdWString(text), font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = line.glyphRuns();
    return runs.size() == 1 ? runs[0] : QGlyphRun();
}

} // namespace

// Past its bound the shaper forgets every word at once and learns them
// again: texts met before and after come out as Qt lays them out.
TEST(WordShaper, ShapesAlikeBeforeAndAfterForgettingItsWords)
{
    QFont font(QStringLiteral("verdana"));
    font.setPixelSize(13);
    WordShaper shaper(font);
    const std::wstring probe = L"harbour track, To Wa harbour";
    QGlyphRun run;
    ASSERT_TRUE(shaper.Shape(probe, run));
    const QGlyphRun expected = Whole(probe, font);
    EXPECT_EQ(run.glyphIndexes(), expected.glyphIndexes());
    EXPECT_EQ(run.positions(), expected.positions());

    // 70,000 words never met before, 250 a text.
    std::wstring text;
    for (int n = 0; n < 70000; ++n) {
        std::wstring word;
        for (int v = n + 26 * 26; v > 0; v /= 26)
            word += static_cast<wchar_t>(L'a' + v % 26);
        text += word;
        text += L' ';
        if (n % 250 == 249) {
            ASSERT_TRUE(shaper.Shape(text, run));
            const QGlyphRun whole = Whole(text, font);
            ASSERT_EQ(run.glyphIndexes(), whole.glyphIndexes()) << n;
            ASSERT_EQ(run.positions(), whole.positions()) << n;
            text.clear();
        }
    }
    ASSERT_TRUE(shaper.Shape(probe, run));
    EXPECT_EQ(run.glyphIndexes(), expected.glyphIndexes());
    EXPECT_EQ(run.positions(), expected.positions());
}

namespace {

QFont Body(int weight = 400, bool italic = false)
{
    QFont font(QStringLiteral("verdana"));
    font.setPixelSize(13);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(italic);
    return font;
}

} // namespace

// Widths summed from the words' glyphs are the ones QFontMetrics gives
// the text whole, through kerning pairs, runs of blanks, marks and other
// scripts of the word-wise range; texts Qt counts otherwise are left to be
// measured whole.
TEST(WordShaper, MeasuresTextsAsQtMetricsDo)
{
    const struct {
        int weight;
        bool italic;
        const wchar_t* text;
    } measured[] = {
        {400, false, L"harbour"},
        {400, false, L"AVAT To Ty Wa LT Yo, r. f; (x)"},
        {400, false, L"  two  blanks   and trailing  "},
        {400, false, L" "},
        {400, false, L"Tel.: 0123 45678 Gesch\u00e4ft 9-22 Uhr"},
        {400, false, L"\u00c5str\u00f6m \u00dcber e\u0301te\u0301 na\u00efve"},
        {800, false, L"Hauptstra\u00dfe 12 Gasthof Zum Adler"},
        {400, true, L"italic Wave AVAT"},
        {800, true, L"bold italic harbour track"},
    };
    for (const auto& c : measured) {
        const QFont font = Body(c.weight, c.italic);
        WordShaper shaper(font);
        int width = -1;
        ASSERT_TRUE(shaper.Width(c.text, width)) << QString::fromStdWString(c.text).toStdString();
        EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(QString::fromStdWString(c.text)))
            << QString::fromStdWString(c.text).toStdString();
        // Measured again from the kept words, and shaped alike.
        int again = -1;
        ASSERT_TRUE(shaper.Width(c.text, again));
        EXPECT_EQ(again, width);
    }
    // Words whose script Qt takes from another font are measured whole,
    // the others of the text still from their glyphs.
    {
        const QFont font = Body();
        WordShaper shaper(font);
        const std::wstring text = L"harbour \u0416\u0443\u043a \u03a9mega track";
        int width = -1;
        if (shaper.Width(text, width)) {
            EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(QString::fromStdWString(text)));
        }
        ASSERT_TRUE(shaper.Width(L"harbour track", width));
        EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(QStringLiteral("harbour track")));
    }
    const wchar_t* const whole[] = {
        L"",
        L"\u05e9\u05dc\u05d5\u05dd harbour",
        L"cut\u009chere",
        L"soft\u00adhyphen",
        L"tab\there",
        L"\u6771\u4eac",
    };
    WordShaper shaper(Body());
    for (const wchar_t* text : whole) {
        int width = -1;
        EXPECT_FALSE(shaper.Width(text, width)) << QString::fromStdWString(text).toStdString();
    }
}

// The words handed over before they are measured are shaped together: the
// lines of a tip cost one layout (which teaches the blank too) instead of
// one each, and come out as Qt lays them out. A word that cannot be split
// from the others is found by halving, not by a layout for every word.
TEST(WordShaper, ExpectedWordsAreShapedInOneLayout)
{
    const std::wstring lines[] = {L"Typ: Restaurant",   L"Tel.: 0123 45678", L"Ge\u00f6ffnet: 9-22 Uhr",
                                  L"H\u00f6he: 512 m",     L"Stra\u00dfe: B 27",   L"Ort: Musterdorf",
                                  L"PLZ: 12345",        L"Land: Deutschland", L"Kategorie: Gastst\u00e4tte"};
    const QFont font = Body();
    WordShaper shaper(font);
    for (const std::wstring& line : lines)
        shaper.Expect(line);
    EXPECT_EQ(shaper.Layouts(), 0u);
    for (const std::wstring& line : lines) {
        int width = -1;
        ASSERT_TRUE(shaper.Width(line, width));
        EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(QString::fromStdWString(line)));
    }
    EXPECT_EQ(shaper.Layouts(), 1u);
    for (const std::wstring& line : lines) {
        QGlyphRun run;
        ASSERT_TRUE(shaper.Shape(line, run));
        const QGlyphRun whole = Whole(line, font);
        EXPECT_EQ(run.glyphIndexes(), whole.glyphIndexes());
        EXPECT_EQ(run.positions(), whole.positions());
    }
    EXPECT_EQ(shaper.Layouts(), 1u);

    // 64 words, one of them holding a letter that Qt takes from another
    // font, so that it cannot be shaped with its neighbours.
    WordShaper halving(font);
    std::wstring text;
    for (int n = 0; n < 64; ++n) {
        text += L"w";
        text += std::to_wstring(n);
        text += n == 40 ? L"\u0370x " : L" ";
    }
    halving.Expect(text);
    int width = -1;
    (void)halving.Width(L"w1", width);
    EXPECT_LE(halving.Layouts(), 16u);
    EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(QStringLiteral("w1")));
    for (const wchar_t* word : {L"w0 w39", L"w41 w63"}) {
        ASSERT_TRUE(halving.Width(word, width)) << QString::fromWCharArray(word).toStdString();
        EXPECT_EQ(width, QFontMetrics(font).horizontalAdvance(QString::fromWCharArray(word)));
    }
    EXPECT_FALSE(halving.Width(L"w40\u0370x", width));
    EXPECT_LE(halving.Layouts(), 16u);
}
