/*
 * Parses XML into a tree of nodes and offers lookups by name or path, with defaults for what is
 * absent. parseXmlTree turns scanner events into nodes through XmlTreeBuilder, which counts
 * children while parsing and lays out the child lists when it is destroyed. The nodes belong to
 * the root's Tree and hold pointers to the parsed characters, not copies, so both the root and
 * those characters must outlive any use of the nodes. Parsing into the same root again overwrites
 * its earlier nodes.
 */
#include "geo/base/XmlReader.h"

#include "geo/base/XmlWriter.h"

#include <climits>
#include <vector>

namespace {

const XmlTextCodec Codec{};

} // namespace

// Storage of a parsed tree, held by its root: nodes in blocks (so a large
// document costs few allocations) and one array holding every child list.
// A new parse into the same root reuses the blocks, the array and the
// scanner, so reading a document in many small runs allocates nothing after
// the first run.
struct XmlNode::Tree {
    // Blocks are never resized, so a node keeps its address while more are added; parent links and
    // the child array rely on that.
    static constexpr std::size_t BlockSize = 1024;
    std::vector<std::unique_ptr<XmlNode[]>> blocks;
    std::size_t nodeCount = 0;  // nodes in use, from the first block on
    // Each node's children span points into this array, so resizing it invalidates all the spans
    // laid out before.
    std::vector<XmlNode*> childSlots;
    XmlScanner scanner;  // keeps its list of open elements
};

// The constructor and destructor are defined here because the Tree that tree_ owns is a complete
// type only from this point on.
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
        // The blocks stay allocated; Append hands their nodes out again from the first one.
        tree_->nodeCount = 0;
        root_.children = {};
        root_.childCount_ = 0;
    }
    XmlTreeBuilder(const XmlTreeBuilder&) = delete;
    XmlTreeBuilder& operator=(const XmlTreeBuilder&) = delete;

    // Also on failure: the nodes built so far stay below the root.
    ~XmlTreeBuilder() { Finish(); }

    XmlScanner& Scanner() { return tree_->scanner; }

    XmlNode* Append(XmlNode* parent)
    {
        XmlNode::Tree& t = *tree_;
        const std::size_t block = t.nodeCount / XmlNode::Tree::BlockSize;
        // Nodes fill the blocks in order, so at most one block is missing. Node 1024 is the first
        // that needs block 1, where it gets index 0.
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
        // Only counted here. The child's place in the list is settled in Finish, so children stays
        // empty while the parse is running.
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
        // Sized once before any span is made, so the slots do not move during the layout. Each
        // node fills exactly one slot, as it has one parent.
        t.childSlots.resize(t.nodeCount);
        XmlNode** slots = t.childSlots.data();
        std::size_t cursor = 0;
        auto reserveSlice = [&](XmlNode& node) {
            if (node.childCount_ > 0) {
                // The slice starts with length zero and grows as its children are reached. The
                // cursor moves on by the full count, which keeps the slices apart.
                node.children = std::span<XmlNode* const>(slots + cursor, std::size_t{0});
                cursor += node.childCount_;
                node.childCount_ = 0;
            }
        };
        // The root is not among the counted nodes, so its slice has to be set aside before the
        // loop reaches its first child.
        reserveSlice(root_);
        std::size_t left = t.nodeCount;
        for (std::size_t b = 0; left > 0; ++b) {
            XmlNode* block = t.blocks[b].get();
            for (std::size_t i = 0; i < XmlNode::Tree::BlockSize && left > 0; ++i, --left) {
                XmlNode& node = block[i];
                reserveSlice(node);
                XmlNode& parent = *node.parent;
                // The next free slot is the start of the parent's slice plus the children already
                // placed. If the root holds a and b, and a holds c, the nodes come as a, c, b: the
                // root owns slots 0 and 1, a owns slot 2, and the nodes land in slots 0, 2 and 1.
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

// Returns an index, or the number of children when nothing matches. A caller can go on to the next
// match by passing the last index plus one as start.
std::size_t XmlNode::FindChild(std::string_view name, std::size_t start, bool localNames) const
{
    if (name.empty())
        return children.size();
    // The prefix is taken off the sought name too, so a prefixed name also finds children with
    // another prefix or none.
    if (localNames)
        name = XmlLocalName(name);
    for (std::size_t i = start; i < children.size(); ++i) {
        const XmlNode& child = *children[i];
        if (child.IsElement() && (localNames ? XmlLocalName(child.Name()) : child.Name()) == name)
            return i;
    }
    return children.size();
}

const XmlNode* XmlNode::GetChild(std::string_view name, bool localNames) const
{
    const std::size_t at = FindChild(name, 0, localNames);
    return at < children.size() ? children[at] : nullptr;
}

// Walks down from this node, also when the path starts with a separator. Each step takes the first
// child of that name and does not go back: if the first a has no b, the path a/b gives null even
// when a second a has one.
const XmlNode* XmlNode::FindPath(std::string_view path, bool localNames) const
{
    const XmlNode* node = this;
    std::size_t pos = 0;
    while (node) {
        // Skipping whole runs of separators means doubled, leading and trailing ones have no
        // effect, and an empty path gives this node itself.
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
    // Only the first text child counts; text after a nested element is not joined to it. The
    // default applies when there is no text child at all.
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
        if (child->IsText())
            return XmlTextToInt(child->Text(), def);
    }
    return def;
}

// Reads the digits after the lead and ignores whatever follows them, so 12px gives 12. Text that
// has no digit there gives 0; the default is for empty text and for negative numbers.
int XmlTextToInt(std::string_view text, int def)
{
    if (text.empty())
        return def;
    std::size_t i = 0;
    const bool negative = SkipXmlNumberLead(text, i);
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The value is held one above INT_MAX, so further digits can neither overflow it nor bring
        // it back into range.
        if (value > INT_MAX)
            value = static_cast<long long>(INT_MAX) + 1;  // saturate; sign decides below
    }
    // A negative number gives the default, while -0 passes as 0.
    if (negative && value != 0)
        return def;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

int XmlNode::GetPathInt(std::string_view path, int def, bool localNames) const
{
    const XmlNode* node = FindPath(path, localNames);
    // A missing node and a node without text both end in the same default.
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
    // Made before the test for empty input, so the root loses its old children in that case too.
    // Its destructor links the children on every return, which means the tree can be read only
    // after this function has returned.
    XmlTreeBuilder builder(root);
    if (!begin || begin >= end)
        return true;

    XmlScanner& scanner = builder.Scanner();
    scanner.Reset(begin, end);
    XmlNode* current = &root;
    for (;;) {
        const XmlScanner::Event event = scanner.Next();
        switch (event.kind) {
        case XmlScanner::Text: {
            XmlNode* text = builder.Append(current);
            text->textBegin = event.text.data();
            text->textEnd = event.text.data() + event.text.size();
            break;
        }
        case XmlScanner::StartTag: {
            XmlNode* element = builder.Append(current);
            element->nameBegin = event.name.data();
            element->nameEnd = event.name.data() + event.name.size();
            // Without attributes both pointers stay null, as Append set them.
            if (!event.attributes.empty()) {
                element->attrBegin = event.attributes.data();
                element->attrEnd = event.attributes.data() + event.attributes.size();
            }
            // A self-closing element gets no end event, so it must not become the current one.
            if (!event.selfClosing)
                current = element;
            break;
        }
        case XmlScanner::EndTag:
            // There is no test for the root here: this relies on the scanner reporting an end tag
            // only while an element is open.
            current = current->parent;
            break;
        case XmlScanner::Finished:
            return true;
        case XmlScanner::Error:
            result.error = scanner.GetError();
            result.position = scanner.GetErrorPosition();
            return false;
        }
    }
}

XmlAttributes parseXmlAttributes(std::string_view text)
{
    // When a name occurs twice, the later value replaces the earlier one.
    XmlAttributes attributes;
    XmlAttributeSplitter pairs(text);
    std::string_view name;
    std::string_view value;
    // Values are decoded only after splitting, so a decoded quote cannot end one.
    while (pairs.Next(name, value))
        attributes[std::string(name)] = Codec.Decode(value);
    return attributes;
}

const std::string& GetXmlAttribute(const XmlAttributes& attributes, std::string_view name)
{
    // Shared by all misses, so a reference can be returned in either case. A missing attribute
    // looks the same as an empty one, and a reference to a found value lasts only as long as its
    // entry in the map.
    static const std::string Empty;
    const auto it = attributes.find(name);
    return it == attributes.end() ? Empty : it->second;
}
