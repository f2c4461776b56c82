#pragma once

#include "services/http/ServiceOptions.h"
#include "services/tiles/TileImage.h"

#include <memory>
#include <string>

// A web-map tile server as the map download and the server edit dialog ask it.
class TileClient {
public:
    virtual ~TileClient() = default;
    // The tile, decoded; false when it cannot be had. The tile may be the
    // one the client keeps: it is never changed.
    virtual bool GetTile(std::shared_ptr<const TileImage>& tile, int x, int y, int zoom) = 0;
    // Why the last tile could not be had, in words for the user ("HTTP
    // status 404", "the picture is cut short"); empty after a tile came.
    virtual const std::wstring& GetFailure() const = 0;
};

// The client of the tile server of urlTemplate ("{{x}}", "{{y}}" and "{{z}}"
// stand for the numbers), set up with options.
std::unique_ptr<TileClient> MakeTileClient(std::wstring urlTemplate, const ServiceOptions& options);
