// The whole print job of the main window into a PDF printer: the map pages,
// the elevation profile and the diagrams, as File/Print runs them but
// without dialogs.
//
//   print_job PROJECT.gpx OUT.pdf [--ini FILE] [--image] [--hide-elevation] [--hide-diagrams]
//
// The map view has the program's maps (the world map, the Garmin maps and
// the raster maps, each at the view its profile section keeps) and the
// document the program's elevation sources, as at the program's start.
// The main window is built offscreen at the profile's saved window placement
// (else 1280 x 800), so that the map view has the size it has on screen,
// with the Elevation and Diagrams panes shown as the profile's layout says
// (both without a saved layout; --hide-elevation and --hide-diagrams hide
// one). The project is loaded and its first track selected when nothing is;
// a Diagrams pane that shows no diagram gets the elevation diagram. Then the
// job runs into a PDF printer (A4, 300 dpi), and the program prints
//
//   pages: N, X ms
//
// X being the job's time from the begin of printing to its end, without
// start-up or loading. With --image the same pages are painted into images
// of the page's size instead, no printer: the floor of the job's time (no
// PDF is written).

#include "app/doc/AppDoc.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "app/shell/MapFamilies.h"
#include "controls/qt/SizingControlBar.h"
#include "geo/model/MetaItem.h"
#include "mapview/draw/MapServerRegistry.h"
#include "services/elevation/CreateGeoElevServer.h"
#include "ui/charts/DlgDiagrams.h"
#include "ui/charts/DlgElevation.h"
#include "ui/frame/FramePrintJob.h"
#include "ui/frame/MainFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: print_job PROJECT.gpx OUT.pdf [--ini FILE] [--image] [--hide-elevation] "
                         "[--hide-diagrams]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::string project;
    std::string output;
    std::string ini;
    bool image = false;
    bool hideElevation = false;
    bool hideDiagrams = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ini") == 0 && i + 1 < argc)
            ini = argv[++i];
        else if (std::strcmp(argv[i], "--image") == 0)
            image = true;
        else if (std::strcmp(argv[i], "--hide-elevation") == 0)
            hideElevation = true;
        else if (std::strcmp(argv[i], "--hide-diagrams") == 0)
            hideDiagrams = true;
        else if (argv[i][0] == '-')
            return Usage();
        else if (project.empty())
            project = argv[i];
        else if (output.empty())
            output = argv[i];
        else
            return Usage();
    }
    if (project.empty() || output.empty())
        return Usage();

    // The program writes its profile back when its window closes: the run
    // works on a copy, so that the next run reads what this one read.
    QTemporaryDir dir;
    const QString profilePath = dir.path() + QStringLiteral("/print_job.ini");
    if (!ini.empty() && !QFile::copy(QString::fromLocal8Bit(ini.c_str()), profilePath)) {
        std::fprintf(stderr, "cannot read the profile %s\n", ini.c_str());
        return 1;
    }
    Profile profile;
    if (!profile.UseIniFile(profilePath.toStdString())) {
        std::fprintf(stderr, "cannot use the profile %s\n", ini.c_str());
        return 1;
    }
    const bool savedPlacement = !ProfileGetString(profile, CMainFrame::MainWndSection, L"WindowPos", L"").empty();
    ByteString barState;
    const bool savedLayout = ProfileGetBinary(profile, CMainFrame::BarStateSection, L"DockState", barState) &&
                             !barState.empty();

    // Without the map families the view would have only its built-in world
    // map at its first view: none of the profile's maps and views.
    RegisterMapFamilies(MapServerRegistry::Global());
    QtDocUi ui(profile);
    CAppDoc doc(profile, ui);
    doc.SetElevationServerFactory(CreateGeoElevServer);
    ui.SetDocument(&doc);
    doc.OnNewDocument();
    CMainFrame frame(doc, profile);
    if (!frame.Create()) {
        std::fprintf(stderr, "cannot create the main window\n");
        return 1;
    }
    ui.SetMainWindow(&frame);
    if (!savedPlacement)
        frame.resize(1280, 800);
    if (!savedLayout) {
        frame.GetElevationBar()->show();
        frame.GetDiagramsBar()->show();
    }
    if (hideElevation)
        frame.GetElevationBar()->hide();
    if (hideDiagrams)
        frame.GetDiagramsBar()->hide();
    frame.show();
    QCoreApplication::processEvents();

    if (!doc.OnOpenDocument(QFileInfo(QString::fromLocal8Bit(project.c_str())).absoluteFilePath().toStdWString())) {
        std::fprintf(stderr, "cannot open %s\n", project.c_str());
        return 1;
    }
    if (frame.GetSelectedItem().IsNone() && !doc.GetProject().tracks.empty())
        doc.SelectItem(MetaItem::OfTrack(doc.GetProject().tracks[0]), nullptr);
    QCoreApplication::processEvents();
    if (CDlgDiagrams* diagrams = frame.GetDiagramsPane(); diagrams != nullptr && diagrams->GetShownPanelCount() == 0)
        diagrams->SetGraphType(0, 1);
    frame.GetElevationPane()->WaitForProfile();
    frame.GetDiagramsPane()->WaitForDiagrams();
    QCoreApplication::processEvents();

    QElapsedTimer timer;
    int pages = 0;
    if (image) {
        PrintPaper paper;
        paper.dpiX = paper.dpiY = 300;
        const QSize size = QPageSize(QPageSize::A4).sizePixels(300);
        paper.paperWidth = paper.width = size.width();
        paper.paperHeight = paper.height = size.height();
        timer.start();
        pages = PaintFrameJobImages(frame, paper, {});
    } else {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(output.c_str()));
        printer.setResolution(300);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        timer.start();
        pages = PrintFrameJob(frame, printer);
    }
    const qint64 elapsed = timer.elapsed();
    std::printf("pages: %d, %lld ms\n", pages, static_cast<long long>(elapsed));
    frame.close();
    return pages > 0 ? 0 : 1;
}
