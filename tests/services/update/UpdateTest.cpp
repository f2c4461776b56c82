/*
 * Exercises checking for, downloading and installing a program update without a network: an
 * in-memory server stands in for the transfer, and real files in a temporary folder take the
 * results. A test fills the server's URL map, builds an Update over the shared transfer, calls it
 * and then compares result codes, files on disk and the URLs asked for. Download and install are
 * separate steps joined by the ".update" file on disk, so a test may download with one Update
 * object and install with another. The history parser, the MD5 digest and the updater interface
 * over Update are tested beside them.
 */
#include "services/http/GeoServerBase.h"
#include "services/update/Md5.h"
#include "services/update/ProgramUpdater.h"
#include "services/update/Update.h"
#include "services/update/UpdateHistory.h"

#include "support/FileBytes.h"
#include "support/HandedOn.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Any failure of stat counts as absent. Links are followed, so a link to a missing target is
// absent too.
bool Exists(const std::string& path)
{
    // The word struct is needed here, as stat is also the name of the function called on the next
    // line.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// The checksums served to the download tests come from the program's own Md5 class, so those tests
// show only that both sides agree. KnownDigests ties the class to fixed values.
std::string Md5Hex(const std::string& bytes)
{
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    return md5.FinalHex();
}

// A server of files by URL, in pieces of 1000 bytes; the progress is told
// after each piece.
class FileTransfer : public IUpdateTransfer {
public:
    Result Fetch(const std::string& url, const Options& options, const Writer& writer, const Progress& progress) override
    {
        // Noted before the lookup, so a URL that is not served is listed as well. An empty list
        // therefore proves that no fetch was tried.
        urls.push_back(url);
        lastOptions = options;
        const auto it = files.find(url);
        if (it == files.end())
            return Result::Failed;
        const std::string& body = it->second;
        for (std::size_t at = 0; at < body.size(); at += 1000) {
            // The last piece is whatever remains: a body of 2511 bytes goes out as 1000, 1000 and
            // 511.
            const std::size_t size = std::min<std::size_t>(1000, body.size() - at);
            // A writer that refuses a piece gives Failed, the same result as an unknown URL.
            // Telling a full disk from a lost download is thus left to the caller, which
            // FullDiskIsAWriteFailureNotAFailedDownload relies on.
            if (!writer(body.data() + at, size))
                return Result::Failed;
            // Taken after the writer has run and before the transfer ends, while the file being
            // written should still be open. Sampling before the first write could miss it.
            handedOn.push_back(kvtest::DescriptorsHandedOn());
            if (progress && !progress(at + size, body.size()))
                return Result::Stopped;
        }
        // An empty body also ends here, with neither the writer nor the progress called.
        return Result::Done;
    }

    // Keyed by the full URL, which must match the requested one to the letter. Tests change the
    // map between calls to alter what the server holds.
    std::map<std::string, std::string> files;
    std::vector<std::string> urls;
    // The options of the latest fetch alone; an earlier fetch of the same call is overwritten.
    Options lastOptions;
    // The descriptors a program started while a piece was written would
    // have got, after each piece.
    std::vector<std::vector<int>> handedOn;
};

// Ends with a slash because the tests append file names to it directly to form the keys of the
// server's map.
constexpr const char* kBase = "https://updates.test/Download/";

// Describes a running program whose file name on disk may differ from its module name: the module
// names the files on the server, the path decides where the update and backup go. The decoder path
// stays unset, so downloads made with it concern the program alone.
UpdateProgram Program(const std::string& path, const wchar_t* version = L"1.2.7, 2024-01-01",
    const wchar_t* module = L"Korvalinde64.exe")
{
    UpdateProgram program;
    program.versionBlock.internalName = L"Korvalinde";
    program.versionBlock.productVersion = version;
    program.versionBlock.originalFilename = module;
    // Widens byte by byte, which is right for the ASCII paths used here but would not decode
    // UTF-8.
    program.path = std::wstring(path.begin(), path.end());
    return program;
}

TEST(Update, NamesAndUrlsComeFromTheModuleAndTheBase)
{
    auto transfer = std::make_shared<FileTransfer>();
    // The base is given without its final slash, which Update has to add before it appends file
    // names.
    Update update(L"https://updates.test/Download", L"proxy:8080", L"user", L"secret", transfer,
        Program("/opt/k/Korvalinde"));
    ASSERT_TRUE(update.IsValid());
    EXPECT_EQ(update.GetBaseUrl(), L"https://updates.test/Download/");
    EXPECT_EQ(update.GetVersionUrl(), "https://updates.test/Download/Korvalinde64.exe.version");
    EXPECT_EQ(update.GetHistoryUrl(), "https://updates.test/Download/Korvalinde64.exe.history");
    EXPECT_EQ(update.GetChecksumUrl(), "https://updates.test/Download/Korvalinde64.exe.md5");
    EXPECT_EQ(update.GetProgramUrl(), "https://updates.test/Download/Korvalinde64.exe");
    EXPECT_EQ(update.GetUpdatePath(), L"/opt/k/Korvalinde.update");
    EXPECT_EQ(update.GetBackupPath(), L"/opt/k/Korvalinde.bak");
    EXPECT_EQ(update.GetProxyCredentials(), "user:secret");
    // The first number goes into the top byte, the second into the next and the third into the low
    // 16 bits: 1.2.7 gives 0x01020007.
    EXPECT_EQ(update.GetLocalVersion(), 0x01020007u);

    // A module name with a space must be percent-encoded in the URL, and null proxy arguments must
    // read back as empty text.
    Update blank(L"https://u.test/", nullptr, nullptr, nullptr, transfer, Program("/opt/k/K", L"1.2.7, 2024-01-01", L"My App"));
    EXPECT_EQ(blank.GetProgramUrl(), "https://u.test/My%20App");
    EXPECT_EQ(blank.GetProxyHost(), "");
    // With an empty password the credentials are the bare user name, without a colon.
    blank.SetProxy(L"proxy", L"user", L"");
    EXPECT_EQ(blank.GetProxyCredentials(), "user");

    // An empty base makes the object invalid. Each operation then has to fail before it reaches
    // the transfer, which the empty URL list at the end confirms.
    Update invalid(L"", nullptr, nullptr, nullptr, transfer, Program("/opt/k/K"));
    EXPECT_FALSE(invalid.IsValid());
    EXPECT_FALSE(invalid.CheckVersion(10, nullptr, nullptr));
    EXPECT_EQ(invalid.DownloadUpdate(nullptr, nullptr), Update::InternalError);
    EXPECT_EQ(invalid.InstallUpdate(), Update::InternalError);
    EXPECT_TRUE(transfer->urls.empty());
}

TEST(Update, CheckVersionReadsFourNumbersAndTheHistory)
{
    struct Case {
        const char* reply;
        bool ok;
        std::uint32_t version;
    };
    const Case cases[] = {
        {"1.2.9.7", true, 0x01020007},
        {"1.3.0.8\r\n", true, 0x01030008},
        {"1.2.3", false, 0xDEAD},
        {"0.0.5.0", true, 0},
        {"256.257.0.65537", true, 0x00010001},
        {"version 1.2.3.4", false, 0xDEAD},
    };
    for (const Case& c : cases) {
        auto transfer = std::make_shared<FileTransfer>();
        transfer->files[std::string(kBase) + "Korvalinde64.exe.version"] = c.reply;
        transfer->files[std::string(kBase) + "Korvalinde64.exe.history"] = "2024-06-30\r\nNew things\r\n";
        Update update(L"https://updates.test/Download/", L"", nullptr, nullptr, transfer, Program("/opt/k/K"));
        // A marker no accepted reply yields, so that a failed check can be seen to leave the
        // caller's version untouched.
        std::uint32_t version = 0xDEAD;
        std::wstring history;
        EXPECT_EQ(update.CheckVersion(10, &version, &history), c.ok) << c.reply;
        EXPECT_EQ(version, c.version) << c.reply;
        // Expected for the refused replies too: a version that cannot be parsed does not keep the
        // history from being fetched.
        EXPECT_EQ(history, L"2024-06-30\r\nNew things\r\n") << c.reply;
        EXPECT_EQ(transfer->lastOptions.timeoutSeconds, 10u);
    }
    // 1.2.9.7 packs to the running 1.2.7: no update.
    EXPECT_EQ(Update(L"https://u/", nullptr, nullptr, nullptr, nullptr, Program("/k")).GetLocalVersion(), 0x01020007u);
    // Without the date the local version is 0.
    EXPECT_EQ(Update(L"https://u/", nullptr, nullptr, nullptr, nullptr, Program("/k", L"1.2.7")).GetLocalVersion(), 0u);
    // An unreachable server.
    Update offline(L"https://u/", nullptr, nullptr, nullptr, std::make_shared<FileTransfer>(), Program("/k"));
    // Old text must be cleared when the check fails, so a caller never shows it as the server's
    // answer.
    std::wstring history = L"old";
    EXPECT_FALSE(offline.CheckVersion(10, nullptr, &history));
    EXPECT_EQ(history, L"");
}

TEST(Update, VersionOrHistoryBeyondTheTextLimitFails)
{
    auto transfer = std::make_shared<FileTransfer>();
    // As long as the limit itself, so any text in front of it pushes the reply over. Both replies
    // start with valid content, hence cutting them at the limit and parsing the rest would wrongly
    // pass.
    const std::string endless(MaxTextReplyBytes, ' ');
    transfer->files[std::string(kBase) + "Korvalinde64.exe.version"] = "1.2.9.7" + endless;
    transfer->files[std::string(kBase) + "Korvalinde64.exe.history"] = "2024-06-30\r\nNew things\r\n" + endless;
    Update update(L"https://updates.test/Download/", nullptr, nullptr, nullptr, transfer, Program("/opt/k/K"));
    std::uint32_t version = 0xDEAD;
    std::wstring history;
    EXPECT_FALSE(update.CheckVersion(10, &version, &history));
    EXPECT_EQ(version, 0xDEADu);
    EXPECT_EQ(history, L"");
}

TEST(UpdateHistory, HeadingsAndTheTopmostOfEqualDates)
{
    std::map<std::int64_t, std::wstring> entries;
    // Text before the first heading is dropped. A heading may use underscores and end in a colon,
    // but a date followed by more text is an ordinary line. The key is the date as digits,
    // 2024_05_01 giving 20240501, and bodies lose their outer white space. For the repeated
    // 2024-06-30 the upper entry wins.
    ParseHistory(L"Intro\r\n2024-06-30\r\n  June\r\n2024_05_01:\r\nMay\r\n2024-04-01 - notes\r\nstill May\r\n"
                 L"2024-06-30\r\nolder June\r\n",
        entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[20240630], L"June");
    EXPECT_EQ(entries[20240501], L"May\r\n2024-04-01 - notes\r\nstill May");
}

// Makes a history with the newest entry on top, as each new one is put before the text so far.
// Entry numbers equal day numbers, which lets a test read from the output which entries were kept.
std::wstring Entries(int count, bool twoLines, int firstDay = 1)
{
    std::wstring text;
    for (int i = 0; i < count; ++i) {
        const int day = firstDay + i;
        wchar_t heading[32];
        // Counting 28 days to a month keeps each date real and later than the one before: day 1 is
        // 2024-01-02, day 28 is 2024-02-01 and day 30 is 2024-02-03.
        std::swprintf(heading, 32, L"2024-%02d-%02d\r\n", 1 + day / 28, 1 + day % 28);
        text = heading + (L"entry " + std::to_wstring(day) + (twoLines ? L"\r\nmore " + std::to_wstring(day) : L"")) +
            L"\r\n" + text;
    }
    return text;
}

TEST(UpdateHistory, WhatsNewIsCutAfterTheLineLimit)
{
    std::wstring out;
    ASSERT_TRUE(BuildWhatsNew(L"", Entries(30, false), 25, out));
    // Entries 30 down to 6 fill the 25 lines, with 25 line ends; the blank line and the closing
    // line add two. Entries 5 to 1 are the five that the closing line counts.
    EXPECT_EQ(kvtest::CountOf(std::string(out.begin(), out.end()), "\n"), 27u);
    EXPECT_EQ(out.substr(0, 9), L"entry 30\n");
    EXPECT_TRUE(out.ends_with(L"\nentry 6\n\n... and 5 more improvements.\n")) << std::string(out.begin(), out.end());

    // At two lines each, twelve entries take 24 lines and the 25th is the first line of entry 18.
    // An entry shown in part still counts as remaining, hence 18 more and not 17.
    ASSERT_TRUE(BuildWhatsNew(L"", Entries(30, true), 25, out));
    // Twelve entries whole, the first line of the thirteenth, then the rest.
    EXPECT_TRUE(out.ends_with(L"\nentry 19\r\nmore 19\nentry 18\r\n... and 18 more improvements.\n"))
        << std::string(out.begin(), out.end());
    EXPECT_EQ(out.substr(0, 18), L"entry 30\r\nmore 30\n");

    // Known entries are left out; none new gives nothing.
    EXPECT_FALSE(BuildWhatsNew(Entries(5, false), Entries(5, false), 25, out));
    EXPECT_EQ(out, L"");
    // A limit of 0 does not cut the list. Without a cut there is no closing line and no line end
    // after the last entry.
    ASSERT_TRUE(BuildWhatsNew(Entries(5, false), Entries(7, false), 0, out));
    EXPECT_EQ(out, L"entry 7\nentry 6");
}

TEST(Md5, KnownDigests)
{
    EXPECT_EQ(Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // These 80 bytes exceed one 64-byte MD5 block, so the digest has to carry its state into a
    // second block.
    EXPECT_EQ(Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        "57edf4a22be3c955ac49da2e2107b67a");
    std::string million(1000000, 'a');
    EXPECT_EQ(Md5Hex(million), "7707d6ae4e027c70eea2a935c2296f21");
}

// Sets up an installed old program and a server holding the new one. No checksum is served yet: a
// test that expects a download to succeed must add the ".md5" entry itself.
class UpdateDownload : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = folder.Write("Korvalinde", "old program");
        ::chmod(program.c_str(), 0755);
        // With the 11 bytes of text added below, the program has 2511 bytes and arrives in three
        // pieces, so a download can be watched or stopped before its end.
        newProgram.assign(2500, 'x');
        newProgram += "new program";
        transfer->files[std::string(kBase) + "Korvalinde64.exe"] = newProgram;
    }
    // Returns a fresh object each time. The objects share the transfer, so changes to the served
    // files also reach an Update made earlier.
    Update Make(const wchar_t* base = L"https://updates.test/Download/")
    {
        return Update(base, nullptr, nullptr, nullptr, transfer, Program(program));
    }

    kvtest::TempFolder folder;
    std::string program;
    std::string newProgram;
    std::shared_ptr<FileTransfer> transfer = std::make_shared<FileTransfer>();
};

TEST_F(UpdateDownload, DigestDecidesAndInstallKeepsTheOldFile)
{
    struct Case {
        std::string checksum;
        int result;
    };
    const std::string hex = Md5Hex(newProgram);
    std::string upper = hex;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the digest may stand in the reply: white space around it and upper case are accepted, a
    // file name after it is not. The successful case must stay last, because the install steps
    // below use the update file it leaves.
    const Case cases[] = {
        {hex + "  Korvalinde64.exe\n", Update::ChecksumError},
        {std::string(32, '0'), Update::ChecksumError},
        {" " + upper + "\r\n", Update::Success},
    };
    // Taken before the first download, so descriptors the test process already hands on are not
    // blamed on the update file.
    const std::vector<int> before = kvtest::DescriptorsHandedOn();
    for (const Case& c : cases) {
        transfer->files[std::string(kBase) + "Korvalinde64.exe.md5"] = c.checksum;
        Update update = Make();
        EXPECT_EQ(update.DownloadUpdate(nullptr, nullptr), c.result) << c.checksum;
        EXPECT_EQ(Exists(program + ".update"), c.result == Update::Success) << c.checksum;
    }
    // The file being downloaded reaches no program this one starts (a
    // picture decoder among them).
    ASSERT_FALSE(transfer->handedOn.empty());
    for (const std::vector<int>& handedOn : transfer->handedOn)
        EXPECT_EQ(handedOn, before);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".update"), newProgram);

    // A new object that has downloaded nothing can install, since the update file on disk is what
    // it goes by.
    Update update = Make();
    EXPECT_EQ(update.InstallUpdate(), Update::Success);
    EXPECT_EQ(kvtest::ReadFileBytes(program), newProgram);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".bak"), "old program");
    EXPECT_FALSE(Exists(program + ".update"));
    struct stat info {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    // The mode set on the old program in SetUp has to carry over, or the installed program could
    // not be started.
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    // The first install moved the update file away, so a second one has nothing to put in place.
    EXPECT_EQ(update.InstallUpdate(), Update::NoUpdateFile);
}

TEST_F(UpdateDownload, CancelFailuresAndPlainHttpLeaveNoFile)
{
    transfer->files[std::string(kBase) + "Korvalinde64.exe.md5"] = Md5Hex(newProgram);
    struct Progress {
        int calls = 0;
        int stopAt = 0;
        std::uint64_t lastTotal = 0;
    };
    // Stopped in the checksum stage (first call) and in the program stage.
    for (int stopAt : {1, 2}) {
        Progress seen;
        seen.stopAt = stopAt;
        Update update = Make();
        const int result = update.DownloadUpdate(
            [](std::uint64_t, std::uint64_t total, void* context) {
                auto* p = static_cast<Progress*>(context);
                p->lastTotal = total;
                // Counts the call, then lets the transfer go on while the count is below stopAt.
                // With 1 the first call stops it; with 2 the first passes and the second stops.
                // The 32-byte checksum comes in one piece and so takes one call.
                return ++p->calls < p->stopAt;
            },
            &seen);
        EXPECT_EQ(result, Update::Cancelled) << stopAt;
        EXPECT_FALSE(Exists(program + ".update")) << stopAt;
    }
    // A progress that lets it run sees each stage once at least.
    Progress all;
    all.stopAt = 1000;
    EXPECT_EQ(Make().DownloadUpdate(
                  [](std::uint64_t, std::uint64_t total, void* context) {
                      auto* p = static_cast<Progress*>(context);
                      p->lastTotal = total;
                      ++p->calls;
                      return true;
                  },
                  &all),
        Update::Success);
    EXPECT_GE(all.calls, 3);
    // The last total belongs to the program's 2511 bytes, not to the checksum fetched before it.
    EXPECT_EQ(all.lastTotal, newProgram.size());
    ::unlink((program + ".update").c_str());

    // Emptied so that the check below sees this download alone: a plain http base must be refused
    // before anything is requested.
    transfer->urls.clear();
    EXPECT_EQ(Make(L"http://updates.test/Download/").DownloadUpdate(nullptr, nullptr), Update::InternalError);
    EXPECT_TRUE(transfer->urls.empty());
    EXPECT_FALSE(Exists(program + ".update"));

    // The checksum is still served here, so the missing program is what fails. Clearing the whole
    // map afterwards makes the checksum fetch fail as well.
    transfer->files.erase(std::string(kBase) + "Korvalinde64.exe");
    EXPECT_EQ(Make().DownloadUpdate(nullptr, nullptr), Update::TransferFailed);
    EXPECT_FALSE(Exists(program + ".update"));
    transfer->files.clear();
    EXPECT_EQ(Make().DownloadUpdate(nullptr, nullptr), Update::TransferFailed);
    EXPECT_FALSE(Exists(program + ".update"));
}

TEST_F(UpdateDownload, FullDiskIsAWriteFailureNotAFailedDownload)
{
    if (!Exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // Larger than the stream's buffer, so that a write fails while the
    // transfer still runs.
    newProgram.assign(200000, 'x');
    transfer->files[std::string(kBase) + "Korvalinde64.exe"] = newProgram;
    // The right checksum is served, which leaves the write as the one step that can fail.
    transfer->files[std::string(kBase) + "Korvalinde64.exe.md5"] = Md5Hex(newProgram);
    // Writes to /dev/full fail with "no space left". The link at the update path sends the
    // download there without the need to fill a real disk.
    ASSERT_EQ(::symlink("/dev/full", (program + ".update").c_str()), 0);
    EXPECT_EQ(Make().DownloadUpdate(nullptr, nullptr), Update::WriteFailed);
    EXPECT_EQ(kvtest::ReadFileBytes(program), "old program");
}

// The program and the picture decoder beside it, which answers only a
// program of its own build: both come with their checksums, both are put in
// place together, and neither is left installed without the other.
class UpdateWithDecoder : public UpdateDownload {
protected:
    // The base SetUp has to run first, as it creates the program and the bytes whose checksum is
    // served below.
    void SetUp() override
    {
        UpdateDownload::SetUp();
        decoder = folder.Write("korvalinde-decoder", "old decoder");
        ::chmod(decoder.c_str(), 0750);
        // Ends up at 1511 bytes, unlike the program's 2511, so the sizes tell the two files apart.
        // The decoder's mode 0750 likewise differs from the program's 0755.
        newDecoder.assign(1500, 'd');
        newDecoder += "new decoder";
        transfer->files[std::string(kBase) + "Korvalinde64.exe.md5"] = Md5Hex(newProgram);
        transfer->files[std::string(kBase) + "korvalinde-decoder"] = newDecoder;
        transfer->files[std::string(kBase) + "korvalinde-decoder.md5"] = Md5Hex(newDecoder);
    }
    // Setting the decoder path is what makes Update fetch and install the second file.
    Update MakeWithDecoder()
    {
        UpdateProgram running = Program(program);
        running.decoderPath = std::wstring(decoder.begin(), decoder.end());
        return Update(L"https://updates.test/Download/", nullptr, nullptr, nullptr, transfer, running);
    }
    bool NoUpdateFiles() const { return !Exists(program + ".update") && !Exists(decoder + ".update"); }

    std::string decoder;
    std::string newDecoder;
};

TEST_F(UpdateWithDecoder, BothComeAndGoTogether)
{
    Update update = MakeWithDecoder();
    EXPECT_EQ(update.GetDecoderUrl(), std::string(kBase) + "korvalinde-decoder");
    EXPECT_EQ(update.GetDecoderChecksumUrl(), std::string(kBase) + "korvalinde-decoder.md5");
    std::uint64_t lastReceived = 0;
    ASSERT_EQ(update.DownloadUpdate(
                  [](std::uint64_t received, std::uint64_t, void* context) {
                      *static_cast<std::uint64_t*>(context) = received;
                      return true;
                  },
                  &lastReceived),
        Update::Success);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".update"), newProgram);
    EXPECT_EQ(kvtest::ReadFileBytes(decoder + ".update"), newDecoder);
    // The received count runs on across both files and leaves the checksums out: 2511 and 1511
    // give 4022 at the last call.
    EXPECT_EQ(lastReceived, newProgram.size() + newDecoder.size());
    ASSERT_EQ(update.InstallUpdate(), Update::Success);
    EXPECT_EQ(kvtest::ReadFileBytes(program), newProgram);
    EXPECT_EQ(kvtest::ReadFileBytes(decoder), newDecoder);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".bak"), "old program");
    EXPECT_EQ(kvtest::ReadFileBytes(decoder + ".bak"), "old decoder");
    EXPECT_TRUE(NoUpdateFiles());
    struct stat info {};
    ASSERT_EQ(::stat(decoder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);

    // A program that had no decoder beside it gets one.
    ::unlink(decoder.c_str());
    // The same object goes through a second round while the backups of the first are still in the
    // folder; these must not stop the install.
    ASSERT_EQ(update.DownloadUpdate(nullptr, nullptr), Update::Success);
    ASSERT_EQ(update.InstallUpdate(), Update::Success);
    EXPECT_EQ(kvtest::ReadFileBytes(decoder), newDecoder);
}

TEST_F(UpdateWithDecoder, ADecoderThatFailsLeavesNothing)
{
    const struct {
        const char* name;
        const char* file; // changed on the server
        std::string bytes; // empty: removed
        int result;
    } cases[] = {
        {"wrong checksum", "korvalinde-decoder.md5", std::string(32, '0'), Update::ChecksumError},
        {"no checksum", "korvalinde-decoder.md5", "", Update::TransferFailed},
        {"no decoder", "korvalinde-decoder", "", Update::TransferFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Saved and put back after each case, so that each one has a single fault on the server.
        const std::map<std::string, std::string> served = transfer->files;
        if (c.bytes.empty())
            transfer->files.erase(std::string(kBase) + c.file);
        else
            transfer->files[std::string(kBase) + c.file] = c.bytes;
        EXPECT_EQ(MakeWithDecoder().DownloadUpdate(nullptr, nullptr), c.result);
        // The program's own file and checksum are right in these cases, yet its update file has to
        // go as well.
        EXPECT_TRUE(NoUpdateFiles());
        transfer->files = served;
    }
    // A program's update file without the decoder's is not installed.
    ASSERT_EQ(MakeWithDecoder().DownloadUpdate(nullptr, nullptr), Update::Success);
    ::unlink((decoder + ".update").c_str());
    // A new program with the old decoder would be a mismatched pair, so one missing update file
    // refuses the install of both.
    EXPECT_EQ(MakeWithDecoder().InstallUpdate(), Update::NoUpdateFile);
    EXPECT_EQ(kvtest::ReadFileBytes(program), "old program");

    // A decoder that cannot be put in place takes the program back with it.
    ASSERT_EQ(MakeWithDecoder().DownloadUpdate(nullptr, nullptr), Update::Success);
    // A folder holding a file can be neither replaced by renaming a file onto it nor deleted by a
    // plain remove, so the decoder's backup step fails. The folder must exist before the file
    // inside it is written.
    ASSERT_EQ(::mkdir((decoder + ".bak").c_str(), 0700), 0);
    folder.Write("korvalinde-decoder.bak/keep", "a folder that is no backup");
    EXPECT_EQ(MakeWithDecoder().InstallUpdate(), Update::BackupFailed);
    EXPECT_EQ(kvtest::ReadFileBytes(program), "old program");
    EXPECT_EQ(kvtest::ReadFileBytes(decoder), "old decoder");
    // Both update files are still there after the rollback, so the install can be tried again
    // without another download.
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".update"), newProgram);
    EXPECT_EQ(kvtest::ReadFileBytes(decoder + ".update"), newDecoder);
}

TEST(Update, ResultTexts)
{
    EXPECT_EQ(UpdateResultText(0), L"Process finished successfully.");
    EXPECT_EQ(UpdateResultText(3), L"Process failed due to a checksum error.");
    EXPECT_EQ(UpdateResultText(8), L"Process failed to update the current version.");
    // Codes above and below the known results give empty text.
    EXPECT_EQ(UpdateResultText(9), L"");
    EXPECT_EQ(UpdateResultText(-1), L"");
}

TEST(ProgramUpdater, RunsTheUpdateForHelpUpdates)
{
    auto transfer = std::make_shared<FileTransfer>();
    transfer->files[std::string(kBase) + "Korvalinde64.exe.version"] = "1.3.0.8";
    transfer->files[std::string(kBase) + "Korvalinde64.exe.history"] = "2024-07-01\r\nNew\r\n2024-01-01\r\nOld\r\n";
    // The factory's callback ignores the configuration and returns the test's own transfer, which
    // lets the test read the options used. The history passed beside it holds the entries already
    // known.
    const ProgramUpdaterFactory factory =
        MakeProgramUpdaterFactory([transfer](const ProgramUpdaterConfig&) { return transfer; }, L"2024-01-01\r\nOld\r\n", Program("/opt/k/K"));
    ProgramUpdaterConfig config;
    config.baseUrl = L"https://updates.test/Download";
    const std::unique_ptr<IProgramUpdater> updater = factory(config);
    std::uint32_t newest = 0;
    std::wstring history;
    // The interface takes milliseconds and the transfer seconds: 10000 has to arrive as 10.
    ASSERT_TRUE(updater->CheckVersion(10000, newest, history, {}));
    EXPECT_EQ(newest, 0x01030008u);
    EXPECT_EQ(transfer->lastOptions.timeoutSeconds, 10u);
    // The entry of 2024-01-01 is in the known history too, so just the one of 2024-07-01 remains.
    EXPECT_EQ(updater->BuildWhatsNew(history, 0x01020007, 25), L"New");
    EXPECT_EQ(updater->ResultText(1), L"Process canceled by user request.");
}

} // namespace
