#pragma once

#include "platform/core/Geometry.h"

#include <array>
#include <cstdint>

// The page arithmetic of a print job: where the printed parts go on the
// page, the footer strip under them, and which part prints which page.

// What a printer tells of its paper, in device pixels.
struct PrintPaper {
    double dpiX = 0;        // device pixels per inch
    double dpiY = 0;
    int offsetX = 0;        // the printable area's corner from the paper's
    int offsetY = 0;
    int paperWidth = 0;     // the whole sheet
    int paperHeight = 0;
    int width = 0;          // the printable area
    int height = 0;
};

// Margins in millimetres, counted from the paper's edge.
struct PrintMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The page rectangle in the printable area's pixels. Each margin counts from
// the paper edge: the part of it the printer cannot print anyway is not
// added again, and a margin within that part adds nothing. The rectangle is
// never inverted.
Rect PrintPageRect(const PrintPaper& paper, const PrintMargins& margins);

// The gap between the page and a footer of that text height.
int PrintFooterGap(int textHeight);

// Takes a footer strip of the text height off the bottom of the page, with
// the gap above it, when the page is high enough (height + gap above the
// text height); footer gets the strip. False, with page and footer left as
// they are, otherwise or for a text height of 0.
bool SplitPrintFooter(Rect& page, int textHeight, Rect& footer);

// The parts of a print job, in the order they print.
enum class PrintPart : int { Map, Elevation, Diagrams, None };
inline constexpr int PrintPartCount = 3;

// The page counts of the parts and which part a page of the job belongs to.
class PrintPageSequence {
public:
    PrintPageSequence() = default;
    explicit PrintPageSequence(const std::array<std::uint32_t, PrintPartCount>& counts) : m_counts(counts) {}

    std::uint32_t Count(PrintPart part) const { return m_counts[static_cast<std::size_t>(part)]; }
    // All pages of the parts; 0 when no part prints.
    std::uint32_t Total() const;
    // The pages of the job: the total, or 1 (the notice page) without parts.
    std::uint32_t JobPages() const { return Total() == 0 ? 1 : Total(); }

    // The part of page (from 1) of the job and its page within the part
    // (from 1); PrintPart::None beyond the last page of the parts.
    PrintPart PartOf(std::uint32_t page, std::uint32_t& partPage) const;

private:
    std::array<std::uint32_t, PrintPartCount> m_counts{};
};
