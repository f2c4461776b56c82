#pragma once

#include <QObject>

#include <cstdio>

// For measuring how soon the window answers: when the environment variable
// KV_INPUT_ECHO names a file, every key press the window system delivers to a
// window is written there as one line, "<microseconds since 1970> <key>",
// at the moment the window's thread takes it. A script sends keys and reads
// the lines back. Off (nothing installed) when the variable is not set.
class InputEchoLog : public QObject {
public:
    // Installs the log on the application when the variable asks for it.
    static void InstallIfAsked();
    ~InputEchoLog() override;
    InputEchoLog(const InputEchoLog&) = delete;
    InputEchoLog& operator=(const InputEchoLog&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit InputEchoLog(std::FILE* file);
    std::FILE* m_file;
};
