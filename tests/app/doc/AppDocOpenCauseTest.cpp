// What the document says when a file does not open: the cause, in the
// module's words, and where reading stopped; and the name an opened project
// takes.
#include "DocTestSupport.h"
#include "support/platform/WithoutPermissionOverride.h"

#include "filters/overlay/FilterTop50Ovl2.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::DocTest;
using kvtest::GpxText;
using kvtest::RandomBytes;

namespace {

const std::wstring kEmpty = L"\n\nError on reading file.\nThe file is empty.";
const std::wstring kNotSupported = L"\n\nThe selected file type is not yet supported.";

std::wstring WrongFormat(const std::wstring& formats)
{
    return L"\n\nError on parsing file.\nThe file is not in the format its name says (" + formats + L").";
}

std::wstring StoppedAt(const std::wstring& where)
{
    return L"\n\nError on parsing file.\nReading stopped at " + where + L".";
}

std::string Fixture(const char* relative)
{
    return kvtest::ReadFileBytes(kvtest::TestDataPath(relative).string());
}

const char kTcxHead[] = "<?xml version=\"1.0\"?>\n"
                        "<TrainingCenterDatabase xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\">\n"
                        "<Activities><Activity Sport=\"Running\"><Lap><Track>\n"
                        "<Trackpoint><Position><LatitudeDegrees>47</LatitudeDegrees>\n"
                        "<LongitudeDegrees>8</LongitudeDegrees></Position></Trackpoint>\n";

} // namespace

class DocOpenCauseTest : public DocTest {
protected:
    // An overlay 2.0 file: the header alone, or with one waypoint.
    std::string Overlay2(bool withItem)
    {
        ProjectContent sample;
        if (withItem) {
            auto point = std::make_unique<Waypoint>();
            point->lat = 47.5;
            point->lon = 8.25;
            sample.waypoints.Append(std::move(point));
        }
        const std::wstring path = WFile("sample.dat");
        EXPECT_TRUE(FilterTop50Ovl2().Export(path.c_str(), &sample));
        return kvtest::ReadFileBytes(File("sample.dat"));
    }

    // Opening the file and importing it both fail with the message after
    // the file's path.
    void ExpectRefused(const std::wstring& path, const std::wstring& message)
    {
        ui.messages.clear();
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, path + message);
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Open File");
        // Imported, the file gives the same words.
        ui.messages.clear();
        EXPECT_FALSE(doc->ImportFile(path, nullptr));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, path + message);
    }
};

// Each file content under each name gives the message that names its cause:
// a supported type is never called unsupported, an empty or unreadable file
// says so, and a broken one where reading stopped.
TEST_F(DocOpenCauseTest, MessageNamesTheCause)
{
    const std::string binary = RandomBytes(7, 300);
    const std::string gpx = GpxText("t", 3, 0, 0);  // lines 3 to 5 hold the waypoints
    std::string badValue = gpx;
    badValue.replace(badValue.find("47.2"), 4, "x");  // on line 4
    const std::string fit = Fixture("fit/data/sdk/activity.fit");
    ASSERT_GT(fit.size(), 100u);
    const std::string header = Overlay2(false);
    const std::string overlay = Overlay2(true);
    ASSERT_GT(overlay.size(), header.size() + 8);
    const std::string ascii = "[Overlay]\r\nSymbols=2\r\n[Symbol 1]\r\nTyp=6\r\nXKoord=8.25\r\nYKoord=47.5\r\n"
                              "[Symbol 2]\r\nTyp=6\r\nXKoord=8.25\r\n";  // Symbol 2 (line 7) lost its YKoord
    const std::wstring overlays = L"Top50 ASCII, Top50 binary 2.0, Top50 binary 3.0 or Top50 binary 4.0";
    struct Case {
        std::string name;
        std::string bytes;
        std::wstring message;  // after the path
    };
    const Case cases[] = {
        // Empty, whatever the type.
        {"empty.gpx", "", kEmpty},
        {"empty.tcx", "", kEmpty},
        {"empty.fit", "", kEmpty},
        {"empty.log", "", kEmpty},
        {"empty.ovl", "", kEmpty},
        {"empty.jpg", "", kEmpty},
        {"empty.bin", "", kEmpty},
        // Not the format the name says.
        {"binary.gpx", binary, WrongFormat(L"GPS Exchange Format")},
        {"BINARY.GPX", binary, WrongFormat(L"GPS Exchange Format")},
        {"text.gpx", "just some words\n", WrongFormat(L"GPS Exchange Format")},
        {"binary.tcx", binary, WrongFormat(L"Training Center XML")},
        {"binary.fit", binary, WrongFormat(L"Flexible and Interoperable Data Transfer")},
        {"text.fit", "just some words\n", WrongFormat(L"Flexible and Interoperable Data Transfer")},
        {"binary.log", binary, WrongFormat(L"NMEA log")},
        {"binary.ovl", binary, WrongFormat(overlays)},
        {"binary.jpg", binary, WrongFormat(L"JPG Location Info")},
        // A type no module reads is still one.
        {"binary.bin", binary, kNotSupported},
        // Broken files: the line or byte where reading stopped.
        {"cut.gpx", gpx.substr(0, gpx.find("47.3") + 2), StoppedAt(L"line 5")},
        {"value.gpx", badValue, StoppedAt(L"line 4")},
        {"cut.tcx", kTcxHead, StoppedAt(L"line 5")},
        {"cut.fit", fit.substr(0, fit.size() - 10), StoppedAt(L"byte " + std::to_wstring(fit.size() - 10))},
        {"cut.ovl", overlay.substr(0, header.size() + 5), StoppedAt(L"byte " + std::to_wstring(header.size()))},
        {"cut-ascii.ovl", ascii, StoppedAt(L"line 7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc->OnNewDocument());
        ExpectRefused(Put(c.name, c.bytes), c.message);
        EXPECT_EQ(Items(), 0u);
    }
}

// After a file read by one module, a file that the name says is of another
// type is not handed to that module: the message still names the cause.
TEST_F(DocOpenCauseTest, CauseIsNamedAfterAFileWasRead)
{
    const std::wstring gpx = Put("a.gpx", GpxText("a", 2, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(gpx));
    const struct {
        std::string name;
        std::string bytes;
        std::wstring message;
    } cases[] = {
        {"empty.fit", "", kEmpty},
        {"text.fit", "just some words\n", WrongFormat(L"Flexible and Interoperable Data Transfer")},
        {"empty.gpx", "", kEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring path = Put(c.name, c.bytes);
        ui.messages.clear();
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, path + c.message);
        EXPECT_EQ(doc->GetPathName(), gpx);
    }
}

// A file in a format a module reads, but of a kind it does not read, is
// refused with what it holds, on opening and on importing alike; the
// project stays as it was.
TEST_F(DocOpenCauseTest, FilesOfKindsNotReadLeaveTheProject)
{
    const auto framed = [](const std::string& body) {
        unsigned checksum = 0;
        for (const char c : body)
            checksum ^= static_cast<unsigned char>(c);
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", checksum);
        return "$" + body + "*" + digits + "\r\n";
    };
    const std::string waypoints =
        framed("GPWPL,4807.038,N,01131.000,E,HUT") + framed("GPWPL,4807.100,N,01131.100,E,LAKE");
    std::string utf16 = "\xFF\xFE";
    for (const char c : waypoints)
        utf16 += std::string{c, '\0'};
    const std::wstring notRead = L"\n\nThe selected file type is not yet supported.\n";
    const std::wstring nmea = notRead + L"The file is an NMEA log without a GGA or RMC position: it holds waypoint "
                                        L"sentences (WPL), which the program does not read.";
    const struct {
        std::string name;
        std::string bytes;
        std::wstring message;
    } cases[] = {
        {"places.fit", Fixture("fit/data/locations.fit"),
         notRead + L"The file is a FIT file of type locations (8): it holds no activity or course."},
        {"waypoints.log", waypoints, nmea},
        {"waypoints.nmea", waypoints, nmea},  // known by its content alone
        {"waypoints16.log", utf16, nmea},
    };
    const std::wstring gpx = Put("a.gpx", GpxText("a", 2, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(gpx));
    const std::size_t items = Items();
    const std::wstring name = doc->GetProject().name;
    ASSERT_GT(items, 0u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        ExpectRefused(Put(c.name, c.bytes), c.message);
        EXPECT_EQ(doc->GetPathName(), gpx);
        EXPECT_EQ(Items(), items);
        EXPECT_EQ(doc->GetProject().name, name);
        EXPECT_FALSE(doc->IsModified());
    }
}

// A file that cannot be opened says so, with the system's reason. Root reads
// any file, so the test gives up root's power to pass permission bits first.
TEST_F(DocOpenCauseTest, UnreadableFileGivesTheSystemReason)
{
    const std::string names[] = {"locked.gpx", "locked.fit", "locked.ovl", "locked.log", "locked.tcx", "locked.jpg"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::wstring path = Put(name, GpxText("locked", 1, 0, 0));
        ASSERT_EQ(::chmod(File(name).c_str(), 0), 0);
        kvtest::WithoutPermissionOverride asUser;
        // (access() would ask with root's full power.)
        if (const int fd = ::open(File(name).c_str(), O_RDONLY); fd >= 0) {
            ::close(fd);
            GTEST_SKIP() << "this process reads files without read permission";
        }
        ui.messages.clear();
        EXPECT_FALSE(doc->OpenDocumentFile(path));
        ASSERT_EQ(ui.messages.size(), 1u);
        // The system's words, in the user's language ("Permission denied." in English).
        EXPECT_EQ(ui.messages[0].text, path + L"\n\nError on open file.\n" + Utf8ToWide(std::strerror(EACCES)) + L".");
    }
}

// Every opened file names the project: by the name it holds, else after the
// file itself.
TEST_F(DocOpenCauseTest, EveryOpenedFileNamesTheProject)
{
    const std::string log = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    const struct {
        std::string name;
        std::string bytes;
        std::wstring project;
    } cases[] = {
        {"course.fit", Fixture("fit/data/sdk/course.fit"), L"course"},
        {"drive.log", log, L"drive"},
        {"harbour.jpg", Fixture("filters/photo/data/full.jpg"), L"harbour"},
        {"nogps.jpg", Fixture("filters/photo/data/nogps.jpg"), L"nogps"},
        {"walk.gpx", GpxText("w", 1, 0, 0), L"walk"},
        {"named.gpx",
         "<gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\"><metadata><name>Alps</name></metadata>"
         "</gpx>",
         L"Alps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        ui.messages.clear();
        ASSERT_TRUE(doc->OpenDocumentFile(Put(c.name, c.bytes)));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_EQ(doc->GetProject().name, c.project);
    }
    // An activity is named after its time, not after its file.
    ASSERT_TRUE(doc->OpenDocumentFile(Put("activity.fit", Fixture("fit/data/sdk/activity.fit"))));
    EXPECT_FALSE(doc->GetProject().name.empty());
    EXPECT_NE(doc->GetProject().name, L"activity");
}
