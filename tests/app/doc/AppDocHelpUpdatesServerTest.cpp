// Help/Updates from the menu to the update server: the document's command on
// the real updater and its libcurl transfer, against a local HTTPS server.
#include "DocTestSupport.h"

#include "app/commands/CommandIds.h"
#include "services/update/CurlUpdateTransfer.h"
#include "services/update/Md5.h"
#include "services/update/ProgramUpdater.h"
#include "services/update/RecordingUpdateTransfer.h"
#include "support/services/LocalWebServer.h"
#include "support/FileBytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>

using namespace kvtest;
using Reply = LocalWebServer::Reply;

namespace {

// Same text as the original file name in the version block below. The routes are built from it, so
// the two must change together or the updater's requests find no route.
constexpr const char* kModule = "Korvalinde64.exe";
// The top byte is the major number, the next byte the minor one and the low 16 bits the last:
// 0x01, 0x02, 0x0007.
constexpr std::uint32_t kRunning = 0x01020007; // 1.2.7

class HelpUpdatesServerTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        program = File("Korvalinde");
        // The old text and the mode 0755 are both looked for again after the install, in the .bak
        // file and on the new program.
        WriteBytes(program, "old program");
        ::chmod(program.c_str(), 0755);
        running.versionBlock.internalName = L"Korvalinde";
        // The date is also that of the one entry in the built-in history below. Entries the server
        // lists above that date are the new ones.
        running.versionBlock.productVersion = L"1.2.7, 2024-01-01";
        running.versionBlock.originalFilename = L"Korvalinde64.exe";
        running.path = Utf8ToWide(program);
        // The certificate file is read from the config handed in, not fixed here, so a test can
        // change CaBundle later and see the effect at its next Run.
        doc->SetProgramUpdaterFactory(MakeProgramUpdaterFactory(
            [](const ProgramUpdaterConfig& config) { return std::make_shared<CurlUpdateTransfer>(config.caBundle); },
            L"2024-01-01\r\nFirst release\r\n", running));
        doc->SetRunningVersion(kRunning);
        // BaseUrl ends with a slash, so this gives the /Download directory that Path writes out in
        // full.
        doc->GetSettingsForUpdate().UpdateBaseUrl = Utf8ToWide(server.BaseUrl() + "Download");
        doc->GetSettingsForUpdate().CaBundle = Utf8ToWide(LocalWebServer::CertificatePath());
    }
    // An empty suffix names the program itself; ".version", ".history" and ".md5" name the files
    // beside it.
    std::string Path(const char* suffix) const { return std::string("/Download/") + kModule + suffix; }
    // The one message the command showed.
    std::wstring Run()
    {
        // Messages of an earlier run must go first, or a silent command would seem to repeat the
        // last answer. When a run shows two messages, the question and then the outcome, the last
        // one is returned.
        ui.messages.clear();
        doc->OnCommand(CmdId::HelpUpdates);
        return ui.messages.empty() ? L"<none>" : ui.messages.back().text;
    }

    // As a member it is built before SetUp runs, which needs its address for the settings.
    LocalWebServer server{LocalWebServer::Https};
    std::string program;
    UpdateProgram running;
};

TEST_F(HelpUpdatesServerTest, VersionsDecideTheAnswer)
{
    DocCommandState state;
    ASSERT_TRUE(doc->UpdateCommandState(CmdId::HelpUpdates, state));
    EXPECT_TRUE(state.enabled);
    server.Route(Path(".history"), Reply().Body("2024-01-01\r\nFirst release\r\n"));
    server.Route(Path(".version"), Reply().Body("1.2.9.7\n"));
    EXPECT_EQ(Run(), L"No update available");
    server.ClearRoutes();
    // Three numbers are not accepted as a version, and the answer is the same as for a lost
    // connection. The history missing here is not the cause: the plain server in the last test has
    // none either and still gets past the check.
    server.Route(Path(".version"), Reply().Body("1.2.3\n"));
    EXPECT_EQ(Run(), L"Failed to connect to update server.\nPlease verify your Internet connection and proxy settings.");
    // Without the server's certificate the HTTPS server is not trusted.
    server.ClearRoutes();
    // This version would be offered if it could be read, so the message below can only come from
    // the refused certificate.
    server.Route(Path(".version"), Reply().Body("1.3.0.8\n"));
    doc->GetSettingsForUpdate().CaBundle.clear();
    EXPECT_EQ(Run(), L"Failed to connect to update server.\nPlease verify your Internet connection and proxy settings.");
}

// The updater is made from the settings: the version is asked through the
// settings' proxy with its account and within the check's time-out, and the
// transfer trusts the settings' certificate file.
TEST_F(HelpUpdatesServerTest, TheSettingsProxyCertificateFileAndTimeOutReachTheTransfer)
{
    std::vector<IUpdateTransfer::Options> fetched;
    std::vector<std::wstring> certificateFiles;
    doc->SetProgramUpdaterFactory(MakeProgramUpdaterFactory(
        [&](const ProgramUpdaterConfig& config) {
            // Noted once for each updater made. The single entry expected at the end also shows
            // that one command makes one updater.
            certificateFiles.push_back(config.caBundle);
            return std::make_shared<RecordingUpdateTransfer>(config.caBundle, fetched);
        },
        L"2024-01-01\r\nFirst release\r\n", running));
    // A plain HTTP server stands in as the proxy. For an http address the client sends a proxy the
    // whole URL, which is why the expected target includes the host.
    LocalWebServer proxy;
    proxy.Route(Path(".version"), Reply().Body("1.2.9.7\n"));
    proxy.Route(Path(".history"), Reply().Body("2024-01-01\r\nFirst release\r\n"));
    AppSettings& settings = doc->GetSettingsForUpdate();
    // Names under .invalid never resolve, so an answer can only have come through the proxy.
    settings.UpdateBaseUrl = L"http://update.invalid/Download";
    settings.ProxyHost = Utf8ToWide(proxy.HostPort());
    settings.ProxyUser = L"user";
    settings.ProxyPass = L"pass";

    EXPECT_EQ(Run(), L"No update available");
    ASSERT_FALSE(proxy.Requests().empty());
    EXPECT_EQ(proxy.Requests()[0].target, "http://update.invalid" + Path(".version"));
    // The account is already on the first request; the proxy does not have to ask for it.
    EXPECT_EQ(proxy.Requests()[0].Header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
    ASSERT_FALSE(fetched.empty());
    EXPECT_EQ(fetched[0].proxyHost, proxy.HostPort());
    EXPECT_EQ(fetched[0].proxyCredentials, "user:pass");
    // The transfer counts in seconds, so the check's 10000 ms arrive as 10.
    EXPECT_EQ(fetched[0].timeoutSeconds, 10u);
    EXPECT_EQ(certificateFiles, std::vector<std::wstring>{Utf8ToWide(LocalWebServer::CertificatePath())});
}

TEST_F(HelpUpdatesServerTest, OfferDownloadAndInstall)
{
    std::string history;
    // Newest first, as the offer lists them: change 30 down to change 1, all dated after the
    // running program.
    for (int day = 30; day >= 1; --day) {
        char entry[64];
        std::snprintf(entry, sizeof entry, "2024-06-%02d\r\n- change %d\r\n", day, day);
        history += entry;
    }
    // The running program's own entry ends the new part. It is neither shown nor counted among the
    // improvements.
    history += "2024-01-01\r\nFirst release\r\n";
    const std::string bytes(300000, 'n');
    Md5 md5;
    md5.Update(bytes.data(), bytes.size());
    const std::string lower = md5.FinalHex();
    std::string digest = lower;
    // Served in upper case and with a line end, the sum matches only if the comparison ignores
    // both.
    for (char& c : digest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    server.Route(Path(".version"), Reply().Body("1.3.0.8\r\n"));
    server.Route(Path(".history"), Reply().Body(history));
    server.Route(Path(".md5"), Reply().Body(digest + "\r\n"));
    server.Route(Path(""), Reply().Body(bytes).Chunks(65536, 0));

    std::wstring expected = L"A new version is available, would you like to update now?\nCurrent version:\t1.2.7\n"
                            L"New version:\t1.3.8\n\nWhat's new:\n";
    // Changes 30 to 6 fill the 25 lines the offer allows; 5 to 1 are left for the closing count.
    for (int day = 30; day > 5; --day)
        expected += L"- change " + std::to_wstring(day) + L"\n";
    expected += L"\n... and 5 more improvements.\n";
    // With No the question stays the last message, so Run returns its text.
    ui.answers = {MessageResult::No};
    EXPECT_EQ(Run(), expected);

    ui.answers = {MessageResult::Yes};
    EXPECT_EQ(Run(), L"The update succeeded, please restart the application.");
    // The new program takes over the old path, the old one stays as .bak, and the permission bits
    // carry over so that it can still be started.
    EXPECT_EQ(kvtest::ReadFileBytes(program), bytes);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".bak"), "old program");
    struct stat info {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // A checksum in md5sum's own form never matches; nothing is left behind.
    server.ClearRoutes();
    // The offer comes again although the file was just replaced, because the document still holds
    // 1.2.7 as the running version.
    server.Route(Path(".version"), Reply().Body("1.3.0.8"));
    server.Route(Path(".md5"), Reply().Body(lower + "  " + kModule + "\n"));
    server.Route(Path(""), Reply().Body(bytes));
    ui.answers = {MessageResult::Yes};
    EXPECT_EQ(Run(), L"Process failed due to a checksum error.");
    EXPECT_FALSE(std::filesystem::exists(program + ".update"));

    // A plain HTTP base is checked but never downloaded from.
    LocalWebServer plain;
    plain.Route(Path(".version"), Reply().Body("1.3.0.8"));
    doc->GetSettingsForUpdate().UpdateBaseUrl = Utf8ToWide(plain.BaseUrl() + "Download");
    ui.answers = {MessageResult::Yes};
    EXPECT_EQ(Run(), L"Process failed due to an internal error.");
    // Two requests mean that the refusal comes before the .md5 file or the program is asked for.
    EXPECT_EQ(plain.Requests().size(), 2u); // the version and the history
    EXPECT_FALSE(std::filesystem::exists(program + ".update"));
}

} // namespace
