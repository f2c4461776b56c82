/*
 * Keeps an INI file as a list of lines and edits it in place, so that comments, blank lines and
 * unknown text survive a change. Bytes go through DetectEncoding and Decode to Parse, which has
 * MakeLine classify each line; Save goes back through Format and Encode. Lookups and edits find a
 * section's first header and work on the lines up to the next header. A line's text, kind, name
 * and value must agree, so edits replace whole lines through MakeLine. m_modified is set by edits
 * that change the lines and cleared by Parse.
 */
#include "app/profile/IniFile.h"

#include "geo/base/TextConvert.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' || c == L'\v' || c == L'\f';
}

std::wstring_view Trim(std::wstring_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

wchar_t FoldAscii(wchar_t c)
{
    // Only A to Z are folded; names that differ in the case of another letter, such as an umlaut,
    // stay different.
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Two names fold to the same string exactly when SameName holds, which lets the hash containers
// below stand in for pairwise comparison.
std::wstring FoldName(std::wstring_view name)
{
    std::wstring folded(name);
    for (wchar_t& c : folded)
        c = FoldAscii(c);
    return folded;
}

bool SameName(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    }
    return true;
}

// A line break inside a name or value would split its line in two at the next Parse.
bool HasLineBreak(std::wstring_view text)
{
    return text.find_first_of(L"\r\n") != std::wstring_view::npos;
}

bool IsQuote(wchar_t c)
{
    return c == L'"' || c == L'\'';
}

// The value as the platform reads it back from the raw text after "=".
std::wstring_view Unquote(std::wstring_view raw)
{
    // Strips one matching pair and no more; nothing is unescaped inside. A lone quote character is
    // shorter than 2 and stays.
    if (raw.size() >= 2 && IsQuote(raw.front()) && raw.back() == raw.front())
        return raw.substr(1, raw.size() - 2);
    return raw;
}

// The raw text that reads back as the value.
std::wstring Quote(std::wstring_view value)
{
    // MakeLine trims the raw value and Unquote strips a pair, so a value that either would alter
    // gets an extra pair: 'a' with its own quotes is stored as "'a'" and reads back whole.
    const bool needsQuotes =
        !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()) ||
                           (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()));
    if (!needsQuotes)
        return std::wstring(value);
    return L"\"" + std::wstring(value) + L"\"";
}

// Accepts only names that come back unchanged from MakeLine, which trims what stands between the
// brackets.
bool ValidSectionName(std::wstring_view section)
{
    return !Trim(section).empty() && Trim(section).size() == section.size() && !HasLineBreak(section) &&
           section.find(L']') == std::wstring_view::npos;
}

bool ValidKey(std::wstring_view key)
{
    // The key must come back as the same entry: a first [ or ; would make the line a header or a
    // comment, and MakeLine cuts at the first =.
    const std::wstring_view trimmed = Trim(key);
    return !trimmed.empty() && trimmed.size() == key.size() && !HasLineBreak(key) &&
           key.find(L'=') == std::wstring_view::npos && key.front() != L'[' && key.front() != L';';
}

// True when the bytes are valid UTF-8 and hold at least one multi-byte sequence.
bool LooksLikeUtf8(std::string_view bytes)
{
    // Stays false for plain ASCII, so DetectEncoding reports such a file as Ansi.
    bool multiByte = false;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t cp = 0;
        // Leads C0 and C1 could only start overlong forms, and leads above F4 only code points
        // past 0x10FFFF, so both are refused here. C3 A4 gives 3 << 6 | 0x24 = 0xE4.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            cp = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        // Refuses code points written longer than necessary, such as E0 80 80 for 0, and the
        // surrogate range.
        if ((length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        multiByte = true;
        i += length;
    }
    return multiByte;
}

std::wstring DecodeUtf16(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // An odd last byte has no partner and is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned char b0 = static_cast<unsigned char>(bytes[i]);
        const unsigned char b1 = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>(bigEndian ? (b0 << 8) | b1 : (b1 << 8) | b0));
    }
    return Utf16ToWide(units);
}

} // namespace

IniFile::Encoding IniFile::DetectEncoding(std::string_view bytes, std::size_t& signatureLength)
{
    signatureLength = 0;
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        signatureLength = 2;
        return Encoding::Utf16LE;
    }
    if (bytes.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
        signatureLength = 2;
        return Encoding::Utf16BE;
    }
    // Without a signature, an = next to a zero byte marks UTF-16, but such a pair occurs in both
    // byte orders. The zeros decide: a=1 in little-endian is 61 00 3D 00 31 00, with zeros at odd
    // offsets only; a tie counts as little-endian.
    bool utf16 = false;
    for (std::size_t i = 0; i + 1 < bytes.size() && !utf16; ++i) {
        utf16 = (bytes[i] == '=' && bytes[i + 1] == '\0') || (bytes[i] == '\0' && bytes[i + 1] == '=');
    }
    if (utf16) {
        std::size_t evenZeros = 0;
        std::size_t oddZeros = 0;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\0')
                ++(i % 2 == 0 ? evenZeros : oddZeros);
        }
        return evenZeros > oddZeros ? Encoding::Utf16BE : Encoding::Utf16LE;
    }
    if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
        signatureLength = 3;
        return Encoding::Utf8;
    }
    return LooksLikeUtf8(bytes) ? Encoding::Utf8 : Encoding::Ansi;
}

bool IniFile::Decode(std::string_view bytes, std::wstring& text)
{
    std::size_t signature = 0;
    const Encoding encoding = DetectEncoding(bytes, signature);
    bytes.remove_prefix(signature);
    switch (encoding) {
    case Encoding::Utf16LE:
        text = DecodeUtf16(bytes, false);
        return true;
    case Encoding::Utf16BE:
        text = DecodeUtf16(bytes, true);
        return true;
    case Encoding::Utf8:
        text = Utf8ToWide(bytes);
        return true;
    case Encoding::Ansi:
        break;
    }
    return AnsiToWide(bytes, text);
}

// Writes UTF-16LE with its signature whatever encoding was read, so saving a file in another
// encoding converts it.
std::string IniFile::Encode(std::wstring_view text)
{
    const std::u16string units = WideToUtf16(text);
    std::string bytes;
    bytes.reserve(2 + 2 * units.size());
    bytes.push_back(static_cast<char>(0xFF));
    bytes.push_back(static_cast<char>(0xFE));
    for (const char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return bytes;
}

IniFile::Line IniFile::MakeLine(std::wstring text)
{
    Line line;
    const std::wstring_view trimmed = Trim(text);
    if (!trimmed.empty() && trimmed.front() == L'[') {
        // The last ] closes the header, so [a]b] names a]b. It stands at 1 or later, since
        // position 0 is [, and close - 1 cannot wrap.
        const std::size_t close = trimmed.rfind(L']');
        if (close != std::wstring_view::npos) {
            line.kind = LineKind::Section;
            line.name = std::wstring(Trim(trimmed.substr(1, close - 1)));
        }
    } else if (!trimmed.empty() && trimmed.front() != L';') {
        const std::size_t equals = trimmed.find(L'=');
        if (equals != std::wstring_view::npos) {
            line.kind = LineKind::Entry;
            line.name = std::wstring(Trim(trimmed.substr(0, equals)));
            line.value = std::wstring(Trim(trimmed.substr(equals + 1)));
        }
    }
    // Last, because trimmed is a view into text; name and value have been copied by now.
    line.text = std::move(text);
    return line;
}

// Lines end at a line feed, with one carriage return before it dropped; text after the last line
// feed is a line too, but a final line feed adds no empty one.
void IniFile::Parse(std::wstring_view text)
{
    m_lines.clear();
    m_modified = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(L'\n', start);
        const std::size_t next = end == std::wstring_view::npos ? text.size() : end + 1;
        if (end == std::wstring_view::npos)
            end = text.size();
        std::wstring_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.remove_suffix(1);
        m_lines.push_back(MakeLine(std::wstring(line)));
        start = next;
    }
}

bool IniFile::ParseBytes(std::string_view bytes)
{
    std::wstring text;
    if (!Decode(bytes, text)) {
        Parse(std::wstring_view());
        return false;
    }
    Parse(text);
    return true;
}

// Gives every line CR LF, also the last, whatever ending it was read with.
std::wstring IniFile::Format() const
{
    std::wstring text;
    for (const Line& line : m_lines) {
        text += line.text;
        text += L"\r\n";
    }
    return text;
}

std::string IniFile::Serialize() const
{
    return Encode(Format());
}

// A missing file counts as an empty one and succeeds. In the other failures the result is false
// and no lines remain, since the old ones are dropped first.
bool IniFile::Load(const std::string& path)
{
    Parse(std::wstring_view());
    std::string bytes;
    switch (ReadRegularFile(path, MaxFileBytes, bytes)) {
    case RegularFileRead::Ok: return ParseBytes(bytes);
    case RegularFileRead::Missing: return true;
    case RegularFileRead::NotRegular:
    case RegularFileRead::TooLarge:
    case RegularFileRead::Failed: break;
    }
    return false;
}

bool IniFile::Save(const std::string& path, mode_t mode) const
{
    AtomicFile file;
    if (!file.Open(path, mode))
        return false;
    const std::string bytes = Serialize();
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.Commit();
}

// The first header with the name wins; entries under a later header of the same name are not seen.
std::size_t IniFile::FindSection(std::wstring_view section) const
{
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == LineKind::Section && SameName(m_lines[i].name, section))
            return i;
    }
    return std::wstring::npos;
}

std::size_t IniFile::SectionEnd(std::size_t index) const
{
    std::size_t end = index + 1;
    while (end < m_lines.size() && m_lines[end].kind != LineKind::Section)
        ++end;
    return end;
}

// The first occurrence of a repeated key wins; value is left alone when nothing is found.
bool IniFile::Get(std::wstring_view section, std::wstring_view key, std::wstring& value) const
{
    const std::size_t start = FindSection(section);
    if (start == std::wstring::npos)
        return false;
    const std::size_t end = SectionEnd(start);
    for (std::size_t i = start + 1; i < end; ++i) {
        if (m_lines[i].kind == LineKind::Entry && SameName(m_lines[i].name, key)) {
            value = std::wstring(Unquote(m_lines[i].value));
            return true;
        }
    }
    return false;
}

bool IniFile::Set(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    // Tested before any change, so a refused call does not even create the section.
    if (!ValidSectionName(section) || !ValidKey(key) || HasLineBreak(value))
        return false;
    std::size_t start = FindSection(section);
    if (start == std::wstring::npos) {
        AddSection(section);
        start = FindSection(section);
    }
    const std::size_t end = SectionEnd(start);
    // Just after the last entry, or after the header if there is none, so blank lines and comments
    // ahead of the next header stay below the new key. With the header at 4, entries at 5 and 6
    // and a blank at 7, it is 7.
    std::size_t insertAt = start + 1;
    for (std::size_t i = start + 1; i < end; ++i) {
        Line& line = m_lines[i];
        if (line.kind != LineKind::Entry)
            continue;
        if (SameName(line.name, key)) {
            std::wstring text = line.name + L"=" + Quote(value);
            // Compares the whole line, not just the value: k = 1 set to 1 is rewritten as k=1 and
            // counts as a change.
            if (text != line.text) {
                line = MakeLine(std::move(text));
                m_modified = true;
            }
            return true;
        }
        insertAt = i + 1;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                   MakeLine(std::wstring(key) + L"=" + Quote(value)));
    m_modified = true;
    return true;
}

bool IniFile::Remove(std::wstring_view section, std::wstring_view key)
{
    const std::size_t start = FindSection(section);
    if (start == std::wstring::npos)
        return false;
    const auto first = m_lines.begin() + static_cast<std::ptrdiff_t>(start + 1);
    const auto last = m_lines.begin() + static_cast<std::ptrdiff_t>(SectionEnd(start));
    // Takes out every repetition of the key in this section, as removing only the first would
    // uncover the next to Get. Comments and order stay.
    const auto kept = std::remove_if(first, last, [key](const Line& line) {
        return line.kind == LineKind::Entry && SameName(line.name, key);
    });
    if (kept == last)
        return false;
    m_lines.erase(kept, last);
    m_modified = true;
    return true;
}

bool IniFile::SetMany(std::wstring_view section, const std::vector<std::pair<std::wstring, std::wstring>>& entries)
{
    if (!ValidSectionName(section))
        return false;
    // Checks the whole list before the first change, so one bad pair leaves the file untouched.
    for (const auto& [key, value] : entries) {
        if (!ValidKey(key) || HasLineBreak(value))
            return false;
    }
    std::size_t start = FindSection(section);
    if (start == std::wstring::npos) {
        AddSection(section);
        start = FindSection(section);
    }
    // Where each key stands: lines of the section (first occurrence), or
    // new lines (index past the file's lines) that go after its last entry.
    const std::size_t end = SectionEnd(start);
    std::unordered_map<std::wstring, std::size_t> lineOf;
    std::size_t insertAt = start + 1;
    for (std::size_t i = start + 1; i < end; ++i) {
        if (m_lines[i].kind != LineKind::Entry)
            continue;
        lineOf.emplace(FoldName(m_lines[i].name), i);
        insertAt = i + 1;
    }
    std::vector<Line> added;
    for (const auto& [key, value] : entries) {
        std::wstring text = key + L"=" + Quote(value);
        // m_lines keeps its size until the loop is done, so indexes from there on mean added: with
        // 10 lines, the second new key gets 11, which is added[1]. A key given twice finds its
        // earlier entry, and the later value wins.
        const auto [found, isNew] = lineOf.emplace(FoldName(key), m_lines.size() + added.size());
        if (isNew) {
            added.push_back(MakeLine(std::move(text)));
            continue;
        }
        Line& line = found->second < m_lines.size() ? m_lines[found->second] : added[found->second - m_lines.size()];
        text = line.name + L"=" + Quote(value); // the key keeps the spelling it has
        if (text != line.text) {
            line = MakeLine(std::move(text));
            m_modified = true;
        }
    }
    if (!added.empty()) {
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::make_move_iterator(added.begin()),
                       std::make_move_iterator(added.end()));
        m_modified = true;
    }
    return true;
}

// An existing section gives true without a change; a new header goes at the end of the file.
bool IniFile::AddSection(std::wstring_view section)
{
    if (!ValidSectionName(section))
        return false;
    if (FindSection(section) != std::wstring::npos)
        return true;
    m_lines.push_back(MakeLine(L"[" + std::wstring(section) + L"]"));
    m_modified = true;
    return true;
}

bool IniFile::HasSection(std::wstring_view section) const
{
    return FindSection(section) != std::wstring::npos;
}

// Names that differ only in ASCII case are listed once, in the spelling and place of the first.
std::vector<std::wstring> IniFile::GetSectionNames() const
{
    std::vector<std::wstring> names;
    for (const Line& line : m_lines) {
        if (line.kind != LineKind::Section)
            continue;
        bool known = false;
        for (const std::wstring& name : names)
            known = known || SameName(name, line.name);
        if (!known)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::pair<std::wstring, std::wstring>> IniFile::GetEntries(std::wstring_view section) const
{
    std::vector<std::pair<std::wstring, std::wstring>> entries;
    const std::size_t start = FindSection(section);
    if (start == std::wstring::npos)
        return entries;
    const std::size_t end = SectionEnd(start);
    std::unordered_set<std::wstring> seen;
    for (std::size_t i = start + 1; i < end; ++i) {
        if (m_lines[i].kind != LineKind::Entry)
            continue;
        // A repeated key is hidden by its first occurrence, as in Get.
        if (seen.insert(FoldName(m_lines[i].name)).second)
            entries.emplace_back(m_lines[i].name, std::wstring(Unquote(m_lines[i].value)));
    }
    return entries;
}

// Collects stem.0, stem.1 and so on up to the first missing number: with 0, 1 and 3 present, the
// result holds two values.
std::vector<std::wstring> IniFile::GetNumbered(std::wstring_view section, std::wstring_view stem) const
{
    std::vector<std::wstring> values;
    const std::size_t start = FindSection(section);
    if (start == std::wstring::npos)
        return values;
    const std::size_t end = SectionEnd(start);
    // The first entry of each number, found in one pass.
    std::unordered_map<std::size_t, std::size_t> lineOf;
    for (std::size_t i = start + 1; i < end; ++i) {
        const Line& line = m_lines[i];
        // The length test leaves room for the dot and at least one digit, and keeps the index
        // stem.size() in range.
        if (line.kind != LineKind::Entry || line.name.size() <= stem.size() + 1 ||
            line.name[stem.size()] != L'.' || !SameName(std::wstring_view(line.name).substr(0, stem.size()), stem))
            continue;
        // Decimal digits without leading zeros, as the writer makes them.
        const std::wstring_view digits = std::wstring_view(line.name).substr(stem.size() + 1);
        if (digits.size() > 9 || (digits.size() > 1 && digits.front() == L'0'))
            continue;
        std::size_t number = 0;
        bool valid = true;
        for (const wchar_t c : digits) {
            valid = valid && c >= L'0' && c <= L'9';
            number = number * 10 + static_cast<std::size_t>(c - L'0');
        }
        if (valid)
            lineOf.emplace(number, i);
    }
    for (std::size_t number = 0;; ++number) {
        const auto found = lineOf.find(number);
        if (found == lineOf.end())
            break;
        values.emplace_back(Unquote(m_lines[found->second].value));
    }
    return values;
}
