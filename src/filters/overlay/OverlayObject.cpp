#include "filters/overlay/OverlayObject.h"

#include "filters/core/Filter.h"
#include "filters/overlay/OverlayFile.h"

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
                       const std::function<bool(std::string_view bytes, OverlayObjects& objects)>& parse,
                       OverlayObjects& objects)
{
    if (path.empty())
        return FilterError::OpenFailed;
    StartOverlayImport(path, content);
    std::string bytes;
    if (!ReadOverlayFile(path, bytes))
        return FilterError::OpenFailed;
    if (!parse(bytes, objects))
        return FilterError::ParseFailed;
    return FilterError::Success;
}
