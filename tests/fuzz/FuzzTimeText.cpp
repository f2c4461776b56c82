// Time texts on any bytes: a time that reads is one the writer can write, and
// what it writes reads back as the same time; its calendar fields give the
// time back.
#include "FuzzTarget.h"

#include "filters/core/FilterTime.h"

#include <ctime>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int64_t time = ParseIso8601Time(text);
    if (time != 0) {
        const std::string written = FormatIso8601Time(time);
        KV_FUZZ_CHECK(!written.empty());
        KV_FUZZ_CHECK(ParseIso8601Time(written) == time);
        std::tm fields{};
        KV_FUZZ_CHECK(UtcTimeToTm(&fields, &time));
        std::int64_t back = 0;
        KV_FUZZ_CHECK(MakeUtcTime(&back, &fields) && back == time);
    }
    return 0;
}
