#pragma once

#include <QKeyCombination>
#include <QKeySequence>
#include <Qt>
#include <cstdint>

// The one mapping between Qt's keys and the stored code space of shortcuts
// (virtual-key codes and accelerator flags, app/VirtualKeys.h). Punctuation
// keys follow a US keyboard layout. Keys of the numeric keypad are Qt keys
// with Qt::KeypadModifier.

// The virtual-key code of a Qt key; false for keys that have none.
bool QtKeyToVirtualKey(int qtKey, Qt::KeyboardModifiers modifiers, uint16_t& virtualKey);
// The Qt key (with Qt::KeypadModifier for keypad keys) of a virtual-key code;
// false for codes without a Qt key, such as mouse buttons.
bool VirtualKeyToQtKey(uint16_t virtualKey, QKeyCombination& key);

// Accelerator flags (Shift, Control, Alt) of Qt modifiers and back.
uint8_t AccelFlagsFromModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ModifiersFromAccelFlags(uint8_t flags);

// A pressed key as a shortcut: flags with AccelFlag::VirtKey and the modifiers
// held, and the virtual-key code. False for keys without a code.
bool QtKeyToShortcut(QKeyCombination pressed, uint8_t& flags, uint16_t& key);
// The key sequence of a shortcut entry; false when it has no Qt key.
bool ShortcutToKeySequence(uint8_t flags, uint16_t key, QKeySequence& sequence);
