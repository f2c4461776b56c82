/*
 * Joins a map and its index behind one search interface: object searches walk the map, address and
 * postcode searches go straight to the index. The index calls do not test whether a map is open,
 * so IsOpen and HasIndex are separate questions for the caller.
 */
#pragma once

#include "garmintools/search/IGarminSearchMap.h"

class GarminMap;

// The Garmin map server's maps and their search index as the search page
// searches them.
class GarminSearchMap : public IGarminSearchMap {
public:
    GarminSearchMap(const GarminMap& map, const GarminIndex& index) : map_(map), index_(index) {}
    GarminSearchMap(const GarminSearchMap&) = delete;
    GarminSearchMap& operator=(const GarminSearchMap&) = delete;

    bool IsOpen() const override;
    bool HasIndex() const override { return index_.HasProducts(); }
    bool FindObjects(GarminFindHelper& helper) const override;
    std::size_t FindAddresses(GarminFindHelper& helper, const GarminIndex::Expression& country,
                              const GarminIndex::Expression& city, const GarminIndex::Expression& street,
                              std::int32_t houseNumber) const override
    {
        return index_.FindAddresses(helper, country, city, street, houseNumber);
    }
    std::size_t FindPostcodes(GarminFindHelper& helper, const GarminIndex::Expression& country,
                              const GarminIndex::Expression& zip, IGarminDebugZip* debug) const override
    {
        return index_.FindPostcodes(helper, country, zip, debug);
    }

private:
    // Both are borrowed, so the map and the index must outlive this object.
    const GarminMap& map_;
    const GarminIndex& index_;
};
