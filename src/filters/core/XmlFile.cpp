#include "filters/core/XmlFile.h"

#include "filters/core/Filter.h"
#include "filters/core/LooksLikeXml.h"
#include "geo/base/XmlUtf16.h"
#include "geo/model/ProjectContent.h"
#include "platform/core/MemMapFile.h"
#include "platform/core/PathBytes.h"

#include <boost/regex.hpp>

#include <string_view>

namespace {

// The file's base name without folder and extension, at most 255 characters.
std::wstring BaseName(std::wstring_view path)
{
    const std::size_t slash = path.rfind(L'/');
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring_view::npos && dot > 0)
        name = name.substr(0, dot);
    return std::wstring(name.substr(0, 255));
}

} // namespace

bool ProbeXmlFile(const std::wstring& path, std::uint64_t maxSize, const boost::regex& pattern)
{
    CMemMapFile file;
    if (!file.Open(WideToPath(path), CMemMapFile::Access::OnDemand, maxSize))
        return false;
    const char* begin = file.GetData();
    const char* end = begin + file.GetSize();
    std::string utf8;
    if (XmlUtf16ToUtf8(begin, end, utf8)) {
        begin = utf8.data();
        end = begin + utf8.size();
    }
    const bool matches = LooksLikeXml(begin, end) && boost::regex_search(begin, end, pattern);
    return matches && !file.WasCut();
}

int ImportXmlFile(const std::wstring& path, std::uint64_t maxSize, ProjectContent& content,
                  const std::function<bool(ProjectContent* content, const char* begin, const char* end,
                                           const XmlReadPosition& readTo)>& parse)
{
    if (path.empty())
        return FilterError::OpenFailed;
    content.Clear();
    CMemMapFile file;
    if (!file.Open(WideToPath(path), CMemMapFile::Access::OnDemand, maxSize))
        return FilterError::OpenFailed;
    const char* begin = file.GetData();
    file.SetReadPosition(begin);
    const XmlReadPosition readTo = [&file](const char* position) { file.SetReadPosition(position); };
    const bool parsed = parse(&content, begin, begin + file.GetSize(), readTo);
    if (file.WasCut()) {
        // Shortened by someone else while we read it: what we have is not
        // the file, whether or not it parsed.
        content.Clear();
        return FilterError::ReadFailed;
    }
    if (!parsed)
        return FilterError::ParseFailed;
    if (content.name.empty())
        content.name = BaseName(path);
    return FilterError::Success;
}
