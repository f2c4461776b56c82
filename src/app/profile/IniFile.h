#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

// An INI file held in memory, read and written the way the platform's
// private-profile functions do it: sections "[name]", entries "key=value",
// names compared without regard to ASCII case, the first matching section and
// entry win. Lines that are neither (comments, blank lines, stray text) are
// kept as they are, so a rewrite changes only the entries that were set.
//
// Files are written as UTF-16LE with the signature FF FE and CR LF line ends.
// Reading accepts that form, UTF-16 without a signature or big-endian, UTF-8
// and Windows-1252 (see DetectEncoding).
class IniFile {
public:
    enum class Encoding { Utf16LE, Utf16BE, Utf8, Ansi };

    // The encoding of the bytes of an INI file, and the length of its
    // signature (0 when it has none):
    // - FF FE: UTF-16LE; FE FF: UTF-16BE.
    // - an "=" next to a zero byte: UTF-16 without a signature; big-endian
    //   when more zero bytes stand at even offsets than at odd ones.
    // - EF BB BF: UTF-8.
    // - otherwise UTF-8 when the bytes hold at least one multi-byte sequence
    //   and are valid UTF-8 throughout, else Windows-1252.
    static Encoding DetectEncoding(std::string_view bytes, std::size_t& signatureLength);
    // Decodes file bytes as DetectEncoding finds them. False only when the
    // Windows-1252 converter is unavailable.
    static bool Decode(std::string_view bytes, std::wstring& text);
    // FF FE followed by the UTF-16LE form of the text.
    static std::string Encode(std::wstring_view text);

    // Replaces the content by the lines of the text (LF or CR LF line ends).
    void Parse(std::wstring_view text);
    // Decode, then Parse. False (content emptied) when decoding fails.
    bool ParseBytes(std::string_view bytes);
    // The lines joined with CR LF, each line ended by one.
    std::wstring Format() const;
    // Encode of Format.
    std::string Serialize() const;

    // The largest file Load reads: far beyond any real profile, small enough
    // that a stray huge file cannot exhaust memory.
    static constexpr std::size_t MaxFileBytes = 64u << 20;

    // Reads a file. A missing file gives an empty content and true; false
    // (content emptied) when the file exists but cannot be read or decoded,
    // is no regular file (a pipe or device is never opened for reading long
    // enough to block) or is larger than MaxFileBytes.
    bool Load(const std::string& path);
    // Writes the file through a temporary file renamed over it. A new file
    // gets the mode (less the umask); a replaced one keeps its permission bits.
    bool Save(const std::string& path, mode_t mode = 0600) const;

    // The value of an entry: surrounding white space removed, and then one
    // pair of matching quotes (" or ') around it. False when there is none.
    bool Get(std::wstring_view section, std::wstring_view key, std::wstring& value) const;
    // Sets an entry, adding the section at the end of the file and the entry
    // after the section's last entry when needed. A value that would not read
    // back as it is (white space at an end, or quotes around it) is written in
    // quotes. False, and nothing changed, for a name or value that cannot be
    // stored in a line: line breaks anywhere, an empty name, a section name
    // with "]", a key with "=" or beginning with "[" or ";".
    bool Set(std::wstring_view section, std::wstring_view key, std::wstring_view value);
    // Set of many entries of one section at once, in one pass: the result of
    // calling Set for each in turn. False, and nothing changed, when Set would
    // refuse any of them.
    bool SetMany(std::wstring_view section, const std::vector<std::pair<std::wstring, std::wstring>>& entries);
    // Removes the key's entries from the section (the first section of that
    // name, the one Get reads), so that Get finds the key no more. True when
    // an entry was removed; the section itself stays.
    bool Remove(std::wstring_view section, std::wstring_view key);
    // Adds an empty section unless one of that name exists. False for a name
    // that Set refuses.
    bool AddSection(std::wstring_view section);

    bool HasSection(std::wstring_view section) const;
    // Section names in file order, each once (first spelling).
    std::vector<std::wstring> GetSectionNames() const;
    // The entries of the first section of that name in file order, with their
    // values as Get reads them; a repeated key appears once, with its first value.
    std::vector<std::pair<std::wstring, std::wstring>> GetEntries(std::wstring_view section) const;
    // The values of the entries "stem.0", "stem.1", ... of the first section
    // of that name, up to the first number that is missing, as Get reads
    // them; found in one pass over the section.
    std::vector<std::wstring> GetNumbered(std::wstring_view section, std::wstring_view stem) const;

    // True after a Set or AddSection changed the content since the last
    // Parse, Load or ClearModified.
    bool IsModified() const { return m_modified; }
    void ClearModified() { m_modified = false; }

private:
    enum class LineKind { Other, Section, Entry };
    struct Line {
        LineKind kind = LineKind::Other;
        std::wstring text; // the line as it stands in the file
        std::wstring name; // section name or key, trimmed
        std::wstring value; // raw value of an entry, trimmed (quotes kept)
    };

    static Line MakeLine(std::wstring text);
    // Index of the first section line of that name, or npos.
    std::size_t FindSection(std::wstring_view section) const;
    // One past the last line that belongs to the section starting at index.
    std::size_t SectionEnd(std::size_t index) const;

    std::vector<Line> m_lines;
    bool m_modified = false;
};
