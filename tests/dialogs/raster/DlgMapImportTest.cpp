// The map import window: opening sources, points placed by clicks and typed
// coordinates, saving with and without colour reduction, the header-only
// save, re-calibration of a sheet and the questions before its source goes.
#include "dialogs/raster/DlgMapImport.h"

#include "app/docapi/MapUpdate.h"
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"
#include "controls/qt/DlgPumpProgress.h"
#include "dialogs/raster/CalibrationCtrl.h"
#include "dialogs/raster/DlgRefPtEdit.h"
#include "geo/model/ProjectContent.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/files/PathBytes.h"
#include "raster/format/Top50HeaderIo.h"
#include "raster/format/Top50Sheet.h"
#include "raster/georef/IGeoRef.h"

#include "support/FileBytes.h"
#include "support/TestSupport.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/raster/server/RasterSheets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <functional>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace kvtest::raster;

namespace {

// OpenImage takes wide paths, so the test data path is converted here once for the tests that open
// a picture.
std::wstring Picture(const std::string& name)
{
    return PathToWide(kvtest::TestDataPath("data/raster/" + name).string());
}

// A file that can't be read fails the test but still returns the zeroed struct, so the caller's
// later comparisons run on defined values. The return type needs the word struct, because the
// function stat hides the type of the same name.
struct stat Stat(const std::string& path)
{
    struct stat s {};
    EXPECT_EQ(::stat(path.c_str(), &s), 0) << path;
    return s;
}

// The mappings of decoded pictures' rows (the decoder's memory files) in
// this process.
int MappedPictures()
{
    // The kernel lists one mapping per line and shows a memory file as /memfd: and its name, so
    // the count goes up by one for each mapping, not for each file. If the list can't be opened
    // the count is 0.
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.find("/memfd:picture") != std::string::npos;
    return count;
}

// Records what the window tells the views.
class RecordingUpdate : public IMapUpdate {
public:
    // The untyped pointer is read as a std::wstring holding the map's name, so a caller must pass
    // exactly that type. The name is copied, and the record stays valid after the caller's string
    // is gone.
    bool BeginMapUpdate(void* map) override
    {
        begun.push_back(*static_cast<std::wstring*>(map));
        order.push_back(L"begin " + begun.back());
        return true;
    }
    // Stores the value twice: as a number in values, and as text in order, where an entry reads
    // for example "end m 1". The tests compare these texts, so their form must not change.
    bool EndMapUpdate(void* map, int value) override
    {
        ended.push_back(*static_cast<std::wstring*>(map));
        values.push_back(value);
        order.push_back(L"end " + ended.back() + L" " + std::to_wstring(value));
        return true;
    }
    std::vector<std::wstring> begun;
    // Needed beside begun and ended because two separate lists can't show how the begins and ends
    // of several maps are nested.
    std::vector<std::wstring> order;  // both kinds as they came
    std::vector<std::wstring> ended;
    std::vector<int> values;
};

// The crosses of crosses.png and the coordinates typed for them.
struct Cross {
    // Pixel position in the picture, counted from its top left corner.
    int x, y;
    // Latitude first, then longitude, as the point dialog reads it; lat and lon below repeat the
    // same numbers for the comparisons.
    const char* typed;
    double lat, lon;
};
// The four are not on one affine plane: the first three would put the last cross at latitude
// 49.817 instead of 49.81. A fit that meets all four therefore needs a fourth term for each axis.
const Cross kCrosses[] = {
    {20, 20, "50.0, 10.0", 50.0, 10.0},
    {180, 25, "49.99, 10.3", 49.99, 10.3},
    {30, 130, "49.8, 10.02", 49.8, 10.02},
    {170, 120, "49.81, 10.29", 49.81, 10.29},
};

class DlgMapImportTest : public ::testing::Test {
protected:
    // Some tests call this a second time, after they have changed the settings and deleted the
    // first window, so that the new window is built with those settings.
    void SetUp() override
    {
        dialog = new CDlgMapImport(nullptr, settings, &update, profile, {});
        // The window asks this function for the held keys instead of the real keyboard. It
        // captures the fixture, not a value, so a test can change keys while the window is open.
        dialog->keyboardModifiers = [this] { return keys; };
        dialog->show();
    }
    // The pointer is null if the window has already deleted itself, and deleting null does
    // nothing.
    void TearDown() override { delete dialog.data(); }

    CCalibrationCtrl& Ctrl() { return *dialog->GetCalibrationCtrl(); }

    // The control acts on clicks once it has the focus (the first click of
    // a user only gives it the focus).
    void FocusControl()
    {
        // Qt gives a widget the focus only in the active window; without this step setFocus would
        // merely note the wish and hasFocus would stay false.
        QApplication::setActiveWindow(dialog);
        Ctrl().setFocus();
        ASSERT_TRUE(Ctrl().hasFocus());
    }

    // Takes picture pixels and sends the events straight to the viewport, so they are handled
    // before this returns. An ASSERT that fails in here ends the helper, not the test that called
    // it.
    void Click(int x, int y)
    {
        FocusControl();
        QPoint at;
        // Fails when the pixel has no place in the control, and then no event is sent.
        ASSERT_TRUE(Ctrl().ImageToClient(x, y, &at));
        for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
            // In Qt, buttons is the state after the event: the left button is down after the press
            // and up again after the release, while button names the one that changed.
            const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
            QMouseEvent event(type, at, Ctrl().viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
            QApplication::sendEvent(Ctrl().viewport(), &event);
        }
    }

    // A click at the pixel and the point dialog answered with the text
    // (null: cancelled). The caption the dialog had.
    QString AddPoint(int x, int y, const char* typed)
    {
        QString caption;
        // Has to be in place before the click, since the point dialog is opened and answered while
        // Click is still running.
        qttest::WhenModalShown answer(
            [&](QDialog* d) {
                caption = d->windowTitle();
                auto* edit = dynamic_cast<CDlgRefPtEdit*>(d);
                // Any dialog other than the point dialog is dismissed too, so an unexpected one
                // can't block the test; its caption is still returned and shows up in the
                // comparison.
                if (edit == nullptr || typed == nullptr) {
                    d->reject();
                    return;
                }
                edit->PositionEdit()->setText(QString::fromLatin1(typed));
                d->accept();
            },
            qttest::WhenModalShown::Then::Reject);
        Click(x, y);
        return caption;
    }

    // crosses.png with its four crosses given their coordinates.
    void Calibrate()
    {
        // Afterwards the crosses are the points 0 to 3 and the window counts as modified, which
        // the tests about closing and refining rely on.
        ASSERT_TRUE(dialog->OpenImage(Picture("crosses.png")));
        for (const Cross& c : kCrosses)
            AddPoint(c.x, c.y, c.typed);
        ASSERT_EQ(Ctrl().GetValidPointCount(), 4);
        ASSERT_NE(dialog->GetGeoRef(), nullptr);
    }

    // The window is given settings, profile and the address of update, so these must outlive it.
    // TearDown deletes it before the fixture's members are destroyed.
    AppSettings settings;
    Profile profile;
    RecordingUpdate update;
    Qt::KeyboardModifiers keys = Qt::NoModifier;
    // A guarded pointer, because the window can go before TearDown: a test deletes it to build
    // another, or it deletes itself on closing.
    QPointer<CDlgMapImport> dialog;
};

} // namespace

TEST_F(DlgMapImportTest, OpensPicturesAndSheetsOrNamesTheFault)
{
    {
        qttest::MessageBoxCapture boxes;
        const std::wstring text = Picture("notapicture.png");
        EXPECT_FALSE(dialog->OpenImage(text));
        ASSERT_EQ(boxes.shown.size(), 1u);
        // The message starts with the path exactly as it was passed in, and the reason follows on
        // a line of its own.
        EXPECT_EQ(boxes.shown[0].text, text + L"\nUnable to open image type.");
        EXPECT_EQ(boxes.shown[0].caption, L"Import Map - Error");
        EXPECT_FALSE(dialog->HasImage());
        EXPECT_EQ(dialog->GetStatusText()->text(), QStringLiteral("No image, use button to load image!"));
    }

    // The colour depths offered never exceed the picture's, the last chosen.
    struct Case {
        const char* file;
        QStringList rows;
    };
    const Case cases[] = {
        {"bits4.png", {"4 bit = 16 colors"}},
        {"bits8.png", {"4 bit = 16 colors", "8 bit = 256 colors"}},
        {"rgb24.png", {"4 bit = 16 colors", "8 bit = 256 colors", "24 bit = true color"}},
    };
    // All cases run in the same window, so the list must be filled afresh for each picture: rows
    // left over from the one before would break the comparison.
    for (const Case& c : cases) {
        ASSERT_TRUE(dialog->OpenImage(Picture(c.file))) << c.file;
        QStringList rows;
        for (int i = 0; i < dialog->GetColourDepthList()->count(); ++i)
            rows << dialog->GetColourDepthList()->itemText(i);
        EXPECT_EQ(rows, c.rows) << c.file;
        // The deepest choice is preselected: three rows for rgb24.png give index 2.
        EXPECT_EQ(dialog->GetColourDepthList()->currentIndex(), rows.size() - 1);
        // Opening alone is no change, so the next picture replaces this one without a question
        // about saving.
        EXPECT_FALSE(dialog->IsModified());
    }
    // These two texts belong to the last case, rgb24.png.
    EXPECT_EQ(dialog->GetStatusText()->text(), QStringLiteral("Set reference points by mouse click into image!"));
    EXPECT_EQ(dialog->GetBitsText()->text(), QStringLiteral("24 bit"));
}

// A picture the picture decoder cannot read says why: the decoder, its end
// or the picture's own fault with its figures. Only a file that no kind
// recognises is of an unknown type. The picture shown before was given up
// when the next was chosen: the window shows none.
TEST_F(DlgMapImportTest, ARefusedPictureNamesItsCause)
{
    kvtest::TempFolder folder("kv-mapimport");
    const std::string pipe = folder.Path("pipe.png");
    // A pipe that nobody writes to: a plain blocking open for reading would wait forever, so the
    // kind of file has to be found out without one.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string empty = folder.Write("empty.png", "");
    // Even the folder doesn't exist, so the program can't be started. The message must quote this
    // path.
    const std::string missing = folder.Path("no-such/korvalinde-decoder");
    const auto hostile = [](const char* name) {
        return kvtest::TestDataPath(std::string("data/hostile/") + name).string();
    };
    const struct {
        const char* name;
        std::string file;
        std::string program; // the decoder started; empty for this build's
        const char* fault;   // the fault planted in it
        // Zero stands for no limit set by the case, not for no time at all: bits4.png is opened
        // under it at the start of the later rounds. The limit of 50 ms is reported as 1 s.
        std::chrono::milliseconds time;
        std::wstring text;
    } cases[] = {
        {"no picture", kvtest::TestDataPath("data/raster/notapicture.png").string(), {}, nullptr, {},
         L"Unable to open image type."},
        {"empty", empty, {}, nullptr, {}, L"Unable to open image type."},
        {"pipe", pipe, {}, nullptr, {}, L"The file is not a regular file."},
        {"decoder missing", kvtest::TestDataPath("data/raster/bits8.png").string(), missing, nullptr, {},
         L"The picture decoder is missing: it was looked for as " + PathToWide(missing) + L"."},
        {"decoder crashed", kvtest::TestDataPath("data/raster/bits8.png").string(), KV_DECODER_FAULTS_PROGRAM, "abort",
         {}, L"The picture decoder stopped (signal SIGABRT)."},
        {"decoder too slow", kvtest::TestDataPath("data/raster/bits8.png").string(), KV_DECODER_FAULTS_PROGRAM, "spin",
         std::chrono::milliseconds(50), L"The picture decoder took longer than 1 s."},
        {"claims more than its bytes hold", hostile("ppm-claims-16384.ppm"), {}, nullptr, {},
         L"The picture claims 16384 × 16384 pixels, more than its 19 bytes can hold."},
        // Five APP15 segments of 65,537 bytes before a JPEG of 284 bytes.
        {"claims more than its bytes without metadata hold", hostile("jpeg-padded-metadata-claims-16384.jpg"), {},
         nullptr, {}, L"The picture claims 16384 × 16384 pixels, more than its 284 bytes without metadata can hold."},
        {"too many scans", hostile("progressive-5452-scans-1024.jpg"), {}, nullptr, {},
         L"The picture has more scans than any encoder writes."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts a picture into the window that the refused one can displace. It must come before
        // the program is changed, or the faulty decoder would be given this picture as well.
        ASSERT_TRUE(dialog->OpenImage(Picture("bits4.png")));
        PictureChild::SetProgram(c.program);
        // The fault travels in the environment, which a child process inherits, so it has to be
        // set before OpenImage starts the decoder.
        if (c.fault != nullptr)
            ::setenv("KV_DECODER_FAULT", c.fault, 1);
        PictureChild::SetLimits(c.time, 0);
        qttest::MessageBoxCapture boxes;
        const std::wstring path = PathToWide(c.file);
        EXPECT_FALSE(dialog->OpenImage(path));
        ::unsetenv("KV_DECODER_FAULT");
        // Program, limits and environment are put back ahead of the next ASSERT. If that one ended
        // the test first, the faults would stay on for whatever runs later in this process.
        PictureChild::SetProgram({});
        PictureChild::SetLimits({}, 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, path + L"\n" + c.text);
        EXPECT_EQ(boxes.shown[0].caption, L"Import Map - Error");
        EXPECT_FALSE(dialog->HasImage());
        EXPECT_EQ(dialog->GetCalibrationCtrl()->GetImage(), nullptr);
        EXPECT_EQ(dialog->GetStatusText()->text(), QStringLiteral("No image, use button to load image!"));
    }
}

// A decoder that never answers: the window goes on answering while the
// picture is read (posted events, the window system's resize, the progress
// window shown after its delay), and Cancel gives the picture up at once,
// without a message. The picture shown before went when the next was
// chosen, before it was read, and with it every mapping of its rows: the
// window never holds two pictures' rows at once.
TEST_F(DlgMapImportTest, TheWindowAnswersWhileAPictureIsReadAndCancelEndsTheRead)
{
    // With 0 the progress window is due at once, with 20 ms it appears while the read is already
    // running. Both must lead to the same end.
    for (const unsigned delay : {0u, 20u}) {
        SCOPED_TRACE(delay);
        ::unsetenv("KV_DECODER_FAULT");
        // The round before left the faulty decoder set, so the normal one must be back before a
        // picture can be opened.
        PictureChild::SetProgram({});
        ASSERT_TRUE(dialog->OpenImage(Picture("bits4.png")));
        // The starting value that gives the later 0 its meaning: the rows of the shown picture are
        // mapped exactly once.
        ASSERT_EQ(MappedPictures(), 1);
        PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
        ::setenv("KV_DECODER_FAULT", "spin", 1);
        dialog->progressDelayMs = delay;
        const QSize size = dialog->size();
        const int controlWidth = Ctrl().width();
        int hops = 0;
        bool clicked = false;
        bool refused = false;
        // Runs again and again from the event loop while OpenImage is waiting. It refers to the
        // locals of this round, which stay alive because OpenImage doesn't return until the read
        // has been given up.
        std::function<void()> hop = [&] {
            ++hops;
            // The first run happens inside OpenImage, when the old picture has to be gone although
            // the new one never arrives.
            if (hops == 1) {
                // The rows of the picture shown before are gone.
                EXPECT_FALSE(dialog->HasImage());
                EXPECT_EQ(Ctrl().GetImage(), nullptr);
                EXPECT_EQ(MappedPictures(), 0);
                // Busy: a second source is refused.
                EXPECT_TRUE(dialog->IsOpening());
                // Must return at once with false; a second read started from within the first
                // would fight over the same window.
                refused = !dialog->OpenForRecalibration(Picture("rgb24.png"));
                dialog->resize(size.width() + 60, size.height());
            }
            // The progress window is a child of the import window and counts once it is visible.
            // Until then, until the new width is laid out and until 100 rounds have passed, the
            // function just posts itself again.
            QDialog* progress = nullptr;
            for (QDialog* d : dialog->findChildren<QDialog*>())
                if (d->isVisible())
                    progress = d;
            // The picture control follows the window's width: the resize was
            // laid out while the read is pending.
            if (hops >= 100 && Ctrl().width() == controlWidth + 60 && progress != nullptr) {
                QPushButton* cancel = progress->findChild<QPushButton*>();
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
                // Returning without posting again ends the chain, so no call is left over that
                // would touch the locals after the round.
                clicked = true;
                return;
            }
            // Posted and not called directly: control goes back to the event loop, which gets to
            // handle resizing, painting and timers between two runs. A direct call would only
            // recurse.
            QMetaObject::invokeMethod(dialog, hop, Qt::QueuedConnection);
        };
        // Queued before OpenImage is called, because that call blocks; the timer fires as soon as
        // the wait inside it handles events.
        QTimer::singleShot(0, dialog, hop);
        qttest::MessageBoxCapture boxes;
        // The decoder never answers here, so it is the click on Cancel that makes this return.
        EXPECT_FALSE(dialog->OpenImage(Picture("rgb24.png")));
        EXPECT_TRUE(clicked);
        EXPECT_TRUE(refused);
        EXPECT_GE(hops, 100);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_FALSE(dialog->IsOpening());
        EXPECT_FALSE(dialog->HasImage());
        EXPECT_EQ(dialog->GetStatusText()->text(), QStringLiteral("No image, use button to load image!"));
        // Restores the size so that the next round again starts from the same width and can
        // measure its 60 pixels.
        dialog->resize(size);
    }
    ::unsetenv("KV_DECODER_FAULT");
    PictureChild::SetProgram({});
    // The window opens the next picture as before.
    ASSERT_TRUE(dialog->OpenImage(Picture("rgb24.png")));
    EXPECT_EQ(dialog->GetBitsText()->text(), QStringLiteral("24 bit"));
}

TEST_F(DlgMapImportTest, ClickedPointsTakeTheTypedCoordinatesAndACancelLeavesNone)
{
    ASSERT_TRUE(dialog->OpenImage(Picture("crosses.png")));
    // The caption counts from 0. It says 0 again at the next click, which shows that a cancelled
    // point uses up no number.
    EXPECT_EQ(AddPoint(20, 20, nullptr), QStringLiteral("Add Reference Point 0"));
    EXPECT_EQ(Ctrl().GetPointCount(), 0);
    EXPECT_FALSE(dialog->IsModified());

    EXPECT_EQ(AddPoint(20, 20, "50.0, 10.0"), QStringLiteral("Add Reference Point 0"));
    ASSERT_EQ(Ctrl().GetPointCount(), 1);
    ReferencePoint p;
    ASSERT_TRUE(Ctrl().GetPoint(p, 0));
    EXPECT_TRUE(p.valid);
    EXPECT_EQ(p.x, 20);
    EXPECT_DOUBLE_EQ(p.latitude, 50.0);
    // No label was typed, so the window has to supply one itself.
    EXPECT_FALSE(p.label.empty());
    EXPECT_TRUE(dialog->IsModified());
    EXPECT_EQ(dialog->GetPointCountText()->text(), QStringLiteral("Pts: 1(1)"));
    EXPECT_EQ(dialog->GetStatusText()->text(),
              QStringLiteral("More reference points required.\nSet reference points by mouse click into image!"));
    // Refining needs a calibration, and one point doesn't give one.
    EXPECT_FALSE(dialog->GetButton(CDlgMapImport::RefineButton)->isEnabled());

    // Starts at 1 because the first cross was already set above; a second point at the same place
    // would disturb the fit.
    for (std::size_t i = 1; i < std::size(kCrosses); ++i)
        AddPoint(kCrosses[i].x, kCrosses[i].y, kCrosses[i].typed);
    ASSERT_NE(dialog->GetGeoRef(), nullptr);
    EXPECT_TRUE(dialog->GetStatusText()->text().startsWith(QStringLiteral("Calibration is valid.\n")));
    EXPECT_TRUE(dialog->GetButton(CDlgMapImport::RefineButton)->isEnabled());
    EXPECT_TRUE(dialog->GetButton(CDlgMapImport::CalculateButton)->isEnabled());
    // Degree one through four points: every cross at its coordinates.
    for (const Cross& c : kCrosses) {
        double lat = 0, lon = 0;
        ASSERT_TRUE(dialog->GetGeoRef()->PixelToGeo(c.x, c.y, &lat, &lon));
        EXPECT_NEAR(lat, c.lat, 1e-7);
        EXPECT_NEAR(lon, c.lon, 1e-7);
    }
}

TEST_F(DlgMapImportTest, ASavedDegreeTwoSheetMatchesGdalsLeastSquaresFit)
{
    // Eight points typed for the crosses picture and the fit of degree two.
    // The reference positions are GDAL's for the same points:
    //   gdal_translate -of VRT -gcp 20 20 10.0 50.0 -gcp 180 25 10.3 49.99 -gcp 30 130 10.02 49.8
    //     -gcp 170 120 10.29 49.81 -gcp 100 70 10.16 49.905 -gcp 60 100 10.07 49.85
    //     -gcp 140 40 10.23 49.965 -gcp 100 140 10.15 49.79 crosses.png gcp.vrt
    //   printf "0 0\n199 149\n100 75\n50 120\n" | gdaltransform -order 2 gcp.vrt
    const struct {
        int x, y;
        const char* typed;
    } points[] = {{20, 20, "50.0, 10.0"},     {180, 25, "49.99, 10.3"},  {30, 130, "49.8, 10.02"},
                  {170, 120, "49.81, 10.29"}, {100, 70, "49.905, 10.16"}, {60, 100, "49.85, 10.07"},
                  {140, 40, "49.965, 10.23"}, {100, 140, "49.79, 10.15"}};
    // Longitude comes first here, the order in which gdaltransform prints, while the typed texts
    // above begin with the latitude. The first two pixels are opposite corners and lie outside the
    // typed points.
    const struct {
        int x, y;
        double lon, lat;
    } gdal[] = {{0, 0, 9.96021735208189, 50.0408382244495},
                {199, 149, 10.3436207571743, 49.7590378035088},
                {100, 75, 10.1551550648104, 49.8960591522138},
                {50, 120, 10.056432908578, 49.8172928261329}};

    ASSERT_TRUE(dialog->OpenImage(Picture("crosses.png")));
    // Selecting a row from code doesn't emit activated, which Qt sends for a user's choice, so the
    // signal is emitted by hand. Row 1 is degree two, whose six terms per axis leave two of the
    // eight points over for a real least squares fit.
    dialog->GetApproximationList()->setCurrentIndex(1);
    emit dialog->GetApproximationList()->activated(1);
    for (const auto& p : points)
        AddPoint(p.x, p.y, p.typed);
    ASSERT_EQ(Ctrl().GetValidPointCount(), 8);
    kvtest::TempFolder folder("kv-mapimport");
    ASSERT_TRUE(dialog->SaveMap(PathToWide(folder.Path("m"))));

    Top50Sheet sheet;
    ASSERT_TRUE(sheet.Open(PathToWide(folder.Path("m.mph"))));
    // A thousandth of a pixel's ground size: about 2e-6 degrees here.
    const double tolerance = 0.001 * 0.3 / 160;
    for (const auto& g : gdal) {
        double lon = 0, lat = 0;
        ASSERT_TRUE(sheet.GetHeader().PixelToGeo(g.x, g.y, lon, lat, true));
        EXPECT_NEAR(lon, g.lon, tolerance) << g.x << "," << g.y;
        EXPECT_NEAR(lat, g.lat, tolerance) << g.x << "," << g.y;
    }
}

TEST_F(DlgMapImportTest, ABluePointWithCoordinatesTurnsRedWhenDragged)
{
    ASSERT_TRUE(dialog->OpenImage(Picture("crosses.png")));
    // Blue means not valid: the point carries coordinates but doesn't count for the calibration
    // until it has been placed.
    ReferencePoint blue;
    blue.x = 100;
    blue.y = 70;
    blue.latitude = 49.9;
    blue.longitude = 10.1;
    ASSERT_EQ(Ctrl().AddPoint(blue), 0);
    EXPECT_EQ(dialog->GetButton(CDlgMapImport::CleanUpButton)->isEnabled(), false);  // not updated yet
    // Adding a point directly on the control doesn't refresh the window's buttons, so this has to
    // be asked for.
    dialog->UpdateStatus();
    EXPECT_TRUE(dialog->GetButton(CDlgMapImport::CleanUpButton)->isEnabled());

    FocusControl();
    QPoint from, to;
    // Both positions are worked out before the drag starts, so nothing that happens during it can
    // shift the target.
    ASSERT_TRUE(Ctrl().ImageToClient(100, 70, &from));
    ASSERT_TRUE(Ctrl().ImageToClient(120, 80, &to));
    auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, Ctrl().viewport()->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(Ctrl().viewport(), &event);
    };
    send(QEvent::MouseMove, from, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // During a drag the move itself has no button of its own but reports the left one as held;
    // without that it would be a plain hover.
    send(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(Ctrl().GetPoint(blue, 0));
    EXPECT_TRUE(blue.valid);
    EXPECT_EQ(blue.x, 120);
    EXPECT_EQ(Ctrl().GetValidPointCount(), 1);
    EXPECT_TRUE(dialog->IsModified());
    // The one point is red now, so there is no blue point left to clean up.
    EXPECT_FALSE(dialog->GetButton(CDlgMapImport::CleanUpButton)->isEnabled());
}

TEST_F(DlgMapImportTest, SavingRefusesWithoutCalibrationAndAnnouncesTheMap)
{
    kvtest::TempFolder folder("kv-mapimport");
    const std::wstring target = PathToWide(folder.Path("m"));
    {
        qttest::MessageBoxCapture boxes;
        EXPECT_FALSE(dialog->SaveMap(target));
        ASSERT_TRUE(dialog->OpenImage(Picture("crosses.png")));
        ReferencePoint blue;
        blue.x = 5;
        blue.y = 5;
        // One point exists but is not valid, so the refusal must rest on the valid points and not
        // on their total.
        Ctrl().AddPoint(blue);
        EXPECT_FALSE(dialog->SaveMap(target));
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[0].text, L"No image loaded");
        EXPECT_EQ(boxes.shown[0].caption, L"Save Map - Error");
        EXPECT_EQ(boxes.shown[1].text,
                  L"Insufficient number of valid (red) reference points.\n\nThe map can not be created due to "
                  L"missing reference points.\nPlease complete blue reference points by specifying reference "
                  L"coordinates!");
        // Both refusals have to come before the views are told anything and before a file is
        // created.
        EXPECT_TRUE(update.begun.empty());
        EXPECT_FALSE(std::filesystem::exists(folder.Path("m.mph")));
        // Removes the blue point, which would otherwise be saved as a fifth beside the four
        // crosses.
        Ctrl().RemoveAllPoints();
    }

    for (const Cross& c : kCrosses)
        AddPoint(c.x, c.y, c.typed);
    ASSERT_NE(dialog->GetGeoRef(), nullptr);
    dialog->GetTitleEdit()->setText(QStringLiteral("Crosses"));
    dialog->GetScaleEdit()->setText(QStringLiteral("25000"));
    // Here the name is passed with its extension, yet the views are told the name without it.
    ASSERT_TRUE(dialog->SaveMap(target + L".mph"));
    EXPECT_FALSE(dialog->IsModified());
    EXPECT_EQ(update.begun, std::vector<std::wstring>{target});
    EXPECT_EQ(update.ended, std::vector<std::wstring>{target});
    EXPECT_EQ(update.values, std::vector<int>{1});
    Top50HeaderRecord record{};
    ASSERT_TRUE(ReadTop50HeaderFile(record, target + L".mph"));
    EXPECT_STREQ(record.name, "Crosses");
    EXPECT_EQ(record.scale, 25000);
    EXPECT_EQ(record.width, 200);
    EXPECT_EQ(record.refPointCount, 4u);
    EXPECT_EQ(record.bitsPerPixel, 24u);

    // Ctrl held: the header alone, the tiles' bytes and time unchanged.
    const std::string tiles = kvtest::ReadFileBytes(folder.Path("m.mpr"));
    const struct stat before = Stat(folder.Path("m.mpr"));
    // The window is already open; it sees the key because it asks the fixture for the held keys
    // when saving.
    keys = Qt::ControlModifier;
    // A new title proves that the header really was written, since the tiles are expected not to
    // change.
    dialog->GetTitleEdit()->setText(QStringLiteral("Header only"));
    settings.CalibGotoMap = false;
    ASSERT_TRUE(dialog->SaveMap(target));
    ASSERT_TRUE(ReadTop50HeaderFile(record, target + L".mph"));
    EXPECT_STREQ(record.name, "Header only");
    EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mpr")), tiles);
    const struct stat after = Stat(folder.Path("m.mpr"));
    // Equal bytes alone would not reveal a rewrite with the same content; the time down to the
    // nanosecond does.
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // With CalibGotoMap off the end carries 0, where the first save gave 1.
    EXPECT_EQ(update.values.back(), 0);
}

TEST_F(DlgMapImportTest, AReductionBesideTheMapKeepsBothDepths)
{
    settings.CalibQuantizationEnable = true;
    settings.CalibQuantizationNoOverwrite = true;
    // The settings were changed after the fixture had built its window, so it is replaced by one
    // that starts with them.
    delete dialog.data();
    SetUp();
    Calibrate();
    EXPECT_TRUE(dialog->GetColourDepthList()->isEnabled());
    dialog->GetColourDepthList()->setCurrentIndex(0);  // 4 bits
    kvtest::TempFolder folder("kv-mapimport");
    const std::wstring target = PathToWide(folder.Path("m"));
    ASSERT_TRUE(dialog->SaveMap(target));
    Top50HeaderRecord full{}, reduced{};
    ASSERT_TRUE(ReadTop50HeaderFile(full, target + L".mph"));
    // The reduced map gets the number of colours as its suffix: 4 bits make 16, hence m_16 beside
    // m.
    ASSERT_TRUE(ReadTop50HeaderFile(reduced, target + L"_16.mph"));
    EXPECT_EQ(full.bitsPerPixel, 24u);
    EXPECT_EQ(reduced.bitsPerPixel, 4u);
    // The reduced map carries the calibration as well, so it can be used by itself.
    EXPECT_EQ(reduced.refPointCount, 4u);
    // Each map is ended by its own name; the go-to request names the map.
    EXPECT_EQ(update.order, (std::vector<std::wstring>{L"begin " + target, L"begin " + target + L"_16",
                                                       L"end " + target + L"_16 0", L"end " + target + L" 1"}));
}

TEST_F(DlgMapImportTest, EveryMapUpdateBegunIsEndedByTheSameName)
{
    // The views let go of a file on its begin and read it again on its end:
    // an update left open keeps the reduced map unread. Both ways of
    // reducing, and a reduction that fails (its temporary folder is missing).
    struct Case {
        bool beside;
        bool failing;
    } const cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const Case& c : cases) {
        settings.CalibQuantizationEnable = true;
        settings.CalibQuantizationNoOverwrite = c.beside;
        kvtest::TempFolder folder("kv-mapimport");
        // The folder named here is never created, so the reduction fails for lack of a place to
        // write to.
        settings.CalibQuantizationTmpDir = c.failing ? PathToWide(folder.Path("missing")) : std::wstring();
        delete dialog.data();
        // Cleared between the old window and the new, so that order holds the events of this round
        // alone. It is assigned in place, which keeps the address given to the window valid.
        update = RecordingUpdate();
        SetUp();
        Calibrate();
        dialog->GetColourDepthList()->setCurrentIndex(1);  // 8 bits
        const std::wstring target = PathToWide(folder.Path("m"));
        qttest::MessageBoxCapture boxes;
        EXPECT_EQ(dialog->SaveMap(target), !c.failing) << c.beside;
        // Used as a stack: each begin is pushed and each end must name the topmost entry. With
        // begin m, begin m_16, end m_16, end m the stack goes 1, 2, 1, 0.
        std::vector<std::wstring> open;
        for (const std::wstring& event : update.order) {
            if (event.starts_with(L"begin ")) {
                // Cuts off "begin ", which is six characters long.
                open.push_back(event.substr(6));
            } else {
                // Guards the call of back below, which is undefined on an empty vector. It also
                // catches an end without a begin.
                ASSERT_FALSE(open.empty()) << c.beside << c.failing;
                // The space after the name matters: without it, an end for m_16 would pass as one
                // for m.
                EXPECT_TRUE(event.starts_with(L"end " + open.back() + L" ")) << c.beside << c.failing;
                open.pop_back();
            }
        }
        EXPECT_TRUE(open.empty()) << c.beside << c.failing;
        // Beside the map a second file is written and announced; when reducing in place there is
        // just the one.
        EXPECT_EQ(update.begun.size(), c.beside ? 2u : 1u);
        ASSERT_FALSE(update.order.empty());
        // The map itself is closed last, also after a failure, and then with 0 so that no view is
        // sent to it.
        EXPECT_EQ(update.order.back(), L"end " + target + (c.failing ? L" 0" : L" 1"));
    }
}

TEST_F(DlgMapImportTest, RecalibrationWritesTheHeaderBackWhenClosingAndKeepsTheGrid)
{
    kvtest::TempFolder folder("kv-mapimport");
    const std::string path = WriteSheet(folder.Path(), "m", 50, 10, 0.5, 1, 50000, 24, true);
    Top50HeaderRecord record{};
    ASSERT_TRUE(ReadTop50HeaderFile(record, PathToWide(path)));
    record.tileWidth = 300;
    record.tileHeight = 300;
    record.tilesAcross = 1;
    record.tilesDown = 1;
    // Recomputes the sizes that follow from the tile fields, so it must run after those four are
    // set and before the header is written.
    DeriveTop50Sizes(record);
    record.refPointCount = 0;  // the window lays a grid of points over it
    ASSERT_TRUE(WriteTop50HeaderFile(record, PathToWide(path)));
    // Read after the header was rewritten and before the window opens the sheet, to show later
    // that recalibration leaves the tiles alone.
    const std::string tiles = kvtest::ReadFileBytes(folder.Path("m.mpr"));

    ASSERT_TRUE(dialog->OpenForRecalibration(PathToWide(path)));
    EXPECT_TRUE(dialog->IsRecalibration());
    EXPECT_TRUE(dialog->windowTitle().endsWith(QStringLiteral(" - Map Recalibration")));
    EXPECT_TRUE(dialog->GetButton(CDlgMapImport::OpenButton)->isHidden());
    EXPECT_TRUE(dialog->GetButton(CDlgMapImport::SaveButton)->isHidden());
    EXPECT_EQ(Ctrl().GetValidPointCount(), 25);
    ASSERT_NE(dialog->GetGeoRef(), nullptr);
    // Busy with this sheet: a second request is refused.
    EXPECT_FALSE(dialog->OpenForRecalibration(PathToWide(path)));

    dialog->GetTitleEdit()->setText(QStringLiteral("Recalibrated"));
    EXPECT_TRUE(dialog->IsModified());
    // The answer must be ready before QueryClose, which asks and then saves. With Yes the header
    // goes back to the file it came from.
    qttest::MessageBoxCapture boxes({MessageResult::Yes});
    ASSERT_TRUE(dialog->QueryClose());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Save map before close?");
    Top50HeaderRecord saved{};
    ASSERT_TRUE(ReadTop50HeaderFile(saved, PathToWide(path)));
    EXPECT_STREQ(saved.name, "Recalibrated");
    // The 300 pixel tiles put in above must survive: the header is saved with the sheet's own tile
    // layout, not with a newly chosen one.
    EXPECT_EQ(saved.tileWidth, 300);
    EXPECT_EQ(saved.refPointCount, 25u);
    EXPECT_EQ(saved.tilesAcross, 1u);
    EXPECT_EQ(kvtest::ReadFileBytes(folder.Path("m.mpr")), tiles);
    EXPECT_EQ(update.ended.size(), 1u);
}

TEST_F(DlgMapImportTest, ASheetCalibratedAtItsCornersKeepsItsCalibration)
{
    // The sheet's points lie at x = width and y = height, just off its pixels.
    kvtest::TempFolder folder("kv-mapimport");
    const std::string path = WriteSheet(folder.Path(), "m", 50, 10, 0.5, 1, 50000, 24, true);
    ASSERT_TRUE(dialog->OpenImage(PathToWide(path)));
    // Corner points beyond the last pixel must still count as valid. On this sheet of 1024 by 768
    // pixels x = 1024 is allowed although the last column is 1023.
    ASSERT_EQ(Ctrl().GetValidPointCount(), 3);
    ASSERT_NE(dialog->GetGeoRef(), nullptr);
    EXPECT_FALSE(dialog->IsModified());
    // The sheet covers 1 degree by 0.5 degrees, so pixel 512 is 512/1024 = 0.5 east of 10 and row
    // 384 is 384/768 * 0.5 = 0.25 south of 50. Pulling a corner in by one pixel would shift the
    // result by about 0.001 degrees, far beyond the tolerance.
    const struct {
        int x, y;
        double lat, lon;
    } pixels[] = {{0, 0, 50, 10}, {512, 384, 49.75, 10.5}, {1023, 767, 50 - 0.5 * 767 / 768, 10 + 1023.0 / 1024}};
    for (const auto& p : pixels) {
        double lat = 0, lon = 0;
        ASSERT_TRUE(dialog->GetGeoRef()->PixelToGeo(p.x, p.y, &lat, &lon));
        EXPECT_NEAR(lat, p.lat, 1e-9) << p.x;
        EXPECT_NEAR(lon, p.lon, 1e-9) << p.x;
    }
}

TEST_F(DlgMapImportTest, AskedBeforeUnsavedPointsGo)
{
    Calibrate();
    {
        qttest::MessageBoxCapture boxes({MessageResult::Cancel});
        // Cancel calls off the closing itself: the window stays open with its points.
        dialog->OnClose();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, L"Save map before close?");
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Question);
        EXPECT_TRUE(dialog->isVisible());
    }
    qttest::MessageBoxCapture boxes({MessageResult::No});
    dialog->OnClose();
    EXPECT_EQ(boxes.shown.size(), 1u);
    // The window is removed by a deferred delete, which Qt carries out from an event loop. The
    // test runs none at this point, so the pending deletes are sent by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

TEST_F(DlgMapImportTest, CalculateRoundsTheScaleToTwoDigits)
{
    Calibrate();
    dialog->OnCalculate();
    const double scale = dialog->GetGeoRef()->GetScale();
    ASSERT_GT(scale, 0);
    // Two significant digits, the rest zeros, within half a unit of the second.
    const QString text = dialog->GetScaleEdit()->text();
    // Makes sure that size minus 2, used twice below, can't be negative.
    ASSERT_GE(text.size(), 2);
    EXPECT_EQ(text.mid(2), QString(text.size() - 2, QLatin1Char('0')));
    // The weight of the second digit. A scale of 26437, for example, gives the text 26000 and a
    // unit of 1000, and the difference of 437 is within 500.
    const double unit = std::pow(10.0, text.size() - 2);
    EXPECT_LE(std::abs(text.toDouble() - scale), unit / 2 + 1e-6);
}

TEST_F(DlgMapImportTest, RefineLaysRoutesOverThePictureAsSeparateLines)
{
    // Two routes of three points over the calibrated crosses picture.
    CDlgRefine::Sources sources;
    // Stands in for choosing and loading a file; returning true tells the window that content was
    // delivered.
    sources.loadFile = [](QWidget*, ProjectContent& content) {
        // Both latitudes and all three longitudes lie within the area of the crosses, so all six
        // points fall on the picture.
        for (double lat : {49.9, 49.85}) {
            auto route = std::make_unique<Route>();
            for (double lon : {10.05, 10.1, 10.15}) {
                auto point = std::make_unique<Waypoint>();
                point->lat = lat;
                point->lon = lon;
                route->Append(std::move(point));
            }
            content.routes.Append(std::move(route));
        }
        return true;
    };
    // The sources are handed over when the window is built, so the fixture's window can't be
    // reused.
    delete dialog.data();
    dialog = new CDlgMapImport(nullptr, settings, &update, profile, sources);
    dialog->show();
    Calibrate();

    qttest::MessageBoxCapture boxes;
    // Accepts the refine dialog as it comes up. It must be set up before the click, which doesn't
    // return until that dialog is closed.
    qttest::WhenModalShown refine([](QDialog* d) { d->accept(); }, qttest::WhenModalShown::Then::Reject);
    dialog->GetButton(CDlgMapImport::RefineButton)->click();
    ASSERT_TRUE(refine.Done());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"6 points found.\n6 reference points added to map area.");
    ASSERT_EQ(Ctrl().GetPointCount(), 10);
    // The missing 4 separates the two routes: numbers that follow each other belong to one line,
    // and without the gap the end of the first route would be joined to the start of the second.
    const std::int64_t sequences[] = {1, 2, 3, 5, 6, 7};
    for (int i = 0; i < 6; ++i) {
        ReferencePoint p;
        // The crosses hold the indexes 0 to 3, so the route points begin at 4.
        ASSERT_TRUE(Ctrl().GetPoint(p, 4 + i));
        EXPECT_EQ(p.sequence, sequences[i]) << i;
        EXPECT_FALSE(p.valid);
        // Laid where the calibration puts its coordinates.
        int x = 0, y = 0;
        ASSERT_TRUE(dialog->GetGeoRef()->GeoToPixel(p.latitude, p.longitude, &x, &y));
        EXPECT_EQ(p.x, x);
        EXPECT_EQ(p.y, y);
    }
    EXPECT_TRUE(dialog->GetButton(CDlgMapImport::CleanUpButton)->isEnabled());
    dialog->OnCleanUp();
    // The six route points were never made valid and go; the four red crosses stay.
    EXPECT_EQ(Ctrl().GetPointCount(), 4);
}

TEST_F(DlgMapImportTest, RotatingTurnsThePictureOrSaysWhyNotAndKeepsThePoints)
{
    struct Case {
        const char* file;
        bool turns;
        // Null where the picture turns, since no second message is expected then.
        const wchar_t* message;
    };
    const Case cases[] = {
        {"rgb24.png", true, nullptr},
        {"bits4.png", false, L"A picture of 4 bit can't be rotated by this angle."},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dialog->OpenImage(Picture(c.file)));
        const int width = dialog->GetCalibrationCtrl()->GetImage()->GetWidth();
        const int height = dialog->GetCalibrationCtrl()->GetImage()->GetHeight();
        // The turn is recognised by width and height changing places, which a square picture would
        // not show.
        ASSERT_NE(width, height);
        // One point that must be gone after a turn and still be there after a refusal.
        Ctrl().AddPointAt(1, 1);
        dialog->UpdateStatus();
        ASSERT_TRUE(dialog->GetButton(CDlgMapImport::RotateButton)->isEnabled());
        qttest::MessageBoxCapture boxes({MessageResult::Ok});
        qttest::WhenModalShown rotate([](QDialog* d) { d->accept(); }, qttest::WhenModalShown::Then::Reject);
        dialog->OnRotate();  // 90 degrees, confirmed
        ASSERT_TRUE(rotate.Done()) << c.file;
        // The question comes in both cases; a picture that can't be turned adds a second box with
        // the reason.
        ASSERT_EQ(boxes.shown.size(), c.turns ? 1u : 2u) << c.file;
        EXPECT_EQ(boxes.shown[0].text, L"Want to rotate image, all reference points get lost?");
        if (c.turns) {
            EXPECT_EQ(Ctrl().GetImage()->GetWidth(), height);
            EXPECT_EQ(Ctrl().GetPointCount(), 0);
            EXPECT_TRUE(dialog->IsModified());
        } else {
            EXPECT_EQ(boxes.shown[1].text, c.message);
            EXPECT_EQ(Ctrl().GetImage()->GetWidth(), width);
            EXPECT_EQ(Ctrl().GetPointCount(), 1);
        }
    }
}

TEST(ImportProgressCallbackTest, ACancelIsConfirmedBeforeTheWriteStops)
{
    CDlgPumpProgress progress(0);
    ASSERT_TRUE(progress.Open(nullptr, L"Save Map", 0));
    // The callback gets this by address as an untyped pointer, so it has to live as long as the
    // write.
    ImportProgressContext context{nullptr, &progress, L"m\nWrite map tiles"};
    // True tells the writer to carry on; with no cancel pressed there is nothing to ask.
    EXPECT_TRUE(ImportProgressCallback(1, 4, &context));

    // Cancel pressed, then the warning answered Cancel: the work goes on.
    {
        qttest::MessageBoxCapture boxes({MessageResult::Cancel});
        progress.GetCancelButton()->click();
        // The question is asked by the callback, not by the button: the click just marks the wish,
        // and the next step of the writer picks it up.
        EXPECT_TRUE(ImportProgressCallback(2, 4, &context));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text,
                  L"Cancel the write process may corrupt the map to be calibrated.\nPress OK to cancel operation.");
        // Declining clears the mark, otherwise every further step would ask again. The next call
        // therefore passes with the count still at 1.
        EXPECT_FALSE(progress.IsCancelled());
        EXPECT_TRUE(ImportProgressCallback(3, 4, &context));
        EXPECT_EQ(boxes.shown.size(), 1u);
    }
    // Answered OK: the writer is told to stop.
    qttest::MessageBoxCapture boxes({MessageResult::Ok});
    // The first press was withdrawn, so the button must work a second time.
    progress.GetCancelButton()->click();
    EXPECT_FALSE(ImportProgressCallback(3, 4, &context));
    progress.Close();
}

