/*
 * Chooses, reads and writes the files of the input pages. A path comes from the replaceable
 * prompter or the program's file prompt; reading and writing then work on whole byte vectors and
 * report failure through their results, leaving messages to the caller.
 */
#include "prefs/input/InputFiles.h"

#include "controls/qt/FilePrompt.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"

#include <ostream>

namespace {

constexpr std::size_t kMaxInputFile = 16u << 20;

InputFilePrompter& Prompter()
{
    // Shared by the whole program; an empty function means that the program's own prompt is used.
    static InputFilePrompter prompter;
    return prompter;
}

} // namespace

InputFilePrompter SetInputFilePrompter(InputFilePrompter prompter)
{
    InputFilePrompter previous = std::move(Prompter());
    Prompter() = std::move(prompter);
    return previous;
}

std::wstring PromptForInputFile(QWidget* parent, Profile* profile, bool open, unsigned titleId, const wchar_t* filter)
{
    // Tested before the profile, so a replaced prompt works without one.
    if (Prompter())
        return Prompter()(parent, open, titleId, filter);
    if (profile == nullptr)
        return {};
    if (open)
        return PromptForFileName(*profile, true, titleId, nullptr, nullptr, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                 filter, nullptr, parent, L"OptionsLoadDir", 0);
    return PromptForFileName(*profile, false, titleId, nullptr, L"",
                             OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter, nullptr, parent,
                             L"OptionsSaveDir", 0);
}

InputFileRead ReadInputFile(const std::wstring& path, std::vector<uint8_t>& bytes)
{
    // Cleared first, so the bytes are empty after any failed read.
    bytes.clear();
    std::string data;
    switch (ReadRegularFile(WideToPath(path), kMaxInputFile, data)) {
    case RegularFileRead::Ok:
        bytes.assign(data.begin(), data.end());
        return InputFileRead::Ok;
    case RegularFileRead::TooLarge:
        return InputFileRead::TooLarge;
    // Every result other than success and excess size is reported as a failure to open.
    default:
        return InputFileRead::OpenFailed;
    }
}

bool WriteInputFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
{
    AtomicFile file;
    if (!file.Open(WideToPath(path)))
        return false;
    file.Stream().write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The answer is that of Commit, so the file counts as written only once this has succeeded.
    return file.Commit();
}
