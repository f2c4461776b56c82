#pragma once

#include "app/docapi/ToolDialogs.h"

#include <memory>
#include <string>

class EquivalentFlatDistance;
class IElevationProvider;
class MetaItem;

// The time planner's fields as typed, with their defaults.
struct TimePlannerFields {
    std::wstring startTime;
    std::wstring averageSpeed = L"00:06:00";
    int speedUnit = 3; // row of SpeedUnitTable
    int gradient = 0;
    int speedModel = 0; // 0, 1 runners; 2 to 7 bikes
    int periodic = 0;
    std::wstring periodicPause = L"30";
    std::wstring periodicDistance = L"5000";
    int distanceUnit = 1; // row of LengthUnitTable
    std::wstring periodicTime;
    int poi = 0;
    std::wstring poiPause = L"30";
    std::wstring proximity = L"50";
    int proximityUnit = 1;
    std::wstring moveAtLeast = L"00:20:00";
    int addSummary = 1;
    int exportAsCourse = 0;
};

// The fields a message names.
enum class PlannerField {
    StartTime,
    AverageSpeed,
    PeriodicPause,
    PeriodicDistance,
    PeriodicTime,
    PoiPause,
    Proximity,
    MoveAtLeast,
};

// The eight speed models offered, in this order.
inline constexpr const wchar_t* SpeedModelNames[] = {
    L"Average Runner",      L"Bad Downhill Runner", L"Touring Bike",   L"Mountain Bike",
    L"Racing Bike (tops)",  L"Racing Bike (drops)", L"Triathlon Bike", L"Low Racer",
};
inline constexpr int SpeedModelCount = 8;

// What reading the fields asks of the planner's window.
class ITimePlannerUi {
public:
    virtual ~ITimePlannerUi() = default;
    // A refusal, captioned "Error".
    virtual void ShowError(const std::wstring& text) = 0;
    // A field's refusal: the format's "%s" is the field's label.
    virtual void ReportField(const wchar_t* format, PlannerField field) = 0;
    // A question, captioned "Warning"; true for OK.
    virtual bool AskOkCancel(const std::wstring& text) = 0;
};

// The model of a profile selection (none or 0: the average runner) at the
// flat speed (m/s).
std::unique_ptr<EquivalentFlatDistance> CreateSpeedModel(int selection, double flatSpeed);

// The average speed in m/s, the text trimmed first; false when it is empty
// or does not read, or (with ui) after the field's message.
bool ReadPlannerSpeed(double& speed, const TimePlannerFields& fields, ITimePlannerUi* ui);

// "Average power: %.0lf W" of a bike model at the typed speed; empty when
// the speed does not read or the model has no power.
std::wstring PlannerPowerInfo(const TimePlannerFields& fields);

// Checks every field and builds the answer with its summary; false after a
// refusal or a cancelled question, the answer then unchanged.
bool ReadTimePlannerSettings(const MetaItem& item, const TimePlannerFields& fields, IElevationProvider* elevations,
                             ITimePlannerUi& ui, TimePlannerAnswer& answer);
