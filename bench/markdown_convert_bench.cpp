// Converting 64 KB Markdown texts made to be slow: long runs of the characters
// from which the converter looks ahead for a partner, deep nesting of quotes
// and lists, and HTML blocks without their end. Every case should take well
// under 100 ms; an ordinary topic text of the same size is the baseline.
#include "help/core/MarkdownConverter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kSize = 64 * 1024;

std::string Repeat(const std::string& unit)
{
    std::string text;
    while (text.size() < kSize)
        text += unit;
    text.resize(kSize);
    return text;
}

struct Text {
    const char* name;
    std::string markdown;
};

const std::vector<Text>& Texts()
{
    static const std::vector<Text> texts = [] {
        std::vector<Text> list = {
            {"quotes", Repeat(">")},
            {"quotes_blank", Repeat("> ")},
            {"quoted_lists", Repeat("> * ")},
            {"bullets", Repeat("* ")},
            {"numbers", Repeat("1. ")},
            {"emphasis", Repeat("*_")},
            {"angles", Repeat("<")},
            {"tag_starts", Repeat("<a")},
            {"end_tag_starts", Repeat("</")},
            {"tag_with_blanks", Repeat("<a ")},
            {"brackets", Repeat("[")},
            {"links", Repeat("[a](")},
            {"images", Repeat("![a")},
            {"footnotes", Repeat("[^")},
            {"backticks", Repeat("`")},
            {"tildes", Repeat("~")},
            {"autolinks", Repeat("<http://")},
            {"mail_links", Repeat("<a@")},
            {"angle_lines", Repeat("<\n")},
            {"div_blocks", Repeat("<div>\n\n")},
            {"comments", Repeat("<!--\n\n")},
            {"style_blocks", Repeat("<style>\n\n")},
            {"pre_blocks", Repeat("<pre>\n\n")},
            {"table_lines", Repeat("|\n")},
            {"heading_lines", Repeat("# \n")},
            {"list_items", Repeat("* x\n")},
        };
        std::string nested(kSize / 4, '*');
        list.push_back({"nested_emphasis", nested + "a" + nested});
        list.push_back({"long_list_item", "* a\n" + Repeat("x\n").substr(4)});
        list.push_back({"ordinary", Repeat("## Heading\n\nSome *text* with `code`, a [link](help_tutorial) and "
                                           "<b>bold</b> words.\n\n* one\n* two\n\n> a quote\n\n")});
        return list;
    }();
    return texts;
}

void BM_ConvertHostileText(benchmark::State& state)
{
    const Text& text = Texts()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(text.name);
    MarkdownConverter converter;
    std::string page;
    for (auto _ : state) {
        converter.ConvertToHtml(page, text.markdown);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.markdown.size()));
}
BENCHMARK(BM_ConvertHostileText)->DenseRange(0, 28)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
