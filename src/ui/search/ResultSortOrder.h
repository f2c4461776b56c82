#pragma once

#include <cstddef>
#include <vector>

// The directions in which the columns of a result list sort when their
// header is clicked: each click sorts its column the other way from that
// column's last sort. After a fill the list stands in "No" order (column 0,
// ascending), so "No" sorts descending first and every other column
// ascending.
class ResultSortOrder {
public:
    explicit ResultSortOrder(int columns) : m_lastAscending(static_cast<std::size_t>(columns > 0 ? columns : 1))
    {
        Reset();
    }

    // The list was filled anew, in "No" order.
    void Reset()
    {
        m_lastAscending.assign(m_lastAscending.size(), false);
        m_lastAscending[0] = true;
    }
    // The direction of a click on column (true: ascending), taken as that
    // column's last sort. A column out of range sorts ascending and is not
    // kept.
    bool Click(int column)
    {
        if (column < 0 || static_cast<std::size_t>(column) >= m_lastAscending.size())
            return true;
        const bool ascending = !m_lastAscending[static_cast<std::size_t>(column)];
        m_lastAscending[static_cast<std::size_t>(column)] = ascending;
        return ascending;
    }

private:
    std::vector<bool> m_lastAscending;
};
