#pragma once

#include "services/places/GeoNameServer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class XmlNode;

// What the three place search services share: a result that owns its
// locations, and the reading of reply texts.
template <typename LocationType>
class OwningSearchResult : public GeoNameServer::SearchResult {
public:
    std::size_t GetCount() const override { return m_locations.size(); }
    const GeoNameServer::Location* GetLocation(std::size_t index) const override
    {
        return index < m_locations.size() ? m_locations[index].get() : nullptr;
    }
    void Add(std::unique_ptr<LocationType> location) { m_locations.push_back(std::move(location)); }

private:
    std::vector<std::unique_ptr<LocationType>> m_locations;
};

// The decoded text of a node's first text child ("" for none), as UTF-8 bytes.
std::string XmlNodeText(const XmlNode* node);
// An element text or attribute value read as UTF-8, or as Windows-1252.
std::wstring FromUtf8(std::string_view text);
std::wstring FromAnsi(std::string_view text);
// A coordinate text as "%lf" reads it: one number at its start; false for
// an infinite or undefined value.
bool ScanCoordinate(const std::string& text, double& value);
