#pragma once

#include <cstddef>
#include <string>

// Prepares a Markdown text for Discount so that no text, however hostile,
// makes the conversion slow or lets the page's head be broken into:
//
// - A "<style" block at a line start that no "</style>" closes (a "</style"
//   without its ">" does not) loses its "<": it stays in the body as text
//   instead of taking what follows into the page's style element.
// - Quotes and list markers that open more than kMaxNesting levels on one line
//   stay as text.
// - Discount looks ahead from each "<", "[", "`", "*" and similar character to
//   the end of the paragraph (of its row in a table; link definition lines are
//   taken out before) for its partner, and from each HTML block start to
//   the end of the text for its end tag; it walks the lines of a list item
//   again for each of its lines and each level of nesting. That work is
//   counted; a paragraph that would take the count beyond kWorkBudget becomes
//   a plain paragraph (no indent, no quote or list markers, those characters
//   as character references), so that the time of a conversion stays in
//   proportion to the text.
//
// A "<style" in fenced code is left as it stands; the other limits hold for
// code too, as a fence that Discount does not take for one must not hide what
// it holds. Every step is linear in the text.
class MarkdownLimiter {
public:
    static constexpr int kMaxNesting = 100;
    // Characters looked at ahead and list lines walked, summed over the text;
    // about 40 ms of Discount.
    static constexpr std::size_t kWorkBudget = 4'000'000;

    static std::string Apply(const std::string& markdown);

    static std::string DisarmBrokenStyleBlocks(const std::string& markdown);
    // Any "<style" start tag of an HTML text that no whole "</style>" follows
    // loses its "<".
    static std::string DisarmUnclosedStyleTags(const std::string& html);
    static std::string LimitNesting(const std::string& markdown);
    static std::string FlattenCostlyParagraphs(const std::string& markdown);
};
