// The limiter's work on a text of many short lines is a table of its lines;
// made by growing, that table was copied again and again and took most of the
// conversion of such a text. Counted here by replacing operator new, which is
// why this test is a program of its own.
#include "help/core/MarkdownLimiter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

bool g_counting = false;
std::size_t g_allocations = 0;

std::size_t AllocationsOfApply(const std::string& markdown)
{
    g_allocations = 0;
    g_counting = true;
    const std::string limited = MarkdownLimiter::Apply(markdown);
    g_counting = false;
    EXPECT_FALSE(limited.empty());
    return g_allocations;
}

std::string Repeat(const std::string& unit, std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += unit;
    return text;
}

} // namespace

// This operator delete frees what this operator new took from malloc; gcc
// cannot see the pair once it inlines them into their callers.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size)
{
    if (g_counting)
        ++g_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return ::operator new(size);
}

void operator delete(void* block) noexcept
{
    std::free(block);
}

void operator delete[](void* block) noexcept
{
    ::operator delete(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    ::operator delete(block);
}

TEST(MarkdownLimiterAllocations, ATextOfShortLinesTakesAsManyAllocationsAtAnyLength)
{
    // A string may outgrow its reserve once; no table grows step by step.
    for (const std::string unit : {"x\n", "x\n\n", "* x\n", "> x\n", "|\n", "```\nx\n```\n\n"}) {
        SCOPED_TRACE(unit);
        const std::size_t small = AllocationsOfApply(Repeat(unit, 4 * 1024));
        const std::size_t large = AllocationsOfApply(Repeat(unit, 64 * 1024));
        EXPECT_LE(large, small + 2);
    }
}
