#pragma once

#include "geo/base/XmlScanner.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// A light, non-validating XML reader. The tree holds ranges into the caller's
// input buffer, which must outlive the tree and stay unchanged; no text is
// copied while parsing. Names compare byte for byte, or, with the local names
// flag, by the part after the first ':' on both sides.

// One node: an element (it has a name), a text node (it has a text range) or
// the document root (neither). The root owns every node of its tree; nodes
// are read-only once parsed.
class XmlNode {
public:
    XmlNode();
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    XmlNode* parent = nullptr;
    const char* nameBegin = nullptr;
    const char* nameEnd = nullptr;
    const char* attrBegin = nullptr;  // both null when the tag has no attributes
    const char* attrEnd = nullptr;
    const char* textBegin = nullptr;  // both null for elements
    const char* textEnd = nullptr;
    std::span<XmlNode* const> children;  // in document order

    bool IsElement() const { return nameBegin != nullptr; }
    bool IsText() const { return textBegin != nullptr; }
    std::string_view Name() const { return Range(nameBegin, nameEnd); }
    std::string_view AttributeText() const { return Range(attrBegin, attrEnd); }
    std::string_view Text() const { return Range(textBegin, textEnd); }

    // The first child element with that name, or null.
    const XmlNode* GetChild(std::string_view name, bool localNames = false) const;
    // The position of the first child element with that name at or after
    // start; children.size() when there is none (or the name is empty).
    std::size_t FindChild(std::string_view name, std::size_t start = 0,
                          bool localNames = false) const;
    // Descends by path segments separated by '/' or '\\' (leading and repeated
    // separators are skipped), each into the first child element of that name.
    // An empty path gives this node; a path that leads nowhere gives null.
    const XmlNode* FindPath(std::string_view path, bool localNames = false) const;

    // The raw (not decoded) text of the first text child, else the default.
    std::string GetText(std::string_view def = {}) const;
    std::string GetPathText(std::string_view path, std::string_view def = {},
                            bool localNames = false) const;
    std::string GetChildText(std::string_view name, std::string_view def = {},
                             bool localNames = false) const;
    // The decimal integer at the start of the first text child; the default
    // when the node or its text is missing or the number is negative.
    int GetInt(int def) const;
    int GetPathInt(std::string_view path, int def, bool localNames = false) const;
    int GetChildInt(std::string_view name, int def, bool localNames = false) const;

private:
    friend class XmlTreeBuilder;
    struct Tree;

    static std::string_view Range(const char* b, const char* e)
    {
        return b ? std::string_view(b, static_cast<std::size_t>(e - b)) : std::string_view();
    }

    std::uint32_t childCount_ = 0;  // while the tree is built
    std::unique_ptr<Tree> tree_;    // the root's storage of nodes and child lists
};

// The decimal integer at the start of a text child's text, as GetInt reads
// it; the default for an empty text (no text child) or a negative number.
int XmlTextToInt(std::string_view text, int def);

struct XmlParseResult {
    std::int32_t error = XmlErrorNone;
    const char* position = nullptr;  // where the error was found
    const char* end = nullptr;       // end of the input
};

// Builds the document's nodes below root, replacing what root held before
// (the root keeps its node storage and reuses it for the next parse).
// Returns false with result filled at the first error; the nodes built so far
// stay below root. An empty input is a success with no nodes.
bool parseXmlTree(XmlParseResult& result, XmlNode& root, const char* begin, const char* end);

// Attribute name -> decoded value; a repeated name keeps the last value.
using XmlAttributes = std::map<std::string, std::string, std::less<>>;

// Splits a start tag's attribute text into pairs, then decodes each value.
// The list ends at the end of the text or at the first malformed pair.
XmlAttributes parseXmlAttributes(std::string_view attributeText);
// The value, or an empty string when the name is missing.
const std::string& GetXmlAttribute(const XmlAttributes& attributes, std::string_view name);
