/*
 * Runs the HTTP requests of the service clients through libcurl, whose functions are reached by
 * way of CurlLibrary. RequestText and RequestBytes both go through Request, which makes a new
 * handle, prepares it in SetupRequest, adds headers and user agent, and transfers in Perform. The
 * write callbacks gather the body in a buffer of the call, and the caller gets it only after
 * success. Proxy, time-out, stop function and pacing interval belong to the object and last from
 * one request to the next, so they are set before the request they are meant for.
 */
#include "services/http/GeoServerBase.h"
#include "services/http/TransferFailure.h"

#include "geo/base/TextConvert.h"
#include "platform/core/CurlLibrary.h"
#include "platform/files/PathBytes.h"

#include <charconv>
#include <chrono>
#include <thread>

namespace {

// Milliseconds of a monotonic clock, wrapping at 2^32 like a tick counter.
std::uint32_t TickCount()
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

template <typename Target>
std::size_t AppendCapped(Target& target, const char* data, std::size_t size, std::size_t count, std::size_t cap)
{
    // Tests by division, because the product itself could wrap round to a small number.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return 0;
    const std::size_t length = size * count;
    // Nothing to append: 0 equals the length offered, so libcurl sees no error.
    if (length == 0)
        return 0;
    // The first test keeps cap - length from wrapping below zero. With a cap of 33554432 and
    // 33554000 bytes held, a chunk of 432 still fits and one of 433 does not.
    if (length > cap || target.size() > cap - length)
        return 0; // libcurl ends the transfer with a write error
    target.insert(target.end(), data, data + length);
    return length;
}

// libcurl takes the value as a variable argument and reads numbers as long, so callers must pass
// 1L and not 1; the template keeps the type it is given.
template <typename Value>
CURLcode SetOption(CURL* handle, CURLoption option, Value value)
{
    return CurlLibrary::Get()->easySetopt(handle, option, value);
}

// libcurl's transfer-info callback: a non-zero answer aborts the transfer.
int AskStop(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return (*static_cast<const std::function<bool()>*>(stop))() ? 1 : 0;
}

// Frees a header list when the request ends.
struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList()
    {
        if (list != nullptr)
            CurlLibrary::Get()->slistFreeAll(list);
    }
};

// Owns the handle of one request, so that each way out of Request releases it.
struct EasyHandle {
    CURL* handle = CreateCurlHandle();
    ~EasyHandle() { ReleaseCurlHandle(handle); }
};

} // namespace

CURL* CreateCurlHandle()
{
    const CurlLibrary* library = CurlLibrary::Get();
    return library != nullptr ? library->easyInit() : nullptr;
}

void ReleaseCurlHandle(CURL* handle)
{
    // A handle that is not null can only exist once the library is loaded, so Get needs no test
    // here.
    if (handle != nullptr)
        CurlLibrary::Get()->easyCleanup(handle);
}

CURLcode SetCommonCurlOptions(CURL* handle, const std::string& caBundle)
{
    // Without this a 404 page would count as a successful reply. In the chain below each step runs
    // only while the code is CURLE_OK, so the first error is the one returned.
    CURLcode code = SetOption(handle, CURLOPT_FAILONERROR, 1L);
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_FOLLOWLOCATION, 1L);
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_MAXREDIRS, MaxRedirects);
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects have a list of their own; without it a redirect could also lead to FTP.
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_USERAGENT, CommonUserAgent);
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    if (code == CURLE_OK && !caBundle.empty())
        code = SetOption(handle, CURLOPT_CAINFO, caBundle.c_str());
    // Time-outs without signals: requests may run on any thread.
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_NOSIGNAL, 1L);
    return code;
}

std::size_t AppendResponseText(char* data, std::size_t size, std::size_t count, void* target)
{
    return AppendCapped(*static_cast<std::string*>(target), data, size, count, MaxTextReplyBytes);
}

std::size_t AppendResponseBytes(char* data, std::size_t size, std::size_t count, void* target)
{
    return AppendCapped(*static_cast<std::vector<std::uint8_t>*>(target), data, size, count, MaxBinaryReplyBytes);
}

std::string JoinServiceUrl(std::wstring_view baseOverride, std::string_view defaultBase, std::string_view path)
{
    std::string url = baseOverride.empty() ? std::string(defaultBase) : WideToUtf8(baseOverride);
    // "host/api" and "v1/xml" give "host/api/v1/xml"; the path must not begin with a slash, or
    // there would be two.
    if (url.empty() || url.back() != '/')
        url += '/';
    url += path;
    return url;
}

void GeoServerBase::SetProxy(const wchar_t* host, const wchar_t* user, const wchar_t* password)
{
    // Both are cleared first, so a call without host or user leaves nothing of an earlier setting
    // behind.
    m_proxyHost.clear();
    m_proxyCredentials.clear();
    if (host == nullptr)
        return;
    m_proxyHost = WideToAnsiString(host);
    if (user == nullptr)
        return;
    m_proxyCredentials = WideToAnsiString(user);
    if (password != nullptr && *password != L'\0') {
        m_proxyCredentials += ':';
        m_proxyCredentials += WideToAnsiString(password);
    }
}

void GeoServerBase::Configure(const ServiceOptions& options)
{
    SetTimeout(options.timeoutSecs);
    // These pointers are never null: an option left empty arrives as empty text, and SetupRequest
    // passes over an empty host.
    SetProxy(options.proxyHost.c_str(), options.proxyUser.c_str(), options.proxyPass.c_str());
    SetCaBundle(options.caBundle);
    m_userAgent = options.userAgent;
    SetStop(options.stop);
}

std::uint32_t GeoServerBase::SetTimeout(std::uint32_t seconds)
{
    const std::uint32_t previous = m_timeout;
    m_timeout = seconds;
    return previous;
}

void GeoServerBase::SetCaBundle(const std::wstring& path)
{
    m_caBundle = WideToPath(path);
}

CURLcode GeoServerBase::SetupRequest(CURL* handle, const std::string& url, std::uint32_t timeout,
                                     curl_write_callback write, void* writeData)
{
    CURLcode code = SetCommonCurlOptions(handle, m_caBundle);
    // Comes after the common options because the later setting wins; Request may replace it once
    // more for a single call.
    if (code == CURLE_OK && !m_userAgent.empty())
        code = SetOption(handle, CURLOPT_USERAGENT, m_userAgent.c_str());
    if (code == CURLE_OK && timeout != 0)
        code = SetOption(handle, CURLOPT_TIMEOUT, static_cast<long>(timeout));
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_URL, url.c_str());
    if (code == CURLE_OK && !m_proxyHost.empty()) {
        code = SetOption(handle, CURLOPT_PROXY, m_proxyHost.c_str());
        if (code == CURLE_OK && !m_proxyCredentials.empty())
            code = SetOption(handle, CURLOPT_PROXYUSERPWD, m_proxyCredentials.c_str());
    }
    // The callback casts writeData without a check, so the two must match: a std::string for
    // AppendResponseText, a byte vector for AppendResponseBytes.
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_WRITEFUNCTION, write);
    if (code == CURLE_OK)
        code = SetOption(handle, CURLOPT_WRITEDATA, writeData);
    // libcurl gets the address of m_stop, so the function must not be replaced while a transfer
    // runs. The callback is asked only once NOPROGRESS is switched off, as libcurl has it on by
    // default.
    if (code == CURLE_OK && m_stop) {
        code = SetOption(handle, CURLOPT_XFERINFOFUNCTION, &AskStop);
        if (code == CURLE_OK)
            code = SetOption(handle, CURLOPT_XFERINFODATA, static_cast<void*>(&m_stop));
        if (code == CURLE_OK)
            code = SetOption(handle, CURLOPT_NOPROGRESS, 0L);
    }
    return code;
}

CURLcode GeoServerBase::Perform(CURL* handle)
{
    for (;;) {
        const std::uint32_t now = TickCount();
        // Unsigned subtraction stays right when the clock wraps: a start at 4294967290 and a time
        // of 10 give 16 ms.
        const std::uint32_t since = now - m_lastStart;
        if (m_minimumInterval != 0 && since < m_minimumInterval)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_minimumInterval - since));
        // The start is the time after the pause: counted from before it, the
        // next pause would be shortened by this one and two transfers could
        // start closer together than the interval.
        m_lastStart = TickCount();
        const CURLcode code = CurlLibrary::Get()->easyPerform(handle);
        if (code == CURLE_OK || !m_retryOn429)
            return code;
        // The transfer code is the same for other HTTP errors, so the status has to tell a 429
        // apart.
        long status = 0;
        if (CurlLibrary::Get()->easyGetinfo(handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            status = 0;
        if (status != 429 || m_minimumInterval >= 1500)
            return code;
        // The raised interval stays with the object: after three such answers, later requests also
        // start at least 300 ms apart. The body of a refused answer is not handed to the write
        // function, so the repeat begins with an empty buffer.
        m_minimumInterval += 100;
    }
}

bool GeoServerBase::Request(const std::string& url, curl_write_callback write, void* target,
                            const std::vector<std::string>* extraHeaders, const std::string& userAgent,
                            std::uint32_t timeout)
{
    m_failure.clear();
    EasyHandle easy;
    if (easy.handle == nullptr) {
        // A missing handle has two causes, told apart here: no library, or a library that could
        // not make one.
        m_failure = CurlLibrary::Get() == nullptr ? DescribeMissingHttpLibrary()
                                                  : DescribeTransferFailure(CURLE_FAILED_INIT, 0);
        return false;
    }
    // A special value stands for the object's time-out because 0 already means no limit.
    CURLcode code = SetupRequest(easy.handle, url, timeout == UseObjectTimeout ? m_timeout : timeout, write, target);
    // libcurl keeps only a pointer to the list, so it must live until Perform has returned.
    HeaderList headers;
    if (code == CURLE_OK && extraHeaders != nullptr) {
        for (const std::string& line : *extraHeaders) {
            // On failure the result is null while the old list still exists; it goes to next first
            // so that the destructor can free the lines already added.
            curl_slist* next = CurlLibrary::Get()->slistAppend(headers.list, line.c_str());
            if (next == nullptr) {
                code = CURLE_OUT_OF_MEMORY;
                break;
            }
            headers.list = next;
        }
        if (code == CURLE_OK)
            code = SetOption(easy.handle, CURLOPT_HTTPHEADER, headers.list);
    }
    if (code == CURLE_OK && !userAgent.empty())
        code = SetOption(easy.handle, CURLOPT_USERAGENT, userAgent.c_str());
    if (code == CURLE_OK)
        code = Perform(easy.handle);
    if (code != CURLE_OK) {
        // Stays 0 when no HTTP answer came, for instance when the host was not found.
        long status = 0;
        if (CurlLibrary::Get()->easyGetinfo(easy.handle, CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            status = 0;
        m_failure = DescribeTransferFailure(code, status);
        return false;
    }
    return true;
}

bool GeoServerBase::RequestText(const std::string& url, std::string& reply, const std::vector<std::string>* extraHeaders,
                                const std::string& userAgent, std::uint32_t timeout)
{
    reply.clear();
    // A transfer that breaks off may have delivered part of the body; it stays in here and reply
    // remains empty.
    std::string collected;
    if (!Request(url, AppendResponseText, &collected, extraHeaders, userAgent, timeout))
        return false;
    reply = std::move(collected);
    return true;
}

bool GeoServerBase::RequestBytes(const std::string& url, std::vector<std::uint8_t>& reply)
{
    reply.clear();
    std::vector<std::uint8_t> collected;
    if (!Request(url, AppendResponseBytes, &collected, nullptr, {}, UseObjectTimeout))
        return false;
    reply = std::move(collected);
    return true;
}

bool ScanDouble(std::string_view text, double& value, std::size_t* consumed)
{
    std::size_t i = 0;
    // The range from tab to carriage return covers the line feed, vertical tab and form feed as
    // well.
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    std::size_t start = i;
    // from_chars takes a minus sign but no plus sign.
    if (start < text.size() && text[start] == '+') {
        ++start;
        // With the plus skipped, from_chars would read "+-5" as -5, so a second sign is refused
        // here.
        if (start < text.size() && text[start] == '-')
            return false;
    }
    double parsed = 0;
    const char* begin = text.data() + start;
    const auto result = std::from_chars(begin, text.data() + text.size(), parsed, std::chars_format::general);
    // Also taken for a number too large for a double, such as "1e999"; value is then left as it
    // was.
    if (result.ec != std::errc())
        return false;
    value = parsed;
    // Measured from the start of text, so skipped white space and a plus sign count: " +12.5m"
    // gives 6.
    if (consumed != nullptr)
        *consumed = static_cast<std::size_t>(result.ptr - text.data());
    return true;
}
