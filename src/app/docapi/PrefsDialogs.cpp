/*
 * Default answer without a settings sheet: cancelled, both arguments left untouched.
 */
#include "app/docapi/PrefsDialogs.h"

IPrefsDialogs::~IPrefsDialogs() = default;

bool IPrefsDialogs::EditPreferences(AppSettings& /*copy*/, int /*startPage*/, int& /*activePage*/)
{
    return false;
}
