#pragma once

#include <string>

// What the help window reads: the home topic's name, a topic's Markdown
// (UTF-8) and the page template and style sheet. Safe to call from any thread.
class IHelpContentProvider {
public:
    // The page template and the style sheet.
    static constexpr unsigned kPageTemplateId = 305;
    static constexpr unsigned kStyleSheetId = 306;

    virtual ~IHelpContentProvider() = default;
    virtual bool GetHomeTopic(std::wstring& topic) = 0;
    // A topic's Markdown: a run-time text stored under its name (without
    // regard to case) or the program's resource. False when neither exists.
    virtual bool GetTopic(std::string& text, const std::wstring& topic) = 0;
    // One of the HTML resources (kPageTemplateId, kStyleSheetId).
    virtual bool GetHtmlResource(std::string& text, unsigned id) = 0;
};
