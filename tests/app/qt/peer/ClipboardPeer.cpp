// A second program on the same display as the clipboard tests: it copies
// project items with the document and keeps them on the clipboard, or reads
// what another program left there.
//
//   clipboard_peer copy          copies two routes and a waypoint, prints
//                                "copied 1", serves the clipboard until its
//                                standard input closes
//   clipboard_peer read <file>   prints the offered formats, one a line, then
//                                "--", then what a paste into a project adds;
//                                the plain text goes to the file
#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/ProjectContent.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

// The sanitizer defaults of the test programs, except strict string checks:
// the X keyboard library that every X connection loads reads its own
// counted strings with strndup, which those checks take for overflows.
extern "C" {

const char* __asan_default_options() { return "detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1"; }

const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }

const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\nleak:libdbus-1.so\n"; }

} // extern "C"

namespace {

void AddPoint(Wpts& list, const wchar_t* name, double lat, double lon)
{
    auto point = std::make_unique<Waypoint>();
    point->name = name;
    point->lat = lat;
    point->lon = lon;
    list.Append(std::move(point));
}

int Copy(QApplication& app, CAppDoc& doc)
{
    ProjectContent& project = doc.GetProject();
    AddPoint(project.waypoints, L"Summit", 47.5, 8.25);
    auto ridge = std::make_unique<Route>();
    ridge->name = L"Ridge";
    AddPoint(*ridge, L"R1", 47.1, 8.1);
    AddPoint(*ridge, L"R2", 47.2, 8.2);
    AddPoint(*ridge, L"R3", 47.3, 8.3);
    project.routes.Append(std::move(ridge));
    auto valley = std::make_unique<Route>();
    valley->name = L"Valley";
    AddPoint(*valley, L"V1", 46.9, 7.9);
    AddPoint(*valley, L"V2", 46.8, 7.8);
    project.routes.Append(std::move(valley));
    AddPoint(project.waypoints, L"Not copied", 45.0, 7.0);

    const bool copied = doc.CopyItems({{MetaItem::RouteList(&project.routes), {0, 1}},
                                       {MetaItem::WaypointList(&project.waypoints), {0}}});
    std::printf("copied %d\n", copied ? 1 : 0);
    std::fflush(stdout);
    if (!copied)
        return 1;

    // Serve the clipboard until the test closes our input, or give up after a while.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input] {
        char buffer[64];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            app.quit();
        }
    });
    QTimer::singleShot(60000, &app, &QApplication::quit);
    return app.exec();
}

int Read(CAppDoc& doc, const QString& textFile)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data != nullptr) {
        for (const QString& format : data->formats())
            std::printf("%s\n", format.toUtf8().constData());
        QFile file(textFile);
        if (!file.open(QIODevice::WriteOnly) || file.write(data->text().toUtf8()) < 0)
            return 1;
    }
    std::printf("--\n");
    ProjectContent& project = doc.GetProject();
    const bool pasted = doc.Paste(MetaItem::Project(&project), -1);
    std::printf("pasted %d waypoints %zu routes %zu tracks %zu\n", pasted ? 1 : 0, project.waypoints.size(),
                project.routes.size(), project.tracks.size());
    for (const Route* route : project.routes)
        std::printf("route %ls %zu\n", route->name.c_str(), route->size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = QApplication::arguments();
    Profile profile; // no store: the defaults
    QtDocUi ui(profile);
    CAppDoc doc(profile, ui);
    doc.OnNewDocument();
    if (args.size() == 2 && args[1] == "copy")
        return Copy(app, doc);
    if (args.size() == 3 && args[1] == "read")
        return Read(doc, args[2]);
    std::fprintf(stderr, "usage: clipboard_peer copy | read <file>\n");
    return 2;
}
