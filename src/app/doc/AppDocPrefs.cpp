// The Preferences sheet and the Garmin map configurations of the document.

#include "app/doc/AppDoc.h"

#include "app/commands/CommandIds.h"
#include "app/docapi/DocUi.h"
#include "app/docapi/MapDialogs.h"
#include "app/docapi/PrefsDialogs.h"
#include "garmin/img/GarminImgFile.h"
#include "platform/files/PathBytes.h"

#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace {

// The Preferences page that ApplyMapConfig(nullptr) opens: "Garmin Map".
constexpr int GarminMapPage = 5;

// Both names are files on one device with one inode.
bool IsSameFile(const std::wstring& a, const std::wstring& b)
{
    // An unset path matches nothing, not even another unset one.
    if (a.empty() || b.empty())
        return false;
    struct stat sa {};
    struct stat sb {};
    // A file that can't be examined counts as different, so the caller goes ahead with the new
    // path. Since stat follows symbolic links, a link and its target compare as the same file.
    if (::stat(WideToPath(a).c_str(), &sa) != 0 || ::stat(WideToPath(b).c_str(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::wstring FullPathOf(const std::wstring& path)
{
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(WideToPath(path), error);
    if (error)
        return path;
    // The cleanup works on the text alone: /maps/a/../b.img becomes /maps/b.img, and symbolic
    // links are not resolved.
    return PathToWide(full.lexically_normal().native());
}

} // namespace

void CAppDoc::OnOptionsPreferences()
{
    // The requested page is valid for one opening. It is cleared before the sheet runs, so the
    // next opening falls back to the page stored in the settings.
    const int startPage = m_prefsStartPage;
    m_prefsStartPage = -1;
    ShowPreferences(startPage);
}

void CAppDoc::ShowPreferences(int startPage)
{
    // The sheet edits a copy, so Cancel leaves the settings as they were, the remembered page
    // included.
    AppSettings copy;
    copy = m_settings;
    int activePage = copy.ActivePropPageIndex;
    const bool ok = m_dialogs.Get<IPrefsDialogs>().EditPreferences(
        copy, startPage >= 0 ? startPage : copy.ActivePropPageIndex, activePage);
    copy.ActivePropPageIndex = activePage;
    if (!ok)
        return;
    m_ui.RepaintMainWindow();
    ApplySettings(copy);
}

void CAppDoc::OnToolbarDropDown(unsigned id, int x, int y)
{
    if (id == CmdId::MapGarminMap)
        ShowMapListDropDown(id, x, y);
}

void CAppDoc::ShowMapListDropDown(unsigned id, int x, int y)
{
    if (m_mapListOpen)
        return;
    // Set before the call so that a second request arriving while the list is being opened is
    // turned away. Afterwards the call's result decides, and the callback clears the flag when the
    // list closes.
    m_mapListOpen = true;
    m_mapListOpen =
        m_dialogs.Get<IMapDialogs>().ShowMapListDropDown(id, x, y, *this, [this] { m_mapListOpen = false; });
}

bool CAppDoc::ApplyMapConfig(const GarminMapConfig* config)
{
    // No configuration means that the user wants to choose one: the page is left for
    // OnOptionsPreferences, which the posted command is to reach.
    if (config == nullptr) {
        m_prefsStartPage = GarminMapPage;
        m_ui.PostCommand(CmdId::OptionsPreferences);
        return true;
    }
    AppSettings copy = m_settings;
    copy.GarminMap = *config;
    ApplySettings(copy);
    m_ui.PostCommand(CmdId::MapGarminMap);
    return true;
}

bool CAppDoc::GetMapConfig(GarminMapConfig* config) const
{
    if (config == nullptr)
        return false;
    *config = m_settings.GarminMap;
    return true;
}

std::wstring CAppDoc::GetRecentMapConfigs() const { return m_settings.GarminRecentMaps; }

bool CAppDoc::OpenDroppedMap(const std::wstring& path)
{
    if (!IsGarminImgFile(path, true))
        return false;
    GarminMapConfig config;
    config.mapPath = FullPathOf(path);
    // Dropping the map already in use still counts as handled, but doesn't apply the configuration
    // again.
    if (!IsSameFile(m_settings.GarminMap.mapPath, config.mapPath))
        ApplyMapConfig(&config);
    return true;
}
