/*
 * Fetches one URL at a time over libcurl, passing the body to a writer while the calling thread
 * waits. Fetch resets the easy handle, sets its options, attaches it to the multi handle, then
 * alternates between PumpMultiTransfer, the progress call and a bounded sleep. Both libcurl
 * callbacks run inside the pump on that same thread and share a TransferSink on Fetch's stack, so
 * they need no lock. The easy handle has to leave the multi handle before Fetch returns.
 */
#include "services/update/CurlUpdateTransfer.h"

#include "platform/core/CurlLibrary.h"
#include "platform/files/PathBytes.h"
#include "services/http/GeoServerBase.h"

namespace {

// The callback data of one transfer.
struct TransferSink {
    // Points at the caller's writer, which outlives the sink because Fetch returns only after the
    // transfer has ended or been removed.
    const IUpdateTransfer::Writer* writer = nullptr;
    curl_off_t received = 0;
    curl_off_t total = 0;
};

// libcurl write callback: hands the bytes to the writer; a refusal is a short
// write, which makes libcurl fail the transfer.
std::size_t WriteUpdateChunk(char* data, std::size_t size, std::size_t count, void* context)
{
    // A product that would wrap is refused: returning 0 for a non-empty chunk counts as a short
    // write.
    if (size != 0 && count > static_cast<std::size_t>(-1) / size)
        return 0;
    const std::size_t length = size * count;
    auto* sink = static_cast<TransferSink*>(context);
    // Without a writer the bytes are dropped but reported as taken, so the transfer goes on.
    if (length == 0 || !*sink->writer)
        return length;
    return (*sink->writer)(data, length) ? length : 0;
}

// libcurl progress callback: keeps the counts for the progress; never stops
// the transfer (the progress does, between two waits).
int RecordDownloadProgress(void* context, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<TransferSink*>(context);
    sink->total = total;
    sink->received = received;
    return 0;
}

// libcurl reads the value through variable arguments as the type the option demands. Value is
// passed on exactly as deduced, hence the casts to long and void* and the 0L at the calls.
template <typename Value>
CURLcode SetOption(CURL* handle, CURLoption option, Value value)
{
    return CurlLibrary::Get()->easySetopt(handle, option, value);
}

// curl_off_t is signed; a negative count becomes 0 instead of a huge unsigned number.
std::uint64_t Count(curl_off_t value)
{
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

} // namespace

int PumpMultiTransfer(CURLM* multi)
{
    const CurlLibrary* curl = CurlLibrary::Get();
    int running = 0;
    CURLMcode code;
    do
        code = curl->multiPerform(multi, &running);
    while (code == CURLM_CALL_MULTI_PERFORM);
    if (code != CURLM_OK)
        return -1;
    // The result is looked up only once nothing runs any more; a transfer still under way is
    // simply 0.
    if (running != 0)
        return 0;
    int left = 0;
    while (CURLMsg* message = curl->multiInfoRead(multi, &left)) {
        if (message->msg == CURLMSG_DONE)
            return message->data.result == CURLE_OK ? 1 : -1;
    }
    return 0;
}

CurlUpdateTransfer::CurlUpdateTransfer(const std::wstring& caBundle) : m_caBundle(WideToPath(caBundle)) {}

CurlUpdateTransfer::~CurlUpdateTransfer()
{
    // Fetch detaches the easy handle on its way out, so the multi handle is empty when it is
    // cleaned up here.
    if (m_multi != nullptr)
        CurlLibrary::Get()->multiCleanup(m_multi);
    ReleaseCurlHandle(m_easy);
}

IUpdateTransfer::Result CurlUpdateTransfer::Fetch(const std::string& url, const Options& options,
    const Writer& writer, const Progress& progress)
{
    // Both handles are made at the first Fetch and then kept; one that could not be made is tried
    // again at the next call.
    if (m_easy == nullptr)
        m_easy = CreateCurlHandle();
    if (m_easy == nullptr)
        return Result::Failed;
    const CurlLibrary* curl = CurlLibrary::Get();
    if (m_multi == nullptr)
        m_multi = curl->multiInit();
    if (m_multi == nullptr)
        return Result::Failed;
    // The options of the last transfer go; its connection stays for this one.
    curl->easyReset(m_easy);

    TransferSink sink;
    sink.writer = &writer;
    CURLcode code = SetCommonCurlOptions(m_easy, m_caBundle);
    // From here each option is set only while the ones before succeeded, so the first error skips
    // the rest and nothing is started. A time-out of 0 leaves what the common options set.
    if (code == CURLE_OK && options.timeoutSeconds != 0)
        code = SetOption(m_easy, CURLOPT_TIMEOUT, static_cast<long>(options.timeoutSeconds));
    if (code == CURLE_OK)
        code = SetOption(m_easy, CURLOPT_URL, url.c_str());
    if (code == CURLE_OK && !options.proxyHost.empty()) {
        code = SetOption(m_easy, CURLOPT_PROXY, options.proxyHost.c_str());
        if (code == CURLE_OK && !options.proxyCredentials.empty())
            code = SetOption(m_easy, CURLOPT_PROXYUSERPWD, options.proxyCredentials.c_str());
    }
    if (code == CURLE_OK)
        code = SetOption(m_easy, CURLOPT_WRITEFUNCTION, &WriteUpdateChunk);
    if (code == CURLE_OK)
        code = SetOption(m_easy, CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    if (code == CURLE_OK)
        code = SetOption(m_easy, CURLOPT_XFERINFOFUNCTION, &RecordDownloadProgress);
    if (code == CURLE_OK)
        code = SetOption(m_easy, CURLOPT_XFERINFODATA, static_cast<void*>(&sink));
    // libcurl calls the progress function only with this switched off; otherwise both counts would
    // stay 0.
    if (code == CURLE_OK)
        code = SetOption(m_easy, CURLOPT_NOPROGRESS, 0L);
    if (code != CURLE_OK || curl->multiAddHandle(m_multi, m_easy) != CURLM_OK)
        return Result::Failed;

    // Stays Failed when the poll below breaks the loop.
    Result result = Result::Failed;
    for (;;) {
        // The pump comes before the progress call, so a transfer that ends in this step returns
        // without a further progress call.
        const int state = PumpMultiTransfer(m_multi);
        if (state != 0) {
            result = state > 0 ? Result::Done : Result::Failed;
            break;
        }
        if (progress && !progress(Count(sink.received), Count(sink.total))) {
            result = Result::Stopped;
            break;
        }
        // Sleeps until the connection has something, at most PollMs.
        if (curl->multiPoll(m_multi, nullptr, 0, PollMs, nullptr) != CURLM_OK)
            break;
    }
    // Each way out of the loop passes here. Removing the handle also ends a stopped transfer, so
    // no callback can reach the sink once it is gone.
    curl->multiRemoveHandle(m_multi, m_easy);
    return result;
}
