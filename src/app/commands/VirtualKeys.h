#pragma once

#include <cstdint>

// The stored code space of keyboard shortcuts and mouse-button bindings:
// accelerator flags and virtual-key codes keep their historical values,
// because shortcut blobs and settings hold them.

// Accelerator flags of a shortcut entry.
namespace AccelFlag {
constexpr uint8_t VirtKey = 0x01;   // the key is a virtual-key code, not a character
constexpr uint8_t NoInvert = 0x02;
constexpr uint8_t Shift = 0x04;
constexpr uint8_t Control = 0x08;
constexpr uint8_t Alt = 0x10;
// The modifier bits compared when looking for a key.
constexpr uint8_t ModifierMask = Shift | Control | Alt;
} // namespace AccelFlag

// Virtual-key codes. Letters and digits are their upper-case ASCII codes
// ('A' = 0x41, '0' = 0x30).
namespace VKey {
constexpr uint16_t LButton = 0x01;
constexpr uint16_t RButton = 0x02;
constexpr uint16_t Cancel = 0x03;
constexpr uint16_t MButton = 0x04;
constexpr uint16_t XButton1 = 0x05;
constexpr uint16_t XButton2 = 0x06;
constexpr uint16_t Back = 0x08;
constexpr uint16_t Tab = 0x09;
constexpr uint16_t Clear = 0x0C;
constexpr uint16_t Return = 0x0D;
constexpr uint16_t Shift = 0x10;
constexpr uint16_t Control = 0x11;
constexpr uint16_t Menu = 0x12;  // Alt
constexpr uint16_t Pause = 0x13;
constexpr uint16_t Capital = 0x14;
constexpr uint16_t Escape = 0x1B;
constexpr uint16_t Space = 0x20;
constexpr uint16_t Prior = 0x21;  // Page Up
constexpr uint16_t Next = 0x22;   // Page Down
constexpr uint16_t End = 0x23;
constexpr uint16_t Home = 0x24;
constexpr uint16_t Left = 0x25;
constexpr uint16_t Up = 0x26;
constexpr uint16_t Right = 0x27;
constexpr uint16_t Down = 0x28;
constexpr uint16_t Select = 0x29;
constexpr uint16_t Print = 0x2A;
constexpr uint16_t Execute = 0x2B;
constexpr uint16_t Snapshot = 0x2C;  // Print Screen
constexpr uint16_t Insert = 0x2D;
constexpr uint16_t Delete = 0x2E;
constexpr uint16_t Help = 0x2F;
constexpr uint16_t LWin = 0x5B;
constexpr uint16_t RWin = 0x5C;
constexpr uint16_t Apps = 0x5D;
constexpr uint16_t Sleep = 0x5F;
constexpr uint16_t Numpad0 = 0x60;  // to Numpad9 = 0x69
constexpr uint16_t Multiply = 0x6A;
constexpr uint16_t Add = 0x6B;
constexpr uint16_t Separator = 0x6C;
constexpr uint16_t Subtract = 0x6D;
constexpr uint16_t Decimal = 0x6E;
constexpr uint16_t Divide = 0x6F;
constexpr uint16_t F1 = 0x70;  // to F24 = 0x87
// The function key Fn, 1 <= n <= 24.
constexpr uint16_t F(int n) { return static_cast<uint16_t>(F1 + n - 1); }
constexpr uint16_t NumLock = 0x90;
constexpr uint16_t Scroll = 0x91;
constexpr uint16_t LShift = 0xA0;
constexpr uint16_t RShift = 0xA1;
constexpr uint16_t LControl = 0xA2;
constexpr uint16_t RControl = 0xA3;
constexpr uint16_t LMenu = 0xA4;
constexpr uint16_t RMenu = 0xA5;
constexpr uint16_t BrowserBack = 0xA6;
constexpr uint16_t BrowserForward = 0xA7;
constexpr uint16_t BrowserRefresh = 0xA8;
constexpr uint16_t BrowserStop = 0xA9;
constexpr uint16_t BrowserSearch = 0xAA;
constexpr uint16_t BrowserFavorites = 0xAB;
constexpr uint16_t BrowserHome = 0xAC;
constexpr uint16_t VolumeMute = 0xAD;
constexpr uint16_t VolumeDown = 0xAE;
constexpr uint16_t VolumeUp = 0xAF;
constexpr uint16_t MediaNextTrack = 0xB0;
constexpr uint16_t MediaPrevTrack = 0xB1;
constexpr uint16_t MediaStop = 0xB2;
constexpr uint16_t MediaPlayPause = 0xB3;
constexpr uint16_t LaunchMail = 0xB4;
constexpr uint16_t LaunchMediaSelect = 0xB5;
constexpr uint16_t LaunchApp1 = 0xB6;
constexpr uint16_t LaunchApp2 = 0xB7;
// Punctuation keys, named after the characters of a US keyboard layout.
constexpr uint16_t Oem1 = 0xBA;       // ;:
constexpr uint16_t OemPlus = 0xBB;    // =+
constexpr uint16_t OemComma = 0xBC;   // ,<
constexpr uint16_t OemMinus = 0xBD;   // -_
constexpr uint16_t OemPeriod = 0xBE;  // .>
constexpr uint16_t Oem2 = 0xBF;       // /?
constexpr uint16_t Oem3 = 0xC0;       // `~
constexpr uint16_t Oem4 = 0xDB;       // [{
constexpr uint16_t Oem5 = 0xDC;       // \|
constexpr uint16_t Oem6 = 0xDD;       // ]}
constexpr uint16_t Oem7 = 0xDE;       // '"
constexpr uint16_t Oem102 = 0xE2;     // <> of the 102-key layout
} // namespace VKey
