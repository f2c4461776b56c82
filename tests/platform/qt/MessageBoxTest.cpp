/*
 * Checks ShowMessageBox along two paths. With a hook installed, the hook receives the finished
 * request and its return value becomes the answer. Without one, a real modal QMessageBox opens,
 * and a callback armed beforehand reads its text and format and closes it.
 */
#include "platform/qt/MessageBox.h"
#include "support/qt/WhenModalShown.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <vector>

TEST(MessageBox, HookAnswersAndSeesTheFinalCaption)
{
    const QString oldName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Korvalinde"));
    std::vector<MessageBoxRequest> shown;
    const MessageBoxHook previous = SetMessageBoxHook([&](const MessageBoxRequest& request) {
        shown.push_back(request);
        return MessageResult::No;
    });

    EXPECT_EQ(ShowMessageBox(nullptr, L"Delete?", L"", MessageIcon::Question, MessageButtons::YesNo), MessageResult::No);
    // The buttons default to Ok alone, yet the hook's No comes back unchanged.
    EXPECT_EQ(ShowMessageBox(nullptr, L"Bad input.", L"Error", MessageIcon::Warning), MessageResult::No);

    // Restored before the first ASSERT: a failed ASSERT leaves the test at once, and the hook
    // refers to the local vector.
    SetMessageBoxHook(previous);
    QGuiApplication::setApplicationDisplayName(oldName);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].caption, L"Korvalinde"); // no caption: the application's name
    EXPECT_EQ(shown[0].text, L"Delete?");
    EXPECT_EQ(shown[0].icon, MessageIcon::Question);
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(shown[1].caption, L"Error");
    EXPECT_EQ(shown[1].buttons, MessageButtons::Ok);
}

// A message names files and items from outside: the box shows the text as
// its characters, never as rich text whose <img> Qt would load.
TEST(MessageBox, ShowsTheTextAsItsCharacters)
{
    const std::wstring text = L"Cannot read <img src=\"/tmp/dot.png\"> (<b>name</b>).";
    QString shown;
    // Starts at a value other than PlainText, so the check below cannot pass unless the callback
    // has read the box.
    Qt::TextFormat format = Qt::AutoText;
    qttest::WhenModalShown act(
        [&](QDialog* dialog) {
            auto* box = qobject_cast<QMessageBox*>(dialog);
            ASSERT_NE(box, nullptr);
            format = box->textFormat();
            shown = box->text();
            box->accept();
        },
        qttest::WhenModalShown::Then::Reject);
    ShowMessageBox(nullptr, text, L"Error", MessageIcon::Warning);
    ASSERT_TRUE(act.Done());
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(shown.toStdWString(), text);
}
