/*
 * Works out the page rectangle of a print job, splits a footer off it and maps job pages to the
 * printed parts. PrintPageRect comes first, and SplitPrintFooter then shrinks its result in place.
 * Margins come in millimetres and the paper in device pixels, so borders are converted to
 * millimetres before the two are compared.
 */
#include "ui/core/PrintPages.h"

#include <algorithm>
#include <cmath>

namespace {

// One side's margin in pixels from the printable area's edge: the margin
// beyond the unprintable border, truncated; 0 when the border is wider.
int MarginBeyond(double marginMm, double borderMm, double pixelsPerMm)
{
    if (marginMm <= borderMm)
        return 0;
    // At 600 dpi (23.62 pixels per mm), a 10 mm margin over a 4 mm border gives 141.7, cut to 141
    // pixels.
    return static_cast<int>(std::trunc((marginMm - borderMm) * pixelsPerMm));
}

} // namespace

Rect PrintPageRect(const PrintPaper& paper, const PrintMargins& margins)
{
    Rect page{0, 0, paper.width, paper.height};
    const double px = paper.dpiX / 25.4;
    const double py = paper.dpiY / 25.4;
    // Without a resolution the borders below would be divided by zero, so the whole printable area
    // is returned.
    if (px <= 0 || py <= 0)
        return page;
    page.left = MarginBeyond(margins.left, paper.offsetX / px, px);
    page.top = MarginBeyond(margins.top, paper.offsetY / py, py);
    const double rightBorder = (paper.paperWidth - paper.offsetX - paper.width) / px;
    const double bottomBorder = (paper.paperHeight - paper.offsetY - paper.height) / py;
    page.right = paper.width - MarginBeyond(margins.right, rightBorder, px);
    page.bottom = paper.height - MarginBeyond(margins.bottom, bottomBorder, py);
    if (page.right < page.left)
        page.right = page.left;
    if (page.bottom < page.top)
        page.bottom = page.top;
    return page;
}

int PrintFooterGap(int textHeight) { return textHeight < 15 ? 2 : textHeight / 5; }

bool SplitPrintFooter(Rect& page, int textHeight, Rect& footer)
{
    if (textHeight <= 0)
        return false;
    const int gap = PrintFooterGap(textHeight);
    if (page.Height() + gap <= textHeight)
        return false;
    // The footer is placed from the old bottom edge, so this must precede the change to
    // page.bottom.
    footer = Rect{page.left, page.bottom - textHeight, page.right, page.bottom};
    // A page barely higher than the footer keeps an empty rectangle, never
    // an inverted one.
    page.bottom = std::max(page.top, page.bottom - textHeight - gap);
    return true;
}

std::uint32_t PrintPageSequence::Total() const
{
    std::uint32_t total = 0;
    for (std::uint32_t count : m_counts)
        total += count;
    return total;
}

PrintPart PrintPageSequence::PartOf(std::uint32_t page, std::uint32_t& partPage) const
{
    partPage = 0;
    if (page == 0)
        return PrintPart::None;
    // first is the job page on which the current part begins. With counts 2, 0, 3, page 3 passes
    // the first part, skips the empty second one and becomes page 1 of the third.
    std::uint32_t first = 1;
    for (int part = 0; part < PrintPartCount; ++part) {
        const std::uint32_t count = m_counts[static_cast<std::size_t>(part)];
        if (page < first + count) {
            partPage = page - first + 1;
            return static_cast<PrintPart>(part);
        }
        first += count;
    }
    return PrintPart::None;
}
