// The tip window on a real X display of the test's own: the pointer comes
// to rest over a window with one tool, the tip appears at the cursor with
// both lines of its text, and a key press hides it.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

namespace {

QByteArray ReadLine(QProcess& process, int timeoutMs)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(timeoutMs))
            return {};
    }
    return process.readLine().trimmed();
}

// Stops a process at the end of the test, whatever happened.
void Stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.closeWriteChannel();
    if (!process.waitForFinished(5000)) {
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
    }
}

std::vector<int> Numbers(const QByteArray& line, const QByteArray& word)
{
    std::vector<int> numbers;
    const QList<QByteArray> parts = line.split(' ');
    if (parts.value(0) != word)
        return numbers;
    for (qsizetype i = 1; i < parts.size(); ++i)
        numbers.push_back(parts[i].toInt());
    return numbers;
}

} // namespace

TEST(TipWindowOnDisplay, AppearsAtTheRestingCursorAndAKeyHidesIt)
{
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    if (xvfb.isEmpty() || xdotool.isEmpty())
        GTEST_SKIP() << "Xvfb and xdotool are needed";

    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"});
    const QByteArray number = ReadLine(server, 10000);
    ASSERT_FALSE(number.isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", ":" + QString::fromLatin1(number));
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");

    QProcess peer;
    peer.setProcessEnvironment(env);
    peer.start(KV_TIP_PEER, QStringList());
    const std::vector<int> window = Numbers(ReadLine(peer, 30000), "ready");
    ASSERT_EQ(window.size(), 4u) << peer.readAllStandardError().toStdString();

    // The pointer goes into the window and rests there.
    const int x = window[0] + 200;
    const int y = window[1] + 200;
    QProcess move;
    move.setProcessEnvironment(env);
    move.start(xdotool, {"mousemove", QString::number(x), QString::number(y)});
    ASSERT_TRUE(move.waitForFinished(10000));

    const std::vector<int> tip = Numbers(ReadLine(peer, 10000), "shown");
    ASSERT_EQ(tip.size(), 4u) << peer.readAllStandardError().toStdString();
    const std::vector<int> cursor = Numbers(ReadLine(peer, 10000), "cursor");
    ASSERT_EQ(cursor, (std::vector<int>{x, y}));
    EXPECT_EQ(ReadLine(peer, 10000), QByteArray("lines Main Street Diner|Restaurant"));
    // Above the cursor, the pointer's tip on the cursor's pixel (the window
    // holds the shadow's 6 pixels beyond the pointer).
    EXPECT_EQ(x - tip[0], 16);
    EXPECT_EQ(y - tip[1], tip[3] - 6);

    QProcess key;
    key.setProcessEnvironment(env);
    key.start(xdotool, {"key", "a"});
    ASSERT_TRUE(key.waitForFinished(10000));
    EXPECT_EQ(ReadLine(peer, 10000), QByteArray("hidden"));

    Stop(peer);
    server.terminate();
    if (!server.waitForFinished(5000)) {
        server.kill();
        server.waitForFinished();
    }
}
