/*
 * Asks the user for a latitude and longitude and applies the answer to the map or to the settings.
 * Both commands hand the input box ValidatePositionInput and a local ParsedPosition; the validator
 * fills that variable, and the command reads it once the box has been accepted.
 */
#include "ui/frame/MapPositionPrompts.h"

#include "app/doc/AppDoc.h"
#include "controls/qt/DlgInput.h"
#include "geo/calc/CoordinateParse.h"
#include "geo/calc/CoordinateText.h"
#include "mapview/widget/MapView.h"
#include "platform/qt/MessageBox.h"

#include <QLineEdit>

namespace {

const wchar_t* const InvalidPositionText = L"Invalid position value.";

} // namespace

bool ValidatePositionInput(CDlgInput& dialog, void* data, const std::wstring& text)
{
    ParsedPosition position;
    if (ParsePosition(text, position)) {
        if (data != nullptr)
            *static_cast<ParsedPosition*>(data) = position;
        return true;
    }
    ShowMessageBox(&dialog, InvalidPositionText, {}, MessageIcon::Warning);
    return false;
}

GotoPositionResult GotoPosition(QWidget* parent, CMapView& map, Profile& profile)
{
    ParsedPosition position;
    // The box writes through &position, so position must outlive the box and holds the answer once
    // exec returns Accepted.
    CDlgInput dialog(parent, L"Goto Position", L"Please insert position [latitude,longitude]:", L"", L"center map",
                     false, ValidatePositionInput, &position, &profile, L"Appearance\\DlgGotoPos");
    if (dialog.exec() != QDialog::Accepted)
        return GotoPositionResult::Cancelled;
    IMapServer* server = map.GetMapServer();
    bool shown = false;
    if (dialog.IsChecked()) {
        // The arguments go longitude first, the reverse of the order the user types. Without a map
        // server, or when SetCenter fails, the result is NotCovered.
        shown = server != nullptr && server->SetCenter(position.longitude, position.latitude);
        map.update();
    } else {
        shown = map.SetMarker(position.longitude, position.latitude, 1, true);
    }
    return shown ? GotoPositionResult::Shown : GotoPositionResult::NotCovered;
}

bool SetHomeAt(QWidget* parent, CMapView& map, CAppDoc& document, const Point* clientPoint)
{
    IMapServer* server = map.GetMapServer();
    if (server == nullptr)
        return false;
    // With no client point given, the middle of the server's client rectangle is used.
    const Point point = clientPoint != nullptr ? *clientPoint : server->GetClientRect().Centre();
    double longitude = 0.0;
    double latitude = 0.0;
    if (!server->PixelToGeoPt(point, &longitude, &latitude, false))
        return false;
    const AppSettings& settings = document.GetSettings();
    const std::wstring proposal =
        FormatLatLon(latitude, longitude, false, settings.UnitsLatFormat, settings.UnitsLonFormat);
    ParsedPosition position;
    CDlgInput dialog(parent, L"Set Home Position", L"Please verify new home position [latitude,longitude]:",
                     proposal, ValidatePositionInput, &position, nullptr, L"");
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The change is made on a full copy, so the other settings keep their values when
    // ApplySettings receives it.
    AppSettings changed = settings;
    changed.HomeLat = position.latitude;
    changed.HomeLon = position.longitude;
    document.ApplySettings(changed);
    return true;
}
