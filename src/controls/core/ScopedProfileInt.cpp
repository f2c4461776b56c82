/*
 * Loads an integer from a profile on construction and stores it on destruction. Only a reference
 * is kept, so the profile must outlive the object.
 */
#include "controls/core/ScopedProfileInt.h"

#include "app/profile/Profile.h"

// The section and key are declared before the value, so they are ready when it is read through
// them.
ScopedProfileInt::ScopedProfileInt(Profile& profile, const wchar_t* key, const wchar_t* section, int defaultValue)
    : m_profile(profile), m_section(section != nullptr ? section : L"Settings"), m_key(key != nullptr ? key : L""),
      m_value(ProfileGetInt(profile, m_section, m_key, defaultValue))
{
}

ScopedProfileInt::~ScopedProfileInt()
{
    ProfileWriteInt(m_profile, m_section, m_key, m_value);
}
