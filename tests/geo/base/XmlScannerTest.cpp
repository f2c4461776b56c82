#include "geo/base/XmlScanner.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// One event as text: kind, depth and what it holds.
std::string Describe(const XmlScanner::Event& e)
{
    switch (e.kind) {
    case XmlScanner::StartTag:
        return "start " + std::to_string(e.depth) + " " + std::string(e.name) + " [" + std::string(e.attributes) + "]" +
               (e.selfClosing ? " /" : "");
    case XmlScanner::EndTag:
        return "end " + std::to_string(e.depth) + " " + std::string(e.name);
    case XmlScanner::Text:
        return "text " + std::to_string(e.depth) + " " + std::string(e.text);
    case XmlScanner::Finished:
        return "finished";
    case XmlScanner::Error:
        return "error";
    }
    return "?";
}

} // namespace

// The events carry what a reader of large documents needs: names,
// attribute text, trimmed text with CDATA kept raw, the depth, and the
// tag's own bytes.
TEST(XmlScanner, ReportsTagsAndTextInOrder)
{
    const std::string text = "<?xml version='1.0'?>\n<!-- c --><r a=\"1\">\n  <p x='1'/> t <![CDATA[<&>]]> u\n"
                             "<q\tb=\"2\" ></q><s></s ></r>";
    // An exact-size copy, so the address sanitizer sees any read past the end.
    const std::unique_ptr<char[]> data(new char[text.size()]);
    std::memcpy(data.get(), text.data(), text.size());
    XmlScanner scanner(data.get(), data.get() + text.size());
    const char* const expected[] = {
        "start 0 r [a=\"1\"]", "start 1 p [x='1'] /", "text 1 t <![CDATA[<&>]]> u", "start 1 q [b=\"2\" ]",
        "end 1 q", "start 1 s []", "error",
    };
    for (const char* line : expected) {
        const XmlScanner::Event event = scanner.Next();
        EXPECT_EQ(Describe(event), line);
        if (event.kind == XmlScanner::StartTag || event.kind == XmlScanner::EndTag) {
            EXPECT_EQ(*event.begin, '<');
            EXPECT_EQ(event.end[-1], '>');
        }
    }
    // "</s >" does not close s; the error stays.
    EXPECT_EQ(scanner.GetError(), XmlErrorMismatchedTag);
    EXPECT_EQ(scanner.GetErrorPosition(), data.get() + text.rfind("</s >"));
    EXPECT_EQ(scanner.Next().kind, XmlScanner::Error);
}

TEST(XmlScanner, SkipsWholeElementsAndGoesOnAfterThem)
{
    const std::string text = "<r><a><b>x</b><c/></a>tail<d/></r>";
    XmlScanner scanner(text.data(), text.data() + text.size());
    EXPECT_EQ(Describe(scanner.Next()), "start 0 r []");
    const XmlScanner::Event a = scanner.Next();
    ASSERT_EQ(Describe(a), "start 1 a []");
    const char* end = nullptr;
    ASSERT_TRUE(scanner.SkipElement(end));
    EXPECT_EQ(std::string(a.begin, end), "<a><b>x</b><c/></a>");
    EXPECT_EQ(scanner.Depth(), 1u);
    EXPECT_EQ(Describe(scanner.Next()), "text 1 tail");
    EXPECT_EQ(Describe(scanner.Next()), "start 1 d [] /");
    EXPECT_EQ(Describe(scanner.Next()), "end 0 r");
    EXPECT_EQ(Describe(scanner.Next()), "finished");
    EXPECT_EQ(Describe(scanner.Next()), "finished");

    // An element cut short cannot be skipped; the open start tag is named.
    const std::string cut = "<r><a><b>";
    scanner.Reset(cut.data(), cut.data() + cut.size());
    scanner.Next();
    scanner.Next();
    EXPECT_FALSE(scanner.SkipElement(end));
    EXPECT_EQ(scanner.GetError(), XmlErrorUnclosedElement);
    EXPECT_EQ(scanner.GetErrorPosition(), cut.data() + 6);
}
