/*
 * Drives a real help window with a small set of in-memory topics and checks what it shows, where
 * it scrolls, what its history holds and which links leave it. Each test builds its own Fixture,
 * which supplies the topics, records the web addresses the window wants opened and runs the event
 * loop until the home topic is up. Tests then act through public calls, emitted link signals or
 * synthetic key and mouse events, and read the result back from the history address, the button
 * states and the rendered text. Because the opener for web addresses is shared by all windows, the
 * Fixture puts the earlier one back when it ends.
 */
#include "app/profile/Profile.h"
#include "help/core/HelpContentProvider.h"
#include "help/qt/BrowserCtrl.h"
#include "help/qt/DlgHelp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <map>
#include <memory>
#include <string>

namespace {

// A tutorial long enough to scroll, with an anchor near its end and links.
std::string Tutorial()
{
    std::string text = "# Tutorial\n\n[About GPX](#gpx) and [the web](https://example.org) and "
                       "[a file](file:///bin/sh) and [script](javascript:x) and [home](help__contents).\n\n";
    for (int i = 0; i < 80; ++i)
        text += "Paragraph " + std::to_string(i) + " of the tutorial.\n\n";
    // The paragraphs after each anchor matter as much as those before it: a view can't scroll past
    // the end of its document, so a heading too near the end would never reach the top line.
    text += "<a id=\"gpx\"></a>\n## GPX files\n\nAbout GPX.\n\n";
    for (int i = 0; i < 40; ++i)
        text += "More text " + std::to_string(i) + ".\n\n";
    text += "<a id=\"tips\"></a>\n## Tips\n\nThe tips.\n\n";
    for (int i = 0; i < 40; ++i)
        text += "Closing text " + std::to_string(i) + ".\n\n";
    return text;
}

// The window holds a pointer to the provider, and the provider's callback and the URL opener both
// capture this. The Fixture must therefore stay where it was built and outlive its window.
struct Fixture {
    std::map<std::wstring, std::string> topics = {
        {L"HELP__CONTENTS", "# Contents\n\n[Tutorial](help_tutorial)\n"},
        {L"HELP_TUTORIAL", Tutorial()},
        {L"BLANK", "# A topic named Blank\n"},
        {L"HELP_MARKDOWN_EXAMPLE01", "# Example\n"},
    };
    // The callback looks names up in upper case, so the keys of topics must be upper case too:
    // "help__contents" and "HELP__CONTENTS" give the same page, and "Blank" finds BLANK. An
    // unknown name returns false and leaves the bytes untouched.
    HelpContentProvider provider{L"HELP__CONTENTS", [this](std::string& bytes, const std::wstring& topic, unsigned) {
                                     // Resources are found whatever the case of the name.
                                     const auto found = topics.find(QString::fromStdWString(topic).toUpper().toStdWString());
                                     if (found == topics.end())
                                         return false;
                                     bytes = found->second;
                                     return true;
                                 }};
    std::vector<QString> opened;
    CDlgHelp::UrlOpener previousOpener;
    std::unique_ptr<CDlgHelp> window;

    explicit Fixture(Profile* profile = nullptr)
    {
        // Installed before the window exists, so no address can reach the desktop during a test.
        // The call hands back the opener it replaces, which the destructor needs.
        previousOpener = CDlgHelp::SetUrlOpener([this](const QString& address) {
            opened.push_back(address);
            return true;
        });
        window = std::make_unique<CDlgHelp>(&provider, profile, nullptr);
        window->show();
        // The view becomes ready from the event loop and opens the home topic.
        QCoreApplication::processEvents();
    }
    ~Fixture()
    {
        // The window goes first, while the recording opener and the provider are still there for
        // it to use.
        window.reset();
        CDlgHelp::SetUrlOpener(previousOpener);
    }

    CBrowserCtrl& Browser() { return *window->GetBrowser(); }
    QPushButton* Button(const char* name) { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    std::wstring Current() { return window->GetHistory().Current(); }
    // The top line of the view: the first block whose bottom lies below the scroll position.
    QString TopText()
    {
        const int top = Browser().verticalScrollBar()->value();
        QTextDocument* document = Browser().document();
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            // Block rectangles are in document coordinates, as is the scroll value, so the two
            // compare directly. With the view at 100, a block ending at 101 counts as scrolled
            // away and one ending at 102 is the top line; blocks without text are passed over.
            const QRectF box = document->documentLayout()->blockBoundingRect(block);
            if (box.bottom() > top + 1 && !block.text().trimmed().isEmpty())
                return block.text().trimmed();
        }
        return {};
    }
    // Sends the press and the release straight to the target, so both are handled before this
    // returns. Ctrl is released at once as well: that it stays held shows only in the modifiers
    // passed with the keys that follow.
    void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(target, &release);
    }
};

} // namespace

TEST(HelpWindow, OpensOnTheHomeTopic)
{
    Fixture f;
    EXPECT_EQ(f.Browser().GetState(), CBrowserCtrl::Ready);
    EXPECT_EQ(f.Current(), L"about:HELP__CONTENTS");
    EXPECT_TRUE(f.Browser().toPlainText().contains(QStringLiteral("Contents")));
    // The home topic is the only entry, so there is nowhere to go in either direction.
    EXPECT_FALSE(f.Button("back")->isEnabled());
    EXPECT_FALSE(f.Button("forward")->isEnabled());
    EXPECT_TRUE(f.Button("contents")->isEnabled());
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("Korvalinde Help"));
}

TEST(HelpWindow, TopicAddressWithAnchorScrollsThere)
{
    Fixture f;
    ASSERT_TRUE(f.window->Navigate(L"about:HELP_TUTORIAL#tips", true));
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL#tips");
    EXPECT_GT(f.Browser().verticalScrollBar()->value(), 0);
    EXPECT_EQ(f.TopText(), QStringLiteral("Tips"));
    EXPECT_TRUE(f.Button("back")->isEnabled());
}

TEST(HelpWindow, InPageLinkScrollsWithoutRebuildingThePage)
{
    Fixture f;
    f.window->ShowTopic(L"HELP_TUTORIAL");
    ASSERT_EQ(f.Current(), L"about:HELP_TUTORIAL");
    // The spy is attached only after the topic has loaded, so it counts changes made by the link
    // click alone. Setting the page again would change the document and raise the count.
    QSignalSpy rebuilt(f.Browser().document(), &QTextDocument::contentsChanged);
    emit f.Browser().anchorClicked(QUrl(QStringLiteral("#gpx")));
    EXPECT_EQ(rebuilt.count(), 0);
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL#gpx");
    EXPECT_EQ(f.TopText(), QStringLiteral("GPX files"));
    // A link to another topic goes through the history too.
    emit f.Browser().anchorClicked(QUrl(QStringLiteral("help__contents")));
    // The history keeps the name as the link spells it, in small letters, though the topic is
    // stored in capitals.
    EXPECT_EQ(f.Current(), L"about:help__contents");
    f.window->OnBack();
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL#gpx");
    EXPECT_TRUE(f.Button("forward")->isEnabled());
}

TEST(HelpWindow, AddressesThatAreNoTopicsChangeNothing)
{
    Fixture f;
    f.window->ShowTopic(L"HELP_TUTORIAL");
    const QString page = f.Browser().toPlainText();
    // In turn: no name at all, an anchor without a topic, a topic with an empty anchor, and a
    // topic the provider doesn't have.
    for (const wchar_t* address : {L"about:", L"about:#x", L"about:HELP_TUTORIAL#", L"about:HELP_NONE"}) {
        SCOPED_TRACE(std::wstring(address));
        EXPECT_FALSE(f.window->Navigate(address, true));
        EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL");
        EXPECT_EQ(f.Browser().toPlainText(), page);
    }
    EXPECT_TRUE(f.opened.empty());
    // "blank" in other letters names a topic.
    ASSERT_TRUE(f.window->Navigate(L"about:Blank", true));
    EXPECT_EQ(f.Current(), L"about:Blank");
    EXPECT_TRUE(f.Browser().toPlainText().contains(QStringLiteral("A topic named Blank")));
    // Only the exact small-letter spelling means the empty page. The provider would find the BLANK
    // topic for this name too, so the window has to tell the two apart before asking it.
    ASSERT_TRUE(f.window->Navigate(L"about:blank", true));
    EXPECT_EQ(f.Current(), L"about:blank");
    EXPECT_TRUE(f.Browser().toPlainText().isEmpty());
}

TEST(HelpWindow, OnlyWebAddressesReachTheDesktop)
{
    Fixture f;
    f.window->ShowTopic(L"HELP_TUTORIAL");
    // One address of each kind: web, local file, script and a bare path. Only the first may arrive
    // at the opener.
    for (const char* link : {"https://example.org", "file:///bin/sh", "javascript:x", "/bin/sh"})
        emit f.Browser().anchorClicked(QUrl(QString::fromLatin1(link)));
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], QStringLiteral("https://example.org"));
    // The help page stays.
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL");
}

TEST(HelpWindow, ConvertLeavesNoHistory)
{
    Fixture f;
    f.window->ShowTopic(L"HELP_TUTORIAL");
    f.window->ShowTopic(L"HELP__CONTENTS");
    f.window->OnBack();
    // Makes sure there is some history to lose; otherwise the two checks after OnConvert would
    // prove nothing.
    ASSERT_TRUE(f.Button("back")->isEnabled() || f.Button("forward")->isEnabled());
    f.window->GetEditor()->setPlainText(QStringLiteral("# Typed\n\nBy hand."));
    f.window->OnConvert();
    EXPECT_TRUE(f.Browser().toPlainText().contains(QStringLiteral("By hand.")));
    EXPECT_FALSE(f.Button("back")->isEnabled());
    EXPECT_FALSE(f.Button("forward")->isEnabled());
    // Sync finds no topic: the editor keeps the typed text.
    f.window->OnSync();
    EXPECT_EQ(f.window->GetEditor()->toPlainText(), QStringLiteral("# Typed\n\nBy hand."));
    f.window->ShowTopic(L"HELP__CONTENTS");
    f.window->OnSync();
    // Once a topic is shown again, syncing replaces the typed text with its Markdown source, as
    // the leading "#" shows.
    EXPECT_TRUE(f.window->GetEditor()->toPlainText().startsWith(QStringLiteral("# Contents")));
}

TEST(HelpWindow, CtrlSpaceTwiceTogglesTheEditor)
{
    Fixture f;
    QWidget* target = f.Button("contents");
    target->setFocus();
    QApplication::setActiveWindow(f.window.get());
    // The platform may not give the window focus during a test, and then the keys go to the window
    // itself.
    QWidget* focus = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : f.window.get();

    // Ctrl+Space, another key, Ctrl+Space: nothing.
    f.Key(focus, Qt::Key_Control, Qt::ControlModifier);
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    f.Key(focus, Qt::Key_A, Qt::ControlModifier);
    // The A between them breaks the pair, so this Space counts as a first one again.
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(f.window->IsEditorShown());
    // Ctrl pressed again between the two Spaces starts over.
    f.Key(focus, Qt::Key_Control, Qt::ControlModifier);
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    // Had the Space from the sequence above still counted, this one would have been the second and
    // opened the editor.
    EXPECT_FALSE(f.window->IsEditorShown());
    // Two Spaces while Ctrl stays held: the editor opens, and closes again.
    f.Key(focus, Qt::Key_Control, Qt::ControlModifier);
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(f.window->IsEditorShown());
    EXPECT_TRUE(f.window->GetEditor()->isVisible());
    // QFontInfo describes the font really in use, not the one asked for.
    EXPECT_TRUE(QFontInfo(f.window->GetEditor()->font()).fixedPitch());
    EXPECT_TRUE(f.Button("convert")->isVisible());
    EXPECT_LT(f.window->GetEditor()->geometry().right(), f.Browser().geometry().left());
    // No new Ctrl press comes before this pair, so the count must have started over when the
    // editor opened.
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    f.Key(focus, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_FALSE(f.window->IsEditorShown());
}

TEST(HelpWindow, ReturnNeverClosesAndEscHides)
{
    Fixture f;
    QTest::keyClick(f.window.get(), Qt::Key_Return);
    EXPECT_TRUE(f.window->isVisible());
    QTest::keyClick(f.window.get(), Qt::Key_Escape);
    EXPECT_FALSE(f.window->isVisible());
    // The page and the history stay.
    EXPECT_EQ(f.Current(), L"about:HELP__CONTENTS");
}

TEST(HelpWindow, AltArrowsAndSideButtonsWalkTheHistory)
{
    Fixture f;
    f.window->ShowTopic(L"HELP_TUTORIAL");
    QTest::keyClick(&f.Browser(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.Current(), L"about:HELP__CONTENTS");
    QTest::keyClick(&f.Browser(), Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL");
    // From another control of the window, once per press.
    QTest::keyClick(f.Button("contents"), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(f.Current(), L"about:HELP__CONTENTS");
    // A scroll area gets its mouse events through the viewport, so the side buttons are clicked
    // there and not on the browser itself.
    QTest::mouseClick(f.Browser().viewport(), Qt::ForwardButton);
    EXPECT_EQ(f.Current(), L"about:HELP_TUTORIAL");
    QTest::mouseClick(f.Browser().viewport(), Qt::BackButton);
    EXPECT_EQ(f.Current(), L"about:HELP__CONTENTS");
}

TEST(HelpWindow, StoredSizeLargerThanTheScreenIsMovedIntoItNotShrunk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    Profile profile;
    ASSERT_TRUE(profile.UseIniFile(folder.filePath(QStringLiteral("help.ini")).toStdString()));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Wider than any place on the screen could hold, while the height of 400 is meant to fit, so
    // the two directions are checked separately.
    ProfileWriteInt(profile, CDlgHelp::PlacementSection, CDlgHelp::WidthKey, screen.width() + 300);
    ProfileWriteInt(profile, CDlgHelp::PlacementSection, CDlgHelp::HeightKey, 400);
    {
        // The inner block destroys the window before the profile is read again, so anything it
        // stores up to its end is included.
        Fixture f(&profile);
        EXPECT_EQ(f.window->width(), screen.width() + 300);
        EXPECT_EQ(f.window->height(), 400);
        // A window that is too wide lines up with the left edge and hangs over on the right.
        EXPECT_EQ(f.window->x(), screen.left());
        EXPECT_GE(f.window->y(), screen.top());
        // QRect::bottom() is the last row inside, hence the 1: on a screen 800 high starting at 0
        // it gives 799, and the window may start at 400 at most.
        EXPECT_LE(f.window->y() + 400, screen.bottom() + 1);
        f.window->resize(700, 500);
    }
    // The size is kept for the next window.
    EXPECT_EQ(ProfileGetInt(profile, CDlgHelp::PlacementSection, CDlgHelp::WidthKey, 0), 700);
    EXPECT_EQ(ProfileGetInt(profile, CDlgHelp::PlacementSection, CDlgHelp::HeightKey, 0), 500);
}
