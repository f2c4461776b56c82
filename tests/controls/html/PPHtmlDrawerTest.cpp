/*
 * Checks how a small HTML dialect is measured, laid out, drawn and searched for links. A drawer is
 * used in a fixed order: set the maximum width, measure a text, then draw it, as the drawing call
 * takes no text and works from what measuring prepared. A layout observer reports lines and pieces
 * during drawing and makes the drawer walk the full layout; without one it may repaint from what
 * it kept, and both ways must give the same pixels. Expected text widths come from Qt's own font
 * metrics on pictures of the same resolution.
 */
#include "controls/html/PPHtmlDrawer.h"

#include "geo/base/StringTable.h"
#include "platform/qt/DesktopUrl.h"
#include "support/WebAddressCases.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QStaticText>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

// A white picture of 96 dpi.
QImage Canvas(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32);
    image.fill(Qt::white);
    // 3780 dots per metre times 0.0254 is 96.01, that is 96 dpi; the pictures must agree in this
    // so that sizes in points come out alike on them.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    return image;
}

// The body font of the default style sheet (10 points at 96 dpi).
QFontMetrics BodyMetrics(const QImage& device, int weight = 400)
{
    QFont font(QStringLiteral("verdana"));
    // 10 points are 10 times 96 / 72 = 13.33 pixels, used as 13.
    font.setPixelSize(13);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return QFontMetrics(font, &device);
}

int Advance(const QImage& device, const std::wstring& text, int weight = 400)
{
    return BodyMetrics(device, weight).horizontalAdvance(QString::fromStdWString(text));
}

struct Line {
    int y = 0;
    std::wstring text; // pieces joined, a tab as one blank
};

// Measures and draws a text, recording the lines and pieces as drawn.
struct Laid {
    QSize size;
    QImage image;
    std::vector<Line> lines;
    std::vector<int> weights;  // of each piece
    std::vector<int> italics;
};

// Runs the full cycle on one text: measures on a one-pixel picture, then draws with an observer
// into a picture of the measured size. A maxWidth of 0 means no wrapping; a drawWidth of 0 or more
// replaces the measured width, which lets a test draw wider than it measured.
Laid Lay(CPPHtmlDrawer& drawer, const std::wstring& text, int maxWidth = 0, int drawWidth = -1)
{
    Laid laid;
    drawer.SetMaxWidth(maxWidth);
    QImage probe = Canvas(1, 1);
    {
        QPainter painter(&probe);
        laid.size = drawer.PrepareAndMeasure(painter, text);
    }
    const int width = drawWidth >= 0 ? drawWidth : laid.size.width();
    laid.image = Canvas(width, laid.size.height());
    std::vector<std::pair<int, std::wstring>> pieces;
    // Line numbers count from 0 and may come before their entry exists, so the vector grows on
    // demand here and below. The style is read inside the callback because it is the one in force
    // while that piece is handled.
    drawer.SetLayoutObserver({[&](int line, int y) {
                                  if (static_cast<std::size_t>(line) >= laid.lines.size())
                                      laid.lines.resize(static_cast<std::size_t>(line) + 1);
                                  laid.lines[static_cast<std::size_t>(line)].y = y;
                              },
                              [&](int line, const std::wstring& piece) {
                                  pieces.emplace_back(line, piece == L"\t" ? L" " : piece);
                                  laid.weights.push_back(drawer.CurrentStyle().weight);
                                  laid.italics.push_back(drawer.CurrentStyle().italic);
                              }});
    {
        QPainter painter(&laid.image);
        drawer.Draw(painter, QRect(0, 0, width, laid.size.height()));
    }
    // The callbacks refer to locals of this function, so they have to go before it returns.
    drawer.SetLayoutObserver({});
    for (const auto& [line, piece] : pieces) {
        if (static_cast<std::size_t>(line) >= laid.lines.size())
            laid.lines.resize(static_cast<std::size_t>(line) + 1);
        laid.lines[static_cast<std::size_t>(line)].text += piece;
    }
    return laid;
}

std::vector<std::wstring> Texts(const Laid& laid)
{
    std::vector<std::wstring> texts;
    for (const Line& line : laid.lines)
        texts.push_back(line.text);
    return texts;
}

bool Dark(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// The rightmost column with ink between rows top and bottom, -1 for none.
int RightmostInk(const QImage& image, int top, int bottom)
{
    // Going from the right, the first dark pixel settles the answer. Row bottom itself is not
    // looked at, and rows outside the picture are skipped.
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
            if (Dark(image.pixel(x, y)))
                return x;
        }
    }
    return -1;
}

} // namespace

TEST(HtmlDrawerMarkup, EntitiesEscapesAndUnknownTagsShowAsText)
{
    CPPHtmlDrawer drawer;
    // The first text is decoded twice: the amp entity leaves an lt entity, which then gives the
    // sign itself. A doubled opening sign shows once, a lone one at the end stays, and unknown
    // tags vanish with their attributes.
    const struct {
        const wchar_t* text;
        const wchar_t* shown;
    } cases[] = {
        {L"&amp;lt;", L"<"},
        {L"&lt;b&gt;x", L"<b>x"},
        {L"a<<b", L"a<b"},
        {L"a<", L"a<"},
        {L"a</table>b", L"ab"},
        {L"<H1>big?</H1>", L"big?"},
        {L"x<unknown attr=1>y", L"xy"},
    };
    for (const auto& c : cases) {
        const Laid laid = Lay(drawer, c.text);
        ASSERT_EQ(laid.lines.size(), 1u) << c.text;
        EXPECT_EQ(laid.lines[0].text, c.shown) << c.text;
    }
    // "&lt;b&gt;" is no bold tag.
    const Laid escaped = Lay(drawer, L"&lt;b&gt;x");
    for (const int weight : escaped.weights)
        EXPECT_EQ(weight, 400);
    // "<H1>" is not the tag "h1": the text keeps the body size.
    EXPECT_EQ(Lay(drawer, L"<H1>x</H1>").size.height(), Lay(drawer, L"x").size.height());
    EXPECT_GT(Lay(drawer, L"<h1>x</h1>").size.height(), Lay(drawer, L"x").size.height());
}

TEST(HtmlDrawerMarkup, StyleTagsNestAndUnmatchedClosingsAreIgnored)
{
    CPPHtmlDrawer drawer;
    // A nested bold goes one step further, 400 to 800 to 900, and each closing tag returns to the
    // style before its opening one.
    const Laid nested = Lay(drawer, L"<b>a<b>b</b>c</b>d");
    EXPECT_EQ(nested.weights, (std::vector<int>{800, 900, 800, 400}));

    // The bold closing inside italic is ignored; the italic closing restores
    // the style from before italic, which is still bold.
    const Laid crossed = Lay(drawer, L"<b>a<i>b</b>c</i>d");
    EXPECT_EQ(crossed.weights, (std::vector<int>{800, 800, 800, 800}));
    EXPECT_EQ(crossed.italics, (std::vector<int>{0, 1, 1, 0}));

    drawer.DefineStyleRule(L".cap", L"text-transform: capitalize");
    // Capitalising also lowers the remaining letters, so wORLD becomes World.
    EXPECT_EQ(Texts(Lay(drawer, L"<span class=cap>hello wORLD</span>")), (std::vector<std::wstring>{L"Hello World"}));
    // The start of the span counts as the start of a word, even right behind the x.
    EXPECT_EQ(Texts(Lay(drawer, L"x<span class=cap>yz</span>")), (std::vector<std::wstring>{L"xYz"}));
}

TEST(HtmlDrawerMarkup, LineBreaksAddLinesOfTheFontsHeight)
{
    CPPHtmlDrawer drawer;
    const QImage device = Canvas(1, 1);
    const int lineHeight = BodyMetrics(device).height();
    const int one = Lay(drawer, L"a").size.height();
    // The measured height is that of the lines plus one pixel.
    EXPECT_EQ(one, lineHeight + 1);
    // A single break at the end just closes the line; the second one adds an empty line. Line ends
    // in the text, CR LF here, behave in the same way.
    EXPECT_EQ(Lay(drawer, L"a<br>").size.height(), one);
    EXPECT_EQ(Lay(drawer, L"a<br><br>").size.height(), one + lineHeight);
    EXPECT_EQ(Lay(drawer, L"a\r\n\r\n").size.height(), one + lineHeight);

    // The count after the equals sign moves the next line down by three line heights, yet the
    // observer sees just two lines. Without the sign the number is ignored and one break remains.
    const Laid three = Lay(drawer, L"a<br=3>b");
    ASSERT_EQ(three.lines.size(), 2u);
    EXPECT_EQ(three.lines[1].y, 3 * lineHeight);
    const Laid blank = Lay(drawer, L"a<br 3>b");
    ASSERT_EQ(blank.lines.size(), 2u);
    EXPECT_EQ(blank.lines[1].y, lineHeight);
    // Counts are clamped: a huge one still ends in a sane size.
    EXPECT_EQ(Lay(drawer, L"a<br=999999999>b").size.height(), 1001 * lineHeight + 1);
}

TEST(HtmlDrawerLayout, WrapsOnlyAtAMaximumWidth)
{
    CPPHtmlDrawer drawer;
    const QImage device = Canvas(1, 1);
    const std::wstring text = L"one two three four five six seven eight nine ten";
    const Laid natural = Lay(drawer, text);
    EXPECT_EQ(natural.size, QSize(Advance(device, text) + 1, BodyMetrics(device).height() + 1));
    EXPECT_EQ(natural.lines.size(), 1u);

    // Exactly as wide as the first three words, so the line must be filled to the last pixel and
    // the blank behind them must not force an earlier break.
    const int width = Advance(device, L"one two three");
    const Laid wrapped = Lay(drawer, text, width);
    ASSERT_GE(wrapped.lines.size(), 3u);
    EXPECT_EQ(wrapped.lines[0].text, L"one two three");
    EXPECT_LE(wrapped.size.width(), width + 1);
    // Drawn wider than measured, the lines break at the same places.
    EXPECT_EQ(Texts(Lay(drawer, text, width, width + 200)), Texts(wrapped));

    // A first word wider than an empty line is cut after the last character
    // that fits; at least one character is placed on every line.
    const int cut = Advance(device, L"abcd") + 1;
    const Laid long_ = Lay(drawer, L"abcdefghij", cut);
    ASSERT_FALSE(long_.lines.empty());
    EXPECT_EQ(long_.lines[0].text, L"abcd");
    // Centred or right-aligned, the drawing pass cuts where measuring did.
    EXPECT_EQ(Texts(Lay(drawer, L"<center>abcdefghij</center>", cut)), Texts(long_));
    EXPECT_EQ(Texts(Lay(drawer, L"<right>" + text + L"</right>", width)), Texts(wrapped));
    const Laid narrow = Lay(drawer, L"abc", 1);
    EXPECT_EQ(Texts(narrow), (std::vector<std::wstring>{L"a", L"b", L"c"}));
}

TEST(HtmlDrawerLayout, TabsMoveToTheNextStops)
{
    CPPHtmlDrawer drawer;
    const struct {
        int x;
        int count;
        int to;
    } cases[] = {{40, 0, 64}, {40, 1, 64}, {40, 2, 96}, {64, 1, 96}, {64, 2, 128}, {64, 0, 96}};
    // Stops lie 32 pixels apart and a position on a stop moves on to the next one: from 40 one tab
    // leads to 64 and two to 96, from 64 one leads to 96. A count of 0 acts like 1.
    for (const auto& c : cases) {
        int x = c.x;
        drawer.AdvanceTab(x, c.count);
        EXPECT_EQ(x, c.to) << c.x << " " << c.count;
    }
    const QImage device = Canvas(1, 1);
    const Laid tabbed = Lay(drawer, L"a\tb<t=2>c");
    // The tab puts b at 32, and two stops from there lead past 64 to 96, where c starts; its width
    // and the extra pixel complete the total.
    EXPECT_EQ(tabbed.size.width(), 96 + Advance(device, L"c") + 1);
}

TEST(HtmlDrawerLayout, JustifiedLinesStretchOnlyWhenWrapped)
{
    CPPHtmlDrawer drawer;
    const QImage device = Canvas(1, 1);
    const std::wstring words = L"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor";
    // Five words fit with 10 pixels to spare, and justifying has to spread this rest over the
    // gaps.
    const int width = Advance(device, L"lorem ipsum dolor sit amet") + 10;
    const Laid laid = Lay(drawer, L"<justify>" + words + L"   <br>last</justify>", width);
    ASSERT_GE(laid.lines.size(), 3u);
    const int lineHeight = BodyMetrics(device).height();
    const int right = laid.image.width() - 1;
    // Leaves out the last two lines, the one ended by the break and the final one, since these are
    // not stretched.
    for (std::size_t i = 0; i + 2 < laid.lines.size(); ++i) {
        // Wrapped lines end at the right edge (the last glyph's bearing aside).
        EXPECT_GE(RightmostInk(laid.image, laid.lines[i].y, laid.lines[i].y + lineHeight), right - 4) << i;
    }
    // The line ended by the break keeps its natural spacing, its trailing
    // blanks neither drawn nor stretched; so does the paragraph's last line.
    const Line& broken = laid.lines[laid.lines.size() - 2];
    EXPECT_EQ(broken.text.back() == L' ', false);
    EXPECT_LT(RightmostInk(laid.image, broken.y, broken.y + lineHeight), Advance(device, broken.text) + 2);
    const Line& last = laid.lines.back();
    EXPECT_EQ(last.text, L"last");
    EXPECT_LT(RightmostInk(laid.image, last.y, last.y + lineHeight), Advance(device, L"last") + 2);
}

TEST(HtmlDrawerLayout, RuleInPercentDrawsAcrossThatShareOfTheRectangle)
{
    CPPHtmlDrawer drawer;
    drawer.SetMaxWidth(0);
    QImage probe = Canvas(1, 1);
    QSize size;
    {
        QPainter painter(&probe);
        size = drawer.PrepareAndMeasure(painter, std::wstring(L"<hr width=50% size=2 color=black>"));
    }
    // Without a maximum width a percentage has no width to refer to while measuring; the real
    // share is taken from the rectangle when drawing.
    EXPECT_EQ(size.width(), 3); // one pixel, plus half of that rounded up, plus 1
    EXPECT_EQ(size.height(), 2 + 8 + 1);
    QImage image = Canvas(200, size.height());
    {
        QPainter painter(&image);
        drawer.Draw(painter, QRect(0, 0, 200, size.height()));
    }
    // The height of 11 puts the two-pixel rule around row 5, so a column counts as inked if row 5
    // or row 4 is dark there.
    const int y = (size.height() - 1) / 2;
    int inked = 0;
    for (int x = 0; x < 200; ++x)
        inked += Dark(image.pixel(x, y)) || Dark(image.pixel(x, y - 1)) ? 1 : 0;
    EXPECT_EQ(inked, 100);
    EXPECT_TRUE(Dark(image.pixel(0, y)) || Dark(image.pixel(0, y - 1)));
    EXPECT_FALSE(Dark(image.pixel(100, y)) || Dark(image.pixel(100, y - 1)));
}

TEST(HtmlDrawerLinks, HoverClickAndOpenFollowTheAreas)
{
    CPPHtmlDrawer drawer;
    std::vector<QUrl> opened;
    // The opener is set outside the drawer; the former one is kept and put back at the end, as
    // this one refers to locals of the test.
    const UrlOpener previous = SetDesktopUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    std::vector<int> hovers;
    std::vector<std::wstring> messages;
    drawer.SetHoverNotify([&](int link) { hovers.push_back(link); });
    drawer.SetLinkMessage([&](const std::wstring& target) { messages.push_back(target); });

    Laid laid = Lay(drawer, L"<a href=\"https://example.org\">web</a> <a href=file:///bin/sh>file</a> "
                            L"<a msg=hello>msg</a> <a>none</a>");
    const auto areas = drawer.LinkAreas();
    ASSERT_EQ(areas.size(), 4u);
    const auto corner = [&](int i) { return QPoint(areas[static_cast<std::size_t>(i)].right, areas[static_cast<std::size_t>(i)].bottom); };

    drawer.ClickAt(corner(0)); // the border pixel belongs to the link
    drawer.ClickAt(corner(0));
    drawer.ClickAt(corner(1));
    drawer.ClickAt(corner(2));
    drawer.ClickAt(corner(3));
    // The web link was clicked twice and opened twice. The file link opened nothing, the msg link
    // went to the message callback instead, and the link without a target did nothing.
    EXPECT_EQ(opened, (std::vector<QUrl>{QUrl("https://example.org"), QUrl("https://example.org")}));
    EXPECT_EQ(messages, (std::vector<std::wstring>{L"hello"}));

    EXPECT_TRUE(drawer.SetLinkCursor(corner(0)));
    EXPECT_TRUE(drawer.SetLinkCursor(corner(0)));
    EXPECT_TRUE(drawer.SetLinkCursor(corner(2)));
    EXPECT_FALSE(drawer.SetLinkCursor(corner(3))); // no target: no hand
    EXPECT_FALSE(drawer.SetLinkCursor(QPoint(-5, -5)));
    EXPECT_FALSE(drawer.SetLinkCursor(QPoint(-6, -5)));
    // Notices come on changes: a second query over the same link is silent. Link 3 is reported
    // although it shows no hand, and -2 tells that no link is under the pointer, once for both
    // outside points.
    EXPECT_EQ(hovers, (std::vector<int>{0, 2, 3, -2}));

    // Repaints record the areas anew instead of adding to them.
    for (int i = 0; i < 100; ++i) {
        QPainter painter(&laid.image);
        drawer.Draw(painter, QRect(QPoint(0, 0), laid.size));
    }
    EXPECT_EQ(drawer.LinkAreas().size(), 4u);
    SetDesktopUrlOpener(previous);
}

TEST(HtmlDrawerLinks, TargetsOpenAsForEveryOtherLinkUser)
{
    std::vector<QUrl> opened;
    const UrlOpener previous = SetDesktopUrlOpener([&](const QUrl& url) {
        opened.push_back(url);
        return true;
    });
    // Each entry pairs an address with whether it is to be opened, and the list is emptied before
    // each call so that the count belongs to this address.
    for (const auto& [address, opens] : kWebAddressCases) {
        opened.clear();
        CPPHtmlDrawer::OpenLinkTarget(address);
        EXPECT_EQ(opened.size(), opens ? 1u : 0u) << std::wstring(address).c_str();
    }
    SetDesktopUrlOpener(previous);
}

TEST(HtmlDrawerResources, StringsAnimationsAndShadow)
{
    CPPHtmlDrawer drawer;
    EXPECT_EQ(drawer.ImageShadowColour(), 0x808080u);
    drawer.SetImageShadow(1, 1, 250, 0, 3, 3);
    EXPECT_EQ(drawer.ImageShadowColour(), 0u);

    drawer.Animations().push_back({0, 3, 0, 2});
    std::vector<int> frames;
    // The frame changes at every second step, 2, 4 and 6, and returns to 0 after frame 2.
    for (int i = 0; i < 6; ++i) {
        drawer.StepAnimations();
        frames.push_back(drawer.Animations()[0].frame);
    }
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 2, 2, 0}));

    const std::wstring text = CPPHtmlDrawer::LoadResourceString(IDS_OPEN_FILE);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(Texts(Lay(drawer, L"<string idres=" + std::to_wstring(IDS_OPEN_FILE) + L">")),
              (std::vector<std::wstring>{text}));
    EXPECT_EQ(CPPHtmlDrawer::LoadResourceString(0), L"");
}

TEST(HtmlDrawerTables, ScannersFindTheMatchingEnds)
{
    const std::wstring table = L"<table><tr><td>a<table><tr><td>x</td></tr></table></td><td colspan=2>b</td></tr>"
                               L"<tr><td>c</td></tr></table>";
    // Searching from the outer table must pass the inner closing tag, so the last one in the text
    // is expected, and the position is that of its opening sign.
    EXPECT_EQ(CPPHtmlDrawer::FindTableEnd(table, 0), table.rfind(L"</table"));
    const std::size_t cell = table.find(L"<td");
    // No two cell ends stand side by side in this text, so the condition holds and the expected
    // place is the outer cell's end, beyond the inner table's cell and row.
    EXPECT_EQ(CPPHtmlDrawer::SkipTableCell(table, cell), table.find(L"</td></td>") == std::wstring::npos
                                                             ? table.find(L"</td><td colspan")
                                                             : 0u);
    const std::size_t row = table.find(L"<tr");
    // The inner row end is followed by the table's end, so this longer pattern matches the outer
    // row alone.
    EXPECT_EQ(CPPHtmlDrawer::SkipTableRow(table, row), table.find(L"</tr><tr><td>c"));
    // A row without an end stops at the text's end.
    EXPECT_EQ(CPPHtmlDrawer::SkipTableRow(L"<tr><td>x", 0), 9u);
    CPPHtmlDrawer drawer;
    // The first row has one plain cell and one spanning 2, which makes 3 columns; there are 2
    // rows, and the inner table adds nothing.
    EXPECT_EQ(drawer.MeasureTableGrid(table), QSize(3, 2));
}

namespace {

// Draws the measured text into a new picture of the rectangle's size.
QImage Painted(CPPHtmlDrawer& drawer, const QRect& rect)
{
    // Starts at the origin and reaches to the rectangle's last pixel, so an offset rectangle fits
    // with its margin, and stray drawing there would show in a comparison.
    QImage image = Canvas(rect.right() + 1, rect.bottom() + 1);
    QPainter painter(&image);
    drawer.Draw(painter, rect);
    return image;
}

// The same through the full layout walk: a layout observer always gets one.
QImage Walked(CPPHtmlDrawer& drawer, const QRect& rect)
{
    // Empty callbacks are enough to make the drawer walk. They are removed afterwards so that
    // later drawings are not forced to do so.
    drawer.SetLayoutObserver({[](int, int) {}, [](int, const std::wstring&) {}});
    QImage image = Painted(drawer, rect);
    drawer.SetLayoutObserver({});
    return image;
}

bool SameAreas(const std::vector<CPPHtmlDrawer::LinkArea>& a, const std::vector<CPPHtmlDrawer::LinkArea>& b)
{
    // With both ends given, lists of different length are unequal as well.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
        return x.left == y.left && x.top == y.top && x.right == y.right && x.bottom == y.bottom &&
               x.kind == y.kind && x.number == y.number && x.target == y.target;
    });
}

bool CanRepaint(CPPHtmlDrawer& drawer, const QRect& rect)
{
    QImage image = Canvas(rect.right() + 1, rect.bottom() + 1);
    QPainter painter(&image);
    return drawer.CanRepaint(painter, rect);
}

QSize Measure(CPPHtmlDrawer& drawer, const std::wstring& text, int maxWidth)
{
    drawer.SetMaxWidth(maxWidth);
    QImage probe = Canvas(1, 1);
    QPainter painter(&probe);
    return drawer.PrepareAndMeasure(painter, text);
}

const std::wstring kLinks = L"<a href=\"https://example.org\">web</a> and <a msg=hello>msg</a>";

} // namespace

TEST(HtmlDrawerRepaint, RepaintsPixelForPixelWhatTheWalkDraws)
{
    const struct {
        const wchar_t* text;
        int maxWidth;
    } cases[] = {
        {L"&amp;lt; &lt;b&gt;x a<<b <H1>big?</H1> x<unknown attr=1>y a<", 0},
        {L"<b>bold <b>bolder <i>both</b> italic</i> plain <u>under</u> <s>out</s>", 0},
        {L"one<br>two<br=3>three<br 3>four<br><br>", 0},
        {L"a<t>b<t=2>c<t>d\tend", 0},
        {L"<justify>lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor   <br>last</justify>",
         180},
        {L"<center>centred words wrapping here and there</center><right>to the right edge</right>", 120},
        {L"<hr width=50% size=2 color=black>text<hr size=3 width=40>", 0},
        {L"<font color=red bkgnd=yellow size=+2 face=courier>coloured on yellow</font> <font style=\"overline\">"
         L"over</font> <b><font style=\"overline\">bold over</font></b>",
         0},
        {L"<span class=x style=\"text-transform: capitalize\">hello wORLD</span> <string idres=1>", 0},
        {L"averyveryverylongwordthatcannotfitanywhere and more words after it", 60},
        {kLinks.c_str(), 0},
    };
    for (const auto& c : cases) {
        CPPHtmlDrawer drawer;
        const QSize size = Measure(drawer, c.text, c.maxWidth);
        // Offset from the origin and 40 pixels wider than measured, so that placement, alignment
        // and the percentage rule are tested against the drawing rectangle.
        const QRect rect(3, 2, size.width() + 40, size.height());
        // The first drawing fills the kept state, which the second may then use. Link areas are
        // compared too, because a repaint must leave them as they were for clicks and hovering.
        const QImage first = Painted(drawer, rect);
        const auto firstAreas = drawer.LinkAreas();
        ASSERT_TRUE(CanRepaint(drawer, rect)) << c.text;
        const QImage again = Painted(drawer, rect);
        EXPECT_TRUE(again == first) << c.text;
        EXPECT_TRUE(SameAreas(drawer.LinkAreas(), firstAreas)) << c.text;
        EXPECT_TRUE(Walked(drawer, rect) == again) << c.text;
    }
}

// Texts are drawn word by word from the glyphs of words met before; the
// picture must be the one Qt draws for the text laid out whole, through
// kerning, blanks under an underline, letters with marks, and the scripts
// and fallback fonts that are laid out whole. One drawer draws them all,
// so later texts reuse the words of earlier ones.
TEST(HtmlDrawerText, DrawsEveryTextAsQtLaysItOutWhole)
{
    // The values index the table of opening tags below, so both must keep the same order.
    enum Style { Plain, BoldItalic, Underline, StrikeOut };
    const struct {
        Style style;
        const wchar_t* text;
    } cases[] = {
        {Plain, L"harbour track harbour"},
        {Plain, L"track harbour, AVAT To Ty Wa LT Yo"},
        {Underline, L"two  blanks under a line"},
        {StrikeOut, L"struck harbour"},
        {BoldItalic, L"bold harbour Wave"},
        {Plain, L"\u00c5str\u00f6m \u00dcber \u03a9mega \u0416\u0443\u043a"},
        {Plain, L"office\u00a0affair fi e\u0301te\u0301 \u00e9t\u00e9"},
        {Plain, L"\u05e9\u05dc\u05d5\u05dd harbour \u05e2\u05d5\u05dc\u05dd"},
        {Plain, L"\u6771\u4eac harbour \u30bf\u30ef\u30fc"},
        {Underline, L"harbour track harbour"},
    };
    CPPHtmlDrawer drawer;
    for (const auto& c : cases) {
        static const wchar_t* const open[] = {L"", L"<b><i>", L"<u>", L"<s>"};
        const Laid laid = Lay(drawer, std::wstring(open[c.style]) + c.text);
        QFont font(QStringLiteral("verdana"));
        font.setPixelSize(13);
        font.setWeight(static_cast<QFont::Weight>(c.style == BoldItalic ? 800 : 400));
        font.setItalic(c.style == BoldItalic);
        font.setUnderline(c.style == Underline);
        font.setStrikeOut(c.style == StrikeOut);
        QStaticText whole(QString::fromStdWString(c.text));
        // Otherwise Qt would guess whether the text is rich text.
        whole.setTextFormat(Qt::PlainText);
        QImage expected = Canvas(laid.image.width(), laid.image.height());
        {
            QPainter painter(&expected);
            // The pictures are compared pixel for pixel, so smoothing, font and pen have to match
            // the drawer's.
            painter.setRenderHint(QPainter::TextAntialiasing, true);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawStaticText(QPoint(0, 0), whole);
        }
        EXPECT_TRUE(laid.image == expected) << QString::fromStdWString(c.text).toStdString();
    }
}

// The measuring pass shapes the words it measures, one layout for each
// font of a tip's lines, and the drawing pass draws them from those glyphs
// without laying out any text again; the lines keep the widths Qt's
// metrics give them whole, and so does a line wrapped at a width.
TEST(HtmlDrawerText, MeasuringShapesTheWordsTheDrawingDraws)
{
    const std::wstring lines[] = {L"Typ: Restaurant", L"Tel.: 0123 45678", L"Ge\u00f6ffnet: 9-22 Uhr",
                                  L"H\u00f6he: 512 m", L"Ort: Musterdorf"};
    std::wstring tip = L"<b>Hauptstra\u00dfe 12 Gasthof Zum Adler</b>";
    for (const std::wstring& line : lines)
        tip += L"\n" + line;
    CPPHtmlDrawer drawer;
    const QSize size = Measure(drawer, tip, 0);
    // One layout for the bold first line and one shared by the five plain ones.
    EXPECT_EQ(drawer.ShapingLayouts(), 2u);
    const QImage device = Canvas(1, 1);
    ASSERT_GE(drawer.Lines().size(), 6u);
    EXPECT_EQ(drawer.Lines()[0].width, Advance(device, L"Hauptstra\u00dfe 12 Gasthof Zum Adler", 800));
    for (std::size_t i = 0; i < std::size(lines); ++i)
        EXPECT_EQ(drawer.Lines()[i + 1].width, Advance(device, lines[i])) << i;
    const QImage drawn = Painted(drawer, QRect(QPoint(0, 0), size));
    // Still 2: drawing added no layout.
    EXPECT_EQ(drawer.ShapingLayouts(), 2u);
    EXPECT_TRUE(Walked(drawer, QRect(QPoint(0, 0), size)) == drawn);

    CPPHtmlDrawer wrapping;
    const Laid wrapped = Lay(wrapping, L"harbour track summit hut lake bridge ferry valley", 100);
    ASSERT_GE(wrapped.lines.size(), 2u);
    for (const Line& line : wrapped.lines) {
        // Blanks at a break may hang over the width, so they are cut off before comparing.
        std::wstring trimmed = line.text;
        while (!trimmed.empty() && trimmed.back() == L' ')
            trimmed.pop_back();
        EXPECT_LE(Advance(device, trimmed), 100) << QString::fromStdWString(line.text).toStdString();
    }
}

TEST(HtmlDrawerRepaint, AnyChangeDropsWhatWasKept)
{
    const std::wstring text = L"<b>name</b> " + kLinks + L" <font color=green>green</font>";
    const QRect rect(0, 0, 400, 40);
    // Each entry changes one thing after a drawing was kept. The rectangle is passed by reference
    // because one case moves it instead of changing the drawer.
    const struct {
        const char* change;
        std::function<void(CPPHtmlDrawer&, QRect&)> apply;
    } cases[] = {
        {"another rectangle", [](CPPHtmlDrawer&, QRect& r) { r.translate(7, 3); }},
        {"a hovered link",
         [](CPPHtmlDrawer& d, QRect&) {
             const auto& area = d.LinkAreas().at(0);
             d.SetLinkCursor(QPoint(area.left, area.top));
         }},
        {"a style rule", [](CPPHtmlDrawer& d, QRect&) { d.DefineStyleRule(L"body", L"color: blue"); }},
        {"a colour name", [](CPPHtmlDrawer& d, QRect&) { d.DefineColourName(L"green", 0x0000FF); }},
        {"colours off", [](CPPHtmlDrawer& d, QRect&) { d.EnableColours(0); }},
        {"a style sheet", [](CPPHtmlDrawer& d, QRect&) { d.LoadStyleSheet(std::wstring(L"body {color: red}")); }},
        {"a new text",
         [](CPPHtmlDrawer& d, QRect&) {
             Measure(d, L"<i>other</i> text", 0);
         }},
    };
    for (const auto& c : cases) {
        CPPHtmlDrawer drawer;
        // Gives the hovered link a look of its own, which the comparison of pictures needs.
        drawer.DefineStyleRule(L"a:hover", L"color: red; text-decoration: underline");
        Measure(drawer, text, 0);
        QRect r = rect;
        const QImage before = Painted(drawer, r);
        ASSERT_TRUE(CanRepaint(drawer, r)) << c.change;
        c.apply(drawer, r);
        // The kept drawing must be dropped at once, not at the next drawing; the new picture must
        // then differ from the old one and equal a full walk.
        EXPECT_FALSE(CanRepaint(drawer, r)) << c.change;
        const QImage after = Painted(drawer, r);
        EXPECT_FALSE(after == before) << c.change << ": the change shows";
        EXPECT_TRUE(Walked(drawer, r) == after) << c.change;
    }
}

TEST(HtmlDrawerRepaint, TablesAndImagesAreDrawnByTheWalkEveryTime)
{
    for (const wchar_t* text : {L"before<table border=1><tr><td>cell</td></tr></table>after",
                                L"x<bmp idres=1 width=8 height=8>y"}) {
        CPPHtmlDrawer drawer;
        const QSize size = Measure(drawer, text, 0);
        const QRect rect(QPoint(0, 0), size);
        const QImage first = Painted(drawer, rect);
        // Nothing can be repainted for such texts even after a drawing, yet a second drawing gives
        // the same picture.
        EXPECT_FALSE(CanRepaint(drawer, rect)) << text;
        EXPECT_TRUE(Painted(drawer, rect) == first) << text;
    }
}
