#pragma once

// A map made of sheets that the user lists, hides, shows and deletes in the
// raster map explorer (IMapDialogs::ExploreRasterMaps). The map view asks its
// servers for it with dynamic_cast and hands the first that has it to the
// explorer.
class IMapSheetCatalog {
public:
    virtual ~IMapSheetCatalog() = default;
};
