// Project items on the system clipboard: in this process, and between two
// programs on a real X display.
#include "app/doc/AppDoc.h"
#include "app/doc/Clipboard.h"
#include "app/profile/Profile.h"
#include "app/qt/QtClipboard.h"
#include "app/qt/QtDocUi.h"
#include "geo/model/ProjectContent.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace {

// Uses the enum value as an index, so ClipboardFormats must list its rows in the order of the
// enum.
QString Mime(ClipboardFormat format)
{
    return QString::fromLatin1(ClipboardFormats[static_cast<std::size_t>(format)].mimeType);
}

class QtClipboardTest : public ::testing::Test {
protected:
    // The clipboard is shared by the whole process, so it is emptied before and after each test to
    // keep one test's content out of the next.
    void SetUp() override { QGuiApplication::clipboard()->clear(); }
    void TearDown() override { QGuiApplication::clipboard()->clear(); }

    // Asks the clipboard anew on each call, because a write replaces the data object and a kept
    // reference would dangle.
    const QMimeData& Held() { return *QGuiApplication::clipboard()->mimeData(); }

    QtClipboard clipboard;
};

} // namespace

TEST_F(QtClipboardTest, FormatsTravelAsTheirMimeTypesAndText)
{
    // One write puts the same bytes under both formats. The bytes C3 A4 are one character in
    // UTF-8: the MIME format returns them untouched, while the text is decoded to that character.
    ASSERT_TRUE(clipboard.Write({ClipboardFormat::Routes, ClipboardFormat::Text}, "<gpx>\xC3\xA4</gpx>", false));
    EXPECT_EQ(Held().data(Mime(ClipboardFormat::Routes)), QByteArray("<gpx>\xC3\xA4</gpx>"));
    EXPECT_EQ(Held().text(), QString::fromUtf8("<gpx>\xC3\xA4</gpx>"));
    EXPECT_FALSE(Held().hasFormat(Mime(ClipboardFormat::Project)));

    std::string bytes;
    ASSERT_TRUE(clipboard.Read(ClipboardFormat::Routes, bytes));
    EXPECT_EQ(bytes, "<gpx>\xC3\xA4</gpx>");
    ASSERT_TRUE(clipboard.Read(ClipboardFormat::Text, bytes));
    EXPECT_EQ(bytes, "<gpx>\xC3\xA4</gpx>");
    EXPECT_FALSE(clipboard.Read(ClipboardFormat::Tracks, bytes));
    // HasFormat has to agree with Read: true for the two formats written, false for the other two.
    for (ClipboardFormat format : {ClipboardFormat::Routes, ClipboardFormat::Text, ClipboardFormat::Tracks,
                                   ClipboardFormat::Project})
        EXPECT_EQ(clipboard.HasFormat(format),
                  format == ClipboardFormat::Routes || format == ClipboardFormat::Text);

    // Appending keeps the other formats; writing anew replaces them.
    ASSERT_TRUE(clipboard.Write({ClipboardFormat::Tracks}, "tracks", true));
    // The routes of the first write survive beside the appended tracks, each format with its own
    // bytes.
    EXPECT_TRUE(clipboard.Read(ClipboardFormat::Routes, bytes));
    EXPECT_TRUE(clipboard.Read(ClipboardFormat::Tracks, bytes));
    EXPECT_EQ(bytes, "tracks");
    ASSERT_TRUE(clipboard.Write({ClipboardFormat::Waypoints}, "points", false));
    // The last write passed false for appending, so routes and text are gone along with the
    // tracks.
    EXPECT_FALSE(clipboard.Read(ClipboardFormat::Routes, bytes));
    EXPECT_FALSE(clipboard.Read(ClipboardFormat::Text, bytes));

    EXPECT_FALSE(clipboard.Write({}, "nothing", false));
    EXPECT_TRUE(clipboard.Read(ClipboardFormat::Waypoints, bytes)) << "an empty set leaves the clipboard alone";
}

TEST_F(QtClipboardTest, TextAndPictureCopies)
{
    ASSERT_TRUE(CopyTextToClipboard(L"47.5\u00B0 N"));
    EXPECT_EQ(Held().text(), QString::fromUtf8("47.5\xC2\xB0 N"));
    EXPECT_FALSE(CopyTextToClipboard(L""));
    EXPECT_EQ(Held().text(), QString::fromUtf8("47.5\xC2\xB0 N")) << "an empty text changes nothing";

    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(CopyBitmapToClipboard(picture));
    const QImage held = QGuiApplication::clipboard()->image();
    ASSERT_FALSE(held.isNull());
    // Size and one inner pixel show that the picture itself arrived, not just some image.
    EXPECT_EQ(held.size(), QSize(4, 3));
    EXPECT_EQ(held.pixelColor(1, 1), QColor(Qt::red));
    // A picture copy without appending drops the text copied before it.
    EXPECT_FALSE(Held().hasText());
    EXPECT_FALSE(CopyBitmapToClipboard(QImage()));
    // A null image is refused before the clipboard is touched, so the red picture is still there.
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull());

    ASSERT_TRUE(CopyTextToClipboard(L"both", true));
    EXPECT_FALSE(QGuiApplication::clipboard()->image().isNull()) << "appended";
    EXPECT_EQ(Held().text(), QString("both"));
}

// Copies a route out of a document and pastes it back into the same list, with the real clipboard
// in between. The list then holds the original at 0 and the copy at 1.
TEST_F(QtClipboardTest, TheDocumentCopiesAndPastesThroughTheSystemClipboard)
{
    Profile profile;
    QtDocUi ui(profile);
    CAppDoc doc(profile, ui);
    doc.OnNewDocument();
    ProjectContent& project = doc.GetProject();
    auto route = std::make_unique<Route>();
    route->name = L"Ridge";
    route->Append(std::make_unique<Waypoint>());
    project.routes.Append(std::move(route));

    // The indices name the items to copy, here the one route of the list.
    ASSERT_TRUE(doc.CopyItem(MetaItem::RouteList(&project.routes), {0}));
    EXPECT_TRUE(Held().hasFormat(Mime(ClipboardFormat::Routes)));
    // The text beside the route format is XML, which lets a plain text editor take the paste.
    EXPECT_TRUE(Held().text().startsWith("<?xml"));
    ASSERT_TRUE(doc.Paste(MetaItem::RouteList(&project.routes), -1));
    ASSERT_EQ(project.routes.size(), 2u);
    EXPECT_EQ(project.routes[1]->name, L"Ridge");
}

// ---------------------------------------------------------------------------
// Across processes, on a display of our own

namespace {

// Runs a program to its end; its standard output, or nothing on failure.
bool RunTool(const QString& program, const QStringList& args, QByteArray* output = nullptr,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    // On a time-out the process is killed and then waited for, since a QProcess must not be
    // destroyed while its program runs. The output argument stays untouched in this case.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << program.toStdString() << " did not finish";
        return false;
    }
    // Handed over before the exit status is looked at, so the caller also gets what a failing
    // program printed.
    if (output != nullptr)
        *output = process.readAllStandardOutput();
    const QByteArray errors = process.readAllStandardError();
    // Both checks are needed: after a crash the exit code means nothing, and a normal exit can
    // still report an error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << errors.toStdString();
        return false;
    }
    return true;
}

// Reads from the process until a whole line arrived.
QByteArray ReadLine(QProcess& process, int timeoutMs)
{
    // The time limit holds for each wait, not for the whole line, so a line arriving in pieces can
    // take longer. An empty result means that no more data came in time or the process ended; a
    // blank line looks the same.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(timeoutMs))
            return {};
    }
    return process.readLine().trimmed();
}

// An X server of the test's own on a display number it chose itself.
class OwnDisplay {
public:
    // Asks the server to end and kills it after five seconds, so that no X server outlives its
    // test. A server that never started is skipped by the state check.
    ~OwnDisplay()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.terminate();
            if (!m_server.waitForFinished(5000)) {
                m_server.kill();
                m_server.waitForFinished();
            }
        }
    }

    // Starts the server; its display name (":N"), or empty on failure.
    QString Start(const QString& program)
    {
        // The server picks a free number and tells it through its output.
        m_server.start(program, {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
        // The number comes once the server is ready for clients, so reading it also waits for the
        // start. An output of "7" becomes the name ":7".
        const QByteArray number = ReadLine(m_server, 10000);
        return number.isEmpty() ? QString() : ":" + QString::fromLatin1(number);
    }

private:
    QProcess m_server;
};

} // namespace

TEST(ClipboardAcrossProcesses, AnotherProgramSeesTheProjectFormatAndGpxText)
{
    // Missing tools skip the test instead of failing it, as they belong to the machine and not to
    // the program.
    const QString xvfb = QStandardPaths::findExecutable("Xvfb");
    if (xvfb.isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    const QString gpsbabel = QStandardPaths::findExecutable("gpsbabel");
    if (xmllint.isEmpty() || gpsbabel.isEmpty())
        GTEST_SKIP() << "xmllint (libxml2-utils) and gpsbabel are needed to check the text";

    OwnDisplay display;
    const QString name = display.Start(xvfb);
    ASSERT_FALSE(name.isEmpty()) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child processes get this environment. The platform is forced to xcb because the
    // test run itself may use another one, and the inherited authority file belongs to a different
    // display.
    env.insert("DISPLAY", name);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("XAUTHORITY");

    // The first program copies and keeps the clipboard.
    QProcess owner;
    owner.setProcessEnvironment(env);
    owner.start(KV_CLIPBOARD_PEER, {"copy"});
    // The line tells that the clipboard is owned. Starting the reader earlier could find it still
    // empty.
    ASSERT_EQ(ReadLine(owner, 30000), QByteArray("copied 1")) << owner.readAllStandardError().toStdString();

    // The second one reads it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString text = dir.filePath("clipboard.gpx");
    QByteArray report;
    // The result is kept and asserted only after the owner has been shut down. The owner has to
    // live through the read, because X fetches clipboard data from the owning program on request.
    const bool read = RunTool(KV_CLIPBOARD_PEER, {"read", text}, &report, env);
    // End of input is the owner's signal to quit; the kill below is for one that does not react.
    owner.closeWriteChannel();
    if (!owner.waitForFinished(10000)) {
        owner.kill();
        owner.waitForFinished();
    }
    EXPECT_EQ(owner.exitCode(), 0) << owner.readAllStandardError().toStdString();
    ASSERT_TRUE(read);

    const QList<QByteArray> lines = report.split('\n');
    // The report lists the offered formats first, then a line "--", then the outcome of the paste.
    const qsizetype separator = lines.indexOf("--");
    ASSERT_GE(separator, 0) << report.toStdString();
    const QList<QByteArray> formats = lines.mid(0, separator);
    EXPECT_TRUE(formats.contains(Mime(ClipboardFormat::Project).toLatin1())) << report.toStdString();
    EXPECT_TRUE(formats.contains("text/plain")) << report.toStdString();
    // A copy of the mixed selection is offered as a project alone, not also as its separate parts.
    for (ClipboardFormat other : {ClipboardFormat::Routes, ClipboardFormat::Tracks, ClipboardFormat::TrackSegments,
                                  ClipboardFormat::Waypoints})
        EXPECT_FALSE(formats.contains(Mime(other).toLatin1())) << report.toStdString();
    // Pasted into an empty project in the other program: everything arrives.
    EXPECT_EQ(lines.value(separator + 1), QByteArray("pasted 1 waypoints 1 routes 2 tracks 0"));
    // value() yields an empty array past the end, so a short report fails the comparison instead
    // of stopping the program.
    EXPECT_EQ(lines.value(separator + 2), QByteArray("route Ridge 3"));
    EXPECT_EQ(lines.value(separator + 3), QByteArray("route Valley 2"));

    // The plain text is a GPX document that other tools read.
    EXPECT_TRUE(RunTool(xmllint, {"--noout", text}));
    const QString converted = dir.filePath("converted.gpx");
    // gpsbabel reads routes and waypoints and writes them again, so what is counted below has been
    // understood by a foreign parser.
    ASSERT_TRUE(RunTool(gpsbabel, {"-r", "-w", "-i", "gpx", "-f", text, "-o", "gpx", "-F", converted}));
    QFile file(converted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray gpx = file.readAll();
    EXPECT_EQ(gpx.count("<rte>"), 2) << gpx.toStdString();
    EXPECT_TRUE(gpx.contains("<name>Ridge</name>"));
    EXPECT_TRUE(gpx.contains("<name>Valley</name>"));
    // The points of both routes together, 3 for Ridge and 2 for Valley. The space after the tag
    // name keeps closing tags out of the count.
    EXPECT_EQ(gpx.count("<rtept "), 5);
    EXPECT_TRUE(gpx.contains("<name>Summit</name>"));
}

namespace {

// The X display of a test, its environment, and peers started on it.
class PeersOnOwnDisplay : public ::testing::Test {
protected:
    // A skip or a fatal failure here keeps the test body from running, but TearDown still runs and
    // then finds no peers to close.
    void SetUp() override
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        if (xvfb.isEmpty())
            GTEST_SKIP() << "Xvfb is not installed";
        const QString name = display.Start(xvfb);
        ASSERT_FALSE(name.isEmpty()) << "Xvfb did not start";
        env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", name);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("XAUTHORITY");
    }
    // Ends the peers while their display is still up; the display goes later, with the fixture's
    // members.
    void TearDown() override
    {
        for (auto& peer : peers)
            Close(*peer);
    }

    // Starts the peer; its first line of output, empty when none came.
    QProcess& StartPeer(const QString& mode, QByteArray& firstLine)
    {
        // The pointer in the vector keeps the process in place, so the reference returned here
        // stays valid when more peers are added.
        peers.push_back(std::make_unique<QProcess>());
        QProcess& peer = *peers.back();
        peer.setProcessEnvironment(env);
        peer.start(KV_CLIPBOARD_PEER, {mode});
        firstLine = ReadLine(peer, 30000);
        return peer;
    }
    // One line out, one line back. A command that gets no reply costs the full time-out and gives
    // an empty array.
    static QByteArray Ask(QProcess& peer, const QByteArray& line)
    {
        peer.write(line + "\n");
        return ReadLine(peer, 30000);
    }
    // Closing the input asks the peer to quit, and after ten seconds it is killed. A peer that has
    // already ended is left alone, so a test may close one itself before TearDown does.
    static void Close(QProcess& peer)
    {
        if (peer.state() == QProcess::NotRunning)
            return;
        peer.closeWriteChannel();
        if (!peer.waitForFinished(10000)) {
            peer.kill();
            peer.waitForFinished();
        }
    }

    // Declared before the peers and so destroyed after them: no peer loses its X server while its
    // QProcess still exists.
    OwnDisplay display;
    QProcessEnvironment env;
    std::vector<std::unique_ptr<QProcess>> peers;
};

} // namespace

TEST_F(PeersOnOwnDisplay, TheFormatsOfAnotherProgramAreKnownWithoutAsking)
{
    QByteArray line;
    QProcess& owner = StartPeer("copy", line);
    ASSERT_EQ(line, QByteArray("copied 1")) << owner.readAllStandardError().toStdString();
    // The second peer starts after the first owns the clipboard, so it has to learn about content
    // that was there before it.
    QProcess& probe = StartPeer("probe", line);
    ASSERT_TRUE(line.startsWith("base ")) << probe.readAllStandardError().toStdString();
    // Once the owner answered in the background, Paste sees the project and the text.
    EXPECT_EQ(Ask(probe, "await"), "offers " + Mime(ClipboardFormat::Project).toLatin1() + " text/plain");
}

// The owner holds the clipboard but does not reply to requests. The probe must still answer at
// once, and the owner's own record shows who asked.
TEST_F(PeersOnOwnDisplay, AnOwnerThatNeverAnswersDoesNotHoldUpTheWindow)
{
    QByteArray line;
    QProcess& owner = StartPeer("hang", line);
    ASSERT_EQ(line, QByteArray("owning")) << owner.readAllStandardError().toStdString();
    QProcess& probe = StartPeer("probe", line);
    const QList<QByteArray> base = line.split(' ');
    ASSERT_EQ(base.size(), 3) << line.toStdString();
    bool ok = false;
    // The probe's first line is "base", then two hexadecimal numbers: the id base and id mask of
    // its window thread's X connection.
    const unsigned windowThreadBase = base[1].toUInt(&ok, 16);
    ASSERT_TRUE(ok);
    const unsigned mask = base[2].toUInt(&ok, 16);
    ASSERT_TRUE(ok);

    // The window answers at once: nothing counts as offered while the owner is silent.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(Ask(probe, "ask"), QByteArray("offers"));

    // No question reached the owner from the window thread's connection:
    // the window thread never waited for it.
    owner.write("report\n");
    // The owner lists each request as "asked" with the requestor's window id in hexadecimal, and
    // closes the list with "end". No request at all is also a pass.
    for (;;) {
        line = ReadLine(owner, 30000);
        ASSERT_FALSE(line.isEmpty()) << "no report";
        if (line == "end")
            break;
        ASSERT_TRUE(line.startsWith("asked ")) << line.toStdString();
        const unsigned requestor = line.mid(6).toUInt(&ok, 16);
        ASSERT_TRUE(ok) << line.toStdString();
        // Clearing the mask bits of an X id leaves the base of the connection that made it. With
        // base 400000 and mask 1fffff, window 400005 gives 400000 and would fail here.
        EXPECT_NE(requestor & ~mask, windowThreadBase) << "asked from the window thread";
    }
    // Closed by hand because the exit code is meaningful only once the process has finished.
    Close(probe);
    EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
}
