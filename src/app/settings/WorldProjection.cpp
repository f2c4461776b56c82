/*
 * Moves one projection record between memory and the profile, and compares two records field by
 * field. Load and Save build their key names through the same helper, so a field comes back only
 * while both spell its name alike. Neither checks ranges, so a minimum above its maximum passes
 * through unchanged.
 */
#include "app/settings/WorldProjection.h"

#include "app/profile/Profile.h"

namespace {

constexpr std::wstring_view Section = L"Settings";

// The prefix keeps several records apart within the one section; an empty prefix still leaves the
// leading "_".
std::wstring Key(std::wstring_view prefix, std::wstring_view field)
{
    return std::wstring(prefix) + L"_" + std::wstring(field);
}

} // namespace

WorldProjection WorldProjection::Load(const Profile& profile, std::wstring_view prefix,
                                      const WorldProjection& current)
{
    // The Mollweide defaults set here never reach the caller, since each field is overwritten
    // below.
    WorldProjection record;
    record.parameters = ProfileGetString(profile, Section, Key(prefix, L"WorldProjParms"), current.parameters);
    record.lonMin = ProfileGetDouble(profile, Section, Key(prefix, L"WorldProjLonMin"), current.lonMin);
    record.lonMax = ProfileGetDouble(profile, Section, Key(prefix, L"WorldProjLonMax"), current.lonMax);
    record.latMin = ProfileGetDouble(profile, Section, Key(prefix, L"WorldProjLatMin"), current.latMin);
    record.latMax = ProfileGetDouble(profile, Section, Key(prefix, L"WorldProjLatMax"), current.latMax);
    // Flags travel as integers: a stored 2 reads as true, and the next Save writes it back as 1.
    record.graticule =
        ProfileGetInt(profile, Section, Key(prefix, L"WorldProjGraticule"), current.graticule ? 1 : 0) != 0;
    record.shorelines =
        ProfileGetInt(profile, Section, Key(prefix, L"WorldProjShorelines"), current.shorelines ? 1 : 0) != 0;
    return record;
}

void WorldProjection::Save(Profile& profile, std::wstring_view prefix) const
{
    ProfileWriteString(profile, Section, Key(prefix, L"WorldProjParms"), parameters);
    ProfileWriteDouble(profile, Section, Key(prefix, L"WorldProjLonMin"), lonMin);
    ProfileWriteDouble(profile, Section, Key(prefix, L"WorldProjLonMax"), lonMax);
    ProfileWriteDouble(profile, Section, Key(prefix, L"WorldProjLatMin"), latMin);
    ProfileWriteDouble(profile, Section, Key(prefix, L"WorldProjLatMax"), latMax);
    ProfileWriteInt(profile, Section, Key(prefix, L"WorldProjGraticule"), graticule ? 1 : 0);
    ProfileWriteInt(profile, Section, Key(prefix, L"WorldProjShorelines"), shorelines ? 1 : 0);
}

bool WorldProjection::Differs(const WorldProjection& other) const
{
    // Unlike the defaulted operator==, this list is kept by hand, so a new field must be added
    // here too.
    return parameters != other.parameters || lonMin != other.lonMin || lonMax != other.lonMax ||
           latMin != other.latMin || latMax != other.latMax || shorelines != other.shorelines ||
           graticule != other.graticule;
}
