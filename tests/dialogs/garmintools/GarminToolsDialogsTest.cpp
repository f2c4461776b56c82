#include "dialogs/garmintools/DlgGarminMapAnalysis.h"
#include "dialogs/garmintools/DlgGarminTypImageImporter.h"
#include "dialogs/garmintools/DlgGarminTypPolygonOrder.h"

#include "app/profile/Profile.h"
#include "controls/qt/DlgInput.h"
#include "platform/decoderclient/PictureChild.h"
#include "support/FileBytes.h"
#include "support/platform/decoderclient/FaultyDecoder.h"
#include "support/TestSupport.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/services/PictureChunks.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace {

QString Data(const char* name)
{
    return QString::fromStdString(kvtest::TestDataPath(std::string("data/garmin/") + name).string());
}

QPushButton* Button(const QWidget& dialog, const char* id) { return dialog.findChild<QPushButton*>(QString::fromLatin1(id)); }

TEST(DlgGarminMapAnalysis, MenuCommandsWriteTheirReportsAndTheFieldsAreKept)
{
    kvtest::TempFolder home;
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(home.Path("k.ini")));
    {
        CDlgGarminMapAnalysis dialog(nullptr, profile, kvtest::TestDataPath("data/garmin/town6.img").wstring(), L"");
        EXPECT_TRUE(dialog.GetModeButton(1)->isChecked());
        dialog.GetModeButton(0)->setChecked(true);
        // The empty map field stands for the current map.
        dialog.GetAction(CDlgGarminMapAnalysis::ListDefined)->trigger();
        EXPECT_TRUE(dialog.GetReport()->toPlainText().contains(QStringLiteral("0x2a00:         1 Food - Dining")))
            << dialog.GetReport()->toPlainText().toStdString();
        dialog.GetMapEdit()->setText(Data("gmapsupp.img"));
        dialog.GetAction(CDlgGarminMapAnalysis::ListTiles)->trigger();
        EXPECT_TRUE(dialog.GetReport()->toPlainText().endsWith(QStringLiteral("\n\n00000002\n10000001\n")));
        dialog.done(QDialog::Rejected);
    }
    EXPECT_EQ(profile.GetProfileString(L"Appearance\\DlgGarminMapAnalysis", L"PathMap", L""),
        kvtest::TestDataPath("data/garmin/gmapsupp.img").wstring());
    EXPECT_EQ(profile.GetProfileInt(L"Appearance\\DlgGarminMapAnalysis", L"TypMode", 1), 0);
}

TEST(DlgGarminMapAnalysis, BoundingBoxInputRefusesBadSyntaxAndKeepsTheBoxOpen)
{
    Profile profile;
    CDlgGarminMapAnalysis dialog(nullptr, profile, L"", L"");
    dialog.GetMapEdit()->setText(Data("gmapsupp.img"));
    qttest::MessageBoxCapture boxes;
    bool checked = false;
    qttest::WhenModalShown shown(
        [&](QDialog* box) {
            auto* input = dynamic_cast<CDlgInput*>(box);
            ASSERT_NE(input, nullptr);
            EXPECT_EQ(input->GetValueEdit()->text(), QStringLiteral("BOX: <latFrom>,<lonFrom>,<latTo>,<lonTo>"));
            input->GetValueEdit()->setText(QStringLiteral("BOX: 47.6,x"));
            input->GetOkButton()->click();
            EXPECT_TRUE(input->isVisible());
            input->GetValueEdit()->setText(QStringLiteral("BOX: 47.62,9.39,47.59,9.411"));
            input->GetOkButton()->click();
            checked = true;
        },
        qttest::WhenModalShown::Then::Reject);
    dialog.GetAction(CDlgGarminMapAnalysis::ListBoundingBoxTiles)->trigger();
    ASSERT_TRUE(checked);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Syntax error in boundary box:\n>>>x");
    EXPECT_TRUE(dialog.GetReport()->toPlainText().endsWith(
        QStringLiteral("BOX: 47.62,9.39,47.59,9.411\n10000001\n\nInline (doublets removed):\n10000001.img \n")))
        << dialog.GetReport()->toPlainText().toStdString();
}

TEST(DlgGarminTypImageImporter, PasteAndFileGiveTheTextsOrTheError)
{
    Profile profile;
    CDlgGarminTypImageImporter dialog(nullptr, profile);
    QApplication::clipboard()->setText(QStringLiteral("no picture"));
    Button(dialog, "1018")->click();
    EXPECT_EQ(dialog.GetReport()->toPlainText(), QStringLiteral("Error: Clipboard does not contain a valid bitmap format."));

    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int x = 0; x < 16; ++x) {
        image.setPixelColor(x, 0, QColor(255, 0, 0));
        image.setPixelColor(x, 1, QColor(0, 255, 0));
    }
    QApplication::clipboard()->setImage(image);
    Button(dialog, "1018")->click();
    const QString pasted = dialog.GetReport()->toPlainText();
    EXPECT_TRUE(pasted.startsWith(QStringLiteral("Paste image from clipboard.\nImage size: 16x16\n"))) << pasted.toStdString();
    EXPECT_TRUE(pasted.contains(QStringLiteral("Xpm=\"16 16 3 1\"\n\"0 c #0000ff\"\n")));

    kvtest::TempFolder folder;
    const std::string path = folder.Path("picture.png");
    ASSERT_TRUE(image.save(QString::fromStdString(path)));
    // Named like a bitmap, found by its content.
    const std::string misnamed = folder.Path("picture.bmp");
    std::rename(path.c_str(), misnamed.c_str());
    dialog.promptImagePath = [&]() { return std::wstring(misnamed.begin(), misnamed.end()); };
    Button(dialog, "1019")->click();
    EXPECT_TRUE(dialog.GetReport()->toPlainText().startsWith(
        QString::fromStdString("Import image from \"" + misnamed + "\".\nImage size: 16x16\n")));
    const std::string text = folder.Write("text.png", "not a picture");
    dialog.promptImagePath = [&]() { return std::wstring(text.begin(), text.end()); };
    Button(dialog, "1019")->click();
    EXPECT_EQ(dialog.GetReport()->toPlainText(),
              QString::fromStdString("Error: Unable to load image from \"" + text + "\".\nUnable to open image type."));
    dialog.promptImagePath = []() { return std::wstring(); };
    Button(dialog, "1019")->click();
    EXPECT_EQ(dialog.GetReport()->toPlainText(), QStringLiteral("Error: No image file selected."));
    Button(dialog, "1020")->click();
    EXPECT_TRUE(dialog.GetReport()->toPlainText().startsWith(
        QStringLiteral("The Garmin Typ Image Importer allows the import of an image from file or clipboard\n")));
}

// A PNG of the picture with a text chunk after its header (the kind that
// libpng inflates while it reads the header).
std::string PngWithText(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    const std::string text = qCompress(QByteArray(4096, 'x')).mid(4).toStdString();
    return bytes.left(33).toStdString() + kvtest::PngChunk("zTXt", std::string("Comment\0\0", 9) + text) +
           bytes.mid(33).toStdString();
}

// A 16 × 16 picture of three colours, the most frequent one pure blue.
QImage ThreeColours()
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    for (int x = 0; x < 16; ++x) {
        image.setPixelColor(x, 0, QColor(255, 0, 0));
        image.setPixelColor(x, 1, QColor(0, 255, 0));
    }
    return image;
}

// From File reads the picture in the picture decoder's process with the
// image library, whose formats it offers (a TGA, which no reader of this
// process reads); a picture too large for the texts is told by its size
// from its header.
TEST(DlgGarminTypImageImporter, FilesAreReadByThePictureDecoder)
{
    Profile profile;
    CDlgGarminTypImageImporter dialog(nullptr, profile);
    kvtest::TempFolder folder;
    // An uncompressed true-colour TGA of 2 × 2 pixels, rows from the bottom.
    std::string tga(18, '\0');
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 2;
    tga[16] = 24;
    tga += std::string("\xFF\x00\x00\xFF\x00\x00\x00\x00\xFF\x00\x00\xFF", 12);
    QImage large(40, 3, QImage::Format_RGB32);
    large.fill(Qt::white);
    const struct {
        const char* name;
        std::string bytes;
        const char* report; // the start of the report after the import line
    } cases[] = {
        // Red on the top row, met first, blue on the bottom one.
        {"picture.tga", tga,
         "Image size: 2x2\n\n-- XPM (mkgmap) --\n[_point/_line/_polygon]\nType=0x????\n"
         "String1=0x04,English description\nString2=0x02,German description\nExtendedLabels=N\n"
         "Xpm=\"2 2 2 1\"\n\"0 c #ff0000\"\n\"1 c #0000ff\"\n\"00\"\n\"11\"\n"},
        {"text.png", PngWithText(ThreeColours()), "Image size: 16x16\n\n-- XPM (mkgmap) --\n"},
        {"large.png", PngWithText(large),
         "Image size: 40x3\nError: Image size is to large (WxH:40x3, allowed:32x32).\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Write(c.name, c.bytes);
        dialog.promptImagePath = [&]() { return std::wstring(path.begin(), path.end()); };
        Button(dialog, "1019")->click();
        const QString report = dialog.GetReport()->toPlainText();
        EXPECT_TRUE(report.startsWith(QString::fromStdString("Import image from \"" + path + "\".\n" + c.report)))
            << report.toStdString();
    }
}

// A decoder that never answers: the window answers while the file is read,
// the progress window names the file with its start and its name, however
// long its path, and Cancel ends the read without a word.
TEST(DlgGarminTypImageImporter, CancelEndsAReadThatNeverEnds)
{
    Profile profile;
    CDlgGarminTypImageImporter dialog(nullptr, profile);
    dialog.progressDelayMs = 0;
    dialog.show();
    kvtest::TempFolder folder;
    const std::string path = folder.Write(
        "a picture drawn for the trail markers of the northern valleys, second version.png",
        PngWithText(ThreeColours()));
    dialog.promptImagePath = [&]() { return std::wstring(path.begin(), path.end()); };
    PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
    ::setenv("KV_DECODER_FAULT", "spin", 1);
    int hops = 0;
    QString shownName;
    std::function<void()> hop = [&] {
        ++hops;
        for (QDialog* progress : dialog.findChildren<QDialog*>())
            if (progress->isVisible() && hops >= 100) {
                shownName = progress->findChild<QLabel*>()->text();
                QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
                return;
            }
        QMetaObject::invokeMethod(&dialog, hop, Qt::QueuedConnection);
    };
    QTimer::singleShot(0, &dialog, hop);
    Button(dialog, "1019")->click();
    ::unsetenv("KV_DECODER_FAULT");
    PictureChild::SetProgram({});
    EXPECT_GE(hops, 100);
    EXPECT_TRUE(shownName.startsWith(QString::fromStdString(folder.Path()).left(5))) << shownName.toStdString();
    EXPECT_TRUE(shownName.endsWith(QStringLiteral("second version.png"))) << shownName.toStdString();
    EXPECT_FALSE(dialog.IsReading());
    EXPECT_EQ(dialog.GetReport()->toPlainText(), QString());
}

// A read still running when the window closes, or goes, is given up at
// once: the window's caller does not wait for the decoder, and a closed
// window says nothing. The decoder is given all the time it wants, which a
// read that is not given up would wait for.
TEST(DlgGarminTypImageImporter, ClosingTheWindowEndsTheRead)
{
    kvtest::TempFolder folder;
    const std::string path = folder.Write("picture.png", PngWithText(ThreeColours()));
    PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
    PictureChild::SetLimits(std::chrono::hours(24), 0);
    ::setenv("KV_DECODER_FAULT", "spin", 1);
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed);
        Profile profile;
        QPointer<CDlgGarminTypImageImporter> dialog = new CDlgGarminTypImageImporter(nullptr, profile);
        dialog->progressDelayMs = 60000;
        dialog->show();
        dialog->promptImagePath = [&]() { return std::wstring(path.begin(), path.end()); };
        bool ended = false;
        QObject hops; // not the window, which may go in a hop
        std::function<void()> hop = [&] {
            if (!dialog->IsReading()) {
                QMetaObject::invokeMethod(&hops, hop, Qt::QueuedConnection);
                return;
            }
            if (destroyed)
                delete dialog.data();
            else
                dialog->close();
            ended = true;
        };
        QTimer::singleShot(0, &hops, hop);
        dialog->FromFile();
        EXPECT_TRUE(ended);
        if (destroyed) {
            EXPECT_TRUE(dialog.isNull());
            continue;
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_FALSE(dialog->IsReading());
        EXPECT_EQ(dialog->GetReport()->toPlainText(), QString());
        delete dialog.data();
    }
    ::unsetenv("KV_DECODER_FAULT");
    PictureChild::SetLimits({}, 0);
    PictureChild::SetProgram({});
}

// A file that cannot be loaded says why, under the error line: the
// decoder's end or the picture's own fault with its figures, as the map
// import words them. Only a file whose content is of no format the image
// library knows is of an unknown type.
TEST(DlgGarminTypImageImporter, ARefusedFileNamesItsCause)
{
    Profile profile;
    CDlgGarminTypImageImporter dialog(nullptr, profile);
    kvtest::TempFolder folder;
    const std::string pipe = folder.Path("pipe.png");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string picture = folder.Write("picture.png", PngWithText(ThreeColours()));
    const struct {
        const char* name;
        std::string file;
        const char* fault; // planted in the decoder
        std::wstring cause;
    } cases[] = {
        {"no picture", folder.Write("text.png", "no picture at all"), nullptr, L"Unable to open image type."},
        {"empty", folder.Write("empty.gif", ""), nullptr, L"Unable to open image type."},
        {"pipe", pipe, nullptr, L"The file is not a regular file."},
        {"claims more than its bytes hold", kvtest::TestDataPath("data/hostile/ppm-claims-16384.ppm").string(),
         nullptr, L"The picture claims 16384 × 16384 pixels, more than its 19 bytes can hold."},
        {"decoder crashed", picture, "abort", L"The picture decoder stopped (signal SIGABRT)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault != nullptr) {
            PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
            ::setenv("KV_DECODER_FAULT", c.fault, 1);
        }
        const std::wstring path(c.file.begin(), c.file.end());
        dialog.promptImagePath = [&]() { return path; };
        Button(dialog, "1019")->click();
        ::unsetenv("KV_DECODER_FAULT");
        PictureChild::SetProgram({});
        EXPECT_EQ(dialog.GetReport()->toPlainText().toStdWString(),
                  L"Error: Unable to load image from \"" + path + L"\".\n" + c.cause);
    }
}

// Another program's picture on the clipboard comes as the bytes of a
// format: its size is read first, its text chunks never reach the reader,
// and a picture too large for the texts is told by its size alone.
TEST(DlgGarminTypImageImporter, PastedPicturesAreReadWithinBounds)
{
    Profile profile;
    CDlgGarminTypImageImporter dialog(nullptr, profile);
    // The header of a picture made to claim 60000 × 60000.
    std::string huge = PngWithText(ThreeColours());
    std::string header;
    kvtest::BigEndian32(header, 60000);
    kvtest::BigEndian32(header, 60000);
    header += huge.substr(24, 5);
    huge = huge.substr(0, 8) + kvtest::PngChunk("IHDR", header) + huge.substr(33);
    const struct {
        const char* name;
        std::string bytes;
        const char* report; // its start
    } cases[] = {
        {"text chunks", PngWithText(ThreeColours()),
         "Paste image from clipboard.\nImage size: 16x16\n\n-- XPM (mkgmap) --\n"},
        {"a claim of 60000²", huge,
         "Paste image from clipboard.\nImage size: 60000x60000\n"
         "Error: Image size is to large (WxH:60000x60000, allowed:32x32).\n"},
        {"no picture", "not a picture", "Error: Unable to import image from clipboard."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new QMimeData;
        data->setData(QStringLiteral("image/png"), QByteArray::fromStdString(c.bytes));
        QApplication::clipboard()->setMimeData(data);
        Button(dialog, "1018")->click();
        const QString report = dialog.GetReport()->toPlainText();
        EXPECT_TRUE(report.startsWith(QString::fromLatin1(c.report))) << report.toStdString();
    }
}

// A PNG of the picture as Qt writes it.
std::string Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "PNG"));
    return bytes.toStdString();
}

// Another program's picture goes to the picture decoder as the bytes of
// each image format offered, in the owner's order, until one is of a format
// it knows: a palette picture keeps its palette (two entries of one colour
// stay two), alpha keeps two colours apart, a picture that claims more than
// the importer takes is refused from its claim (the lossless WebP of 65,536
// groups of prefix codes, whose tables take hundreds of MB, is never
// decoded), and one that cannot be read says why under the error line.
TEST(DlgGarminTypImageImporter, PastedPicturesGoToThePictureDecoder)
{
    Profile profile;
    CDlgGarminTypImageImporter dialog(nullptr, profile);
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(255, 0, 0), qRgb(255, 0, 0)});
    indexed.setPixel(0, 0, 0);
    indexed.setPixel(1, 0, 1);
    QImage alpha(2, 1, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(255, 0, 0, 255));
    alpha.setPixel(1, 0, qRgba(255, 0, 0, 128));
    const std::string picture = Png(ThreeColours());
    const std::string groups =
        kvtest::ReadFileBytes(kvtest::TestDataPath("data/hostile/webp-vp8l-1024sq-65536-huffman-groups.webp").string());
    ASSERT_GT(groups.size(), 500000u);
    using Formats = std::vector<std::pair<const char*, std::string>>;
    const struct {
        const char* name;
        Formats formats;
        const char* fault; // planted in the decoder
        const char* report; // its start
    } cases[] = {
        {"palette", {{"image/png", Png(indexed)}}, nullptr,
         "Paste image from clipboard.\nImage size: 2x1\n\n-- XPM (mkgmap) --\n[_point/_line/_polygon]\nType=0x????\n"
         "String1=0x04,English description\nString2=0x02,German description\nExtendedLabels=N\n"
         "Xpm=\"2 1 2 1\"\n\"0 c #ff0000\"\n\"1 c #ff0000\"\n"},
        {"alpha", {{"image/png", Png(alpha)}}, nullptr,
         "Paste image from clipboard.\nImage size: 2x1\n\n-- XPM (mkgmap) --\n[_point/_line/_polygon]\nType=0x????\n"
         "String1=0x04,English description\nString2=0x02,German description\nExtendedLabels=N\n"
         "Xpm=\"2 1 2 1\"\n\"0 c #ff0000\"\n\"1 c #ff0000\"\n"},
        {"a format it does not know, then one it knows", {{"image/x-other", "no picture"}, {"image/png", picture}},
         nullptr, "Paste image from clipboard.\nImage size: 16x16\n\n-- XPM (mkgmap) --\n"},
        {"webp of 65,536 groups", {{"image/webp", groups}}, nullptr,
         "Paste image from clipboard.\nImage size: 1024x1024\n"
         "Error: Image size is to large (WxH:1024x1024, allowed:32x32).\n"},
        {"cut", {{"image/png", picture.substr(0, picture.size() - 30)}}, nullptr,
         "Error: Unable to import image from clipboard.\nThe picture's data cannot be read."},
        {"decoder crashed", {{"image/png", picture}}, "abort",
         "Error: Unable to import image from clipboard.\nThe picture decoder stopped (signal SIGABRT)."},
        {"text only", {{"text/plain", "no picture"}}, nullptr,
         "Error: Clipboard does not contain a valid bitmap format."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* data = new QMimeData;
        for (const auto& [format, bytes] : c.formats)
            data->setData(QString::fromLatin1(format), QByteArray::fromStdString(bytes));
        QApplication::clipboard()->setMimeData(data);
        std::optional<kvtest::FaultyDecoder> faulty;
        if (c.fault != nullptr)
            faulty.emplace(c.fault);
        Button(dialog, "1018")->click();
        const QString report = dialog.GetReport()->toPlainText();
        EXPECT_TRUE(report.startsWith(QString::fromUtf8(c.report))) << report.toStdString();
    }
}

TEST(DlgGarminTypPolygonOrder, ReadsMovesAndWritesTheProject)
{
    Profile profile;
    kvtest::TempFolder folder;
    const std::string project = folder.Write("prj.txt", "[Polygon]\r\nType=0x01\r\nDrawOrder=7\r\n[END]\r\n");
    ASSERT_TRUE(profile.UseIniFile(folder.Path("k.ini")));
    CDlgGarminTypPolygonOrder dialog(nullptr, profile);
    qttest::MessageBoxCapture boxes;
    Button(dialog, "1012")->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Path must not be empty.");
    EXPECT_EQ(boxes.shown[0].caption, L"Error");

    dialog.GetTypEdit()->setText(Data("typ/tools.typ"));
    Button(dialog, "1012")->click();
    ASSERT_EQ(dialog.GetList()->topLevelItemCount(), 4);
    EXPECT_EQ(dialog.GetList()->topLevelItem(2)->text(0), QStringLiteral("03"));
    EXPECT_EQ(dialog.GetList()->topLevelItem(2)->text(2), QStringLiteral("1"));
    EXPECT_EQ(dialog.GetSelection(), 0);
    // Down on row 0 swaps it with its companion; Alt+Down on the list then
    // makes 0x01 start a level of its own.
    Button(dialog, "1010")->click();
    EXPECT_EQ(dialog.GetSelection(), 1);
    QTest::keyClick(dialog.GetList(), Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(dialog.GetRows()[1].type, 1);
    EXPECT_EQ(dialog.GetRows()[1].order, 1);
    EXPECT_EQ(dialog.GetRows()[2].order, 2);

    dialog.GetProjectEdit()->setText(QString::fromStdString(project));
    Button(dialog, "1014")->click();
    EXPECT_EQ(kvtest::ReadFileBytes(project), "[Polygon]\r\nType=0x01\r\nDrawOrder=1\r\n[END]\r\n");
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, L"The following polygon types does not exist in project file:\n0x02, 0x03, 0x04");
    dialog.done(QDialog::Accepted);
    EXPECT_EQ(profile.GetProfileString(L"Appearance\\DlgGarminTypPolygonOrder", L"PathPrj", L""),
        std::wstring(project.begin(), project.end()));
}

} // namespace
