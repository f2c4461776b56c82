#include "filters/tcx/FilterTCX.h"

#include "filters/core/XmlFile.h"
#include "geo/base/XmlUtf16.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/PathBytes.h"
#include "platform/memory/MemMapFile.h"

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
    return ProbeXmlFile(path, TcxMaxFileSize, TcxNamespacePattern());
}

bool FilterTCX::Import(const wchar_t* path, ProjectContent* content)
{
    if (!path || !content)
        return false;
    std::wstring detail;
    const int error = ImportXmlFile(
        path, TcxMaxFileSize, *content,
        [](ProjectContent* into, const char* begin, const char* end, const XmlReadPosition& readTo) {
            if (ParseTcx(into, begin, end, readTo))
                return true;
            // The reader tells only how far it has come, never which element
            // it refused: a failure names no line the markup does not give.
            readTo(nullptr);
            return false;
        },
        &detail);
    if (error != FilterError::Success) {
        SetLastError(error, std::move(detail));
        return false;
    }
    return true;
}

bool FilterTCX::Export(const wchar_t*, ProjectContent*)
{
    SetLastError(FilterError::NotSupported);
    return false;
}
