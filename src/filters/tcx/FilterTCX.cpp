#include "filters/tcx/FilterTCX.h"

#include "filters/core/LooksLikeXml.h"
#include "geo/base/XmlUtf16.h"
#include "geo/model/ProjectContent.h"
#include "platform/core/MemMapFile.h"
#include "platform/core/PathBytes.h"
#include "platform/core/WholeFile.h"

#include <boost/regex.hpp>

#include <string_view>

namespace {

// The default namespace of version 2, in either quotes, with white space
// around '=' as XML allows.
const boost::regex& TcxNamespacePattern()
{
    static const boost::regex pattern("xmlns\\s*=\\s*(\"http://www\\.garmin\\.com/xmlschemas/"
                                      "TrainingCenterDatabase/v2\"|'http://www\\.garmin\\.com/xmlschemas/"
                                      "TrainingCenterDatabase/v2')",
                                      boost::regex::icase);
    return pattern;
}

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

FilterTCX::FilterTCX(DeviceTraits* traits)
{
    SetDeviceTraits(traits);
}

std::wstring FilterTCX::GetFileFilter() const
{
    return L"Training Center XML(*.tcx)|*.tcx|";
}

std::unique_ptr<Filter> FilterTCX::Clone() const
{
    return std::unique_ptr<Filter>(new (std::nothrow) FilterTCX(GetDeviceTraits()));
}

bool FilterTCX::Probe(const wchar_t* path)
{
    if (!path)
        return false;
    CMemMapFile file;
    if (!file.Open(WideToPath(path), CMemMapFile::Access::OnDemand, TcxMaxFileSize))
        return false;
    const char* begin = file.GetData();
    const char* end = begin + file.GetSize();
    std::string utf8;
    if (XmlUtf16ToUtf8(begin, end, utf8)) {
        begin = utf8.data();
        end = begin + utf8.size();
    }
    return LooksLikeXml(begin, end) && boost::regex_search(begin, end, TcxNamespacePattern());
}

bool FilterTCX::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    if (!*path) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    content->Clear();
    CWholeFile file;
    if (!file.Read(WideToPath(path), TcxMaxFileSize)) {
        SetLastError(FilterError::OpenFailed);
        return false;
    }
    if (!ParseTcx(content, file.begin(), file.end())) {
        SetLastError(FilterError::ParseFailed);
        return false;
    }
    if (content->name.empty())
        content->name = BaseName(path);
    return true;
}

bool FilterTCX::Export(const wchar_t*, ProjectContent*)
{
    SetLastError(FilterError::NotSupported);
    return false;
}
