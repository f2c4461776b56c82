#pragma once

#include <string>

// A map made of sheet files that the user manages: lists, hides, shows and
// deletes them in the raster map explorer (IMapDialogs::ExploreRasterMaps),
// calibrates the sheet on view anew and exports the part on view as a
// bitmap. The map view asks its servers for it with dynamic_cast and offers
// those commands only for a map that has it.
class IMapSheetCatalog {
public:
    virtual ~IMapSheetCatalog() = default;
    // Writes the part of the map shown in its client rectangle as a bitmap
    // file; false (and no file changed) when it could not be written whole.
    virtual bool ExportViewBitmap(const std::wstring& path) = 0;
};
