// The profile on any bytes. In memory: what the INI reader keeps is written
// and read back unchanged, and an entry set in any section it found reads back
// as set. From a file: the program's whole settings record is loaded from it,
// binary values and shortcut blobs included.
#include "FuzzTarget.h"
#include "ScratchFile.h"

#include "app/commands/ShortcutTable.h"
#include "app/profile/IniFile.h"
#include "app/profile/Profile.h"
#include "app/settings/AppSettings.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    IniFile ini;
    if (ini.ParseBytes(bytes)) {
        const std::wstring text = ini.Format();
        IniFile again;
        KV_FUZZ_CHECK(again.ParseBytes(ini.Serialize()));
        KV_FUZZ_CHECK(again.Format() == text);
        // Each lookup walks the lines: a few sections and entries keep the
        // checks linear, so a slow run points at the reader.
        const std::vector<std::wstring> sections = ini.GetSectionNames();
        for (std::size_t i = 0; i < sections.size() && i < 16; ++i) {
            const std::wstring& section = sections[i];
            KV_FUZZ_CHECK(ini.HasSection(section));
            std::size_t checked = 0;
            for (const auto& [key, value] : ini.GetEntries(section)) {
                if (++checked > 64)
                    break;
                std::wstring read;
                KV_FUZZ_CHECK(ini.Get(section, key, read) && read == value);
            }
            if (again.Set(section, L"KvFuzzKey", L" a value ")) {
                std::wstring read;
                KV_FUZZ_CHECK(again.Get(section, L"KvFuzzKey", read) && read == L" a value ");
            }
        }
    }

    static const kvfuzz::ScratchFile file(".ini");
    file.Write(bytes);
    Profile profile;
    if (!profile.UseIniFile(file.Path()))
        return 0;
    AppSettings settings;
    settings.Load(profile, {nullptr, MakeDefaultShortcutBlob});
    ShortcutTable shortcuts;
    (void)shortcuts.Load(settings.ShortcutsV2);
    return 0;
}
