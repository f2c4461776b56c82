/*
 * Keeps named settings in an INI file or a registry store and converts ints, strings, doubles,
 * byte blobs, texts and id sets to and from them. Reads test m_registry first, then the INI
 * content in memory, and fall back to the caller's default. Writes change the store in memory and
 * pass through Written, which calls HandOver at once or leaves that to the end of the outermost
 * Batch. HandOver gives the whole INI text to m_saver without waiting, so a failed save shows up
 * in a later write or in Flush. The free functions at the end build on these members and add the
 * chunked form of binary values.
 */
#include "app/profile/Profile.h"

#include "geo/base/NumberText.h"
#include "geo/base/TextConvert.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::wstring_view SettingsSection = L"Settings";
// Bytes per chunk of a binary value in an INI file; 2048 letters stay well
// below the 4095 characters the platform reads back as one string.
constexpr std::size_t ChunkBytes = 1024;

// A fixed ASCII set rather than a locale-dependent test, so that a file reads the same under each
// locale.
bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Decimal text read the way the platform reads profile integers: blanks, a
// sign, then as many digits as follow (wrapping at 32 bits).
int ParseProfileInt(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) {
        negative = text[i] == L'-';
        ++i;
    }
    // Unsigned arithmetic makes overflow wrap instead of being undefined: "4294967297" gives 1. It
    // also lets the smallest int survive a round trip: the digits of "-2147483648" fit in 32
    // unsigned bits, and the negation below turns them into that int. "-12abc" gives -12, and text
    // without leading digits gives 0.
    std::uint32_t value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10u + static_cast<std::uint32_t>(text[i] - L'0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// The length of the number at the start of the text, as "%lf" takes it:
// sign, digits with an optional point, an exponent only when digits follow
// it. 0 when the text does not begin with a number; "inf" and "nan" are none.
std::size_t NumberPrefixLength(std::wstring_view text)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        ++i;
    std::size_t digits = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        ++digits;
    if (i < text.size() && text[i] == L'.') {
        ++i;
        for (; i < text.size() && IsDigit(text[i]); ++i)
            ++digits;
    }
    // Digits on either side of the point are enough, so "5." and ".5" are numbers while "." and
    // "-" are not.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        // Looks ahead with j and moves i only once a digit is found, so an incomplete exponent
        // stays outside the number: "1e+" has length 1, "-.5e3x" has length 5.
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == L'+' || text[j] == L'-'))
            ++j;
        if (j < text.size() && IsDigit(text[j])) {
            while (j < text.size() && IsDigit(text[j]))
                ++j;
            i = j;
        }
    }
    return i;
}

// The reader asks GetIniNumbered for "stem.0", "stem.1" and so on, so this form must stay in step
// with it or stored values are no longer found.
std::wstring ChunkKey(std::wstring_view key, std::size_t index)
{
    return std::wstring(key) + L"." + std::to_wstring(index);
}

} // namespace

// ---------------------------------------------------------------------------
// Letter pairs

std::wstring EncodeProfileLetters(const void* data, std::size_t length)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::wstring text;
    text.reserve(2 * length);
    for (std::size_t i = 0; i < length; ++i) {
        // Low nibble first: 0x4A becomes "KE", K for 10 and E for 4. DecodeProfileLetters relies
        // on the same order.
        text += static_cast<wchar_t>(L'A' + (bytes[i] & 0x0F));
        text += static_cast<wchar_t>(L'A' + (bytes[i] >> 4));
    }
    return text;
}

bool DecodeProfileLetters(std::wstring_view text, ByteString& bytes)
{
    bytes.clear();
    if (text.size() % 2 != 0)
        return false;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const wchar_t low = text[i];
        const wchar_t high = text[i + 1];
        // One bad letter rejects the whole text, and bytes is emptied so that no half-decoded
        // value gets out. Lower-case letters are refused as well.
        if (low < L'A' || low > L'P' || high < L'A' || high > L'P') {
            bytes.clear();
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(((high - L'A') << 4) | (low - L'A')));
    }
    return true;
}

// ---------------------------------------------------------------------------
// Profile

Profile::Profile() = default;

Profile::~Profile()
{
    Flush();
}

bool Profile::UseIniFile(const std::string& path)
{
    // Must come before any member changes, because Flush still needs the old path, content and
    // saver to write what is pending.
    Flush();
    // A failure to write the old file is not the new one's.
    m_saver.reset();
    m_registry.reset();
    // Another profile of this process may still be writing the file.
    ProfileSaver::WaitForAll();
    // The path is kept even when loading fails. The profile then still counts as an INI file, and
    // m_iniUnreadable is what keeps HandOver from writing to it.
    m_iniPath = path;
    m_iniUnreadable = !m_ini.Load(path);
    return !m_iniUnreadable;
}

// Flushes the old store first, then clears all INI state, since IsIniFile looks only at the path.
// With a null registry the profile ends up without a store: reads give defaults and writes fail.
void Profile::UseRegistry(std::unique_ptr<RegistryStore> registry)
{
    Flush();
    m_saver.reset();
    m_iniPath.clear();
    m_iniUnreadable = false;
    m_ini.Parse(std::wstring_view());
    m_registry = std::move(registry);
}

std::wstring Profile::RegistryKey(std::wstring_view section) const
{
    return std::wstring(RegistryAppKey) + L"\\" + std::wstring(section);
}

bool Profile::GetRaw(std::wstring_view section, std::wstring_view key, std::wstring& value) const
{
    return IsIniFile() && m_ini.Get(section, key, value);
}

int Profile::GetProfileInt(std::wstring_view section, std::wstring_view key, int defaultValue) const
{
    if (m_registry) {
        RegistryStore::Value value;
        // The type must match exactly; nothing is converted, so a number stored as a string gives
        // the default. The cast brings back negative numbers that WriteProfileInt stored as
        // unsigned.
        if (m_registry->GetValue(RegistryKey(section), key, value) && value.type == RegistryStore::Type::Dword)
            return static_cast<int>(value.dword);
        return defaultValue;
    }
    std::wstring text;
    if (!GetRaw(section, key, text) || text.empty())
        return defaultValue;
    return ParseProfileInt(text);
}

std::wstring Profile::GetProfileString(std::wstring_view section, std::wstring_view key,
                                       std::wstring_view defaultValue) const
{
    if (m_registry) {
        RegistryStore::Value value;
        if (m_registry->GetValue(RegistryKey(section), key, value) && value.type == RegistryStore::Type::String)
            return value.text;
        return std::wstring(defaultValue);
    }
    std::wstring text;
    // Unlike in GetProfileInt, an entry that is present but empty counts as a value and is
    // returned as empty text.
    if (!GetRaw(section, key, text))
        return std::wstring(defaultValue);
    return text;
}

bool Profile::GetProfileBinary(std::wstring_view section, std::wstring_view key, ByteString& bytes) const
{
    bytes.clear();
    if (m_registry) {
        RegistryStore::Value value;
        if (!m_registry->GetValue(RegistryKey(section), key, value) || value.type != RegistryStore::Type::Binary)
            return false;
        bytes = std::move(value.bytes);
        return true;
    }
    std::wstring text;
    if (!GetRaw(section, key, text) || text.empty())
        return false;
    return DecodeProfileLetters(text, bytes);
}

std::vector<std::wstring> Profile::GetIniNumbered(std::wstring_view section, std::wstring_view stem) const
{
    if (!IsIniFile())
        return {};
    return m_ini.GetNumbered(section, stem);
}

bool Profile::WriteIniEntries(std::wstring_view section,
                              const std::vector<std::pair<std::wstring, std::wstring>>& entries)
{
    // IsIniFile is tested first so that m_ini stays untouched when the profile has no INI file.
    // The INI branches of the other write functions do the same.
    return Written(IsIniFile() && m_ini.SetMany(section, entries));
}

// The common end of the write functions. A refused change returns false without touching the file.
// Inside a Batch the result is true as soon as the change is in memory, so it says nothing about
// the disk.
bool Profile::Written(bool stored)
{
    if (!stored)
        return false;
    return m_batchDepth > 0 || HandOver();
}

bool Profile::WriteProfileInt(std::wstring_view section, std::wstring_view key, int value)
{
    if (m_registry)
        return Written(m_registry->SetDword(RegistryKey(section), key, static_cast<std::uint32_t>(value)));
    return Written(IsIniFile() && m_ini.Set(section, key, std::to_wstring(value)));
}

bool Profile::WriteProfileString(std::wstring_view section, std::wstring_view key, std::wstring_view value)
{
    if (m_registry)
        return Written(m_registry->SetString(RegistryKey(section), key, value));
    return Written(IsIniFile() && m_ini.Set(section, key, value));
}

bool Profile::WriteProfileBinary(std::wstring_view section, std::wstring_view key, const void* data,
                                 std::size_t length)
{
    if (m_registry)
        return Written(m_registry->SetBinary(RegistryKey(section), key, data, length));
    return Written(IsIniFile() && m_ini.Set(section, key, EncodeProfileLetters(data, length)));
}

bool Profile::DeleteProfileValue(std::wstring_view section, std::wstring_view key)
{
    // A false from DeleteValue, or from Remove below, counts as nothing to delete and gives true
    // without a write. After a deletion the result is that of the write.
    if (m_registry)
        return !m_registry->DeleteValue(RegistryKey(section), key) || Written(true);
    if (!IsIniFile())
        return false;
    return !m_ini.Remove(section, key) || Written(true);
}

bool Profile::HandOver()
{
    if (m_registry)
        return m_registry->Save();
    if (!IsIniFile())
        return true;
    // A failed save is tried again with the next write, changed or not.
    const bool failedBefore = m_saver != nullptr && m_saver->LastSaveFailed();
    if (!m_ini.IsModified() && !failedBefore)
        return true;
    // A file we could not read is never replaced by what little we know of it.
    if (m_iniUnreadable)
        return false;
    if (m_saver == nullptr)
        m_saver = std::make_unique<ProfileSaver>();
    // Serialize makes a complete copy of the text, so m_ini can go on changing after the
    // hand-over. The modified flag is cleared before the outcome is known; a failure is remembered
    // by the saver and picked up through LastSaveFailed.
    m_saver->Save(m_iniPath, m_ini.Serialize(), 0600);
    m_ini.ClearModified();
    // Reports the earlier failure although the new text has been handed over. If write 1 fails on
    // disk, it has already returned true; write 2 then returns false, but its text holds the
    // changes of both.
    return !failedBefore;
}

bool Profile::Flush()
{
    if (m_registry)
        return m_registry->Save();
    if (!IsIniFile())
        return true;
    // Nothing may be written here, so the result is true only while no change is waiting in
    // memory.
    if (m_iniUnreadable)
        return !m_ini.IsModified();
    // The result is ignored because it may speak of an earlier save; Wait below gives the outcome
    // that counts. The batch depth is not looked at, so a Flush inside an open Batch writes at
    // once.
    HandOver();
    return m_saver == nullptr || m_saver->Wait();
}

// Batches nest through the counter, and the profile must outlive them because they hold a
// reference to it.
Profile::Batch::Batch(Profile& profile) : m_profile(profile)
{
    ++m_profile.m_batchDepth;
}

Profile::Batch::~Batch()
{
    // Only the outermost Batch hands over, and it does not wait for the INI file to reach the
    // disk. A destructor cannot return the result, so a caller that needs it calls Flush
    // afterwards.
    if (--m_profile.m_batchDepth == 0)
        m_profile.HandOver();
}

// ---------------------------------------------------------------------------
// Typed accessors

int ProfileGetInt(const Profile& profile, std::wstring_view section, std::wstring_view key, int defaultValue)
{
    return profile.GetProfileInt(section, key, defaultValue);
}

int ProfileGetIntInRange(const Profile& profile, std::wstring_view section, std::wstring_view key,
                         int defaultValue, int minimum, int maximum)
{
    const int value = profile.GetProfileInt(section, key, defaultValue);
    // A value outside the range is replaced, not clamped: with 0 to 100 and default 50, a stored
    // 150 gives 50. The default itself is not checked against the range.
    return value >= minimum && value <= maximum ? value : defaultValue;
}

int SettingsGetIntInRange(const Profile& profile, std::wstring_view key, int defaultValue, int minimum,
                          int maximum)
{
    return ProfileGetIntInRange(profile, SettingsSection, key, defaultValue, minimum, maximum);
}

std::wstring ProfileGetString(const Profile& profile, std::wstring_view section, std::wstring_view key,
                              std::wstring_view defaultValue)
{
    return profile.GetProfileString(section, key, defaultValue);
}

double ProfileGetDouble(const Profile& profile, std::wstring_view section, std::wstring_view key,
                        double defaultValue)
{
    const std::wstring text = profile.GetProfileString(section, key, L"");
    std::wstring_view rest(text);
    while (!rest.empty() && IsBlank(rest.front()))
        rest.remove_prefix(1);
    // Cuts the text to its numeric prefix before parsing, so "  2.5mm" hands over just "2.5".
    const std::size_t length = NumberPrefixLength(rest);
    double value = 0.0;
    // No setting can hold an infinity (neither written nor overflowing as 1e999).
    if (length == 0 || !ParseDoubleC(rest.substr(0, length), value) || !std::isfinite(value))
        return defaultValue;
    return value;
}

bool ProfileGetBinary(const Profile& profile, std::wstring_view section, std::wstring_view key, ByteString& bytes)
{
    bytes.clear();
    if (!profile.IsIniFile())
        return profile.GetProfileBinary(section, key, bytes);
    // All chunks in one pass over the section: a value of many chunks would
    // otherwise be searched for chunk by chunk.
    bool any = false;
    ByteString chunk;
    for (const std::wstring& letters : profile.GetIniNumbered(section, key)) {
        // Stopping at the empty chunk matters, because chunks of an older, longer value may still
        // follow it. A malformed chunk also ends the value, and the chunks before it are kept. A
        // stored empty value returns false, just like a missing one.
        if (letters.empty() || !DecodeProfileLetters(letters, chunk))
            break;
        bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        any = true;
    }
    return any;
}

void ProfileGetBlob(const Profile& profile, std::wstring_view section, std::wstring_view key, ByteString& blob)
{
    blob.clear();
    ProfileGetBinary(profile, section, key, blob);
}

std::wstring ProfileGetText(const Profile& profile, std::wstring_view section, std::wstring_view key)
{
    ByteString bytes;
    ProfileGetBinary(profile, section, key, bytes);
    // The chunks are joined before decoding, since a chunk border can fall inside a multi-byte
    // character.
    return Utf8ToWide(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void ProfileGetIdSet(const Profile& profile, std::wstring_view section, std::wstring_view key, ProfileIdSet& ids)
{
    ids.clear();
    ByteString bytes;
    ProfileGetBinary(profile, section, key, bytes);
    // With 20 bytes, ids are read at offsets 0 and 8, and the last 4 bytes are left out.
    for (std::size_t offset = 0; offset + 8 <= bytes.size(); offset += 8) {
        std::uint64_t id = 0;
        // Built by shifts, so the result does not depend on the machine's byte order. The cast to
        // 64 bits must come before the shift, which reaches 56 and would be too wide for an int.
        for (std::size_t k = 0; k < 8; ++k)
            id |= static_cast<std::uint64_t>(bytes[offset + k]) << (8 * k);
        ids.insert(id);
    }
}

void ProfileWriteInt(Profile& profile, std::wstring_view section, std::wstring_view key, int value)
{
    profile.WriteProfileInt(section, key, value);
}

void ProfileWriteString(Profile& profile, std::wstring_view section, std::wstring_view key, std::wstring_view text)
{
    profile.WriteProfileString(section, key, text);
}

void ProfileWriteDouble(Profile& profile, std::wstring_view section, std::wstring_view key, double value)
{
    profile.WriteProfileString(section, key, FormatFixed(value, 6));
}

void ProfileWriteBinary(Profile& profile, std::wstring_view section, std::wstring_view key, const void* data,
                        std::size_t length)
{
    if (!profile.IsIniFile()) {
        profile.WriteProfileBinary(section, key, data, length);
        return;
    }
    // All chunks in one pass over the section and one file write.
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::vector<std::pair<std::wstring, std::wstring>> chunks;
    chunks.reserve(length / ChunkBytes + 2);
    std::size_t offset = 0;
    // Runs until a chunk of 0 bytes has been added, which closes the value: 2500 bytes give chunks
    // of 1024, 1024, 452 and 0 under K.0 to K.3. Without the closing chunk, a shorter value would
    // read on into the old chunks of a longer one. A length of 0 writes just an empty K.0, and
    // data may then be null.
    for (std::size_t index = 0;; ++index) {
        const std::size_t count = std::min(ChunkBytes, length - offset);
        chunks.emplace_back(ChunkKey(key, index), EncodeProfileLetters(count > 0 ? bytes + offset : bytes, count));
        if (count == 0)
            break;
        offset += count;
    }
    profile.WriteIniEntries(section, chunks);
}

void ProfileWriteBlob(Profile& profile, std::wstring_view section, std::wstring_view key, const ByteString& blob)
{
    ProfileWriteBinary(profile, section, key, blob.data(), blob.size());
}

void ProfileWriteText(Profile& profile, std::wstring_view section, std::wstring_view key, std::wstring_view text)
{
    const std::string utf8 = WideToUtf8(text);
    ProfileWriteBinary(profile, section, key, utf8.data(), utf8.size());
}

void ProfileWriteIdSet(Profile& profile, std::wstring_view section, std::wstring_view key, const ProfileIdSet& ids)
{
    ByteString bytes;
    bytes.reserve(8 * ids.size());
    // The set iterates in ascending order, so equal sets give equal bytes. Each id takes 8 bytes,
    // lowest first, as ProfileGetIdSet expects.
    for (const std::uint64_t id : ids) {
        for (std::size_t k = 0; k < 8; ++k)
            bytes.push_back(static_cast<std::uint8_t>(id >> (8 * k)));
    }
    ProfileWriteBinary(profile, section, key, bytes.data(), bytes.size());
}

void SettingsWriteIdSet(Profile& profile, std::wstring_view key, const ProfileIdSet& ids)
{
    ProfileWriteIdSet(profile, SettingsSection, key, ids);
}
