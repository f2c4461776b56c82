// A window with one whole-window tip tool, run on an X display of a test's
// own. It answers the tip's text request with a restaurant's name and kind,
// and reports on standard output:
//   "ready X Y W H"        the window's place on the screen, once shown;
//   "shown X Y W H"        the tip window's place once it painted, then
//                          "cursor X Y" and "lines A|B|..." (the text of
//                          each line the paint drew);
//   "hidden"               when the tip went away again.
// It ends when its standard input closes.
#include "controls/qt/PPToolTip.h"

#include <QApplication>
#include <QCursor>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("html tip"));
    window.setGeometry(20, 20, 400, 300);
    window.setMouseTracking(true);
    window.show();

    CPPToolTip tip;
    tip.CreateTipWindow(&window);
    CPPToolTip::ToolInfo tool;
    tip.AddTool(&window, tool);
    tip.EnableParentNotify(true);
    tip.SetNeedTextHandler([](QWidget*, QPoint, CPPToolTip::ToolInfo& info) {
        info.text = L"<b>Main Street Diner</b><br>Restaurant";
    });

    // What the tip's paint draws, line by line.
    std::map<int, std::wstring> lines;
    tip.Drawer().SetLayoutObserver({[&](int line, int) { lines[line]; },
                                    [&](int line, const std::wstring& piece) { lines[line] += piece; }});

    // Reports each change of the tip window's visibility.
    bool wasShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const bool shown = tip.TipWindow()->isVisible() && !lines.empty();
        if (shown == wasShown)
            return;
        wasShown = shown;
        if (shown) {
            const QRect r = tip.TipWindow()->geometry();
            const QPoint cursor = QCursor::pos();
            QStringList texts;
            for (const auto& [line, text] : lines)
                texts << QString::fromStdWString(text);
            std::printf("shown %d %d %d %d\ncursor %d %d\nlines %s\n", r.x(), r.y(), r.width(), r.height(),
                        cursor.x(), cursor.y(), texts.join(QLatin1Char('|')).toUtf8().constData());
        } else {
            lines.clear();
            std::printf("hidden\n");
        }
        std::fflush(stdout);
    });
    QTimer::singleShot(0, [&] {
        window.activateWindow();
        const QRect r = window.geometry();
        std::printf("ready %d %d %d %d\n", r.x(), r.y(), r.width(), r.height());
        std::fflush(stdout);
        watch.start(10);
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0)
            app.quit();
    });
    return app.exec();
}
