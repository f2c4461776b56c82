// The program's entry point.
#include "app/shell/App.h"
#include "platform/qt/QtBridge.h"

#include <QApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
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

} // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "Korvalinde needs a graphical display, and none was found.\n"
                     "Start it on a desktop, or under a virtual display:\n"
                     "  xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication app(argc, argv);
    // Qt applies the user's locale; numbers in files and texts always use '.'.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Korvalinde"));
    QApplication::setOrganizationName(QStringLiteral("Quarbel"));

    // The command line without the program's name.
    std::vector<std::wstring> arguments;
    const QStringList given = QApplication::arguments();
    for (qsizetype i = 1; i < given.size(); ++i)
        arguments.push_back(FromQString(given[i]));

    CApp korvalinde(std::move(arguments));
    if (!korvalinde.InitInstance())
        return korvalinde.ExitInstance(0);
    return korvalinde.ExitInstance(app.exec());
}
