#pragma once

#include "app/commands/CommandHandlers.h"
#include "app/docapi/UpdateHint.h"
#include "mapview/draw/ReliefShading.h"

class CRouteMapView;
class IMapServer;
class QPainter;

// The relief shading of the document's map view (Map/Relief Shading): over
// every map, from the document's first local elevation model, with the
// parameters of the settings.
class CRouteMapRelief {
public:
    explicit CRouteMapRelief(CRouteMapView& view);

    // Its commands, a row each with its rule and handler.
    static const CommandHandlers<CRouteMapRelief>& Commands();

    // Takes the settings' parameters (ReliefShading) or the elevation model
    // (ElevationModels); other hints change nothing.
    void ApplySetting(HintCode code);
    // Whether there is shading to draw: a source, and enabled.
    bool IsShown() const;
    // While it is shown: the map, the relief shading over it, or the shading
    // alone on white when the map is not to be drawn under it
    // ("ShadingMapEnable"). The result as IMapServer::Draw's.
    bool DrawMap(QPainter* painter, IMapServer& server, bool* incomplete, bool printing);

    // Enable Shading, and the quality one step finer (Improve) or coarser;
    // each applies a changed copy of the settings.
    void ToggleShading();
    void StepQuality(bool finer);

    ReliefShading& GetShading() { return m_shading; }
    const ReliefShading& GetShading() const { return m_shading; }
    bool IsMapUnderShading() const { return m_mapUnderShading; }

private:
    CRouteMapView& m_view;
    ReliefShading m_shading;
    bool m_mapUnderShading = true;
};
