// The relief shading of the document's map view.

#include "ui/frame/RouteMapRelief.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "platform/qt/QtBridge.h"
#include "ui/frame/RouteMapView.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>

// The callback captures this and looks the canvas up on each call, so the relief object has to
// stay at its address for as long as m_shading holds the callback.
CRouteMapRelief::CRouteMapRelief(CRouteMapView& view) : m_view(view)
{
    // The shading's progress strip is the style's progress bar.
    m_shading.SetProgressPainter([this](QPainter* painter, const QRect& strip, std::int64_t done, std::int64_t total) {
        CRouteMapCanvas& map = m_view.GetMap();
        QStyleOptionProgressBar option;
        option.initFrom(&map);
        option.rect = strip;
        option.minimum = 0;
        option.maximum = 1000;
        // Progress is scaled to 0..1000: 1 of 4 gives 250. Multiplying in 64 bits before dividing
        // keeps the fraction, and a total of 0 shows an empty bar instead of dividing by zero.
        option.progress = total > 0 ? static_cast<int>(done * 1000 / total) : 0;
        option.state |= QStyle::State_Horizontal;
        // The bar is laid out over the full canvas width, while the clip set next confines the
        // painting to the strip.
        option.rect.setWidth(map.width());
        painter->setClipRect(strip, Qt::IntersectClip);
        map.style()->drawControl(QStyle::CE_ProgressBarContents, &option, painter, &map);
    });
}

const CommandHandlers<CRouteMapRelief>& CRouteMapRelief::Commands()
{
    using Self = CRouteMapRelief;
    using State = DocCommandState;
    // --- Map/Relief Shading: the quality steps answer whether shading is on or off ---
    // The map commands run whatever their rule says: the rule marks the menu entry.
    static constexpr CommandRow<Self> rows[] = {
        {.first = CmdId::MapShadingEnable,
         .last = CmdId::MapShadingEnable,
         .update =
             [](const Self& r, unsigned, State& s) {
                 // Without an elevation source the entry is disabled and also unchecked, even
                 // while the setting is on.
                 s.enabled = r.m_shading.GetElevationSource() != nullptr;
                 s.checked = s.enabled && r.m_view.GetDocument().GetSettings().ShadingEnable;
             },
         .run = [](Self& r, unsigned) { r.ToggleShading(); },
         .runsAlways = true},
        {.first = CmdId::MapShadingImprove,
         .last = CmdId::MapShadingImprove,
         .update = [](const Self& r, unsigned, State& s) { s.enabled = r.m_shading.GetQuality() != 0; },
         .run = [](Self& r, unsigned) { r.StepQuality(true); },
         .runsAlways = true},
        {.first = CmdId::MapShadingReduce,
         .last = CmdId::MapShadingReduce,
         .update =
             [](const Self& r, unsigned, State& s) {
                 // Quality 0 is the finest. If QualityCount were 4, quality 2 could still be
                 // reduced (3 < 4), but quality 3 could not.
                 s.enabled = r.m_shading.GetQuality() + 1 < ReliefShading::QualityCount;
             },
         .run = [](Self& r, unsigned) { r.StepQuality(false); },
         .runsAlways = true},
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

// Within this class, m_shading takes its parameters and source only here. ToggleShading and
// StepQuality change just the document's settings, so a change shows once its hint has come
// through the view.
void CRouteMapRelief::ApplySetting(HintCode code)
{
    CAppDoc& document = m_view.GetDocument();
    const AppSettings& settings = document.GetSettings();
    if (code == HintCode::ReliefShading) {
        m_shading.SetParameters(settings.ShadingEnable, settings.ShadingAltitude, settings.ShadingAzimuth,
                                settings.ShadingZFactor, settings.ShadingQuality);
        m_mapUnderShading = settings.ShadingMapEnable;
    } else if (code == HintCode::ElevationModels) {
        m_shading.SetElevationSource(document.FindOfflineElevationModel());
    }
}

bool CRouteMapRelief::IsShown() const
{
    return m_shading.GetElevationSource() != nullptr && m_shading.IsEnabled();
}

bool CRouteMapRelief::DrawMap(QPainter* painter, IMapServer& server, bool* incomplete, bool printing)
{
    // Map and shading report into separate flags so that the second call cannot overwrite the
    // answer of the first. When the caller passes no flag, neither is asked for one.
    bool mapIncomplete = false;
    bool shadingIncomplete = false;
    bool drawn = true;
    if (m_mapUnderShading) {
        drawn = server.Draw(painter, incomplete != nullptr ? &mapIncomplete : nullptr);
    } else {
        // The shading alone, on white.
        painter->fillRect(ToQRect(server.GetClientRect()), Qt::white);
    }
    const bool shaded =
        m_shading.Draw(painter, &server, incomplete != nullptr ? &shadingIncomplete : nullptr, printing);
    // A layer's flag counts only if that layer was drawn. With the map left out, drawn stays true
    // and mapIncomplete false, so the shading alone decides.
    if (incomplete != nullptr)
        *incomplete = (drawn && mapIncomplete) || (shaded && shadingIncomplete);
    return drawn || shaded;
}

void CRouteMapRelief::ToggleShading()
{
    CAppDoc& document = m_view.GetDocument();
    AppSettings settings = document.GetSettings();
    settings.ShadingEnable = !settings.ShadingEnable;
    document.ApplySettings(settings);
}

void CRouteMapRelief::StepQuality(bool finer)
{
    // The step starts from the quality the shading uses: a value from the
    // profile outside the table has become the middle quality there, and
    // stepping from the stored value would leave the entry without effect.
    const int quality = m_shading.GetQuality() + (finer ? -1 : 1);
    // The commands run even when their entry is disabled, so this check is what stops a step past
    // either end: finer from quality 0 gives -1 and changes nothing.
    if (quality < 0 || quality >= ReliefShading::QualityCount)
        return;
    CAppDoc& document = m_view.GetDocument();
    AppSettings settings = document.GetSettings();
    settings.ShadingQuality = quality;
    document.ApplySettings(settings);
}
