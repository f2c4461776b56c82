#include "controls/core/HtmlTableTags.h"

#include <algorithm>
#include <string_view>

namespace {

// The names after "<", in the order of the kinds.
constexpr std::wstring_view kNames[] = {L"table", L"/table", L"tr", L"/tr", L"td", L"/td"};

} // namespace

HtmlTableTags::HtmlTableTags(const std::wstring& text)
    : m_size(text.size())
{
    const std::wstring_view view(text);
    for (std::size_t i = view.find(L'<'); i != std::wstring_view::npos; i = view.find(L'<', i + 1)) {
        if (i > 0 && view[i - 1] == L'<')
            continue;
        const std::wstring_view rest = view.substr(i + 1);
        for (std::size_t kind = 0; kind < KindCount; ++kind) {
            if (rest.starts_with(kNames[kind])) {
                m_at[kind].push_back(i);
                break; // no name starts another one
            }
        }
    }
    m_steps = text.size();
}

std::size_t HtmlTableTags::Next(Kind kind, std::size_t from) const
{
    ++m_steps;
    const std::vector<std::size_t>& at = m_at[static_cast<std::size_t>(kind)];
    const auto it = std::lower_bound(at.begin(), at.end(), from);
    return it == at.end() ? m_size : *it;
}

std::size_t HtmlTableTags::FindTableEnd(std::size_t pos) const
{
    // Nested tables count up, their ends down; the table ends at the end
    // that brings the count to nothing, or at the last end of the text.
    int depth = 1;
    std::size_t open = Next(Table, pos + 7);
    std::size_t close = Next(TableEnd, pos + 7);
    std::size_t end = m_size;
    while (depth > 0 && open != close) {
        if (open < close) {
            ++depth;
            open = Next(Table, open + 7);
        } else {
            --depth;
            end = close;
            close = Next(TableEnd, close + 8);
        }
    }
    return end;
}

std::size_t HtmlTableTags::SkipTableCell(std::size_t pos) const
{
    std::size_t from = pos + 4;
    for (;;) {
        const std::size_t cellEnd = Next(CellEnd, from);
        const std::size_t table = Next(Table, from);
        if (table < cellEnd) {
            from = FindTableEnd(table) + 6;
            continue;
        }
        return cellEnd;
    }
}

std::size_t HtmlTableTags::SkipTableRow(std::size_t pos) const
{
    int depth = 1;
    std::size_t from = pos + 4;
    std::size_t end = m_size;
    while (depth > 0 && from < m_size) {
        const std::size_t open = Next(Row, from);
        const std::size_t close = Next(RowEnd, from);
        const std::size_t table = Next(Table, from);
        if (table < open && table < close) {
            from = FindTableEnd(table) + 6;
        } else if (open < close) {
            ++depth;
            from = open + 4;
        } else if (close < open) {
            --depth;
            end = close;
            from = close + 5;
        } else {
            end = m_size; // no closing tag and no further row: the text's end
            break;
        }
    }
    return depth == 0 ? end : m_size;
}
