/*
 * Counts how many placed label rectangles a new one would overlap, using a grid to avoid testing
 * them all. push_back files each rectangle's index under every cell it touches, or in m_large if
 * it covers too many; CountOverlaps visits the cells of the query and then m_large.
 */
#include "mapview/core/LabelRectList.h"

#include <algorithm>

namespace {

bool Overlap(const Rect& a, const Rect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

} // namespace

std::uint64_t LabelRectList::CellKey(int x, int y)
{
    // Going through uint32 keeps a negative y from sign-extending over the x half of the key.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(x)) << 32) | static_cast<std::uint32_t>(y);
}

long long LabelRectList::CellCount(const Rect& rect)
{
    // Right and bottom are exclusive; the shift rounds toward minus infinity.
    const long long across = static_cast<long long>((rect.right - 1) >> CellShift) - (rect.left >> CellShift) + 1;
    // For top 60 and bottom 130 the rows are 60 >> 6 = 0 to 129 >> 6 = 2, so 3 cells down.
    const long long down = static_cast<long long>((rect.bottom - 1) >> CellShift) - (rect.top >> CellShift) + 1;
    return across * down;
}

void LabelRectList::push_back(const Rect& rect)
{
    const auto index = static_cast<std::uint32_t>(m_rects.size());
    m_rects.push_back(rect);
    // The next query raises m_query before comparing, so a new rectangle never looks counted
    // already.
    m_seen.push_back(m_query);
    if (rect.IsEmpty())
        return; // overlaps nothing
    if (CellCount(rect) > MaxCells) {
        m_large.push_back(index);
        return;
    }
    for (int y = rect.top >> CellShift; y <= (rect.bottom - 1) >> CellShift; ++y) {
        for (int x = rect.left >> CellShift; x <= (rect.right - 1) >> CellShift; ++x)
            m_cells[CellKey(x, y)].push_back(index);
    }
}

void LabelRectList::clear()
{
    m_rects.clear();
    m_cells.clear();
    m_large.clear();
    m_seen.clear();
}

std::size_t LabelRectList::CountOverlaps(const Rect& rect) const
{
    if (rect.IsEmpty())
        return 0;
    std::size_t count = 0;
    // Walking that many cells could cost more than testing each rectangle once.
    if (CellCount(rect) > MaxCells) {
        for (const Rect& placed : m_rects)
            count += Overlap(rect, placed) ? 1 : 0;
        return count;
    }
    if (++m_query == 0) {
        // The stamps wrapped around: none may look counted already.
        std::fill(m_seen.begin(), m_seen.end(), 0u);
        m_query = 1;
    }
    for (int y = rect.top >> CellShift; y <= (rect.bottom - 1) >> CellShift; ++y) {
        for (int x = rect.left >> CellShift; x <= (rect.right - 1) >> CellShift; ++x) {
            const auto cell = m_cells.find(CellKey(x, y));
            if (cell == m_cells.end())
                continue;
            for (const std::uint32_t index : cell->second) {
                if (m_seen[index] == m_query)
                    continue;
                // Stamped whether it overlaps or not, so a rectangle found again in another cell
                // is skipped.
                m_seen[index] = m_query;
                count += Overlap(rect, m_rects[index]) ? 1 : 0;
            }
        }
    }
    // These are not filed in any cell, so none is counted twice.
    for (const std::uint32_t index : m_large)
        count += Overlap(rect, m_rects[index]) ? 1 : 0;
    return count;
}
