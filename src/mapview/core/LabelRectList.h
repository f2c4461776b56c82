#pragma once

#include "platform/core/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

// The label rectangles drawn so far in one paint of the view, in the order
// they were added. A new label counts the ones it would overlap at each place
// it tries; with hundreds of labels that count looks only at the rectangles
// filed under the grid cells the new one covers.
class LabelRectList {
public:
    void push_back(const Rect& rect);
    void clear();

    std::size_t size() const { return m_rects.size(); }
    bool empty() const { return m_rects.empty(); }
    const Rect& operator[](std::size_t index) const { return m_rects[index]; }
    std::vector<Rect>::const_iterator begin() const { return m_rects.begin(); }
    std::vector<Rect>::const_iterator end() const { return m_rects.end(); }

    // How many of the rectangles share at least one pixel with rect (an
    // empty rectangle shares none).
    std::size_t CountOverlaps(const Rect& rect) const;

private:
    // Cells of 2^CellShift pixels; a rectangle over more than MaxCells of
    // them is kept aside and always looked at.
    static constexpr int CellShift = 6;
    static constexpr long long MaxCells = 64;

    static std::uint64_t CellKey(int x, int y);
    static long long CellCount(const Rect& rect);

    std::vector<Rect> m_rects;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> m_cells;
    std::vector<std::uint32_t> m_large;
    // Which query last counted a rectangle (one rectangle is filed in several cells).
    mutable std::vector<std::uint32_t> m_seen;
    mutable std::uint32_t m_query = 0;
};
