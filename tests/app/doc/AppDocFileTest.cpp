// The document's file operations: open, reload, save, import and export.
#include "DocTestSupport.h"
#include "support/platform/WithoutPermissionOverride.h"

#include "app/commands/CommandIds.h"
#include "filters/core/Filter.h"
#include "filters/core/WriteFailure.h"
#include "filters/gpx/FilterGPX.h"
#include "filters/overlay/FilterTop50Ovl2.h"
#include "filters/overlay/FilterTop50Ovl34.h"
#include "fit/filter/FilterFIT.h"
#include "geo/model/MetaItem.h"
#include "geo/model/ProjectContent.h"
#include "geo/model/Waypoint.h"
#include "geo/model/Wpts.h"
#include "support/FileBytes.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

using kvtest::DocTest;
using kvtest::GpxText;
using kvtest::PromptAnswer;
using kvtest::RandomBytes;
using kvtest::WithoutPermissionOverride;

namespace {

// Starts with two newlines because the tests build an expected message as path + tail. Tests that
// hold just the bare error add the newlines themselves.
const std::wstring kNotSupported = L"\n\nThe selected file type is not yet supported.";
// The system's reasons, in the words of the test's locale.
std::wstring TooLarge() { return SystemErrorReason(EFBIG); }
// Expected when a path runs through a plain file. In "blocker/new.gpx" the part "blocker" is a
// file, so nothing can be created below it and the system answers ENOTDIR. As a function it looks
// the reason up while a test runs, not during static initialisation.
std::wstring NotAFolder() { return SystemErrorReason(ENOTDIR); }
// Expected in the folder set to 0555: creating a new entry needs write permission on the folder,
// whatever the mode of the file already in it.
std::wstring Denied() { return SystemErrorReason(EACCES); }
// Must stay defined before kNoiseParseError, which is built from it. Such objects are initialised
// in their order of definition within the file.
const std::wstring kParseError = L"\n\nError on parsing file.";
// The GPX module on the noise of RandomBytes stops at once.
const std::wstring kNoiseParseError = kParseError + L"\nReading stopped at line 1.";

// While it lives, files cannot grow beyond the limit: writes fail with EFBIG
// (SIGXFSZ is ignored). Only the soft limit is lowered, so it can be restored.
class FileSizeLimit {
public:
    // The limit and the signal handling belong to the whole process, so any file written meanwhile
    // is affected, not just the document's. Keep the object in a narrow block around the call
    // under test. Reading is not limited.
    explicit FileSizeLimit(rlim_t bytes)
    {
        // Goes before the limit is set. By default SIGXFSZ ends the process, so a write past the
        // limit would kill the test program; with the signal ignored the write returns EFBIG,
        // which the document can report.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        // Starts from the old values so that the hard limit is passed on as it was. A process
        // without privileges may not raise a hard limit again once it has lowered it.
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        // A fatal assertion cannot be used in a constructor. If this fails it is recorded, and the
        // test goes on without the limit.
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    // A copy would restore the old limit when it went out of scope, while the first object was
    // still meant to hold the limit down.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // Undoes the constructor in reverse: the limit goes first and the signal handling after it, so
    // there is no moment with the low limit and the default, fatal signal action together.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }

private:
    // Soft and hard limit as found by the constructor; the destructor writes both back.
    rlimit m_old{};
    // What signal() returned for SIGXFSZ, kept so that the destructor can put it back.
    void (*m_oldHandler)(int) = nullptr;
};

// Asked of the module itself, so the dialog tests check where the GPX line stands in the lists,
// not its wording.
std::wstring GpxLine() { return FilterGPX().GetFileFilter(); }

// The modules' lines in the order of registration: every module reads, the
// TCX, FIT and photo modules do not write.
const std::wstring kOverlayLines = L"Top50 ASCII(*.ovl)|*.ovl|" + std::wstring(L"Top50 binary 2.0(*.ovl)|*.ovl|") +
                                   L"Top50 binary 3.0(*.ovl)|*.ovl|" + L"Top50 binary 4.0(*.ovl)|*.ovl|";
// The order here fixes the entry numbers that the save and export tests use, counted from 1: GPX
// is 1, the four overlays are 2 to 5 and the NMEA log is 6. A module added in between moves the
// numbers written into those tests.
const std::wstring kExportLines = GpxLine() + kOverlayLines + L"NMEA log(*.log)|*.log|";
// The open and import dialogs put "all files" in front, so a module's entry there is its place
// plus one: GPX 2, overlays 3 to 6, NMEA 7, TCX 8, FIT 9, photos 10. Both dialogs also expect one
// more "|" to end the list.
const std::wstring kImportLines =
    kExportLines + L"Training Center XML(*.tcx)|*.tcx|" + FilterFIT(nullptr, false, false, true).GetFileFilter() +
    L"JPG Location Info(*.jpg)|*.jpg|";

} // namespace

class DocFileTest : public DocTest {};

// --- open ----------------------------------------------------------------------

TEST_F(DocFileTest, UnknownFileInFreshDocumentIsNotSupported)
{
    const std::wstring noise = Put("noise.bin", RandomBytes(1));
    EXPECT_FALSE(doc->OpenDocumentFile(noise));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, noise + kNotSupported);
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Open File");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(doc->GetTitle(), L"Project");
    EXPECT_TRUE(doc->GetPathName().empty());
    // The failed open must not leave a module behind. A fresh document has none to fall back on
    // either, and that is why the message here is "not yet supported" and not a parse error.
    EXPECT_EQ(doc->GetCurrentFilter(), nullptr);
}

// Each module knows its files by their content, whatever their names say.
TEST_F(DocFileTest, OverlaysAndPhotosOpenByTheirContent)
{
    ProjectContent sample;
    auto point = std::make_unique<Waypoint>();
    // 47.5 and 8.25 are sums of powers of two and so exact in a double. That lets the loop below
    // compare the coordinates with EXPECT_EQ, without a tolerance, after their way through text
    // and binary files.
    point->lat = 47.5;
    point->lon = 8.25;
    sample.waypoints.Append(std::move(point));
    // Put is used here to get a path with an empty file; the exports below then fill it. The
    // extension .dat belongs to no module, so a module found later was found by the content.
    const std::wstring v2 = Put("v2.dat", "");
    const std::wstring v3 = Put("v3.dat", "");
    const std::wstring v4 = Put("v4.dat", "");
    ASSERT_TRUE(FilterTop50Ovl2().Export(v2.c_str(), &sample));
    ASSERT_TRUE(FilterTop50Ovl34(nullptr, 3).Export(v3.c_str(), &sample));
    ASSERT_TRUE(FilterTop50Ovl34(nullptr, 4).Export(v4.c_str(), &sample));
    const std::wstring ascii = Put("a.txt", "[Overlay]\r\nSymbols=1\r\n[Symbol 1]\r\nTyp=6\r\nXKoord=8.25\r\nYKoord=47.5\r\n");
    // Opened where it lies in the test data, not copied. Its position has to be 47.5, 8.25 as
    // well, since the loop makes the same checks for the photo as for the overlays.
    const std::wstring photo =
        Utf8ToWide(kvtest::TestDataPath("filters/photo/data/nodate.jpg").string());
    struct Case {
        std::wstring path;
        const wchar_t* module;
    };
    const Case cases[] = {
        {ascii, L"Top50 ASCII(*.ovl)|*.ovl|"},
        {v2, L"Top50 binary 2.0(*.ovl)|*.ovl|"},
        {v3, L"Top50 binary 3.0(*.ovl)|*.ovl|"},
        {v4, L"Top50 binary 4.0(*.ovl)|*.ovl|"},
        {photo, L"JPG Location Info(*.jpg)|*.jpg|"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        ui.messages.clear();
        ASSERT_TRUE(doc->OpenDocumentFile(c.path));
        EXPECT_TRUE(ui.messages.empty());
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(doc->GetCurrentFilter(), nullptr);
        EXPECT_EQ(doc->GetCurrentFilter()->GetFileFilter(), c.module);
        // The document is not reset between the cases, so a count of 1 also shows that an open
        // replaces the project. If it added to it, the fifth case would find 5 waypoints.
        ASSERT_EQ(doc->GetProject().waypoints.size(), 1u);
        EXPECT_EQ(doc->GetProject().waypoints[0]->lat, 47.5);
        EXPECT_EQ(doc->GetProject().waypoints[0]->lon, 8.25);
    }
}

// The counterpart of the test with a fresh document. The GPX module is still the current one from
// the first open, so it gets the file that no module recognises, and its parse error is reported
// in place of "not yet supported".
TEST_F(DocFileTest, UnknownFileAfterGpxGoesToTheGpxModule)
{
    const std::wstring gpx = Put("a.gpx", GpxText("a", 2, 1, 0));
    const std::wstring noise = Put("noise.bin", RandomBytes(2));
    ASSERT_TRUE(doc->OpenDocumentFile(gpx));
    ASSERT_TRUE(ui.messages.empty());

    EXPECT_FALSE(doc->OpenDocumentFile(noise));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, noise + kNoiseParseError);
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Open File");
    // The document keeps what it had.
    EXPECT_EQ(doc->GetPathName(), gpx);
    // Two waypoints and one route, as written into a.gpx: the failed read must not have put
    // anything into the project or taken anything out.
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    EXPECT_EQ(doc->GetProject().routes.size(), 1u);
    EXPECT_FALSE(doc->IsModified());
}

// A receiver's log and a training activity are recognised by their content
// (not their names) and open with their modules.
TEST_F(DocFileTest, LogsAndActivitiesOpenWithTheirModules)
{
    struct Case {
        const char* name;
        std::string bytes;
        const wchar_t* module;  // its line in the file dialogs
        // Track points expected. In the receiver's log only the $GPRMC sentence carries a
        // position; the $GPGSV before it is about satellites and adds none, which gives 1.
        std::size_t points;
    } cases[] = {
        {"receiver.txt",
         "$GPGSV,1,1,00*79\n$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n", L"NMEA log(*.log)|*.log|", 1},
        {"activity.xml",
         "<?xml version=\"1.0\"?>\n<TrainingCenterDatabase "
         "xmlns=\"http://www.garmin.com/xmlschemas/TrainingCenterDatabase/v2\"><Activities><Activity "
         "Sport=\"Running\"><Lap><Track><Trackpoint><Position><LatitudeDegrees>47</LatitudeDegrees>"
         "<LongitudeDegrees>8</LongitudeDegrees></Position></Trackpoint></Track></Lap></Activity></Activities>"
         "</TrainingCenterDatabase>\n",
         L"Training Center XML(*.tcx)|*.tcx|", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(doc->OpenDocumentFile(Put(c.name, c.bytes)));
        ASSERT_TRUE(ui.messages.empty());
        ASSERT_NE(doc->GetCurrentFilter(), nullptr);
        EXPECT_EQ(doc->GetCurrentFilter()->GetFileFilter(), c.module);
        ASSERT_EQ(doc->GetProject().tracks.size(), 1u);
        EXPECT_EQ(doc->GetProject().tracks[0]->CountPoints(), c.points);
    }
}

// A serial capture starts where the capture began: in the middle of a
// sentence, or with a sentence whose checksum is wrong. It opens however it
// comes, known by its content or with the NMEA module picked; a log with no
// whole sentence at its head is still refused.
TEST_F(DocFileTest, LogsCutAtTheirStartOpen)
{
    // Two positions, one second apart, each with a right checksum. They are the 2 points expected
    // below: the damaged sentence put in front must neither add a third nor cost one of these.
    const std::string sentences = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r\n"
                                  "$GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4D\r\n";
    // The first log begins with a sentence that breaks off. The second begins with a complete one
    // that states *00; the checksum is the XOR of the characters between $ and *, which here gives
    // 46.
    const struct {
        const char* what;
        std::string bytes;
    } logs[] = {
        {"cut", "$GPGGA,1200\r\n" + sentences},
        {"checksum", "$GPGGA,123518,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00\r\n" + sentences},
    };
    // The ways a file reaches a reader. With FileOpenPicked the user names the module; in the
    // others it has to be found from the content.
    enum class Way { Probing, FileOpenAllFiles, FileOpenPicked, Import };
    // Gives 7. Entries count from 1: "all files" is 1, GPX 2, the overlays 3 to 6, the NMEA log 7.
    const int nmeaEntry = 1 + 6;  // "all files", then the modules in their order
    const std::wstring nmea = L"NMEA log(*.log)|*.log|";
    for (const auto& log : logs) {
        for (const Way way : {Way::Probing, Way::FileOpenAllFiles, Way::FileOpenPicked, Way::Import}) {
            SCOPED_TRACE(testing::Message() << log.what << " way " << static_cast<int>(way));
            // Each round needs an empty document. An import adds to the project, so tracks would
            // pile up, and an NMEA module left from the round before could take a file that was
            // not recognised and hide the failure.
            ASSERT_TRUE(doc->OnNewDocument());
            const std::wstring path = Put(std::string(log.what) + ".log", log.bytes);
            // Cleared after the new document and right before the open, so that only messages of
            // the way under test are counted.
            ui.messages.clear();
            switch (way) {
            case Way::Probing:
                EXPECT_TRUE(doc->OpenDocumentFile(path));
                break;
            case Way::FileOpenAllFiles:
            case Way::FileOpenPicked:
                ui.promptAnswers.push_back(PromptAnswer{path, way == Way::FileOpenPicked ? nmeaEntry : 1});
                doc->OnCommand(CmdId::FileOpen);
                break;
            case Way::Import:
                EXPECT_TRUE(doc->ImportFile(path, nullptr));
                break;
            }
            EXPECT_TRUE(ui.messages.empty()) << (ui.messages.empty() ? "" : WideToUtf8(ui.messages[0].text));
            // An import gives the document neither a path nor a module, so both are checked for
            // the opening ways only.
            if (way != Way::Import) {
                EXPECT_EQ(doc->GetPathName(), path);
                ASSERT_NE(doc->GetCurrentFilter(), nullptr);
                EXPECT_EQ(doc->GetCurrentFilter()->GetFileFilter(), nmea);
            }
            ASSERT_EQ(doc->GetProject().tracks.size(), 1u);
            EXPECT_EQ(doc->GetProject().tracks[0]->CountPoints(), 2u);
        }
    }

    // Nothing but damage and satellites at the head.
    const std::wstring noise = Put("noise.log", "$GPGGA,1200\r\n$GPGSV,1,1,00*79\r\n");
    ASSERT_TRUE(doc->OnNewDocument());
    ui.messages.clear();
    // The NMEA module is picked by hand, yet the content still decides: the $GPGSV sentence is
    // whole but holds no position, and the sentence before it is cut.
    ui.promptAnswers.push_back(PromptAnswer{noise, nmeaEntry});
    doc->OnCommand(CmdId::FileOpen);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              noise + L"\n\nError on parsing file.\nThe file is not in the format its name says (NMEA log).");
    EXPECT_EQ(Items(), 0u);
}

TEST_F(DocFileTest, FitFilesAreRecognisedByContentWithTheImportOptions)
{
    std::ifstream in(kvtest::TestDataPath("fit/data/sdk/activity.fit"), std::ios::binary);
    // The extra parentheses around the first iterator are needed. Without them the line would
    // declare a function named bytes and not a string.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Stops here when the test data cannot be read, before an empty file could fail further down
    // for a less clear reason.
    ASSERT_FALSE(bytes.empty());
    // No extension: only the content tells the FIT module.
    const std::wstring fit = Put("watch", bytes);
    ASSERT_TRUE(doc->OpenDocumentFile(fit));
    ASSERT_TRUE(ui.messages.empty());
    // The cast gives null both for a missing module and for one of another type, so this one check
    // covers both.
    ASSERT_NE(dynamic_cast<FilterFIT*>(doc->GetCurrentFilter()), nullptr);
    EXPECT_EQ(doc->GetProject().tracks.size(), 2u);
    EXPECT_TRUE(doc->GetProject().waypoints.empty());

    // A changed option re-creates the modules; the next read uses it.
    AppSettings settings = doc->GetSettings();
    // This is a copy; the change has no effect on reading until ApplySettings hands it to the
    // document.
    settings.FitImportLapToWaypoint = true;
    doc->ApplySettings(settings);
    ASSERT_TRUE(doc->OpenDocumentFile(fit));
    // The same file gave no waypoints before, so these 3 come from the option alone.
    EXPECT_EQ(doc->GetProject().waypoints.size(), 3u);
}

// File/Open starts a new document first, so only a module picked in the
// dialog reads a file that no module recognises.
TEST_F(DocFileTest, FileOpenUsesThePickedModule)
{
    struct Case {
        int entry;
        std::wstring expected;
    };
    // Entry 1 is "all files" and leaves the choice to the content, which no module knows. Entry 2
    // is GPX, which then tries the noise and stops at its first line.
    const Case cases[] = {{1, kNotSupported}, {2, kNoiseParseError}};
    const std::wstring gpx = Put("a.gpx", GpxText("a", 1, 0, 0));
    const std::wstring noise = Put("noise.bin", RandomBytes(3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // Opened anew in each round so that GPX is the current module before the command. The
        // first case shows that File/Open does not fall back on it, unlike a direct
        // OpenDocumentFile.
        ASSERT_TRUE(doc->OpenDocumentFile(gpx));
        ui.messages.clear();
        ui.prompts.clear();
        ui.promptAnswers.push_back(PromptAnswer{noise, c.entry});
        doc->OnCommand(CmdId::FileOpen);

        ASSERT_EQ(ui.prompts.size(), 1u);
        EXPECT_TRUE(ui.prompts[0].open);
        EXPECT_EQ(ui.prompts[0].titleId, 129u);
        EXPECT_EQ(ui.prompts[0].flags, 0x81004u);
        EXPECT_EQ(ui.prompts[0].filter, L"all files(*.*)|*.*|" + kImportLines + L"|");
        // Still 0 in the second round, after entry 1 was chosen in the first: File/Open does not
        // keep the chosen entry, whereas File/Import does.
        EXPECT_EQ(ui.prompts[0].filterIndexIn, 0);
        EXPECT_EQ(ui.prompts[0].folderKey, L"InitialOpenDir");
        EXPECT_EQ(ui.prompts[0].helpId, 0x27004u);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, noise + c.expected);
        // The failed open leaves the document that was open.
        EXPECT_EQ(Items(), 1u);
        EXPECT_EQ(doc->GetPathName(), gpx);
        EXPECT_EQ(ui.waitCursors, 0);
    }
}

// A file that cannot be read never costs the open document: whichever way it
// comes (File/Open with all files or a picked module, Reload of a file that
// broke meanwhile, a dropped or recent file), and whether the user saved the
// changes first or said No to saving them, the document keeps its project,
// title, modified flag, undo history and module.
TEST_F(DocFileTest, FailedOpenKeepsTheOpenDocument)
{
    std::ifstream in(kvtest::TestDataPath("fit/data/sdk/activity.fit"), std::ios::binary);
    const std::string fit((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Makes sure that half of the file is at least 100 bytes. That holds the whole FIT header, so
    // the cut file is still recognised as FIT and fails later, while it is being read.
    ASSERT_GT(fit.size(), 200u);
    const std::wstring truncated = Put("ride.fit", fit.substr(0, fit.size() / 2));
    const std::string saved = GpxText("saved", 0, 1, 0);

    enum class Way { FileOpenAllFiles, FileOpenPicked, Reload, Drop };
    struct Case {
        const char* what;
        Way way;
        bool changed;                // an import made after the file was opened
        MessageResult saveAnswer;    // to "Save changes?" when changed
    };
    const Case cases[] = {
        {"File/Open, all files", Way::FileOpenAllFiles, false, MessageResult::No},
        {"File/Open, all files, changes kept unsaved", Way::FileOpenAllFiles, true, MessageResult::No},
        {"File/Open, all files, changes saved", Way::FileOpenAllFiles, true, MessageResult::Yes},
        {"File/Open, FIT picked", Way::FileOpenPicked, false, MessageResult::No},
        {"File/Open, FIT picked, changes kept unsaved", Way::FileOpenPicked, true, MessageResult::No},
        {"Reload of a file that broke", Way::Reload, false, MessageResult::No},
        {"Reload of a file that broke, changes kept unsaved", Way::Reload, true, MessageResult::No},
        {"dropped file, changes kept unsaved", Way::Drop, true, MessageResult::No},
    };
    // Gives 9: "all files" is 1, and FIT is the eighth module after GPX, four overlays, NMEA and
    // TCX.
    const int fitEntry = 1 + 8; // "all files", then the modules in their order
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written again for each case, because earlier cases change the file: the one that answers
        // Yes saves the imported waypoints into it, and the Reload cases cut it in half.
        const std::wstring route = Put("route.gpx", saved);
        ASSERT_TRUE(doc->OpenDocumentFile(route));
        if (c.changed) {
            ASSERT_TRUE(doc->ImportFile(Put("more.gpx", GpxText("more", 2, 0, 0)), nullptr));
        }
        // State before the failing open, to be compared with the state after it. The module is
        // kept as a pointer, so the later check asks for the very same object and not merely one
        // of the same type.
        Filter* const module = doc->GetCurrentFilter();
        const bool picked = doc->IsFilterPicked();
        const std::size_t items = Items();
        const std::size_t undoSteps = UndoCount();
        ui.messages.clear();
        // Queued only when the document will ask. An answer that no question takes would wait in
        // the queue for a later one.
        if (c.changed)
            ui.answers.push_back(c.saveAnswer);
        // The file that the error message must name. It is the cut FIT file, except for Reload,
        // which fails on the document's own file.
        std::wstring target = truncated;
        switch (c.way) {
        case Way::FileOpenAllFiles:
            ui.promptAnswers.push_back(PromptAnswer{truncated, 1});
            doc->OnCommand(CmdId::FileOpen);
            break;
        case Way::FileOpenPicked:
            ui.promptAnswers.push_back(PromptAnswer{truncated, fitEntry});
            doc->OnCommand(CmdId::FileOpen);
            break;
        case Way::Reload:
            // The file on the disk broke after it was read.
            target = route;
            // Half of the text leaves elements open, so it is no longer well-formed XML.
            Put("route.gpx", saved.substr(0, saved.size() / 2));
            doc->OnCommand(CmdId::FileReload);
            break;
        case Way::Drop:
            EXPECT_FALSE(doc->OpenDocumentFile(truncated));
            break;
        }

        // Only in this case are the changes on the disk before the open fails. The document then
        // stays unmodified although the open itself did not succeed.
        const bool savedFirst = c.changed && c.saveAnswer == MessageResult::Yes;
        const std::size_t questions = c.changed ? 1u : 0u;
        // The question about the changes, if there are any, and then exactly one error.
        ASSERT_EQ(ui.messages.size(), questions + 1u);
        if (c.changed) {
            EXPECT_EQ(ui.messages[0].text, L"Save changes to " + route + L"?");
        }
        // rfind with position 0 can match at the start only, so this is a "starts with" test. The
        // rest of the message depends on the module and on where it stopped.
        EXPECT_EQ(ui.messages.back().text.rfind(target + L"\n\nError on ", 0), 0u)
            << WideToUtf8(ui.messages.back().text);
        EXPECT_EQ(ui.messages.back().caption, L"Korvalinde - Open File");

        EXPECT_EQ(Items(), items);
        EXPECT_EQ(doc->GetProject().routes.size(), 1u);
        EXPECT_EQ(doc->GetPathName(), route);
        EXPECT_EQ(doc->GetTitle(), L"route.gpx");
        EXPECT_EQ(doc->IsModified(), c.changed && !savedFirst);
        EXPECT_EQ(doc->GetFrameTitle(), std::wstring(doc->IsModified() ? L"route.gpx* - " : L"route.gpx - ") +
                                            L"Korvalinde");
        // 1 when the import was made and 0 otherwise. It holds for the case answered with Yes too:
        // saving does not empty the history.
        EXPECT_EQ(UndoCount(), undoSteps);
        EXPECT_EQ(UndoName(), c.changed ? L"Import" : L"<none>");
        EXPECT_EQ(doc->GetCurrentFilter(), module);
        EXPECT_EQ(doc->IsFilterPicked(), picked);
        EXPECT_EQ(ui.waitCursors, 0);
        // Drops what a case did not use up, so that a leftover answer cannot reach a question or a
        // prompt of the next case.
        ui.answers.clear();
        ui.promptAnswers.clear();
        // Without this the next round's OpenDocumentFile would ask about saving, and no answer is
        // queued for that.
        doc->SetModifiedFlag(false);
    }
}

// A missing file has its own text, without the "Error on open file." and the system's reason that
// other failures get.
TEST_F(DocFileTest, MissingFileIsReported)
{
    const std::wstring missing = WFile("missing.gpx");
    EXPECT_FALSE(doc->OpenDocumentFile(missing));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, missing + L"\n\nFile not found.");
}

TEST_F(DocFileTest, OpeningSelectsTheFirstItemAndClearsModified)
{
    struct Case {
        int waypoints, routes, tracks;
        // The waypoint list wins if the file has waypoints, then the first route, then the first
        // track. The first case has all three kinds and must still select the waypoint list.
        MetaItemKind selected; // None: no selection
    };
    const Case cases[] = {
        {2, 2, 1, MetaItemKind::WaypointList},
        {0, 2, 1, MetaItemKind::Route},
        {0, 0, 2, MetaItemKind::Track},
        {0, 0, 0, MetaItemKind::None},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        // The counter gives each case a file of its own, so the path, the title and the recent
        // entry cannot be left over from the case before.
        const std::wstring path = Put("f" + std::to_string(n++) + ".gpx", GpxText("f", c.waypoints, c.routes, c.tracks));
        // Marks the document as changed so that the open has to ask first and the flag has
        // something to clear. The No queued next lets the open go on.
        doc->SetModified();
        ui.answers.push_back(MessageResult::No); // do not save the changes
        view.received.clear();
        ui.recentFiles.clear();

        ASSERT_TRUE(doc->OpenDocumentFile(path));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->GetTitle(), path.substr(path.rfind(L'/') + 1));
        EXPECT_EQ(doc->GetFrameTitle(), doc->GetTitle() + L" - Korvalinde");
        EXPECT_EQ(ui.recentFiles, std::vector<std::wstring>{path});

        const auto all = view.Of(HintCode::All);
        const auto selections = view.Of(HintCode::SelectItem);
        // One "everything changed" hint per open, whatever the file holds; a second would make the
        // views do the same work twice.
        EXPECT_EQ(all.size(), 1u);
        if (c.selected == MetaItemKind::None) {
            EXPECT_TRUE(selections.empty());
            // An empty project has nothing to select. The rest of the loop needs a selection hint,
            // so it is skipped.
            continue;
        }
        ASSERT_EQ(selections.size(), 1u);
        // Taken after the open: the expected item refers to the lists and objects of the project
        // now loaded, not to those it replaced.
        ProjectContent& p = doc->GetProject();
        MetaItem expected;
        if (c.selected == MetaItemKind::WaypointList)
            expected = MetaItem::WaypointList(&p.waypoints);
        else if (c.selected == MetaItemKind::Route)
            expected = MetaItem::OfRoute(p.routes[0]);
        else
            expected = MetaItem::OfTrack(p.tracks[0]);
        EXPECT_TRUE(selections[0].item == expected);
        // Everything changed first, then the selection.
        const std::vector<int> codes = view.Codes();
        EXPECT_EQ(codes.back(), 27);
    }
}

// The undo steps belong to the project that the open replaces, so they have to go with it. The
// import first makes sure that there is a step to forget.
TEST_F(DocFileTest, OpenReplacesTheProjectAndForgetsTheHistory)
{
    ASSERT_TRUE(doc->ImportFile(Put("x.gpx", GpxText("x", 3, 0, 0)), nullptr));
    ASSERT_TRUE(doc->GetCmdProcessor().CanUndo());
    ui.answers.push_back(MessageResult::No);
    ASSERT_TRUE(doc->OpenDocumentFile(Put("y.gpx", GpxText("y", 1, 0, 0))));
    EXPECT_EQ(doc->GetProject().waypoints.size(), 1u);
    // Four characters are compared, enough to tell that the waypoint comes from y.gpx and not from
    // the imported x.gpx.
    EXPECT_EQ(doc->GetProject().waypoints[0]->name.substr(0, 4), L"y-W0");
    EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
    EXPECT_FALSE(doc->GetCmdProcessor().CanRedo());
}

TEST_F(DocFileTest, ReloadReadsTheFileAgainWithItsModule)
{
    const std::wstring path = Put("a.gpx", GpxText("a", 2, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    ASSERT_TRUE(doc->ImportFile(Put("b.gpx", GpxText("b", 3, 0, 0)), nullptr));
    // 2 from the file and 3 imported. After the reload answered with No it must be 2 again, read
    // from the disk.
    ASSERT_EQ(doc->GetProject().waypoints.size(), 5u);

    DocCommandState state;
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::FileReload, state));
    EXPECT_TRUE(state.enabled);
    ui.answers.push_back(MessageResult::No);
    doc->OnCommand(CmdId::FileReload);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, L"Save changes to " + path + L"?");
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->IsFilterPicked());
    // GPX is registered first, so this is the GPX module that also read the file the first time.
    EXPECT_EQ(doc->GetCurrentFilter(), doc->GetFilters().front().get());

    // A new document has no file behind it, so there is nothing to read again and the command is
    // disabled.
    doc->OnNewDocument();
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::FileReload, state));
    EXPECT_FALSE(state.enabled);
}

// --- save -----------------------------------------------------------------------

TEST_F(DocFileTest, SaveWritesInPlaceWithTheReadingModule)
{
    const std::wstring path = Put("a.gpx", GpxText("a", 1, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    ASSERT_TRUE(doc->ImportFile(Put("b.gpx", GpxText("b", 1, 1, 1)), nullptr));
    ASSERT_TRUE(doc->IsModified());

    EXPECT_TRUE(doc->OnFileSave());
    // The path and the module are both known from the open, so Save has nothing to ask.
    EXPECT_TRUE(ui.prompts.empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetFrameTitle(), L"a.gpx - Korvalinde");

    // Read back with a separate module into a separate project, so the check sees what is on the
    // disk and not what the document holds. The counts are those of both files together: 1 + 1
    // waypoints, 1 route and 1 track.
    ProjectContent reread;
    FilterGPX gpx;
    ASSERT_TRUE(gpx.Import(path.c_str(), &reread));
    EXPECT_EQ(reread.waypoints.size(), 2u);
    EXPECT_EQ(reread.routes.size(), 1u);
    EXPECT_EQ(reread.tracks.size(), 1u);
}

TEST_F(DocFileTest, FailedSaveLeavesTheSavedFileByteIdentical)
{
    const std::wstring path = Put("saved.gpx", GpxText("s", 1, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    const std::string before = kvtest::ReadFileBytes(File("saved.gpx"));
    // 3000 waypoints cannot fit into the 20000 bytes allowed below, which would leave less than 7
    // bytes for each. The write therefore fails on the way, after the new file was begun.
    ASSERT_TRUE(doc->ImportFile(Put("big.gpx", GpxText("big", 3000, 0, 0)), nullptr));
    // Removed so that saved.gpx is the only entry in the folder. The count of 1 below then also
    // catches a temporary file left behind.
    std::filesystem::remove(File("big.gpx"));

    bool saved;
    {
        FileSizeLimit limit(20000);
        saved = doc->OnFileSave();
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(kvtest::ReadFileBytes(File("saved.gpx")), before);
    EXPECT_EQ(CountEntries(m_dir), 1u) << "a temporary file was left behind";
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, path + L"\n\nError on writing file.\n" + TooLarge());
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Save File");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetFrameTitle(), L"saved.gpx* - Korvalinde");

    // Without the limit the same save succeeds.
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_NE(kvtest::ReadFileBytes(File("saved.gpx")), before);
}

// A waypoint off the globe (one a damaged map's search hit could once make)
// would make the saved project one its reader refuses: Save names it and
// keeps the saved file as it was, Save As leaves no file; once the point is
// back on the globe the project saves and opens again.
TEST_F(DocFileTest, SaveNamesAWaypointOffTheGlobeAndWritesNoFile)
{
    const std::wstring path = Put("saved.gpx", GpxText("s", 1, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    const std::string before = kvtest::ReadFileBytes(File("saved.gpx"));
    Wpts hit;
    auto point = std::make_unique<Waypoint>();
    point->name = std::wstring(L"Testland ,5611 CA Testdorf (Nordkreis)");
    point->lat = -91872.19;
    point->lon = -153590.39;
    hit.Append(std::move(point));
    // This reference into the project is used up to the last save. After the final
    // OpenDocumentFile the waypoints are fetched from the document again.
    Wpts& waypoints = doc->GetProject().waypoints;
    // The -1 puts the point at the end, after the one from the file. That is why the message calls
    // it Waypoint 2, counted from 1, and why waypoints[1] is the one put right later.
    ASSERT_TRUE(doc->InsertItems(MetaItem::WaypointList(&waypoints), MetaItem::WaypointList(&hit), -1));
    const std::wstring named = L"\n\nError on writing file.\nWaypoint 2 \"Testland ,5611 CA Testdorf (Nordkreis)\" "
                               L"lies off the globe (latitude -91872.19, longitude -153590.39).";

    EXPECT_FALSE(doc->OnFileSave());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, path + named);
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Save File");
    EXPECT_EQ(kvtest::ReadFileBytes(File("saved.gpx")), before);
    EXPECT_TRUE(doc->IsModified());

    ui.messages.clear();
    // The save dialog has no "all files" line, so entry 1 is the GPX module.
    ui.promptAnswers.push_back(PromptAnswer{WFile("new.gpx"), 1});
    EXPECT_FALSE(doc->OnFileSaveAs());
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, WFile("new.gpx") + named);
    EXPECT_EQ(CountEntries(m_dir), 1u) << "a file was left beside the saved one";
    // A Save As that failed must not move the document to the new path; the next Save still goes
    // to the old file.
    EXPECT_EQ(doc->GetPathName(), path);

    waypoints[1]->lat = 47.8;
    waypoints[1]->lon = 9.6;
    EXPECT_TRUE(doc->OnFileSave());
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    ASSERT_EQ(doc->GetProject().waypoints.size(), 2u);
    EXPECT_EQ(doc->GetProject().waypoints[1]->lat, 47.8);
}

// Every module that writes refuses a track point off the globe, which its
// reader would refuse, with the whole file or alone: Save names the point
// and leaves the saved file as it was, Export leaves no file.
TEST_F(DocFileTest, EveryWriterNamesATrackPointOffTheGlobe)
{
    ASSERT_TRUE(doc->ImportFile(Put("t.gpx", GpxText("t", 1, 1, 1)), nullptr));
    std::filesystem::remove(File("t.gpx"));
    // First track, first segment, second point. The message counts from 1 and so says "Point 2 of
    // segment 1 of track 1". The reference stays usable through the loop because nothing in it
    // opens or imports a file.
    Waypoint& point = *(*(*doc->GetProject().tracks[0])[0])[1];
    const std::wstring named = L"\n\nError on writing file.\nPoint 2 of segment 1 of track 1 \"t-T0\" lies off the "
                               L"globe (latitude 47.2, longitude 180.5).";
    const int writers = 6; // GPX, four overlays, NMEA log
    for (int entry = 1; entry <= writers; ++entry) {
        SCOPED_TRACE(testing::Message() << "entry " << entry);
        const std::string saved = "saved" + std::to_string(entry) + ".dat";
        // Put back on the globe first, so that Save As succeeds and leaves a good file of this
        // module's format. The longitude then goes to 180.5, just past the limit of 180, and Save
        // meets the same module with a point it must refuse.
        point.lon = 8.2;
        ui.promptAnswers.push_back(PromptAnswer{WFile(saved), entry});
        ASSERT_TRUE(doc->OnFileSaveAs());
        const std::string before = kvtest::ReadFileBytes(File(saved));
        point.lon = 180.5;

        ui.messages.clear();
        EXPECT_FALSE(doc->OnFileSave());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, WFile(saved) + named);
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Save File");
        EXPECT_EQ(kvtest::ReadFileBytes(File(saved)), before);

        ui.messages.clear();
        ui.promptAnswers.push_back(PromptAnswer{WFile("export.dat"), entry});
        doc->OnFileExport();
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, WFile("export.dat") + named);
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Export");
        // Each round adds one saved file, so after round 3, for example, there are 3. One more
        // would be an export or a temporary file left behind.
        EXPECT_EQ(CountEntries(m_dir), static_cast<std::size_t>(entry)) << "only the saved files";
    }
}

// A failed Save As must not remove the file the user chose, which may be one
// of the user's files that existed before.
TEST_F(DocFileTest, FailedSaveAsKeepsTheChosenFile)
{
    const std::string theirs = "their own file\n";
    const std::wstring existing = Put("theirs.gpx", theirs);
    Put("blocker", "a file, not a folder");
    ASSERT_TRUE(doc->ImportFile(Put("big.gpx", GpxText("big", 3000, 0, 0)), nullptr));
    std::filesystem::remove(File("big.gpx"));

    struct Case {
        std::wstring target;
        std::wstring error;
        bool limited;
    };
    // Two points of failure: the first target can be begun but not finished under the size limit,
    // the second cannot even be created because its folder is a file.
    const Case cases[] = {
        {existing, L"Error on writing file.\n" + TooLarge(), true},
        {WFile("blocker/new.gpx"), L"Error on open file.\n" + NotAFolder(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.target));
        ui.messages.clear();
        ui.promptAnswers.push_back(PromptAnswer{c.target, 1});
        bool saved;
        {
            // A pointer, so that the limit can be set for one case only and still ends with the
            // block, before the checks run.
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limited)
                limit = std::make_unique<FileSizeLimit>(20000);
            saved = doc->OnFileSaveAs();
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(kvtest::ReadFileBytes(File("theirs.gpx")), theirs);
        // The user's own file and the blocker. Nothing may be added by the failed save.
        EXPECT_EQ(CountEntries(m_dir), 2u);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.target + L"\n\n" + c.error);
        // The document was never saved, so it must still have no path and its first title, as if
        // the prompt had been cancelled.
        EXPECT_TRUE(doc->GetPathName().empty());
        EXPECT_EQ(doc->GetTitle(), L"Project");
        EXPECT_TRUE(doc->IsModified());
    }
}

// The atomic save writes a new file into the folder and renames it over the
// old one: a writable file in a read-only folder cannot be saved in place.
// File/Save says why, and then asks for a path as Save As does; so does the
// save that closing the window asks for. (Root passes permission bits: the
// test lowers its capabilities meanwhile.)
TEST_F(DocFileTest, SaveInAReadOnlyFolderSaysWhyAndOffersSaveAs)
{
    std::filesystem::create_directory(File("locked"));
    const std::wstring path = Put("locked/a.gpx", GpxText("a", 1, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    ASSERT_TRUE(doc->ImportFile(Put("b.gpx", GpxText("b", 1, 0, 0)), nullptr));
    const std::string before = kvtest::ReadFileBytes(File("locked/a.gpx"));
    // Mode 0555 still lets the folder be entered and its files read, but no entry can be created
    // or renamed in it. The file itself stays writable, so only the folder stands in the way.
    ASSERT_EQ(::chmod(File("locked").c_str(), 0555), 0);
    // Declared outside the block, since the result is checked after the capabilities are back. The
    // folder's mode is also restored before the first check, so that a failing assertion does not
    // leave a locked folder to clean up.
    bool saved;
    {
        WithoutPermissionOverride asUser;
        saved = doc->OnFileSave(); // the prompt is cancelled
    }
    ::chmod(File("locked").c_str(), 0755);
    EXPECT_FALSE(saved);
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_FALSE(ui.prompts[0].open);
    EXPECT_EQ(ui.prompts[0].titleId, 130u);
    // The new file could not be created at all, so the error is the one for opening and not the
    // one for writing.
    const std::wstring why = path + L"\n\nError on open file.\n" + Denied();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, why);
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Save File");
    EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(kvtest::ReadFileBytes(File("locked/a.gpx")), before);
    EXPECT_EQ(CountEntries(File("locked")), 1u);
    EXPECT_TRUE(doc->IsModified());

    // Closing the window: Yes to "Save changes?" meets the same folder.
    ui.messages.clear();
    ui.answers.push_back(MessageResult::Yes);
    bool closed;
    {
        // The chmod calls in this block work with the lowered capabilities too, because the owner
        // of a folder may change its mode.
        WithoutPermissionOverride asUser;
        ::chmod(File("locked").c_str(), 0555);
        // Yes to saving is not enough to close: the save fails and the prompt after it is
        // cancelled, so the changes exist nowhere but in the window, which must stay.
        closed = doc->CanCloseFrame(); // the prompt is cancelled
        ::chmod(File("locked").c_str(), 0755);
    }
    EXPECT_FALSE(closed);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, L"Save changes to " + path + L"?");
    EXPECT_EQ(ui.messages[1].text, why);
    // The prompts were not cleared in between, so this is one for File/Save and one for closing.
    EXPECT_EQ(ui.prompts.size(), 2u);
    EXPECT_EQ(kvtest::ReadFileBytes(File("locked/a.gpx")), before);
    EXPECT_TRUE(doc->IsModified());

    // Saved elsewhere, the document takes the new path.
    ui.promptAnswers.push_back(PromptAnswer{WFile("copy.gpx"), 1});
    {
        WithoutPermissionOverride asUser;
        ::chmod(File("locked").c_str(), 0555);
        // The save in place fails once more, and this time the prompt is answered with a path in
        // the folder above, which is writable. Save then counts as successful.
        saved = doc->OnFileSave();
        ::chmod(File("locked").c_str(), 0755);
    }
    EXPECT_TRUE(saved);
    EXPECT_EQ(doc->GetPathName(), WFile("copy.gpx"));
    EXPECT_FALSE(doc->IsModified());
}

// The document's file replaced by a folder or a pipe of the same name:
// Save fails as writing there fails, with one message naming the cause and
// no Save As prompt after it; the document stays modified and what took the
// file's place is left alone. So does the save that closing asks for.
TEST_F(DocFileTest, SaveWhereAFolderOrPipeTookTheFilesPlaceSaysWhyOnce)
{
    struct Case {
        const char* name;
        // Puts something else at the path. It returns void because ASSERT_EQ in the pipe's case
        // needs that; a failure there leaves the lambda only, not the test.
        std::function<void(const std::string&)> make;
        // The errno whose text must end the message: EISDIR for the folder, EINVAL for the pipe.
        int reason;
    };
    const Case cases[] = {
        {"folder", [](const std::string& at) { std::filesystem::create_directory(at); }, EISDIR},
        {"pipe", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = std::string(c.name) + ".gpx";
        const std::wstring path = Put(name, GpxText("a", 1, 0, 0));
        ASSERT_TRUE(doc->OnNewDocument());
        ASSERT_TRUE(doc->OpenDocumentFile(path));
        ASSERT_TRUE(doc->ImportFile(Put("b.gpx", GpxText("b", 1, 0, 0)), nullptr));
        // Done after the open and the import: the document has to have read a regular file first,
        // and finds something else there only when it saves.
        std::filesystem::remove(File(name));
        c.make(File(name));
        ui.messages.clear();
        ui.prompts.clear();

        EXPECT_FALSE(doc->OnFileSave());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, path + L"\n\nError on open file.\n" + SystemErrorReason(c.reason));
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Save File");
        // Differs from the read-only folder, where Save does go on to ask for a path.
        EXPECT_TRUE(ui.prompts.empty()) << "a second box after the message";
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), path);
        // This matters most for the pipe. Renaming a new file over a pipe would work and put a
        // regular file in its place, so the save has to notice the pipe before it gets that far.
        EXPECT_FALSE(std::filesystem::is_regular_file(File(name)));

        // Closing the window: Yes to "Save changes?", the same one message,
        // and the window stays.
        ui.messages.clear();
        ui.answers.push_back(MessageResult::Yes);
        EXPECT_FALSE(doc->CanCloseFrame());
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, L"Save changes to " + path + L"?");
        EXPECT_EQ(ui.messages[1].text, path + L"\n\nError on open file.\n" + SystemErrorReason(c.reason));
        EXPECT_TRUE(ui.prompts.empty());
        EXPECT_TRUE(doc->IsModified());
    }
}

// Only regular files are read. A pipe would block the reader (and the
// program, at its start) for ever, a device may never end: both are refused
// with the box a folder gets, whether opened, imported or picked in the
// import dialog, and the document stays as it was.
TEST_F(DocFileTest, OnlyRegularFilesAreOpenedOrImported)
{
    std::filesystem::create_directory(File("folder"));
    ASSERT_EQ(::mkfifo(File("pipe.gpx").c_str(), 0600), 0);
    // The two links show that the target decides and not the link: one leads to the pipe, the
    // other to a device that delivers bytes without end.
    std::filesystem::create_symlink(File("pipe.gpx"), File("to-pipe.gpx"));
    std::filesystem::create_symlink("/dev/zero", File("zero.gpx"));
    const std::string names[] = {"folder", "pipe.gpx", "to-pipe.gpx", "zero.gpx"};
    const std::wstring gpx = Put("a.gpx", GpxText("a", 2, 1, 0));
    // Both states are needed. With a GPX open there is a current module that takes files nobody
    // recognises, and such a file must be refused before that module starts to read it.
    for (const bool withModule : {false, true}) {
        ASSERT_TRUE(doc->OnNewDocument());
        if (withModule) {
            ASSERT_TRUE(doc->OpenDocumentFile(gpx));
        }
        for (const std::string& name : names) {
            SCOPED_TRACE(name + (withModule ? " after a GPX" : " in a fresh document"));
            const std::wstring path = WFile(name);
            const std::wstring expected = path + L"\n\nError on open file.";
            ui.messages.clear();
            EXPECT_FALSE(doc->OpenDocumentFile(path));
            EXPECT_FALSE(doc->ImportFile(path, nullptr));
            // A module picked by hand must not lead around the check either. Entry 2 is GPX, after
            // "all files".
            ui.promptAnswers.push_back(PromptAnswer{path, 2}); // the GPX entry picked
            doc->OnCommand(CmdId::FileImport);
            ASSERT_EQ(ui.messages.size(), 3u);
            EXPECT_EQ(ui.messages[0].text, expected);
            EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Open File");
            EXPECT_EQ(ui.messages[1].text, expected);
            EXPECT_EQ(ui.messages[1].caption, L"Korvalinde - Import");
            EXPECT_EQ(ui.messages[2].text, expected);
            EXPECT_EQ(doc->GetPathName(), withModule ? gpx : std::wstring());
            // 2 waypoints and 1 route from a.gpx, or nothing in the fresh document.
            EXPECT_EQ(Items(), withModule ? 3u : 0u);
            // A failed import must not leave an empty step in the history.
            EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
        }
    }
}

TEST_F(DocFileTest, SaveWithoutModuleAsksForModuleAndPath)
{
    ASSERT_TRUE(doc->ImportFile(Put("a.gpx", GpxText("a", 1, 0, 0)), nullptr));
    // An import brings in items but not the module that read them, so the document still does not
    // know how or where to save.
    ASSERT_EQ(doc->GetCurrentFilter(), nullptr);

    doc->OnCommand(CmdId::FileSave); // cancelled
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_FALSE(ui.prompts[0].open);
    EXPECT_EQ(ui.prompts[0].titleId, 130u);
    EXPECT_EQ(ui.prompts[0].flags, 0x80806u);
    // Only the modules that write are offered, and "all files" is missing because the entry has to
    // name the format.
    EXPECT_EQ(ui.prompts[0].filter, kExportLines + L"|");
    EXPECT_EQ(ui.prompts[0].filterIndexIn, 0);
    EXPECT_EQ(ui.prompts[0].folderKey, L"InitialSaveDir");
    EXPECT_EQ(ui.prompts[0].helpId, 0x27005u);
    EXPECT_TRUE(doc->IsModified());

    const std::wstring target = WFile("new.gpx");
    ui.promptAnswers.push_back(PromptAnswer{target, 1});
    EXPECT_TRUE(doc->OnFileSave());
    EXPECT_EQ(doc->GetPathName(), target);
    EXPECT_EQ(doc->GetTitle(), L"new.gpx");
    // Entry 1 was picked and GPX is registered first. From now on it is the document's module, and
    // later saves use it.
    EXPECT_EQ(doc->GetCurrentFilter(), doc->GetFilters().front().get());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ui.recentFiles.back(), target);

    // The next Save writes in place; Save As preselects the module.
    EXPECT_TRUE(doc->OnFileSave());
    // Still the two prompts from before: this save asked for nothing.
    EXPECT_EQ(ui.prompts.size(), 2u);
    EXPECT_FALSE(doc->OnFileSaveAs());
    ASSERT_EQ(ui.prompts.size(), 3u);
    // The current module's place in the list, counted from 1. It was 0 in the first prompt, when
    // the document had no module.
    EXPECT_EQ(ui.prompts[2].filterIndexIn, 1);
    EXPECT_EQ(ui.waitCursors, 0);
}

// --- import ------------------------------------------------------------------------

TEST_F(DocFileTest, ImportFileIsOneUndoStep)
{
    ASSERT_TRUE(doc->OpenDocumentFile(Put("a.gpx", GpxText("a", 1, 0, 0))));
    // With nullptr no module is given, so the importer finds it from the content.
    EXPECT_TRUE(doc->ImportFile(Put("b.gpx", GpxText("b", 2, 1, 1)), nullptr));
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoName(), L"Import");
    EXPECT_EQ(doc->GetProject().waypoints.size(), 3u);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetProject().name, L"a") << "the imported name is not used";

    doc->OnCommand(CmdId::EditUndo);
    EXPECT_EQ(Items(), 1u);
    EXPECT_TRUE(doc->IsModified()) << "undoing does not clear the modified flag";
    doc->OnCommand(CmdId::EditRedo);
    // The redo brings back the whole import: 1 waypoint from a.gpx plus 2 waypoints, 1 route and 1
    // track make 5.
    EXPECT_EQ(Items(), 5u);
}

TEST_F(DocFileTest, ImportFailuresAreReported)
{
    struct Case {
        std::wstring path;
        std::wstring error;
    };
    // Three stages of failure: there is no file, no module knows the content, or a module knows it
    // but stops at a latitude that is not a number.
    const Case cases[] = {
        {WFile("missing.gpx"), L"File not found."},
        {Put("noise.bin", RandomBytes(4)), L"The selected file type is not yet supported."},
        {Put("bad.gpx", "<gpx xmlns=\"http://www.topografix.com/GPX/1/1\" version=\"1.1\"><wpt lat=\"x\"/></gpx>"),
         L"Error on parsing file.\nReading stopped at line 1."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.path));
        ui.messages.clear();
        EXPECT_FALSE(doc->ImportFile(c.path, nullptr));
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.path + L"\n\n" + c.error);
        EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Import");
        EXPECT_EQ(Items(), 0u);
        EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
    }
}

TEST_F(DocFileTest, FileImportRemembersTheChosenEntry)
{
    const std::wstring path = Put("a.gpx", GpxText("a", 1, 0, 0));
    ui.promptAnswers.push_back(PromptAnswer{path, 2});
    doc->OnCommand(CmdId::FileImport);
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_EQ(ui.prompts[0].titleId, 139u);
    EXPECT_EQ(ui.prompts[0].folderKey, L"FileImportDir");
    EXPECT_EQ(ui.prompts[0].filter, L"all files(*.*)|*.*|" + kImportLines + L"|");
    // The entry is kept as the dialog counts it, with "all files" as 1, so it can be passed back
    // unchanged as the preselected entry.
    EXPECT_EQ(doc->GetSettings().FileImportFilterIndex, 2);
    EXPECT_EQ(Items(), 1u);
    EXPECT_EQ(UndoName(), L"Import");

    doc->OnCommand(CmdId::FileImport); // cancelled: the entry stays
    EXPECT_EQ(ui.prompts.back().filterIndexIn, 2);
    EXPECT_EQ(doc->GetSettings().FileImportFilterIndex, 2);
}

class DocImportPathsTest : public DocTest {
protected:
    // A folder "in" with good GPX files and broken files; returns the broken paths.
    std::vector<std::wstring> MakeFolder(int good, int broken)
    {
        // Each good file brings 1 waypoint and 1 route, so it counts as 2 items.
        for (int i = 0; i < good; ++i)
            Put("in/good" + std::to_string(i) + ".gpx", GpxText("g" + std::to_string(i), 1, 1, 0));
        std::vector<std::wstring> brokenPaths;
        for (int i = 0; i < broken; ++i) {
            // Takes turns between two kinds of failure: with an even number noise that no module
            // knows, with an odd one a GPX file whose XML breaks off. With 2 broken files there is
            // one of each.
            brokenPaths.push_back(i % 2 == 0 ? Put("in/noise" + std::to_string(i) + ".bin", RandomBytes(10 + i))
                                             : Put("in/bad" + std::to_string(i) + ".gpx", "<gpx><oops"));
        }
        return brokenPaths;
    }
};

TEST_F(DocImportPathsTest, FolderWithBrokenFilesImportsAsOneStep)
{
    ASSERT_TRUE(doc->OpenDocumentFile(Put("base.gpx", GpxText("base", 1, 0, 0))));
    const std::vector<std::wstring> broken = MakeFolder(3, 2);

    // The second argument lets the import go down into folders. With false, a folder given here
    // brings in nothing.
    EXPECT_TRUE(doc->ImportPaths({WFile("in")}, true));
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoName(), L"Import");
    // 1 from base.gpx and 1 from each of the 3 good files. The two broken files do not stop the
    // others.
    EXPECT_EQ(doc->GetProject().waypoints.size(), 4u);
    EXPECT_EQ(doc->GetProject().routes.size(), 3u);
    EXPECT_EQ(ui.progressWindowsOpened, 1);
    EXPECT_EQ(ui.progressWindowsOpen, 0);
    EXPECT_EQ(ui.progressCaption, L"Import");
    ASSERT_FALSE(ui.progressTexts.empty());
    // The count starts from what was given, one path, before the files inside the folder are
    // known.
    EXPECT_EQ(ui.progressTexts[0], WFile("in") + L"\n0 of 1, invalid: 0");
    EXPECT_EQ(ui.progressTexts.size(), 6u) << "the folder and its five files";

    // Two failures from one given path: the summary is shown with OK alone.
    ASSERT_EQ(ui.messages.size(), 1u);
    const kvtest::ShownMessage& summary = ui.messages[0];
    EXPECT_EQ(summary.caption, L"Korvalinde - Import");
    EXPECT_EQ(summary.buttons, MessageButtons::Ok);
    EXPECT_EQ(summary.text.rfind(L"One or more files cannot be processed:\n", 0), 0u);
    // Looks for whole lines, with indent and newline, and does not ask for an order among them.
    for (const std::wstring& path : broken)
        EXPECT_NE(summary.text.find(L"  " + path + L"\n"), std::wstring::npos) << WideToUtf8(path);
    EXPECT_EQ(summary.text.find(L"Continue anyway?"), std::wstring::npos);
    EXPECT_EQ(summary.text.find(L"good"), std::wstring::npos);

    // One undo takes the whole import back.
    doc->OnEditUndo();
    EXPECT_EQ(Items(), 1u);
}

TEST_F(DocImportPathsTest, SummaryListsTwelveFailures)
{
    const std::vector<std::wstring> broken = MakeFolder(1, 14);
    EXPECT_TRUE(doc->ImportPaths({WFile("in")}, true));
    EXPECT_EQ(Items(), 2u);
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::wstring& text = ui.messages[0].text;
    std::size_t listed = 0;
    for (const std::wstring& path : broken)
        listed += text.find(L"  " + path + L"\n") != std::wstring::npos ? 1 : 0;
    // Counts how many of the 14 broken files are named without fixing which ones.
    EXPECT_EQ(listed, 12u);
    EXPECT_EQ(text.substr(text.size() - 6), L"  ...\n");
    // One for the heading, 12 for the listed files and one for the dots.
    EXPECT_EQ(std::count(text.begin(), text.end(), L'\n'), 14);
}

// A folder of photos, one of them with an EXIF directory that claims more
// entries than its segment holds (the image library's own EXIF walk read
// past the segment and took the program down): the others come in as one
// step, and the summary names the damaged one alone.
TEST_F(DocImportPathsTest, FolderWithADamagedPhotoImportsTheOthers)
{
    // Reads a test photo as bytes, so that copies can be put into one folder under names of their
    // own.
    const auto photo = [](const char* name) {
        std::ifstream in(kvtest::TestDataPath(std::string("filters/photo/data/") + name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Put("in/a.jpg", photo("full.jpg"));
    Put("in/b.jpg", photo("notime.jpg"));
    Put("in/c.jpg", photo("nodate.jpg"));
    const std::wstring damaged = Put("in/damaged.jpg", photo("ifd0entries.jpg"));
    // The damaged photo is as long as the full one, so its fault lies in the content and not in a
    // file cut short.
    ASSERT_EQ(photo("ifd0entries.jpg").size(), photo("full.jpg").size());

    EXPECT_TRUE(doc->ImportPaths({WFile("in")}, true));
    EXPECT_EQ(UndoCount(), 1u);
    EXPECT_EQ(doc->GetProject().waypoints.size(), 3u);
    ASSERT_EQ(ui.messages.size(), 1u);
    // Compared as a whole: one name, no other photo and no question at the end.
    EXPECT_EQ(ui.messages[0].text, L"One or more files cannot be processed:\n  " + damaged + L"\n");

    // Imported alone, it is refused with the file's name and the cause.
    ui.messages.clear();
    EXPECT_FALSE(doc->ImportFile(damaged, nullptr));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, damaged + L"\n\nError on parsing file.");
    EXPECT_EQ(doc->GetProject().waypoints.size(), 3u);
}

// Tests the limit of the list on the text alone, without a document: 12 failures are listed in
// full, and from the 13th on a line of dots takes their place.
TEST(ImportFailureText, TheThirteenthFailureIsOnlyDots)
{
    struct Case {
        std::size_t failures;
        bool dots;
    };
    for (const Case& c : {Case{1, false}, Case{12, false}, Case{13, true}}) {
        std::vector<std::wstring> failures;
        for (std::size_t i = 0; i < c.failures; ++i)
            failures.push_back(L"/f" + std::to_wstring(i));
        const std::wstring text = ComposeImportFailureText(failures);
        // Names count from 0, so "/f12" is the thirteenth and must not appear in any of the three
        // cases.
        EXPECT_EQ(text.find(L"  /f12\n"), std::wstring::npos);
        EXPECT_EQ(text.find(L"  ...\n") != std::wstring::npos, c.dots) << c.failures;
        // The last name that must be listed: /f0 for 1 failure, /f11 for 12 and for 13. The
        // newline in the search keeps "/f1" from matching "/f10".
        EXPECT_NE(text.find(L"  /f" + std::to_wstring(std::min<std::size_t>(c.failures, 12) - 1) + L"\n"),
                  std::wstring::npos);
    }
}

TEST_F(DocImportPathsTest, FolderWithLinkToItsParentFinishes)
{
    MakeFolder(2, 0);
    // One link leads to the folder above, which holds "in" again, the other to "in" itself.
    // Following either without end would never finish, and following it even once could import the
    // files twice. The 2 waypoints show that each file came in once.
    std::filesystem::create_directory_symlink("..", File("in/up"));
    std::filesystem::create_directory_symlink(".", File("in/self"));
    EXPECT_TRUE(doc->ImportPaths({WFile("in")}, true));
    EXPECT_EQ(doc->GetProject().waypoints.size(), 2u);
    // The links are not files that failed, so they must not appear in a summary either.
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(DocImportPathsTest, SomeFailuresAskWhetherToContinue)
{
    const std::vector<std::wstring> paths = {Put("a.gpx", GpxText("a", 1, 0, 0)), Put("b.gpx", GpxText("b", 1, 0, 0)),
                                             Put("c.bin", RandomBytes(5)), WFile("gone.gpx")};
    struct Case {
        MessageResult answer;
        std::size_t items;
    };
    // Cancel comes first on purpose: it must leave the project empty, which could not be seen
    // after the other case had put its 2 items in.
    for (const Case& c : {Case{MessageResult::Cancel, 0}, Case{MessageResult::Ok, 2}}) {
        ui.messages.clear();
        ui.answers.push_back(c.answer);
        doc->ImportPaths(paths, true);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MessageButtons::OkCancel);
        EXPECT_EQ(ui.messages[0].icon, MessageIcon::Warning);
        // The failures are named in the order in which the paths were given, and the missing file
        // is listed like the unreadable one, without a reason.
        EXPECT_EQ(ui.messages[0].text, L"One or more files cannot be processed:\n  " + paths[2] + L"\n  " +
                                           paths[3] + L"\n\nContinue anyway?");
        EXPECT_EQ(Items(), c.items);
        EXPECT_EQ(UndoCount(), c.items == 0 ? 0u : 1u);
    }
}

// A dropped pipe is not read (reading it would wait for a writer forever).
TEST_F(DocImportPathsTest, PipeIsAFailureNotAWait)
{
    const std::wstring good = Put("a.gpx", GpxText("a", 1, 0, 0));
    ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0600), 0);
    // One of two given paths fails, so the box asks whether to continue, and OK lets the good file
    // in.
    ui.answers.push_back(MessageResult::Ok);
    EXPECT_TRUE(doc->ImportPaths({good, WFile("pipe")}, true));
    EXPECT_EQ(Items(), 1u);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find(L"  " + WFile("pipe") + L"\n"), std::wstring::npos);
}

TEST_F(DocImportPathsTest, CancelOrNoDescentImportsNothing)
{
    MakeFolder(3, 2);
    // Cancels while the folder is still being worked through. Files already read by then must be
    // dropped too, so that the project holds the whole import or nothing of it.
    ui.cancelAfterPumps = 2;
    // Returns true although nothing was imported. Of the three calls in this test only the one
    // with an empty list returns false.
    EXPECT_TRUE(doc->ImportPaths({WFile("in")}, true));
    EXPECT_EQ(Items(), 0u);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_FALSE(doc->GetCmdProcessor().CanUndo());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ui.progressWindowsOpen, 0);

    ui.cancelAfterPumps = -1;
    EXPECT_TRUE(doc->ImportPaths({WFile("in")}, false));
    EXPECT_EQ(Items(), 0u);
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_FALSE(doc->ImportPaths({}, true));
    // One window for each of the two calls with a path; the call with the empty list opened none.
    EXPECT_EQ(ui.progressWindowsOpened, 2);
}

// --- export -----------------------------------------------------------------------

TEST_F(DocFileTest, ExportChangesNothingInTheDocument)
{
    const std::wstring path = Put("a.gpx", GpxText("a", 2, 0, 0));
    ASSERT_TRUE(doc->OpenDocumentFile(path));
    ASSERT_TRUE(doc->ImportFile(Put("b.gpx", GpxText("b", 1, 0, 0)), nullptr));
    // The list has six writing modules, so 7 names none of them.
    doc->GetSettingsForUpdate().FileExportFilterIndex = 7; // beyond the list: back to 1

    const std::wstring target = WFile("out.gpx");
    // The answer names no entry of its own. That the file can be read back as GPX below shows that
    // the preselected entry 1 wrote it.
    ui.promptAnswers.push_back(PromptAnswer{target, -1});
    doc->OnCommand(CmdId::FileExport);
    ASSERT_EQ(ui.prompts.size(), 1u);
    EXPECT_FALSE(ui.prompts[0].open);
    EXPECT_EQ(ui.prompts[0].titleId, 138u);
    EXPECT_EQ(ui.prompts[0].filterIndexIn, 1);
    EXPECT_EQ(ui.prompts[0].folderKey, L"FileExportDir");
    EXPECT_TRUE(ui.messages.empty());

    ProjectContent written;
    FilterGPX gpx;
    ASSERT_TRUE(gpx.Import(target.c_str(), &written));
    EXPECT_EQ(written.waypoints.size(), 3u);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_EQ(doc->GetTitle(), L"a.gpx");
    // An export is not a save: the changes are still missing from the document's own file.
    EXPECT_TRUE(doc->IsModified());

    // A failing export is reported with its own caption.
    Put("blocker", "a file");
    ui.promptAnswers.push_back(PromptAnswer{WFile("blocker/out.gpx"), 1});
    doc->OnFileExport();
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, L"Korvalinde - Export");
    EXPECT_EQ(ui.messages[0].text, WFile("blocker/out.gpx") + L"\n\nError on open file.\n" + NotAFolder());
}

// Every module that writes says why its file could not be written, whether
// it cannot be created (its folder is a file) or fails on the way (the file
// may not grow); Save As and Export alike, and nothing is left behind.
TEST_F(DocFileTest, EveryFailedWriteSaysWhy)
{
    // Large enough that each writer runs into the 2000 bytes allowed below, which is less than one
    // byte for each waypoint.
    ASSERT_TRUE(doc->ImportFile(Put("big.gpx", GpxText("big", 3000, 0, 300)), nullptr));
    std::filesystem::remove(File("big.gpx"));
    Put("blocker", "a file, not a folder");
    const std::size_t writers = 6; // GPX, four overlays, NMEA log
    // 6 modules, 2 commands and 2 kinds of failure make 24 runs. The save and export dialogs have
    // no "all files" line, so the entries start with the GPX module at 1.
    for (int entry = 1; entry <= static_cast<int>(writers); ++entry) {
        for (const bool saveAs : {true, false}) {
            for (const bool limited : {false, true}) {
                SCOPED_TRACE(testing::Message() << "entry " << entry << (saveAs ? " Save As" : " Export")
                                                << (limited ? ", file may not grow" : ", folder is a file"));
                ui.messages.clear();
                const std::wstring target = limited ? WFile("out.dat") : WFile("blocker/out.dat");
                ui.promptAnswers.push_back(PromptAnswer{target, entry});
                {
                    // Set only for the runs in which the file may not grow, and gone at the end of
                    // the block, before the checks.
                    std::unique_ptr<FileSizeLimit> limit;
                    if (limited)
                        limit = std::make_unique<FileSizeLimit>(2000);
                    if (saveAs) {
                        EXPECT_FALSE(doc->OnFileSaveAs());
                    } else {
                        // Success or failure of an export is read from the messages; its return
                        // value is not looked at here.
                        doc->OnFileExport();
                    }
                }
                ASSERT_EQ(ui.messages.size(), 1u);
                EXPECT_EQ(ui.messages[0].text,
                          target + (limited ? L"\n\nError on writing file.\n" + TooLarge()
                                            : L"\n\nError on open file.\n" + NotAFolder()));
                EXPECT_EQ(ui.messages[0].caption, saveAs ? L"Korvalinde - Save File" : L"Korvalinde - Export");
                // Covers both ways to fail: nothing was created below the blocker, and a file
                // begun under the limit was removed again, together with any temporary one.
                EXPECT_EQ(CountEntries(m_dir), 1u) << "only the blocker";
                EXPECT_TRUE(doc->IsModified());
                EXPECT_TRUE(doc->GetPathName().empty());
            }
        }
    }
}
