#pragma once

#include "garmin/img/GarminLabel.h"
#include "garmin/render/MapLabel.h"
#include "garmin/render/ShapedTextCache.h"
#include "garmin/render/TextMetricsCache.h"
#include "garmin/typ/GarminTypStyle.h"
#include "platform/core/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;
class TypQt;

// The labels of one render: the candidates the drawing passes hand in, their
// placement (a label whose key was placed or whose rectangle meets a placed
// one is dropped) and their drawing with the styles' fonts and colours.
class GarminLabelPlacer {
public:
    explicit GarminLabelPlacer(TypQt& typQt);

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
    const std::vector<MapLabel>& Place();
    const std::vector<MapLabel>& GetPlaced() const { return placed_; }

    // Draws placed labels; halos only when asked. Asks stop every 20 labels
    // whether to end early; false when it did.
    bool Draw(QPainter& painter, const std::vector<MapLabel>& labels, bool halo,
              const std::function<bool()>& stop = {}) const;

    // The calling thread keeps the label texts it shapes from render to
    // render (on), or forgets them (off, before it ends).
    void KeepShapedTexts(bool on) { shaped_.Own(on); }

    static Rect GetLabelRect(const MapLabel& label);
    // Drops labels whose key was placed or whose rectangle meets a placed one.
    static std::vector<MapLabel> PlaceLabels(std::vector<MapLabel> candidates);
    static void SortLabels(std::vector<MapLabel>& labels);
    static std::uint32_t ShieldKey(Point centre, const std::wstring& text);

private:
    // The lists sorting and placing work in, kept from render to render:
    // made anew, lists of a few hundred KB come on fresh pages in every
    // render, and fresh pages cost a fault each.
    struct Workspace {
        struct Filed {
            std::uint32_t rect;
            std::uint32_t next;
        };
        std::vector<std::uint64_t> sortKeys;
        std::vector<std::uint32_t> order;
        std::vector<Rect> rects;
        std::vector<std::uint32_t> heads;
        std::vector<Filed> filed;
        std::vector<std::uint64_t> keys;
        std::vector<std::uint32_t> placed;
    };
    // The indexes of the labels in SortLabels's order, in work.order.
    static const std::vector<std::uint32_t>& SortedOrder(const std::vector<MapLabel>& labels, Workspace& work);
    // The indexes of the candidates PlaceLabels keeps of those in order, in
    // work.placed (order may be work.order).
    static const std::vector<std::uint32_t>& PlaceInOrder(const std::vector<MapLabel>& candidates,
                                                          const std::vector<std::uint32_t>& order, Workspace& work);
    // A candidate with the fields every kind shares: text, size, font, colour, priority.
    MapLabel Candidate(MapLabel::Kind kind, std::uint64_t type, Point pixel, const GarminTypStyle& style,
                       std::wstring text, const std::uint8_t* raw) const;

    TypQt& typQt_;
    // Kept from render to render; Draw runs on the render thread and, for a
    // picture not yet finished, on the window's.
    mutable TextMetricsCache metrics_;
    mutable ShapedTextCache shaped_;
    Rect client_{};
    // Used by the render's thread only, also from PlaceCandidates.
    mutable Workspace work_;
    std::vector<MapLabel> candidates_;
    std::vector<MapLabel> placed_;
};
