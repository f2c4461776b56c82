#include "help/core/MarkdownLimiter.h"

#include <algorithm>
#include <map>
#include <vector>

namespace {

struct Line {
    std::size_t begin = 0;
    std::size_t end = 0;   // before the line feed
    std::size_t next = 0;  // after the line feed
    bool code = false;     // a fence or a line between fences
};

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool StartsWithNoCase(const std::string& text, std::size_t at, const char* word)
{
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size() || LowerAscii(text[at + i]) != word[i])
            return false;
    }
    return true;
}

// Where the line's text starts after at most three blanks; npos when the line
// is indented further (code) or empty.
std::size_t ContentStart(const std::string& text, const Line& line)
{
    std::size_t at = line.begin;
    while (at < line.end && text[at] == ' ' && at - line.begin < 3)
        ++at;
    if (at == line.end || text[at] == ' ' || text[at] == '\t')
        return std::string::npos;
    return at;
}

// A line that Discount takes out of the text before it reads any block: a
// link or footnote definition, "[label]:" after at most three blanks. Nothing
// in it is looked at for inline markup.
bool IsReferenceDefinition(const std::string& text, const Line& line)
{
    const std::size_t at = ContentStart(text, line);
    if (at == std::string::npos || text[at] != '[')
        return false;
    for (std::size_t i = at + 1; i < line.end; ++i) {
        if (text[i] == '[')
            return false;
        if (text[i] == ']')
            return i + 1 < line.end && text[i + 1] == ':';
    }
    return false;
}

// Lines from first to last that Discount certainly reads as a table: each
// begins with "|", and the second is a rule of "-", ":", "|" and blanks. A
// table's cells are read one at a time, so nothing in a row looks ahead
// beyond the row's end.
bool IsTable(const std::string& text, const std::vector<Line>& lines, std::size_t first, std::size_t last)
{
    if (last == first)
        return false;
    for (std::size_t j = first; j <= last; ++j) {
        if (lines[j].begin == lines[j].end || text[lines[j].begin] != '|')
            return false;
    }
    const Line& rule = lines[first + 1];
    bool dash = false;
    for (std::size_t at = rule.begin; at < rule.end; ++at) {
        const char c = text[at];
        if (c == '-')
            dash = true;
        else if (c != '|' && c != ':' && !IsBlank(c))
            return false;
    }
    return dash;
}

// A line that certainly opens a fence in Discount: at least three backticks
// or tildes from its first column on, and maybe a word without the fence's
// character after them.
struct Fence {
    char kind = 0;        // '`' or '~'; 0 for no fence
    std::size_t run = 0;  // how many of them
    bool opens = false;
};

Fence FenceOf(const std::string& text, const Line& line)
{
    Fence fence;
    const char c = line.begin < line.end ? text[line.begin] : '\0';
    if (c != '`' && c != '~')
        return fence;
    std::size_t run = 0;
    while (line.begin + run < line.end && text[line.begin + run] == c)
        ++run;
    if (run < 3)
        return fence;
    const std::size_t restBegin = line.begin + run;
    const auto rest = text.begin() + static_cast<std::ptrdiff_t>(restBegin);
    const auto end = text.begin() + static_cast<std::ptrdiff_t>(line.end);
    fence.kind = c;
    fence.run = run;
    fence.opens = std::find(rest, end, c) == end;
    return fence;
}

// The run of the fence character that begins the line's text after at most
// three blanks, whatever follows: every line that Discount might take for the
// end of a fence.
std::size_t ClosingRun(const std::string& text, const Line& line, char kind)
{
    const std::size_t start = ContentStart(text, line);
    if (start == std::string::npos)
        return 0;
    std::size_t run = 0;
    while (start + run < line.end && text[start + run] == kind)
        ++run;
    return run;
}

// The lines of the text, those of fenced code marked. Code is marked only
// where Discount certainly sees it: from an opening fence that starts a block
// (after a blank line or at the start) to the first later line that begins
// with as many of its character at least. Without such a line a fence is none.
std::vector<Line> SplitLines(const std::string& text)
{
    // The table is made once at its size, not grown: a text of short lines
    // makes it many times the text's size, and each step would be a copy.
    std::vector<Line> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    bool fenced = false;
    for (std::size_t begin = 0; begin < text.size();) {
        Line line;
        line.begin = begin;
        const std::size_t feed = text.find('\n', begin);
        line.end = feed == std::string::npos ? text.size() : feed;
        line.next = feed == std::string::npos ? text.size() : feed + 1;
        fenced = fenced || FenceOf(text, line).opens;
        lines.push_back(line);
        begin = line.next;
    }
    if (!fenced)
        return lines;
    // The longest run of each fence character that begins a line, from each
    // line to the end, so that an opening fence knows at once whether it is
    // closed; it ends at the first line that may close it.
    std::vector<std::size_t> closingTicks(lines.size() + 1, 0);
    std::vector<std::size_t> closingTildes(lines.size() + 1, 0);
    for (std::size_t i = lines.size(); i-- > 0;) {
        closingTicks[i] = std::max(closingTicks[i + 1], ClosingRun(text, lines[i], '`'));
        closingTildes[i] = std::max(closingTildes[i + 1], ClosingRun(text, lines[i], '~'));
    }
    const auto blank = [&](std::size_t i) {
        return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(lines[i].begin),
                           text.begin() + static_cast<std::ptrdiff_t>(lines[i].end), IsBlank);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Fence open = FenceOf(text, lines[i]);
        if (!open.opens || (i > 0 && !blank(i - 1)))
            continue;
        const std::vector<std::size_t>& closing = open.kind == '`' ? closingTicks : closingTildes;
        if (closing[i + 1] < open.run)
            continue;
        std::size_t close = i + 1;
        while (ClosingRun(text, lines[close], open.kind) < open.run)
            ++close;
        for (std::size_t j = i; j <= close; ++j)
            lines[j].code = true;
        i = close;
    }
    return lines;
}

// The positions where "</style" begins, in text order.
std::vector<std::size_t> StyleEndTags(const std::string& text)
{
    std::vector<std::size_t> tags;
    for (std::size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 2)) {
        if (StartsWithNoCase(text, at, "</style"))
            tags.push_back(at);
    }
    return tags;
}

// "</style" followed by blanks and ">".
bool IsWholeStyleEndTag(const std::string& text, std::size_t at)
{
    at += 7;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    return at < text.size() && text[at] == '>';
}

bool IsStyleStartTag(const std::string& text, std::size_t at)
{
    return StartsWithNoCase(text, at, "<style") &&
           (at + 6 == text.size() || text[at + 6] == '>' || IsBlank(text[at + 6]));
}

const char* Reference(char c)
{
    switch (c) {
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '[': return "&#91;";
    case '`': return "&#96;";
    case '~': return "&#126;";
    case '*': return "&#42;";
    case '_': return "&#95;";
    case '^': return "&#94;";
    case '+': return "&#43;";
    case '-': return "&#45;";
    case '.': return "&#46;";
    case ')': return "&#41;";
    case ':': return "&#58;";
    default: return nullptr;
    }
}

// The characters from which Discount looks ahead for a partner.
bool LooksAhead(char c)
{
    switch (c) {
    case '<':
    case '[':
    case '`':
    case '~':
    case '*':
    case '_':
    case '^': return true;
    default: return false;
    }
}

// Appends the line to out with the quote and list markers that begin it,
// beyond the first keep of them, written as text; returns how many begin it.
int AppendLimitedLine(std::string& out, const std::string& text, const Line& line, int keep)
{
    int depth = 0;
    std::size_t at = line.begin;
    std::size_t copied = line.begin;
    for (;;) {
        while (at < line.end && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        if (at == line.end)
            break;
        std::size_t marker = std::string::npos;  // the character that makes it a marker
        std::size_t after = at;
        const char c = text[at];
        if (c == '>') {
            marker = at;
            after = at + 1;
        } else if ((c == '*' || c == '+' || c == '-') && at + 1 < line.end &&
                   (text[at + 1] == ' ' || text[at + 1] == '\t')) {
            marker = at;
            after = at + 1;
        } else if (c >= '0' && c <= '9') {
            std::size_t digits = at;
            while (digits < line.end && digits - at < 9 && text[digits] >= '0' && text[digits] <= '9')
                ++digits;
            if (digits + 1 < line.end && (text[digits] == '.' || text[digits] == ')') &&
                (text[digits + 1] == ' ' || text[digits + 1] == '\t')) {
                marker = digits;
                after = digits + 1;
            }
        }
        if (marker == std::string::npos)
            break;
        if (++depth > keep) {
            out.append(text, copied, marker - copied);
            out += Reference(text[marker]);
            copied = marker + 1;
        }
        at = after;
    }
    out.append(text, copied, line.next - copied);
    return depth;
}

// Appends the line as plain text of a paragraph: without its indent, its
// quote and list markers, a definition's ":" and the characters from which
// Discount looks ahead written as text.
void AppendFlatLine(std::string& out, const std::string& text, Line line)
{
    while (line.begin < line.end && (text[line.begin] == ' ' || text[line.begin] == '\t'))
        ++line.begin;
    std::string piece;
    AppendLimitedLine(piece, text, line, 0);
    std::size_t i = 0;
    if (!piece.empty() && piece[0] == ':') {
        out += "&#58;";
        i = 1;
    }
    for (; i < piece.size(); ++i) {
        if (LooksAhead(piece[i]))
            out += Reference(piece[i]);
        else
            out += piece[i];
    }
}

// How far Discount may look from each HTML block start (a "<" that begins a
// line) for its end: to the end of the text. Its end is not simply the next
// end tag (block starts nest, and a comment ends only where "-->" ends a
// line), and a block without its end is looked through again from its next
// line on, so nothing shorter is certain.
std::map<std::size_t, std::size_t> BlockStartReach(const std::string& text, const std::vector<Line>& lines)
{
    std::map<std::size_t, std::size_t> reach;
    for (const Line& line : lines) {
        const std::size_t at = ContentStart(text, line);
        if (at != std::string::npos && text[at] == '<')
            reach[at] = text.size() - at;
    }
    return reach;
}

// The text with the "<" of each given "<style" start tag (in text order)
// written as "&lt;" when no whole "</style>" follows the tag.
std::string DisarmStartTags(const std::string& text, const std::vector<std::size_t>& starts)
{
    const std::vector<std::size_t> endTags = StyleEndTags(text);
    std::string out;
    out.reserve(text.size());
    std::size_t copied = 0;
    for (const std::size_t at : starts) {
        const auto end = std::upper_bound(endTags.begin(), endTags.end(), at);
        if (end != endTags.end() && IsWholeStyleEndTag(text, *end))
            continue;
        out.append(text, copied, at - copied);
        out += "&lt;";
        copied = at + 1;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

} // namespace

std::string MarkdownLimiter::Apply(const std::string& markdown)
{
    return FlattenCostlyParagraphs(LimitNesting(DisarmBrokenStyleBlocks(markdown)));
}

std::string MarkdownLimiter::DisarmBrokenStyleBlocks(const std::string& markdown)
{
    std::vector<std::size_t> starts;
    for (const Line& line : SplitLines(markdown)) {
        const std::size_t at = line.code ? std::string::npos : ContentStart(markdown, line);
        if (at != std::string::npos && IsStyleStartTag(markdown, at))
            starts.push_back(at);
    }
    return DisarmStartTags(markdown, starts);
}

std::string MarkdownLimiter::DisarmUnclosedStyleTags(const std::string& html)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
        if (IsStyleStartTag(html, at))
            starts.push_back(at);
    }
    return DisarmStartTags(html, starts);
}

std::string MarkdownLimiter::LimitNesting(const std::string& markdown)
{
    std::string out;
    out.reserve(markdown.size());
    // Code in fences is limited as well: the limit is far beyond any code's
    // needs, and what Discount takes for code is not certain.
    for (const Line& line : SplitLines(markdown))
        AppendLimitedLine(out, markdown, line, kMaxNesting);
    return out;
}

std::string MarkdownLimiter::FlattenCostlyParagraphs(const std::string& markdown)
{
    const std::vector<Line> lines = SplitLines(markdown);
    const std::map<std::size_t, std::size_t> reach = BlockStartReach(markdown, lines);
    std::string out;
    out.reserve(markdown.size());
    const auto blank = [&](const Line& line) {
        return std::all_of(markdown.begin() + static_cast<std::ptrdiff_t>(line.begin),
                           markdown.begin() + static_cast<std::ptrdiff_t>(line.end), IsBlank);
    };
    std::size_t spent = 0;
    std::size_t i = 0;
    while (i < lines.size()) {
        // A paragraph: lines up to a blank one. Code in fences counts as
        // text: a fence that Discount does not take for one must not hide
        // what it holds from the count.
        std::size_t last = i;
        if (!blank(lines[i])) {
            while (last + 1 < lines.size() && !blank(lines[last + 1]))
                ++last;
        }
        const std::size_t begin = lines[i].begin;
        const std::size_t end = lines[last].next;
        // A character looks ahead to the end of its paragraph, or of its row
        // in a table; definitions are out of the text before that.
        const bool table = IsTable(markdown, lines, i, last);
        std::size_t cost = 0;
        std::size_t count = 0;
        for (std::size_t j = i; j <= last; ++j) {
            if (IsReferenceDefinition(markdown, lines[j]))
                continue;
            ++count;
            const std::size_t reachEnd = table ? lines[j].next : end;
            for (std::size_t at = lines[j].begin; at < lines[j].next; ++at) {
                if (LooksAhead(markdown[at]))
                    cost += reachEnd - at;
            }
        }
        for (auto it = reach.lower_bound(begin); it != reach.end() && it->first < end; ++it)
            cost += it->second;
        // Discount walks the lines of a list item or definition again for
        // each of its lines, once more for each level the item is nested in;
        // a table's rows are read once each.
        std::size_t depth = 0;
        for (std::size_t j = i; j <= last; ++j) {
            std::string ignored;
            depth = std::max(depth, static_cast<std::size_t>(AppendLimitedLine(ignored, markdown, lines[j], 0)));
        }
        if (!table)
            cost += (depth + 1) * count * count;
        if (cost <= kWorkBudget - spent) {
            spent += cost;
            out.append(markdown, begin, end - begin);
        } else {
            for (std::size_t j = i; j <= last; ++j)
                AppendFlatLine(out, markdown, lines[j]);
        }
        i = last + 1;
    }
    return out;
}
