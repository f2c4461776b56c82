#pragma once

#include "garmin/set/GarminSetListener.h"

class GarminRouter;

// Registers the tiles of a Garmin map set with a router while the set loads;
// the router forgets them when the set closes.
class GarminRouterListener : public GarminSetListener {
public:
    explicit GarminRouterListener(GarminRouter& router) : router_(router) {}

    void AddTile(const GarminSubImage& tile) override;
    void Close() override;

private:
    GarminRouter& router_;
};
