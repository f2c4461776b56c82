#include "app/qt/AcceleratorTable.h"
#include "app/commands/CommandIds.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

#include <gtest/gtest.h>

namespace {

TEST(AcceleratorTable, BuiltInShortcutsBecomeKeySequences)
{
    ShortcutTable shortcuts;
    ASSERT_TRUE(shortcuts.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    const auto table = CreateAcceleratorTable(shortcuts);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetEntries().size(), shortcuts.GetCount());
    for (size_t i = 0; i < shortcuts.GetCount(); ++i)
        EXPECT_EQ(table->GetEntries()[i].command, shortcuts.GetAt(i).command);

    EXPECT_EQ(table->GetKeySequences(CmdId::EditCopy),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}));
    EXPECT_EQ(table->FindCommand(QKeySequence(Qt::CTRL | Qt::Key_O)), CmdId::FileOpen);
    EXPECT_EQ(table->FindCommand(QKeySequence(Qt::Key_F1)), CmdId::Help);
    EXPECT_EQ(table->FindCommand(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F12)), 0);
    EXPECT_TRUE(table->GetKeySequences(CmdId::FileSaveAs).isEmpty());
}

TEST(AcceleratorTable, NoTableWithoutUsableEntries)
{
    ShortcutTable shortcuts;
    EXPECT_EQ(CreateAcceleratorTable(shortcuts), nullptr);
    shortcuts.Add(AccelFlag::VirtKey, VKey::MButton, CmdId::FileOpen);
    EXPECT_EQ(CreateAcceleratorTable(shortcuts), nullptr);
    shortcuts.Add(AccelFlag::VirtKey | AccelFlag::Alt, VKey::Return, CmdId::EditProperties);
    const auto table = CreateAcceleratorTable(shortcuts);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetEntries().size(), 1u);
    EXPECT_EQ(table->GetEntries()[0].keys, QKeySequence(Qt::ALT | Qt::Key_Return));
}

} // namespace
