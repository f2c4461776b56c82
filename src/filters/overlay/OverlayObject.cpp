/*
 * Writes overlay records with the groups in front, and runs a binary import from the path to the
 * parsed objects.
 */
#include "filters/overlay/OverlayObject.h"

#include "filters/core/FileFault.h"
#include "filters/core/Filter.h"
#include "filters/overlay/OverlayFile.h"

#include <utility>

// Two passes keep the given order within each half: type ids 2, 0, 5, 0 go out as 0, 0, 2, 5.
void WriteOverlayObjects(const OverlayObjects& objects, OverlayByteWriter& out)
{
    for (const auto& object : objects) {
        if (object->GetTypeId() == 0)
            object->Write(out);
    }
    for (const auto& object : objects) {
        if (object->GetTypeId() != 0)
            object->Write(out);
    }
}

int LoadOverlayObjects(const std::wstring& path, ProjectContent& content,
                       const std::function<bool(std::string_view bytes, OverlayObjects& objects, std::size_t* stop)>& parse,
                       OverlayObjects& objects, std::wstring* detail)
{
    // Every exit goes through here, so success also clears a detail left from an earlier call.
    auto fail = [detail](int code, std::wstring words = {}) {
        if (detail)
            *detail = std::move(words);
        return code;
    };
    if (path.empty())
        return fail(FilterError::OpenFailed);
    StartOverlayImport(path, content);
    // Asked before reading, because ReadOverlayFile only answers false and could not give the
    // reason.
    if (FileFault fault = FindFileFault(path))
        return fail(fault.code, std::move(fault.detail));
    std::string bytes;
    if (!ReadOverlayFile(path, bytes))
        return fail(FilterError::OpenFailed);
    std::size_t stop = 0;
    if (!parse(bytes, objects, &stop))
        return fail(FilterError::ParseFailed, StoppedAtByte(stop));
    return fail(FilterError::Success);
}
