// The document's transfers to and from a GPS device and the Device menu.

#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/core/CmdStructural.h"
#include "app/doc/DeviceTransfer.h"
#include "app/docapi/DocUi.h"
#include "geo/base/ProgramInfo.h"
#include "geo/model/MetaItemCopy.h"

namespace {

// The caption of a transfer and the name of the command it runs; empty for
// an item that is no list.
std::wstring TransferCaption(const MetaItem& list, bool send, bool asOtherKind)
{
    const std::wstring verb = send ? L"Send " : L"Receive ";
    switch (list.kind) {
    case MetaItemKind::WaypointList: return verb + L"waypoints";
    case MetaItemKind::RouteList: return verb + L"routes" + (asOtherKind ? L" as tracks" : L"");
    case MetaItemKind::TrackList: return verb + L"tracks" + (asOtherKind ? L" as routes" : L"");
    default: return {};
    }
}

// Runs a worker of the job under the threaded progress window.
void RunTransfer(IDocUi& ui, const std::wstring& caption, DeviceTransferJob& job, bool (*worker)(DeviceTransferJob&))
{
    ui.RunWork(caption, true, [&job, worker](IDocWorkProgress& progress) {
        job.progress = &progress;
        // A cancel that came while the device was waited for ends the
        // transfer as a cancel, whatever the wait then reported.
        if (!worker(job) && progress.IsCancelled())
            job.errorText = L"Process canceled.";
        job.progress = nullptr;
    });
}

} // namespace

bool CAppDoc::SendToDevice(const MetaItem& list, const IndexSet& children, bool asOtherKind)
{
    const std::wstring caption = TransferCaption(list, true, asOtherKind);
    if (caption.empty())
        return false;
    LoadSerialPortPaths(m_profile);
    DeviceTransferJob job;
    job.settings = &m_settings;
    job.item = list;
    job.children = children;
    RunTransfer(m_ui, caption, job, &DeviceSendCallback);
    if (!job.errorText.empty()) {
        m_ui.ShowMessage(job.errorText, GetApplicationName(), MessageIcon::None, MessageButtons::Ok);
        return false;
    }
    return true;
}

bool CAppDoc::ReceiveFromDevice(const MetaItem& list, bool asOtherKind)
{
    const std::wstring caption = TransferCaption(list, false, asOtherKind);
    if (caption.empty())
        return false;
    LoadSerialPortPaths(m_profile);
    MetaItemCopy received;
    received.CreateEmpty(list);
    DeviceTransferJob job;
    job.settings = &m_settings;
    job.item = received.Get();
    RunTransfer(m_ui, caption, job, &DeviceReceiveCallback);
    if (!job.errorText.empty()) {
        m_ui.ShowMessage(job.errorText, GetApplicationName(), MessageIcon::None, MessageButtons::Ok);
        return false;
    }
    // Everything received enters the project as one step; nothing, no step.
    if (received.Get().GetChildCount() > 0)
        ExecuteCmd(std::make_unique<CmdInsertItems>(caption, this, list, received.Get(), -1));
    return true;
}

bool CAppDoc::OnDeviceCommand(unsigned id)
{
    ProjectContent& p = m_project;
    switch (id) {
    case CmdId::DeviceSendAllWaypoints:
        SendToDevice(MetaItem::WaypointList(&p.waypoints), IndexSet::FromRange(0, p.waypoints.size()), false);
        return true;
    case CmdId::DeviceSendAllRoutes:
        SendToDevice(MetaItem::RouteList(&p.routes), IndexSet::FromRange(0, p.routes.size()), false);
        return true;
    case CmdId::DeviceSendAllTracks:
        SendToDevice(MetaItem::TrackList(&p.tracks), IndexSet::FromRange(0, p.tracks.size()), false);
        return true;
    case CmdId::DeviceReceiveAllWaypoints:
        ReceiveFromDevice(MetaItem::WaypointList(&p.waypoints), false);
        return true;
    case CmdId::DeviceReceiveAllRoutes:
        // Routes arrive as routes; the caption and the step say so.
        ReceiveFromDevice(MetaItem::RouteList(&p.routes), false);
        return true;
    case CmdId::DeviceReceiveAllTracks:
        ReceiveFromDevice(MetaItem::TrackList(&p.tracks), false);
        return true;
    case CmdId::DeviceUsb:
        m_settings.DeviceInterface = 1;
        return true;
    case CmdId::DeviceCom:
        m_settings.DeviceInterface = 0;
        return true;
    default:
        return false;
    }
}

bool CAppDoc::UpdateDeviceCommandState(unsigned id, DocCommandState& state) const
{
    switch (id) {
    case CmdId::DeviceSendAllWaypoints:
        state.enabled = !m_project.waypoints.empty();
        return true;
    case CmdId::DeviceSendAllRoutes:
        state.enabled = !m_project.routes.empty();
        return true;
    case CmdId::DeviceSendAllTracks:
        state.enabled = !m_project.tracks.empty();
        return true;
    case CmdId::DeviceReceiveAllWaypoints:
    case CmdId::DeviceReceiveAllRoutes:
    case CmdId::DeviceReceiveAllTracks:
        return true;
    case CmdId::DeviceUsb:
        state.checked = m_settings.DeviceInterface == 1;
        return true;
    case CmdId::DeviceCom:
        state.checked = m_settings.DeviceInterface == 0;
        return true;
    default:
        return false;
    }
}
