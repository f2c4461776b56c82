/*
 * Loads map files and folders into one flat list of tiles and works out which parts of them a view
 * shows. Open clears the old state, brings files and folders in through LoadImgFile and looks for
 * embedded styles last; listeners hear of products and tiles on the way, and Close tells them
 * before the tiles go. Collect narrows the tiles to visible subdivisions, from which
 * CollectPolygons makes a styled, sorted list. These results hold raw tile pointers or tile
 * indices, so they must not be used after Close.
 */
#include "garmin/set/GarminMapSet.h"

#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/RgnCursor.h"
#include "garmin/img/TdbFile.h"
#include "garmin/set/GarminMapSpec.h"
#include "garmin/set/GarminProjection.h"
#include "garmin/set/GarminSetListener.h"
#include "garmin/typ/TypFile.h"
#include "platform/files/PathBytes.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <dirent.h>
#include <sys/stat.h>

namespace {

// Only the name is lowered, so the extension must be passed in lower case, with its dot and four
// characters long: "MAP.IMG" matches L".img".
bool HasExtension(const std::wstring& name, const wchar_t* extension)
{
    if (name.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (std::towlower(static_cast<wint_t>(name[name.size() - 4 + i])) != static_cast<wint_t>(extension[i]))
            return false;
    return true;
}

// The regular files of a folder, sorted by name so that loading is repeatable.
std::vector<std::wstring> FolderFiles(const std::wstring& folder, const wchar_t* extension)
{
    std::vector<std::wstring> names;
    const std::string bytes = WideToPath(folder);
    DIR* dir = ::opendir(bytes.c_str());
    // A folder that cannot be opened counts as empty, so callers simply find nothing to load.
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::wstring name = PathToWide(entry->d_name);
        if (!HasExtension(name, extension))
            continue;
        struct stat st {};
        // The entry holds a bare name, so stat needs the folder in front of it.
        const std::string full = bytes + "/" + entry->d_name;
        if (::stat(full.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    // The order goes by character code, so "B.img" comes before "a.img".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

GarminMapSet::~GarminMapSet() { Close(); }

bool GarminMapSet::Open(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap)
{
    Close();
    const GarminMapSpec spec(specification);
    // The old maps are already closed here, so an empty specification leaves the set without
    // tiles.
    if (spec.Items().empty())
        return false;
    filterText_ = tileFilter;
    filter_.SetExpression(tileFilter);
    bool loaded = false;
    // Product calls nest: a folder item holding a file of several tiles gives the listeners three
    // open products, from here, from LoadMapFolder and from LoadImgFile.
    for (GarminSetListener* listener : listeners_)
        listener->BeginProduct();
    for (const GarminMapSpec::Item& item : spec.Items()) {
        // The load stands left of the || so that it still runs after an earlier item has
        // succeeded; the other way round, only the first good item would load.
        if (item.kind == GarminMapSpec::File)
            loaded = LoadImgFile(item.path) || loaded;
        else if (item.kind == GarminMapSpec::Folder)
            loaded = LoadMapFolder(item.path) || loaded;
    }
    for (GarminSetListener* listener : listeners_)
        listener->EndProduct();
    if (loaded) {
        for (const auto& tile : tiles_) {
            const std::uint8_t* data = nullptr;
            std::size_t size = 0;
            // Only the pointer and size are kept, not a copy of the bytes.
            if (tile->GetTyp(data, size))
                embeddedTyps_.emplace_back(data, size);
        }
    }
    if (styleFromMap && !embeddedTyps_.empty()) {
        TypFile file;
        if (file.Attach(embeddedTyps_.front().first, embeddedTyps_.front().second))
            typ_.Load(file);
    }
    // False can still leave IsOpen true, namely when the filter left out all the tiles.
    return loaded;
}

void GarminMapSet::AddListener(GarminSetListener* listener)
{
    // Null is ignored, and so is a listener already in the list, which would otherwise hear each
    // event twice.
    if (listener && std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
        listeners_.push_back(listener);
}

void GarminMapSet::RemoveListener(GarminSetListener* listener)
{
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void GarminMapSet::Close()
{
    // Listeners go first, while the tiles they were handed in AddTile still exist.
    for (GarminSetListener* listener : listeners_)
        listener->Close();
    tiles_.clear();
    files_.clear();
    typ_.Reset();
    deepestLevel_ = 0;
    embeddedTyps_.clear();
    filter_.SetExpression(filterText_);
    truncated_ = false;
}

bool GarminMapSet::LoadImgFile(const std::wstring& path, const std::set<std::string>* skipTiles)
{
    std::unique_ptr<GarminImgFile> file = OpenGarminImgFile(path);
    if (!file)
        return false;
    // A tile that cannot be made marks the set as truncated only for files opened as something
    // other than GarminImgFileComplete.
    const bool tiled = dynamic_cast<GarminImgFileComplete*>(file.get()) == nullptr;
    // The tiles of a map set in one file form a product.
    const bool product = file->GetTileCount() > 1;
    if (product)
        for (GarminSetListener* listener : listeners_)
            listener->BeginProduct();
    bool appended = false;
    for (auto factory = file->CreateFactory(); factory && factory->IsValid(); factory->Next()) {
        // The name is tested before the tile is created, so a skipped tile costs no loading. It is
        // padded to eight digits, 42 becoming "00000042", and must match the format
        // LoadFolderTiles uses.
        if (skipTiles) {
            char name[32];
            std::snprintf(name, sizeof name, "%08llu", static_cast<unsigned long long>(factory->GetTileName()));
            if (skipTiles->count(name))
                continue;
        }
        std::unique_ptr<GarminSubImage> tile = factory->CreateSubImage();
        if (!tile) {
            truncated_ = truncated_ || tiled;
            continue;
        }
        // The filter judges only tiles with a TRE or RGN part; one with neither, such as a tile
        // carrying just styles, is kept whatever the filter says.
        if ((tile->GetTre() || tile->GetRgn()) && filter_.Excludes(*tile))
            continue;
        deepestLevel_ = std::max(deepestLevel_, tile->GetFirstLevel());
        // The listener gets the tile's final address: the move below passes on the pointer, not
        // the tile itself.
        for (GarminSetListener* listener : listeners_)
            listener->AddTile(*tile);
        tiles_.push_back(std::move(tile));
        appended = true;
    }
    if (product)
        for (GarminSetListener* listener : listeners_)
            listener->EndProduct();
    // With no tile added the file is dropped on return, so it does not show up in GetMapNames or
    // IsOpen.
    if (!appended)
        return false;
    files_.push_back(std::move(file));
    return true;
}

bool GarminMapSet::LoadMapFolder(const std::wstring& path)
{
    for (GarminSetListener* listener : listeners_)
        listener->BeginProduct();
    const bool loaded = LoadFolderTiles(path);
    for (GarminSetListener* listener : listeners_)
        listener->EndProduct();
    return loaded;
}

bool GarminMapSet::LoadFolderTiles(const std::wstring& path)
{
    // Overview maps are left out in two ways: by number for whole IMG files, by padded name for
    // tiles inside a file. Number 12345 skips both "12345.img" and "00012345.img", and a tile
    // named "00012345" within another file.
    std::set<std::uint64_t> skipNumbers;
    std::set<std::string> skipNames;
    for (const std::wstring& name : FolderFiles(path, L".tdb")) {
        TdbFile tdb;
        if (!tdb.Open(path + L"/" + name))
            continue;
        const std::uint64_t number = tdb.GetOverviewMapNumber();
        skipNumbers.insert(number);
        // Larger numbers do not fit the eight-digit form and are matched by file name only.
        if (number <= 99999999) {
            char text[32];
            std::snprintf(text, sizeof text, "%08llu", static_cast<unsigned long long>(number));
            skipNames.insert(text);
        }
    }
    // The folder's MDX file names the map set's numbers before its tiles come.
    for (GarminSetListener* listener : listeners_)
        for (const std::wstring& name : FolderFiles(path, L".mdx"))
            if (listener->AddMdx(path + L"/" + name))
                break;
    bool loaded = false;
    for (const std::wstring& name : FolderFiles(path, L".img")) {
        const std::wstring title = name.substr(0, name.size() - 4);
        // The checks must come before stoull, which throws on text without digits and on overflow.
        // Nineteen digits reach at most 9999999999999999999, which still fits 64 bits; twenty
        // might not.
        if (!title.empty() && std::all_of(title.begin(), title.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }) &&
            title.size() <= 19 && skipNumbers.count(std::stoull(title)))
            continue;
        loaded = LoadImgFile(path + L"/" + name, &skipNames) || loaded;
    }
    return loaded;
}

bool GarminMapSet::GetMapNames(std::wstring& names, std::wstring& note) const
{
    if (!IsOpen())
        return false;
    // The set drops repeated descriptions and sorts the rest: "B", "A", "B" gives "A, B".
    std::set<std::wstring> all;
    for (const auto& file : files_)
        all.insert(file->GetDescription());
    names.clear();
    for (const std::wstring& name : all) {
        if (!names.empty())
            names += L", ";
        names += name;
    }
    // Otherwise note is left as the caller passed it.
    if (truncated_)
        note = L"The map cannot be loaded completely because it is too large for the 32bit version of Korvalinde. "
               L"Please use the 64bit version!";
    return true;
}

std::size_t GarminMapSet::GetEmbeddedTyp(std::size_t index, const std::uint8_t** data) const
{
    // A null data pointer asks for the count instead; an index past the end returns 0 and leaves
    // *data alone.
    if (!data)
        return embeddedTyps_.size();
    if (index >= embeddedTyps_.size())
        return 0;
    *data = embeddedTyps_[index].first;
    return embeddedTyps_[index].second;
}

double GarminMapSet::TileEast(const TreFile& tre)
{
    // Without this, a tile around the whole globe would be a box of no width at -180.
    return tre.GetEast() == tre.GetWest() && tre.GetWest() == -180.0 ? 180.0 : tre.GetEast();
}

bool GarminMapSet::IsGeoBoxVisible(const GarminProjection& projection, const Rect& client, double north, double east,
    double south, double west)
{
    // The box crosses the 180 degree meridian: west 170 and east -170 become 170 to 190, 20
    // degrees wide.
    if (west > east)
        east += 360.0;
    double x1, y1, x2, y2;
    if (!projection.GeoToPixel(west, north, &x1, &y1) || !projection.GeoToPixel(east, south, &x2, &y2))
        return false;
    // Either corner may have the smaller pixel value, so the sides are sorted first. A box that
    // just touches the client's edge counts as visible.
    const double left = std::min(x1, x2), right = std::max(x1, x2);
    const double top = std::min(y1, y2), bottom = std::max(y1, y2);
    return right >= client.left && left <= client.right && bottom >= client.top && top <= client.bottom;
}

void GarminMapSet::Collect(const GarminProjection& projection, const Rect& client, unsigned level,
    std::vector<GarminSubdivision>& subdivisions, std::vector<GarminSubdivision>* frames, int hotArea) const
{
    // Both lists are appended to, not cleared, so the caller must pass them empty for a fresh
    // result.
    if (level > 15)
        return;
    for (const auto& tile : tiles_) {
        const TreFile* tre = tile->GetTre();
        if (!tre)
            continue;
        // Testing the whole tile first saves going through the subdivisions of tiles out of view.
        if (!IsGeoBoxVisible(projection, client, tre->GetNorth(), TileEast(*tre), tre->GetSouth(), tre->GetWest()))
            continue;
        const unsigned count = tre->GetSubdivisionCount(level);
        for (unsigned i = 0; i < count; ++i) {
            double n, e, s, w;
            if (!tre->GetSubdivisionBounds(level, i, n, e, s, w) || !IsGeoBoxVisible(projection, client, n, e, s, w))
                continue;
            if (frames) {
                Point corner;
                // The far edges are exclusive: with the client at 0 and a hotArea of 20, a corner
                // at 19 is inside and one at 20 is not. A hotArea of 0 sends all visible
                // subdivisions to frames.
                const bool hot = projection.GeoToPixelPt(w, n, &corner) && corner.x >= client.left &&
                    corner.x < client.left + hotArea && corner.y >= client.top && corner.y < client.top + hotArea;
                if (!hot) {
                    frames->push_back({tile.get(), i});
                    continue;
                }
            }
            subdivisions.push_back({tile.get(), i});
        }
    }
}

std::vector<GarminSetObject> GarminMapSet::CollectPolygons(const std::vector<GarminSubdivision>& subdivisions,
    unsigned level) const
{
    std::vector<GarminSetObject> polygons;
    CollectPolygonsInto(subdivisions, level, polygons);
    return polygons;
}

void GarminMapSet::CollectPolygons(const std::vector<GarminSubdivision>& subdivisions, unsigned level,
    KeptObjects& polygons) const
{
    CollectPolygonsInto(subdivisions, level, polygons);
}

template <typename List>
void GarminMapSet::CollectPolygonsInto(const std::vector<GarminSubdivision>& subdivisions, unsigned level,
    List& polygons) const
{
    // Unlike Collect, this replaces the list's contents.
    polygons.clear();
    RgnCursor cursor;
    for (const GarminSubdivision& sub : subdivisions) {
        // Found by address; a tile that is not in this set would get the index tiles_.size().
        const std::size_t tileIndex = static_cast<std::size_t>(
            std::find_if(tiles_.begin(), tiles_.end(), [&](const auto& t) { return t.get() == sub.tile; }) -
            tiles_.begin());
        for (bool more = cursor.BeginPolygons(*sub.tile, level, sub.index); more; more = cursor.Next()) {
            const std::uint64_t type = cursor.Object().GetPolygonType();
            // Types without a style at this level are dropped here, before the sort.
            if (typ_.FindPolygonStyle(type, level))
                polygons.push_back({type, tileIndex, cursor.Object()});
        }
    }
    std::stable_sort(polygons.begin(), polygons.end(), [&](const GarminSetObject& a, const GarminSetObject& b) {
        const int order = typ_.ComparePolygonOrder(a.type, b.type);
        if (order != 0)
            return order < 0;
        return a.type == b.type && a.tile < b.tile;
    });
}
