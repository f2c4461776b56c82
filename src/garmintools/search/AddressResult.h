#pragma once

#include <cstdint>
#include <limits>
#include <string>

// One result of the address or postcode search: the names of the place and
// its position.
struct AddressResult {
    static constexpr std::int32_t NoHouseNumber = std::numeric_limits<std::int32_t>::min();

    std::wstring country;
    std::wstring region;
    std::wstring city;
    std::wstring street;
    std::wstring zip;
    std::int32_t houseNumber = NoHouseNumber;
    double lat = 0.0;
    double lon = 0.0;

    // Country, region, ZIP code, city and street are equal.
    bool SameAddress(const AddressResult& other) const;
    // Keeps the country's part before a 0x1D separator and drops a highway
    // shield from the start of the street.
    void CleanLabels();
};

// House number, street, city, ZIP code, region, country.
struct AddressResultSeenOrder {
    bool operator()(const AddressResult& a, const AddressResult& b) const;
};

// Street, city, ZIP code, region, country.
struct PostcodeResultOrder {
    bool operator()(const AddressResult& a, const AddressResult& b) const;
};

// Country, region, ZIP code, city, street, then, with a wanted number, the
// distance of the house number from it (none is farthest), then the number.
struct AddressResultByDistance {
    std::int32_t wanted = AddressResult::NoHouseNumber;
    bool operator()(const AddressResult& a, const AddressResult& b) const;
};
