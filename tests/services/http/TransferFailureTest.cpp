/*
 * Checks the wording DescribeTransferFailure gives for a table of libcurl result codes and HTTP
 * statuses.
 */
#include "services/http/TransferFailure.h"

#include <gtest/gtest.h>

TEST(TransferFailure, NamesTheCausesAUserCanActOn)
{
    struct Case {
        CURLcode code;
        long status;
        const wchar_t* text;
    };
    // With CURLE_HTTP_RETURNED_ERROR the status goes into the text, 503 as "HTTP status 503",
    // while 0 leaves the number out. CURLE_BAD_CONTENT_ENCODING has no wording of its own and is
    // told by its number, 61.
    const Case cases[] = {
        {CURLE_OK, 0, L""},
        {CURLE_COULDNT_RESOLVE_HOST, 0, L"host not found"},
        {CURLE_COULDNT_RESOLVE_PROXY, 0, L"proxy not found"},
        {CURLE_COULDNT_CONNECT, 0, L"no connection"},
        {CURLE_OPERATION_TIMEDOUT, 0, L"time-out"},
        {CURLE_HTTP_RETURNED_ERROR, 503, L"HTTP status 503"},
        {CURLE_HTTP_RETURNED_ERROR, 0, L"HTTP error"},
        {CURLE_PEER_FAILED_VERIFICATION, 0, L"certificate not trusted"},
        {CURLE_GOT_NOTHING, 0, L"connection broken"},
        {CURLE_BAD_CONTENT_ENCODING, 0, L"transfer failed (libcurl error 61)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DescribeTransferFailure(c.code, c.status), c.text) << c.code;
}
