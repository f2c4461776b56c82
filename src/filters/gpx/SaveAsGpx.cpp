/*
 * Exports a project through a temporary FilterGPX; a given name stays in the caller's content
 * afterwards.
 */
#include "filters/gpx/SaveAsGpx.h"

#include "filters/gpx/FilterGPX.h"
#include "geo/model/ProjectContent.h"

bool SaveAsGpx(ProjectContent& content, const wchar_t* path, const wchar_t* projectName)
{
    if (projectName)
        content.name = projectName;
    FilterGPX filter;
    return filter.Export(path, &content);
}
