#include "platform/qt/MessageBox.h"

#include <QGuiApplication>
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
    EXPECT_EQ(ShowMessageBox(nullptr, L"Bad input.", L"Error", MessageIcon::Warning), MessageResult::No);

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
