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

bool IsAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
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

// The run of backticks or tildes that begins the line's text; 0 when the line
// does not begin with at least three of them.
std::size_t FenceRun(const std::string& text, const Line& line)
{
    const std::size_t start = ContentStart(text, line);
    if (start == std::string::npos || (text[start] != '`' && text[start] != '~'))
        return 0;
    std::size_t run = 0;
    while (start + run < line.end && text[start + run] == text[start])
        ++run;
    return run >= 3 ? run : 0;
}

// The lines of the text, those of fenced code marked. A fence is a line that
// begins with at least three backticks or tildes and is closed by a later line
// that begins with as many of the same at least; without its closing line it
// is none.
std::vector<Line> SplitLines(const std::string& text)
{
    std::vector<Line> lines;
    std::vector<std::size_t> runs;
    std::vector<char> kinds;
    for (std::size_t begin = 0; begin < text.size();) {
        Line line;
        line.begin = begin;
        const std::size_t feed = text.find('\n', begin);
        line.end = feed == std::string::npos ? text.size() : feed;
        line.next = feed == std::string::npos ? text.size() : feed + 1;
        const std::size_t run = FenceRun(text, line);
        runs.push_back(run);
        kinds.push_back(run == 0 ? '\0' : text[ContentStart(text, line)]);
        lines.push_back(line);
        begin = line.next;
    }
    // The longest fence run of each kind from a line to the end, so that an
    // opening fence knows at once whether it is closed.
    std::vector<std::size_t> longestTicks(lines.size() + 1, 0);
    std::vector<std::size_t> longestTildes(lines.size() + 1, 0);
    for (std::size_t i = lines.size(); i-- > 0;) {
        longestTicks[i] = std::max(longestTicks[i + 1], kinds[i] == '`' ? runs[i] : 0);
        longestTildes[i] = std::max(longestTildes[i + 1], kinds[i] == '~' ? runs[i] : 0);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (runs[i] == 0)
            continue;
        const std::vector<std::size_t>& longest = kinds[i] == '`' ? longestTicks : longestTildes;
        if (longest[i + 1] < runs[i])
            continue;
        std::size_t close = i + 1;
        while (kinds[close] != kinds[i] || runs[close] < runs[i])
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

// The lower-case tag name of a start tag "<name" or "<!--" at the position;
// empty when there is none.
std::string StartTagName(const std::string& text, std::size_t at)
{
    if (text.compare(at, 4, "<!--") == 0)
        return "!--";
    std::string name;
    for (std::size_t i = at + 1; i < text.size() && IsAlnum(text[i]); ++i)
        name += LowerAscii(text[i]);
    return name;
}

// The lower-case name of the end tag "</name" at the position.
std::string EndTagName(const std::string& text, std::size_t at)
{
    std::string name;
    for (std::size_t i = at + 2; i < text.size() && IsAlnum(text[i]); ++i)
        name += LowerAscii(text[i]);
    return name;
}

// For each HTML block start (a "<" that begins a line), how far Discount may
// look for its end: to the next end tag of its name ("-->" for a comment), or
// to the end of the text.
std::map<std::size_t, std::size_t> BlockStartReach(const std::string& text, const std::vector<Line>& lines)
{
    std::map<std::string, std::vector<std::size_t>> ends;
    for (std::size_t at = text.find("</"); at != std::string::npos; at = text.find("</", at + 2))
        ends[EndTagName(text, at)].push_back(at);
    for (std::size_t at = text.find("-->"); at != std::string::npos; at = text.find("-->", at + 1))
        ends["!--"].push_back(at);

    std::map<std::size_t, std::size_t> reach;
    std::map<std::string, std::size_t> nextEnd;  // per name, the first end not yet passed
    for (const Line& line : lines) {
        const std::size_t at = line.code ? std::string::npos : ContentStart(text, line);
        if (at == std::string::npos || text[at] != '<')
            continue;
        const std::string name = StartTagName(text, at);
        std::size_t found = text.size();
        const auto list = ends.find(name);
        if (!name.empty() && list != ends.end()) {
            // The starts come in text order, so each name's ends are passed once.
            std::size_t& index = nextEnd[name];
            while (index < list->second.size() && list->second[index] <= at)
                ++index;
            if (index < list->second.size())
                found = list->second[index];
        }
        reach[at] = found - at;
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
    for (const Line& line : SplitLines(markdown)) {
        if (line.code) {
            out.append(markdown, line.begin, line.next - line.begin);
            continue;
        }
        int depth = 0;
        std::size_t at = line.begin;
        std::size_t copied = line.begin;
        for (;;) {
            while (at < line.end && (markdown[at] == ' ' || markdown[at] == '\t'))
                ++at;
            if (at == line.end)
                break;
            std::size_t marker = std::string::npos;  // the character that makes it a marker
            std::size_t after = at;
            const char c = markdown[at];
            if (c == '>') {
                marker = at;
                after = at + 1;
            } else if ((c == '*' || c == '+' || c == '-') && at + 1 < line.end &&
                       (markdown[at + 1] == ' ' || markdown[at + 1] == '\t')) {
                marker = at;
                after = at + 1;
            } else if (c >= '0' && c <= '9') {
                std::size_t digits = at;
                while (digits < line.end && digits - at < 9 && markdown[digits] >= '0' && markdown[digits] <= '9')
                    ++digits;
                if (digits + 1 < line.end && (markdown[digits] == '.' || markdown[digits] == ')') &&
                    (markdown[digits + 1] == ' ' || markdown[digits + 1] == '\t')) {
                    marker = digits;
                    after = digits + 1;
                }
            }
            if (marker == std::string::npos)
                break;
            if (++depth > kMaxNesting) {
                out.append(markdown, copied, marker - copied);
                out += Reference(markdown[marker]);
                copied = marker + 1;
            }
            at = after;
        }
        out.append(markdown, copied, line.next - copied);
    }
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
        // A paragraph: lines up to a blank one or to code in fences.
        std::size_t last = i;
        if (!lines[i].code && !blank(lines[i])) {
            while (last + 1 < lines.size() && !lines[last + 1].code && !blank(lines[last + 1]))
                ++last;
        }
        const std::size_t begin = lines[i].begin;
        const std::size_t end = lines[last].next;
        std::size_t cost = 0;
        if (!lines[i].code) {
            for (std::size_t at = begin; at < end; ++at) {
                if (LooksAhead(markdown[at]))
                    cost += end - at;
            }
            for (auto it = reach.lower_bound(begin); it != reach.end() && it->first < end; ++it)
                cost += it->second;
        }
        if (cost <= kWorkBudget - spent) {
            spent += cost;
            out.append(markdown, begin, end - begin);
        } else {
            for (std::size_t at = begin; at < end; ++at) {
                const char c = markdown[at];
                if (LooksAhead(c))
                    out += Reference(c);
                else
                    out += c;
            }
        }
        i = last + 1;
    }
    return out;
}
