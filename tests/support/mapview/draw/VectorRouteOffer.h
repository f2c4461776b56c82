/*
 * Holds a fixed list of entries taken over at construction and serves them by index, either as a
 * pointer or copied out.
 */
#pragma once

#include "garmintools/router/RouteOffer.h"

#include <utility>
#include <vector>

// A computed leg of (latitude, longitude) entries, for scripted routing.
class VectorOffer : public IRouteOffer {
public:
    explicit VectorOffer(std::vector<std::pair<double, double>> entries) : m_entries(std::move(entries)) {}
    std::size_t GetCount() const override { return m_entries.size(); }
    // Points into the vector, so it is good only while the offer lives; i must be below GetCount.
    const double* GetElement(std::size_t i) const override { return &m_entries[i].first; }
    bool GetAt(std::size_t i, double* latitude, double* longitude) const override
    {
        // Past the end both outputs keep their values.
        if (i >= m_entries.size())
            return false;
        *latitude = m_entries[i].first;
        *longitude = m_entries[i].second;
        return true;
    }

private:
    std::vector<std::pair<double, double>> m_entries;
};
