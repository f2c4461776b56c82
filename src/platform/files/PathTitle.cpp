#include "platform/core/PathTitle.h"

#include "platform/core/PathBytes.h"

#include <filesystem>

void GetPathFileTitle(std::wstring& out, const std::wstring& path)
{
    out = PathToWide(std::filesystem::path(WideToPath(path)).stem().string());
}
