#pragma once

// The map view's servers as the tests that know their families see them.

#include "garmin/server/GarminMapServer.h"
#include "ui/frame/RouteMapView.h"

// The server of the Garmin family of the view; the type is complete only
// where its header is included (GarminMapViewServer: garmin/server/GarminMapFamily.h).
template <class Server = GarminMapServer>
Server& GetGarminServer(const CRouteMapView& view)
{
    return dynamic_cast<Server&>(*view.FindServer(GarminMapServer::TypeId));
}
