#pragma once

#include "services/http/ServiceOptions.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The largest text reply and the largest binary reply (a map tile) a client
// takes; a longer body fails the transfer like any other error.
inline constexpr std::size_t MaxTextReplyBytes = 32u << 20;
inline constexpr std::size_t MaxBinaryReplyBytes = 16u << 20;
// Redirects followed before a transfer fails.
inline constexpr long MaxRedirects = 10;

// The user agent every client sends unless it names itself.
inline constexpr const char* CommonUserAgent =
    "Mozilla/5.0 (Windows; U; Windows NT 5.0; de; rv:1.8.1.11) Gecko/20071127 Firefox/2.0.0.11";

// A new libcurl easy handle. The library is loaded and set up once, on the
// first call from any thread (never at program start). Null when none can be
// made (also when the library is missing).
CURL* CreateCurlHandle();
// Releases a handle of CreateCurlHandle; null is ignored.
void ReleaseCurlHandle(CURL* handle);

// The options every request shares, in this order: fail on an HTTP status of
// 400 or more, follow redirects (at most MaxRedirects, HTTP and HTTPS only),
// the common user agent, and certificate checks of peer and host name against
// the system's certificate store, or against caBundle when that names a file.
// Stops at the first option that fails and returns its code; CURLE_OK when all
// were set. The handle comes from CreateCurlHandle.
CURLcode SetCommonCurlOptions(CURL* handle, const std::string& caBundle = {});

// libcurl write callback: appends the chunk's bytes to the std::string behind
// target, unchanged. The reply is decoded once, as a whole, by its reader, so
// a character split between two chunks stays whole. A chunk that would take
// the text past MaxTextReplyBytes ends the transfer (returns 0).
std::size_t AppendResponseText(char* data, std::size_t size, std::size_t count, void* target);
// The same for the std::vector<std::uint8_t> behind target, capped at
// MaxBinaryReplyBytes.
std::size_t AppendResponseBytes(char* data, std::size_t size, std::size_t count, void* target);

// The address of a service request: the base URL (the default when the
// override is empty; one "/" added when it lacks a final one) and the path.
std::string JoinServiceUrl(std::wstring_view baseOverride, std::string_view defaultBase, std::string_view path);

// The base of every web service client: the proxy and time-out of one client
// object, the one way each libcurl handle is prepared, and the pacing of its
// transfers with the optional back-off on HTTP 429. A client object is used
// by one thread at a time; every request runs to its end on the calling
// thread and leaves no handle or connection behind.
class GeoServerBase {
public:
    GeoServerBase() = default;
    GeoServerBase(const GeoServerBase&) = delete;
    GeoServerBase& operator=(const GeoServerBase&) = delete;
    virtual ~GeoServerBase() = default;

    // The name of the service.
    virtual const wchar_t* GetName() const = 0;

    // Takes every option: time-out, proxy, certificate file, user agent and stop.
    void Configure(const ServiceOptions& options);

    // The proxy (host[:port]) and its credentials; each may be null. A null
    // host means no proxy; a null user no credentials; a user without a
    // password gives the user name alone. An empty host disables the proxy.
    void SetProxy(const wchar_t* host, const wchar_t* user, const wchar_t* password);
    // The whole-transfer time limit in seconds (0: none); returns the previous one.
    std::uint32_t SetTimeout(std::uint32_t seconds);
    // A certificate file (PEM) that replaces the system's store for this
    // client; empty: the system's store.
    void SetCaBundle(const std::wstring& path);
    // Asked on the calling thread while a transfer runs, about once a second
    // at least even while it waits for the server; true ends the transfer,
    // which then fails. Empty: every transfer runs to its end or time-out.
    void SetStop(std::function<bool()> stop) { m_stop = std::move(stop); }

    const std::string& GetProxyHost() const { return m_proxyHost; }
    const std::string& GetProxyCredentials() const { return m_proxyCredentials; }
    std::uint32_t GetTimeout() const { return m_timeout; }
    std::uint32_t GetMinimumInterval() const { return m_minimumInterval; }
    // Why the last request, or the reading of its reply, failed, in the
    // words of DescribeTransferFailure; empty when the service answered.
    const std::wstring& GetFailure() const { return m_failure; }

protected:
    // Prepares a handle: the common options, the user agent (when set), the time-out (only when not 0),
    // the URL, the proxy and credentials (only with a proxy host), the write
    // function and its target. Returns the code of the first option that
    // failed, else CURLE_OK.
    CURLcode SetupRequest(CURL* handle, const std::string& url, std::uint32_t timeout,
                          curl_write_callback write, void* writeData);
    // Runs the transfer, first waiting out the minimum interval since the
    // last start; with the retry flag an HTTP 429 answer raises the interval
    // by 100 ms and repeats, until it has reached 1500 ms (at most 16
    // transfers a call). Returns the code of the last transfer.
    CURLcode Perform(CURL* handle);

    // A text request: GET url with the object's time-out, the reply's bytes in
    // reply. extraHeaders (may be null) are sent as they are; userAgent, when
    // not empty, replaces the common one. True when every step succeeded.
    bool RequestText(const std::string& url, std::string& reply, const std::vector<std::string>* extraHeaders = nullptr,
                     const std::string& userAgent = {}, std::uint32_t timeout = UseObjectTimeout);
    static constexpr std::uint32_t UseObjectTimeout = 0xFFFFFFFFu;
    // A binary request (a map tile) the same way, with the object's time-out.
    bool RequestBytes(const std::string& url, std::vector<std::uint8_t>& reply);

    void SetRetryOn429(bool retry) { m_retryOn429 = retry; }
    // What is asked whether the caller has ended the work (SetStop).
    const std::function<bool()>& Stop() const { return m_stop; }
    // For a reply that came but cannot be used.
    void SetFailure(std::wstring cause) { m_failure = std::move(cause); }

private:
    // A request of either kind, its reply written by write to target.
    bool Request(const std::string& url, curl_write_callback write, void* target,
                 const std::vector<std::string>* extraHeaders, const std::string& userAgent, std::uint32_t timeout);

    std::string m_proxyHost;
    std::string m_proxyCredentials;
    std::uint32_t m_timeout = 60;
    bool m_retryOn429 = false;
    std::uint32_t m_minimumInterval = 0;
    std::uint32_t m_lastStart = 0;
    std::string m_caBundle;
    std::string m_userAgent;
    std::function<bool()> m_stop;
    std::wstring m_failure;
};

// Reads a number at the start of text as scanf's "%lf" does, in every locale:
// white space skipped, an optional sign, decimal digits with an optional
// point and exponent (or inf, nan). consumed (may be null) gets the end of
// the number within text. False when no number begins there.
bool ScanDouble(std::string_view text, double& value, std::size_t* consumed = nullptr);
