// The main window's print job and print preview: which parts print on which
// pages with which footer, the notice page without parts, the margins, and
// the one preview that stands in for the main window.
#include "ProgramRun.h"

#include "app/commands/CommandIds.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/SizingControlBar.h"
#include "support/qt/WhenModalShown.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/DlgElevation.h"
#include "ui/frame/FramePrintJob.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A paint device that keeps only the texts drawn on it, page by page.
class TextPages : public QPaintDevice {
public:
    // The engine gets a reference back to this device and only stores it here, so it may be built
    // in the initialiser list.
    explicit TextPages(const PrintPaper& paper) : m_paper(paper), m_engine(*this) {}
    ~TextPages() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    // The texts of each page, in the order drawn.
    std::vector<QStringList> pages;

protected:
    // Qt asks for sizes through this when it scales fonts and lays out text, so the answers must
    // agree with the paper handed to the print job. For A4() the width in millimetres is 1240 *
    // 25.4 / 150 = 209.97, cut to 209, and the height 297.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return m_paper.width;
        case PdmHeight: return m_paper.height;
        case PdmWidthMM: return static_cast<int>(m_paper.width * 25.4 / m_paper.dpiX);
        case PdmHeightMM: return static_cast<int>(m_paper.height * 25.4 / m_paper.dpiY);
        case PdmDpiX:
        case PdmPhysicalDpiX: return static_cast<int>(m_paper.dpiX);
        case PdmDpiY:
        case PdmPhysicalDpiY: return static_cast<int>(m_paper.dpiY);
        case PdmDepth: return 32;
        case PdmNumColors: return 0xFFFFFF;
        default: return QPaintDevice::metric(metric);
        }
    }

private:
    // Receives what QPainter draws and keeps the strings alone. The empty overrides swallow the
    // rest: QPaintEngine's own versions of lines, rectangles and ellipses end in drawPolygon or
    // drawPath, so they vanish there too.
    class Engine : public QPaintEngine {
    public:
        // Claiming all features keeps QPainter from emulating missing ones by itself.
        explicit Engine(TextPages& owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override
        {
            // Runs when a QPainter opens on the device, so one painter per page gives one list per
            // page. A page without text still leaves an empty list, which keeps the index equal to
            // the page number less one.
            m_owner.pages.emplace_back();
            return true;
        }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawPath(const QPainterPath&) override {}
        // Relies on begin() having added the current page, since back() needs a non-empty vector.
        void drawTextItem(const QPointF&, const QTextItem& item) override { m_owner.pages.back().push_back(item.text()); }
        Type type() const override { return User; }

    private:
        TextPages& m_owner;
    };

    PrintPaper m_paper;
    // Mutable because paintEngine() is const but must hand out a pointer that QPainter can modify.
    mutable Engine m_engine;
};

// A4 at 150 dpi, printable to the edge.
PrintPaper A4()
{
    // 210 mm / 25.4 * 150 = 1240.2 and 297 mm / 25.4 * 150 = 1753.9 pixels. The printable size
    // equals the paper size, so any border on the page comes from the margin settings.
    PrintPaper paper;
    paper.dpiX = paper.dpiY = 150;
    paper.paperWidth = paper.width = 1240;
    paper.paperHeight = paper.height = 1754;
    return paper;
}

// A single track of 60 points, one a minute from 12:00 to 12:59. The heights climb from 400 to 590
// m in steps of 10 and drop back at points 20 and 40. The index is also the minute, so more than
// 60 points would give invalid times.
std::string TourGpx()
{
    std::string gpx = "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"test\" "
                      "xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><name>Tour</name><trkseg>\n";
    char line[200];
    for (int i = 0; i < 60; ++i) {
        std::snprintf(line, sizeof line,
                      "<trkpt lat=\"%.5f\" lon=\"%.5f\"><ele>%d</ele><time>2020-09-13T12:%02d:00Z</time></trkpt>\n",
                      47.0 + i * 0.001, 8.0 + i * 0.0015, 400 + (i % 20) * 10, i);
        gpx += line;
    }
    return gpx + "</trkseg></trk></gpx>\n";
}

const QString Footer = QStringLiteral("Korvalinde GPS Tour Planner");

// Each test starts with both chart panes shown, the track selected and its curves ready, so that
// the map, the elevation and one diagram can print.
class FramePrintTest : public uitest::ProgramRun<> {
protected:
    void Start() override
    {
        ASSERT_NO_FATAL_FAILURE(StartDocument());
        ASSERT_NO_FATAL_FAILURE(StartMainWindow(1200, 900));
        // The panes are shown before the track is selected because a hidden elevation pane puts
        // off building its profile.
        frame->GetElevationBar()->show();
        frame->GetDiagramsBar()->show();
        ASSERT_NO_FATAL_FAILURE(OpenGpx(QByteArray::fromStdString(TourGpx())));
        doc->SelectItem(MetaItem::OfTrack(doc->GetProject().tracks[0]), nullptr);
        QCoreApplication::sendPostedEvents();
        // The profile may be computed on the pane's own thread. Without the wait, what can be
        // printed would depend on timing.
        frame->GetElevationPane()->WaitForProfile();
        // One diagram: the pane prints only panels it shows.
        frame->GetDiagramsPane()->SetGraphType(2, 35);
        frame->GetDiagramsPane()->WaitForDiagrams();
    }
    // Changes a copy of the current settings and applies it whole. Changes therefore add up within
    // a test: two map tiles set at its start still hold when the footer is switched later.
    void Change(const std::function<void(AppSettings&)>& change)
    {
        AppSettings settings = doc->GetSettings();
        change(settings);
        doc->ApplySettings(settings);
    }
    // Runs the job on the text device: the texts of each page.
    std::vector<QStringList> PrintTexts(std::array<std::uint32_t, 3>* counts = nullptr)
    {
        // A new device and job for each call, so the texts of an earlier call never mix with
        // these. Pages count from 1, and each painter must be gone before the next opens, since a
        // device takes one painter at a time.
        TextPages device(A4());
        CFramePrintJob job(*frame);
        const std::uint32_t pages = job.Begin(device, A4());
        for (std::uint32_t page = 1; page <= pages; ++page) {
            QPainter painter(&device);
            job.PrintPage(painter, page);
        }
        // Read before End(), while the job is still open.
        if (counts != nullptr)
            *counts = {job.Pages().Count(PrintPart::Map), job.Pages().Count(PrintPart::Elevation),
                       job.Pages().Count(PrintPart::Diagrams)};
        job.End();
        return device.pages;
    }
};

TEST_F(FramePrintTest, MapPagesThenElevationThenDiagramsWithTheirFooters)
{
    // Two tiles across and one down make two map pages; with one page each for elevation and
    // diagrams the job has four.
    Change([](AppSettings& s) {
        s.PrintMapTilesX = 2;
        s.PrintMapTilesY = 1;
    });
    ASSERT_TRUE(frame->GetElevationPane()->CanPrint());
    ASSERT_TRUE(frame->GetDiagramsPane()->CanPrint());
    std::array<std::uint32_t, 3> counts{};
    const auto pages = PrintTexts(&counts);
    EXPECT_EQ(counts, (std::array<std::uint32_t, 3>{2, 1, 1}));
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The footer comes last: the page number right, the name left.
        ASSERT_GE(pages[i].size(), 2u) << i;
        // Takes the last two texts of the page: for i = 0 they must be "1" and then the footer's
        // name.
        EXPECT_EQ(pages[i].mid(pages[i].size() - 2), (QStringList{QString::number(i + 1), Footer})) << i;
    }

    // Without the footer, or with the elevation pane hidden, or no part at all.
    Change([](AppSettings& s) { s.PrintFooter = false; });
    for (const auto& page : PrintTexts())
        EXPECT_FALSE(page.contains(Footer));
    Change([](AppSettings& s) { s.PrintFooter = true; });
    // The elevation setting stays on; hiding the pane alone takes its page away, leaving 2 + 0 +
    // 1.
    frame->GetElevationBar()->hide();
    EXPECT_EQ(PrintTexts(&counts).size(), 3u);
    EXPECT_EQ(counts, (std::array<std::uint32_t, 3>{2, 0, 1}));
}

TEST_F(FramePrintTest, WithoutPartsOneNoticePageWithoutFooter)
{
    Change([](AppSettings& s) {
        s.PrintMapEnable = false;
        s.PrintElevEnable = false;
    });
    frame->GetDiagramsBar()->hide(); // enabled, but its pane is not shown
    const auto pages = PrintTexts();
    ASSERT_EQ(pages.size(), 1u);
    // Joined, the texts can be searched for parts of a string, whereas contains() on the list
    // matches whole entries only.
    const QString all = pages[0].join(QLatin1Char('\n'));
    EXPECT_TRUE(all.contains(frame->windowTitle())) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("No view enabled for printing."))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Check Menu-Options-Preferences-Printing."))) << all.toStdString();
    EXPECT_FALSE(all.contains(Footer));
    // Looks for a text that is exactly the page number, so a digit within the window title does no
    // harm.
    EXPECT_FALSE(pages[0].contains(QStringLiteral("1")));
}

TEST_F(FramePrintTest, NoInkWithinTheMargins)
{
    Change([](AppSettings& s) {
        s.PrintMapTilesX = 2;
        s.PrintMarginMillimeterLeft = s.PrintMarginMillimeterTop = 20;
        s.PrintMarginMillimeterRight = s.PrintMarginMillimeterBottom = 20;
    });
    // 20 mm at 150 dpi: 118.1 pixels; one pixel of rounding is allowed.
    const int border = 117;
    int inked = 0;
    // Columns 117 to 1122 and rows 117 to 1636 may carry ink. The rows are read as QRgb, which
    // needs images of 32 bits per pixel.
    const int pages = PaintFrameJobImages(*frame, A4(), [&](const QImage& page) {
        bool any = false;
        for (int y = 0; y < page.height(); ++y) {
            const auto* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                const bool inside = x >= border && x < page.width() - border && y >= border && y < page.height() - border;
                // The mask drops the alpha byte, so white counts as blank whatever its alpha.
                if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                    continue;
                any = true;
                if (!inside) {
                    ADD_FAILURE() << "ink at " << x << "," << y;
                    // Leaves the callback for this page only: one failure is reported per page
                    // instead of one per pixel, and the later pages are still checked.
                    return;
                }
            }
        }
        inked += any ? 1 : 0;
    });
    EXPECT_EQ(pages, 4);
    // Blank pages would pass the margin check trivially, so all four must have ink.
    EXPECT_EQ(inked, 4);
}

TEST_F(FramePrintTest, OnePreviewStandsInForTheMainWindow)
{
    const QString title = frame->windowTitle();
    frame->OnCmdMsg(CmdId::FilePrintPreview);
    // A QPointer turns null when the dialog is destroyed, so it never dangles once the preview has
    // ended.
    QPointer<QPrintPreviewDialog> preview = frame->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), title + QStringLiteral(" - PrintPreview"));
    EXPECT_TRUE(preview->isVisible());
    EXPECT_FALSE(frame->isVisible());

    frame->OnCmdMsg(CmdId::FilePrintPreview);
    EXPECT_EQ(frame->GetPrintPreview(), preview);
    // Counts the visible previews among all windows, because GetPrintPreview() alone would not
    // reveal a second one.
    int previews = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        previews += qobject_cast<QPrintPreviewDialog*>(window) != nullptr && window->isVisible() ? 1 : 0;
    EXPECT_EQ(previews, 1);

    // Its Print button ends it and opens the print dialog of a direct print.
    QAction* print = nullptr;
    // The button is found by Qt's own translation of its text, which holds in whatever language Qt
    // runs.
    for (QAction* action : preview->findChildren<QAction*>()) {
        if (action->text() == QPrintPreviewDialog::tr("Print"))
            print = action;
    }
    ASSERT_NE(print, nullptr);
    bool dialogSeen = false;
    bool frameShownThen = false;
    // Must exist before the trigger, as a modal dialog can run its own event loop inside it. The
    // flags are taken while the dialog is open, to show that the main window was already back and
    // the preview gone; rejecting it then ends the print.
    qttest::WhenModalShown watch(
        [&](QDialog* dialog) {
            dialogSeen = qobject_cast<QPrintDialog*>(dialog) != nullptr;
            frameShownThen = frame->isVisible() && frame->GetPrintPreview() == nullptr;
        },
        qttest::WhenModalShown::Then::Reject);
    print->trigger();
    QTRY_VERIFY(watch.Done());
    EXPECT_TRUE(dialogSeen);
    EXPECT_TRUE(frameShownThen);
    EXPECT_TRUE(frame->isVisible());
}

} // namespace

namespace {

// The pages of a PDF file: its page objects.
int PdfPages(const QString& path)
{
    QFile file(path);
    // -1 differs from every expected count, so a file that was not written fails the comparison.
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(file.readAll());
    int count = 0;
    // The [^s] leaves out the /Pages nodes of the page tree. Only page objects written in plain
    // text are found, not any packed into compressed streams.
    for (auto it = QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]")).globalMatch(text); it.hasNext(); it.next())
        ++count;
    return count;
}

TEST_F(FramePrintTest, APdfPrinterGetsThePagesOfItsRange)
{
    Change([](AppSettings& s) { s.PrintMapTilesX = 2; });
    const struct {
        int from;
        int to;
        // The job has four pages (two map tiles, elevation, diagrams). From 0 sets no range and
        // prints all; 2 to 3 gives two; 4 to 9 is cut at the job's end and gives one.
        int pages;
    } cases[] = {{0, 0, 4}, {2, 3, 2}, {4, 9, 1}};
    for (const auto& c : cases) {
        const QString path = dir.path() + QStringLiteral("/job%1-%2.pdf").arg(c.from).arg(c.to);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.to);
        }
        // The returned count and the pages in the file are checked separately, so a wrong count
        // cannot hide behind a right file.
        EXPECT_EQ(PrintFrameJob(*frame, printer), c.pages) << c.from;
        EXPECT_EQ(PdfPages(path), c.pages) << c.from;
    }
}

TEST_F(FramePrintTest, APrinterThatCannotBeginEndsWithAMessageNamingItsFile)
{
    // The folder "missing" is never created, so the printer cannot open its output file.
    const QString path = dir.path() + QStringLiteral("/missing/job.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    frame->PrintInto(printer);
    ASSERT_EQ(boxes->shown.size(), 1u);
    const MessageBoxRequest& box = boxes->shown[0];
    EXPECT_NE(box.text.find(path.toStdWString()), std::wstring::npos) << QString::fromStdWString(box.text).toStdString();
    EXPECT_EQ(box.icon, MessageIcon::Warning);
    EXPECT_EQ(box.owner, frame.get());
    // The wait cursor is gone before the box shows.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(FramePrintTest, OnlyAJobThatPrintsNothingTellsTheUser)
{
    Change([](AppSettings& s) { s.PrintMapTilesX = 2; });
    const struct {
        int from;
        const char* message; // a part of the message, or none
    } cases[] = {{0, nullptr}, {4, nullptr}, {5, "Nothing was printed"}};
    for (const auto& c : cases) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.path() + QStringLiteral("/range%1.pdf").arg(c.from));
        if (c.from > 0) {
            printer.setPrintRange(QPrinter::PageRange);
            printer.setFromTo(c.from, c.from + 2);
        }
        // The log of message boxes lives as long as the test, so each case starts it empty.
        boxes->shown.clear();
        frame->PrintInto(printer);
        if (c.message == nullptr) {
            EXPECT_TRUE(boxes->shown.empty()) << c.from;
        } else {
            ASSERT_EQ(boxes->shown.size(), 1u) << c.from;
            EXPECT_NE(boxes->shown[0].text.find(QString::fromLatin1(c.message).toStdWString()), std::wstring::npos);
        }
    }
}

TEST_F(FramePrintTest, TheMainWindowTakesAnOpenPreviewAlong)
{
    frame->OnCmdMsg(CmdId::FilePrintPreview);
    const QPointer<QPrintPreviewDialog> preview = frame->GetPrintPreview();
    ASSERT_NE(preview, nullptr);
    frame.reset();
    // The pointer becomes null only through the dialog's destruction, so this shows that it was
    // destroyed with the window and not merely hidden.
    EXPECT_EQ(preview, nullptr);
}

} // namespace
