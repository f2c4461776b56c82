#include "help/core/MarkdownConverter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" {
#include <mkdio.h>
}

namespace {

using kvtest::CountOf;

std::string Convert(const std::string& markdown, const std::string& pageTemplate = {},
                    const std::string& styleSheet = {})
{
    MarkdownConverter converter;
    converter.SetTemplate(pageTemplate);
    converter.SetStyleSheet(styleSheet);
    std::string page = "untouched";
    EXPECT_TRUE(converter.ConvertToHtml(page, markdown));
    return page;
}

// The text between "<body>\r\n" and "</body>" of a page made from the skeleton.
std::string BodyOf(const std::string& page)
{
    const std::size_t begin = page.find("<body>\r\n");
    const std::size_t end = page.find("</body>");
    if (begin == std::string::npos || end == std::string::npos)
        return "(no body)";
    return page.substr(begin + 8, end - begin - 8);
}

// What Discount's own "markdown -F 0x7201000" writes for the text, with the
// line ends made CR LF and the last line end dropped.
std::string DiscountReference(const std::string& markdown)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    MMIOT* document = mkd_string(markdown.data(), static_cast<int>(markdown.size()), 0);
    ::markdown(document, out, MarkdownConverter::kFlags);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

bool OnlyCrLfLineEnds(const std::string& text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            return false;
        if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))
            return false;
    }
    return true;
}

const char* const kTocBlockStart = "<div class=\"toc_frame\">\r\n<div class=\"toc_title\">Table of Contents</div>\r\n"
                                   "<div class=\"toc\">\r\n";

} // namespace

TEST(MarkdownConverter, SkeletonIsTheBuiltInPage)
{
    EXPECT_EQ(std::string(MarkdownConverter::kSkeleton).size(), 130u);
    // Empty Markdown: the skeleton, an empty body and the style sheet.
    const std::string page = Convert("", {}, "body { color: red; }");
    EXPECT_EQ(page, "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>\r\n</title>\r\n"
                    "<style>\r\nbody { color: red; }</style>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n");
}

TEST(MarkdownConverter, TableOfContentsAtTheFirstMarkerOnly)
{
    const std::string page = Convert("[toc]\n\n# One\n\n## Two\n\ntext\n\n[toc]\n");
    EXPECT_EQ(CountOf(page, "class=\"toc_frame\""), 1u);
    const std::size_t block = page.find(kTocBlockStart);
    ASSERT_NE(block, std::string::npos);
    // The block stands where the first marker stood, before the headings,
    // and is not wrapped in the marker's paragraph.
    EXPECT_LT(block, page.find("<h1"));
    EXPECT_EQ(page.find("<p><div"), std::string::npos);
    EXPECT_NE(page.find("<a href=\"#Two\">Two</a>"), std::string::npos);
    // The second marker stays as text.
    EXPECT_EQ(CountOf(page, "[toc]"), 1u);
    EXPECT_GT(page.find("[toc]"), page.find("<h2"));
}

TEST(MarkdownConverter, NoMarkerNoTable)
{
    const std::string page = Convert("# One\n\n## Two\n");
    EXPECT_EQ(page.find("toc_frame"), std::string::npos);
}

TEST(MarkdownConverter, BodyEqualsDiscountOutput)
{
    const std::vector<std::string> texts = {
        "# Title\n\nSome *text* with `code` and a [link](help_tutorial#tips).\n",
        "Term\n:   Definition\n\n```\nfenced\n```\n\nA note.[^1]\n\n[^1]: The note.\n",
        "| a | b |\n|---|---|\n| 1 | 2 |\n\n> quote\n\n* one\n* two\n",
        "[toc]\n\n# One\n\n## Two\n\nText\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        std::string body = BodyOf(Convert(text));
        std::string reference = DiscountReference(text);
        const std::size_t marker = reference.find("<p>[toc]</p>");
        if (marker != std::string::npos) {
            // The first marker's paragraph gives way to the contents block.
            const std::size_t block = body.find(kTocBlockStart);
            ASSERT_EQ(block, marker);
            const std::size_t blockEnd = body.find("</div></div>\r\n", block) + 14;
            std::size_t referenceEnd = marker + 12;
            if (reference.compare(referenceEnd, 2, "\r\n") == 0)
                referenceEnd += 2;
            body.erase(block, blockEnd - block);
            reference.erase(marker, referenceEnd - marker);
        }
        // Discount ends its output with a line end; the page's body may not.
        while (body.size() >= 2 && body.compare(body.size() - 2, 2, "\r\n") == 0)
            body.resize(body.size() - 2);
        EXPECT_EQ(body, reference);
    }
}

TEST(MarkdownConverter, PageStyleRulesComeAfterTheStyleSheet)
{
    // However the page writes its style element, only its rules arrive, after
    // the sheet and before "</style>".
    const std::vector<std::string> blocks = {
        "<STYLE>\np.note { color: blue; }\n</STYLE>\n",
        "<Style>\np.note { color: blue; }\n</sTyLe>\n",
        "<style>\np.note { color: blue; }\n</style>\n",
    };
    for (const std::string& block : blocks) {
        SCOPED_TRACE(block);
        const std::string page = Convert("Text\n\n" + block + "\nMore\n", {}, "p { color: red; }");
        const std::size_t open = page.find("<style>\r\n");
        const std::size_t close = page.find("</style>");
        ASSERT_NE(open, std::string::npos);
        ASSERT_NE(close, std::string::npos);
        const std::string inside = page.substr(open + 9, close - open - 9);
        const std::size_t sheet = inside.find("p { color: red; }");
        const std::size_t own = inside.find("p.note { color: blue; }");
        ASSERT_NE(sheet, std::string::npos);
        ASSERT_NE(own, std::string::npos);
        EXPECT_LT(sheet, own);
        EXPECT_EQ(CountOf(page, "<style>") + CountOf(page, "<STYLE>") + CountOf(page, "<Style>"), 1u);
        EXPECT_EQ(CountOf(page, "</style>") + CountOf(page, "</STYLE>") + CountOf(page, "</sTyLe>"), 1u);
    }
}

TEST(MarkdownConverter, LineEndsBecomeCrLf)
{
    const std::string pageTemplate = "<html>\n<head><style>\r\n</style></head>\n<body>\r\n</body>\n</html>";
    const std::vector<std::string> texts = {"one\ntwo\n\nthree\n", "one\r\ntwo\n\r\nthree\r\n", ""};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const std::string page = Convert(text, pageTemplate, "a {}\nb {}\r\n");
        EXPECT_TRUE(OnlyCrLfLineEnds(page));
        EXPECT_EQ(page.find("\r\r"), std::string::npos);
    }
}

TEST(MarkdownConverter, TemplateWithoutBodyOrStyleGetsNeither)
{
    const std::string page = Convert("# Heading\n\n<style>p{}</style>\n", "<html>\r\n</html>\r\n", "a {}");
    EXPECT_EQ(page, "<html>\r\n</html>\r\n");
}

namespace {

// The page up to "</head>" and the body, of a page made from the skeleton.
std::string HeadOf(const std::string& page)
{
    return page.substr(0, page.find("</head>"));
}

} // namespace

TEST(MarkdownConverter, OnlyWholeStyleBlocksReachTheHead)
{
    struct Case {
        const char* markdown;
        const char* rulesInHead;   // null: none
        const char* textInBody;    // what stays in the body as text
        const char* markupInBody;  // what stays in the body as markup
    };
    const Case cases[] = {
        // The end tag lacks its ">": Discount would take everything up to the
        // next ">" into the style text.
        {"Text\n\n<style>\np { color: red; }\n</style\n\n# Head\n\n<b>bold</b>\n", nullptr,
         "&lt;style>", "<h1 id=\"Head\">Head</h1>"},
        {"Text\n\n<style>\np { color: red; }\n\n# Head\n", nullptr, "&lt;style>", "<h1 id=\"Head\">Head</h1>"},
        // A whole block before a broken one keeps its rules.
        {"<style>\n.a { color: red; }\n</style>\n\nMid\n\n<STYLE>\n.b { color: blue; }\n</style\n\n## End\n",
         ".a { color: red; }", "&lt;STYLE>", "<h2 id=\"End\">End</h2>"},
        // Attributes of the start tag are no rules.
        {"<style type=\"text/css\">\n.c { margin: 0; }\n</style >\n\nText\n", ".c { margin: 0; }", "Text", "<p>"},
        // A start tag inside a paragraph without its end.
        {"Some <style>p{} text\n\nMore\n", nullptr, "&lt;style>p{} text", "<p>More</p>"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.markdown);
        const std::string page = Convert(test.markdown, {}, "body { margin: 1em; }");
        const std::string head = HeadOf(page);
        const std::size_t open = head.find("<style>\r\n");
        ASSERT_NE(open, std::string::npos);
        const std::string inside = head.substr(open + 9, head.find("</style>") - open - 9);
        EXPECT_EQ(CountOf(head, "</style"), 1u);
        EXPECT_EQ(CountOf(head, "<"), 8u) << head;  // the skeleton's own tags only
        if (test.rulesInHead != nullptr)
            EXPECT_EQ(inside, std::string("body { margin: 1em; }") + "\r\n" + test.rulesInHead + "\r\n");
        else
            EXPECT_EQ(inside, "body { margin: 1em; }");
        const std::string body = BodyOf(page);
        EXPECT_NE(body.find(test.textInBody), std::string::npos) << body;
        EXPECT_NE(body.find(test.markupInBody), std::string::npos) << body;
        EXPECT_EQ(body.find("<style"), std::string::npos);
        EXPECT_EQ(body.find("<STYLE"), std::string::npos);
    }
}
