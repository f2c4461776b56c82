/*
 * Writes and reads comma-separated lists of column names or integers. Both parsers draw their
 * fields from a FieldCursor and store each result as soon as it is known. When one returns false,
 * the entries before the failing field may already be overwritten, so a caller that needs the old
 * values must parse into a copy.
 */
#include "controls/core/ListText.h"

#include "geo/base/CIntText.h"

#include <cstddef>
#include <string_view>

namespace {

// Hands out the fields of a ","-separated text one at a time.
class FieldCursor {
public:
    // Holds a view, not a copy: the text must outlive the cursor and the fields it hands out.
    explicit FieldCursor(std::wstring_view text) : text_(text) {}

    bool Next(std::wstring_view& field)
    {
        if (done_)
            return false;
        const std::size_t comma = text_.find(L',', pos_);
        if (comma == std::wstring_view::npos) {
            field = text_.substr(pos_);
            // The last field has no comma behind it but still counts: an empty text yields one
            // empty field, and "a," yields "a" and then an empty one.
            done_ = true;
        } else {
            field = text_.substr(pos_, comma - pos_);
            pos_ = comma + 1;
        }
        return true;
    }

private:
    std::wstring_view text_;
    std::size_t pos_ = 0;
    bool done_ = false;
};

} // namespace

void JoinColumnNames(std::wstring& out, const int* indices, int count, const wchar_t* const* names,
                     int tableSize)
{
    if (names == nullptr)
        return;
    out.clear();
    bool first = true;
    for (int i = 0; i < count; ++i) {
        const int index = indices[i];
        if (index < 0 || index >= tableSize)
            continue;
        // The flag decides about the comma, not i, because skipped indices must leave none:
        // indices 9, 0, 1 with a table of two names give just the two names and one comma.
        if (!first)
            out += L',';
        first = false;
        if (names[index] != nullptr)
            out += names[index];
    }
}

bool ParseColumnNames(const std::wstring& text, int* indices, int count, const wchar_t* const* names,
                      int tableSize)
{
    if (names == nullptr)
        return false;
    FieldCursor cursor(text);
    for (int j = 0; j < count; ++j) {
        std::wstring_view field;
        if (!cursor.Next(field))
            return false;
        int found = -1;
        for (int k = 0; k < tableSize; ++k) {
            // There is no early exit, which is how a later duplicate replaces an earlier match.
            if (names[k] != nullptr && field == names[k])
                found = k;
        }
        if (found < 0)
            return false;
        indices[j] = found;
    }
    return true;
}

void JoinIntList(std::wstring& out, const int* values, int count)
{
    out.clear();
    for (int i = 0; i < count; ++i) {
        if (i != 0)
            out += L',';
        out += std::to_wstring(values[i]);
    }
}

bool ParseIntList(const std::wstring& text, int* values, int count)
{
    FieldCursor cursor(text);
    for (int i = 0; i < count; ++i) {
        std::wstring_view field;
        if (!cursor.Next(field))
            return false;
        std::size_t pos = 0;
        // pos is not compared with the field's end afterwards, so "12px" passes as 12.
        if (!ScanCInt(field, pos, 0, values[i]))
            return false;
    }
    return true;
}
