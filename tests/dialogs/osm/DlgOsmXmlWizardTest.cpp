/*
 * Runs the OpenStreetMap XML wizard on small projects and checks the document it shows, its
 * conversion report, and what saving, copying and resetting do. The dialog's two hooks,
 * promptSavePath and copyText, replace the file prompt and the clipboard, so a test decides the
 * path and receives the copied text. The first test works through the open dialog's buttons and
 * compares the file byte for byte with the edited text. The others call Save() directly or read
 * the texts straight after construction, without running the dialog.
 */
#include "dialogs/osm/DlgOsmXmlWizard.h"

#include "app/profile/Profile.h"
#include "geo/base/TextConvert.h"
#include "geo/model/Track.h"
#include "support/qt/MessageBoxCapture.h"
#include "support/qt/WhenModalShown.h"
#include "support/FileBytes.h"

#include <QFontInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

// The new waypoint is handed to the project's list; nothing here deletes it.
void AddWaypoint(ProjectContent& project, double lat, double lon, const std::wstring& name)
{
    auto* point = new Waypoint;
    point->lat = lat;
    point->lon = lon;
    point->name = name;
    project.waypoints.Append(point);
}

// The buttons carry their numeric id as object name. The result is null if the dialog has no
// button with that id.
QPushButton* Button(const QWidget& dialog, int id) { return dialog.findChild<QPushButton*>(QString::number(id)); }

} // namespace

TEST(DlgOsmXmlWizardTest, ShowsTheDocumentAndSavesItAsShownAndEdited)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Profile profile;
    ProjectContent project;
    // The name holds an ampersand, which XML must escape, letters from Latin-1, and one character
    // beyond it that an 8-bit encoding would lose.
    AddWaypoint(project, 48.5, 9.25, L"K\u00F6ln & Caf\u00E9 \u65E5");
    CDlgOsmXmlWizard dialog(nullptr, MetaItem::Project(&project), profile);
    const std::string path = dir.path().toStdString() + "/out.osm";
    dialog.promptSavePath = [&]() { return Utf8ToWide(path); };
    std::wstring copied;
    dialog.copyText = [&](const std::wstring& text) {
        copied = text;
        return true;
    };

    bool ran = false;
    qttest::WhenModalShown shown(
        [&](QDialog*) {
            ran = true;
            QPlainTextEdit* view = dialog.GetDocumentView();
            EXPECT_FALSE(view->isReadOnly());
            EXPECT_TRUE(QFontInfo(view->font()).fixedPitch()) << "the XML is read in columns";
            EXPECT_EQ(view->textCursor().position(), 0);
            // The ampersand becomes a numeric reference while the other characters stand as they
            // are.
            EXPECT_TRUE(view->toPlainText().contains(
                QString::fromStdWString(L"<tag k=\"name\" v=\"K\u00F6ln &#38; Caf\u00E9 \u65E5\"/>")));
            EXPECT_EQ(dialog.GetReportView()->toPlainText(),
                      QStringLiteral("Korvalinde project to OpenStreetMap xml conversion:\nNodes: 1\nWays:  0\n"
                                     "Problem report:\nno problems\n\n\n"));

            // The user's edit, with a character beyond Latin-1, is saved as it stands.
            view->moveCursor(QTextCursor::End);
            QTest::keyClicks(view, QStringLiteral("<!-- "));
            view->insertPlainText(QString::fromStdWString(L"\u00DF\u20AC")); // pasted
            QTest::keyClicks(view, QStringLiteral(" -->"));
            // Saving and copying leave the dialog open, as the click on button 1 after them still
            // has to accept it.
            QTest::mouseClick(Button(dialog, 1056), Qt::LeftButton);
            QTest::mouseClick(Button(dialog, 1057), Qt::LeftButton);
            QTest::mouseClick(Button(dialog, 1), Qt::LeftButton);
        },
        qttest::WhenModalShown::Then::Reject);
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The checks above sit in a callback, so this makes sure that it ran at all.
    ASSERT_TRUE(ran);

    const std::string saved = kvtest::ReadFileBytes(path);
    EXPECT_EQ(saved.substr(0, 5), "<?xml"); // no byte-order mark
    // The same name in UTF-8: U+00F6 is C3 B6, U+00E9 is C3 A9 and U+65E5 is E6 97 A5.
    EXPECT_NE(saved.find("v=\"K\xC3\xB6ln &#38; Caf\xC3\xA9 \xE6\x97\xA5\""), std::string::npos);
    const std::string end = "</osm>\n<!-- \xC3\x9F\xE2\x82\xAC -->";
    // Guards the substr() below, where a file shorter than the ending would make the unsigned
    // difference wrap round.
    ASSERT_GT(saved.size(), end.size());
    EXPECT_EQ(saved.substr(saved.size() - end.size()), end);
    EXPECT_EQ(WideToUtf8(copied), saved);

    // "&Reset" drops the edits.
    QTest::mouseClick(Button(dialog, 1058), Qt::LeftButton);
    // The typed comment stood after "</osm>", so a text that ends there again has lost it.
    EXPECT_TRUE(dialog.GetDocumentView()->toPlainText().endsWith(QStringLiteral("</osm>\n")));
}

TEST(DlgOsmXmlWizardTest, FileThatCannotBeOpenedIsReportedAndTheDialogStays)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Profile profile;
    ProjectContent project;
    CDlgOsmXmlWizard dialog(nullptr, MetaItem::Project(&project), profile);
    // A folder in place of the file, and a file in a folder that is not there.
    for (const std::string& path : {dir.path().toStdString(), dir.path().toStdString() + "/missing/out.osm"}) {
        // The hook refers to this pass's path, so it is set anew in each pass and replaced after
        // the loop before Save() is called again.
        dialog.promptSavePath = [&]() { return Utf8ToWide(path); };
        qttest::MessageBoxCapture boxes;
        dialog.Save();
        ASSERT_EQ(boxes.shown.size(), 1u) << path;
        EXPECT_EQ(boxes.shown[0].text, L"Unable to open file.");
        EXPECT_EQ(boxes.shown[0].caption, L"Osm XML Wizard");
    }
    // Cancelling the prompt does nothing.
    dialog.promptSavePath = []() { return std::wstring(); };
    qttest::MessageBoxCapture boxes;
    dialog.Save();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(DlgOsmXmlWizardTest, AnItemThatIsNotTheProjectGivesOnlyTheFatalReport)
{
    Profile profile;
    ProjectContent project;
    auto* track = new Track;
    track->name = L"Morning run";
    project.tracks.Append(track);
    CDlgOsmXmlWizard dialog(nullptr, MetaItem::OfTrack(track), profile);
    // The dialog is not run: the conversion has already happened when the constructor returns.
    EXPECT_EQ(dialog.GetDocumentView()->toPlainText(), QString());
    EXPECT_EQ(dialog.GetReportView()->toPlainText(),
              QStringLiteral("Fatal Error: Unable to convert 'Morning run' - wrong map item type. A project type "
                             "is expected"));
}
