#include "raster/format/Top50Scan.h"

#include "geo/base/FolderWalk.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50Sheet.h"

#include <algorithm>
#include <cwctype>
#include <vector>

std::size_t ScanTop50Folder(const std::wstring& folder, std::uint32_t mapKind, std::size_t capacity,
                            const Top50AddSheet& add)
{
    std::vector<std::wstring> paths;
    CollectFilesRecursive(paths, folder);
    // The file system lists a folder in an order of its own (creation, hash or
    // reversed); in name order the same folder always loads alike: the same
    // sheet becomes active and the same one of two copies is kept.
    std::sort(paths.begin(), paths.end());
    std::size_t added = 0;
    for (const std::wstring& path : paths) {
        if (path.size() <= 4)
            continue;
        std::wstring ext = path.substr(path.size() - 4);
        for (wchar_t& c : ext)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        if (ext != L".mph")
            continue;
        Top50HeaderRecord record;
        if (!ReadTop50HeaderFile(record, path) || record.mapKind != mapKind)
            continue;
        auto sheet = std::make_unique<Top50Sheet>();
        if (!sheet->Open(path))
            continue;
        if (add && add(sheet, capacity))
            ++added;
    }
    return added;
}
