#pragma once

// What a map server may offer beyond IMapServer. The map view asks the
// current server for each with dynamic_cast and offers the command only
// where it is there.

#include "app/docapi/UpdateHint.h"
#include "platform/core/Geometry.h"

#include <string>

class IMapServer;
struct AppSettings;

// The server takes its part of the settings when a hint names them.
class IMapSettingsClient {
public:
    virtual ~IMapSettingsClient() = default;
    // current: the view shows this server; client: the view's client area.
    // True when the view must be drawn anew.
    virtual bool ApplyMapSettings(const AppSettings& settings, HintCode code, bool current, const Rect& client) = 0;
};

// What the map holds under a point (Map Item Info).
class IMapItemInfo {
public:
    virtual ~IMapItemInfo() = default;
    // Whether there is a map to ask.
    virtual bool HasItemInfo() const = 0;
    // The text of the items under the client point; false when nothing lies there.
    virtual bool FormatItemInfo(const Point& point, const AppSettings& settings, std::wstring* text) const = 0;
    // The caption of the dialog that shows it and the section of its placement.
    virtual std::wstring ItemInfoCaption() const = 0;
    virtual std::wstring ItemInfoSection() const = 0;
};

// A generated help page with the key of the map's styles.
class IMapKey {
public:
    virtual ~IMapKey() = default;
    virtual const std::wstring& GetMapKeyPage() const = 0;
};

// The map may hold its level whatever the scale.
class IMapLevelLock {
public:
    virtual ~IMapLevelLock() = default;
    virtual bool IsLevelLocked() const = 0;
};

// The server answers a query hint of the document (a search asking for the map).
class IMapQueryAnswer {
public:
    virtual ~IMapQueryAnswer() = default;
    // True when the hint was answered.
    virtual bool AnswerQuery(HintCode code, CUpdateHint& hint) = 0;
};

// The map may lock its level (or its sheet) whatever the scale and the place.
class IMapLockToggle {
public:
    virtual ~IMapLockToggle() = default;
    // Inverts the lock. A lock kept in the settings ("MapAutoSwitch") is
    // inverted there in place: it is saved with them at exit.
    virtual void ToggleLock(AppSettings& settings) = 0;
};

// The map steps between the sheets that cover a place, or between levels.
class IMapSheetStep {
public:
    virtual ~IMapSheetStep() = default;
    // Steps to the sheet before the active one in the map's list
    // (previousInList) or after it, among those covering the client point
    // (the middle of the view without one); the position stays under the
    // point. With queryOnly nothing changes. False when there is no step
    // that way: the stepping does not wrap.
    virtual bool StepSheet(const Point* point, bool previousInList, bool queryOnly) = 0;
};

// The map draws the borders of the parts it is made of (Show Subdivisions).
class IMapSubdivisions {
public:
    virtual ~IMapSubdivisions() = default;
    virtual bool GetShowSubdivisions() const = 0;
    virtual void ShowSubdivisions(bool on, const std::wstring& hotAreaText) = 0;
};

// The map reads files that other code may rewrite while the program runs (a
// download or a calibration of a map sheet).
class IMapFileUpdate {
public:
    virtual ~IMapFileUpdate() = default;
    // Lets go of the file before it is rewritten; true when it held it.
    virtual bool ReleaseMapFile(const std::wstring& path) = 0;
    // Shows the map of the file (after the reload that follows the rewrite);
    // false when no loaded map comes from it.
    virtual bool ShowMapFile(const std::wstring& path) = 0;
};

// The map computes routes on another map's road data.
class IMapRoutingClient {
public:
    virtual ~IMapRoutingClient() = default;
    // Not owned; null: no routing.
    virtual void SetRoutingServer(IMapServer* server) = 0;
};
