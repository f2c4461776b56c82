#pragma once

#include <string>

// Turns one Markdown text (UTF-8) into one complete HTML page with Discount:
// the generated body goes before the template's first "</body>", the style
// sheet and then the text's own style rules before its first "</style>", and
// the table of contents replaces the body's first "[toc]". Every line of the
// page ends with CR LF. The text passes MarkdownLimiter first, so that no
// text makes the conversion slow, and only the rules of whole style blocks
// reach the page's head; anything else of the text stays in the body.
//
//   MarkdownConverter converter;
//   converter.SetStyleSheet(css);
//   std::string page;
//   if (converter.ConvertToHtml(page, markdown)) browser.ShowHtml(page);
class MarkdownConverter {
public:
    // The Discount flags of every conversion: table of contents, footnotes,
    // definition lists, fenced code and id anchors on headings.
    static constexpr unsigned kFlags = 0x7201000;
    // The page used while no template is set (130 bytes).
    static const char* const kSkeleton;

    MarkdownConverter() = default;
    MarkdownConverter(const MarkdownConverter&) = delete;
    MarkdownConverter& operator=(const MarkdownConverter&) = delete;
    virtual ~MarkdownConverter();

    // An empty template means the built-in skeleton; an empty style sheet none.
    void SetTemplate(const std::string& pageTemplate) { m_template = pageTemplate; }
    void SetStyleSheet(const std::string& styleSheet) { m_styleSheet = styleSheet; }

    // False only when Discount cannot make a document of the text; page is
    // then unchanged.
    bool ConvertToHtml(std::string& page, const std::string& markdown);

private:
    bool Compile(const std::string& markdown);
    bool Body(std::string& body) const;
    bool InsertTableOfContents(std::string& block) const;
    // The rules of the text's whole style blocks; what is left of broken ones
    // comes back as HTML text for the body.
    bool StripStyleTags(std::string& rules, std::string& stray) const;
    void FreeDocument();

    void* m_document = nullptr;  // Discount's MMIOT of the last conversion
    std::string m_template;
    std::string m_styleSheet;
};
