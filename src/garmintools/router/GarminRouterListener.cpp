/*
 * Forwards both set callbacks straight to the router, keeping no tile itself.
 */
#include "garmintools/router/GarminRouterListener.h"

#include "garmintools/router/GarminRouter.h"

void GarminRouterListener::AddTile(const GarminSubImage& tile) { router_.AddTile(tile); }

void GarminRouterListener::Close() { router_.Clear(); }
