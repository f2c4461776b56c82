/*
 * Checks the markup class that turns HTML-like tip text into text runs, tags and styles.
 * PrepareText first decodes entities and line breaks, then ReadTextRun cuts the result into runs
 * and tag bodies, which SplitTagBody and LookUpTag resolve to a code and a style name. Style rules
 * change an HtmlStyle, and PushOrPopStyle saves and restores the current one around nested tags. A
 * subclass with fixed font and screen measures makes the expected pixel values independent of a
 * real display.
 */
#include "controls/core/PPHtmlMarkup.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A device of 96 dpi whose selected font is 20 pixels high with an "x" of 9.
class Markup : public CPPHtmlMarkup {
public:
    int selectedHeight = 20;

protected:
    // With 96 dpi a point is 96 / 72 pixels, so 10pt gives 13.33, cut to 13.
    int LogPixelsY() const override { return 96; }
    int SelectedFontHeight() const override { return selectedHeight; }
    int SelectedXHeight() const override { return 9; }
};

// The style is taken by value, so each expectation starts from the same base and not from the
// result of the previous one.
HtmlStyle Applied(Markup& markup, const std::wstring& rule, HtmlStyle style = {})
{
    markup.ApplyStyleText(rule, style);
    return style;
}

// Every text run and tag of a text in one walk, "[tag]" for tags.
std::wstring Walk(const std::wstring& text, CPPHtmlMarkup::TagScan& scan)
{
    std::wstring out;
    std::size_t p = 0;
    while (p < text.size()) {
        // A fresh body in each round keeps a run without a tag from repeating the last one.
        // ReadTextRun moves p past the run and the tag after it, which is what ends the loop.
        std::wstring body;
        out += CPPHtmlMarkup::ReadTextRun(text, p, body, scan);
        if (!body.empty())
            out += L"[" + body + L"]";
    }
    return out;
}

// Each walk gets its own TagScan, because the scan remembers what it learnt about one particular
// text.
std::wstring Walk(const std::wstring& text)
{
    CPPHtmlMarkup::TagScan scan;
    return Walk(text, scan);
}

// The same of a prepared text.
std::wstring Scan(Markup& markup, const std::wstring& text)
{
    return Walk(markup.PrepareText(text));
}

} // namespace

TEST(HtmlStyleValues, RuleValuesGiveThePixelsAndColoursOfTheTable)
{
    Markup m;
    HtmlStyle base;
    // The percentage is taken of this height: 150 % of 16 is 24.
    base.fontHeight = 16;
    EXPECT_EQ(Applied(m, L"font-size: 10pt", base).fontHeight, 13);
    EXPECT_EQ(Applied(m, L"font-size: 150%", base).fontHeight, 24);
    EXPECT_EQ(Applied(m, L"font-size: 3", base).fontHeight, 12);
    EXPECT_EQ(Applied(m, L"font-size: 9", base).fontHeight, 9);
    // A sign does not make the size relative to the base of 16: +2 and -2 give the same 10.
    EXPECT_EQ(Applied(m, L"font-size: +2", base).fontHeight, 10);
    EXPECT_EQ(Applied(m, L"font-size: -2", base).fontHeight, 10);
    EXPECT_EQ(Applied(m, L"font-size: 2in", base).fontHeight, 192);
    // 2 * 96 / 2.54 is 75.59, cut to 75, while 2pc is 24 points or 32 pixels. An ex is the 9
    // pixels of SelectedXHeight.
    EXPECT_EQ(Applied(m, L"font-size: 2cm", base).fontHeight, 75);
    EXPECT_EQ(Applied(m, L"font-size: 2pc", base).fontHeight, 32);
    EXPECT_EQ(Applied(m, L"font-size: 2ex", base).fontHeight, 18);
    EXPECT_EQ(Applied(m, L"font-size: 0x10", base).fontHeight, 16);
    // Both ends are limited: a huge number stops at kMaxFontHeight, and zero is raised to 1.
    EXPECT_EQ(Applied(m, L"font-size: 99999999999pt", base).fontHeight, CPPHtmlMarkup::kMaxFontHeight);
    EXPECT_EQ(Applied(m, L"font-size: 0px", base).fontHeight, 1);
    EXPECT_EQ(Applied(m, L"margin: +2").cellPadding, 2);
    EXPECT_EQ(Applied(m, L"margin: -2").cellPadding, 2);
    EXPECT_EQ(Applied(m, L"margin: 1.5em").cellPadding, 20);
    // The names cross over here: padding sets cellSpacing, and margin sets cellPadding.
    EXPECT_EQ(Applied(m, L"padding: 5px").cellSpacing, 5);
    EXPECT_EQ(Applied(m, L"padding: 5px").cellPadding, 2);

    // Green is the start colour so that a rejected value can be told from one that was read as
    // black or red.
    HtmlStyle green;
    green.textColour = 0x00FF00;
    // A COLORREF holds red in its lowest byte, so #ff0000 becomes 0x0000FF. The plain number
    // 16711680 below is taken as a COLORREF without swapping and is therefore blue.
    EXPECT_EQ(Applied(m, L"color: #ff0000", green).textColour, 0x0000FFu);
    EXPECT_EQ(Applied(m, L"color: red", green).textColour, 0x0000FFu);
    EXPECT_EQ(Applied(m, L"color: RED", green).textColour, 0x0000FFu);
    // The short three-digit form is not understood and leaves the colour as it was, just like an
    // unknown name.
    EXPECT_EQ(Applied(m, L"color: #f00", green).textColour, 0x00FF00u);
    EXPECT_EQ(Applied(m, L"color: 16711680", green).textColour, 0xFF0000u);
    EXPECT_EQ(Applied(m, L"color: nosuchname", green).textColour, 0x00FF00u);
    EXPECT_EQ(Applied(m, L"color: lightgrey", green).textColour, 0xD3D3D3u);
    EXPECT_EQ(Applied(m, L"color: lightgray", green).textColour, 0x00FF00u);
    EXPECT_EQ(Applied(m, L"color: brown", green).textColour, 0x2A2AA5u);

    const HtmlStyle yellow = Applied(m, L"background-color: yellow");
    // Mode 2 is OPAQUE and 1 is TRANSPARENT, as SetBkMode takes them.
    EXPECT_EQ(yellow.backgroundMode, 2);
    EXPECT_EQ(yellow.backgroundColour, 0x00FFFFu);
    EXPECT_EQ(Applied(m, L"background-color: transparent", yellow).backgroundMode, 1);

    HtmlStyle centred;
    centred.horizontalAlign = 1;
    // An unknown alignment keeps the one already set.
    EXPECT_EQ(Applied(m, L"text-align: justify", centred).horizontalAlign, 1);
    EXPECT_EQ(Applied(m, L"text-align: right", centred).horizontalAlign, 2);

    // A style without a width brings a border of 1 pixel; an explicit width of 0 takes the style
    // away again.
    const HtmlStyle dotted = Applied(m, L"border-style: dotted");
    EXPECT_EQ(dotted.borderStyle, 3);
    EXPECT_EQ(dotted.borderWidth, 1);
    EXPECT_EQ(Applied(m, L"border-style: dotted; border-width: 0").borderStyle, 0);
    EXPECT_EQ(Applied(m, L"font-weight: heavy").weight, 0);
    EXPECT_EQ(Applied(m, L"font-weight: 600").weight, 600);
    EXPECT_EQ(Applied(m, L"font-weight: bolder").weight, 900);
    // A name without its colon gives an empty value, and the scan goes on.
    const HtmlStyle noColon = Applied(m, L"font-style italic; color: blue", HtmlStyle{});
    EXPECT_EQ(noColon.italic, 0);
    EXPECT_EQ(noColon.textColour, 0xFF0000u);
    // The quotes are removed and the name is lower-cased. A long name is cut to 31 characters, the
    // room a LOGFONT has before its terminating zero.
    EXPECT_EQ(Applied(m, L"font-family: \"DejaVu Sans\"").faceName, L"dejavu sans");
    EXPECT_EQ(Applied(m, L"font-family: " + std::wstring(80, L'a')).faceName.size(), 31u);
    const HtmlStyle decorated = Applied(m, L"text-decoration: underline, overline line-through");
    // Each flag is 0 or 1, so the sum of 3 proves all three, whether a comma or only a blank
    // separates them.
    EXPECT_EQ(decorated.underline + decorated.overline + decorated.strikeOut, 3);
    EXPECT_EQ(Applied(m, L"text-decoration: underline none").underline, 0);
}

TEST(HtmlStyleValues, ColoursCanBeSwitchedToOneGrey)
{
    Markup m;
    // While colours are off, known and unknown names alike give this colour, and a background rule
    // leaves the background transparent. Turning them on again brings back the caller's default
    // for unknown names.
    m.SetDisabledColour(0x123456);
    m.EnableColours(0);
    EXPECT_EQ(Applied(m, L"color: red").textColour, 0x123456u);
    EXPECT_EQ(m.ColourFromName(L"nosuchname", 1), 0x123456u);
    EXPECT_EQ(Applied(m, L"background-color: red").backgroundMode, 1);
    m.EnableColours(1);
    EXPECT_EQ(m.ColourFromName(L"nosuchname", 1), 1u);
}

TEST(HtmlStyleValues, SystemColoursComeFromTheGivenPalette)
{
    // Every entry gets a different grey, so the colour returned shows which index was read. The
    // indices are those of GetSysColor: 24 for the tooltip background, 16 for the button shadow,
    // which also serves as the disabled colour.
    std::vector<COLORREF> palette(29);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<COLORREF>(0x010101 * i);
    CPPHtmlMarkup m(palette);
    EXPECT_EQ(m.ColourFromName(L"infobackground", 0), palette[24]);
    EXPECT_EQ(m.ColourFromName(L"threedshadow", 0), palette[16]);
    EXPECT_EQ(m.DisabledColour(), palette[16]);
}

TEST(HtmlMarkupScanner, EntitiesEscapesAndTagsAreCutAsTheLayoutReadsThem)
{
    // Brackets in the expected runs mark real tags. A decoded &lt;b&gt; must therefore come out as
    // the text <b>, not as [b], while a doubled "<" stands for one literal "<". In "a<b" the "<"
    // has no end and is dropped, but a "<" at the very end stays.
    Markup m;
    const struct {
        const wchar_t* text;
        const wchar_t* runs;
    } cases[] = {
        {L"&amp;lt;", L"<"},
        {L"&lt;b&gt;", L"<b>"},
        {L"a<<b", L"a<b"},
        {L"a<", L"a<"},
        {L"a<b>c</b>", L"a[b]c[/b]"},
        {L"a<>b", L"a>b"},
        {L"x&nbsp;&copy;&trade;", L"x \u00A9\u2122"},
        {L"one\r\ntwo\tthree", L"one[br]two[t]three"},
        {L"&amp;\r\n\t&lt;\n", L"&[br][t]<[br]"},
        {L"\ra\rb\r", L"ab"},
        {L"\n\n", L"[br][br]"},
        {L"", L""},
        {L"a<b", L"ab"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Scan(m, c.text), c.runs) << c.text;
    // With the markup off, line breaks and tabs vanish instead of turning into br and t tags;
    // entities are still decoded.
    m.SetLineBreakMarkup(0);
    EXPECT_EQ(Scan(m, L"one\r\ntwo\tthree"), L"onetwothree");
    EXPECT_EQ(Scan(m, L"\t&lt;\r\n&amp;"), L"<&");
}

TEST(HtmlMarkupScanner, TagsSplitAndLookUpExactly)
{
    Markup m;
    const struct {
        const wchar_t* body;
        const wchar_t* name;
        const wchar_t* attributes;
        int code;
        const wchar_t* style;
        bool closing;
    } cases[] = {
        {L"b", L"b", L"", 1, L"bold", false},
        {L"/b", L"/b", L"", 1, L"bold", true},
        {L"B", L"B", L"", 0, L"", false},
        {L"br=3", L"br", L"=3", 7, L"", false},
        {L"br 3", L"br", L"3", 7, L"", false},
        {L"td   colspan=2", L"td", L"colspan=2", 0, L"", false},
        {L"bottom", L"bottom", L"", 16, L"vcenter", false},
        {L"a href=x", L"a", L"href=x", 23, L"link", false},
        {L"h1", L"h1", L"", 21, L"h1", false},
        {L"\n", L"\n", L"", 7, L"", false},
    };
    for (const auto& c : cases) {
        // SplitTagBody works in place: it cuts the string down to the name and returns the rest.
        // Blanks between the two are dropped, but an equals sign stays, so "br=3" gives "=3" and
        // "br 3" gives "3".
        std::wstring name = c.body;
        EXPECT_EQ(CPPHtmlMarkup::SplitTagBody(name), c.attributes) << c.body;
        EXPECT_EQ(name, c.name);
        // The old value shows that an unknown tag clears the style. Names are compared with case,
        // so "B" is unknown, and "/b" has the code of "b" with closing set.
        std::wstring style = L"old";
        bool closing = false;
        EXPECT_EQ(m.LookUpTag(name, style, closing), c.code) << c.body;
        EXPECT_EQ(style, c.style);
        EXPECT_EQ(closing, c.closing);
    }
    std::size_t p = 0;
    // The doubled "<" at the start is an escaped character and no tag, so the search goes on to
    // the one at index 8.
    EXPECT_TRUE(CPPHtmlMarkup::FindTagStart(L"<<table <table>", p, L"table"));
    EXPECT_EQ(p, 8u);
    // The assignment resets p and passes it by reference in one go; after a failed search it
    // stands at the end of the text.
    EXPECT_FALSE(CPPHtmlMarkup::FindTagStart(L"<<table", p = 0, L"table"));
    EXPECT_EQ(p, 7u);
}

// A string rewritten in place keeps its buffer and its length: what a walk
// over the old text learnt about its tags must not carry over to the new one.
TEST(HtmlMarkupScanner, ATextRewrittenInPlaceIsReadAfresh)
{
    const struct {
        const wchar_t* first;
        const wchar_t* second;
        const wchar_t* runs; // of the second
    } cases[] = {
        {L"<font size=9>ab", L"<b>cdefghijklmn", L"[b]cdefghijklmn"}, // no ">" from the old text
        {L"<b>cdefghijklmn", L"<font size=9>ab", L"[font size=9]ab"}, // the attributes kept
        {L"<bcdefghijklmno", L"<font size=9>ab", L"[font size=9]ab"}, // a tag, though the old had no ">"
    };
    for (const auto& c : cases) {
        std::wstring text = c.first;
        const wchar_t* const buffer = text.data();
        Walk(text);
        // All texts are 15 characters long, so the copy fills the string exactly without
        // reallocating. The check of the buffer below confirms that, since the case would prove
        // nothing with a new address.
        std::copy_n(c.second, text.size(), text.begin());
        ASSERT_EQ(text.data(), buffer);
        EXPECT_EQ(Walk(text), c.runs) << c.first << L" then " << c.second;
    }
}

// A tip text of nothing but "<a" has a tag start at every other character
// and no ">": the walk looks at each character once, not once per "<".
TEST(HtmlMarkupScanner, TagStartsWithoutAnEndAreWalkedInLinearWork)
{
    std::wstring text;
    for (int i = 0; i < 100000; ++i)
        text += L"<a";
    CPPHtmlMarkup::TagScan scan;
    EXPECT_EQ(Walk(text, scan), std::wstring(100000, L'a'));
    EXPECT_LE(scan.Steps(), text.size());

    // One ">" at the end closes the first tag over the whole text.
    text += L'>';
    // The text has changed, so the old scan cannot be used again. The first "<" now pairs with the
    // only ">", and the later ones are part of its body.
    CPPHtmlMarkup::TagScan closed;
    EXPECT_EQ(Walk(text, closed), L"[" + text.substr(1, text.size() - 2) + L"]");
    EXPECT_LE(closed.Steps(), text.size());
}

TEST(HtmlStyleSheet, RulesAreFoundWithoutRegardToCase)
{
    Markup m;
    EXPECT_EQ(m.FindStyleRule(L"H1"), L"font-size: 14pt; color:black; font-family:Verdana; font-weight:bold");
    EXPECT_EQ(m.FindStyleRule(L"p"), L"font-size: 10pt; color:black; font-family:Verdana; font-weight:bold");
    EXPECT_EQ(m.FindStyleRule(L".cpp-comment"), L"color:green; font-style:italic");
    EXPECT_EQ(m.FindStyleRule(L"a:hover"), L"text-decoration:underline; color:blue");

    // Loading replaces the built-in rules instead of adding to them, so h1 is gone afterwards. A
    // selector ends at the first blank: "a, b" is stored as "a," and b is lost. A rule without its
    // closing brace is not found, and null brings the built-in sheet back.
    m.LoadStyleSheet(L"x{color:red} empty {} a, b {size:2} Tail {color:blue");
    EXPECT_EQ(m.FindStyleRule(L"x"), L"color:red");
    // An empty rule and a missing one both give an empty string, so callers cannot tell them
    // apart.
    EXPECT_EQ(m.FindStyleRule(L"empty"), L"");
    EXPECT_EQ(m.FindStyleRule(L"a,"), L"size:2");
    EXPECT_EQ(m.FindStyleRule(L"b"), L"");
    EXPECT_EQ(m.FindStyleRule(L"tail"), L"");
    EXPECT_EQ(m.FindStyleRule(L"h1"), L"");
    m.LoadStyleSheet(nullptr);
    EXPECT_NE(m.FindStyleRule(L"h1"), L"");

    HtmlStyle s;
    m.ApplyStyleRule(L"pre", s);
    EXPECT_EQ(s.faceName, L"courier");
    EXPECT_EQ(s.fontHeight, 12);
    EXPECT_EQ(s.backgroundMode, 2);
    EXPECT_EQ(s.backgroundColour, 0xBBEDFBu);
}

TEST(HtmlStyleStack, UnmatchedClosingsAreIgnored)
{
    Markup m;
    // The tag name has to be set before the push, because it is saved with the style and compared
    // on closing. Changes made after the push belong to the inner style only. ASSERT_TRUE leaves
    // just the lambda, which must therefore return void.
    auto open = [&](const wchar_t* name, int weight, int italic) {
        m.CurrentStyle().tagName = name;
        ASSERT_TRUE(m.PushOrPopStyle(false));
        if (weight)
            m.CurrentStyle().weight = weight;
        if (italic)
            m.CurrentStyle().italic = 1;
    };
    auto close = [&](const wchar_t* name) {
        m.CurrentStyle().tagName = name;
        return m.PushOrPopStyle(true);
    };
    m.ResetStyle();
    open(L"bold", 800, 0);
    open(L"italic", 0, 1);
    // Italic is on top, so closing bold is refused and changes nothing; tags must be closed in
    // reverse order.
    EXPECT_FALSE(close(L"bold"));
    EXPECT_EQ(m.CurrentStyle().weight, 800);
    EXPECT_TRUE(close(L"italic"));
    EXPECT_EQ(m.CurrentStyle().weight, 800);
    EXPECT_EQ(m.CurrentStyle().italic, 0);
    EXPECT_TRUE(close(L"bold"));
    EXPECT_EQ(m.CurrentStyle().weight, 400);
    EXPECT_FALSE(close(L"bold"));
}

// A tip text of endless unclosed tags saves at most kMaxStyleDepth styles;
// the tags past it change nothing, and as many closing tags after them are
// taken as theirs, so the saved styles come back in order.
TEST(HtmlStyleStack, DepthIsBoundedAndClosingsPastTheLimitMatchTheirOpenings)
{
    Markup m;
    m.ResetStyle();
    // Must stay above kMaxStyleDepth, or the limit is never reached.
    constexpr int kOpened = 5000;
    for (int i = 0; i < kOpened; ++i) {
        m.CurrentStyle().tagName = L"bold";
        const bool saved = m.PushOrPopStyle(false);
        EXPECT_EQ(saved, static_cast<std::size_t>(i) < CPPHtmlMarkup::kMaxStyleDepth) << i;
        // Only a saved level may change the style: past the limit there is nothing to restore it
        // from. The weight differs from level to level, so the check below can tell which opening
        // was the last to count.
        if (saved)
            m.CurrentStyle().weight = 400 + i % 500;
    }
    EXPECT_EQ(m.StyleDepth(), CPPHtmlMarkup::kMaxStyleDepth);
    EXPECT_EQ(m.DeepestStyleDepth(), CPPHtmlMarkup::kMaxStyleDepth);
    EXPECT_EQ(m.CurrentStyle().weight, 400 + static_cast<int>(CPPHtmlMarkup::kMaxStyleDepth - 1) % 500);
    int restored = 0;
    // The first closings belong to the openings that were not saved and return false; after them
    // one saved style comes back per closing, down to the initial weight of 400.
    for (int i = 0; i < kOpened; ++i) {
        m.CurrentStyle().tagName = L"bold";
        restored += m.PushOrPopStyle(true) ? 1 : 0;
    }
    EXPECT_EQ(restored, static_cast<int>(CPPHtmlMarkup::kMaxStyleDepth));
    EXPECT_EQ(m.StyleDepth(), 0u);
    EXPECT_EQ(m.CurrentStyle().weight, 400);
    // One closing too many must be refused here as well, after the unsaved openings have been used
    // up.
    m.CurrentStyle().tagName = L"bold";
    EXPECT_FALSE(m.PushOrPopStyle(true));
}

TEST(HtmlStyleValues, AttributesAndFontFlagsAreReadOneByOne)
{
    const std::wstring text = L"face='Dejavu Sans' size=+1  color = red style=\"b-i\" x";
    std::size_t p = 0;
    std::vector<std::wstring> got;
    // ReadAttribute moves p onward and reports the end by an empty name. An empty value cannot
    // serve for that, since x has none and is still an attribute.
    for (;;) {
        std::wstring name;
        const std::wstring value = CPPHtmlMarkup::ReadAttribute(text, p, name);
        if (name.empty())
            break;
        got.push_back(name + L"=" + value);
    }
    EXPECT_EQ(got, (std::vector<std::wstring>{L"face=Dejavu Sans", L"size=+1", L"color=red", L"style=b-i", L"x="}));

    Markup m;
    m.ResetStyle();
    // Set beforehand so that "-i" has something to clear. The minus applies to the next letter
    // only: u and o after it are switched on.
    m.CurrentStyle().italic = 1;
    m.ApplyFontFlags(L"b-iuo");
    EXPECT_EQ(m.CurrentStyle().weight, 700);
    EXPECT_EQ(m.CurrentStyle().italic, 0);
    EXPECT_EQ(m.CurrentStyle().underline, 1);
    EXPECT_EQ(m.CurrentStyle().overline, 1);
    EXPECT_EQ(m.ParseImageEffects(L"gdls"), 0x0207u);
}
