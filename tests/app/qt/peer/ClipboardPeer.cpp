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
//   clipboard_peer hang          takes the clipboard and never answers a
//                                question about it; prints "owning", then
//                                for each line "report" on its input the
//                                requestor windows of the questions that
//                                reached it ("asked <hex>"), then "end"
//   clipboard_peer probe         asks, as the menus do, which formats the
//                                clipboard offers: prints the resource id
//                                base and mask of its window thread's X
//                                connection in hex ("base <id> <mask>"), then for
//                                each line "ask" the formats HasFormat
//                                finds ("offers <MIME types>"); for "await" the
//                                same once the answer about another owner
//                                arrived
#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/profile/Profile.h"
#include "app/qt/QtClipboard.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/ProjectContent.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QSocketNotifier>
#include <QTimer>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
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

// Lines of the standard input, each handed to the handler, until it closes.
void ForEachInputLine(QApplication& app, QSocketNotifier& input, std::string& pending,
                      const std::function<void(const std::string&)>& handler)
{
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&app, &input, &pending, handler] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            input.setEnabled(false);
            app.quit();
            return;
        }
        pending.append(buffer, static_cast<std::size_t>(got));
        for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            handler(line);
        }
    });
}

// An owner of the clipboard that never answers: its own X connection, whose
// events it reads only when asked for a report.
int Hang()
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0)
        return 1;
    xcb_screen_iterator_t screen = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screen.rem > 0; ++i)
        xcb_screen_next(&screen);
    const char name[] = "CLIPBOARD";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (atom == nullptr || screen.rem <= 0)
        return 1;
    const xcb_atom_t clipboard = atom->atom;
    std::free(atom);
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, screen.data->root_visual, 0, nullptr);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owning = owner != nullptr && owner->owner == window;
    std::free(owner);
    if (!owning)
        return 1;
    std::printf("owning\n");
    std::fflush(stdout);
    char line[64];
    while (std::fgets(line, sizeof line, stdin) != nullptr) {
        if (std::strncmp(line, "report", 6) != 0)
            continue;
        // After a round trip every event sent to us before it is queued.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
                std::printf("asked %x\n", reinterpret_cast<xcb_selection_request_event_t*>(event)->requestor);
            std::free(event);
        }
        std::printf("end\n");
        std::fflush(stdout);
    }
    xcb_disconnect(connection);
    return 0;
}

std::string OfferedFormats(QtClipboard& clipboard)
{
    std::string offered;
    for (std::size_t i = 0; i < ClipboardFormats.size(); ++i) {
        const auto format = static_cast<ClipboardFormat>(i);
        if (clipboard.HasFormat(format))
            offered += std::string(" ") + ClipboardFormats[i].mimeType;
    }
    return offered;
}

int Probe(QApplication& app)
{
    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr)
        return 1;
    const xcb_setup_t* setup = xcb_get_setup(x11->connection());
    std::printf("base %x %x\n", setup->resource_id_base, setup->resource_id_mask);
    std::fflush(stdout);
    QtClipboard clipboard;
    bool awaiting = false;
    auto answer = [&clipboard, x11] {
        // Several menu updates' worth of questions.
        std::string offered;
        for (int i = 0; i < 3; ++i)
            offered = OfferedFormats(clipboard);
        // Whatever the window thread sent the server was handled before this returns.
        xcb_connection_t* connection = x11->connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        std::printf("offers%s\n", offered.c_str());
        std::fflush(stdout);
    };
    clipboard.SetOnOfferKnown([&awaiting, &answer] {
        if (awaiting) {
            awaiting = false;
            answer();
        }
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    std::string pending;
    ForEachInputLine(app, input, pending, [&](const std::string& line) {
        if (line == "ask")
            answer();
        else if (line == "await" && clipboard.IsOfferKnown())
            answer();
        else if (line == "await")
            awaiting = true;
    });
    return app.exec();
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
    if (args.size() == 2 && args[1] == "hang")
        return Hang();
    if (args.size() == 2 && args[1] == "probe")
        return Probe(app);
    if (args.size() == 3 && args[1] == "read")
        return Read(doc, args[2]);
    std::fprintf(stderr, "usage: clipboard_peer copy | read <file> | hang | probe\n");
    return 2;
}
