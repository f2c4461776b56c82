/*
 * Appends one timed line to a file for each key press that reaches a window. InstallIfAsked hangs
 * the object on the application as a global event filter, so it must run after the application
 * object exists.
 */
#include "app/shell/InputEchoLog.h"

#include <QCoreApplication>
#include <QKeyEvent>

#include <chrono>
#include <cstdlib>

void InputEchoLog::InstallIfAsked()
{
    const char* path = std::getenv("KV_INPUT_ECHO");
    if (path == nullptr || *path == '\0' || QCoreApplication::instance() == nullptr)
        return;
    std::FILE* file = std::fopen(path, "ae");
    if (file == nullptr)
        return;
    auto* log = new InputEchoLog(file);
    // The application owns the log and deletes it, which closes the file.
    log->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(log);
}

InputEchoLog::InputEchoLog(std::FILE* file) : m_file(file) {}

InputEchoLog::~InputEchoLog() { std::fclose(m_file); }

bool InputEchoLog::eventFilter(QObject* watched, QEvent* event)
{
    // A key press reaches its window first, then the widgets: one line per press.
    if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
        const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::system_clock::now().time_since_epoch());
        std::fprintf(m_file, "%lld %d\n", static_cast<long long>(now.count()), static_cast<QKeyEvent*>(event)->key());
        // Flushed per line, so a reader of the file sees the press at once.
        std::fflush(m_file);
    }
    return QObject::eventFilter(watched, event);
}
