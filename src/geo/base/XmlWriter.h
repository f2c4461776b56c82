#pragma once

#include <string>
#include <string_view>

// Turns plain UTF-8 text into XML character data and back.
class XmlStringCodec {
public:
    virtual std::string Encode(std::string_view text) const = 0;
    // ok, when given, is always set to true.
    virtual std::string Decode(std::string_view xml, bool* ok = nullptr) const = 0;

protected:
    ~XmlStringCodec() = default;
};

// The codec of every XML writer and reader of the system.
//
// Encoding writes CR, LF, TAB, '&' and '"' as numeric references ("&#13;",
// "&#10;", "&#9;", "&#38;", "&#34;") and '<', '>' as "&lt;", "&gt;"; the
// apostrophe stays as it is.
//
// Decoding understands what other programs write too: CDATA sections (whose
// CR, LF and TAB become spaces), the five predefined entities and every decimal
// or hexadecimal character reference to a valid XML character. Anything else,
// such as an unknown entity or a reference to an invalid code point, stays as
// literal text.
class XmlTextCodec final : public XmlStringCodec {
public:
    std::string Encode(std::string_view text) const override;
    std::string Decode(std::string_view xml, bool* ok = nullptr) const override;
};

// Whether the text holds a character the XML grammar does not allow in a
// document (a control other than TAB, LF and CR, a surrogate, U+FFFE or
// U+FFFF): every XML reader refuses a document with one, even as a
// character reference.
bool HasNonXmlChars(std::wstring_view text);
// The text without those characters.
std::wstring WithoutNonXmlChars(std::wstring_view text);

// The indentation the writers put in front of each line; the object is the
// text itself, so writers output it directly.
class XmlIndent : public std::string {
public:
    // width: spaces per level; 0 means one tab per level.
    explicit XmlIndent(unsigned level = 0, unsigned width = 0);

    void SetLevel(unsigned level);
    unsigned GetLevel() const { return level_; }
    // Spaces per level; 0 for one tab per level.
    unsigned GetWidth() const { return width_; }

private:
    void Rebuild();

    unsigned level_;
    unsigned width_;
};
