#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class Profile;
class QWidget;

// The files of the input pages: gesture sets ("*.kvg") and shortcut sets
// ("*.kvk"), chosen through the program's file prompt.

// Asks for a file to load (open) or to save under; empty when cancelled.
using InputFilePrompter = std::function<std::wstring(QWidget* parent, bool open, unsigned titleId,
                                                     const wchar_t* filter)>;
// Replaces the prompt (tests); returns the one it replaces. An empty one
// restores the program's file prompt.
InputFilePrompter SetInputFilePrompter(InputFilePrompter prompter);

// The file prompt with the pages' options: a file to open must exist, a
// file to save over is confirmed, and the folders are remembered under
// "OptionsLoadDir" and "OptionsSaveDir". Without a profile there is no
// prompt (empty).
std::wstring PromptForInputFile(QWidget* parent, Profile* profile, bool open, unsigned titleId, const wchar_t* filter);

enum class InputFileRead { Ok, OpenFailed, TooLarge };
// The whole file, when it is a regular file of at most 16 MiB.
InputFileRead ReadInputFile(const std::wstring& path, std::vector<uint8_t>& bytes);
// Writes the bytes in place of the file; an existing file stays untouched
// when the write fails.
bool WriteInputFile(const std::wstring& path, const std::vector<uint8_t>& bytes);
