#include "filters/core/XmlFile.h"

#include "filters/core/FileFault.h"
#include "filters/core/Filter.h"
#include "filters/core/LooksLikeXml.h"
#include "geo/base/XmlScanner.h"
#include "geo/base/TextConvert.h"
#include "geo/base/XmlUtf16.h"
#include "geo/model/ProjectContent.h"
#include "platform/memory/MemMapFile.h"
#include "platform/files/PathBytes.h"

#include <boost/regex.hpp>

#include <cstring>
#include <string_view>

namespace {

// Where reading [begin, end) stopped when the parser failed: at the first
// markup error, for a document cut short (an element still open, a tag or
// comment without its end) at its last byte that is no white space; in a
// well-formed document at the last position the parser told (it tells the
// element it refused), when that lies in the text. Null when unknown.
const char* FindStopPosition(const char* begin, const char* end, const char* told)
{
    XmlScanner scanner(begin, end);
    XmlScanner::Event event;
    do
        event = scanner.Next();
    while (event.kind != XmlScanner::Error && event.kind != XmlScanner::Finished);
    if (event.kind == XmlScanner::Error) {
        const XmlParseError error = scanner.GetError();
        const char* at = scanner.GetErrorPosition();
        const bool cut = error == XmlErrorUnclosedElement || error == XmlErrorUnterminatedTag ||
                         error == XmlErrorUnterminatedComment || error == XmlErrorUnterminatedSection;
        if (cut || !at) {
            const char* last = end;
            while (last > begin && IsXmlSpace(last[-1]))
                --last;
            return last > begin ? last - 1 : begin;
        }
        return at;
    }
    return told && told >= begin && told <= end ? told : nullptr;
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
                                           const XmlReadPosition& readTo)>& parse,
                  std::wstring* detail)
{
    auto fail = [detail](int code, std::wstring words = {}) {
        if (detail)
            *detail = std::move(words);
        return code;
    };
    if (path.empty())
        return fail(FilterError::OpenFailed);
    content.Clear();
    if (FileFault fault = FindFileFault(path))
        return fail(fault.code, std::move(fault.detail));
    CMemMapFile file;
    if (!file.Open(WideToPath(path), CMemMapFile::Access::OnDemand, maxSize))
        return fail(FilterError::OpenFailed, Utf8ToWide(std::strerror(file.GetLastErrno())) + L".");
    const char* begin = file.GetData();
    const char* end = begin + file.GetSize();
    file.SetReadPosition(begin);
    const char* told = nullptr;
    const XmlReadPosition readTo = [&file, &told](const char* position) {
        told = position;
        file.SetReadPosition(position);
    };
    const bool parsed = parse(&content, begin, end, readTo);
    if (file.WasCut()) {
        // Shortened by someone else while we read it: what we have is not
        // the file, whether or not it parsed.
        content.Clear();
        return fail(FilterError::ReadFailed);
    }
    if (!parsed) {
        // A document in UTF-16 was parsed in its UTF-8 form: its lines are
        // counted there.
        std::string utf8;
        if (XmlUtf16ToUtf8(begin, end, utf8)) {
            begin = utf8.data();
            end = begin + utf8.size();
        }
        const char* stop = FindStopPosition(begin, end, told);
        return fail(FilterError::ParseFailed, stop ? StoppedAtLine(begin, stop) : std::wstring());
    }
    if (content.name.empty())
        content.name = FileBaseName(path);
    return FilterError::Success;
}
