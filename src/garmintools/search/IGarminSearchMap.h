#pragma once

#include "garmintools/search/GarminIndex.h"

#include <cstddef>
#include <cstdint>

class GarminFindHelper;
class IGarminDebugZip;

// The loaded Garmin maps as the search page searches them: their objects
// and the search index built while they loaded. The map view hands it out
// for update hint 42 (QueryGarminMap) when the asker presets the hint's
// value to AskForSearch; otherwise that hint answers the route map.
class IGarminSearchMap {
public:
    static constexpr int AskForSearch = 2;

    virtual ~IGarminSearchMap() = default;
    virtual bool IsOpen() const = 0;
    // The maps carry a search index (the address and postcode searches).
    virtual bool HasIndex() const = 0;
    virtual bool FindObjects(GarminFindHelper& helper) const = 0;
    virtual std::size_t FindAddresses(GarminFindHelper& helper, const GarminIndex::Expression& country,
                                      const GarminIndex::Expression& city, const GarminIndex::Expression& street,
                                      std::int32_t houseNumber) const = 0;
    virtual std::size_t FindPostcodes(GarminFindHelper& helper, const GarminIndex::Expression& country,
                                      const GarminIndex::Expression& zip, IGarminDebugZip* debug) const = 0;
};
