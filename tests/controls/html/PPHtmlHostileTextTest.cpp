// Tip texts come from map files, so their markup can be anything: however
// deep its tags nest or however its tables are cut, measuring and drawing
// take work linear in the text's length and still show its text. The work
// is counted, not timed: the styles saved at once and the characters and
// tags the table scanners look at.
#include "controls/html/PPHtmlDrawer.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <string>

namespace {

std::wstring Repeat(const std::wstring& piece, int count)
{
    std::wstring text;
    text.reserve(piece.size() * static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

struct HostileText {
    const char* name;
    std::wstring text;
    int maxWidth; // 0: no wrapping
};

} // namespace

TEST(HtmlDrawerHostileTexts, LayoutWorkIsLinearAndTheTextStillShows)
{
    const HostileText cases[] = {
        {"nested unclosed style tags", Repeat(L"<b><i><font size=7 color=#zz>", 20000) + L"end", 0},
        {"unclosed rows", L"<table>" + Repeat(L"<tr><td>x", 2000) + L"end", 0},
        {"2,000 rows", L"<table><tr><td>end</td></tr>" + Repeat(L"<tr><td>x</td></tr>", 2000) + L"</table>", 400},
        {"10,000 nested tables",
         Repeat(L"<table><tr><td>", 10000) + L"end" + Repeat(L"</td></tr></table>", 10000), 0},
        {"unclosed nested tables", Repeat(L"<table><tr><td>x", 2000) + L"end", 400},
        {"table strip without wrapping", L"<table><tr>" + Repeat(L"<td>x</td>", 999) + L"<td>end</td></tr></table>", 0},
    };
    // Each level of nested tables indexes the text of its table, rows and
    // cells once and looks up each tag a few times; reading a row or cell
    // without its end again for each one goes far past this.
    constexpr std::size_t kStepsPerCharacter = 8 * (CPPHtmlDrawer::kMaxTableDepth + 1);
    for (const HostileText& c : cases) {
        SCOPED_TRACE(c.name);
        CPPHtmlDrawer drawer;
        drawer.SetMaxWidth(c.maxWidth);
        QImage probe = Canvas(1, 1);
        QSize size;
        {
            QPainter painter(&probe);
            size = drawer.PrepareAndMeasure(painter, c.text);
        }
        EXPECT_GT(size.width(), 1);
        EXPECT_GT(size.height(), 1);
        EXPECT_LE(drawer.DeepestStyleDepth(), CPPHtmlMarkup::kMaxStyleDepth);
        EXPECT_LE(drawer.TableScanSteps(), kStepsPerCharacter * c.text.size());

        bool endShown = false;
        CPPHtmlDrawer::LayoutObserver observer;
        observer.piece = [&](int, const std::wstring& piece) { endShown = endShown || piece.ends_with(L"end"); };
        drawer.SetLayoutObserver(observer);
        QImage window = Canvas(400, 300);
        {
            QPainter painter(&window);
            drawer.Draw(painter, QRect(QPoint(0, 0), size));
        }
        EXPECT_TRUE(endShown);
        EXPECT_LE(drawer.DeepestStyleDepth(), CPPHtmlMarkup::kMaxStyleDepth);
        EXPECT_LE(drawer.TableScanSteps(), kStepsPerCharacter * c.text.size());
    }
}
