/*
 * Reads the polygon draw order of a TYP file into rows, lets a user move rows between levels, and
 * writes the levels into the text of a MapTk project. ReadDrawOrder produces the rows in ascending
 * level order, and both moves depend on that and keep it. They find a level's edges by comparing a
 * row with its direct neighbours. WriteProject changes the text in memory, one row at a time
 * through SetSectionKey, and opens the file for writing only after the last row.
 */
#include "garmintools/maptools/TypPolygonOrder.h"

#include "garmin/typ/GarminTyp.h"
#include "garmin/typ/TypFile.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"

#include <boost/regex.hpp>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// At least two lower-case hex digits: 5 becomes 0x05. The longest result, 0x with 16 digits and
// the final null, takes 19 of the 24 characters.
std::string Format02x(std::int64_t type)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%02llx", static_cast<unsigned long long>(type));
    return text;
}

// Moving a whole tail by the same amount keeps the distances between its levels; only the step at
// the row before it changes.
void ShiftLevels(TypPolygonOrder::Rows& rows, std::size_t from, std::int64_t by)
{
    for (std::size_t i = from; i < rows.size(); ++i)
        rows[i].order += by;
}

} // namespace

TypPolygonOrder::Rows TypPolygonOrder::ReadDrawOrder(const TypFile& typ, const GarminTyp& styles)
{
    Rows rows;
    std::int64_t level = 0;
    for (std::size_t i = 0; i < typ.GetDrawOrderCount(); ++i) {
        TypDrawOrderRecord record;
        if (!typ.GetDrawOrderEntry(i, record))
            break;
        if (record.subtypes != 0)
            continue;  // extended types: neither listed nor written
        // A record of type 0 separates levels and gives no row. The types 0x4b, 0, 0x01, 0x02
        // yield the levels 0, 1, 1. Two separators in a row leave a gap in the numbers.
        if (record.type == 0) {
            ++level;
            continue;
        }
        PolygonOrderItem item;
        item.order = level;
        item.type = record.type;
        if (const GarminTypStyle* style = styles.FindPolygonStyle(record.type, GarminTyp::AnyLevel))
            item.name = style->name;
        rows.push_back(std::move(item));
    }
    return rows;
}

// The rows are assigned only after the file has opened, so a false return leaves the caller's list
// alone.
bool TypPolygonOrder::ReadTypFile(const std::wstring& path, Rows& rows)
{
    TypFile typ;
    if (path.empty() || !typ.Open(path))
        return false;
    GarminTyp styles;
    styles.Load(typ);
    rows = ReadDrawOrder(typ, styles);
    return true;
}

// Returns the row's index after the move. A row first leaves its level, then joins the one before,
// and only then passes other rows. With the levels 0, 1, 1 and row 1 selected, the calls give 0,
// 1, 2, then 0, 0, 1, and the third swaps rows 0 and 1 and returns 0.
int TypPolygonOrder::MoveUp(Rows& rows, int selected)
{
    const std::size_t n = rows.size();
    if (selected < 0 || static_cast<std::size_t>(selected) >= n || n < 2)
        return selected;
    const std::size_t a = static_cast<std::size_t>(selected);
    if (a == 0) {
        // The first row leaves its level to the rest.
        if (rows[1].order == rows[0].order)
            ShiftLevels(rows, 1, 1);
        return 0;
    }
    if (rows[a].order == rows[a - 1].order) {
        std::swap(rows[a], rows[a - 1]);
        return selected - 1;
    }
    // a is the first row of its level.
    if (a == n - 1)
        --rows[a].order;
    else if (rows[a + 1].order == rows[a].order)
        ShiftLevels(rows, a + 1, 1);
    else
        ShiftLevels(rows, a, -1);
    return selected;
}

// The mirror of MoveUp. With the levels 0, 0, 1 and row 1 selected, the first call gives 0, 1, 2,
// the second 0, 1, 1, and the third swaps rows 1 and 2 and returns 2.
int TypPolygonOrder::MoveDown(Rows& rows, int selected)
{
    const std::size_t n = rows.size();
    if (selected < 0 || static_cast<std::size_t>(selected) >= n || n < 2)
        return selected;
    const std::size_t a = static_cast<std::size_t>(selected);
    if (a == 0) {
        if (rows[1].order == rows[0].order) {
            std::swap(rows[0], rows[1]);
            return 1;
        }
        // The first row keeps its level and the others come one nearer: 0, 1, 2 becomes 0, 0, 1,
        // and the next call can swap.
        ShiftLevels(rows, 1, -1);
        return 0;
    }
    if (a == n - 1) {
        // A last row that shares its level gets a new one; one that is already alone there can go
        // no further.
        if (rows[a - 1].order == rows[a].order)
            ++rows[a].order;
        return selected;
    }
    if (rows[a + 1].order == rows[a].order) {
        std::swap(rows[a], rows[a + 1]);
        return selected + 1;
    }
    if (rows[a - 1].order == rows[a].order)
        ShiftLevels(rows, a, 1);  // a starts a new level
    else
        ShiftLevels(rows, a + 1, -1);  // the next level joins a's
    return selected;
}

// Finds the first section s, closed by e, that has a line k = v, and sets its key d to n. False
// means no such section was found and the text is unchanged. The strings become part of regular
// expressions without escaping, so s, e, k, v and d must not hold characters that are special
// there.
bool TypPolygonOrder::SetSectionKey(std::string& text, const std::string& s, const std::string& e,
    const std::string& k, const std::string& v, const std::string& d, const std::string& n)
{
    const boost::regex head("^\\[" + s + "\\]");
    const boost::regex end("^\\[" + e + "\\]");
    const boost::regex identity("^" + k + " *= *" + v + " *$");
    // The key at the start of its line: another line may hold "DrawOrder =".
    const boost::regex key("^" + d + " *=([^\r\n]*)");
    boost::smatch match;
    std::string::const_iterator from = text.begin();
    if (!boost::regex_search(from, text.cend(), match, head))
        return false;
    for (;;) {
        const std::string::const_iterator headEnd = match[0].second;
        boost::smatch endMatch;
        // match_prev_avail lets ^ look at the character before the start. Without it the position
        // right after the head's bracket would count as the start of a line.
        if (!boost::regex_search(headEnd, text.cend(), endMatch, end, boost::match_prev_avail))
            return false;
        const std::string::const_iterator bodyEnd = endMatch[0].first;
        boost::smatch found;
        if (boost::regex_search(headEnd, bodyEnd, found, identity, boost::match_prev_avail)) {
            boost::smatch keyMatch;
            if (boost::regex_search(headEnd, bodyEnd, keyMatch, key, boost::match_prev_avail)) {
                // Positions are turned into offsets before the edit, because changing the string
                // invalidates the iterators and matches; the function returns right after it.
                const auto at = static_cast<std::size_t>(keyMatch[1].first - text.cbegin());
                // The group covers everything after the equals sign, spaces included: DrawOrder =
                // 2 set to 3 becomes DrawOrder =3.
                text.replace(at, static_cast<std::size_t>(keyMatch[1].length()), n);
            } else {
                const auto at = static_cast<std::size_t>(headEnd - text.cbegin());
                const std::string lineEnd = text.find('\r') != std::string::npos ? "\r\n" : "\n";
                // The insertion point lies directly behind the head's bracket, before its line
                // end, so the line end goes in first and the head's old one then closes the new
                // line.
                text.insert(at, lineEnd + d + "=" + n);
            }
            return true;
        }
        if (!boost::regex_search(bodyEnd, text.cend(), match, head, boost::match_prev_avail))
            return false;
    }
}

// A type without a section goes into missing and doesn't stop the write, so Written can come with
// a non-empty list. The list is cleared first, so an early return never leaves old entries in it.
TypPolygonOrder::WriteResult TypPolygonOrder::WriteProject(const std::wstring& path, const Rows& rows,
    std::vector<std::int64_t>& missing)
{
    missing.clear();
    if (rows.empty())
        return WriteResult::NoItems;
    if (path.empty())
        return WriteResult::EmptyPath;
    std::ifstream in(WideToPath(path), std::ios::binary);
    if (!in)
        return WriteResult::CannotRead;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return WriteResult::CannotRead;
    in.close();
    // Read as a text file: CR LF becomes LF; written back with the line
    // ends the file had.
    const bool crlf = raw.find("\r\n") != std::string::npos;
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    // Each call searches from the top of the text, so the rows may come in any order, and of two
    // rows with the same type the later one sets the value.
    for (const PolygonOrderItem& row : rows)
        if (!SetSectionKey(text, "Polygon", "END", "Type", Format02x(row.type), "DrawOrder",
                std::to_string(row.order)))
            missing.push_back(row.type);
    std::string out;
    // The extra sixteenth is room for the CRs put back below; it only saves reallocations.
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n' && crlf)
            out += '\r';
        out += c;
    }
    AtomicFile file;
    if (!file.Open(WideToPath(path)))
        return WriteResult::CannotWrite;
    file.Stream().write(out.data(), static_cast<std::streamsize>(out.size()));
    if (!file.Commit())
        return WriteResult::CannotWrite;
    return WriteResult::Written;
}

std::wstring TypPolygonOrder::MissingTypesText(const std::vector<std::int64_t>& types)
{
    std::wstring text;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i > 0)
            text += L", ";
        // Ten entries go on a line: with eleven types the break comes after the tenth entry's
        // comma and space.
        if (i > 0 && i % 10 == 0)
            text += L"\n";
        wchar_t entry[24];
        std::swprintf(entry, 24, L"0x%02llx", static_cast<unsigned long long>(types[i]));
        text += entry;
    }
    return text;
}

const wchar_t* TypPolygonOrder::ResultText(WriteResult result)
{
    // There is no default case, so a compiler can warn when a new result has no text. Written
    // leaves the switch and gets the empty text.
    switch (result) {
    case WriteResult::NoItems:
        return L"No items to write.";
    case WriteResult::EmptyPath:
        return L"Path must not be empty.";
    case WriteResult::CannotRead:
        return L"Unable to open MapTk project file.";
    case WriteResult::CannotWrite:
        return L"Unable to write MapTk project file.";
    case WriteResult::Written:
        break;
    }
    return L"";
}
