#pragma once

#include "garmin/img/GarminLabel.h"
#include "garmin/render/MapLabel.h"
#include "garmin/render/ShapedTextCache.h"
#include "garmin/render/TextMetricsCache.h"
#include "garmin/typ/GarminTypStyle.h"
#include "platform/core/Geometry.h"
#include "platform/memory/AnonymousPages.h"
#include "platform/memory/KeptBlock.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class QColor;
class QFont;
class QImage;
class QPainter;
class QRect;
class QTransform;
class TypQt;

// The labels of one render: the candidates the drawing passes hand in, their
// placement (a label whose key was placed or whose rectangle meets a placed
// one is dropped) and their drawing with the styles' fonts and colours.
class GarminLabelPlacer {
public:
    // The lists of a render (candidates, placed labels and the lists that
    // sort and place them) lie on the block where one is given.
    explicit GarminLabelPlacer(TypQt& typQt, KeptBlock* block = nullptr);

    // Starts the labels of a render of the client rectangle.
    void Begin(const Rect& client);
    // Makes room for count more candidates; the room is kept from render
    // to render. HasRoom is false until room was made.
    void Reserve(std::size_t count) { candidates_.reserve(candidates_.size() + count); }
    bool HasRoom() const { return candidates_.capacity() > 0; }
    // A candidate of the text, as the style writes it, for an object: a point
    // at its pixel; a polygon at its anchor, if in the client rectangle; a
    // polyline along a to b, if either end is in the client rectangle, or
    // as a shield when its label names one.
    void AddPoint(std::uint64_t type, Point pixel, const GarminTypStyle& style, std::wstring text,
                  const std::uint8_t* raw);
    void AddPolygon(std::uint64_t type, Point anchor, const GarminTypStyle& style, std::wstring text,
                    const std::uint8_t* raw);
    void AddPolyline(std::uint64_t type, Point a, Point b, const GarminTypStyle& style, const std::wstring& text,
                     const GarminLabel& label);
    // The candidates so far, placed; they stay candidates.
    std::vector<MapLabel> PlaceCandidates() const;
    // Places the candidates; the placed labels are kept until the next Begin.
    std::span<const MapLabel> Place();
    std::span<const MapLabel> GetPlaced() const { return placed_; }

    // Draws placed labels; halos only when asked. Asks stop every 20 labels
    // whether to end early; false when it did.
    bool Draw(QPainter& painter, std::span<const MapLabel> labels, bool halo,
              const std::function<bool()>& stop = {}) const;

    // The calling thread keeps the label texts it shapes and the halo layer
    // from render to render (on), or forgets them (off, before it ends).
    void KeepShapedTexts(bool on);
    // Gives the kept halo layer back to the system (the maps close).
    void ForgetLayer();
    // Whether a halo layer is kept (for tests).
    bool HasKeptLayer() const { return !layer_.Empty(); }
    // The rows of the picture the halo layer holds at a time (for tests); 0
    // (as made): as many as one huge page holds.
    void SetLayerRows(int rows) { layerRows_ = rows; }
    // The label texts whose widths are known (for tests).
    std::size_t GetMeasuredTextCount() const { return metrics_.GetTextCount(); }

    static Rect GetLabelRect(const MapLabel& label);
    // Drops labels whose key was placed or whose rectangle meets a placed one.
    static std::vector<MapLabel> PlaceLabels(std::vector<MapLabel> candidates);
    static void SortLabels(std::vector<MapLabel>& labels);
    static std::uint32_t ShieldKey(Point centre, const std::wstring& text);

private:
    // The lists sorting and placing work in, kept from render to render:
    // made anew, lists of a few hundred KB come on fresh pages in every
    // render, and fresh pages cost a fault each.
    // Lists on the placer's block where one is given.
    template <typename T>
    using List = std::vector<T, KeptBlockAllocator<T>>;
    struct Workspace {
        struct Filed {
            std::uint32_t rect;
            std::uint32_t next;
        };
        Workspace() = default;
        explicit Workspace(KeptBlock* block)
            : sortKeys(KeptBlockAllocator<std::uint64_t>(block)), order(KeptBlockAllocator<std::uint32_t>(block)),
              rects(KeptBlockAllocator<Rect>(block)), heads(KeptBlockAllocator<std::uint32_t>(block)),
              filed(KeptBlockAllocator<Filed>(block)), keys(KeptBlockAllocator<std::uint64_t>(block)),
              placed(KeptBlockAllocator<std::uint32_t>(block))
        {
        }
        List<std::uint64_t> sortKeys;
        List<std::uint32_t> order;
        List<Rect> rects;
        List<std::uint32_t> heads;
        List<Filed> filed;
        List<std::uint64_t> keys;
        List<std::uint32_t> placed;
    };
    // The indexes of the labels in SortLabels's order, in work.order.
    static std::span<const std::uint32_t> SortedOrder(std::span<const MapLabel> labels, Workspace& work);
    // The indexes of the candidates PlaceLabels keeps of those in order, in
    // work.placed (order may be work.order).
    static std::span<const std::uint32_t> PlaceInOrder(std::span<const MapLabel> candidates,
                                                       std::span<const std::uint32_t> order, Workspace& work);
    // A candidate with the fields every kind shares: text, size, font, colour, priority.
    MapLabel Candidate(MapLabel::Kind kind, std::uint64_t type, Point pixel, const GarminTypStyle& style,
                       std::wstring text, const std::uint8_t* raw) const;

    // A text of a pass with halos as the layer gets it: its label, where
    // the text starts, the font and pen it was given (fonts[font - 1],
    // pens[pen - 1]; 0: none was set yet) and the picture's rows its glyphs
    // may reach (from top to bottom, which is not one of them).
    struct LayerText {
        QPointF base;
        std::uint32_t label = 0;
        std::uint32_t font = 0;
        std::uint32_t pen = 0;
        int top = 0;
        int bottom = 0;
    };
    // Draws the noted texts of a pass with halos on the canvas the painter
    // paints: on the layer a band of rows at a time, the halos around them
    // within the areas, then the texts of the areas over them.
    bool DrawOnLayer(QPainter& painter, QImage& canvas, const QTransform& transform, std::span<const MapLabel> labels,
                     std::span<const LayerText> texts, const std::vector<QFont>& fonts, const std::vector<QColor>& pens,
                     const std::vector<QRect>& areas) const;

    TypQt& typQt_;
    // Kept from render to render; Draw runs on the render thread and, for a
    // picture not yet finished, on the window's.
    mutable TextMetricsCache metrics_;
    mutable ShapedTextCache shaped_;
    // The halo layer of the thread that owns shaped_, kept from pass to pass
    // (see Draw), and the bytes of it texts were drawn on since it was last
    // cleared (from, to).
    mutable AnonymousPages layer_;
    mutable std::size_t layerDirtyFrom_ = 0;
    mutable std::size_t layerDirtyTo_ = 0;
    int layerRows_ = 0;
    Rect client_{};
    // Used by the render's thread only, also from PlaceCandidates.
    mutable Workspace work_;
    List<MapLabel> candidates_;
    List<MapLabel> placed_;
    // The noted texts of the last pass with halos on the thread that owns
    // shaped_, kept from pass to pass.
    mutable List<LayerText> layerTexts_;
};
