#pragma once

#include "geo/model/IndexSet.h"

class Wpts;

// One source of elevations: local height data or a web service.
class GeoElevServer {
public:
    virtual ~GeoElevServer() = default;
    // True for local data, false for a web service.
    virtual bool IsOffline() const = 0;
    // The name shown to the user.
    virtual const wchar_t* GetDisplayName() const = 0;
    // The elevation in metres at the position; on false elevation is left as
    // it was.
    virtual bool GetElevation(double& elevation, double latitude, double longitude) = 0;
    // Distance between neighbouring samples, degrees.
    virtual double GetGridSpacing() const = 0;
    // Whether the position lies within the source's data (a height file or
    // sheet holds it), whether or not it has a height there: where this is
    // true and GetElevation fails, the data has a void. False where the
    // source cannot tell.
    virtual bool Covers(double /*latitude*/, double /*longitude*/) { return false; }
    // Whether the source can answer at all.
    virtual bool IsAvailable() = 0;
};

// The document's elevation sources, asked in the user's order.
class IElevationProvider {
public:
    // Whether there is a source at all (with offlineOnly: a local one).
    virtual bool HasElevationSource(bool offlineOnly) const = 0;
    // The first answer of the sources, in order; false when none answers.
    virtual bool GetElevation(double& elevation, double latitude, double longitude, bool offlineOnly) = 0;
    // Fills the elevations of the chosen points of the list from the sources
    // (interactively, with a progress window, unless offlineOnly). False when
    // cancelled or when there is no source; then nothing is changed.
    virtual bool ObtainElevations(Wpts& points, const IndexSet& selection, bool offlineOnly) = 0;

protected:
    ~IElevationProvider() = default;
};
