/*
 * Reads the time planner's typed fields into a settings answer. ReadTimePlannerSettings takes the
 * item's kind, start time, speed, gradient and the two sorts of rest in that order and stops at
 * the first one that fails. The small readers for times and distances add their lines to a running
 * summary as they go. Reading the speed and creating the speed model are shared with
 * PlannerPowerInfo, which works without messages. The answer is written at the very end from a
 * local settings object, so it stays whole whatever fails before.
 */
#include "tourtools/core/TimePlannerFields.h"

#include "app/docapi/ElevationSource.h"
#include "controls/core/FieldNumbers.h"
#include "controls/core/FormatText.h"
#include "controls/core/TimeText.h"
#include "geo/calc/EquivalentFlatDistance.h"
#include "geo/calc/LengthUnits.h"
#include "geo/calc/SpeedUnits.h"
#include "geo/model/MetaItem.h"
#include "geo/model/MetaIterator.h"

#include <cwctype>

namespace {

const wchar_t* const InvalidValue = L"Invalid value in '%s'.";
const wchar_t* const NotNegative = L"'%s' must not contain a negative value.";

// Moves both ends inwards over white space. Blank text makes the ends meet and gives an empty
// string, which the callers take as a field left empty.
std::wstring Trimmed(const std::wstring& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && std::iswspace(static_cast<wint_t>(text[first])))
        ++first;
    while (last > first && std::iswspace(static_cast<wint_t>(text[last - 1])))
        --last;
    return text.substr(first, last - first);
}

const LengthUnit& Length(int unit)
{
    // A row outside the table falls back to row 1, which is also the default row of both distance
    // fields.
    return LengthUnitTable[unit >= 0 && static_cast<std::size_t>(unit) < LengthUnitCount ? unit : 1];
}

// A pause or interval: a duration first, else seconds; the summary gets the
// text and, for seconds, " s".
bool ReadTimeValue(double& seconds, const std::wstring& text, PlannerField field, ITimePlannerUi& ui,
                   std::wstring& summary)
{
    // Text that reads as a duration is taken as it stands; a plain number is tried after that and
    // means seconds. The summary repeats the typed text, not the parsed value.
    if (ParseDuration(seconds, text)) {
        summary += text + L"\n";
        return true;
    }
    double value = 0.0;
    if (!ReadWholeDouble(value, text)) {
        ui.ReportField(InvalidValue, field);
        return false;
    }
    if (value < 0.0) {
        ui.ReportField(NotNegative, field);
        return false;
    }
    seconds = value;
    summary += text + L" s\n";
    return true;
}

// A distance in the unit: empty is 0.
bool ReadDistanceValue(double& metres, const std::wstring& text, int unit, PlannerField field, const wchar_t* line,
                       ITimePlannerUi& ui, std::wstring& summary)
{
    // Set before the test for empty text, so an empty field gives 0 and adds no line to the
    // summary.
    metres = 0.0;
    if (text.empty())
        return true;
    double value = 0.0;
    if (!ReadWholeDouble(value, text)) {
        ui.ReportField(InvalidValue, field);
        return false;
    }
    if (value < 0.0) {
        ui.ReportField(NotNegative, field);
        return false;
    }
    // The settings hold metres while the summary shows what was typed: 5 in a unit of 1000 metres
    // is stored as 5000 and listed as 5 with the unit's abbreviation.
    metres = value * Length(unit).metres;
    summary += FormatText(line, text.c_str(), Length(unit).abbreviation);
    return true;
}

} // namespace

std::unique_ptr<EquivalentFlatDistance> CreateSpeedModel(int selection, double flatSpeed)
{
    // Selections 2 to 7 become cycling profiles 0 to 5, and these alone use the flat speed.
    // Selection 1 is the second running profile; anything else, -1 included, ends at the first.
    if (selection >= 2 && selection < SpeedModelCount)
        return std::make_unique<EquivalentFlatDistanceCycling>(selection - 2, flatSpeed);
    return std::make_unique<EquivalentFlatDistanceRunning>(selection == 1 ? 1 : 0);
}

// Leaves speed unchanged on failure. Without a ui it fails silently, which lets PlannerPowerInfo
// use it on half-typed text.
bool ReadPlannerSpeed(double& speed, const TimePlannerFields& fields, ITimePlannerUi* ui)
{
    const std::wstring text = Trimmed(fields.averageSpeed);
    double value = 0.0;
    if (text.empty() || !ReadSpeedText(value, text, fields.speedUnit)) {
        if (ui != nullptr)
            ui->ReportField(InvalidValue, PlannerField::AverageSpeed);
        return false;
    }
    // The negated comparison refuses NaN as well as 0 and negative speeds.
    if (!(value > 0.0)) {
        if (ui != nullptr)
            ui->ReportField(L"'%s' must be greater 0.", PlannerField::AverageSpeed);
        return false;
    }
    speed = value;
    return true;
}

std::wstring PlannerPowerInfo(const TimePlannerFields& fields)
{
    double speed = 0.0;
    if (!ReadPlannerSpeed(speed, fields, nullptr))
        return {};
    double watts = 0.0;
    if (!CreateSpeedModel(fields.speedModel, speed)->GetFlatPower(watts))
        return {};
    return FormatText(L"Average power: %.0lf W", watts);
}

bool ReadTimePlannerSettings(const MetaItem& item, const TimePlannerFields& fields, IElevationProvider* elevations,
                             ITimePlannerUi& ui, TimePlannerAnswer& answer)
{
    // Checked before any field, so an item without a way gets one message about itself and none
    // about the fields.
    if (item.kind != MetaItemKind::Route && item.kind != MetaItemKind::Track &&
        item.kind != MetaItemKind::TrackSegment) {
        std::wstring name;
        item.GetDisplayName(name);
        ui.ShowError(FormatText(L"Unable to process '%ls' - wrong item type.", name.c_str()));
        return false;
    }
    TimePlannerSettings settings;
    bool obtainElevations = false;
    std::wstring summary;

    const std::wstring start = Trimmed(fields.startTime);
    // An empty start means 10:00:00 today. Other text is tried as a full date and time first, then
    // as a time of day alone.
    if (start.empty()) {
        ParseTimeOfDayToday(settings.startTime, L"10:00:00");
    } else if (!ParseLocalDateTime(settings.startTime, start) && !ParseTimeOfDayToday(settings.startTime, start)) {
        ui.ReportField(InvalidValue, PlannerField::StartTime);
        return false;
    }

    if (!ReadPlannerSpeed(settings.speed, fields, &ui))
        return false;
    const int unit = fields.speedUnit;
    summary += FormatText(L"%ls %ls\n", Trimmed(fields.averageSpeed).c_str(), SpeedUnitTable[unit].abbreviation);

    if (fields.gradient != 0) {
        // The model needs the flat speed, so the speed must have been read before this.
        settings.SetSpeedModel(CreateSpeedModel(fields.speedModel, settings.speed));
        // Three outcomes are tried in turn: the item has its elevations, a source can supply them
        // and the answer asks the caller to obtain them, or the user accepts a flat course.
        // Cancelling the question ends the reading without a further message.
        if (HasElevationEverywhere(item)) {
            settings.considerGradient = true;
            summary += settings.GetSpeedModel()->GetName() + L"\n";
        } else if (elevations != nullptr && elevations->HasElevationSource(true)) {
            settings.considerGradient = true;
            obtainElevations = true;
        } else if (ui.AskOkCancel(L"The elevation profile is incomplete.\n\nCalculate a flat course?")) {
            settings.considerGradient = false;
        } else {
            return false;
        }
    }

    // The pause is required once periodic rests are chosen; distance and time may each be empty.
    // An empty time leaves restTime at the value a new settings object has.
    if (fields.periodic != 0) {
        summary += L"Periodic Rest\n";
        const std::wstring pause = Trimmed(fields.periodicPause);
        if (pause.empty()) {
            ui.ReportField(L"'%s' must not be empty.", PlannerField::PeriodicPause);
            return false;
        }
        summary += L"   Pause Time: ";
        if (!ReadTimeValue(settings.restPause, pause, PlannerField::PeriodicPause, ui, summary))
            return false;
        if (!ReadDistanceValue(settings.restDistance, Trimmed(fields.periodicDistance), fields.distanceUnit,
                               PlannerField::PeriodicDistance, L"   by Distance: %ls %ls\n", ui, summary))
            return false;
        const std::wstring period = Trimmed(fields.periodicTime);
        if (!period.empty()) {
            summary += L"   by Time: ";
            if (!ReadTimeValue(settings.restTime, period, PlannerField::PeriodicTime, ui, summary))
                return false;
        }
        // Switched on after the pause, distance and time have been read, since a failure in one of
        // them returns earlier.
        settings.periodicRests = true;
    }

    // Follows the same pattern as the periodic rests: a required pause, then an optional proximity
    // and an optional least moving time.
    if (fields.poi != 0) {
        summary += L"Rest at Points of Interest\n";
        const std::wstring pause = Trimmed(fields.poiPause);
        if (pause.empty()) {
            ui.ReportField(L"'%s' must not be empty.", PlannerField::PoiPause);
            return false;
        }
        summary += L"   Pause Time: ";
        if (!ReadTimeValue(settings.pointPause, pause, PlannerField::PoiPause, ui, summary))
            return false;
        if (!ReadDistanceValue(settings.pointProximity, Trimmed(fields.proximity), fields.proximityUnit,
                               PlannerField::Proximity, L"   Proximity: %ls %ls\n", ui, summary))
            return false;
        const std::wstring least = Trimmed(fields.moveAtLeast);
        if (!least.empty()) {
            summary += L"   Move at least: ";
            if (!ReadTimeValue(settings.pointInterval, least, PlannerField::MoveAtLeast, ui, summary))
                return false;
        }
        settings.pointRests = true;
    }

    // The summary is collected in any case and handed over just when it is wanted.
    if (fields.addSummary != 0)
        settings.summary = summary;
    // First write to the answer; no step after this can fail with a refusal.
    answer.settings.Assign(settings);
    answer.obtainElevations = obtainElevations;
    answer.exportAsCourse = fields.exportAsCourse != 0;
    return true;
}
