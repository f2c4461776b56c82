/*
 * Wraps PROJ so that callers work in degrees and get failures as false. CreateProjection makes
 * projections on the calling thread's context, and the two Project functions run single points
 * through them.
 */
#include "raster/format/ProjContext.h"

#include <cmath>

namespace {

struct ContextHolder {
    PJ_CONTEXT* context = proj_context_create();
    ~ContextHolder() { proj_context_destroy(context); }
};

} // namespace

PJ_CONTEXT* ThreadProjContext()
{
    thread_local ContextHolder holder;
    return holder.context;
}

ProjPtr CreateProjection(const std::string& parameters)
{
    PJ_CONTEXT* context = ThreadProjContext();
    ProjPtr pj(proj_create(context, parameters.c_str()));
    proj_errno_reset(pj.get());
    return pj;
}

bool ProjectForward(PJ* pj, double longitude, double latitude, double& x, double& y)
{
    if (!pj || !std::isfinite(longitude) || !std::isfinite(latitude))
        return false;
    // PROJ's error number stays set after a failure, so without this reset one bad point would
    // make later good ones fail.
    proj_errno_reset(pj);
    const PJ_COORD in = proj_coord(proj_torad(longitude), proj_torad(latitude), 0, 0);
    const PJ_COORD out = proj_trans(pj, PJ_FWD, in);
    if (proj_errno(pj) != 0 || !std::isfinite(out.xy.x) || !std::isfinite(out.xy.y))
        return false;
    // Written only after the checks, so a failed call leaves the caller's values alone.
    x = out.xy.x;
    y = out.xy.y;
    return true;
}

bool ProjectInverse(PJ* pj, double x, double y, double& longitude, double& latitude)
{
    if (!pj || !std::isfinite(x) || !std::isfinite(y))
        return false;
    proj_errno_reset(pj);
    const PJ_COORD out = proj_trans(pj, PJ_INV, proj_coord(x, y, 0, 0));
    if (proj_errno(pj) != 0 || !std::isfinite(out.lp.lam) || !std::isfinite(out.lp.phi))
        return false;
    longitude = proj_todeg(out.lp.lam);
    latitude = proj_todeg(out.lp.phi);
    return true;
}
