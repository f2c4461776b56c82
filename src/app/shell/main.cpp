// The program's entry point.
#include "app/shell/App.h"
#include "app/shell/AppCmdLineInfo.h"
#include "app/shell/InputEchoLog.h"
#include "app/shell/WindowSliceLog.h"
#include "platform/memory/HugePageHeap.h"
#include "raster/format/ProjWarmUp.h"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Qt needs a window system; without one it aborts with a trace. Say what to do instead.
bool HasDisplay()
{
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v != nullptr && *v != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

// What the window thread takes of the heap's room until its window first
// answers (6 MB of it in a start without a file), with a little to spare.
constexpr std::size_t StartRoom = std::size_t{8} << 20;

// Faults in the first of the heap's room on a thread of its own while the
// window is built, rather than on the window thread as it takes the room.
// Joined at the end of the scope.
class HeapWarmUp {
public:
    HeapWarmUp() : m_thread([] { HugePageHeap::WarmTop(StartRoom); }) {}
    ~HeapWarmUp() { m_thread.join(); }
    HeapWarmUp(const HeapWarmUp&) = delete;
    HeapWarmUp& operator=(const HeapWarmUp&) = delete;

private:
    std::thread m_thread;
};

} // namespace

int main(int argc, char** argv)
{
    // Before anything is allocated for the window.
    const bool hugeHeap = HugePageHeap::Prepare();
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "Korvalinde needs a graphical display, and none was found.\n"
                     "Start it on a desktop, or under a virtual display:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    // The world map's first projection is made while the window is built;
    // PROJ's database is opened meanwhile on a thread of its own.
    ProjWarmUp projWarmUp;
    // So is the heap's room for the window.
    std::optional<HeapWarmUp> heapWarmUp;
    if (hugeHeap)
        heapWarmUp.emplace();
    QApplication app(argc, argv);
    // Qt applies the user's locale; numbers in files and texts always use '.'.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Korvalinde"));
    QApplication::setOrganizationName(QStringLiteral("Quarbel"));
    InputEchoLog::InstallIfAsked();
    WindowSliceLog::InstallIfAsked();

    // The command line without the program's name. QApplication has taken
    // its own options out of argv; the rest are kept as the bytes they are,
    // since a file name need not be valid UTF-8.
    CApp korvalinde(ArgumentsFromArgv(argc, argv));
    if (!korvalinde.InitInstance())
        return korvalinde.ExitInstance(0);
    return korvalinde.ExitInstance(app.exec());
}
