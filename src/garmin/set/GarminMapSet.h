#pragma once

#include "garmin/img/GarminImgFile.h"
#include "garmin/img/GarminSubImage.h"
#include "garmin/img/RgnObject.h"
#include "garmin/img/TileFilter.h"
#include "garmin/typ/GarminTyp.h"
#include "platform/core/Geometry.h"
#include "platform/memory/KeptBlock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class GarminFindHelper;
class GarminProjection;
class GarminSetListener;

// One subdivision of a tile of a set.
struct GarminSubdivision {
    const GarminSubImage* tile;
    unsigned index;
};

// A styled object collected from the subdivisions of a view.
struct GarminSetObject {
    std::uint64_t type;
    std::size_t tile;  // the tile's index in the set
    RgnObject object;
};

// A loaded set of Garmin maps: the IMG files of a map specification, their
// tiles and the styles they are drawn with. It finds the subdivisions in a
// view, hit-tests the objects under a client point and counts the types;
// drawing is left to the caller.
class GarminMapSet {
public:
    GarminMapSet() = default;
    ~GarminMapSet();
    GarminMapSet(const GarminMapSet&) = delete;
    GarminMapSet& operator=(const GarminMapSet&) = delete;

    // Adds a listener told of the products, MDX files and tiles as they
    // load, and of the closing; it must outlive the set or be removed.
    void AddListener(GarminSetListener* listener);
    void RemoveListener(GarminSetListener* listener);

    // Closes what is open and loads every item of the specification; true
    // when at least one tile was loaded. With styleFromMap the styles come
    // from the first TYP subfile of the maps, if any.
    bool Open(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap);
    void Close();
    // Also true when every tile was left out by the tile filter, so that
    // their frames can still be drawn.
    bool IsOpen() const { return !files_.empty() || !filter_.GetExcludedTiles().empty(); }

    bool LoadImgFile(const std::wstring& path, const std::set<std::string>* skipTiles = nullptr);
    bool LoadMapFolder(const std::wstring& path);

    bool GetMapNames(std::wstring& names, std::wstring& note) const;
    std::size_t GetEmbeddedTypCount() const { return embeddedTyps_.size(); }
    std::size_t GetEmbeddedTyp(std::size_t index, const std::uint8_t** data) const;

    unsigned GetDeepestLevel() const { return deepestLevel_; }
    const std::vector<std::unique_ptr<GarminSubImage>>& GetTiles() const { return tiles_; }
    const TileFilter& GetTileFilter() const { return filter_; }
    GarminTyp& GetTyp() { return typ_; }
    const GarminTyp& GetTyp() const { return typ_; }

    // A tile's east bound; one equal to its west bound of -180 stands for 180.
    static double TileEast(const TreFile& tre);
    // Whether a geographic box meets the client rectangle.
    static bool IsGeoBoxVisible(const GarminProjection& projection, const Rect& client, double north, double east,
        double south, double west);

    // The subdivisions of the level that meet the client rectangle, in tile
    // and index order. With frames, only those whose north-west corner lies
    // in the hotArea x hotArea square at the client's top left are collected;
    // the others go to frames.
    void Collect(const GarminProjection& projection, const Rect& client, unsigned level,
        std::vector<GarminSubdivision>& subdivisions, std::vector<GarminSubdivision>* frames = nullptr,
        int hotArea = 0) const;
    // The polygons of the subdivisions that have a style at the level, in
    // the styles' drawing order (within one type in tile order).
    std::vector<GarminSetObject> CollectPolygons(const std::vector<GarminSubdivision>& subdivisions,
        unsigned level) const;
    // The same into polygons, whose memory is kept from call to call.
    using KeptObjects = std::vector<GarminSetObject, KeptBlockAllocator<GarminSetObject>>;
    void CollectPolygons(const std::vector<GarminSubdivision>& subdivisions, unsigned level,
        KeptObjects& polygons) const;
    // The subdivisions of the level whose bounds hold the position, in tile
    // and index order.
    std::vector<GarminSubdivision> SubdivisionsAt(double longitude, double latitude, unsigned level) const;

    // Whether an object at the level lies under the client point, within the
    // hit radii of its style; on a hit the style's name and the label as the
    // style writes it.
    bool HitPoint(const GarminProjection& projection, const RgnObject& object, unsigned level, Point at,
        std::wstring& typeName, std::wstring& label) const;
    bool HitPolyline(const GarminProjection& projection, const RgnObject& object, unsigned level, Point at,
        std::wstring& typeName, std::wstring& label) const;
    bool HitPolygon(const GarminProjection& projection, const RgnObject& object, unsigned level, Point at,
        std::wstring& typeName, std::wstring& label) const;

    // What the map tip writes besides the objects.
    struct TipOptions {
        bool typeId = true;         // the type number beside the style's name
        bool subdivisions = false;  // the subdivisions under the point
        std::wstring hotAreaText;   // written in the hot area with subdivisions
        int hotArea = 0;            // the hot area's size
    };
    // The map tip at a client point: one line per object under it, polylines
    // and points first, polygons only when neither was hit; false when
    // nothing was written.
    bool GetToolTip(const GarminProjection& projection, const Rect& client, unsigned level, Point at,
        const TipOptions& options, std::wstring& text) const;
    static std::wstring FormatTipLine(std::wstring label, std::uint64_t type, int digits, std::wstring typeName,
        bool typeId);
    // What the routing data of a tile tell of a road: the class byte and
    // access byte of its road-table entry and the road group it lies in.
    struct RoadAttributes {
        std::uint8_t classByte = 0;  // bits 4-6 road class, 0-2 speed class; 0x08 one-way, 0x80 toll
        std::uint8_t access = 0;     // the vehicle classes the road is closed to
        unsigned group = 0;          // 1 roundabouts, 2 unpaved roads, 3 ferries, 0 none
    };
    // Reads the attributes of a line that refers to a road record; false
    // when its tile has no routing data for it.
    using RoadReader = std::function<bool(const GarminSubImage& tile, const RgnObject& line, RoadAttributes& out)>;

    // Plain text on every object under a client point: polylines, points,
    // then polygons; false when none was found. With a road reader a road's
    // lines tell its attributes.
    bool GetItemInfo(const GarminProjection& projection, const Rect& client, unsigned level, Point at,
        std::wstring& text, const RoadReader& roads = {}) const;

    // Walks every object of level 0, nearest subdivisions first, and hands
    // the matches to the helper; false when cancelled or ended by it.
    bool FindObjects(GarminFindHelper& helper) const;

    // Counts the object types of all levels; false when closed or when the
    // progress call answers false. With undefinedOnly only the types without
    // a style remain.
    using TypeCounts = std::map<std::uint64_t, unsigned>;
    using ListProgress = bool (*)(std::size_t tile, std::size_t tileCount, void* user);
    bool ListElements(TypeCounts* points, TypeCounts* polygons, TypeCounts* lines, bool undefinedOnly,
        ListProgress progress = nullptr, void* user = nullptr) const;

private:
    template <typename List>
    void CollectPolygonsInto(const std::vector<GarminSubdivision>& subdivisions, unsigned level, List& polygons) const;
    bool LoadFolderTiles(const std::wstring& path);

    std::vector<GarminSetListener*> listeners_;
    std::vector<std::unique_ptr<GarminImgFile>> files_;
    std::vector<std::unique_ptr<GarminSubImage>> tiles_;
    unsigned deepestLevel_ = 0;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> embeddedTyps_;
    TileFilter filter_;
    std::wstring filterText_;
    GarminTyp typ_;
    bool truncated_ = false;
};
