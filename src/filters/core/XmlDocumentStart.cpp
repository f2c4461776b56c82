/*
 * Settles which bytes of an XML document are parsed and whether they are ANSI. StartXmlDocument
 * tries the UTF-16 conversion first, then skips a signature, and looks for a declared encoding
 * only in text that was not converted. After a conversion begin and end point into utf8, so that
 * string must stay alive and unchanged while they are used.
 */
#include "filters/core/XmlDocumentStart.h"

#include "geo/base/XmlReader.h"
#include "geo/base/XmlUtf16.h"

#include <boost/regex.hpp>

#include <cstddef>
#include <string_view>

namespace {

bool HasUtf8Signature(const char* begin, const char* end)
{
    return end - begin >= 3 && static_cast<unsigned char>(begin[0]) == 0xEF &&
           static_cast<unsigned char>(begin[1]) == 0xBB && static_cast<unsigned char>(begin[2]) == 0xBF;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

const boost::regex& DeclarationPattern()
{
    // Group 1 is the attribute text between "<?xml" and "?>"; a '?' inside it prevents a match.
    static const boost::regex pattern("<\\?xml([^?]+)\\?>", boost::regex::icase);
    return pattern;
}

} // namespace

bool StartXmlDocument(const char*& begin, const char*& end, std::string& utf8)
{
    const bool fromUtf16 = XmlUtf16ToUtf8(begin, end, utf8);
    if (fromUtf16) {
        begin = utf8.data();
        end = begin + utf8.size();
    }
    if (HasUtf8Signature(begin, end))
        begin += 3;

    bool ansi = false;
    boost::cmatch declaration;
    if (!fromUtf16 && boost::regex_search(begin, end, declaration, DeclarationPattern())) {
        const XmlAttributes attributes = parseXmlAttributes(
            std::string_view(declaration[1].first, static_cast<std::size_t>(declaration[1].length())));
        const std::string& encoding = GetXmlAttribute(attributes, "encoding");
        // Without a declared encoding the answer stays false; "utf-8" gives false too,
        // "windows-1252" true.
        if (!encoding.empty())
            ansi = !EqualsIgnoreCase(encoding, "UTF-8");
    }
    return ansi;
}
