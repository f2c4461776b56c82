// The options every web client is made with: what the settings give each
// kind of client, and that a client set up with them uses every one.
#include "services/http/ServiceOptions.h"

#include "app/settings/AppSettings.h"
#include "services/http/GeoServerBase.h"
#include "support/services/LocalWebServer.h"

#include <gtest/gtest.h>

#include <string>

using Reply = LocalWebServer::Reply;

namespace {

// Hands a request to the inherited RequestText, so that a test can send one through the behaviour
// of the base class alone.
class Client : public GeoServerBase {
public:
    const wchar_t* GetName() const override { return L"test"; }
    bool Get(const std::string& url, std::string& reply) { return RequestText(url, reply); }
};

// Copies each char to one wchar_t without decoding UTF-8, which fits ASCII text but would split a
// two-byte character in two.
std::wstring Wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

} // namespace

TEST(ServiceOptions, EachKindTakesItsTimeOutAndEveryKindTheProxyAndCertificateFile)
{
    struct Case {
        ServiceKind kind;
        int search, elevation, tile;
        std::uint32_t expected;
    };
    // The three time-outs differ within a row, so taking the wrong one shows: Places with 10, 5
    // and 60 must give 10. Negative values matter because the result is unsigned: -3 has to become
    // 0, not wrap round to a huge number. Elevation keeps 7 but turns 0, -1 and 600 into 60.
    const Case cases[] = {
        {ServiceKind::Places, 10, 5, 60, 10},
        {ServiceKind::Places, 0, 5, 60, 0},      // no limit
        {ServiceKind::Places, -3, 5, 60, 0},
        {ServiceKind::Elevation, 10, 7, 60, 7},
        {ServiceKind::Elevation, 10, 0, 60, 60}, // never without a bound
        {ServiceKind::Elevation, 10, -1, 60, 60},
        {ServiceKind::Elevation, 10, 600, 60, 60},
        {ServiceKind::Tiles, 10, 5, 60, 60},
        {ServiceKind::Tiles, 10, 5, 2, 2},
        {ServiceKind::Tiles, 10, 5, 0, 0},
    };
    for (const Case& c : cases) {
        AppSettings settings;
        settings.SearchTimeoutSecs = c.search;
        settings.ElevTimeoutSecs = c.elevation;
        settings.TileTimeoutSecs = c.tile;
        settings.ProxyHost = L"proxy.invalid:3128";
        settings.ProxyUser = L"user";
        settings.ProxyPass = L"pass";
        settings.CaBundle = L"/etc/kv/server.pem";
        const ServiceOptions options = MakeServiceOptions(settings, c.kind);
        EXPECT_EQ(options.timeoutSecs, c.expected) << static_cast<int>(c.kind) << " " << c.search << " "
                                                    << c.elevation << " " << c.tile;
        EXPECT_EQ(options.proxyHost, L"proxy.invalid:3128");
        EXPECT_EQ(options.proxyUser, L"user");
        EXPECT_EQ(options.proxyPass, L"pass");
        EXPECT_EQ(options.caBundle, L"/etc/kv/server.pem");
        // The settings give neither a user agent nor a stop; the caller fills these in, as the
        // next test does.
        EXPECT_TRUE(options.userAgent.empty());
        EXPECT_FALSE(options.stop);
    }
}

TEST(ServiceOptions, AConfiguredClientUsesProxyUserAgentCertificateFileAndStop)
{
    LocalWebServer proxy;
    proxy.Route("/via", Reply().Body("proxied"));
    LocalWebServer secure(LocalWebServer::Https);
    secure.Route("/secure", Reply().Body("ok"));
    secure.Route("/held", Reply().Body("late").Delay(600000));

    ServiceOptions options;
    options.timeoutSecs = 7;
    options.proxyHost = Wide(proxy.HostPort());
    options.proxyUser = L"user";
    options.proxyPass = L"pass";
    options.userAgent = "Korvalinde-Test/1";
    Client client;
    client.Configure(options);
    EXPECT_EQ(client.GetTimeout(), 7u);
    std::string reply;
    // The .invalid domain is reserved and does not resolve, so the answer can only have come
    // through the proxy, which gets the whole URL as its target.
    ASSERT_TRUE(client.Get("http://origin.invalid/via", reply));
    EXPECT_EQ(reply, "proxied");
    const auto requests = proxy.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "http://origin.invalid/via");
    // Base64 of "user:pass". As one request was recorded, the credentials went out with it and not
    // after a 407 challenge.
    EXPECT_EQ(requests[0].Header("Proxy-Authorization"), "Basic dXNlcjpwYXNz");
    EXPECT_EQ(requests[0].Header("User-Agent"), "Korvalinde-Test/1");

    // Without a proxy, trusting the test server's certificate; a stop that
    // says yes ends the request that is held.
    options = {};
    options.caBundle = Wide(LocalWebServer::CertificatePath());
    bool stopping = false;
    // Holds a reference, so setting stopping below changes the answer without another Configure.
    options.stop = [&stopping] { return stopping; };
    // Configuring the same client again has to drop what the first options set: the proxy goes,
    // and the empty user agent brings back CommonUserAgent.
    client.Configure(options);
    EXPECT_EQ(client.GetProxyHost(), "");
    ASSERT_TRUE(client.Get(secure.BaseUrl() + "secure", reply));
    EXPECT_EQ(reply, "ok");
    EXPECT_EQ(secure.Requests().back().Header("User-Agent"), CommonUserAgent);
    stopping = true;
    EXPECT_FALSE(client.Get(secure.BaseUrl() + "held", reply));
}
