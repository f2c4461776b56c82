// Converting Markdown texts made to be slow: long runs of the characters from
// which the converter looks ahead for a partner, deep nesting of quotes and
// lists, and HTML blocks without their end. Each shape is converted at 4, 16
// and 64 KB; the time must grow in proportion to the size (the fitted O(N)
// line and its RMS show how well it does) and stay well under 100 ms at
// 64 KB. An ordinary topic text of the same sizes is the baseline.
//
// Measure a Release build. Discount grows its strings 100 bytes at a time;
// the address sanitizer's realloc moves the block every time, so under the
// sanitizers (and in the fuzz build) any conversion takes time in proportion
// to the square of the page's size, whatever the text holds.
#include "help/core/MarkdownConverter.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t kSizes[] = {4 * 1024, 16 * 1024, 64 * 1024};

std::string Repeat(const std::string& unit, std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += unit;
    text.resize(size);
    return text;
}

// Lines each one step deeper than the one before: "unit" i times, then "x".
std::string Deepening(const std::string& unit, std::size_t size)
{
    std::string text;
    for (std::size_t depth = 0; text.size() < size; ++depth) {
        for (std::size_t i = 0; i < depth; ++i)
            text += unit;
        text += "* x\n";
    }
    text.resize(size);
    return text;
}

struct Shape {
    const char* name;
    std::string (*make)(std::size_t size);
};

const Shape kShapes[] = {
    {"quotes", [](std::size_t n) { return Repeat(">", n); }},
    {"quotes_blank", [](std::size_t n) { return Repeat("> ", n); }},
    {"quoted_lists", [](std::size_t n) { return Repeat("> * ", n); }},
    {"bullets", [](std::size_t n) { return Repeat("* ", n); }},
    {"numbers", [](std::size_t n) { return Repeat("1. ", n); }},
    {"emphasis", [](std::size_t n) { return Repeat("*_", n); }},
    {"emphasis_lines", [](std::size_t n) { return Repeat("*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_*_\n", n); }},
    {"emphasis_runs", [](std::size_t n) { return Repeat("***___**__*_", n); }},
    {"emphasis_words", [](std::size_t n) { return Repeat("*a _b **c __d ", n); }},
    {"angles", [](std::size_t n) { return Repeat("<", n); }},
    {"tag_starts", [](std::size_t n) { return Repeat("<a", n); }},
    {"end_tag_starts", [](std::size_t n) { return Repeat("</", n); }},
    {"tag_with_blanks", [](std::size_t n) { return Repeat("<a ", n); }},
    {"brackets", [](std::size_t n) { return Repeat("[", n); }},
    {"closed_brackets", [](std::size_t n) { return Repeat("[[]", n); }},
    {"links", [](std::size_t n) { return Repeat("[a](", n); }},
    {"images", [](std::size_t n) { return Repeat("![a", n); }},
    {"footnotes", [](std::size_t n) { return Repeat("[^", n); }},
    {"backticks", [](std::size_t n) { return Repeat("`", n); }},
    {"backtick_runs", [](std::size_t n) { return Repeat("`a``b```c", n); }},
    {"tildes", [](std::size_t n) { return Repeat("~", n); }},
    {"autolinks", [](std::size_t n) { return Repeat("<http://", n); }},
    {"mail_links", [](std::size_t n) { return Repeat("<a@", n); }},
    {"angle_lines", [](std::size_t n) { return Repeat("<\n", n); }},
    {"div_blocks", [](std::size_t n) { return Repeat("<div>\n\n", n); }},
    {"comments", [](std::size_t n) { return Repeat("<!--\n\n", n); }},
    {"style_blocks", [](std::size_t n) { return Repeat("<style>\n\n", n); }},
    {"pre_blocks", [](std::size_t n) { return Repeat("<pre>\n\n", n); }},
    {"table_lines", [](std::size_t n) { return Repeat("|\n", n); }},
    {"heading_lines", [](std::size_t n) { return Repeat("# \n", n); }},
    {"list_items", [](std::size_t n) { return Repeat("* x\n", n); }},
    {"deep_lists", [](std::size_t n) { return Deepening("    ", n); }},
    {"deep_quotes", [](std::size_t n) { return Deepening("> ", n); }},
    {"nested_emphasis",
     [](std::size_t n) {
         const std::string half(n / 4, '*');
         return half + "a" + half;
     }},
    {"long_list_item", [](std::size_t n) { return "* a\n" + Repeat("x\n", n).substr(4); }},
    {"ordinary",
     [](std::size_t n) {
         return Repeat("## Heading\n\nSome *text* with `code`, a [link](help_tutorial) and <b>bold</b> words.\n\n"
                       "* one\n* two\n\n> a quote\n\n",
                       n);
     }},
};

void ConvertText(benchmark::State& state, const Shape* shape)
{
    const std::string markdown = shape->make(static_cast<std::size_t>(state.range(0)));
    MarkdownConverter converter;
    std::string page;
    for (auto _ : state) {
        converter.ConvertToHtml(page, markdown);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * markdown.size()));
    state.SetComplexityN(static_cast<int64_t>(markdown.size()));
}

const bool kRegistered = [] {
    for (const Shape& shape : kShapes) {
        benchmark::internal::Benchmark* bench = benchmark::RegisterBenchmark(shape.name, ConvertText, &shape);
        for (const std::size_t size : kSizes)
            bench->Arg(static_cast<int64_t>(size));
        bench->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
    }
    return true;
}();

} // namespace
BENCHMARK_MAIN();
