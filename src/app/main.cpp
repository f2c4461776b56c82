// The program's entry point.
#include <QApplication>
#include <QMainWindow>
#include <clocale>
#include <cstdio>
#include <cstdlib>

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

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Korvalinde"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
