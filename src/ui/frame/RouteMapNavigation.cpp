// Moving about the document's map view.

#include "ui/frame/RouteMapNavigation.h"

#include "app/commands/CommandIds.h"
#include "app/doc/AppDoc.h"
#include "app/qt/QtClipboard.h"
#include "mapview/core/MapZoom.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/MapPositionPrompts.h"
#include "ui/frame/RouteMapView.h"

#include <QGuiApplication>

namespace {

bool CtrlHeld()
{
    // Asks for the keys held at this moment, whereas keyboardModifiers would give the state as of
    // the last event received.
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

} // namespace

// The table is built at compile time, so its lambdas capture nothing: that lets them convert to
// the plain function pointers a row holds. Each one gets the object as an argument.
const CommandHandlers<CRouteMapNavigation>& CRouteMapNavigation::Commands()
{
    using Self = CRouteMapNavigation;
    using Row = CommandRow<Self>;
    using State = DocCommandState;
    using Rule = void (*)(const Self&, unsigned, State&);
    using Handler = void (*)(Self&, unsigned);
    using Answers = bool (*)(const Self&, unsigned);
    // The map commands run whatever their rule says: the rule marks the menu
    // entry, and the handler copes with a state the entry shows disabled.
    static constexpr auto row = [](unsigned id, Rule rule, Handler run, Answers answers = nullptr) {
        // Each row covers a single id, hence the same first and last. With runsAlways set,
        // handlers cannot count on their rule having passed and must check for themselves.
        return Row{.first = id, .last = id, .update = rule, .run = run, .runsAlways = true, .answersNow = answers};
    };
    static constexpr auto zoomFactor = [](const Self& n) { return n.m_view.GetMap().GetMapServer()->GetZoomFactor(); };
    static constexpr auto mapFamily = [](const Self& n, unsigned id, State& s) { n.UpdateMapFamilyCommand(id, s); };
    static constexpr auto showMapFamily = [](Self& n, unsigned id) { n.ShowMapFamily(id); };
    static constexpr auto hasMapFamily = [](const Self& n, unsigned id) { return n.HasMapFamilyCommand(id); };

    static constexpr Row rows[] = {
        // --- Map/Zoom ---
        row(CmdId::MapZoomIn,
            [](const Self& n, unsigned, State& s) {
                const double zoom = zoomFactor(n);
                // A smaller factor is closer in, so zooming in ends at the minimum: with a minimum
                // of 0.25, the entry is enabled at 0.5 and disabled at 0.25. A factor of 0
                // disables all three zoom entries.
                s.enabled = zoom != 0.0 && zoom > n.m_view.GetMap().GetMapServer()->GetMinZoomFactor();
            },
            [](Self& n, unsigned) { n.ZoomMap(-1); }),
        row(CmdId::MapZoomOut,
            [](const Self& n, unsigned, State& s) {
                const double zoom = zoomFactor(n);
                s.enabled = zoom != 0.0 && zoom < n.m_view.GetMap().GetMapServer()->GetMaxZoomFactor();
            },
            [](Self& n, unsigned) { n.ZoomMap(1); }),
        row(CmdId::MapZoom100,
            [](const Self& n, unsigned, State& s) {
                const double zoom = zoomFactor(n);
                // The exact comparison fits ResetMapZoom, which sets exactly 1.0.
                s.enabled = zoom != 0.0 && zoom != 1.0;
            },
            [](Self& n, unsigned) { n.ResetMapZoom(); }),
        row(CmdId::MapScaleIn, [](const Self& n, unsigned, State& s) { s.enabled = n.HasScaleStep(false); },
            [](Self& n, unsigned) { n.StepScale(false); }),
        row(CmdId::MapScaleOut, [](const Self& n, unsigned, State& s) { s.enabled = n.HasScaleStep(true); },
            [](Self& n, unsigned) { n.StepScale(true); }),
        // --- Map/Navigation: the map families' entries answer while their family is there ---
        row(CmdId::MapWorldMap, mapFamily, showMapFamily, hasMapFamily),
        row(CmdId::MapRasterMaps, mapFamily, showMapFamily, hasMapFamily),
        row(CmdId::MapGarminMap, mapFamily, showMapFamily, hasMapFamily),
        row(CmdId::MapGotoHome,
            [](const Self& n, unsigned, State& s) { s.enabled = n.m_view.GetMap().IsHomePositionValid(); },
            [](Self& n, unsigned) { n.GotoHome(); }),
        row(CmdId::MapGotoPosition, Row::AlwaysEnabled, [](Self& n, unsigned) { n.GotoPosition(); }),
        row(CmdId::MapSetHome, Row::AlwaysEnabled, [](Self& n, unsigned) { n.SetHomeAt(n.m_view.ContextMenuPoint()); }),
        // --- Map ---
        row(CmdId::MapRefresh, Row::AlwaysEnabled, [](Self& n, unsigned) { n.RefreshMap(); }),
        // --- View/Toolbars/Map Scale ---
        row(CmdId::ViewMapScale,
            [](const Self& n, unsigned, State& s) {
                s.enabled = true;
                s.checked = n.m_view.GetDocument().GetSettings().ScaleBarEnable;
            },
            [](Self& n, unsigned) { n.ToggleScaleBar(); }),
        // --- Edit: always there while the map is; the middle is copied when the point is not a position ---
        row(CmdId::EditCopyCoordinates, Row::AlwaysEnabled,
            [](Self& n, unsigned) { n.CopyCoordinatesAt(n.m_view.ContextMenuPoint()); }),
        row(CmdId::EditCopyCoordinatesAtCursor, Row::AlwaysEnabled,
            [](Self& n, unsigned) { n.CopyCoordinatesAtCursor(); }),
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

// Negative steps zoom in and positive ones out. The map is repainted only when the server reports
// success, so a step at the limit costs no redraw.
void CRouteMapNavigation::ZoomMap(int steps)
{
    CRouteMapCanvas& map = m_view.GetMap();
    if (ZoomBySteps(*map.GetMapServer(), steps, nullptr))
        map.update();
}

void CRouteMapNavigation::ResetMapZoom()
{
    CRouteMapCanvas& map = m_view.GetMap();
    if (map.GetMapServer()->SetZoomFactor(1.0))
        map.update();
}

// Moves to the neighbouring scale the server offers; true is the direction of Scale Out. The zoom
// factor goes back to 1.0 with the new scale, so an earlier zoom does not carry over.
void CRouteMapNavigation::StepScale(bool larger)
{
    IMapServer* server = m_view.GetMap().GetMapServer();
    int next = 0;
    // SetScale is reached only when a next scale exists, so next is not used while it holds just
    // its initial 0.
    if (server->GetNextScale(server->GetScale(), larger, &next) && server->SetScale(next, 1.0))
        m_view.GetMap().update();
}

// Asks the same question as StepScale but changes nothing; the scale found is thrown away.
bool CRouteMapNavigation::HasScaleStep(bool larger) const
{
    const IMapServer* server = m_view.GetMap().GetMapServer();
    int next = 0;
    return server->GetNextScale(server->GetScale(), larger, &next);
}

bool CRouteMapNavigation::HasMapFamilyCommand(unsigned id) const
{
    return m_view.GetFamilies().FindByCommand(id) != nullptr;
}

void CRouteMapNavigation::ShowMapFamily(unsigned id)
{
    if (const MapServerFamily* family = m_view.GetFamilies().FindByCommand(id)) {
        // A family can be known without a server being found for it; the command then does
        // nothing. The state of Ctrl is read now and handed on with the choice.
        if (IMapServer* chosen = m_view.FindServer(family->typeId))
            m_view.ChooseMapServer(chosen, CtrlHeld());
    }
}

void CRouteMapNavigation::UpdateMapFamilyCommand(unsigned id, DocCommandState& state) const
{
    const IMapServer* server = m_view.GetMap().GetMapServer();
    const MapServerFamily* family = m_view.GetFamilies().FindByCommand(id);
    state.enabled = true;
    state.radio = true;
    // Both null checks matter: without the one on server, a view with no map and a family with no
    // server would compare null with null and show the entry as checked.
    state.checked = server != nullptr && family != nullptr && server == m_view.FindServer(family->typeId);
}

void CRouteMapNavigation::GotoHome()
{
    // False from GoHome is reported to the user as missing map coverage.
    if (!m_view.GetMap().GoHome())
        ShowMessageBox(&m_view, m_view.GetDocument().GetNoMapCoverageText(), {}, MessageIcon::Warning);
}

void CRouteMapNavigation::GotoPosition()
{
    // The leading colons call the free function; the bare name would find this member. Only
    // NotCovered brings a warning, and the other results end quietly here.
    if (::GotoPosition(&m_view, m_view.GetMap(), m_view.GetProfile()) == GotoPositionResult::NotCovered)
        ShowMessageBox(&m_view, m_view.GetDocument().GetNoMapCoverageText(), {}, MessageIcon::Warning);
}

// Passes the point on as it is, null included, to the free function of the same name.
void CRouteMapNavigation::SetHomeAt(const Point* point)
{
    ::SetHomeAt(&m_view, m_view.GetMap(), m_view.GetDocument(), point);
}

void CRouteMapNavigation::RefreshMap()
{
    m_view.GetMap().GetMapServer()->Refresh();
    // The shading is reset together with the map, so that the repaint does not lay earlier shading
    // over refreshed content.
    m_view.Relief().GetShading().Reset();
    m_view.GetMap().update();
}

void CRouteMapNavigation::ToggleScaleBar()
{
    CAppDoc& document = m_view.GetDocument();
    // Works on a copy and hands it to ApplySettings, so the document receives the change as a
    // whole instead of having its settings altered in place.
    AppSettings settings = document.GetSettings();
    settings.ScaleBarEnable = !settings.ScaleBarEnable;
    document.ApplySettings(settings);
}

// Tries the given point first, then the middle of the view, which also serves when there is no
// point. False means that neither gave a position or that the clipboard did not take the text.
bool CRouteMapNavigation::CopyCoordinatesAt(const Point* point)
{
    std::wstring text;
    bool formatted = point != nullptr && m_view.FormatPositionAt(&text, *point, true);
    if (!formatted)
        formatted = m_view.FormatPositionAt(&text, m_view.GetMap().GetMapServer()->GetClientRect().Centre(), true);
    // The clipboard keeps its contents when no position could be formatted.
    return formatted && CopyTextToClipboard(text);
}

void CRouteMapNavigation::CopyCoordinatesAtCursor()
{
    Point p;
    // A mouse position that cannot be had becomes a null point, which makes CopyCoordinatesAt use
    // the middle of the view.
    CopyCoordinatesAt(m_view.GetMap().GetCursorClientPos(&p) ? &p : nullptr);
}
