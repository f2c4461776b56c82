/*
 * Decides whether a map object matches the search and turns a match into a hit with its distance
 * and display texts. MatchObject tests kind, category and then the search text, and notes the
 * type's style name in styles_. AddHit reads that note back, so a type that has not been through
 * MatchObject is worded as invisible. Finished hits leave through OnHit, and AddHit's result tells
 * whether more are wanted.
 */
#include "garmintools/search/GarminSearchMatcher.h"

#include "garmin/typ/GarminTypStyle.h"
#include "garmin/typ/StandardTypeNames.h"
#include "garmin/typ/TypFilter.h"
#include "geo/base/Geodesy.h"
#include "geo/calc/AsciiTransliteration.h"

#include <utility>

bool GarminSearchMatcher::IsFarther(const GarminPosition& a, const GarminPosition& b)
{
    // A strict weak order in every state: a comparator that changed its
    // answers in the middle of a sort would leave the sort undefined.
    return GreatCircleDistance(a.lon, a.lat, reference.lon, reference.lat) >
           GreatCircleDistance(b.lon, b.lat, reference.lon, reference.lat);
}

bool GarminSearchMatcher::IsAreaRelevant(double centreLatitude, double centreLongitude, double longitudeExtent,
                                         double latitudeExtent)
{
    // Around a point no area is ruled out, as its hits have no distance limit; only a corridor can
    // exclude one.
    return referenceMode == AroundPoint ||
           corridor.IsAreaNear(centreLatitude, centreLongitude, longitudeExtent, latitudeExtent);
}

bool GarminSearchMatcher::MatchObject(Kind kind, std::uint64_t type, const GarminTypStyle* style,
                                      const std::wstring& label)
{
    // Noted before any test can return. No style (nullopt) stays distinct from a style with an
    // empty name, which AddHit words differently.
    styles_[{kind, type}] = style ? std::optional<std::wstring>(style->name) : std::nullopt;
    if (!IsKindEnabled(kind))
        return false;
    // A subcategory replaces the ranges; they are not consulted as well.
    if (subcategoryCode) {
        if (type != *subcategoryCode)
            return false;
    } else {
        bool inside = false;
        for (const auto& [low, high] : ranges) {
            // The end mark: with ranges {0x10, 0x1f}, {0, 0} type 0x15 is inside, while 0x20 stops
            // here and is rejected.
            if (high == 0)
                break;
            if (type >= low && type <= high) {
                inside = true;
                break;
            }
        }
        if (!inside)
            return false;
    }
    if (searchKind == GarminSearchQuery::HexType)
        return type == hexValue;
    if (searchKind == GarminSearchQuery::TypeFilter) {
        const TypKind typKind = kind == Point ? TypKind::Point : kind == Polygon ? TypKind::Polygon : TypKind::Line;
        // Without a filter nothing matches; of the level mask only the low 16 bits count.
        return filter && (filter->GetLevelMask(type, typKind) & 0xFFFF) != 0;
    }
    if (text.empty())
        return true;
    if (GarminSearchQuery::Lower(label).find(text) != std::wstring::npos)
        return true;
    // Lets text typed in plain ASCII find a label with other letters.
    std::wstring ascii;
    TransliterateToAscii(ascii, label, false);
    if (GarminSearchQuery::Lower(ascii).find(text) != std::wstring::npos)
        return true;
    return style && GarminSearchQuery::Lower(style->name).find(text) != std::wstring::npos;
}

namespace {

// "0x" and the type in lower-case hexadecimal, zero-padded to at least
// `digits` digits. Every hit of a search with type codes shown has one, so
// no formatted printing.
void AppendTypeCode(std::wstring& out, std::uint64_t type, std::size_t digits)
{
    // Sixteen digits of four bits each hold any 64-bit type.
    wchar_t reversed[16];
    std::size_t count = 0;
    // The test comes last so that type 0 still yields one digit; type 6 with four digits becomes
    // "0x0006".
    do {
        reversed[count++] = L"0123456789abcdef"[type & 0xF];
        type >>= 4;
    } while (type != 0);
    out += L"0x";
    if (digits > count)
        out.append(digits - count, L'0');
    while (count > 0)
        out += reversed[--count];
}

} // namespace

bool GarminSearchMatcher::AddHit(unsigned number, Kind kind, std::uint64_t type, const GarminPosition& position,
                                 const std::wstring& label, const void* /*data*/)
{
    Hit hit;
    if (referenceMode == AroundPoint) {
        hit.distance = GeoDistance(reference.lon, reference.lat, position.lon, position.lat, GeodesyMethod::Ellipsoid);
    } else if (!corridor.GetDistance(position.lat, position.lon, hit.distance)) {
        // Passing over a hit must not end the search, hence true.
        OnOutside();
        return true;
    }
    hit.kind = kind;
    hit.type = type;
    hit.position = position;
    hit.name = label;
    // An address hit gets a class but no type text; a postcode hit gets neither.
    if (searchKind == GarminSearchQuery::Address) {
        hit.classText = L"Address";
    } else if (searchKind != GarminSearchQuery::Postcode) {
        hit.classText = kind == Point ? L"Point" : kind == Polygon ? L"Area" : L"Way";
        const auto found = styles_.find({kind, type});
        const bool styled = found != styles_.end() && found->second.has_value();
        const std::wstring name =
            styled && !found->second->empty() ? *found->second : GetStandardTypeName(kind, type);
        if (!showTypeCodes) {
            hit.typeText = styled ? name : name + L" (invisible)";
        } else {
            // The additions need at most 31 characters: 12 for " (invisible:", 2 for "0x", 16
            // digits and the bracket.
            hit.typeText.reserve(name.size() + 32);
            hit.typeText = name;
            hit.typeText += styled ? L" (" : L" (invisible:";
            AppendTypeCode(hit.typeText, type, kind == Point ? 4 : 2);
            hit.typeText += L')';
        }
    }
    OnHit(std::move(hit));
    // A point search goes on after number 48 and ends at 49, the fiftieth hit when counted from 0;
    // a corridor search has no such limit.
    return referenceMode == AlongCorridor || number < PointHitLimit - 1;
}
