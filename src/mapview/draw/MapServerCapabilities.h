#pragma once

// What a map server may offer beyond IMapServer. The map view asks the
// current server for each with dynamic_cast and offers the command only
// where it is there.

#include "app/docapi/UpdateHint.h"
#include "platform/core/Geometry.h"

#include <string>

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
