/*
 * Registers a single tool covering the view with a tooltip window, and lets a handler fetch the
 * text from the view's current map server each time the tooltip needs one.
 */
#include "mapview/widget/MapTip.h"

#include "controls/qt/PPToolTip.h"
#include "mapview/core/IMapServer.h"
#include "mapview/widget/MapView.h"

CMapTip::CMapTip(CMapView& view)
    : m_view(view)
    , m_tip(std::make_unique<CPPToolTip>())
{
    m_tip->CreateTipWindow(&view, true);
    // One tool over the whole view; its text comes from the server at the
    // point, asked anew after every move.
    CPPToolTip::ToolInfo tool;
    tool.mask = CPPToolTip::ToolInfo::MaskBehaviour;
    tool.behaviour = CPPToolTip::ShowAgain;
    m_tip->AddTool(&view, tool);
    m_tip->EnableParentNotify(true);
    m_tip->SetNeedTextHandler([this](QWidget*, QPoint cursor, CPPToolTip::ToolInfo& info) {
        // Cleared first, so that each early way out, and a server without a tip for the point,
        // leaves the text empty.
        info.text.clear();
        IMapServer* server = m_view.GetMapServer();
        if (!m_shown || server == nullptr)
            return;
        const QPoint client = m_view.mapFromGlobal(cursor);
        std::wstring text;
        if (server->GetToolTip(Point{client.x(), client.y()}, text))
            info.text = text;
    });
}

CMapTip::~CMapTip() = default;

void CMapView::ShowMapTips(bool show)
{
    m_mapTip->Show(show);
    // The flag only keeps later texts away; a tip already on the screen has to be hidden here.
    if (!show)
        m_mapTip->GetToolTip().HideTip();
}
