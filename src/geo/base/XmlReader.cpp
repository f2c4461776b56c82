#include "geo/base/XmlReader.h"

#include "geo/base/XmlWriter.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace {

const XmlTextCodec Codec{};

// ' ', '\t', '\n', '\v', '\f' or '\r' (the last five are 9 to 13).
bool IsSpace(char c)
{
    return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t';
}

bool StartsWith(const char* p, const char* end, std::string_view what)
{
    return static_cast<std::size_t>(end - p) >= what.size() &&
           std::memcmp(p, what.data(), what.size()) == 0;
}

const char* FindByte(const char* p, const char* end, char c)
{
    if (p >= end)
        return end;
    const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p));
    return hit ? static_cast<const char*>(hit) : end;
}

// The first '<' in [p, end), or end. Most runs between tags are a few
// blanks or a short value, found sooner by a look at the first bytes than
// by a library call.
const char* FindTagStart(const char* p, const char* end)
{
    for (const char* near = p + std::min<std::ptrdiff_t>(end - p, 16); p < near; ++p) {
        if (*p == '<')
            return p;
    }
    return FindByte(p, end, '<');
}

bool IsCdataStart(const char* lt, const char* end)
{
    static constexpr std::string_view CdataOpen = "<![CDATA[";
    return end - lt > 1 && lt[1] == '!' && StartsWith(lt, end, CdataOpen);
}

// Whether [p, end) starts with the name and '>'.
bool IsEndTagOf(const char* p, const char* end, std::string_view name)
{
    return static_cast<std::size_t>(end - p) > name.size() && p[name.size()] == '>' &&
           std::memcmp(p, name.data(), name.size()) == 0;
}

// The first occurrence of what in [p, end), or null.
const char* FindText(const char* p, const char* end, std::string_view what)
{
    if (p >= end)
        return nullptr;
    const std::string_view hay(p, static_cast<std::size_t>(end - p));
    const std::size_t at = hay.find(what);
    return at == std::string_view::npos ? nullptr : p + at;
}

std::string_view LocalName(std::string_view name)
{
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

} // namespace

// Storage of a parsed tree, held by its root: nodes in blocks (so a large
// document costs few allocations) and one array holding every child list.
// A new parse into the same root reuses the blocks and the array, so reading
// a document in many small runs allocates nothing after the first run.
struct XmlNode::Tree {
    static constexpr std::size_t BlockSize = 1024;
    std::vector<std::unique_ptr<XmlNode[]>> blocks;
    std::size_t nodeCount = 0;  // nodes in use, from the first block on
    std::vector<XmlNode*> childSlots;
};

XmlNode::XmlNode() = default;
XmlNode::~XmlNode() = default;

// Creates the nodes of one parse below a root and hands them to it at the end.
class XmlTreeBuilder {
public:
    explicit XmlTreeBuilder(XmlNode& root) : root_(root)
    {
        if (!root_.tree_)
            root_.tree_ = std::make_unique<XmlNode::Tree>();
        tree_ = root_.tree_.get();
        tree_->nodeCount = 0;
        root_.children = {};
        root_.childCount_ = 0;
    }
    XmlTreeBuilder(const XmlTreeBuilder&) = delete;
    XmlTreeBuilder& operator=(const XmlTreeBuilder&) = delete;

    // Also on failure: the nodes built so far stay below the root.
    ~XmlTreeBuilder() { Finish(); }

    XmlNode* Append(XmlNode* parent)
    {
        XmlNode::Tree& t = *tree_;
        const std::size_t block = t.nodeCount / XmlNode::Tree::BlockSize;
        if (block == t.blocks.size())
            AddBlock();
        XmlNode* node = &t.blocks[block][t.nodeCount % XmlNode::Tree::BlockSize];
        ++t.nodeCount;
        // A reused node still holds what an earlier parse put there.
        node->parent = parent;
        node->nameBegin = node->nameEnd = nullptr;
        node->attrBegin = node->attrEnd = nullptr;
        node->textBegin = node->textEnd = nullptr;
        node->children = {};
        node->childCount_ = 0;
        ++parent->childCount_;
        return node;
    }

private:
    void AddBlock() { tree_->blocks.push_back(std::make_unique<XmlNode[]>(XmlNode::Tree::BlockSize)); }

    // Lays out the child lists: nodes were created in document order, so each
    // node's parent has its slice already when the node is reached.
    void Finish()
    {
        XmlNode::Tree& t = *tree_;
        t.childSlots.resize(t.nodeCount);
        XmlNode** slots = t.childSlots.data();
        std::size_t cursor = 0;
        auto reserveSlice = [&](XmlNode& node) {
            if (node.childCount_ > 0) {
                node.children = std::span<XmlNode* const>(slots + cursor, std::size_t{0});
                cursor += node.childCount_;
                node.childCount_ = 0;
            }
        };
        reserveSlice(root_);
        std::size_t left = t.nodeCount;
        for (std::size_t b = 0; left > 0; ++b) {
            XmlNode* block = t.blocks[b].get();
            for (std::size_t i = 0; i < XmlNode::Tree::BlockSize && left > 0; ++i, --left) {
                XmlNode& node = block[i];
                reserveSlice(node);
                XmlNode& parent = *node.parent;
                const std::size_t at =
                    static_cast<std::size_t>(parent.children.data() - slots) + parent.children.size();
                slots[at] = &node;
                parent.children = std::span<XmlNode* const>(parent.children.data(),
                                                             parent.children.size() + 1);
            }
        }
    }

    XmlNode& root_;
    XmlNode::Tree* tree_;
};

std::size_t XmlNode::FindChild(std::string_view name, std::size_t start, bool localNames) const
{
    if (name.empty())
        return children.size();
    if (localNames)
        name = LocalName(name);
    for (std::size_t i = start; i < children.size(); ++i) {
        const XmlNode& child = *children[i];
        if (child.IsElement() && (localNames ? LocalName(child.Name()) : child.Name()) == name)
            return i;
    }
    return children.size();
}

const XmlNode* XmlNode::GetChild(std::string_view name, bool localNames) const
{
    const std::size_t at = FindChild(name, 0, localNames);
    return at < children.size() ? children[at] : nullptr;
}

const XmlNode* XmlNode::FindPath(std::string_view path, bool localNames) const
{
    const XmlNode* node = this;
    std::size_t pos = 0;
    while (node) {
        while (pos < path.size() && (path[pos] == '/' || path[pos] == '\\'))
            ++pos;
        if (pos >= path.size())
            break;
        std::size_t end = pos;
        while (end < path.size() && path[end] != '/' && path[end] != '\\')
            ++end;
        node = node->GetChild(path.substr(pos, end - pos), localNames);
        pos = end;
    }
    return node;
}

std::string XmlNode::GetText(std::string_view def) const
{
    for (const auto& child : children) {
        if (child->IsText())
            return std::string(child->Text());
    }
    return std::string(def);
}

std::string XmlNode::GetPathText(std::string_view path, std::string_view def, bool localNames) const
{
    const XmlNode* node = FindPath(path, localNames);
    return node ? node->GetText(def) : std::string(def);
}

std::string XmlNode::GetChildText(std::string_view name, std::string_view def, bool localNames) const
{
    const XmlNode* node = GetChild(name, localNames);
    return node ? node->GetText(def) : std::string(def);
}

int XmlNode::GetInt(int def) const
{
    for (const auto& child : children) {
        if (!child->IsText())
            continue;
        const std::string_view text = child->Text();
        std::size_t i = 0;
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            negative = text[i++] == '-';
        long long value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value * 10 + (text[i] - '0');
            if (value > INT_MAX)
                value = static_cast<long long>(INT_MAX) + 1;  // saturate; sign decides below
        }
        if (negative && value != 0)
            return def;
        return value > INT_MAX ? INT_MAX : static_cast<int>(value);
    }
    return def;
}

int XmlNode::GetPathInt(std::string_view path, int def, bool localNames) const
{
    const XmlNode* node = FindPath(path, localNames);
    return node ? node->GetInt(def) : def;
}

int XmlNode::GetChildInt(std::string_view name, int def, bool localNames) const
{
    const XmlNode* node = GetChild(name, localNames);
    return node ? node->GetInt(def) : def;
}

bool parseXmlTree(XmlParseResult& result, XmlNode& root, const char* begin, const char* end)
{
    result = XmlParseResult{};
    result.end = end;
    auto fail = [&result](XmlParseError error, const char* at) {
        result.error = error;
        result.position = at;
        return false;
    };
    XmlTreeBuilder builder(root);
    if (!begin || begin >= end)
        return true;

    static constexpr std::string_view CdataOpen = "<![CDATA[";
    XmlNode* current = &root;
    const char* p = begin;
    for (;;) {
        // The text run up to the next tag; CDATA sections belong to the run.
        // Leading white space is skipped first: most runs are nothing else.
        const char* runBegin = p;
        const char* textBegin = runBegin;
        while (textBegin < end && IsSpace(*textBegin))
            ++textBegin;
        const char* lt = FindTagStart(textBegin, end);
        while (lt != end && IsCdataStart(lt, end)) {
            const char* close = FindText(lt + CdataOpen.size(), end, "]]>");
            if (!close)
                return fail(XmlErrorUnterminatedSection, runBegin);
            lt = FindTagStart(close + 3, end);
        }
        if (textBegin < lt) {
            if (!current->IsElement())
                return fail(XmlErrorTextOutsideRoot, runBegin);
            const char* textEnd = lt;
            while (IsSpace(textEnd[-1]))
                --textEnd;
            XmlNode* text = builder.Append(current);
            text->textBegin = textBegin;
            text->textEnd = textEnd;
        }
        if (lt == end)
            break;

        const char* tag = lt + 1;
        if (tag < end && (*tag == '!' || *tag == '?')) {
            if (StartsWith(lt, end, "<!--")) {
                const char* close = FindText(lt + 4, end, "-->");
                if (!close)
                    return fail(XmlErrorUnterminatedComment, lt);
                p = close + 3;
                continue;
            }
            if (*tag == '?') {
                const char* close = FindText(lt + 2, end, "?>");
                if (!close)
                    return fail(XmlErrorUnterminatedSection, lt);
                p = close + 2;
                continue;
            }
        }

        // The end tag of the open element, the usual case, needs no search.
        if (tag < end && *tag == '/' && current->IsElement() && IsEndTagOf(tag + 1, end, current->Name())) {
            p = tag + 2 + current->Name().size();
            current = current->parent;
            continue;
        }

        // The tag ends at the first '>'. The name runs up to white space or
        // that '>', so one pass finds both for a tag without attributes.
        const char* nameEnd = tag;
        while (nameEnd < end && *nameEnd != '>' && !IsSpace(*nameEnd))
            ++nameEnd;
        const char* gt = nameEnd < end && *nameEnd == '>' ? nameEnd : FindByte(nameEnd, end, '>');
        if (gt == end)
            return fail(XmlErrorUnterminatedTag, lt);
        if (tag == gt)
            return fail(XmlErrorEmptyTag, lt);
        p = gt + 1;

        if (*tag == '/') {
            const std::string_view name(tag + 1, static_cast<std::size_t>(gt - tag - 1));
            if (name.empty())
                return fail(XmlErrorEmptyTag, lt);
            if (!current->IsElement() || name != current->Name())
                return fail(XmlErrorMismatchedTag, lt);
            current = current->parent;
            continue;
        }

        if (IsSpace(*tag))
            return fail(XmlErrorMissingName, lt);
        const bool selfClosing = gt[-1] == '/';
        const char* tagEnd = selfClosing ? gt - 1 : gt;
        if (nameEnd > tagEnd)
            nameEnd = tagEnd;  // "<name/>"

        XmlNode* element = builder.Append(current);
        element->nameBegin = tag;
        element->nameEnd = nameEnd;
        const char* attr = nameEnd;
        while (attr < tagEnd && IsSpace(*attr))
            ++attr;
        if (attr < tagEnd) {
            element->attrBegin = attr;
            element->attrEnd = tagEnd;
        }
        if (!selfClosing)
            current = element;
    }

    // A document cut short must not pass for a complete one.
    if (current->IsElement())
        return fail(XmlErrorUnclosedElement, current->nameBegin - 1);
    return true;
}

XmlAttributes parseXmlAttributes(std::string_view text)
{
    XmlAttributes attributes;
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
    };
    for (;;) {
        skipSpace();
        if (i >= text.size())
            break;
        const std::size_t nameBegin = i;
        while (i < text.size() && !IsSpace(text[i]) && text[i] != '=')
            ++i;
        const std::string_view name = text.substr(nameBegin, i - nameBegin);
        skipSpace();
        if (name.empty() || i >= text.size() || text[i] != '=')
            break;
        ++i;
        skipSpace();
        if (i >= text.size() || (text[i] != '"' && text[i] != '\''))
            break;
        const char quote = text[i++];
        const std::size_t close = text.find(quote, i);
        if (close == std::string_view::npos)
            break;
        // Values are decoded only after splitting, so a decoded quote cannot end one.
        attributes[std::string(name)] = Codec.Decode(text.substr(i, close - i));
        i = close + 1;
    }
    return attributes;
}

const std::string& GetXmlAttribute(const XmlAttributes& attributes, std::string_view name)
{
    static const std::string Empty;
    const auto it = attributes.find(name);
    return it == attributes.end() ? Empty : it->second;
}
