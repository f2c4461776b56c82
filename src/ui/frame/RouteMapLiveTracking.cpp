// The document's map view following a GPS receiver: the tracker the
// settings name, polled on a timer into the map's information box.

#include "ui/frame/RouteMapLiveTracking.h"

#include "app/commands/CommandIds.h"
#include "app/doc/DeviceTransfer.h"
#include "app/docapi/DocUi.h"
#include "controls/core/PathHelpers.h"
#include "controls/core/TimeText.h"
#include "devices/trackers/GarminPvtTracker.h"
#include "devices/trackers/NmeaTracker.h"
#include "platform/qt/MessageBox.h"
#include "ui/frame/LiveTrackingBox.h"
#include "ui/frame/RouteMapView.h"

#include <algorithm>
#include <chrono>

namespace {

// Whole seconds since 1970, from the posed clock when one is set. Start names the log by it and
// Poll hands it on for the box.
std::int64_t Now(const std::function<std::int64_t()>& posed)
{
    if (posed)
        return posed();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

CRouteMapLiveTracking::CRouteMapLiveTracking(CRouteMapView& view) : m_view(view)
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
}

// Defined where IGpsTracker is a complete type. Members are destroyed in reverse order, so the
// timer goes before the tracker it polls.
CRouteMapLiveTracking::~CRouteMapLiveTracking() = default;

const CommandHandlers<CRouteMapLiveTracking>& CRouteMapLiveTracking::Commands()
{
    using Self = CRouteMapLiveTracking;
    using State = DocCommandState;
    // --- Device: live tracking; the menu closes before the receiver is waited for ---
    static constexpr CommandRow<Self> rows[] = {
        {.first = CmdId::DeviceStartLiveTracking,
         .last = CmdId::DeviceStartLiveTracking,
         .update = [](const Self& t, unsigned, State& s) { s.enabled = !t.IsRunning(); },
         .run =
             [](Self& t, unsigned) {
                 // Unlike update, repaint paints at once. Start then blocks this thread while it
                 // opens the receiver, and a merely scheduled paint would have to wait for it.
                 t.m_view.window()->repaint();
                 t.Start();
             }},
        {.first = CmdId::DeviceStopLiveTracking,
         .last = CmdId::DeviceStopLiveTracking,
         .update = [](const Self& t, unsigned, State& s) { s.enabled = t.IsRunning(); },
         .run =
             [](Self& t, unsigned) {
                 t.m_view.window()->repaint();
                 t.Stop();
             }},
    };
    static constexpr CommandHandlers<Self> table(rows);
    return table;
}

std::unique_ptr<IGpsTracker> CRouteMapLiveTracking::CreateTracker(const AppSettings& settings) const
{
    // A posed factory replaces everything below, including the loading of the port paths.
    if (createTracker)
        return createTracker(settings);
    // Serial ports are the profile's device paths where it names them.
    LoadSerialPortPaths(m_view.GetProfile());
    // A negative port becomes 0 before the cast; -1 would otherwise turn into a huge unsigned
    // number.
    const auto port = static_cast<unsigned>(std::max(settings.NmeaComPort, 0));
    // 0 is an NMEA receiver on the port at the set baud rate and 1 a Garmin receiver over USB. Any
    // other value means a Garmin receiver on the port, where the baud rate setting is not used.
    switch (settings.NmeaInterface) {
    case 0: return std::make_unique<NmeaTracker>(static_cast<int>(port), static_cast<unsigned>(settings.NmeaBaudRate));
    case 1: return std::make_unique<GarminPvtTracker>(GarminPvtTracker::UsbLink{.strict = false});
    default: return std::make_unique<GarminPvtTracker>(port);
    }
}

void CRouteMapLiveTracking::Start()
{
    if (m_tracker != nullptr)
        return;
    CAppDoc& document = m_view.GetDocument();
    DocWaitCursor wait(document.GetUi());
    const AppSettings& settings = document.GetSettings();
    std::unique_ptr<IGpsTracker> tracker = CreateTracker(settings);
    if (tracker == nullptr || !tracker->IsConnected()) {
        // Dropped before the message box, so the failed tracker is not held while the user reads
        // it.
        tracker.reset();
        ShowMessageBox(&m_view, L"Unable to open live tracking device.");
        return;
    }
    if (settings.NmeaEnableLog && !settings.NmeaLogFolder.empty()) {
        // One log a run, named by the local start time: 20240131_153045.
        std::wstring folder;
        GetFullPath(folder, settings.NmeaLogFolder);
        std::wstring stamp;
        FormatLocalTime(stamp, Now(currentTime));
        std::wstring name;
        // Spaces become underscores, and hyphens and colons are left out: "2024-01-31 15:30:45"
        // gives "20240131_153045".
        for (const wchar_t c : stamp) {
            if (c == L' ')
                name += L'_';
            else if (c != L'-' && c != L':')
                name += c;
        }
        // Adds a separator only where it is missing: "/logs" and "/logs/" both give "/logs/"
        // before the name.
        if (!folder.empty() && folder.back() != L'/')
            folder += L'/';
        // Only Yes goes on without a log. On any other answer the local tracker is destroyed on
        // return, and neither NmeaActive nor the timer has been touched.
        if (!tracker->SetLogFile(folder + name) &&
            ShowMessageBox(m_view.window(), L"Unable to write live tracking records to file.\nContinue without file logging?",
                           {}, MessageIcon::Warning, MessageButtons::YesNoCancel) != MessageResult::Yes)
            return;
    }
    // From here IsRunning is true. The member is set only after every check has passed, so a
    // failed start leaves no state to undo. The first poll comes after one full interval, which is
    // at least 200 ms: a setting of 50 polls every 200, one of 1000 every 1000.
    m_tracker = std::move(tracker);
    document.GetSettingsForUpdate().NmeaActive = true;
    // A value of 0 or below would poll without pause.
    m_timer.start(std::max(settings.NmeaIntervalmsec, kMinLivePollMs));
}

void CRouteMapLiveTracking::Stop()
{
    if (m_tracker == nullptr)
        return;
    // Stopped first, so that no further poll is due for a tracker that is about to go.
    m_timer.stop();
    CRouteMapCanvas& map = m_view.GetMap();
    // Kind 0 hides the box. Its contents are handed back unchanged, not emptied, and Poll reads
    // the previous course from them.
    map.SetInfoBox(map.GetInfoBox().GetInfo(), 0);
    map.setAccessibleDescription({});
    // Its destructor ends the reading thread and closes the log.
    m_tracker.reset();
    m_view.GetDocument().GetSettingsForUpdate().NmeaActive = false;
    map.update();
}

void CRouteMapLiveTracking::Poll()
{
    // Poll is public and may be called without a running tracker.
    if (m_tracker == nullptr)
        return;
    GpsFix fix;
    const bool hasFix = m_tracker->GetFix(fix);
    CRouteMapCanvas& map = m_view.GetMap();
    MapInfoBox box;
    // Without a fix the box is made from a null pointer, not from the unfilled fix. The previous
    // course is read from the box on show, so this must come before SetInfoBox replaces it.
    const int kind = MakeLiveTrackingBox(hasFix ? &fix : nullptr, Now(currentTime), m_view.GetDocument().GetSettings(),
                                         map.GetInfoBox().GetInfo().course, box);
    map.SetInfoBox(box, kind);
    // Gives assistive tools the text that is otherwise only painted; Stop clears it again.
    map.setAccessibleDescription(QString::fromStdWString(box.text));
}
