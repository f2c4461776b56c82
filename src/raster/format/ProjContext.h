#pragma once

#include <proj.h>

#include <memory>
#include <string>

// PROJ keeps its error state in a context, and a context may only be used by
// one thread: every thread gets its own, made on first use and destroyed when
// the thread ends. A projection belongs to the thread that made it and must
// not outlive it (so none is kept in a static object).
PJ_CONTEXT* ThreadProjContext();

struct ProjDeleter {
    void operator()(PJ* pj) const { proj_destroy(pj); }
};
using ProjPtr = std::unique_ptr<PJ, ProjDeleter>;

// A projection from a PROJ parameter list such as "+proj=utm +zone=32" on the
// calling thread's context; empty when PROJ refuses it. Forward takes
// longitude and latitude in radians.
ProjPtr CreateProjection(const std::string& parameters);

// Forward: (longitude, latitude) in degrees → (easting, northing); false
// when PROJ fails or answers a value that is not finite.
bool ProjectForward(PJ* pj, double longitude, double latitude, double& x, double& y);
// Inverse: (easting, northing) → (longitude, latitude) in degrees.
bool ProjectInverse(PJ* pj, double x, double y, double& longitude, double& latitude);
