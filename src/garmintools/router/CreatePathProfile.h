#pragma once

#include "garmintools/router/IPathProfile.h"

#include <memory>

// The profile of the routing settings: type 0 none (routing is off), 1 car,
// 2 racing bike, 3 mountain bike, 4 city bike, 5 pedestrian, any other the
// default profile; flags bit 0 avoids ferries, bit 1 toll roads, bit 2
// tracks.
std::unique_ptr<IPathProfile> CreatePathProfile(int type, int flags);
