/*
 * Runs the updater and its curl transfer against a local web server and judges them by return
 * codes, by the requests the server saw and by the files left beside the program. The fixture
 * writes a small program to a temporary folder; a test sets the server's routes, then builds an
 * Update aimed at them. A download leaves its result in a file ending in .update, and an install
 * puts that in the program's place and keeps the old one as .bak. State passes between Update
 * objects through these files, so the order of steps within a test matters.
 */
#include "services/update/CurlUpdateTransfer.h"
#include "services/update/Update.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

using Reply = LocalWebServer::Reply;

namespace {

// The name the server's files go by. It differs from the program's name on disk, Korvalinde, so
// requests match the routes only if they are built from originalFilename and not from the path.
constexpr const char* kModule = "Korvalinde64.exe";

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// Widens char by char without decoding, so it is right for ASCII text only.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// The line md5sum writes for a file: "digest  path\n".
std::string Md5SumLine(const std::string& path)
{
    std::string line;
    // The single quotes let the path hold spaces; it must not hold a single quote itself. If the
    // pipe can't be opened the result is empty, which callers see as a line without its 32 digits.
    FILE* pipe = ::popen(("md5sum '" + path + "'").c_str(), "r");
    if (pipe == nullptr)
        return line;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        line += buffer;
    ::pclose(pipe);
    return line;
}

double CpuSeconds()
{
    // RUSAGE_SELF counts all threads of this process but no children, so md5sum's time stays out.
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    // User and system time are added, seconds and microseconds apart: 1 s + 250000 µs of user and
    // 0 s + 500000 µs of system time give 1.75.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// An update server on 127.0.0.1 over HTTPS with the committed certificate,
// and a program of version 1.2.7 in a temporary folder.
class CurlUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = folder.Write("Korvalinde", "old program");
        ::chmod(program.c_str(), 0755);
    }

    UpdateProgram Program() const
    {
        UpdateProgram running;
        running.versionBlock.internalName = L"Korvalinde";
        // Packs to 0x01020007: 1 in the top byte, 2 in the next, 7 in the low half. The date after
        // the comma doesn't count.
        running.versionBlock.productVersion = L"1.2.7, 2024-01-01";
        running.versionBlock.originalFilename = Wide(kModule);
        running.path = Wide(program);
        return running;
    }
    Update Make(LocalWebServer& at, bool withCertificate = true)
    {
        // Without the certificate the transfer has no ground to trust the HTTPS server, so its
        // requests fail.
        const std::wstring cert = withCertificate ? Wide(LocalWebServer::CertificatePath()) : std::wstring();
        return Update(Wide(at.BaseUrl() + "Download").c_str(), nullptr, nullptr, nullptr,
            std::make_shared<CurlUpdateTransfer>(cert), Program());
    }
    // An empty suffix gives the path of the new program itself.
    std::string Path(const char* suffix) const { return std::string("/Download/") + kModule + suffix; }

    kvtest::TempFolder folder;
    std::string program;
    LocalWebServer server{LocalWebServer::Https};
};

TEST_F(CurlUpdate, CheckVersionAgainstTheServer)
{
    struct Case {
        const char* version;
        bool ok;
        std::uint32_t remote;
    };
    // 1.2.9.7 is the running 1.2.7 (no update); three numbers fail the check.
    const Case cases[] = {
        {"1.2.9.7\n", true, 0x01020007},
        {"1.2.3\n", false, 0},
        {"1.3.0.8\r\n", true, 0x01030008},
    };
    // The history must reach the caller even in the row whose version is malformed, so text is
    // compared in every row.
    const std::string history = "2024-07-01\r\nNew search\r\n2024-01-01\r\nFirst release\r\n";
    for (const Case& c : cases) {
        server.ClearRoutes();
        server.Route(Path(".version"), Reply().Body(c.version));
        server.Route(Path(".history"), Reply().Body(history));
        Update update = Make(server);
        EXPECT_EQ(update.GetLocalVersion(), 0x01020007u);
        std::uint32_t remote = 0;
        std::wstring text;
        EXPECT_EQ(update.CheckVersion(10, &remote, &text), c.ok) << c.version;
        EXPECT_EQ(remote, c.remote) << c.version;
        EXPECT_EQ(text, Wide(history)) << c.version;
    }
    // No version file (404), and a server whose certificate is not trusted.
    server.ClearRoutes();
    server.Route(Path(".history"), Reply().Body(history));
    std::wstring text;
    EXPECT_FALSE(Make(server).CheckVersion(10, nullptr, &text));
    EXPECT_EQ(text, Wide(history));
    server.Route(Path(".version"), Reply().Body("1.3.0.8"));
    // text still holds the history from the check before, so finding it empty shows that a failed
    // fetch clears it.
    EXPECT_FALSE(Make(server, false).CheckVersion(10, nullptr, &text));
    EXPECT_EQ(text, L"");
}

TEST_F(CurlUpdate, DownloadChecksTheDigestAndInstallKeepsTheOldProgram)
{
    std::string bytes;
    // Numbered lines make every part of the body different, so a lost or swapped piece would
    // change the content. A little over 100000 bytes in pieces of 16384 makes seven pieces.
    for (int i = 0; bytes.size() < 100000; ++i)
        bytes += "new program line " + std::to_string(i) + "\n";
    const std::string served = folder.Write(kModule, bytes);
    const std::string md5sum = Md5SumLine(served);
    ASSERT_GT(md5sum.size(), 32u);
    std::string upper = md5sum.substr(0, 32);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    server.Route(Path(""), Reply().Body(bytes).Chunks(16384, 0));

    struct Case {
        std::string checksum;
        int result;
    };
    // The successful row must stay last: the install below needs the .update file it leaves. Its
    // upper-case digits and line end show that neither spoils the comparison.
    const Case cases[] = {
        {md5sum, Update::ChecksumError},  // "digest  file name" as md5sum writes it
        {upper + "\r\n", Update::Success},
    };
    for (const Case& c : cases) {
        server.ClearRoutes();
        server.Route(Path(".md5"), Reply().Body(c.checksum));
        server.Route(Path(""), Reply().Body(bytes).Chunks(16384, 0));
        std::uint64_t lastTotal = 0;
        const int result = Make(server).DownloadUpdate(
            [](std::uint64_t, std::uint64_t total, void* context) {
                *static_cast<std::uint64_t*>(context) = total;
                return true;
            },
            &lastTotal);
        EXPECT_EQ(result, c.result) << c.checksum;
        EXPECT_EQ(Exists(program + ".update"), c.result == Update::Success) << c.checksum;
    }
    ASSERT_EQ(kvtest::ReadFileBytes(program + ".update"), bytes);

    // A new object that downloaded nothing itself: the install works from the .update file alone.
    Update update = Make(server);
    ASSERT_EQ(update.InstallUpdate(), Update::Success);
    EXPECT_EQ(kvtest::ReadFileBytes(program), bytes);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".bak"), "old program");
    struct stat info {};
    ASSERT_EQ(::stat(program.c_str(), &info), 0);
    // The mask drops the file type bits. 0755 is the mode SetUp gave the old program, so the new
    // one stays executable.
    EXPECT_EQ(info.st_mode & 0777, 0755u);

    // A missing program file fails the transfer and leaves no update file.
    server.ClearRoutes();
    // The digest is served, so the failure comes from the program's own request.
    server.Route(Path(".md5"), Reply().Body(upper));
    EXPECT_EQ(Make(server).DownloadUpdate(nullptr, nullptr), Update::TransferFailed);
    EXPECT_FALSE(Exists(program + ".update"));
}

TEST_F(CurlUpdate, CancelWhileTheServerStallsLeavesNoFile)
{
    // The first piece comes, then the server stalls far longer than any test
    // runs: the download ends only because the progress, told while it waits,
    // stops it.
    server.Route(Path(".md5"), Reply().Body(std::string(32, '0')));
    // Pieces of 1000 bytes with 600000 ms, ten minutes, between them: only the first can arrive.
    server.Route(Path(""), Reply().Body(std::string(4000, 'x')).Chunks(1000, 600000));
    struct Seen {
        std::uint64_t received = 0;
        int callsAfterData = 0;
    } seen;
    const int result = Make(server).DownloadUpdate(
        [](std::uint64_t received, std::uint64_t, void* context) {
            auto* s = static_cast<Seen*>(context);
            s->received = received;
            // Calls before the first byte don't count, so the cancel can't come before the body
            // has begun.
            if (received != 0)
                ++s->callsAfterData;
            // The first two calls with data go on and the third stops. As received stays at 1000,
            // progress must be told again without new data.
            return s->callsAfterData < 3;
        },
        &seen);
    EXPECT_EQ(result, Update::Cancelled);
    EXPECT_EQ(seen.received, 1000u);
    EXPECT_FALSE(Exists(program + ".update"));
}

TEST_F(CurlUpdate, PlainHttpBaseIsRefusedBeforeAnyRequest)
{
    LocalWebServer plain;
    // 32 hex digits have the form of a digest, so an answered .md5 request would not itself end
    // the download.
    plain.Route("*", Reply().Body("0123456789abcdef0123456789abcdef"));
    EXPECT_EQ(Make(plain).DownloadUpdate(nullptr, nullptr), Update::InternalError);
    // The refusal must come from the address alone, before anything is sent.
    EXPECT_TRUE(plain.Requests().empty());
    EXPECT_FALSE(Exists(program + ".update"));
    // The version check may use it.
    plain.ClearRoutes();
    plain.Route(Path(".version"), Reply().Body("1.3.0.8"));
    std::uint32_t remote = 0;
    EXPECT_TRUE(Make(plain).CheckVersion(10, &remote, nullptr));
    EXPECT_EQ(remote, 0x01030008u);
}

TEST(CurlUpdateTransfer, StatusTimeOutAndProxy)
{
    LocalWebServer server;
    // The answer comes after 5 s, past the limit of 1 s set below.
    server.Route("/slow", Reply().Body("late").Delay(5000));
    server.Route("/gone", Reply().Status(404).Body("missing"));
    server.Route("/file", Reply().Body("content"));
    CurlUpdateTransfer transfer;
    std::string body;
    const IUpdateTransfer::Writer writer = [&body](const char* data, std::size_t size) {
        body.append(data, size);
        return true;
    };
    IUpdateTransfer::Options options;
    options.timeoutSeconds = 1;
    EXPECT_EQ(transfer.Fetch(server.BaseUrl() + "slow", options, writer, nullptr), IUpdateTransfer::Result::Failed);
    EXPECT_EQ(transfer.Fetch(server.BaseUrl() + "gone", options, writer, nullptr), IUpdateTransfer::Result::Failed);
    // Drops whatever the failed fetches may have handed to the shared writer.
    body.clear();
    EXPECT_EQ(transfer.Fetch(server.BaseUrl() + "file", options, writer, nullptr), IUpdateTransfer::Result::Done);
    EXPECT_EQ(body, "content");
    // A writer that refuses fails the transfer.
    const IUpdateTransfer::Writer refuse = [](const char*, std::size_t) { return false; };
    EXPECT_EQ(transfer.Fetch(server.BaseUrl() + "file", options, refuse, nullptr), IUpdateTransfer::Result::Failed);

    // Through the server as a proxy, with credentials.
    server.ClearRequests();
    options.proxyHost = server.HostPort();
    options.proxyCredentials = "user:secret";
    body.clear();
    // Names under .invalid never resolve, so this can succeed only if the proxy is asked.
    EXPECT_EQ(transfer.Fetch("http://updates.invalid/file", options, writer, nullptr), IUpdateTransfer::Result::Done);
    EXPECT_EQ(body, "content");
    const auto requests = server.Requests();
    // A single request means the credentials went with the first one, without waiting for the
    // proxy to demand them.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://updates.invalid/file");
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXNlcjpzZWNyZXQ=");
}

// A 2 MB program at 200 KB/s: the download sleeps while it waits for the
// network, so the process's CPU time stays a small part of the wall time.
TEST_F(CurlUpdate, ThrottledDownloadWaitsInsteadOfSpinning)
{
    const std::string piece(20000, 'k');
    const std::size_t pieces = 100;
    std::string bytes;
    for (std::size_t i = 0; i < pieces; ++i)
        bytes += piece;
    const std::string md5sum = Md5SumLine(folder.Write(kModule, bytes));
    server.Route(Path(".md5"), Reply().Body(md5sum.substr(0, 32)));
    // 100 pieces of 20000 bytes, one each 100 ms, take about ten seconds.
    server.Route(Path(""), Reply().Body(piece).Repeat(pieces).Chunks(20000, 100));

    struct Seen {
        int calls = 0;
        std::uint64_t received = 0;
        std::uint64_t total = 0;
    } seen;
    const auto wallStart = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    const int result = Make(server).DownloadUpdate(
        [](std::uint64_t received, std::uint64_t total, void* context) {
            auto* s = static_cast<Seen*>(context);
            ++s->calls;
            s->received = received;
            s->total = total;
            return true;
        },
        &seen);
    // Read before the file comparison below, so that only the download is measured.
    const double cpu = CpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    ASSERT_EQ(result, Update::Success);
    EXPECT_EQ(kvtest::ReadFileBytes(program + ".update"), bytes);
    EXPECT_EQ(seen.total, bytes.size());
    // Told along the way, not only at the stages' changes.
    EXPECT_GT(seen.calls, 10);
    RecordProperty("cpu_seconds", std::to_string(cpu));
    RecordProperty("wall_seconds", std::to_string(wall));
    // A loop that polls without sleeping would bring the ratio near 1; over ten seconds this
    // allows about one second of CPU.
    EXPECT_LT(cpu / wall, 0.10) << "CPU " << cpu << " s over " << wall << " s";
}

} // namespace
