/*
 * Passes each event of a loading map set on to the index; an MDX path is wrapped in an MdxFile
 * first, and closing clears the index.
 */
#include "garmintools/search/GarminIndexListener.h"

#include "garmintools/search/GarminIndex.h"
#include "garmintools/search/MdxFile.h"

void GarminIndexListener::BeginProduct() { index_.BeginProduct(); }

void GarminIndexListener::EndProduct() { index_.EndProduct(); }

bool GarminIndexListener::AddMdx(const std::wstring& path) { return index_.AddMdx(MdxFile(path)); }

void GarminIndexListener::AddTile(const GarminSubImage& tile) { index_.AddTile(tile); }

void GarminIndexListener::Close() { index_.Clear(); }
