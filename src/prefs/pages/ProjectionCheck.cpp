/*
 * Tests a projection in a PROJ context of its own that lives for one call, so error state is not
 * shared with other users of PROJ. The cheap range checks come first and return before any PROJ
 * object exists, which leaves a single clean-up path.
 */
#include "prefs/pages/ProjectionCheck.h"

#include "geo/base/TextConvert.h"
#include "mapview/core/ProjArgs.h"

#include <proj.h>

#include <vector>

std::wstring CheckProjection(const std::wstring& parameters, double lonMin, double lonMax, double latMin,
                             double latMax)
{
    // Must stay alive and unchanged while argv is in use, since argv points into these strings.
    const std::vector<std::string> args = SplitProjArgs(parameters);
    // "not below" also refuses a range with a NaN end.
    if (!(lonMin < lonMax))
        return L"Range: Maximum longitude value is less or equal than minimum.";
    if (!(latMin < latMax))
        return L"Range: Maximum latitude value is less or equal than minimum.";

    std::vector<char*> argv;
    argv.reserve(args.size());
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    PJ_CONTEXT* context = proj_context_create();
    PJ* projection = proj_create_argv(context, static_cast<int>(argv.size()), argv.data());
    std::wstring message;
    if (projection == nullptr) {
        // Number and text come from the context, so they are read before it is destroyed; the
        // message keeps its own copy of the text.
        const int error = proj_context_errno(context);
        const char* text = proj_context_errno_string(context, error);
        message = L"Projection parameter test failed.\n\nError " + std::to_wstring(error) + L": " +
                  Utf8ToWide(text != nullptr ? text : "") + L".\n\n\"" + parameters + L"\"";
    } else {
        const PJ_PROJ_INFO info = proj_pj_info(projection);
        if (info.has_inverse == 0)
            message = L"Projection has no inverse form.";
        proj_destroy(projection);
    }
    proj_context_destroy(context);
    return message;
}
