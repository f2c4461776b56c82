/*
 * Prints the main window's map, elevation profile and diagrams as one run of pages, to a printer
 * or into images. Begin must come first: it fixes the page and footer rectangles for the device
 * and asks each enabled part for its page count, from which m_pages is built. PrintPage then finds
 * the part a page belongs to and lets it draw, and End releases the parts that had pages.
 * PrintFrameJob and PaintFrameJobImages both drive a job through these three steps and differ in
 * the device and the handling of its pages.
 */
#include "ui/frame/FramePrintJob.h"

#include "app/doc/AppDoc.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/SizingControlBar.h"
#include "platform/qt/QtBridge.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/DlgElevation.h"
#include "ui/frame/MainFrame.h"
#include "ui/frame/RouteMapView.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* FooterText = "Korvalinde GPS Tour Planner";
constexpr const char* NoticeFormat =
    "%1\n\nNo view enabled for printing.\nCheck Menu-Options-Preferences-Printing.";

// isHidden looks at the bar's own state; isVisible would also be false while a parent window is
// not shown.
bool PaneShown(const QWidget* bar) { return bar != nullptr && !bar->isHidden(); }

// The application's font in points, so that the device it is drawn on sizes
// it: the printer at its resolution, the screen at its own.
QFont PointFont()
{
    QFont font = QApplication::font();
    if (font.pointSizeF() <= 0) {
        // A font set in pixels reports no point size, so it is converted at 96 dots per inch: 16
        // pixels become 12 points.
        const QFontInfo info(font);
        font.setPointSizeF(std::max(1, info.pixelSize()) * 72.0 / 96.0);
    }
    return font;
}

} // namespace

CFramePrintJob::CFramePrintJob(CMainFrame& frame) : m_frame(frame) {}

CFramePrintJob::~CFramePrintJob()
{
    if (m_begun)
        End();
}

void CFramePrintJob::Clear()
{
    m_pages = PrintPageSequence();
    m_footerFont = QFont();
    m_page = Rect{};
    m_footer = Rect{};
    m_mapInfo = MapPrintInfo{};
}

std::uint32_t CFramePrintJob::Begin(const QPaintDevice& device, const PrintPaper& paper)
{
    // The earlier job must end before Clear, which wipes the page counts End goes by.
    if (m_begun)
        End();
    Clear();
    m_begun = true;
    const AppSettings& settings = m_frame.GetDocument().GetSettings();
    m_footerFont = PointFont();
    const PrintMargins margins{settings.PrintMarginMillimeterLeft, settings.PrintMarginMillimeterTop,
                               settings.PrintMarginMillimeterRight, settings.PrintMarginMillimeterBottom};
    m_page = PrintPageRect(paper, margins);
    if (settings.PrintFooter) {
        // Measured on the target device, so the strip's height is in that device's pixels. This
        // comes before the map is given m_page as its drawing area. An empty m_footer is what
        // later tells PrintFooter to draw nothing.
        const QFontMetrics metrics(m_footerFont, &device);
        if (!SplitPrintFooter(m_page, metrics.height(), m_footer))
            m_footer = Rect{};
    }

    // In the order map, elevation, diagrams. A part that is switched off or cannot print keeps 0,
    // gets no page and is not ended in End.
    std::array<std::uint32_t, PrintPartCount> counts{};
    if (settings.PrintMapEnable && m_frame.GetMapView() != nullptr) {
        m_mapInfo.drawRect = m_page;
        m_mapInfo.maxPage = 0;
        m_frame.GetMapView()->GetMap().OnBeginPrinting(&device, &m_mapInfo);
        // Negative counts are cut to 0 before the cast, which would turn -1 into 4294967295 pages.
        counts[0] = static_cast<std::uint32_t>(std::max(0, m_mapInfo.maxPage));
    }
    CDlgElevation* elevation = m_frame.GetElevationPane();
    if (settings.PrintElevEnable && elevation != nullptr && PaneShown(m_frame.GetElevationBar()) &&
        elevation->CanPrint()) {
        elevation->SetPrintOptions(settings.PrintElevPreserveRange, settings.PrintElevPreserveAspectRatio);
        counts[1] = static_cast<std::uint32_t>(std::max(0, elevation->PreparePrinting()));
    }
    CDlgDiagrams* diagrams = m_frame.GetDiagramsPane();
    if (settings.PrintDiagramsEnable && diagrams != nullptr && PaneShown(m_frame.GetDiagramsBar()) &&
        diagrams->CanPrint()) {
        diagrams->SetPrintOptions(settings.PrintDiagramsPreserveRange, settings.PrintDiagramsPreserveAspectRatio);
        counts[2] = static_cast<std::uint32_t>(std::max(0, diagrams->PreparePrinting()));
    }
    m_pages = PrintPageSequence(counts);
    return m_pages.JobPages();
}

void CFramePrintJob::PrintPage(QPainter& painter, std::uint32_t page)
{
    if (!m_begun)
        return;
    // No part has a page, yet Begin still reports one for the job: the notice, printed without a
    // footer.
    if (m_pages.Total() == 0) {
        PrintNotice(painter);
        return;
    }
    std::uint32_t partPage = 0;
    // With two map pages and one elevation page, page 3 of the job belongs to the elevation
    // profile.
    const PrintPart part = m_pages.PartOf(page, partPage);
    const QRect target = ToQRect(m_page);
    painter.save();
    switch (part) {
    case PrintPart::Map:
        // Set again for each page, since the map gets the structure by pointer and can change it.
        m_mapInfo.drawRect = m_page;
        m_mapInfo.currentPage = static_cast<int>(partPage);
        m_frame.GetMapView()->GetMap().OnPrint(&painter, &m_mapInfo);
        break;
    case PrintPart::Elevation: m_frame.GetElevationPane()->Print(painter, target); break;
    case PrintPart::Diagrams: m_frame.GetDiagramsPane()->Print(painter, target); break;
    case PrintPart::None: painter.restore(); return;
    }
    painter.restore();
    PrintFooter(painter, page);
}

void CFramePrintJob::PrintFooter(QPainter& painter, std::uint32_t page) const
{
    if (m_footer.IsEmpty())
        return;
    painter.save();
    painter.setFont(m_footerFont);
    painter.setPen(Qt::black);
    const QRect strip = ToQRect(m_footer);
    const QFontMetrics metrics(m_footerFont, painter.device());
    const QString number = QString::number(page);
    const QString shownNumber = metrics.elidedText(number, Qt::ElideRight, strip.width());
    painter.drawText(strip, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, shownNumber);
    // The page number is drawn first and the text gets the rest, less one character as a gap: a
    // strip of 500 with a number of 30 and a character width of 10 leaves 460. The text is
    // shortened to that, so the two never overlap.
    const int room = std::max(0, strip.width() - metrics.horizontalAdvance(shownNumber) - metrics.averageCharWidth());
    painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(QString::fromLatin1(FooterText), Qt::ElideRight, room));
    painter.restore();
}

void CFramePrintJob::PrintNotice(QPainter& painter) const
{
    const QString text = QString::fromLatin1(NoticeFormat).arg(m_frame.windowTitle());
    // Measured on the screen, then stretched so that the block fills the
    // page's width at its top.
    QFont font = PointFont();
    // A size in pixels follows the painter's window, so the stretch below is the only scaling. A
    // size in points would grow with the printer's resolution as well.
    font.setPixelSize(std::max(1, QFontInfo(font).pixelSize()));
    const QFontMetrics screen(font);
    QRect block = screen.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignHCenter | Qt::AlignTop, text);
    block = QRect(0, 0, block.width() + 10, block.height() + 10);
    const int width = painter.device()->width();
    const int height = painter.device()->height();
    if (width <= 0 || height <= 0)
        return;
    painter.save();
    // The window gets the device's proportions, so letters are stretched equally both ways: a
    // block 400 wide on a device of 2000 x 3000 gives a window of 400 x 600, a factor of 5 in each
    // direction.
    painter.setWindow(0, 0, block.width(), static_cast<int>(std::lround(double(block.width()) * height / width)));
    painter.setViewport(0, 0, width, height);
    painter.setFont(font);
    painter.setPen(QColor(127, 127, 127));
    painter.drawText(block, Qt::AlignCenter, text);
    painter.restore();
}

void CFramePrintJob::End()
{
    // Makes a second call harmless, and a job that never began has nothing to end.
    if (!m_begun)
        return;
    // The counts tell which parts were prepared in Begin, so they are read before Clear resets
    // them.
    if (m_pages.Count(PrintPart::Elevation) != 0 && m_frame.GetElevationPane() != nullptr)
        m_frame.GetElevationPane()->EndPrinting();
    if (m_pages.Count(PrintPart::Diagrams) != 0 && m_frame.GetDiagramsPane() != nullptr)
        m_frame.GetDiagramsPane()->EndPrinting();
    Clear();
    m_begun = false;
}

PrintPaper PaperOfPrinter(const QPrinter& printer)
{
    const int resolution = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    const QRect paint = layout.paintRectPixels(resolution);
    PrintPaper paper;
    paper.dpiX = printer.logicalDpiX();
    paper.dpiY = printer.logicalDpiY();
    paper.paperWidth = full.width();
    paper.paperHeight = full.height();
    // In full page mode the painter's origin is the corner of the paper; otherwise it is the
    // corner of the printable area, whose distance from the paper's edge goes into the offsets.
    if (printer.fullPage()) {
        paper.width = full.width();
        paper.height = full.height();
    } else {
        paper.offsetX = paint.left() - full.left();
        paper.offsetY = paint.top() - full.top();
        paper.width = paint.width();
        paper.height = paint.height();
    }
    return paper;
}

int PrintFrameJob(CMainFrame& frame, QPrinter& printer, PrintJobFault* fault)
{
    PrintJobFault ignored = PrintJobFault::None;
    PrintJobFault& why = fault != nullptr ? *fault : ignored;
    why = PrintJobFault::None;
    CFramePrintJob job(frame);
    const std::uint32_t pages = job.Begin(printer, PaperOfPrinter(printer));
    std::uint32_t first = 1;
    std::uint32_t last = pages;
    // A fromPage of 0 means that no range was set. With 3 pages, a range of 2 to 9 prints 2 and 3,
    // and one starting at 5 leaves first above last. A toPage below fromPage counts as fromPage
    // alone.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = static_cast<std::uint32_t>(printer.fromPage());
        last = std::min(pages, static_cast<std::uint32_t>(std::max(printer.toPage(), printer.fromPage())));
    }
    // Decided before the painter opens the printer, so no output is started. The job's destructor
    // ends the parts on this return and the next.
    if (first > last) {
        why = PrintJobFault::NoPageInRange;
        return 0;
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        why = PrintJobFault::PrinterRefused;
        return 0;
    }
    int printed = 0;
    for (std::uint32_t page = first; page <= last; ++page) {
        // QPainter::begin has already opened the first page, so a new one is asked for only
        // between pages.
        if (page != first && !printer.newPage()) {
            why = PrintJobFault::PageRefused;
            break;
        }
        job.PrintPage(painter, page);
        ++printed;
    }
    // Output can still fail while it is being completed, so this is tested even when each page
    // went through. The returned count stays as it was.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        why = PrintJobFault::PageRefused;
    job.End();
    return printed;
}

int PaintFrameJobImages(CMainFrame& frame, const PrintPaper& paper, const std::function<void(const QImage&)>& take)
{
    if (paper.width <= 0 || paper.height <= 0 || paper.dpiX <= 0 || paper.dpiY <= 0)
        return 0;
    QImage image(paper.width, paper.height, QImage::Format_RGB32);
    // Set before Begin, which measures the footer font on this image. 300 dots per inch become
    // 11811 per metre.
    image.setDotsPerMeterX(static_cast<int>(std::lround(paper.dpiX / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(paper.dpiY / 0.0254)));
    CFramePrintJob job(frame);
    const std::uint32_t pages = job.Begin(image, paper);
    for (std::uint32_t page = 1; page <= pages; ++page) {
        image.fill(Qt::white);
        {
            // The inner block ends the painter before take sees the image. The same image is
            // filled again for the next page; a QImage copy kept by take stays as it was, because
            // fill detaches shared data.
            QPainter painter(&image);
            job.PrintPage(painter, page);
        }
        if (take)
            take(image);
    }
    job.End();
    return static_cast<int>(pages);
}
