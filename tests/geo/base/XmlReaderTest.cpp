/*
 * Checks the XML reader, which builds a tree of nodes whose names, attributes and texts are ranges
 * over the input bytes. The input must therefore outlive the tree, and references stay undecoded
 * until a caller decodes them or splits the attributes. Lookups by child name or path run on the
 * finished tree and fall back to a default. A failed parse reports the kind and place of the error
 * and leaves the nodes built so far under the root.
 */
#include "geo/base/XmlReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

// A parsed document over a heap block of exactly the input's size, so the
// address sanitizer reports any read behind the last byte.
struct Parsed {
    // Copies the bytes without a terminating zero, so the parser has to rely on the end pointer
    // alone. The parse runs in the constructor, and tests look at ok before they use the tree.
    explicit Parsed(std::string_view text) : size(text.size()), data(new char[text.size()])
    {
        std::memcpy(data.get(), text.data(), text.size());
        ok = parseXmlTree(result, root, data.get(), data.get() + size);
    }
    // Valid only after a failed parse, because success leaves the position null.
    std::ptrdiff_t ErrorOffset() const { return result.position - data.get(); }

    std::size_t size;
    // Owns the bytes that the nodes and the result point into, so neither may be used once this
    // object is gone.
    std::unique_ptr<char[]> data;
    XmlParseResult result;
    // Top-level nodes point back to this member as their parent, so its address matters as long as
    // the tree is in use.
    XmlNode root;
    bool ok = false;
};

const char* const Gpx =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- written by hand -->\n"
    "<gpx:gpx version=\"1.1\" creator=\"test\">\n"
    "  <gpx:wpt lat=\"47.5\" lon=\"8.25\" />\n"
    "  <gpx:trk>\n"
    "    <gpx:name>  Ride &amp; Run  </gpx:name>\n"
    "    <gpx:number>12</gpx:number>\n"
    "    <gpx:trkseg><gpx:trkpt lat=\"1\" lon=\"2\"><gpx:ele>500</gpx:ele></gpx:trkpt>"
    "<gpx:trkpt lat=\"3\" lon=\"4\"/></gpx:trkseg>\n"
    "  </gpx:trk>\n"
    "</gpx:gpx>\n";

} // namespace

TEST(XmlReader, BuildsATreeOfRangesOverTheInput)
{
    Parsed doc(Gpx);
    ASSERT_TRUE(doc.ok) << doc.result.error;
    EXPECT_EQ(doc.result.error, XmlErrorNone);
    // The declaration, the comment and the blanks around them leave no nodes.
    ASSERT_EQ(doc.root.children.size(), 1u);

    const XmlNode& gpx = *doc.root.children[0];
    EXPECT_EQ(gpx.parent, &doc.root);
    EXPECT_EQ(gpx.Name(), "gpx:gpx");
    EXPECT_EQ(gpx.AttributeText(), "version=\"1.1\" creator=\"test\"");
    EXPECT_GE(gpx.nameBegin, doc.data.get());
    EXPECT_LT(gpx.nameEnd, doc.data.get() + doc.size);
    // Only the two elements count, since runs of blanks between tags make no text node.
    ASSERT_EQ(gpx.children.size(), 2u);

    // A self-closing tag: no children, attributes up to the "/".
    const XmlNode& wpt = *gpx.children[0];
    EXPECT_EQ(wpt.Name(), "gpx:wpt");
    EXPECT_EQ(wpt.AttributeText(), "lat=\"47.5\" lon=\"8.25\" ");
    EXPECT_TRUE(wpt.children.empty());
    EXPECT_FALSE(wpt.IsText());

    const XmlNode* name = doc.root.FindPath("gpx:gpx/gpx:trk/gpx:name");
    ASSERT_NE(name, nullptr);
    ASSERT_EQ(name->children.size(), 1u);
    const XmlNode& text = *name->children[0];
    EXPECT_TRUE(text.IsText());
    EXPECT_FALSE(text.IsElement());
    EXPECT_EQ(text.Text(), "Ride &amp; Run");  // trimmed, not decoded
    EXPECT_EQ(text.parent, name);

    const XmlNode* trk = gpx.GetChild("gpx:trk");
    ASSERT_NE(trk, nullptr);
    // Missing attributes and text are null pointers, not empty ranges at some place in the input.
    EXPECT_EQ(trk->attrBegin, nullptr);
    EXPECT_EQ(trk->textBegin, nullptr);
}

TEST(XmlReader, NavigatesByNameAndPath)
{
    Parsed doc(Gpx);
    ASSERT_TRUE(doc.ok);
    const XmlNode& root = doc.root;

    // Local names ignore the prefix on both sides.
    EXPECT_EQ(root.GetChild("gpx"), nullptr);
    // The last argument switches to comparing local names, so "x:gpx" finds "gpx:gpx" although the
    // prefixes differ.
    EXPECT_NE(root.GetChild("gpx", true), nullptr);
    EXPECT_NE(root.GetChild("x:gpx", true), nullptr);
    // A name that is merely the beginning of the element's name must not match.
    EXPECT_EQ(root.GetChild("gpx:gp"), nullptr);

    EXPECT_EQ(root.GetPathText("gpx:gpx/gpx:trk/gpx:name"), "Ride &amp; Run");
    // Slashes and backslashes both separate steps. Runs of them count as one, and those at either
    // end are ignored.
    EXPECT_EQ(root.GetPathText("//gpx\\\\trk//name/", "", true), "Ride &amp; Run");
    EXPECT_EQ(root.GetPathText("gpx/trk/missing", "none", true), "none");
    EXPECT_EQ(root.GetPathText("gpx/trk", "none", true), "none");  // no text child
    EXPECT_EQ(root.GetPathText("gpx/trk/missing", {}, true), "");
    // A path without any step leads to the node it started from.
    EXPECT_EQ(root.FindPath(""), &root);
    EXPECT_EQ(root.FindPath("///"), &root);
    EXPECT_EQ(root.GetPathInt("gpx/trk/number", -1, true), 12);
    EXPECT_EQ(root.GetPathInt("gpx/trk/trkseg/trkpt/ele", -1, true), 500);
    EXPECT_EQ(root.GetPathInt("gpx/trk/nothing", 77, true), 77);

    const XmlNode* trk = root.FindPath("gpx/trk", true);
    ASSERT_NE(trk, nullptr);
    EXPECT_EQ(trk->GetChildText("name", "", true), "Ride &amp; Run");
    EXPECT_EQ(trk->GetChildInt("number", 0, true), 12);

    // Walking all points of a segment.
    const XmlNode* seg = trk->GetChild("trkseg", true);
    ASSERT_NE(seg, nullptr);
    std::string lats;
    // FindChild returns an index, and the number of children means nothing was found. Restarting
    // at i + 1 visits the matches in document order.
    for (std::size_t i = seg->FindChild("trkpt", 0, true); i < seg->children.size();
         i = seg->FindChild("trkpt", i + 1, true)) {
        // The attributes are a temporary that lives until the end of this statement, so the value
        // is appended before they go.
        lats += GetXmlAttribute(parseXmlAttributes(seg->children[i]->AttributeText()), "lat");
    }
    // The latitudes "1" and "3" in order, not the number thirteen.
    EXPECT_EQ(lats, "13");
    EXPECT_EQ(seg->FindChild("", 0, true), seg->children.size());
    // A start index behind the last child is allowed and finds nothing.
    EXPECT_EQ(seg->FindChild("trkpt", 5, true), seg->children.size());
}

TEST(XmlReader, ReadsIntegersAsTheyStart)
{
    // Reading starts after blanks, takes an optional sign and stops at the first other character,
    // so "12abc" gives 12 and "abc" gives 0. An element without text gives the default, here -1,
    // and negative numbers give -1 as well. Numbers that are too large stop at 2147483647.
    const struct {
        const char* text;
        int expected;
    } cases[] = {
        {"<v>  12  </v>", 12}, {"<v>+7</v>", 7},      {"<v>12abc</v>", 12},
        {"<v>-5</v>", -1},     {"<v>-0</v>", 0},      {"<v>abc</v>", 0},
        {"<v/>", -1},          {"<v><w/></v>", -1},   {"<v>99999999999</v>", 2147483647},
        {"<v>-99999999999</v>", -1},
    };
    for (const auto& c : cases) {
        Parsed doc(c.text);
        ASSERT_TRUE(doc.ok) << c.text;
        EXPECT_EQ(doc.root.GetChildInt("v", -1), c.expected) << c.text;
        EXPECT_EQ(doc.root.GetPathInt("v", -1), c.expected) << c.text;
    }
    Parsed doc("<v>5</v>");
    EXPECT_EQ(doc.root.GetChildInt("w", 3), 3);
}

TEST(XmlReader, AcceptsWellFormedInput)
{
    // The reader is more lenient than the XML standard: empty input, a lone declaration, several
    // top-level elements and "--" within a comment all pass. The end tag inside the CDATA section
    // must not close the element.
    const char* cases[] = {
        "",
        " \r\n\t\v\f",
        "<?xml version=\"1.0\"?>",
        "<?xml version=\"1.0\"?>\n<!-- a -- comment -->\n<a/>\n<!-- tail -->\n",
        "<a></a><b/>",
        "<a>x<!-- c --><?pi x?>y</a>",
        "<a><![CDATA[</a> <b>]]></a>",
    };
    for (const char* text : cases) {
        Parsed doc(text);
        EXPECT_TRUE(doc.ok) << text << " -> " << doc.result.error;
    }
    Parsed empty("");
    EXPECT_TRUE(empty.root.children.empty());
}

TEST(XmlReader, KeepsCdataRawInsideTheTextRun)
{
    Parsed doc("<a> x <![CDATA[ <y> ]]> z </a>");
    ASSERT_TRUE(doc.ok);
    // A node's text is one unbroken range of the input, so the section markers stay in it. Only
    // the outer blanks are trimmed; those inside the section remain.
    EXPECT_EQ(doc.root.GetChildText("a"), "x <![CDATA[ <y> ]]> z");
}

TEST(XmlReader, SplitsTextAroundChildElements)
{
    Parsed doc("<a>one<b/>  two  <c>three</c></a>");
    ASSERT_TRUE(doc.ok);
    const XmlNode& a = *doc.root.children[0];
    // Two texts and two elements, in document order. An element's text is thus split into separate
    // nodes wherever a child element stands.
    ASSERT_EQ(a.children.size(), 4u);
    EXPECT_EQ(a.children[0]->Text(), "one");
    EXPECT_EQ(a.children[1]->Name(), "b");
    EXPECT_EQ(a.children[2]->Text(), "two");
    EXPECT_EQ(a.GetText(), "one");  // the first text child
}

TEST(XmlReader, ReportsErrorsWithTheirPosition)
{
    // Offsets count bytes from 0 to the start of the offending construct. In "<a><b></a>" the
    // wrong end tag begins at 6. For an unclosed element it is the start tag of the innermost open
    // one, so the "<trk>" at 5 is reported and not the "<gpx>" at 0. An unterminated section
    // within text is reported where the text run begins, blanks included: 3, although the section
    // itself starts at 6.
    const struct {
        const char* text;
        XmlParseError error;
        std::ptrdiff_t offset;
    } cases[] = {
        {"<a><b></a>", XmlErrorMismatchedTag, 6},
        {"</a>", XmlErrorMismatchedTag, 0},
        {"<a></a></a>", XmlErrorMismatchedTag, 7},
        {"<a></a >", XmlErrorMismatchedTag, 3},
        {"<a></A>", XmlErrorMismatchedTag, 3},
        {"<a><!-- x", XmlErrorUnterminatedComment, 3},
        {"<a><!-- x --", XmlErrorUnterminatedComment, 3},
        {"<a> t <![CDATA[x</a>", XmlErrorUnterminatedSection, 3},
        {"<?xml version", XmlErrorUnterminatedSection, 0},
        {"<a><?pi ?", XmlErrorUnterminatedSection, 3},
        {"<a", XmlErrorUnterminatedTag, 0},
        {"<a></a", XmlErrorUnterminatedTag, 3},
        {"<", XmlErrorUnterminatedTag, 0},
        {"<a>", XmlErrorUnclosedElement, 0},
        {"<a x=\"1\">", XmlErrorUnclosedElement, 0},
        {"<gpx><trk><name>x</name>", XmlErrorUnclosedElement, 5},
        {"<a>text", XmlErrorUnclosedElement, 0},
        {"abc<a/>", XmlErrorTextOutsideRoot, 0},
        {"  abc  <a/>", XmlErrorTextOutsideRoot, 0},
        {"<a/>tail", XmlErrorTextOutsideRoot, 4},
        {"<![CDATA[x]]><a/>", XmlErrorTextOutsideRoot, 0},
        {"<>", XmlErrorEmptyTag, 0},
        {"<a></>", XmlErrorEmptyTag, 3},
        {"< a/>", XmlErrorMissingName, 0},
        {"<a>\n< b></a>", XmlErrorMissingName, 4},
    };
    for (const auto& c : cases) {
        Parsed doc(c.text);
        EXPECT_FALSE(doc.ok) << c.text;
        EXPECT_EQ(doc.result.error, c.error) << c.text;
        EXPECT_EQ(doc.ErrorOffset(), c.offset) << c.text;
        // The end still marks the end of the whole input, not the place where parsing stopped.
        EXPECT_EQ(doc.result.end, doc.data.get() + doc.size) << c.text;
    }
}

TEST(XmlReader, KeepsNodesBuiltBeforeAnError)
{
    Parsed doc("<a><b/><c></a>");
    EXPECT_FALSE(doc.ok);
    ASSERT_EQ(doc.root.children.size(), 1u);
    // Both "b" and the still open "c" are in the tree when the end tag fails to match.
    EXPECT_EQ(doc.root.children[0]->children.size(), 2u);
}

TEST(XmlReader, TruncatedDocumentNeverPassesForComplete)
{
    const std::string gpx = Gpx;
    const std::size_t rootStart = gpx.find("<gpx:gpx");
    const std::size_t rootEnd = gpx.rfind('>') + 1;
    // Starts one byte into the root tag, because a cut right before it leaves only a declaration
    // and a comment, which parse as complete. Each longer cut ends inside a tag or leaves an
    // element open.
    for (std::size_t cut = rootStart + 1; cut < rootEnd; ++cut) {
        Parsed doc(std::string_view(gpx).substr(0, cut));
        EXPECT_FALSE(doc.ok) << "cut at " << cut << ": " << gpx.substr(0, cut);
    }
    Parsed complete(std::string_view(gpx).substr(0, rootEnd));
    EXPECT_TRUE(complete.ok);
}

TEST(XmlReader, ReusedResultAndRootStartAfresh)
{
    // Filled with an old error so that the test notices if a successful parse does not reset it.
    XmlParseResult result{XmlErrorEmptyTag, "x", nullptr};
    XmlNode root;
    const char first[] = "<a><b/></a>";
    EXPECT_TRUE(parseXmlTree(result, root, first, first + std::strlen(first)));
    EXPECT_EQ(result.error, XmlErrorNone);
    EXPECT_EQ(result.position, nullptr);

    const char second[] = "<c/><d/>";
    EXPECT_TRUE(parseXmlTree(result, root, second, second + std::strlen(second)));
    // Only the second document's elements are there; the "a" of the first one is gone.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0]->Name(), "c");
    EXPECT_EQ(root.children[1]->Name(), "d");
}

// A root reuses its node storage from one parse to the next: nothing of an
// earlier document (attributes, text, children, parents) may show through
// in a later one, whether the earlier one was larger, smaller or failed.
TEST(XmlReader, ReusedStorageKeepsNothingOfTheLastDocument)
{
    std::string large = "<r>";
    for (int i = 0; i < 1500; ++i)  // well over one block of nodes
        large += "<p a=\"" + std::to_string(i) + "\">t" + std::to_string(i) + "<q/></p>";
    large += "</r>";
    // Each node of this one takes the place of a different kind of node in
    // the large one: element with attributes, text, element with children.
    const std::string small = "<r><p/><p>y</p>x</r>";
    // Fails at "</r>" while "q" is open, which leaves a partly built tree for the next parse to
    // replace.
    const std::string broken = "<r><p a=\"1\"><q></r>";

    XmlParseResult result;
    XmlNode root;
    auto parse = [&](const std::string& text) {
        return parseXmlTree(result, root, text.data(), text.data() + text.size());
    };
    // A failed ASSERT in here leaves only the lambda, so the test itself goes on with the next
    // parse.
    auto expectSmall = [&] {
        ASSERT_EQ(root.children.size(), 1u);
        const XmlNode& r = *root.children[0];
        EXPECT_EQ(r.parent, &root);
        ASSERT_EQ(r.children.size(), 3u);
        const XmlNode& empty = *r.children[0];
        EXPECT_EQ(empty.Name(), "p");
        EXPECT_EQ(empty.AttributeText(), "");
        EXPECT_FALSE(empty.IsText());
        EXPECT_TRUE(empty.children.empty());
        const XmlNode& full = *r.children[1];
        EXPECT_FALSE(full.IsText());
        EXPECT_EQ(full.AttributeText(), "");
        ASSERT_EQ(full.children.size(), 1u);
        EXPECT_EQ(full.children[0]->parent, &full);
        EXPECT_FALSE(full.children[0]->IsElement());
        EXPECT_EQ(full.GetText(), "y");
        const XmlNode& text = *r.children[2];
        EXPECT_TRUE(text.IsText());
        EXPECT_FALSE(text.IsElement());
        EXPECT_EQ(text.AttributeText(), "");
        EXPECT_EQ(text.Text(), "x");
    };

    // The order matters: a small document follows a large one, then a failed one, and a large one
    // follows a small one, so leftovers of each kind would show.
    ASSERT_TRUE(parse(large));
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0]->children.size(), 1500u);
    EXPECT_EQ(root.children[0]->children[1499]->AttributeText(), "a=\"1499\"");
    EXPECT_EQ(root.children[0]->children[1499]->GetText(), "t1499");

    ASSERT_TRUE(parse(small));
    expectSmall();
    EXPECT_FALSE(parse(broken));
    EXPECT_EQ(result.error, XmlErrorMismatchedTag);
    ASSERT_EQ(root.children.size(), 1u);
    ASSERT_EQ(root.children[0]->children.size(), 1u);
    // "q" became a child of "p" before the error, so the broken document really has left nodes
    // behind.
    EXPECT_EQ(root.children[0]->children[0]->children.size(), 1u);
    ASSERT_TRUE(parse(small));
    expectSmall();
    ASSERT_TRUE(parse(large));
    EXPECT_EQ(root.children[0]->children[700]->GetText(), "t700");
    // Empty input is a success that also clears the tree.
    EXPECT_TRUE(parse(std::string()));
    EXPECT_TRUE(root.children.empty());
}

// End tags are matched by a shortcut against the open element's name; names
// that only share a prefix, or end tags with anything after the name, must
// still be told apart.
TEST(XmlReader, EndTagsMatchTheWholeName)
{
    // A slash belongs to the name unless it stands right before the ">", so "a/b" is one name. End
    // tags get no such leniency: even a line break after the name is a mismatch. The offset is
    // compared only in rows that fail.
    const struct {
        const char* text;
        bool ok;
        std::ptrdiff_t offset;  // of the error
    } cases[] = {
        {"<ab></ab>", true, 0},
        {"<ab></a>", false, 4},
        {"<a></ab>", false, 3},
        {"<a:b></a:b>", true, 0},
        {"<a/b></a/b>", true, 0},
        {"<a x='>'></a>", true, 0},  // the tag ends at the first '>'
        {"<a\n\tx='1'\n/><b\t/>", true, 0},
        {"<a></a\n>", false, 3},
        {"<a></a/>", false, 3},
    };
    for (const auto& c : cases) {
        Parsed doc(c.text);
        EXPECT_EQ(doc.ok, c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(doc.result.error, XmlErrorMismatchedTag) << c.text;
            EXPECT_EQ(doc.ErrorOffset(), c.offset) << c.text;
        }
    }
    Parsed quoted("<a x='>'></a>");
    ASSERT_EQ(quoted.root.children.size(), 1u);
    // The ">" between the quotes ends the tag, so the attributes stop after the first quote and
    // the rest becomes text.
    EXPECT_EQ(quoted.root.children[0]->AttributeText(), "x='");
    EXPECT_EQ(quoted.root.children[0]->GetText(), "'>");
    Parsed blanks("<a\n\tx='1'\n/><b\t/>");
    ASSERT_EQ(blanks.root.children.size(), 2u);
    EXPECT_EQ(blanks.root.children[0]->Name(), "a");
    // Blanks before the first attribute are dropped, but those between the last one and the "/"
    // are kept.
    EXPECT_EQ(blanks.root.children[0]->AttributeText(), "x='1'\n");
    EXPECT_EQ(blanks.root.children[1]->Name(), "b");
    EXPECT_EQ(blanks.root.children[1]->AttributeText(), "");
}

TEST(XmlReader, DeepDocumentsParseAndFreeWithoutRecursion)
{
    // Deep enough that a parser or destructor calling itself once per level would be likely to
    // exhaust the stack.
    constexpr int depth = 200000;
    std::string text;
    // Each level takes three characters for "<a>" and four for "</a>", which makes 1,400,000 in
    // all.
    text.reserve(depth * 7);
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    auto doc = std::make_unique<Parsed>(text);
    EXPECT_TRUE(doc->ok);
    // Frees the tree explicitly, since releasing the nested nodes is as much part of the test as
    // parsing them.
    doc.reset();
}

TEST(XmlAttributes, SplitsPairsThenDecodesValues)
{
    // Values are cut at their closing quote before references are decoded, so "&quot;" can't end a
    // value early. Either kind of quote works, and the other kind may appear inside. Of two pairs
    // with the same name the later one wins.
    const struct {
        const char* text;
        XmlAttributes expected;
    } cases[] = {
        {"", {}},
        {"a='1'  b = \"2\"", {{"a", "1"}, {"b", "2"}}},
        {"a=\"1\" a=\"2\"", {{"a", "2"}}},
        {"name=\"A &amp; B\" q=\"&quot;x&quot; &#34;y&#34;\" z=\"3\"",
         {{"name", "A & B"}, {"q", "\"x\" \"y\""}, {"z", "3"}}},
        {"a='x\"y' b=\"x'y\" c='&apos;'", {{"a", "x\"y"}, {"b", "x'y"}, {"c", "'"}}},
        {"a=\"\" b='\r\n'", {{"a", ""}, {"b", "\r\n"}}},
        {"lat=\"1\" lon=\"2\" ", {{"lat", "1"}, {"lon", "2"}}},
        // A malformed pair ends the list; pairs before it stay.
        {"a=\"1\" b=2 c=\"3\"", {{"a", "1"}}},
        {"a=\"1\" b", {{"a", "1"}}},
        {"a=\"1\" b=", {{"a", "1"}}},
        {"a=\"1", {}},
        {"=\"x\"", {}},
        {"a b=\"1\"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseXmlAttributes(c.text), c.expected) << c.text;
}

TEST(XmlAttributes, MissingNameGivesSharedEmptyValue)
{
    const XmlAttributes attributes = parseXmlAttributes("lat=\"47.5\"");
    EXPECT_EQ(GetXmlAttribute(attributes, "lat"), "47.5");
    const std::string& missing = GetXmlAttribute(attributes, "lon");
    EXPECT_EQ(missing, "");
    // The same address for two different sets of attributes shows that the empty value belongs to
    // neither, so the reference stays usable after the temporary set is gone.
    EXPECT_EQ(&missing, &GetXmlAttribute(XmlAttributes{}, "x"));
}
