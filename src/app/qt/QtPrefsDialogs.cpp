/*
 * Collects the profile, its location as text and the key translation for the Preferences sheet,
 * then runs the sheet on the caller's copy. The active page starts as the requested one, so it
 * holds a value even if the sheet sets none.
 */
#include "app/qt/QtPrefsDialogs.h"

#include "app/doc/DeviceTransfer.h"
#include "app/profile/Profile.h"
#include "app/qt/QtDocUi.h"
#include "app/qt/QtKeyMap.h"
#include "platform/files/PathBytes.h"
#include "prefs/pages/PreferencesSheet.h"

bool QtPrefsDialogs::EditPreferences(AppSettings& copy, int startPage, int& activePage)
{
    activePage = startPage;
    Profile& profile = m_ui.GetProfile();
    PrefSheetContext context;
    context.profile = &profile;
    context.keyToShortcut = QtKeyToShortcut;
    if (profile.IsIniFile())
        context.profileLocation = PathToWide(profile.GetIniPath());
    else if (profile.IsRegistry())
        context.profileLocation = L"HKEY_CURRENT_USER\\" + std::wstring(Profile::RegistryAppKey);
    // The device page searches and tests the ports the transfers use.
    LoadSerialPortPaths(profile);
    return RunPreferencesSheet(m_ui.GetMainWindow(), copy, startPage, activePage, context);
}
