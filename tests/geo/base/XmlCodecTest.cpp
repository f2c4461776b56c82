/*
 * Checks the codec for XML text and the indentation string used when writing. Encode replaces
 * characters with references, and Decode resolves references and CDATA sections but keeps what it
 * can't resolve as text. The two are not mirror images: Decode also takes forms that Encode does
 * not produce, so foreign XML may change its spelling on the first save but not its meaning.
 */
#include "geo/base/TextConvert.h"
#include "geo/base/XmlWriter.h"

#include <gtest/gtest.h>

namespace {

const XmlTextCodec codec{};

} // namespace

TEST(XmlTextCodec, EncodesControlCharactersAmpersandAndQuoteNumerically)
{
    // Angle brackets get named references, the other replaced characters decimal ones, and the
    // apostrophe stays as it is.
    EXPECT_EQ(codec.Encode("<a & \"b\">\r\n\t'"),
              "&lt;a &#38; &#34;b&#34;&gt;&#13;&#10;&#9;'");
    EXPECT_EQ(codec.Encode("plain text"), "plain text");
    EXPECT_EQ(codec.Encode(""), "");
    // Encode does not look for existing references; it escapes their ampersand again, so that
    // decoding returns the same text.
    EXPECT_EQ(codec.Encode("&amp;"), "&#38;amp;");
    EXPECT_EQ(codec.Encode("\xC3\xA4"), "\xC3\xA4");  // UTF-8 passes unchanged
}

TEST(XmlTextCodec, DecodesWhatOtherProgramsWrite)
{
    const struct {
        const char* xml;
        const char* plain;
    } cases[] = {
        {"A &amp; B", "A & B"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#60;&#62;&#38;&#34;&#13;&#10;&#9;", "<>&\"\r\n\t"},
        {"&#39;&#x27;", "''"},
        {"&#x41;&#x0041;&#x3c;&#x3C;", "AA<<"},
        {"&#228;&#xE4;", "\xC3\xA4\xC3\xA4"},
        {"&#x1F600;&#128512;", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
        {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
        {"&#x00000000000000000000041;&#0065;", "AA"},  // leading zeros
        // A decoded ampersand does not start another reference.
        {"&#38;amp;", "&amp;"},
        {"&amp;lt;", "&lt;"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(codec.Decode(c.xml), c.plain) << c.xml;
}

TEST(XmlTextCodec, KeepsInvalidReferencesAsText)
{
    // Each string must come back unchanged. 57343 is 0xDFFF, the last surrogate, and 1114112 is
    // 0x110000, one past the last code point. The low 32 bits of the long hexadecimal number are
    // 0x41, so a value that wrapped while being read would pass for "A".
    const char* cases[] = {
        "&", "&#", "&#x", "&#;", "&#x;", "&#65", "&#x41", "&amp", "&AMP;", "&nbsp;",
        "&#X41;",                       // the hexadecimal marker is a lower-case x
        "&#0;", "&#x0;", "&#1;", "&#xFFFE;", "&#xFFFF;",  // not XML characters
        "&#xD800;", "&#57343;",         // surrogates
        "&#x110000;", "&#1114112;",     // beyond U+10FFFF
        "&#99999999999999999999999;", "&#x1000000000000000041;",
        "&# 65;", "&#-65;", "&#6 5;", "a&b;c",
    };
    for (const char* xml : cases)
        EXPECT_EQ(codec.Decode(xml), xml) << xml;
}

TEST(XmlTextCodec, DecodesCdataSections)
{
    // Inside a section, carriage return, line feed and tab each become one blank, and "&amp;" is
    // not decoded.
    EXPECT_EQ(codec.Decode("x<![CDATA[a\r\nb\t<&amp;>]]>y"), "xa  b <&amp;>y");
    EXPECT_EQ(codec.Decode("<![CDATA[]]>&lt;"), "<");
    // Unterminated: copied literally, references behind it still decode.
    EXPECT_EQ(codec.Decode("<![CDATA[a &lt; b"), "<![CDATA[a < b");
    EXPECT_EQ(codec.Decode("<b>"), "<b>");
}

TEST(XmlTextCodec, DecodeAlwaysReportsSuccess)
{
    // Starts as false so that the test notices if Decode does not write the flag.
    bool ok = false;
    codec.Decode("&#0;", &ok);
    EXPECT_TRUE(ok);
    ok = false;
    codec.Decode("", &ok);
    EXPECT_TRUE(ok);
}

TEST(XmlTextCodec, EncodedTextDecodesToTheOriginal)
{
    // The section in the fourth sample keeps its line break, because its "<" is encoded and Decode
    // no longer sees a section.
    const char* samples[] = {
        "", "a < b & c > \"d\" 'e'", "&amp; &#60; &lt; &#x41;", "<![CDATA[x\r\ny]]>",
        "line\r\nbreak\ttab", "&&&;;;", "]]>",
    };
    for (const char* text : samples)
        EXPECT_EQ(codec.Decode(codec.Encode(text)), text) << text;

    // Every code point, ASCII controls included.
    std::wstring all;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        // Surrogates are not characters and have no valid UTF-8 form.
        if (c < 0xD800 || c > 0xDFFF)
            all += static_cast<wchar_t>(c);
    }
    const std::string utf8 = WideToUtf8(all);
    // Decode keeps "&#1;" as text, so this holds only if Encode does not write U+0001 that way.
    EXPECT_EQ(codec.Decode(codec.Encode(utf8)), utf8);
}

TEST(XmlTextCodec, ForeignEntitiesDoNotGrowOnEverySave)
{
    std::string xml = "A &amp; B &quot;C&quot;";
    std::string plain;
    // The first round turns "&amp;" into "&#38;" and "&quot;" into "&#34;"; later rounds must
    // reproduce exactly that.
    for (int save = 0; save < 3; ++save) {
        plain = codec.Decode(xml);
        xml = codec.Encode(plain);
    }
    EXPECT_EQ(plain, "A & B \"C\"");
    EXPECT_EQ(xml, "A &#38; B &#34;C&#34;");
}

TEST(XmlIndent, HoldsSpacesOrTabsForTheLevel)
{
    // The arguments are the level and the number of blanks per level; a width of 0 selects one tab
    // per level.
    XmlIndent spaces(0, 2);
    spaces.SetLevel(0);
    EXPECT_EQ(spaces, "");
    spaces.SetLevel(3);
    EXPECT_EQ(spaces.GetLevel(), 3u);
    EXPECT_EQ(spaces, "      ");
    spaces.SetLevel(1);
    EXPECT_EQ(std::string("<a>\n") + spaces + "<b/>", "<a>\n  <b/>");

    XmlIndent tabs(0, 0);
    tabs.SetLevel(2);
    EXPECT_EQ(tabs, "\t\t");
    EXPECT_EQ(XmlIndent(2, 4), "        ");
}
