/*
 * Splits the path as bytes, then widens only the title left.
 */
#include "platform/files/PathTitle.h"

#include "platform/files/PathBytes.h"

#include <filesystem>

void GetPathFileTitle(std::wstring& out, const std::wstring& path)
{
    out = PathToWide(std::filesystem::path(WideToPath(path)).stem().string());
}
