/*
 * Turns a text such as a|"b c" into a list of map paths, each with its kind as found on disk.
 * Parsing first cuts the text into tokens that remember their start, then checks that paths and
 * separators alternate; an error at either stage empties the list and reports an index.
 * ExpandMapDir relies on the list afterwards, taking the folder of its first item.
 */
#include "garmin/set/GarminMapSpec.h"

#include "geo/base/NumberText.h"
#include "platform/files/PathBytes.h"

#include <sys/stat.h>

#include <cwctype>

namespace {

// start is the index in the parsed text, kept for error positions; for a quoted path it is that of
// the opening quote.
struct Token {
    enum Type { Separator, Text, End } type;
    std::size_t start;
    std::wstring text;
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// Parse passes front as false for unquoted paths, whose leading blanks it has already skipped.
std::wstring Trim(const std::wstring& text, bool front)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    if (front)
        while (begin < end && IsSpace(text[begin]))
            ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// Whatever exists and is not a folder counts as File, and a failed stat of any cause counts as
// Missing.
GarminMapSpec::Kind KindOf(const std::wstring& path)
{
    struct stat st {};
    if (::stat(WideToPath(path).c_str(), &st) != 0)
        return GarminMapSpec::Missing;
    return S_ISDIR(st.st_mode) ? GarminMapSpec::Folder : GarminMapSpec::File;
}

} // namespace

bool GarminMapSpec::Parse(const std::wstring& text, std::size_t* errorPosition)
{
    items_.clear();
    auto fail = [&](std::size_t position) {
        items_.clear();
        if (errorPosition)
            *errorPosition = position;
        return false;
    };
    std::vector<Token> tokens;
    std::size_t i = 0;
    const std::size_t n = text.size();
    for (;;) {
        while (i < n && IsBlank(text[i]))
            ++i;
        if (i == n) {
            tokens.push_back({Token::End, n, {}});
            break;
        }
        if (text[i] == L'|') {
            tokens.push_back({Token::Separator, i, {}});
            ++i;
        } else if (text[i] == L'"') {
            const std::size_t start = i++;
            const std::size_t from = i;
            while (i < n && text[i] != L'"') {
                // A separator is not allowed even within quotes; the error points at it, while an
                // unclosed quote is reported at the end of the text.
                if (text[i] == L'|')
                    return fail(i);
                ++i;
            }
            if (i == n)
                return fail(n);
            tokens.push_back({Token::Text, start, Trim(text.substr(from, i - from), true)});
            ++i;
        } else {
            const std::size_t start = i;
            while (i < n && text[i] != L'|') {
                // A quote may only open a path: a"b" fails at index 1.
                if (text[i] == L'"')
                    return fail(i);
                ++i;
            }
            tokens.push_back({Token::Text, start, Trim(text.substr(start, i - start), false)});
        }
    }
    // A lone End token means the text was blank, which is valid and gives no items.
    if (tokens.size() == 1)
        return true;
    // Paths and separators must take turns, starting and ending with a path. So |a fails at 0, a|
    // fails at the end of the text, and "a" b fails at index 4, where a separator was due.
    bool wantItem = true;
    for (const Token& token : tokens) {
        if (token.type == Token::End) {
            if (wantItem)
                return fail(token.start);
            break;
        }
        if ((token.type == Token::Text) != wantItem)
            return fail(token.start);
        // An empty quoted path fills its place in the alternation but adds no item.
        if (token.type == Token::Text && !token.text.empty())
            items_.push_back({token.text, KindOf(token.text)});
        wantItem = !wantItem;
    }
    return true;
}

std::wstring GarminMapSpec::ExpandMapDir(const std::wstring& path) const
{
    if (items_.empty())
        return path;
    const Item& first = items_.front();
    std::wstring folder;
    // A first item that is not a folder gives the part before its last slash, and without a slash
    // the folder is empty.
    if (first.kind == Folder) {
        folder = first.path;
    } else {
        const std::size_t slash = first.path.find_last_of(L"/");
        if (slash != std::wstring::npos)
            folder = first.path.substr(0, slash);
    }
    static const std::wstring placeholder = L"<mapdir>";
    std::wstring result;
    bool replaced = false;
    std::size_t i = 0;
    while (i < path.size()) {
        bool match = i + placeholder.size() <= path.size();
        // Only the path's characters are lowered, because the placeholder is written in lower
        // case.
        for (std::size_t k = 0; match && k < placeholder.size(); ++k)
            match = std::towlower(static_cast<wint_t>(path[i + k])) == static_cast<wint_t>(placeholder[k]);
        if (match) {
            result += folder;
            // The scan continues behind the placeholder and does not look into the inserted
            // folder, so a folder containing the same text cannot cause a loop.
            i += placeholder.size();
            replaced = true;
        } else {
            result += path[i++];
        }
    }
    return replaced ? result : path;
}
