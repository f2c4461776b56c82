/*
 * Keeps a name and a vertex list, both fixed at construction, and serves the vertices by index
 * through the Sheetline interface; the name is there for tests to tell outlines apart.
 */
#pragma once

// A sheet outline with fixed vertices (latitude, longitude), for the map
// select mode.

#include "mapview/core/Sheetline.h"

#include <string>
#include <utility>
#include <vector>

namespace kvtest {

class FakeSheetline : public Sheetline {
public:
    // Both arguments are taken by value and moved in, so the caller's containers need not outlive
    // the outline.
    FakeSheetline(std::string name, std::vector<std::pair<double, double>> vertices)
        : m_name(std::move(name)), m_vertices(std::move(vertices))
    {
    }

    const std::string& Name() const { return m_name; }
    std::size_t GetVertexCount() const override { return m_vertices.size(); }
    bool GetVertex(std::size_t index, double* latitude, double* longitude) const override
    {
        // An index at or past the count leaves both outputs untouched.
        if (index >= m_vertices.size())
            return false;
        *latitude = m_vertices[index].first;
        *longitude = m_vertices[index].second;
        return true;
    }

private:
    std::string m_name;
    std::vector<std::pair<double, double>> m_vertices;
};

} // namespace kvtest
