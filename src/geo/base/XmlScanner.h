#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string.h>
#include <string_view>
#include <vector>

// The markup rules of the system's XML readers, in one place: a pull scanner
// that walks a document and reports start tags, end tags and text runs, and
// the small pieces of text handling every reader of tags needs. The tree
// reader (XmlReader.h) builds its nodes from these events; readers of large
// files walk the events themselves and hand runs of elements to the tree
// reader.
//
// The scanner does not validate: text runs hold CDATA sections and
// references as they stand, comments and processing instructions are
// skipped, a tag ends at its first '>', and end tags must repeat the name of
// the open element byte for byte. Nothing is copied; the events point into
// the caller's input, which must outlive them.

enum XmlParseError : std::int32_t {
    XmlErrorNone = 0,
    XmlErrorMismatchedTag = 1,      // closing tag that does not close the open element
    XmlErrorUnterminatedComment = 2,
    XmlErrorUnterminatedSection = 3,  // CDATA section or processing instruction
    XmlErrorUnterminatedTag = 5,    // '<' without '>'
    XmlErrorUnclosedElement = 6,    // element still open at the end of the input
    XmlErrorTextOutsideRoot = 7,
    XmlErrorEmptyTag = 8,
    XmlErrorMissingName = 9,        // white space right after '<'
};

// ' ', '\t', '\n', '\v', '\f' or '\r' (the last five are 9 to 13).
inline bool IsXmlSpace(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

// Moves i past the white space and the one sign in front of a number in the
// text; true when the sign is '-'.
inline bool SkipXmlNumberLead(std::string_view text, std::size_t& i)
{
    while (i < text.size() && IsXmlSpace(text[i]))
        ++i;
    return i < text.size() && (text[i] == '+' || text[i] == '-') && text[i++] == '-';
}

// The part of a name after the first ':', or the whole name. Names are
// short: a look at each character ends sooner than a library call.
inline std::string_view XmlLocalName(std::string_view name)
{
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':')
            return name.substr(i + 1);
    }
    return name;
}

// Splits a start tag's attribute text into name and raw (not decoded) value
// pairs, in order. The list ends at the end of the text or at the first
// malformed pair: a name without '=', or a value without quotes around it.
class XmlAttributeSplitter {
public:
    explicit XmlAttributeSplitter(std::string_view text) : text_(text) {}

    // The next pair; false at the end of the list.
    bool Next(std::string_view& name, std::string_view& rawValue)
    {
        const std::string_view text = text_;
        std::size_t i = pos_;
        auto skipSpace = [&] {
            while (i < text.size() && IsXmlSpace(text[i]))
                ++i;
        };
        skipSpace();
        if (i >= text.size())
            return Stop();
        const std::size_t nameBegin = i;
        while (i < text.size() && !IsXmlSpace(text[i]) && text[i] != '=')
            ++i;
        name = text.substr(nameBegin, i - nameBegin);
        skipSpace();
        if (name.empty() || i >= text.size() || text[i] != '=')
            return Stop();
        ++i;
        skipSpace();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            return Stop();
        const char quote = text[i++];
        const std::size_t close = text.find(quote, i);
        if (close == std::string_view::npos)
            return Stop();
        rawValue = text.substr(i, close - i);
        pos_ = close + 1;
        return true;
    }

private:
    bool Stop()
    {
        pos_ = text_.size();
        return false;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

class XmlScanner {
public:
    enum Kind : std::uint8_t { StartTag, EndTag, Text, Finished, Error };

    struct Event {
        Kind kind = Error;
        bool selfClosing = false;     // start tags
        std::string_view name;        // tags
        std::string_view attributes;  // start tags; empty without attributes
        std::string_view text;        // text runs, without surrounding white space
        const char* begin = nullptr;  // the tag's '<'
        const char* end = nullptr;    // past the tag's '>'
        std::size_t depth = 0;        // elements open around the tag or text
    };

    XmlScanner() = default;
    XmlScanner(const char* begin, const char* end) { Reset(begin, end); }

    // Starts on a new input with no element open (keeping the memory of the
    // list of open elements).
    void Reset(const char* begin, const char* end);

    // The next event. After the last one comes Finished, or Error when the
    // input breaks the rules (GetError tells which and where); either
    // repeats from then on.
    Event Next();

    XmlParseError GetError() const { return error_; }
    // Where the error was found: the '<' of the tag, comment or section, the
    // start of the text run, or for an element left open its start tag.
    const char* GetErrorPosition() const { return errorPosition_; }

    // Elements open now.
    std::size_t Depth() const { return depth_; }
    // Where the next event starts.
    const char* GetPosition() const { return p_; }
    const char* GetEnd() const { return end_; }
    // Goes on at position, which must follow whole nodes of the current element.
    void SetPosition(const char* position) { p_ = position; }

    // After the start tag of an element that is not self-closing: reads up to
    // and including its end tag and sets end past it. False on a markup error.
    bool SkipElement(const char*& end);

    // Byte searches in [p, end) for readers that cut documents into runs.
    static const char* FindByte(const char* p, const char* end, char c)
    {
        if (p >= end)
            return end;
        const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
        return hit ? static_cast<const char*>(hit) : end;
    }
    static bool StartsWith(const char* p, const char* end, std::string_view what)
    {
        return static_cast<std::size_t>(end - p) >= what.size() && std::memcmp(p, what.data(), what.size()) == 0;
    }
    // The first occurrence of what, or null.
    static const char* FindText(const char* p, const char* end, std::string_view what)
    {
        if (p >= end)
            return nullptr;
        return static_cast<const char*>(::memmem(p, static_cast<std::size_t>(end - p), what.data(), what.size()));
    }
    // The last occurrence of what, or null.
    static const char* FindLastText(const char* p, const char* end, std::string_view what);

private:
    // The first '<' in [p, end), or end. Most runs between tags are a few
    // blanks or a short value, found sooner by a look at the first bytes
    // than by a library call.
    static const char* FindTagStart(const char* p, const char* end)
    {
        for (const char* near = p + (end - p < 16 ? end - p : 16); p < near; ++p) {
            if (*p == '<')
                return p;
        }
        return FindByte(p, end, '<');
    }

    // The rarer paths of Next, out of line (they take and give no event, so
    // that the reader's loop can keep it in registers). SkipCdata: past the
    // CDATA sections that start at lt, the next '<' (or end); null when one
    // is not closed. SkipMarkup: past the comment or processing instruction
    // at lt (true), or false when lt starts neither; a failure to find its
    // end also answers true, with the error set. CloseByName: closes the
    // open element by an end tag (at lt) that names [name, nameEnd) other
    // than the plain end tag does; false, with the error set, when it does
    // not close the open element.
    const char* SkipCdata(const char* lt) const;
    bool SkipMarkup(const char* lt);
    bool CloseByName(const char* lt, const char* name, const char* nameEnd);

    void Open(std::string_view name)
    {
        if (depth_ == open_.size())
            Grow();
        open_[depth_++] = name;
    }
    void Grow();
    Event Fail(XmlParseError error, const char* at)
    {
        error_ = error;
        errorPosition_ = at;
        return Event{};
    }

    const char* p_ = nullptr;
    const char* end_ = nullptr;
    XmlParseError error_ = XmlErrorNone;
    const char* errorPosition_ = nullptr;
    std::vector<std::string_view> open_;  // the names of the open elements, in [0, depth_)
    std::size_t depth_ = 0;
};

// The common events (text, start tags, the end tag of the open element) are
// read here, where the reader's loop can keep the event in registers.
[[gnu::always_inline]] inline XmlScanner::Event XmlScanner::Next()
{
    Event event;
    if (error_ != XmlErrorNone)
        return event;
    const char* const end = end_;
    for (;;) {
        // The text run up to the next tag; CDATA sections belong to the run.
        // Leading white space is skipped first: most runs are nothing else.
        const char* runBegin = p_;
        const char* textBegin = runBegin;
        while (textBegin < end && IsXmlSpace(*textBegin))
            ++textBegin;
        const char* lt = FindTagStart(textBegin, end);
        if (end - lt > 1 && lt[1] == '!' && StartsWith(lt, end, "<![CDATA[")) {
            lt = SkipCdata(lt);
            if (!lt)
                return Fail(XmlErrorUnterminatedSection, runBegin);
        }
        if (textBegin < lt) {
            if (depth_ == 0)
                return Fail(XmlErrorTextOutsideRoot, runBegin);
            const char* textEnd = lt;
            while (IsXmlSpace(textEnd[-1]))
                --textEnd;
            p_ = lt;
            event.kind = Text;
            event.text = std::string_view(textBegin, static_cast<std::size_t>(textEnd - textBegin));
            event.depth = depth_;
            return event;
        }
        if (lt == end) {
            p_ = end;
            // A document cut short must not pass for a complete one.
            if (depth_ > 0)
                return Fail(XmlErrorUnclosedElement, open_[depth_ - 1].data() - 1);
            event.kind = Finished;
            return event;
        }
        const char* tag = lt + 1;
        if (tag < end && (*tag == '!' || *tag == '?') && SkipMarkup(lt)) {
            if (error_ != XmlErrorNone)
                return event;
            continue;
        }
        event.begin = lt;

        // The end tag of the open element, the usual case, needs no search.
        if (tag < end && *tag == '/' && depth_ > 0) {
            const std::string_view open = open_[depth_ - 1];
            const char* name = tag + 1;
            if (static_cast<std::size_t>(end - name) > open.size() && name[open.size()] == '>' &&
                std::memcmp(name, open.data(), open.size()) == 0) {
                --depth_;
                p_ = name + open.size() + 1;
                event.kind = EndTag;
                event.name = open;
                event.end = p_;
                event.depth = depth_;
                return event;
            }
        }

        // The tag ends at the first '>'. The name runs up to white space or
        // that '>', so one pass finds both for a tag without attributes.
        const char* nameEnd = tag;
        while (nameEnd < end && *nameEnd != '>' && !IsXmlSpace(*nameEnd))
            ++nameEnd;
        const char* gt = nameEnd < end && *nameEnd == '>' ? nameEnd : FindByte(nameEnd, end, '>');
        if (gt == end)
            return Fail(XmlErrorUnterminatedTag, lt);
        if (tag == gt)
            return Fail(XmlErrorEmptyTag, lt);
        p_ = gt + 1;
        event.end = p_;
        if (*tag == '/') {
            if (!CloseByName(lt, tag + 1, gt))
                return Event{};
            event.kind = EndTag;
            event.name = std::string_view(tag + 1, static_cast<std::size_t>(gt - tag - 1));
            event.depth = depth_;
            return event;
        }
        if (IsXmlSpace(*tag))
            return Fail(XmlErrorMissingName, lt);

        const bool selfClosing = gt[-1] == '/';
        const char* tagEnd = selfClosing ? gt - 1 : gt;
        if (nameEnd > tagEnd)
            nameEnd = tagEnd;  // "<name/>"
        const char* attributes = nameEnd;
        while (attributes < tagEnd && IsXmlSpace(*attributes))
            ++attributes;
        event.kind = StartTag;
        event.name = std::string_view(tag, static_cast<std::size_t>(nameEnd - tag));
        if (attributes < tagEnd)
            event.attributes = std::string_view(attributes, static_cast<std::size_t>(tagEnd - attributes));
        event.selfClosing = selfClosing;
        event.depth = depth_;
        if (!selfClosing)
            Open(event.name);
        return event;
    }
}
