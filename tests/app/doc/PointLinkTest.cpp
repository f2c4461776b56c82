// Which links of a point's comment may go to the shell.
#include "DocTestSupport.h"

#include "app/doc/PointLink.h"
#include "geo/base/TextConvert.h"
#include "support/TestSupport.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

// Two tables drive MakeShellLink. The first checks the yes or no and that web and mail links pass
// as typed, the second the form in which file links come out. The files are made on disk with real
// mode bits, because script, launcher, folder and missing file are all plain "file:" links whose
// text alone does not settle the answer.
TEST(PointLink, OnlyWebMailAndHarmlessLocalFilesPass)
{
    kvtest::TempFolder folder("kv-link");
    const std::string text = folder.Write("notes.txt", "plain");
    const std::string spaced = folder.Write("my notes %1.txt", "plain");
    const std::string script = folder.Write("run.sh", "#!/bin/sh\necho hi\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    // Mode 0610 gives the execute bit to the group alone. The owner running the test may not
    // execute the file, so the refusal shows that any execute bit counts, not just the owner's.
    const std::string groupExec = folder.Write("tool", "x");
    ASSERT_EQ(::chmod(groupExec.c_str(), 0610), 0);
    const std::string launcher = folder.Write("open.desktop", "[Desktop Entry]\nExec=xterm\n");
    // The launcher's content without the .desktop ending: the name looks harmless, so only reading
    // the file can lead to the refusal.
    const std::string hidden = folder.Write("readme", "[Desktop Entry]\nType=Application\nExec=xterm\n");
    // Links are judged by their target: this one is refused because it ends at the script, while
    // link-to-text passes below and keeps its own path in the result.
    const std::string toScript = folder.Path("link-to-script");
    ASSERT_EQ(::symlink(script.c_str(), toScript.c_str()), 0);
    const std::string toText = folder.Path("link-to-text");
    ASSERT_EQ(::symlink(text.c_str(), toText.c_str()), 0);

    const std::wstring wText = Utf8ToWide(text);
    struct Case {
        std::wstring link;
        const wchar_t* url; // null: refused
    };
    const Case cases[] = {
        {L"www.example.org/a?b=1", L"http://www.example.org/a?b=1"},
        {L"WWW.Example.org", L"http://WWW.Example.org"},
        {L"http://example.org", L"http://example.org"},
        {L"HTTPS://example.org/x", L"HTTPS://example.org/x"},
        {L"ftp://files.example.org/f", L"ftp://files.example.org/f"},
        {L"mailto:someone@example.org", L"mailto:someone@example.org"},
        {L"http:", nullptr}, // web schemes pass the check every link user shares
        {L"https:relative", nullptr},
        {L"mailto:", nullptr},
        {L"wwwexample.org", nullptr}, // no dot after www: no scheme either
        {L"example.org", nullptr},
        {L"javascript:alert(1)", nullptr},
        {L"smb://server/share", nullptr},
        {L"C:\\tools\\run.exe", nullptr},
        {L"", nullptr},
        {L"file:notes.txt", nullptr},  // relative
        {L"file://server/share/notes.txt", nullptr},
        {L"file:" + Utf8ToWide(script), nullptr},
        {L"file:" + Utf8ToWide(groupExec), nullptr},
        {L"file:" + Utf8ToWide(launcher), nullptr},
        {L"file:" + Utf8ToWide(hidden), nullptr},
        {L"file:" + Utf8ToWide(toScript), nullptr},
        {L"file:" + Utf8ToWide(folder.Path()), nullptr},
        {L"file:" + Utf8ToWide(folder.Path("missing.txt")), nullptr},
        {L"file:" + wText + L"%00", nullptr},
        {L"file:" + wText + L"%2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.link));
        // The marker shows that a refusal leaves the caller's string as it was.
        std::wstring url = L"unchanged";
        ASSERT_EQ(MakeShellLink(c.link, url), c.url != nullptr);
        EXPECT_EQ(url, c.url != nullptr ? std::wstring(c.url) : L"unchanged");
    }

    // File links name a local file as "file://" with the path escaped.
    struct FileCase {
        std::wstring link;
        std::string path;
    };
    const FileCase files[] = {
        {L"file://" + wText, text}, // written with three slashes: the path starts with one
        {L"file:" + wText, text},
        {L"FILE://localhost" + wText, text},
        {L"file://" + Utf8ToWide(toText), toText},
        {L"file://" + Utf8ToWide(folder.Path()) + L"/my%20notes%20%251.txt", spaced},
    };
    for (const FileCase& c : files) {
        SCOPED_TRACE(WideToUtf8(c.link));
        std::wstring url;
        ASSERT_TRUE(MakeShellLink(c.link, url));
        std::string escaped;
        // Each character is looked at once, so the percent sign of an added "%20" is not escaped
        // again: "my notes %1.txt" becomes "my%20notes%20%251.txt". The comparison holds as long
        // as the temporary folder's path brings no other character that needs escaping.
        for (char ch : c.path) {
            if (ch == ' ')
                escaped += "%20";
            else if (ch == '%')
                escaped += "%25";
            else
                escaped += ch;
        }
        EXPECT_EQ(WideToUtf8(url), "file://" + escaped);
    }
}

class OpenPointLinkTest : public kvtest::DocTest {};

// The link is taken from between the angle brackets of the comment, checked, and then handed to
// the shell, which the fake ui records in shellOpened.
TEST_F(OpenPointLinkTest, TheShellGetsOnlyASafeLinkOfAPointInTheProject)
{
    Wpts& points = doc->GetProject().waypoints;
    struct Case {
        const wchar_t* comment;
        bool shellAnswer;
        // For a link that passes, the result is the shell's own answer: the second row reaches the
        // shell and still returns false.
        bool result;
        const wchar_t* opened; // null: the shell is not asked
    };
    const Case cases[] = {
        {L"see <www.example.org>", true, true, L"http://www.example.org"},
        {L"see <https://example.org/x>", false, false, L"https://example.org/x"}, // the shell failed
        {L"see <javascript:alert(1)>", true, false, nullptr},
        {L"no link at all", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.comment));
        points.DeleteAll();
        auto point = std::make_unique<Waypoint>();
        point->comment = c.comment;
        // The plain pointer is taken before the move, since the unique_ptr is null once the list
        // owns the point.
        Waypoint* added = point.get();
        points.Append(std::move(point));
        ui.shellOpened.clear();
        ui.shellAnswer = c.shellAnswer;
        EXPECT_EQ(doc->OpenPointLink(MetaItem::OfPoint(added)), c.result);
        if (c.opened == nullptr) {
            EXPECT_TRUE(ui.shellOpened.empty());
        } else {
            // An assertion, because reading element 0 of an empty list would be undefined.
            ASSERT_EQ(ui.shellOpened.size(), 1u);
            EXPECT_EQ(ui.shellOpened[0], c.opened);
        }
    }
    // A point that is not in the project is not looked at.
    Waypoint stranger;
    // This same link passes in the first row, so the refusal can only come from the point being
    // outside the project.
    stranger.comment = L"<www.example.org>";
    ui.shellOpened.clear();
    EXPECT_FALSE(doc->OpenPointLink(MetaItem::OfPoint(&stranger)));
    EXPECT_TRUE(ui.shellOpened.empty());
}

} // namespace
