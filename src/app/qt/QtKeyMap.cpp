/*
 * Translates between Qt key codes and virtual-key codes, and between key combinations and stored
 * shortcut entries. Letters, digits, function keys and keypad digits are computed from offsets;
 * the other keys come from small tables searched in order. The two directions are not exact
 * inverses: several Qt keys can lead to one virtual key, and the way back picks the entry of the
 * main table. The shortcut functions at the end build on the key and modifier translations. Where
 * a translation fails, the result is false and the output arguments are left unwritten.
 */
#include "app/qt/QtKeyMap.h"

#include "app/commands/VirtualKeys.h"
#include "geo/base/TextConvert.h"

#include <string>

namespace {

// One row of a translation table. The same type serves both directions, so a table may repeat a
// value on one side; the search then takes the first match.
struct KeyPair {
    uint16_t virtualKey;
    Qt::Key qtKey;
};

// Keys that map both ways (letters, digits and function keys are computed).
constexpr KeyPair kKeys[] = {
    {VKey::Back, Qt::Key_Backspace},
    {VKey::Tab, Qt::Key_Tab},
    {VKey::Clear, Qt::Key_Clear},
    {VKey::Return, Qt::Key_Return},
    {VKey::Shift, Qt::Key_Shift},
    {VKey::Control, Qt::Key_Control},
    {VKey::Menu, Qt::Key_Alt},
    {VKey::Pause, Qt::Key_Pause},
    {VKey::Capital, Qt::Key_CapsLock},
    {VKey::Escape, Qt::Key_Escape},
    {VKey::Space, Qt::Key_Space},
    {VKey::Prior, Qt::Key_PageUp},
    {VKey::Next, Qt::Key_PageDown},
    {VKey::End, Qt::Key_End},
    {VKey::Home, Qt::Key_Home},
    {VKey::Left, Qt::Key_Left},
    {VKey::Up, Qt::Key_Up},
    {VKey::Right, Qt::Key_Right},
    {VKey::Down, Qt::Key_Down},
    {VKey::Select, Qt::Key_Select},
    {VKey::Print, Qt::Key_Printer},
    {VKey::Execute, Qt::Key_Execute},
    {VKey::Snapshot, Qt::Key_Print},
    {VKey::Insert, Qt::Key_Insert},
    {VKey::Delete, Qt::Key_Delete},
    {VKey::Help, Qt::Key_Help},
    {VKey::LWin, Qt::Key_Super_L},
    {VKey::RWin, Qt::Key_Super_R},
    {VKey::Apps, Qt::Key_Menu},
    {VKey::Sleep, Qt::Key_Sleep},
    {VKey::NumLock, Qt::Key_NumLock},
    {VKey::Scroll, Qt::Key_ScrollLock},
    {VKey::BrowserBack, Qt::Key_Back},
    {VKey::BrowserForward, Qt::Key_Forward},
    {VKey::BrowserRefresh, Qt::Key_Refresh},
    {VKey::BrowserStop, Qt::Key_Stop},
    {VKey::BrowserSearch, Qt::Key_Search},
    {VKey::BrowserFavorites, Qt::Key_Favorites},
    {VKey::BrowserHome, Qt::Key_HomePage},
    {VKey::VolumeMute, Qt::Key_VolumeMute},
    {VKey::VolumeDown, Qt::Key_VolumeDown},
    {VKey::VolumeUp, Qt::Key_VolumeUp},
    {VKey::MediaNextTrack, Qt::Key_MediaNext},
    {VKey::MediaPrevTrack, Qt::Key_MediaPrevious},
    {VKey::MediaStop, Qt::Key_MediaStop},
    {VKey::MediaPlayPause, Qt::Key_MediaTogglePlayPause},
    {VKey::LaunchMail, Qt::Key_LaunchMail},
    {VKey::LaunchMediaSelect, Qt::Key_LaunchMedia},
    {VKey::LaunchApp1, Qt::Key_Launch0},
    {VKey::LaunchApp2, Qt::Key_Launch1},
    {VKey::Oem1, Qt::Key_Semicolon},
    {VKey::OemPlus, Qt::Key_Equal},
    {VKey::OemComma, Qt::Key_Comma},
    {VKey::OemMinus, Qt::Key_Minus},
    {VKey::OemPeriod, Qt::Key_Period},
    {VKey::Oem2, Qt::Key_Slash},
    {VKey::Oem3, Qt::Key_QuoteLeft},
    {VKey::Oem4, Qt::Key_BracketLeft},
    {VKey::Oem5, Qt::Key_Backslash},
    {VKey::Oem6, Qt::Key_BracketRight},
    {VKey::Oem7, Qt::Key_Apostrophe},
};

// Further Qt keys of the same physical keys: shifted characters of a US
// layout, the side-specific modifiers, Enter and Backtab.
constexpr KeyPair kAliases[] = {
    {VKey::Return, Qt::Key_Enter},
    {VKey::Tab, Qt::Key_Backtab},
    {VKey::LWin, Qt::Key_Meta},
    {VKey::Menu, Qt::Key_AltGr},
    {VKey::Oem1, Qt::Key_Colon},
    {VKey::OemPlus, Qt::Key_Plus},
    {VKey::OemComma, Qt::Key_Less},
    {VKey::OemMinus, Qt::Key_Underscore},
    {VKey::OemPeriod, Qt::Key_Greater},
    {VKey::Oem2, Qt::Key_Question},
    {VKey::Oem3, Qt::Key_AsciiTilde},
    {VKey::Oem4, Qt::Key_BraceLeft},
    {VKey::Oem5, Qt::Key_Bar},
    {VKey::Oem6, Qt::Key_BraceRight},
    {VKey::Oem7, Qt::Key_QuoteDbl},
    {'1', Qt::Key_Exclam},
    {'2', Qt::Key_At},
    {'3', Qt::Key_NumberSign},
    {'4', Qt::Key_Dollar},
    {'5', Qt::Key_Percent},
    {'6', Qt::Key_AsciiCircum},
    {'7', Qt::Key_Ampersand},
    {'8', Qt::Key_Asterisk},
    {'9', Qt::Key_ParenLeft},
    {'0', Qt::Key_ParenRight},
};

// Keys of the numeric keypad other than the digits.
constexpr KeyPair kKeypad[] = {
    {VKey::Multiply, Qt::Key_Asterisk},
    {VKey::Add, Qt::Key_Plus},
    {VKey::Subtract, Qt::Key_Minus},
    {VKey::Decimal, Qt::Key_Period},
    {VKey::Divide, Qt::Key_Slash},
};

// The side-specific modifier codes read as the plain modifiers.
constexpr KeyPair kSideModifiers[] = {
    {VKey::LShift, Qt::Key_Shift},   {VKey::RShift, Qt::Key_Shift},
    {VKey::LControl, Qt::Key_Control}, {VKey::RControl, Qt::Key_Control},
    {VKey::LMenu, Qt::Key_Alt},      {VKey::RMenu, Qt::Key_Alt},
};

} // namespace

bool QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, uint16_t& virtualKey)
{
    // The keypad has to be tested first, because Qt gives its keys the same codes as the main
    // block. Key_7 with KeypadModifier becomes Numpad0 + 7, while without the modifier it would
    // fall through to plain '7'.
    if (modifiers & Qt::KeypadModifier) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
            virtualKey = static_cast<uint16_t>(VKey::Numpad0 + (qtKey - Qt::Key_0));
            return true;
        }
        if (qtKey == Qt::Key_Comma) {  // the decimal key of layouts with a decimal comma
            virtualKey = VKey::Decimal;
            return true;
        }
        // Only the operators and the point match here. Key_Asterisk from the keypad is Multiply;
        // from the main block it reaches the alias table and becomes '8'.
        for (const KeyPair& pair : kKeypad) {
            if (pair.qtKey == qtKey) {
                virtualKey = pair.virtualKey;
                return true;
            }
        }
        // Enter, arrows, Home, ... of the keypad are the ordinary keys.
    }
    // Qt's codes for A to Z and 0 to 9 equal the ASCII codes, which are also the virtual-key
    // codes, so the number is passed on unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
        virtualKey = static_cast<uint16_t>(qtKey);
        return true;
    }
    // The offset makes the function key number start at 1: Key_F5 gives 4 + 1, thus VKey::F(5).
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        virtualKey = VKey::F(qtKey - Qt::Key_F1 + 1);
        return true;
    }
    for (const KeyPair& pair : kKeys) {
        if (pair.qtKey == qtKey) {
            virtualKey = pair.virtualKey;
            return true;
        }
    }
    // Qt reports the shifted character, not the physical key: Shift+1 on a US keyboard arrives as
    // Key_Exclam and is brought back to '1'. The Shift itself stays in the modifiers.
    for (const KeyPair& pair : kAliases) {
        if (pair.qtKey == qtKey) {
            virtualKey = pair.virtualKey;
            return true;
        }
    }
    return false;
}

bool VirtualKeyToQtKey(uint16_t virtualKey, QKeyCombination& key)
{
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) {
        key = QKeyCombination(static_cast<Qt::Key>(virtualKey));
        return true;
    }
    if (virtualKey >= VKey::F(1) && virtualKey <= VKey::F(24)) {
        key = QKeyCombination(static_cast<Qt::Key>(Qt::Key_F1 + (virtualKey - VKey::F(1))));
        return true;
    }
    // The inverse of the keypad digit rule: Numpad0 + 7 becomes Key_7 with KeypadModifier. Without
    // that modifier the result could not be told from the digit row.
    if (virtualKey >= VKey::Numpad0 && virtualKey <= VKey::Numpad0 + 9) {
        key = QKeyCombination(Qt::KeypadModifier, static_cast<Qt::Key>(Qt::Key_0 + (virtualKey - VKey::Numpad0)));
        return true;
    }
    for (const KeyPair& pair : kKeypad) {
        if (pair.virtualKey == virtualKey) {
            key = QKeyCombination(Qt::KeypadModifier, pair.qtKey);
            return true;
        }
    }
    // Aliases are left out on the way back, so a virtual key has one fixed Qt key: Key_Enter turns
    // into Return, and Return turns into Key_Return.
    for (const KeyPair& pair : kKeys) {
        if (pair.virtualKey == virtualKey) {
            key = QKeyCombination(pair.qtKey);
            return true;
        }
    }
    // One-way: LShift becomes Key_Shift, which translates back to the plain Shift code. The side
    // is lost.
    for (const KeyPair& pair : kSideModifiers) {
        if (pair.virtualKey == virtualKey) {
            key = QKeyCombination(pair.qtKey);
            return true;
        }
    }
    return false;
}

// Other modifiers, such as Meta and Keypad, are dropped. For keypad keys nothing is lost, as the
// virtual-key code already tells them apart.
uint8_t AccelFlagsFromModifiers(Qt::KeyboardModifiers modifiers)
{
    uint8_t flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= AccelFlag::Shift;
    if (modifiers & Qt::ControlModifier)
        flags |= AccelFlag::Control;
    if (modifiers & Qt::AltModifier)
        flags |= AccelFlag::Alt;
    return flags;
}

Qt::KeyboardModifiers ModifiersFromAccelFlags(uint8_t flags)
{
    Qt::KeyboardModifiers modifiers;
    if (flags & AccelFlag::Shift)
        modifiers |= Qt::ShiftModifier;
    if (flags & AccelFlag::Control)
        modifiers |= Qt::ControlModifier;
    if (flags & AccelFlag::Alt)
        modifiers |= Qt::AltModifier;
    return modifiers;
}

// Both outputs are set together or not at all. Ctrl+Shift+1, which may arrive as Key_Exclam, gives
// key '1' with the flags VirtKey, Shift and Control.
bool QtKeyToShortcut(QKeyCombination pressed, uint8_t& flags, uint16_t& key)
{
    uint16_t virtualKey = 0;
    if (!QtKeyToVirtualKey(pressed.key(), pressed.keyboardModifiers(), virtualKey))
        return false;
    flags = static_cast<uint8_t>(AccelFlag::VirtKey | AccelFlagsFromModifiers(pressed.keyboardModifiers()));
    key = virtualKey;
    return true;
}

// An entry holds either a virtual-key code or a character, and the VirtKey flag decides which. The
// modifiers from the flags are added at the end in both cases.
bool ShortcutToKeySequence(uint8_t flags, uint16_t key, QKeySequence& sequence)
{
    Qt::KeyboardModifiers modifiers = ModifiersFromAccelFlags(flags);
    QKeyCombination combination;
    if (flags & AccelFlag::VirtKey) {
        if (!VirtualKeyToQtKey(key, combination))
            return false;
    } else {
        // A character: its code in the ANSI code page; control characters
        // are Ctrl with a letter.
        const unsigned char byte = static_cast<unsigned char>(key & 0xFF);
        // Code 3 gives Key_A + 3 - 1, that is Key_C, with Control added even if the entry's flags
        // lack it.
        if (byte >= 1 && byte <= 26) {
            combination = QKeyCombination(static_cast<Qt::Key>(Qt::Key_A + byte - 1));
            modifiers |= Qt::ControlModifier;
        } else if (byte > 0x20) {
            const char character = static_cast<char>(byte);
            const std::wstring text = AnsiToWideString(std::string_view(&character, 1));
            // QChar holds one 16-bit unit, so a byte that does not convert to exactly one such
            // character has no key here.
            if (text.size() != 1 || text[0] > 0xFFFF)
                return false;
            // Qt names letter keys by their capital, so 'a' and 'A' give the same sequence; Shift
            // comes from the flags alone.
            const QChar upper = QChar(static_cast<char16_t>(text[0])).toUpper();
            combination = QKeyCombination(static_cast<Qt::Key>(upper.unicode()));
        } else if (byte == 0x20) {
            combination = QKeyCombination(Qt::Key_Space);
        } else {
            return false;
        }
    }
    // The combination's own modifiers must be merged in, or a keypad key would lose its
    // KeypadModifier: Numpad5 with Control becomes Ctrl plus the keypad's 5.
    sequence = QKeySequence(QKeyCombination(combination.keyboardModifiers() | modifiers, combination.key()));
    return true;
}
