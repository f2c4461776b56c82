#include "controls/html/WordShaper.h"

#include <QFont>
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
