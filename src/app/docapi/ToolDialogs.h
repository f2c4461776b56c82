#pragma once

// The dialogs of the tour tools: the time planner, the milestones, the
// point renaming, the course and OpenStreetMap XML wizards and the Geo
// Calculator. Each is modal and works on the caller's copy; true when the
// user pressed OK. Without a dialog: false (Cancel).

#include "app/docapi/RenamingScheme.h"
#include "geo/calc/TimePlannerSettings.h"
#include "geo/model/MetaItem.h"

#include <string>

class Wpts;

// The time planner's answer on OK.
struct TimePlannerAnswer {
    TimePlannerSettings settings;
    // The gradient is considered, the way's elevations are incomplete and a
    // local source can fill them: obtain and smooth them before planning.
    bool obtainElevations = false;
    // "Export as course on 'OK'": run the course wizard after the plan.
    bool exportAsCourse = false;
};

class IToolDialogs {
public:
    virtual ~IToolDialogs() = default;

    // The time planner for a route or track.
    virtual bool PromptTimePlanner(const MetaItem& /*item*/, TimePlannerAnswer& /*answer*/) { return false; }
    // The milestone dialog for a route or track: fills created with the new
    // waypoints (possibly none).
    virtual bool PromptMilestones(const MetaItem& /*item*/, Wpts& /*created*/) { return false; }
    // The point renaming dialog for the points below an item (selection
    // null) or for the selected points (item null); it may preview through
    // the renaming command. Fills the scheme.
    virtual bool PromptPointRenaming(const MetaItem* /*item*/, const ItemPointSelections* /*selection*/,
                                     RenamingScheme& /*scheme*/)
    {
        return false;
    }
    // The course wizard (a route or track) and the OpenStreetMap XML wizard
    // (an item or the project); they write their own files.
    virtual bool RunCourseWizard(const MetaItem& /*item*/) { return false; }
    virtual bool RunOsmXmlWizard(const MetaItem& /*item*/) { return false; }
    // The Geo Calculator, modal, without owner window; it works on typed
    // text only. False when there is none.
    virtual bool ShowGeoCalculator() { return false; }
    // The Garmin map tools, modal: the map analysis (with the current map
    // specification and TYP path standing in for its empty fields), the TYP
    // image importer and the TYP polygon-order editor. False when there is
    // none.
    virtual bool ShowGarminMapAnalysis(const std::wstring& /*mapPath*/, const std::wstring& /*typPath*/)
    {
        return false;
    }
    virtual bool ShowTypImageImporter() { return false; }
    virtual bool ShowTypPolygonOrder() { return false; }
};
