// The XML tree reader on any bytes: every range of the tree lies inside the
// input, every child points back to its parent, attributes and the text
// accessors read only what the tree gives them, and reading the same bytes
// again into the same root (which reuses its node storage) gives the same tree.
#include "FuzzTarget.h"

#include "geo/base/XmlReader.h"

#include <string>
#include <vector>

namespace {

struct Shape {
    bool ok = false;
    std::int32_t error = 0;
    std::ptrdiff_t position = 0;
    std::vector<std::string_view> names; // every node in document order; text nodes by their text
};

bool Inside(const char* b, const char* e, const char* begin, const char* end)
{
    if (b == nullptr)
        return e == nullptr;
    return begin <= b && b <= e && e <= end;
}

Shape Read(XmlNode& root, const char* begin, const char* end)
{
    Shape shape;
    XmlParseResult result;
    shape.ok = parseXmlTree(result, root, begin, end);
    shape.error = result.error;
    KV_FUZZ_CHECK(shape.ok == (result.error == XmlErrorNone));
    if (!shape.ok) {
        KV_FUZZ_CHECK(result.position != nullptr && begin <= result.position && result.position <= end);
        shape.position = result.position - begin;
    }
    // Without recursion: a deeply nested input must not overflow this walk.
    std::vector<const XmlNode*> pending{&root};
    while (!pending.empty()) {
        const XmlNode* node = pending.back();
        pending.pop_back();
        KV_FUZZ_CHECK(!(node->IsElement() && node->IsText()));
        KV_FUZZ_CHECK(Inside(node->nameBegin, node->nameEnd, begin, end));
        KV_FUZZ_CHECK(Inside(node->attrBegin, node->attrEnd, begin, end));
        KV_FUZZ_CHECK(Inside(node->textBegin, node->textEnd, begin, end));
        shape.names.push_back(node->IsText() ? node->Text() : node->Name());
        if (node->IsElement()) {
            const XmlAttributes attributes = parseXmlAttributes(node->AttributeText());
            for (const auto& [name, value] : attributes)
                KV_FUZZ_CHECK(GetXmlAttribute(attributes, name) == value);
            (void)node->GetText("none");
            (void)node->GetInt(-1);
        }
        for (std::size_t i = node->children.size(); i-- > 0;) {
            const XmlNode* child = node->children[i];
            KV_FUZZ_CHECK(child != nullptr && child->parent == node);
            if (child->IsElement() && !child->Name().empty()) {
                // Lookups by the child's own name find it or an earlier sibling of that name.
                const std::size_t found = node->FindChild(child->Name());
                KV_FUZZ_CHECK(found <= i);
                KV_FUZZ_CHECK(node->GetChild(child->Name()) == node->children[found]);
                (void)node->FindChild(child->Name(), i, true);
                (void)node->FindPath(child->Name(), true);
                (void)node->GetChildInt(child->Name(), 0);
                (void)node->GetPathText(child->Name());
            }
            pending.push_back(child);
        }
    }
    return shape;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    XmlNode root;
    const Shape first = Read(root, begin, end);
    const Shape again = Read(root, begin, end);
    KV_FUZZ_CHECK(first.ok == again.ok && first.error == again.error && first.position == again.position);
    KV_FUZZ_CHECK(first.names == again.names);
    return 0;
}
