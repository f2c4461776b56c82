/*
 * Maps a type number and a set of flag bits to a new profile object that the caller owns.
 */
#include "garmintools/router/CreatePathProfile.h"

#include "garmintools/router/PathProfileCar.h"
#include "garmintools/router/PathProfileCitybike.h"
#include "garmintools/router/PathProfileDefault.h"
#include "garmintools/router/PathProfileFoot.h"
#include "garmintools/router/PathProfileMountainbike.h"
#include "garmintools/router/PathProfileRacebike.h"

std::unique_ptr<IPathProfile> CreatePathProfile(int type, int flags)
{
    // Each bit is tested alone: flags 5 sets tracks and ferries but not tolls. The constructors
    // take tracks first, unlike the order of the bits.
    const bool tracks = (flags & 4) != 0, ferries = (flags & 1) != 0, tolls = (flags & 2) != 0;
    switch (type) {
    // The only null answer; a caller has to test for it before using the profile.
    case 0: return nullptr;
    case 1: return std::make_unique<PathProfileCar>(tracks, ferries, tolls);
    case 2: return std::make_unique<PathProfileRacebike>(tracks, ferries, tolls);
    case 3: return std::make_unique<PathProfileMountainbike>(tracks, ferries, tolls);
    case 4: return std::make_unique<PathProfileCitybike>(tracks, ferries, tolls);
    case 5: return std::make_unique<PathProfileFoot>(tracks, ferries, tolls);
    default: return std::make_unique<PathProfileDefault>(tracks, ferries, tolls);
    }
}
