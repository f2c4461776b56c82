#pragma once

#include "geo/model/IndexSet.h"
#include "geo/model/MetaItem.h"

#include <string>

struct AppSettings;
class IDocWorkProgress;
class Profile;

// The state one device transfer shares between the document and the
// worker thread: the settings it reads, the list to send from or receive
// into, and what the worker reports back.
struct DeviceTransferJob {
    const AppSettings* settings = nullptr;
    IDocWorkProgress* progress = nullptr;  // set while the worker runs
    std::wstring deviceText;  // the device's description, the first line of the progress text
    std::wstring errorText;   // empty while all goes well
    MetaItem item;            // the waypoint, route or track list
    IndexSet children;        // what to send of it
    bool asOtherKind = false; // sending: routes go as tracks, tracks as routes
};

// The message of a device result code: false with the text set for an
// input/output error (1) or a command the device lacks (2); true, the text
// left alone, for any other code.
bool DeviceErrorText(int result, std::wstring& text);

// The workers of one transfer, run on the worker thread: they open the
// device the settings name, move the job's items and close it again. True
// on success; otherwise the job's error text says why.
bool DeviceSendCallback(DeviceTransferJob& job);
bool DeviceReceiveCallback(DeviceTransferJob& job);
// Reports record index of count as "<device>\r\nRecords: i of n" and the
// bar; false (and "Process canceled.") once the user cancelled.
bool DeviceProgressCallback(std::size_t index, std::size_t count, void* job);

// Maps serial port numbers to the device paths of the profile's section
// "SerialPorts" (keys "Port<n>"); ports it does not name keep the
// enumeration.
void LoadSerialPortPaths(const Profile& profile);
