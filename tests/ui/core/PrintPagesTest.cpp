// The page arithmetic of a print job: the page inside the margins, the
// footer strip and which part prints which page.
#include "ui/core/PrintPages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A4 at 254 dpi (10 pixels a millimetre) with an unprintable border of 5 mm
// left and top, 4 mm right and 6 mm bottom.
PrintPaper BorderedA4()
{
    PrintPaper paper;
    paper.dpiX = paper.dpiY = 254;
    paper.paperWidth = 2100;
    paper.paperHeight = 2970;
    paper.offsetX = 50;
    paper.offsetY = 50;
    paper.width = 2100 - 50 - 40;
    paper.height = 2970 - 50 - 60;
    return paper;
}

TEST(PrintPageRect, MarginsCountFromThePaperEdge)
{
    const PrintPaper paper = BorderedA4();
    const struct {
        PrintMargins margins;
        Rect page;
    } cases[] = {
        // 0 mm: the whole printable area.
        {{0, 0, 0, 0}, {0, 0, 2010, 2860}},
        // Within the border: nothing added on that side.
        {{3, 5, 4, 6}, {0, 0, 2010, 2860}},
        // Beyond it: only the part beyond.
        {{20, 20, 20, 20}, {150, 150, 2010 - 160, 2860 - 140}},
        // Margins wider than the paper: an empty page, never an inverted one.
        {{150, 200, 150, 200}, {1450, 1950, 1450, 1950}},
    };
    for (const auto& c : cases) {
        const Rect page = PrintPageRect(paper, c.margins);
        EXPECT_EQ(page.left, c.page.left) << c.margins.left;
        EXPECT_EQ(page.top, c.page.top) << c.margins.top;
        EXPECT_EQ(page.right, c.page.right) << c.margins.right;
        EXPECT_EQ(page.bottom, c.page.bottom) << c.margins.bottom;
    }
}

TEST(PrintPageRect, TwentyMillimetresFromTheEdgeAtAnyOffset)
{
    // Wherever the printable area lies, the page starts 20 mm from the
    // paper's edge (within a pixel of truncation).
    for (int offset : {0, 13, 47, 118}) {
        PrintPaper paper;
        paper.dpiX = paper.dpiY = 300;
        paper.paperWidth = 2480;
        paper.paperHeight = 3508;
        paper.offsetX = paper.offsetY = offset;
        paper.width = 2480 - 2 * offset;
        paper.height = 3508 - 2 * offset;
        const Rect page = PrintPageRect(paper, {20, 20, 20, 20});
        const double twenty = 20 * 300 / 25.4;
        EXPECT_NEAR(page.left + offset, twenty, 1.0) << offset;
        EXPECT_NEAR(page.top + offset, twenty, 1.0) << offset;
        EXPECT_NEAR(paper.paperWidth - (page.right + offset), twenty, 1.0) << offset;
        EXPECT_NEAR(paper.paperHeight - (page.bottom + offset), twenty, 1.0) << offset;
    }
}

TEST(SplitPrintFooter, TakesTheStripWithItsGapWhenThePageIsHighEnough)
{
    const struct {
        int pageHeight;
        int textHeight;
        bool split;
        int pageBottom; // after the split
    } cases[] = {
        {1000, 10, true, 1000 - 10 - 2},   // below 15 pixels: a gap of 2
        {1000, 50, true, 1000 - 50 - 10},  // else a fifth of the height
        {1000, 0, false, 1000},            // no font: no footer
        {40, 50, false, 40},               // tiny page: whole, no footer
        {45, 50, true, 0},                 // high enough by the rule: empty, not inverted
    };
    for (const auto& c : cases) {
        Rect page{0, 0, 500, c.pageHeight};
        Rect footer{};
        EXPECT_EQ(SplitPrintFooter(page, c.textHeight, footer), c.split) << c.pageHeight << "/" << c.textHeight;
        EXPECT_EQ(page.bottom, c.pageBottom) << c.pageHeight << "/" << c.textHeight;
        EXPECT_GE(page.Height(), 0);
        if (c.split) {
            EXPECT_EQ(footer.bottom, c.pageHeight);
            EXPECT_EQ(footer.Height(), c.textHeight);
            EXPECT_EQ(footer.Width(), 500);
        } else {
            EXPECT_TRUE(footer.IsEmpty());
        }
    }
}

TEST(PrintPageSequence, EachPartSeesItsOwnPagesFromOne)
{
    const PrintPageSequence pages({2, 1, 1});
    EXPECT_EQ(pages.Total(), 4u);
    const struct {
        std::uint32_t page;
        PrintPart part;
        std::uint32_t partPage;
    } cases[] = {{1, PrintPart::Map, 1},       {2, PrintPart::Map, 2},  {3, PrintPart::Elevation, 1},
                 {4, PrintPart::Diagrams, 1},  {5, PrintPart::None, 0}, {0, PrintPart::None, 0}};
    for (const auto& c : cases) {
        std::uint32_t partPage = 99;
        EXPECT_EQ(pages.PartOf(c.page, partPage), c.part) << c.page;
        EXPECT_EQ(partPage, c.partPage) << c.page;
    }
    // A skipped part takes no page.
    std::uint32_t partPage = 0;
    EXPECT_EQ(PrintPageSequence({0, 0, 3}).PartOf(1, partPage), PrintPart::Diagrams);
    EXPECT_EQ(PrintPageSequence({3, 0, 1}).PartOf(4, partPage), PrintPart::Diagrams);
    // Without parts the job is the one notice page.
    EXPECT_EQ(PrintPageSequence().Total(), 0u);
    EXPECT_EQ(PrintPageSequence().JobPages(), 1u);
}

} // namespace
