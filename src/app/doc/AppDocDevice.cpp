// The document's transfers to and from a GPS device.

#include "app/doc/AppDoc.h"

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
    job.asOtherKind = asOtherKind;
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
