/*
 * Runs each conversion on one Discount document held in m_document: Compile makes it, then Body,
 * InsertTableOfContents and StripStyleTags read from it, so they need a successful Compile first.
 * The document stays until the next Compile or the destructor frees it. ConvertToHtml finishes the
 * body before putting it into a copy of the template, and assigns the caller's page last.
 */
#include "help/core/MarkdownConverter.h"

#include "help/core/MarkdownLimiter.h"

#include <cstdlib>
#include <cstdio>

extern "C" {
#include <mkdio.h>
}

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The word must be in lower case, since only the text's letters are lowered; a text that ends
// early does not match.
bool StartsWithNoCase(const std::string& text, std::size_t at, const char* word)
{
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size() || LowerAscii(text[at + i]) != word[i])
            return false;
    }
    return true;
}

// Stops only at "<", so the word must begin with it.
std::size_t FindNoCase(const std::string& text, std::size_t from, const char* word)
{
    for (std::size_t at = text.find('<', from); at != std::string::npos; at = text.find('<', at + 1)) {
        if (StartsWithNoCase(text, at, word))
            return at;
    }
    return std::string::npos;
}

std::string EscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        default: out += c;
        }
    }
    return out;
}

// Each CR LF becomes LF, then each LF becomes CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The CR is dropped here because the LF after it writes its own; a CR without an LF is
        // copied as it is.
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

} // namespace

const char* const MarkdownConverter::kSkeleton =
    "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>\r\n</title>\r\n<style>\r\n"
    "</style>\r\n</head>\r\n<body>\r\n</body>\r\n</html>\r\n";

MarkdownConverter::~MarkdownConverter()
{
    FreeDocument();
}

void MarkdownConverter::FreeDocument()
{
    if (m_document != nullptr) {
        mkd_cleanup(static_cast<MMIOT*>(m_document));
        // Cleared so that a later call, such as the destructor's, does not free the document
        // twice.
        m_document = nullptr;
    }
}

bool MarkdownConverter::Compile(const std::string& markdown)
{
    FreeDocument();
    MMIOT* document = mkd_string(markdown.data(), static_cast<int>(markdown.size()), 0);
    if (document == nullptr)
        return false;
    mkd_compile(document, kFlags);
    m_document = document;
    return true;
}

bool MarkdownConverter::Body(std::string& body) const
{
    // The text belongs to the document, so it is copied and not freed here, unlike the buffers of
    // mkd_toc and mkd_css.
    char* text = nullptr;
    const int size = mkd_document(static_cast<MMIOT*>(m_document), &text);
    if (size <= 0 || text == nullptr) {
        body.clear();
        return false;
    }
    body.assign(text, static_cast<std::size_t>(size));
    return true;
}

// Without headings to list, block comes back empty, and the caller then simply removes the marker.
bool MarkdownConverter::InsertTableOfContents(std::string& block) const
{
    char* toc = nullptr;
    const int size = mkd_toc(static_cast<MMIOT*>(m_document), &toc);
    if (size <= 0 || toc == nullptr) {
        std::free(toc);
        block.clear();
        return false;
    }
    block = "<div class=\"toc_frame\">\r\n<div class=\"toc_title\">Table of Contents</div>\r\n<div class=\"toc\">\r\n";
    block.append(toc, static_cast<std::size_t>(size));
    block += "</div></div>\r\n";
    std::free(toc);
    return true;
}

bool MarkdownConverter::StripStyleTags(std::string& rules, std::string& stray) const
{
    char* css = nullptr;
    const int size = mkd_css(static_cast<MMIOT*>(m_document), &css);
    if (size <= 0 || css == nullptr) {
        std::free(css);
        return false;
    }
    const std::string text(css, static_cast<std::size_t>(size));
    std::free(css);
    // Discount hands over each style block with its tags. Only the rules of
    // whole blocks go to the head; anything else stays in the body as text.
    rules.clear();
    stray.clear();
    std::size_t at = 0;
    for (;;) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size())
            break;
        // A missing part gives npos, which passes through the next steps and ends in the stray
        // branch. For "<style>a{}</style >", open is 6, close 10 and after moves from 17 to 18;
        // the three characters from 7 on are the rules, and reading goes on at 19.
        const std::size_t open = StartsWithNoCase(text, at, "<style") ? text.find('>', at) : std::string::npos;
        const std::size_t close = open == std::string::npos ? std::string::npos : FindNoCase(text, open, "</style");
        std::size_t after = close == std::string::npos ? std::string::npos : close + 7;
        while (after < text.size() && IsBlank(text[after]))
            ++after;
        if (after >= text.size() || text[after] != '>') {
            // Everything from the broken block on is escaped, so whole blocks behind it are not
            // read as rules either.
            stray = EscapeHtml(text.substr(at));
            break;
        }
        rules.append(text, open + 1, close - open - 1);
        at = after + 1;
    }
    return true;
}

bool MarkdownConverter::ConvertToHtml(std::string& page, const std::string& markdown)
{
    std::string html = m_template.empty() ? std::string(kSkeleton) : m_template;
    if (!Compile(MarkdownLimiter::Apply(markdown)))
        return false;

    std::string body;
    // The result can be ignored: on failure body is empty, and a page is still made.
    Body(body);
    body = MarkdownLimiter::DisarmUnclosedStyleTags(body);
    std::string rules;
    std::string stray;
    const bool haveRules = StripStyleTags(rules, stray);
    if (!stray.empty())
        body += "<p>" + stray + "</p>\n";
    std::size_t toc = body.find("[toc]");
    if (toc != std::string::npos) {
        std::string block;
        InsertTableOfContents(block);
        // A marker standing alone in its paragraph gives way with the
        // paragraph, so that the block is not nested inside a <p>.
        std::size_t length = 5;
        // For "<p>[toc]</p>" the start moves back by 3 and the length becomes 3 + 5 + 4 = 12, plus
        // one for a line feed behind it.
        if (toc >= 3 && body.compare(toc - 3, 3, "<p>") == 0 && body.compare(toc + 5, 4, "</p>") == 0) {
            toc -= 3;
            length = 12;
            if (toc + length < body.size() && body[toc + length] == '\n')
                ++length;
        }
        body.replace(toc, length, block);
    }

    // Searched before the body is inserted, so a "</body>" within the text cannot be taken for the
    // template's.
    const std::size_t bodyEnd = html.find("</body>");
    if (bodyEnd != std::string::npos)
        html.insert(bodyEnd, body);

    const std::size_t styleEnd = html.find("</style>");
    if (styleEnd != std::string::npos) {
        // Both inserts use the same position, so the style sheet, inserted second, lands before
        // the text's rules. Those come later in the page and win over style sheet rules of equal
        // weight.
        if (haveRules)
            html.insert(styleEnd, rules);
        if (!m_styleSheet.empty())
            html.insert(styleEnd, m_styleSheet);
    }

    // Done last, because the template, style sheet and generated body may mix LF and CR LF.
    page = WithCrLf(html);
    return true;
}
