/*
 * Stores the course wizard's named field sets as one string and reads them back. Each profile
 * becomes a form of its own, and the list puts a length before each form, so the reader can step
 * over one it does not understand and keep its text. Lengths and name order follow UTF-16 code
 * units, which makes them the same whether wchar_t has 16 or 32 bits. Reader and writer must
 * change together.
 */
#include "tourtools/core/CourseWizardProfile.h"

#include "controls/core/SettingsFields.h"

#include <cstdint>
#include <cwctype>

namespace {

// The UTF-16 code unit at which a character starts; characters above the
// basic plane begin with their high surrogate.
unsigned FirstUnit(wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x10000)
        return code;
    // For U+1F600 the offset is 0xF600; its upper bits, 0x3D, give 0xD83D.
    return 0xD800 + ((code - 0x10000) >> 10);
}

// Needs a character from 0x10000 up: U+1F600 gives 0xDE00. Two different characters below that
// have different first units, so Utf16Less does not get here with them.
unsigned SecondUnit(wchar_t c)
{
    return 0xDC00 + ((static_cast<std::uint32_t>(c) - 0x10000) & 0x3FF);
}

std::size_t Utf16Length(const std::wstring& text)
{
    std::size_t length = 0;
    for (const wchar_t c : text)
        length += static_cast<std::uint32_t>(c) >= 0x10000 ? 2 : 1;
    return length;
}

// The characters that make up count UTF-16 code units; false when the text
// ends first or the count splits a surrogate pair.
bool ReadUtf16Units(std::wstring& out, int count, const wchar_t*& cursor, const wchar_t* end)
{
    if (count < 0)
        return false;
    // Works on a copy, so that cursor stays put on failure.
    const wchar_t* p = cursor;
    long units = 0;
    while (units < count && p < end) {
        units += static_cast<std::uint32_t>(*p) >= 0x10000 ? 2 : 1;
        ++p;
    }
    // A pair can overshoot: with count 1 and a character above the basic plane, units becomes 2
    // and the read fails. A count of 0 succeeds with an empty text.
    if (units != count)
        return false;
    out.assign(cursor, p);
    cursor = p;
    return true;
}

} // namespace

bool Utf16Less::operator()(const std::wstring& a, const std::wstring& b) const
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // This is not code point order: U+1F600 starts with 0xD83D and so sorts before U+FF5E.
        const unsigned ua = FirstUnit(a[i]);
        const unsigned ub = FirstUnit(b[i]);
        if (ua != ub)
            return ua < ub;
        return SecondUnit(a[i]) < SecondUnit(b[i]);
    }
    return a.size() < b.size();
}

// The order of the fields is the format; FromString reads them in the same order.
std::wstring CourseWizardProfile::ToString() const
{
    std::wstring text;
    AppendIntField(text, 1);
    AppendStringField(text, name);
    AppendIntField(text, MaxTrackpointsEnabled);
    AppendStringField(text, MaxTrackpoints);
    AppendIntField(text, MaxSegmentLengthEnabled);
    AppendStringField(text, MaxSegmentLength);
    AppendIntField(text, MaxSegmentLengthUnit);
    AppendIntField(text, AverageSpeedEnabled);
    AppendStringField(text, AverageSpeed);
    AppendIntField(text, AverageSpeedUnit);
    AppendIntField(text, UpdateElevationEnabled);
    return text;
}

bool CourseWizardProfile::FromString(const std::wstring& text)
{
    const wchar_t* cursor = text.c_str();
    const wchar_t* end = cursor + text.size();
    int version = 0;
    // The chain stops at the first field that fails, and the later ones keep their values. The
    // version is tested last, so a form of another version still fills the fields.
    const bool read = ReadIntField(version, cursor, end) && ReadStringField(name, cursor, end) &&
                      ReadIntField(MaxTrackpointsEnabled, cursor, end) &&
                      ReadStringField(MaxTrackpoints, cursor, end) &&
                      ReadIntField(MaxSegmentLengthEnabled, cursor, end) &&
                      ReadStringField(MaxSegmentLength, cursor, end) &&
                      ReadIntField(MaxSegmentLengthUnit, cursor, end) &&
                      ReadIntField(AverageSpeedEnabled, cursor, end) &&
                      ReadStringField(AverageSpeed, cursor, end) && ReadIntField(AverageSpeedUnit, cursor, end) &&
                      ReadIntField(UpdateElevationEnabled, cursor, end);
    return read && version == 1;
}

std::wstring WriteCourseWizardProfiles(const CourseWizardProfileMap& profiles, const std::vector<std::wstring>& unread)
{
    std::wstring text;
    AppendIntField(text, 1);
    // The unread entries are counted too, otherwise the reader would stop before reaching them.
    AppendIntField(text, static_cast<int>(profiles.size() + unread.size()));
    for (const auto& [name, profile] : profiles) {
        const std::wstring form = profile.ToString();
        // No separator follows the form; this length alone tells the reader where the next entry
        // begins.
        AppendIntField(text, static_cast<int>(Utf16Length(form)));
        text += form;
    }
    for (const std::wstring& form : unread) {
        AppendIntField(text, static_cast<int>(Utf16Length(form)));
        text += form;
    }
    return text;
}

bool ReadCourseWizardProfiles(CourseWizardProfileMap& profiles, const std::wstring& text,
                              std::vector<std::wstring>* unread)
{
    profiles.clear();
    if (unread)
        unread->clear();
    const wchar_t* cursor = text.c_str();
    const wchar_t* end = cursor + text.size();
    // What cannot be taken apart from here on, kept as it stands.
    const auto keepRest = [&](const wchar_t* from) {
        if (unread && from < end)
            unread->emplace_back(from, end);
        return false;
    };
    int version = 0;
    int count = 0;
    // Without a usable header the whole text is kept, starting from the version. An empty text
    // keeps nothing but still gives false.
    if (!ReadIntField(version, cursor, end) || version != 1 || !ReadIntField(count, cursor, end) || count < 0)
        return keepRest(text.c_str());
    bool all = true;
    for (int i = 0; i < count; ++i) {
        // Taken before the length is read, so that a broken entry is kept together with its
        // length.
        const wchar_t* start = cursor;
        int length = 0;
        std::wstring form;
        if (!ReadIntField(length, cursor, end) || !ReadUtf16Units(form, length, cursor, end))
            return keepRest(start);
        CourseWizardProfile profile;
        // The cursor is already past this form, so a bad one costs only itself and the loop goes
        // on with the next.
        if (!profile.FromString(form)) {
            if (unread)
                unread->push_back(std::move(form));
            all = false;
            continue;
        }
        profiles[profile.name] = profile;
    }
    return all;
}

ProfileNameCheck CheckProfileName(const CourseWizardProfileMap& profiles, const std::wstring& name)
{
    // Tested first because the blank check below would also hold for an empty name.
    if (name.empty())
        return ProfileNameCheck::Empty;
    bool blank = true;
    for (const wchar_t c : name)
        blank = blank && std::iswspace(static_cast<wint_t>(c));
    if (blank)
        return ProfileNameCheck::OnlyWhitespace;
    // The lookup uses the map's own order, so names differing only in case are different profiles.
    if (profiles.count(name) != 0)
        return ProfileNameCheck::Existing;
    return ProfileNameCheck::Accepted;
}
