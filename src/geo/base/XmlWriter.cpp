/*
 * Converts text to and from its XML form, filters characters that XML forbids, and builds
 * indentation strings. Encode looks each byte up in a table made at compile time; Decode copies
 * plain runs and hands each '&' to DecodeReference, which shares the character rule IsXmlChar with
 * the two wide-text filters. The codec keeps no state between calls, while XmlIndent rebuilds its
 * own text whenever its level changes.
 */
#include "geo/base/XmlWriter.h"

#include "geo/base/TextConvert.h"

#include <array>
#include <cstring>

namespace {

constexpr std::string_view CdataOpen = "<![CDATA[";
constexpr std::string_view CdataClose = "]]>";

// The XML form of each byte that needs one (null for the others).
constexpr std::array<const char*, 256> MakeEncodeTable()
{
    std::array<const char*, 256> table{};
    // Written as references because an XML parser normalizes literal line ends, and white space in
    // attribute values, so the raw bytes would not survive a round trip.
    table['\r'] = "&#13;";
    table['\n'] = "&#10;";
    table['\t'] = "&#9;";
    table['&'] = "&#38;";
    table['<'] = "&lt;";
    table['>'] = "&gt;";
    table['"'] = "&#34;";
    return table;
}

constexpr std::array<const char*, 256> EncodeTable = MakeEncodeTable();

// A character the XML grammar allows in a document.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}


// Decodes the reference that starts with the '&' at xml[pos]. On success
// appends its text, sets length to the reference's length and returns true.
bool DecodeReference(std::string_view xml, std::size_t pos, std::string& out, std::size_t& length)
{
    static constexpr struct {
        std::string_view form;
        char plain;
    } Named[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};

    const std::string_view rest = xml.substr(pos);
    // Guards the reads of rest[1] and rest[2] below; no reference is shorter than three
    // characters.
    if (rest.size() < 3)
        return false;
    if (rest[1] != '#') {
        for (const auto& entity : Named) {
            if (rest.starts_with(entity.form)) {
                out += entity.plain;
                length = entity.form.size();
                return true;
            }
        }
        return false;
    }

    // Only a lowercase 'x' marks hexadecimal; with "&#X41;" the digit loop stops at once and the
    // reference is refused.
    const bool hex = rest[2] == 'x';
    std::size_t i = hex ? 3 : 2;
    const std::size_t digitsBegin = i;
    char32_t value = 0;
    for (; i < rest.size(); ++i) {
        const int d = hex ? HexNibble(static_cast<unsigned char>(rest[i]))
                          : (rest[i] >= '0' && rest[i] <= '9' ? rest[i] - '0' : -1);
        if (d < 0)
            break;
        value = value * (hex ? 16 : 10) + static_cast<char32_t>(d);
        // Testing after each digit keeps value small enough that the next multiplication cannot
        // overflow 32 bits.
        if (value > 0x10FFFF)
            return false;  // out of range, however many digits follow
    }
    // Nothing has been appended yet, so a refusal leaves out unchanged. For "&#x41;" the loop
    // gives value 65 and stops with i at 5, on the ';', so length becomes 6.
    if (i == digitsBegin || i >= rest.size() || rest[i] != ';' || !IsXmlChar(value))
        return false;
    AppendUtf8(out, value);
    length = i + 1;
    return true;
}

} // namespace

bool HasNonXmlChars(std::wstring_view text)
{
    // Each wchar_t is judged alone as a whole code point, so a surrogate counts as forbidden even
    // when its partner follows.
    for (const wchar_t c : text) {
        if (!IsXmlChar(static_cast<char32_t>(c)))
            return true;
    }
    return false;
}

std::wstring WithoutNonXmlChars(std::wstring_view text)
{
    std::wstring allowed;
    allowed.reserve(text.size());
    for (const wchar_t c : text) {
        if (IsXmlChar(static_cast<char32_t>(c)))
            allowed += c;
    }
    return allowed;
}

std::string XmlTextCodec::Encode(std::string_view text) const
{
    std::string out;
    out.reserve(text.size());
    // Start of the input not yet written out. For "a<b", the '<' at 1 flushes "a", adds "&lt;" and
    // sets this to 2; the final append writes "b".
    std::size_t copied = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* form = EncodeTable[static_cast<unsigned char>(text[i])];
        if (!form)
            continue;
        out.append(text, copied, i - copied);
        out += form;
        copied = i + 1;
    }
    out.append(text, copied);
    return out;
}

std::string XmlTextCodec::Decode(std::string_view xml, bool* ok) const
{
    if (ok)
        *ok = true;
    std::string out;
    // Enough for the whole result, since a decoded reference is always shorter than its source and
    // CDATA loses its delimiters.
    out.reserve(xml.size());
    std::size_t pos = 0;
    while (pos < xml.size()) {
        // Copy the run up to the next '&' or '<' in one piece.
        std::size_t next = pos;
        while (next < xml.size() && xml[next] != '&' && xml[next] != '<')
            ++next;
        out.append(xml, pos, next - pos);
        pos = next;
        if (pos >= xml.size())
            break;

        if (xml[pos] == '<') {
            if (xml.substr(pos).starts_with(CdataOpen)) {
                const std::size_t contentBegin = pos + CdataOpen.size();
                const std::size_t close = xml.find(CdataClose, contentBegin);
                if (close != std::string_view::npos) {
                    // Section content is copied without looking for references, so "&lt;" inside
                    // CDATA stays four characters.
                    for (std::size_t i = contentBegin; i < close; ++i) {
                        const char c = xml[i];
                        out += (c == '\r' || c == '\n' || c == '\t') ? ' ' : c;
                    }
                    pos = close + CdataClose.size();
                    continue;
                }
            }
        } else {
            std::size_t length = 0;
            if (DecodeReference(xml, pos, out, length)) {
                // Decoding goes on after the reference and never rereads its output: "&amp;lt;"
                // gives "&lt;", not "<".
                pos += length;
                continue;
            }
        }
        // Reached by a '<' that opens no closed CDATA section or a '&' that starts no valid
        // reference. Taking one character as literal text guarantees progress, and the rest is
        // scanned as usual.
        out += xml[pos++];
    }
    return out;
}

XmlIndent::XmlIndent(unsigned level, unsigned width) : level_(level), width_(width)
{
    Rebuild();
}

void XmlIndent::SetLevel(unsigned level)
{
    if (level == level_)
        return;
    level_ = level;
    Rebuild();
}

void XmlIndent::Rebuild()
{
    // Level 3 gives three tabs at width 0, and twelve spaces at width 4. The cast widens the
    // product before it is taken, so large values do not wrap in unsigned where size_t is wider.
    if (width_ == 0)
        assign(level_, '\t');
    else
        assign(static_cast<std::size_t>(level_) * width_, ' ');
}
