#pragma once

#include "mapview/widget/MapView.h"
#include "platform/core/Geometry.h"
#include "ui/core/PrintPages.h"

#include <QFont>

#include <cstdint>
#include <functional>

class CMainFrame;
class QImage;
class QPaintDevice;
class QPainter;
class QPrinter;

// One print job of the main window: the map over its pages, then the
// elevation profile, then the diagrams, as the settings choose them, on one
// page sequence inside the margins with an optional footer. Without a part
// to print the job is one notice page.
class CFramePrintJob {
public:
    explicit CFramePrintJob(CMainFrame& frame);
    ~CFramePrintJob();
    CFramePrintJob(const CFramePrintJob&) = delete;
    CFramePrintJob& operator=(const CFramePrintJob&) = delete;

    // Lays out the page on the device and lets each enabled part that can
    // print count its pages. Returns the job's pages (at least 1).
    std::uint32_t Begin(const QPaintDevice& device, const PrintPaper& paper);
    // Prints page (from 1) of the job with the painter of the device.
    void PrintPage(QPainter& painter, std::uint32_t page);
    // Ends the parts that printed; the job can begin again.
    void End();

    const PrintPageSequence& Pages() const { return m_pages; }
    const Rect& PageRect() const { return m_page; }
    const Rect& FooterRect() const { return m_footer; }

private:
    void PrintFooter(QPainter& painter, std::uint32_t page) const;
    void PrintNotice(QPainter& painter) const;
    void Clear();

    CMainFrame& m_frame;
    bool m_begun = false;
    PrintPageSequence m_pages;
    QFont m_footerFont;
    Rect m_page{};
    Rect m_footer{};
    MapPrintInfo m_mapInfo;
};

// What the printer tells of its paper.
PrintPaper PaperOfPrinter(const QPrinter& printer);

// Why a print job printed less than its pages.
enum class PrintJobFault {
    None,
    NoPageInRange,  // the printer's page range starts after the job's last page
    PrinterRefused, // the printer (or its output file) could not be opened
    PageRefused,    // the printer failed on a later page or at the end
};

// Prints the whole job (the printer's page range, all pages without one)
// into the printer; the number of pages printed. fault, when given, tells
// what stopped the job.
int PrintFrameJob(CMainFrame& frame, QPrinter& printer, PrintJobFault* fault = nullptr);

// Paints the job's pages into images of the paper's size and resolution,
// without a printer, handing each to take; the number of pages.
int PaintFrameJobImages(CMainFrame& frame, const PrintPaper& paper, const std::function<void(const QImage&)>& take);
