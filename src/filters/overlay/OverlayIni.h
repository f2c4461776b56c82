#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The INI text of the ASCII overlays, read once. The rules are those of the
// classic profile functions the format was made with: section and key names
// match without regard to case (ASCII letters), lines end with LF or CR LF,
// names and values are trimmed of blanks and tabs, a value in a pair of
// single or double quotes loses them, and where a section or a key comes
// twice the first one counts (a repeated section is not looked at at all).
// The text ends at its first NUL byte. The reader keeps views into the
// bytes it was given: they must outlive it.
class OverlayIni {
public:
    struct Entry {
        std::string_view key; // as written
        std::string_view value;
    };
    struct Section {
        std::string_view name;              // as written
        std::vector<Entry> entries;         // by key without regard to case, repeated keys in file order
        std::vector<std::string_view> lines; // every key line, trimmed
    };

    OverlayIni() = default;
    explicit OverlayIni(std::string_view text) { Parse(text); }

    void Parse(std::string_view text);

    // The first section of the name; null when there is none.
    const Section* Find(std::string_view name) const;
    // The sections in file order, repeated ones left out.
    const std::vector<Section>& Sections() const { return sections_; }

    // The value of the key; false when the section has no such key.
    static bool GetString(const Section& section, std::string_view key, std::string_view& value);
    // The value as the profile's integer reader takes it: an optional sign
    // and the digits at its start (0 without digits), held to the int range;
    // the fallback when the key is missing.
    static int GetInt(const Section& section, std::string_view key, int fallback);
    static int ParseInt(std::string_view text);
    // A decimal number at the start of the value as "%lf" reads it, whatever
    // the locale; values that are no finite number ("nan", "inf") do not
    // parse. False too when the key is missing.
    static bool GetDouble(const Section& section, std::string_view key, double& value);
    static bool ParseDouble(std::string_view text, double& value);

    // Trims blanks and tabs (and a CR) at both ends.
    static std::string_view Trim(std::string_view text);
    static std::string Lower(std::string_view text);
    // Compares as the lower-case forms of the texts compare.
    static int CompareNoCase(std::string_view a, std::string_view b);

    // One line of INI text seen on its own: a section header gives its name
    // (section true), a key line its key and value. False for anything else.
    static bool SplitLine(std::string_view line, bool& section, std::string_view& name, std::string_view& value);

private:
    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> index_; // lower-case name -> section
};
