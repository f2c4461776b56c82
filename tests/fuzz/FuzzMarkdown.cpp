// Help pages from any text: the converter must finish in time (libFuzzer's
// timeout catches a text that makes Discount look ahead without bound), and
// whatever the text holds, the page's head keeps the one style element of
// the page template: no text of the topic lands in it.
#include "FuzzTarget.h"

#include "help/core/MarkdownConverter.h"

#include <string>

namespace {

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string markdown(reinterpret_cast<const char*>(data), size);
    MarkdownConverter converter;
    std::string page;
    if (!converter.ConvertToHtml(page, markdown))
        return 0;
    // The first end of a style element is the template's, and the head
    // closes right after it.
    const std::size_t styleEnd = Lower(page).find("</style");
    KV_FUZZ_CHECK(styleEnd != std::string::npos);
    KV_FUZZ_CHECK(page.compare(styleEnd, 25, "</style>\r\n</head>\r\n<body>") == 0);
    return 0;
}
