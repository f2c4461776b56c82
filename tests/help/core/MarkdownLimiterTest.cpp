#include "help/core/MarkdownConverter.h"
#include "help/core/MarkdownLimiter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using kvtest::CountOf;

std::string Repeat(const std::string& unit, std::size_t times)
{
    std::string text;
    for (std::size_t i = 0; i < times; ++i)
        text += unit;
    return text;
}

std::string BodyOf(const std::string& markdown)
{
    MarkdownConverter converter;
    std::string page;
    EXPECT_TRUE(converter.ConvertToHtml(page, markdown));
    const std::size_t begin = page.find("<body>\r\n");
    const std::size_t end = page.find("</body>");
    if (begin == std::string::npos || end == std::string::npos)
        return "(no body)";
    return page.substr(begin + 8, end - begin - 8);
}

} // namespace

TEST(MarkdownLimiter, NestingStopsAtTheLimitAndTheRestIsText)
{
    struct Case {
        std::string markdown;
        std::vector<std::string> containers;  // start tags that count as levels
        std::string rest;                       // how the first marker beyond the limit shows
    };
    const std::vector<Case> cases = {
        {Repeat(">", 1000) + " deep\n", {"<blockquote>"}, "&gt;"},
        {Repeat("> ", 1000) + "deep\n", {"<blockquote>"}, "&gt;"},
        {Repeat("* ", 1000) + "deep\n", {"<ul>"}, "&#42;"},
        {Repeat("1. ", 1000) + "deep\n", {"<ol>"}, "1&#46;"},
        {Repeat("> - ", 500) + "deep\n", {"<blockquote>", "<ul>"}, "&gt;"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.markdown.substr(0, 12));
        const std::string body = BodyOf(test.markdown);
        std::size_t levels = 0;
        for (const std::string& tag : test.containers)
            levels += CountOf(body, tag);
        EXPECT_EQ(levels, static_cast<std::size_t>(MarkdownLimiter::kMaxNesting));
        EXPECT_NE(body.find(test.rest), std::string::npos);
        EXPECT_NE(body.find("deep"), std::string::npos);
    }
}

TEST(MarkdownLimiter, ParagraphsThatMakeDiscountLookFarAheadShowTheirCharactersAsText)
{
    // 16 KB of each: enough to pass the budget many times over. A line of
    // backticks or tildes that no other closes is no fence.
    const std::vector<std::string> units = {"*_", "<", "<a", "<a ", "[", "[a](", "![a", "[^", "`", "~",
                                            "<http://", "<a@", "<\n", "<div>\n\n", "<!--\n\n", "<pre>\n\n"};
    for (const std::string& unit : units) {
        SCOPED_TRACE(unit);
        const std::string markdown = Repeat(unit, 16 * 1024 / unit.size());
        // Paragraphs of text, but for the few HTML blocks the budget allows.
        const std::string body = BodyOf(markdown);
        const std::size_t units = markdown.size() / unit.size();
        const std::size_t markup = CountOf(body, "<") - CountOf(body, "<p>") - CountOf(body, "</p>");
        EXPECT_LT(markup, units / 4) << body.substr(0, 200);
        EXPECT_GT(CountOf(body, "&"), units / 2);
    }
}

TEST(MarkdownLimiter, OrdinaryTextsAndCodeInFencesPassUnchanged)
{
    const std::vector<std::string> texts = {
        "# Title\n\nSome *text* with `code`, a [link](help_tutorial#tips) and <b>bold</b>.\n",
        "> quote\n> > nested\n\n* one\n    * two\n\n1. first\n2. second\n",
        "<style>\n.a { color: red; }\n</style>\n\n<div class=\"x\">\n\ntext\n\n</div>\n",
        // Code keeps a style start tag that would be disarmed elsewhere.
        "```\n<style>\n" + Repeat("<", 200) + "\n```\n\n~~~~ text\n" + Repeat("> ", 50) + "\n~~~~\n",
        "    <style>\n    indented code\n",
        Repeat("A paragraph with _one_ emphasis and a [link](x).\n\n", 400),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        EXPECT_EQ(MarkdownLimiter::Apply(text), text);
    }
}

// The pages the program makes: a map key of many styles, each row with its
// picture by reference and the pictures as definitions, and the menu table.
// Rows and definitions cost what they hold, not what follows them, so such a
// page passes whole, while a row that is hostile in itself is still flattened.
TEST(MarkdownLimiter, GeneratedTablesAndDefinitionsPassWholeAndHostileRowsDoNot)
{
    const std::string picture = Repeat("iVBORw0KGgoAAAANSUhEUgAAADIAAAAU", 14);
    std::string key = "|Sample|Name|Type|\n|:--:|:--|:--|\n";
    std::string references;
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "poi_0x" + std::to_string(10000 + i);
        key += "|![" + name + "]|Style \\_" + std::to_string(i) + "|`0x" + std::to_string(i) + "`|\n";
        references += "[" + name + "]: data:image/png;base64," + picture + "\n";
    }
    std::string menu = "| | | | |\n|:--|:--:|:--|:--|\n";
    for (int i = 0; i < 400; ++i)
        menu += "|&nbsp;&nbsp;*Item " + std::to_string(i) + "*|![b" + std::to_string(i) + "]|Ctrl+" +
                std::to_string(i) + "|Does `this` and _that_|\n";
    for (const std::string& page : {key + "\n" + references, menu}) {
        SCOPED_TRACE(page.substr(0, 40));
        EXPECT_EQ(MarkdownLimiter::Apply(page), page);
    }

    const std::string hostile = "|a|b|\n|-|-|\n|" + Repeat("[", 16 * 1024) + "|x|\n";
    const std::string body = BodyOf(hostile);
    EXPECT_GT(CountOf(body, "&"), 8u * 1024) << body.substr(0, 200);
}

TEST(MarkdownLimiter, WhatDiscountMayNotTakeForAFenceIsLimited)
{
    // Lines that look like fences, around text that would be slow; Discount
    // takes none of them for a fence (a backtick after the run, no blank line
    // before, an early end with a word after it).
    const std::string slow = Repeat("<!--\n\n", 3000);
    const std::vector<std::string> texts = {
        "`````d`````\n" + slow + "`````d`````\n",
        "text\n```\n" + Repeat("<a", 8000) + "\n```\n",
        "```\ncode\n``` x\n" + slow + "```\n",
        "```\n" + Repeat(">", 5000) + "\n```\n",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        const std::string body = BodyOf(text);
        EXPECT_LT(CountOf(body, "<!--"), 300u);
        EXPECT_LT(CountOf(body, "<a"), 300u);
        EXPECT_LE(CountOf(body, "<blockquote>"), static_cast<std::size_t>(MarkdownLimiter::kMaxNesting));
    }
}

TEST(MarkdownLimiter, ListsOfThousandsOfLinesBecomeParagraphs)
{
    // Discount walks the lines of a list item again for each of its lines:
    // 16,000 lines took seconds, and more with every level of nesting.
    const std::vector<std::string> texts = {
        "* a\n" + Repeat("x\n", 8000),
        Repeat("* x\n", 4000),
        Repeat("1. ", 16) + "a\n" + Repeat("x\n", 8000),
        "term\n: definition\n" + Repeat("x\n", 8000),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 12));
        const std::string body = BodyOf(text);
        EXPECT_EQ(CountOf(body, "<li>"), 0u);
        EXPECT_EQ(CountOf(body, "<dd>"), 0u);
        EXPECT_EQ(CountOf(body, "<p>"), 1u);
    }
    // A list of ordinary length keeps its items.
    EXPECT_EQ(CountOf(BodyOf(Repeat("* item\n", 200)), "<li>"), 200u);
}

TEST(MarkdownLimiter, TheBudgetIsSharedByTheWholeText)
{
    // Each paragraph alone is cheap; together they are not, and the later ones
    // show their characters as text while the first keep their markup.
    const std::string paragraph = Repeat("*a* ", 500) + "\n\n";
    const std::string markdown = Repeat(paragraph, 60);
    const std::string limited = MarkdownLimiter::Apply(markdown);
    EXPECT_EQ(limited.compare(0, paragraph.size(), paragraph), 0);
    EXPECT_NE(limited.find("&#42;a&#42;"), std::string::npos);
    const std::string body = BodyOf(markdown);
    EXPECT_GT(CountOf(body, "<em>"), 0u);
    EXPECT_LT(CountOf(body, "<em>"), 500u * 60u);
}
