#pragma once

#include <string>

class Profile;

// An integer of the profile bound to a scope: read when the object is made,
// written back, as it then stands, when the object goes. Used for small
// remembered choices such as the file type of an export.
class ScopedProfileInt {
public:
    // A null section means "Settings". The value is the stored integer, or
    // the default when the profile has none.
    ScopedProfileInt(Profile& profile, const wchar_t* key, const wchar_t* section, int defaultValue);
    ScopedProfileInt(const ScopedProfileInt&) = delete;
    ScopedProfileInt& operator=(const ScopedProfileInt&) = delete;
    ~ScopedProfileInt();

    int& Value() { return m_value; }
    int Value() const { return m_value; }

private:
    Profile& m_profile;
    std::wstring m_section;
    std::wstring m_key;
    int m_value;
};
