/*
 * Checks the translation between Qt keys and virtual key codes in both directions, and the
 * conversions built on it: stored shortcuts into key sequences, and pressed keys into stored
 * shortcuts. Single keys come first, one way from a table and the other by a sweep over the 16-bit
 * codes that feeds each result back through the first function. The later tests add the modifier
 * flags. The key functions return success and hand the result out through reference parameters.
 */
#include "app/qt/QtKeyMap.h"
#include "app/commands/VirtualKeys.h"

#include <gtest/gtest.h>

namespace {

constexpr uint8_t V = AccelFlag::VirtKey;
constexpr uint8_t S = AccelFlag::Shift;
constexpr uint8_t C = AccelFlag::Control;
constexpr uint8_t A = AccelFlag::Alt;

TEST(QtKeyMap, QtKeysMapToVirtualKeys)
{
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        uint16_t virtualKey;
    };
    // The modifiers help to pick the code: Key_Plus gives Add with the keypad modifier but OemPlus
    // with Shift. A shifted symbol goes back to the key it is typed on, so Key_Exclam becomes '1'.
    const Case cases[] = {
        {Qt::Key_A, {}, 'A'},
        {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
        {Qt::Key_7, {}, '7'},
        {Qt::Key_F5, {}, VKey::F(5)},
        {Qt::Key_F24, {}, VKey::F(24)},
        {Qt::Key_Delete, {}, VKey::Delete},
        {Qt::Key_PageDown, {}, VKey::Next},
        {Qt::Key_Return, {}, VKey::Return},
        {Qt::Key_Enter, Qt::KeypadModifier, VKey::Return},
        {Qt::Key_Backtab, Qt::ShiftModifier, VKey::Tab},
        {Qt::Key_Print, {}, VKey::Snapshot},
        {Qt::Key_Menu, {}, VKey::Apps},
        {Qt::Key_5, Qt::KeypadModifier, VKey::Numpad0 + 5},
        {Qt::Key_Plus, Qt::KeypadModifier, VKey::Add},
        {Qt::Key_Comma, Qt::KeypadModifier, VKey::Decimal},
        {Qt::Key_Home, Qt::KeypadModifier, VKey::Home},
        {Qt::Key_Plus, Qt::ShiftModifier, VKey::OemPlus},
        {Qt::Key_Equal, {}, VKey::OemPlus},
        {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
        {Qt::Key_QuoteDbl, Qt::ShiftModifier, VKey::Oem7},
        {Qt::Key_Control, Qt::ControlModifier, VKey::Control},
    };
    for (const Case& c : cases) {
        uint16_t virtualKey = 0;
        EXPECT_TRUE(QtKeyToVirtualKey(c.qtKey, c.modifiers, virtualKey)) << std::hex << c.qtKey;
        EXPECT_EQ(virtualKey, c.virtualKey) << std::hex << c.qtKey;
    }
    // The odd start value shows that a failed lookup leaves the output alone.
    uint16_t virtualKey = 4711;
    EXPECT_FALSE(QtKeyToVirtualKey(Qt::Key_unknown, {}, virtualKey));
    EXPECT_FALSE(QtKeyToVirtualKey(Qt::Key_Adiaeresis, {}, virtualKey));
    EXPECT_EQ(virtualKey, 4711);
}

TEST(QtKeyMap, EveryKeyWithAQtKeyMapsBack)
{
    int mapped = 0;
    // The counter is wider than 16 bits because a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would never end.
    for (unsigned code = 0; code < 0x10000; ++code) {
        QKeyCombination key;
        if (!VirtualKeyToQtKey(static_cast<uint16_t>(code), key))
            continue;
        ++mapped;
        uint16_t back = 0;
        ASSERT_TRUE(QtKeyToVirtualKey(key.key(), key.keyboardModifiers(), back)) << std::hex << code;
        if (code >= VKey::LShift && code <= VKey::RMenu)
            continue;  // the side-specific modifiers read as the plain ones
        EXPECT_EQ(back, code) << std::hex << code;
    }
    // Guards against a sweep that passes because hardly any code has a Qt key.
    EXPECT_GT(mapped, 120);

    QKeyCombination key;
    EXPECT_FALSE(VirtualKeyToQtKey(VKey::LButton, key));
    EXPECT_FALSE(VirtualKeyToQtKey(VKey::XButton2, key));
    EXPECT_FALSE(VirtualKeyToQtKey(0x07, key));
}

TEST(QtKeyMap, ShortcutsBecomeKeySequences)
{
    struct Case {
        uint8_t flags;
        uint16_t key;
        QKeySequence sequence;
    };
    // The key field holds a virtual key with V and a character without it. The keypad plus must
    // keep its keypad modifier, and NoInvert leaves no trace in the sequence.
    const Case cases[] = {
        {V | C | AccelFlag::NoInvert, 'O', QKeySequence(Qt::CTRL | Qt::Key_O)},
        {V | C, VKey::Insert, QKeySequence(Qt::CTRL | Qt::Key_Insert)},
        {V | S | C, VKey::F(5), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_F5)},
        {V | A, VKey::Next, QKeySequence(Qt::ALT | Qt::Key_PageDown)},
        {V | C, VKey::Add, QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus))},
        {V, VKey::Delete, QKeySequence(Qt::Key_Delete)},
        // Characters: upper case keys; control characters are Ctrl and a letter.
        {A, 'x', QKeySequence(Qt::ALT | Qt::Key_X)},
        {0, 3, QKeySequence(Qt::CTRL | Qt::Key_C)},
        {0, 0xE4, QKeySequence(Qt::Key_Adiaeresis)},
    };
    for (const Case& c : cases) {
        QKeySequence sequence;
        EXPECT_TRUE(ShortcutToKeySequence(c.flags, c.key, sequence)) << c.key;
        EXPECT_EQ(sequence, c.sequence) << sequence.toString().toStdString();
    }
    QKeySequence sequence;
    EXPECT_FALSE(ShortcutToKeySequence(V, VKey::RButton, sequence));
    EXPECT_FALSE(ShortcutToKeySequence(0, 0, sequence));
}

TEST(QtKeyMap, PressedKeysBecomeShortcuts)
{
    uint8_t flags = 0;
    uint16_t key = 0;
    ASSERT_TRUE(QtKeyToShortcut(QKeyCombination(Qt::ControlModifier, Qt::Key_S), flags, key));
    EXPECT_EQ(flags, V | C);
    // 83 is the code of 'S': a letter's virtual key equals its upper case character.
    EXPECT_EQ(key, 83);
    // Meta has no accelerator flag and is dropped instead of making the call fail.
    ASSERT_TRUE(QtKeyToShortcut(QKeyCombination(Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier, Qt::Key_F2),
                                flags, key));
    EXPECT_EQ(flags, V | S | A);
    EXPECT_EQ(key, VKey::F(2));
    EXPECT_FALSE(QtKeyToShortcut(QKeyCombination(Qt::Key_unknown), flags, key));

    // NoInvert has no Qt counterpart and the keypad modifier has no flag, so each is dropped on
    // its way across.
    EXPECT_EQ(ModifiersFromAccelFlags(V | S | C | A | AccelFlag::NoInvert),
              Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(AccelFlagsFromModifiers(Qt::KeypadModifier | Qt::ControlModifier), C);
}

} // namespace
