#include "services/http/GeoServerBase.h"

#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using Reply = LocalWebServer::Reply;

namespace {

// The request base with its protected steps opened for the tests.
class Client : public GeoServerBase {
public:
    explicit Client(bool retry = false) { SetRetryOn429(retry); }
    const wchar_t* GetName() const override { return L"test"; }
    bool Get(const std::string& url, std::string& reply) { return RequestText(url, reply); }
    // Sets up a handle as a request would and reads back the time-out libcurl
    // was given, by a transfer to a server that waits longer.
    using GeoServerBase::SetupRequest;
};

TEST(GeoServerBase, StartsWithDefaultsAndTakesTimeouts)
{
    Client client;
    EXPECT_EQ(client.GetTimeout(), 60u);
    EXPECT_EQ(client.GetMinimumInterval(), 0u);
    EXPECT_EQ(client.SetTimeout(5), 60u);
    EXPECT_EQ(client.SetTimeout(0), 5u);
}

TEST(GeoServerBase, SetProxyStoresHostAndCredentials)
{
    struct Case {
        const wchar_t* host;
        const wchar_t* user;
        const wchar_t* password;
        const char* wantHost;
        const char* wantCredentials;
    };
    const Case cases[] = {
        {L"proxy:3128", L"user", L"", "proxy:3128", "user"},
        {L"proxy:3128", L"user", nullptr, "proxy:3128", "user"},
        {L"proxy:3128", L"user", L"pass", "proxy:3128", "user:pass"},
        {L"proxy:3128", nullptr, L"pass", "proxy:3128", ""},
        {nullptr, L"user", L"pass", "", ""},
        {L"", L"user", L"pass", "", "user:pass"},
    };
    for (const Case& c : cases) {
        Client client;
        client.SetProxy(L"old", L"old", L"old");
        client.SetProxy(c.host, c.user, c.password);
        EXPECT_EQ(client.GetProxyHost(), c.wantHost);
        EXPECT_EQ(client.GetProxyCredentials(), c.wantCredentials);
    }
}

TEST(GeoServerBase, TextReplyComesWholeAcrossOneByteChunks)
{
    LocalWebServer server;
    const std::string body = "S\xc3\xa3o Paulo \xe2\x82\xac";
    server.Route("/text", Reply().Body(body).Chunks(1, 2));
    Client client;
    std::string reply;
    ASSERT_TRUE(client.Get(server.BaseUrl() + "text", reply));
    EXPECT_EQ(reply, body);
}

TEST(GeoServerBase, FailuresAreNeverRepeated)
{
    LocalWebServer server;
    server.Route("/slow", Reply().Body("late").Delay(3000));
    server.Route("/html", Reply().Status(200).Body("<html>oops</html>"));
    Client client(true);
    std::string reply = "old";
    EXPECT_FALSE(client.Get(server.BaseUrl() + "missing", reply));
    EXPECT_TRUE(reply.empty());

    client.SetTimeout(1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(client.Get(server.BaseUrl() + "slow", reply));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

    // A page with status 200 is a successful transfer; the readers judge it.
    EXPECT_TRUE(client.Get(server.BaseUrl() + "html", reply));
    EXPECT_EQ(reply, "<html>oops</html>");
    // One request each, though the client backs off on 429.
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(GeoServerBase, TimeoutZeroSetsNoLimit)
{
    LocalWebServer server;
    server.Route("/slow", Reply().Body("late").Delay(1500));
    Client client;
    client.SetTimeout(0);
    std::string reply;
    EXPECT_TRUE(client.Get(server.BaseUrl() + "slow", reply));
    EXPECT_EQ(reply, "late");
}

TEST(GeoServerBase, StopEndsATransferThatWaitsWithoutLimit)
{
    LocalWebServer server;
    server.Route("/stall", Reply().Body("late").Delay(600000));
    server.Route("/quick", Reply().Body("done"));
    Client client;
    client.SetTimeout(0);
    // Asked while the request waits; it says stop once the server has the
    // request, so the transfer can only end through it.
    int asked = 0;
    client.SetStop([&] {
        ++asked;
        return !server.Requests().empty();
    });
    std::string reply = "old";
    EXPECT_FALSE(client.Get(server.BaseUrl() + "stall", reply));
    EXPECT_GT(asked, 0);
    EXPECT_TRUE(reply.empty());
    // A stop that never fires leaves transfers alone.
    server.ClearRequests();
    client.SetStop([] { return false; });
    EXPECT_TRUE(client.Get(server.BaseUrl() + "quick", reply));
    EXPECT_EQ(reply, "done");
}

TEST(GeoServerBase, RedirectsAreFollowedUpToTen)
{
    LocalWebServer server;
    for (int i = 0; i < 12; ++i)
        server.Route("/r" + std::to_string(i), Reply().RedirectTo("/r" + std::to_string(i + 1)));
    server.Route("/r12", Reply().Body("end"));
    server.Route("/short", Reply().RedirectTo("/r10"));
    Client client;
    std::string reply;
    EXPECT_TRUE(client.Get(server.BaseUrl() + "short", reply));
    EXPECT_EQ(reply, "end");
    EXPECT_FALSE(client.Get(server.BaseUrl() + "r0", reply));
}

TEST(GeoServerBase, TextAboveTheCapFails)
{
    LocalWebServer server;
    server.Route("/big", Reply().Body("x").Repeat(MaxTextReplyBytes + 1));
    server.Route("/fits", Reply().Body("x").Repeat(MaxTextReplyBytes));
    Client client;
    std::string reply;
    EXPECT_FALSE(client.Get(server.BaseUrl() + "big", reply));
    EXPECT_TRUE(client.Get(server.BaseUrl() + "fits", reply));
    EXPECT_EQ(reply.size(), MaxTextReplyBytes);
}

TEST(GeoServerBase, EmptyChunkIsAcceptedWithoutChange)
{
    std::string text = "abc";
    EXPECT_EQ(AppendResponseText(nullptr, 1, 0, &text), 0u);
    EXPECT_EQ(text, "abc");
    char data[] = "de";
    EXPECT_EQ(AppendResponseText(data, 1, 2, &text), 2u);
    EXPECT_EQ(text, "abcde");
}

TEST(GeoServerBase, BackOffOn429PacesEveryLaterRequest)
{
    LocalWebServer server;
    server.Route("*", Reply().Status(429));
    Client client(true);
    std::string reply;
    EXPECT_FALSE(client.Get(server.BaseUrl() + "x", reply));
    std::vector<LocalWebServer::Request> requests = server.Requests();
    ASSERT_EQ(requests.size(), 16u);
    // The server logs when a request line arrives, somewhat after the client
    // started it (more so on a busy machine): a late first arrival shortens
    // every span counted from it, so each request is held to the sum of the
    // pauses before it, with slack for that one delay. Counted from before
    // each pause, the spans would fall short by whole intervals, seconds by
    // the last request.
    constexpr double Slack = 250.0;
    double due = 0.0;
    for (std::size_t i = 1; i < requests.size(); ++i) {
        due += 100.0 * static_cast<double>(i);
        EXPECT_GE(requests[i].startMs - requests[0].startMs, due - Slack) << i;
    }
    EXPECT_EQ(due, 12000.0);
    EXPECT_EQ(client.GetMinimumInterval(), 1500u);

    // The next request waits out the interval and makes one attempt.
    EXPECT_FALSE(client.Get(server.BaseUrl() + "x", reply));
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 17u);
    EXPECT_GE(requests[16].startMs - requests[15].startMs, 1500.0 - Slack);

    // Without the flag a 429 fails at once.
    Client plain;
    server.ClearRequests();
    EXPECT_FALSE(plain.Get(server.BaseUrl() + "x", reply));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(GeoServerBase, ProxyGetsAbsoluteFormWithCredentials)
{
    LocalWebServer proxy;
    proxy.Route("/via", Reply().Body("proxied"));
    Client client;
    const std::string hostPort = proxy.HostPort();
    const std::wstring host(hostPort.begin(), hostPort.end());
    client.SetProxy(host.c_str(), L"user", L"pass");
    std::string reply;
    // The origin named in the URL is never reached: the proxy answers.
    ASSERT_TRUE(client.Get("http://origin.invalid/via", reply));
    EXPECT_EQ(reply, "proxied");
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://origin.invalid/via");
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(requests[0].Header("User-Agent"), CommonUserAgent);
}

TEST(GeoServerBase, HttpsVerifiesPeerUnlessGivenTheCertificate)
{
    LocalWebServer server(LocalWebServer::Https);
    server.Route("/secure", Reply().Body("ok"));
    Client client;
    std::string reply;
    EXPECT_FALSE(client.Get(server.BaseUrl() + "secure", reply));
    const std::string cert = LocalWebServer::CertificatePath();
    client.SetCaBundle(std::wstring(cert.begin(), cert.end()));
    ASSERT_TRUE(client.Get(server.BaseUrl() + "secure", reply));
    EXPECT_EQ(reply, "ok");
}

TEST(GeoServerBase, JoinServiceUrlAddsOneSlash)
{
    EXPECT_EQ(JoinServiceUrl(L"", "http://api.example.org/", "search?q=a"), "http://api.example.org/search?q=a");
    EXPECT_EQ(JoinServiceUrl(L"http://127.0.0.1:8/x", "http://d/", "p"), "http://127.0.0.1:8/x/p");
    EXPECT_EQ(JoinServiceUrl(L"http://127.0.0.1:8/x/", "http://d/", "p"), "http://127.0.0.1:8/x/p");
}

} // namespace
