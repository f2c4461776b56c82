#pragma once

#include "garmin/img/GarminSubImage.h"
#include "garmin/img/RgnObject.h"
#include "garmin/img/TileFilter.h"
#include "garmin/render/GarminLabelPlacer.h"
#include "garmin/render/GarminShapeCache.h"
#include "garmin/render/MapLabel.h"
#include "garmin/render/TypPrimitives.h"
#include "garmin/render/TypQt.h"
#include "garmin/set/GarminMapSet.h"
#include "garmin/typ/GarminTyp.h"
#include "platform/core/Geometry.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

class GarminFindHelper;
class IMapServer;
class QPainter;

// A loaded set of Garmin maps drawn with QPainter: the map set, the Qt side
// of its styles and the labels of the last render. What indexes the maps
// listens to the set (see AddSetListener).
class GarminMap {
public:
    GarminMap();
    // With a block of that many bytes for the lists kept from render to
    // render (none for 0); lists that do not fit live on the heap.
    explicit GarminMap(std::size_t listBlockBytes);
    ~GarminMap();
    GarminMap(const GarminMap&) = delete;
    GarminMap& operator=(const GarminMap&) = delete;

    // Closes what is open and loads every item of the specification; true
    // when at least one tile was loaded.
    bool Open(const std::wstring& specification, const std::wstring& tileFilter, bool styleFromMap);
    void Close();
    // Also true when every tile was left out by the tile filter, so that
    // their frames can still be drawn.
    bool IsOpen() const { return set_.IsOpen(); }

    bool LoadImgFile(const std::wstring& path, const std::set<std::string>* skipTiles = nullptr)
    {
        return set_.LoadImgFile(path, skipTiles);
    }
    bool LoadMapFolder(const std::wstring& path) { return set_.LoadMapFolder(path); }

    bool GetMapNames(std::wstring& names, std::wstring& note) const { return set_.GetMapNames(names, note); }
    std::size_t GetEmbeddedTypCount() const { return set_.GetEmbeddedTypCount(); }
    std::size_t GetEmbeddedTyp(std::size_t index, const std::uint8_t** data) const
    {
        return set_.GetEmbeddedTyp(index, data);
    }

    const GarminMapSet& GetSet() const { return set_; }
    // Adds a listener to the set, told as maps load and close (see
    // GarminMapSet::AddListener).
    void AddSetListener(GarminSetListener* listener) { set_.AddListener(listener); }
    unsigned GetDeepestLevel() const { return set_.GetDeepestLevel(); }
    const std::vector<std::unique_ptr<GarminSubImage>>& GetTiles() const { return set_.GetTiles(); }
    const TileFilter& GetTileFilter() const { return set_.GetTileFilter(); }
    GarminTyp& GetTyp() { return set_.GetTyp(); }
    const GarminTyp& GetTyp() const { return set_.GetTyp(); }
    TypQt& GetTypQt() { return *typQt_; }

    // The label switches.
    bool polylineLabels = true;
    bool polygonLabels = true;
    bool pointLabels = true;
    bool typeIdInTips = true;

    // Settings of one render.
    struct Job {
        Rect client;
        unsigned level = 0;
        // Vertices closer together than this are left out; none for printing.
        std::optional<TypPosition> step;
    };
    // What a render tells and asks its caller while it draws.
    class RenderHooks {
    public:
        virtual ~RenderHooks() = default;
        // Asked between two drawn objects; true ends the render.
        virtual bool Stop() { return false; }
        // The point labels are placed: they stand in for the labels until
        // the final label pass has drawn them. They are handed over, for
        // the hooks to keep without a copy.
        virtual void FirstStage(std::vector<MapLabel> pointLabels) { (void)pointLabels; }
        // The final labels are drawn: the first-stage labels are no longer needed.
        virtual void LabelsDrawn() {}
    };

    // Draws the job synchronously through the server's pixel conversion.
    // Returns false when it ended early.
    bool Render(QPainter& painter, const IMapServer& server, const Job& job, RenderHooks* hooks = nullptr);
    // Draws placed labels; halos only in the final pass. Asks the hooks
    // every 20 labels whether to end early; false when it did.
    bool DrawLabels(QPainter& painter, std::span<const MapLabel> labels, bool halo, RenderHooks* hooks = nullptr) const;

    // The calling thread keeps the label texts it shapes and the layer of
    // their halos from render to render (on), or forgets them (off, from
    // that thread, before it ends). Closing forgets the layer as well.
    void KeepShapedTexts(bool on) { labels_.KeepShapedTexts(on); }
    // The label texts whose widths are known (for tests).
    std::size_t GetMeasuredLabelCount() const { return labels_.GetMeasuredTextCount(); }
    // The layer kept (from the keeping thread), and giving it back to the
    // system (from that thread, or while no render runs).
    bool HasKeptLabelLayer() const { return labels_.HasKeptLayer(); }
    void ForgetLabelLayer() { labels_.ForgetLayer(); }
    // The rows of the picture the label layer holds at a time (for tests; 0:
    // as many as one huge page holds).
    void SetLabelLayerRows(int rows) { labels_.SetLayerRows(rows); }

    // The map tip at a client point: one line per object under it, polylines
    // and points first, polygons only when neither was hit; false when
    // nothing was written. Safe beside a running render.
    bool GetToolTip(const IMapServer& server, const Rect& client, unsigned level, Point at, std::wstring& text) const;
    static std::wstring FormatTipLine(std::wstring label, std::uint64_t type, int digits, std::wstring typeName,
                                      bool typeId)
    {
        return GarminMapSet::FormatTipLine(std::move(label), type, digits, std::move(typeName), typeId);
    }
    // Plain text on every object under a client point: polylines, points,
    // then polygons; false when none was found. With a road reader a road's
    // lines tell its attributes.
    bool GetItemInfo(const IMapServer& server, const Rect& client, unsigned level, Point at, std::wstring& text,
                     const GarminMapSet::RoadReader& roads = {}) const;

    // Whether an object at the level lies under the client point, within the
    // hit radii of its style; on a hit the style's name and the label as the
    // style writes it.
    bool HitPoint(const IMapServer& server, const RgnObject& object, unsigned level, Point at, std::wstring& typeName,
                  std::wstring& label) const;
    bool HitPolyline(const IMapServer& server, const RgnObject& object, unsigned level, Point at, std::wstring& typeName,
                     std::wstring& label) const;
    bool HitPolygon(const IMapServer& server, const RgnObject& object, unsigned level, Point at, std::wstring& typeName,
                    std::wstring& label) const;

    // Walks every object of level 0, nearest subdivisions first, and hands
    // the matches to the helper; false when cancelled or ended by it.
    bool FindObjects(GarminFindHelper& helper) const { return set_.FindObjects(helper); }

    // Counts the object types of all levels; false when closed or when the
    // progress call answers false. With undefinedOnly only the types without
    // a style remain.
    using TypeCounts = GarminMapSet::TypeCounts;
    using ListProgress = GarminMapSet::ListProgress;
    bool ListElements(TypeCounts* points, TypeCounts* polygons, TypeCounts* lines, bool undefinedOnly,
                      ListProgress progress = nullptr, void* user = nullptr) const
    {
        return set_.ListElements(points, polygons, lines, undefinedOnly, progress, user);
    }

    // The subdivision view: frames of the visible subdivisions, with only
    // the one whose north-west corner lies in the 40 x 40 hot area at the
    // top left drawn with its content. The hot-area text is what the tip
    // shows there; an empty text keeps the present one.
    void ShowSubdivisions(bool on, const std::wstring& hotAreaText = std::wstring());
    bool GetShowSubdivisions() const { return showSubdivisions_; }
    static constexpr int HotAreaSize = 40;

    // The labels the last finished render placed, in drawing order.
    std::span<const MapLabel> GetPlacedLabels() const { return labels_.GetPlaced(); }

    static bool IsGeoBoxVisible(const IMapServer& server, const Rect& client, double north, double east,
                                double south, double west);
    static Rect GetLabelRect(const MapLabel& label) { return GarminLabelPlacer::GetLabelRect(label); }
    // Drops labels whose key was placed or whose rectangle meets a placed one.
    static std::vector<MapLabel> PlaceLabels(std::vector<MapLabel> candidates)
    {
        return GarminLabelPlacer::PlaceLabels(std::move(candidates));
    }
    static void SortLabels(std::vector<MapLabel>& labels) { GarminLabelPlacer::SortLabels(labels); }
    static std::uint32_t ShieldKey(Point centre, const std::wstring& text)
    {
        return GarminLabelPlacer::ShieldKey(centre, text);
    }

private:
    using Subdivision = GarminSubdivision;
    // One render's state, handed from pass to pass.
    struct Pass;
    // The passes of a render, one per object kind: the points are collected
    // (their symbols go over the lines), the polygons and the polylines drawn,
    // then the point symbols. Each hands its label candidates to the placer.
    void CollectPoints(Pass& pass);
    void DrawPolygons(Pass& pass);
    void DrawPolylines(Pass& pass);
    void DrawPointSymbols(Pass& pass);
    // The objects of the subdivisions, of all kinds.
    std::size_t CountObjects(Pass& pass) const;
    std::size_t DecodeShape(const RgnObject& object, bool polygon, GarminLabel* label, std::vector<TypPosition>& shape);
    // The object's shape: kept from render to render where the view has a
    // plane, else decoded into the pass's room.
    GarminShapeCache::Shape FindShape(Pass& pass, const RgnObject& object, bool polygon, bool withLabel);
    bool DrawFrames(QPainter& painter, const IMapServer& server, const Job& job, const std::vector<Subdivision>& subdivisions,
                    const std::vector<Subdivision>& frames, bool empty, GarminMap::RenderHooks* hooks);
    void DrawBox(QPainter& painter, const IMapServer& server, const Job& job, double north, double east, double south,
                 double west, const std::wstring& text, bool crossed);
    bool EnsureBuffer(std::size_t count);

    GarminMapSet set_;
    std::vector<GarminPosition> buffer_;
    // The block of the render's lists kept from render to render (the
    // polygons, the label candidates and their placement): a render of a
    // dense town fills some 2.5 MB of them.
    static constexpr std::size_t ListBlockBytes = std::size_t{8} << 20;
    // The pages of the lists' block and the shapes' block, which meet in the
    // middle of a huge page: the lists are laid from there down, the shapes
    // from there up. A plain view fills a few hundred KB of each, resident
    // then as that one huge page rather than one for each.
    AnonymousPages work_;
    KeptBlock lists_;
    // The polygons of the last render, kept for their memory.
    GarminMapSet::KeptObjects polygons_{KeptBlockAllocator<GarminSetObject>(&lists_)};
    // The shapes of the last renders, on their plane.
    GarminShapeCache shapes_;
    std::unique_ptr<TypQt> typQt_;
    GarminLabelPlacer labels_{*typQt_, &lists_};
    bool showSubdivisions_ = false;
    std::wstring hotAreaText_;
};
