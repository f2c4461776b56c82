#include "help/core/MarkdownConverter.h"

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

bool StartsWithNoCase(const std::string& text, std::size_t at, const char* word)
{
    for (std::size_t i = 0; word[i] != '\0'; ++i) {
        if (at + i >= text.size() || LowerAscii(text[at + i]) != word[i])
            return false;
    }
    return true;
}

// Each CR LF becomes LF, then each LF becomes CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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
    char* text = nullptr;
    const int size = mkd_document(static_cast<MMIOT*>(m_document), &text);
    if (size <= 0 || text == nullptr) {
        body.clear();
        return false;
    }
    body.assign(text, static_cast<std::size_t>(size));
    return true;
}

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

bool MarkdownConverter::StripStyleTags(std::string& rules) const
{
    char* css = nullptr;
    const int size = mkd_css(static_cast<MMIOT*>(m_document), &css);
    if (size <= 0 || css == nullptr) {
        std::free(css);
        return false;
    }
    std::string text(css, static_cast<std::size_t>(size));
    std::free(css);
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    if (StartsWithNoCase(text, begin, "<style>"))
        begin += 7;
    if (end - begin >= 8 && StartsWithNoCase(text, end - 8, "</style>"))
        end -= 8;
    rules = text.substr(begin, end - begin);
    return true;
}

bool MarkdownConverter::ConvertToHtml(std::string& page, const std::string& markdown)
{
    std::string html = m_template.empty() ? std::string(kSkeleton) : m_template;
    if (!Compile(markdown))
        return false;

    std::string body;
    Body(body);
    std::size_t toc = body.find("[toc]");
    if (toc != std::string::npos) {
        std::string block;
        InsertTableOfContents(block);
        // A marker standing alone in its paragraph gives way with the
        // paragraph, so that the block is not nested inside a <p>.
        std::size_t length = 5;
        if (toc >= 3 && body.compare(toc - 3, 3, "<p>") == 0 && body.compare(toc + 5, 4, "</p>") == 0) {
            toc -= 3;
            length = 12;
            if (toc + length < body.size() && body[toc + length] == '\n')
                ++length;
        }
        body.replace(toc, length, block);
    }

    const std::size_t bodyEnd = html.find("</body>");
    if (bodyEnd != std::string::npos)
        html.insert(bodyEnd, body);

    const std::size_t styleEnd = html.find("</style>");
    if (styleEnd != std::string::npos) {
        std::string rules;
        if (StripStyleTags(rules))
            html.insert(styleEnd, rules);
        if (!m_styleSheet.empty())
            html.insert(styleEnd, m_styleSheet);
    }

    page = WithCrLf(html);
    return true;
}
