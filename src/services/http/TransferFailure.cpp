/*
 * Puts failed transfers into short phrases without a full stop, which CauseLine can turn into a
 * sentence on a line of its own.
 */
#include "services/http/TransferFailure.h"

#include "platform/core/CurlLibrary.h"

std::wstring DescribeTransferFailure(CURLcode code, long httpStatus)
{
    switch (code) {
    case CURLE_OK:
        return {};
    // A status of 503 gives "HTTP status 503"; without a status the text names no number, so the
    // user never reads "HTTP status 0".
    case CURLE_HTTP_RETURNED_ERROR:
        return httpStatus > 0 ? L"HTTP status " + std::to_wstring(httpStatus) : L"HTTP error";
    case CURLE_COULDNT_RESOLVE_HOST:
        return L"host not found";
    case CURLE_COULDNT_RESOLVE_PROXY:
        return L"proxy not found";
    case CURLE_COULDNT_CONNECT:
        return L"no connection";
    case CURLE_OPERATION_TIMEDOUT:
        return L"time-out";
    case CURLE_ABORTED_BY_CALLBACK:
        return L"cancelled";
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return L"certificate not trusted";
    case CURLE_SSL_CONNECT_ERROR:
        return L"secure connection failed";
    case CURLE_TOO_MANY_REDIRECTS:
        return L"too many redirects";
    case CURLE_WRITE_ERROR:
        return L"reply too long";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return L"connection broken";
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return L"address not usable";
    default:
        return L"transfer failed (libcurl error " + std::to_wstring(static_cast<int>(code)) + L")";
    }
}

std::wstring DescribeMissingHttpLibrary()
{
    const char* name = CurlLibrary::FileName;
    // Each char is widened by itself, which is right only while the file name is plain ASCII.
    return L"HTTP library " + std::wstring(name, name + std::char_traits<char>::length(name)) + L" not found";
}

std::wstring CauseLine(const std::wstring& cause)
{
    if (cause.empty())
        return {};
    // The line break takes index 0, so the first letter of the cause is line[1]; it exists because
    // an empty cause has returned already.
    std::wstring line = L"\n" + cause;
    // Only a to z is raised: "time-out" becomes "\nTime-out.", while "HTTP status 503" keeps its
    // beginning.
    if (line[1] >= L'a' && line[1] <= L'z')
        line[1] = static_cast<wchar_t>(line[1] - L'a' + L'A');
    if (line.back() != L'.')
        line += L'.';
    return line;
}
