#include "filters/core/XmlFile.h"

#include "filters/core/Filter.h"
#include "geo/model/ProjectContent.h"
#include "platform/files/RegularFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

// A file shortened by another program while the import reads it gives the
// read error and an empty project, not a crash or half a project taken for
// the whole; the same file read whole imports.
TEST(ImportXmlFile, FileShortenedWhileReadGivesTheReadError)
{
    kvtest::TempFolder folder("kv-xmlcut");
    const std::string body = "<gpx>" + std::string(64 * 1024, ' ') + "</gpx>";
    const std::string path = folder.Write("cut.gpx", body);
    const std::wstring wide(path.begin(), path.end());

    for (const bool shorten : {false, true}) {
        SCOPED_TRACE(shorten);
        ProjectContent content;
        std::size_t spaces = 0;
        const int result = ImportXmlFile(wide, AnyFileSize, content,
            [&](ProjectContent* into, const char* begin, const char* end, const XmlReadPosition& readTo) {
                if (shorten && ::truncate(path.c_str(), 4096) != 0)
                    return false;
                for (const char* p = begin; p < end; ++p) {
                    spaces += *p == ' ';
                    if ((p - begin) % 8192 == 0)
                        readTo(p);
                }
                into->name = L"read";
                return true;
            });
        if (shorten) {
            EXPECT_EQ(result, FilterError::ReadFailed);
            EXPECT_TRUE(content.name.empty());
        } else {
            EXPECT_EQ(result, FilterError::Success);
            EXPECT_EQ(spaces, 64u * 1024u);
            EXPECT_EQ(content.name, L"read");
        }
    }
}
