/*
 * Compares and tidies search results by their names. The orders leave the position out, so in a
 * set a second result with equal keys counts as a duplicate wherever it lies. The distance order
 * puts the results of one address side by side, nearest number first, so that a caller can keep
 * the first of each run with SameAddress.
 */
#include "garmintools/search/AddressResult.h"

#include "garmin/img/GarminLabel.h"

#include <cstdlib>
#include <tuple>

bool AddressResult::SameAddress(const AddressResult& other) const
{
    return country == other.country && region == other.region && zip == other.zip && city == other.city &&
           street == other.street;
}

void AddressResult::CleanLabels()
{
    GarminLabel label;
    label.text = country;
    std::wstring after, before;
    if (label.Split(after, before))
        country = before;
    label.text = street;
    unsigned kind = 0;
    std::size_t textStart = 0, shieldEnd = 0;
    if (label.ParseShield(kind, textStart, shieldEnd)) {
        // The text after the space that ends the shield number; a label of
        // only the shield leaves no street.
        street = shieldEnd < street.size() ? street.substr(shieldEnd + 1) : std::wstring();
    }
}

bool AddressResultSeenOrder::operator()(const AddressResult& a, const AddressResult& b) const
{
    return std::tie(a.houseNumber, a.street, a.city, a.zip, a.region, a.country) <
           std::tie(b.houseNumber, b.street, b.city, b.zip, b.region, b.country);
}

bool PostcodeResultOrder::operator()(const AddressResult& a, const AddressResult& b) const
{
    return std::tie(a.street, a.city, a.zip, a.region, a.country) <
           std::tie(b.street, b.city, b.zip, b.region, b.country);
}

bool AddressResultByDistance::operator()(const AddressResult& a, const AddressResult& b) const
{
    const auto names = [](const AddressResult& r) { return std::tie(r.country, r.region, r.zip, r.city, r.street); };
    if (names(a) != names(b))
        return names(a) < names(b);
    if (wanted != AddressResult::NoHouseNumber) {
        // A result without number lies farther than any numbered one.
        const auto distance = [&](const AddressResult& r) {
            // The difference is taken in 64 bits because two 32-bit numbers can lie further apart
            // than 32 bits hold. With 10 wanted, 12, 7 and no number get the distances 2, 3 and
            // the maximum.
            return r.houseNumber == AddressResult::NoHouseNumber
                       ? std::numeric_limits<std::int64_t>::max()
                       : std::llabs(static_cast<std::int64_t>(r.houseNumber) - wanted);
        };
        if (distance(a) != distance(b))
            return distance(a) < distance(b);
    }
    // Settles equal distances: with 10 wanted, 8 comes before 12. Without a wanted number this
    // alone orders the numbers, and NoHouseNumber, the smallest value, comes first.
    return a.houseNumber < b.houseNumber;
}
