/*
 * Keeps a tree of typed values in one flat INI file held in memory. The setters turn a value into
 * prefixed text and pass it through SetRaw; GetValue and GetValues turn it back with DecodeValue.
 * The tree has no structure of its own: KeyExists and GetSubkeys work out parents and children by
 * comparing section names with a path plus a backslash. Changes reach the disk only through Save,
 * which depends on how the last Load went.
 */
#include "app/profile/RegistryStore.h"

#include "geo/base/TextConvert.h"
#include "platform/files/FileHelpers.h"

namespace {

// Only A to Z change, whatever the locale, so letters such as Ä and ä stay distinct.
wchar_t FoldAscii(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// True when path starts with prefix, compared without regard to ASCII case.
bool StartsWithFolded(std::wstring_view path, std::wstring_view prefix)
{
    if (path.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (FoldAscii(path[i]) != FoldAscii(prefix[i]))
            return false;
    }
    return true;
}

constexpr std::wstring_view StringPrefix = L"sz:";
constexpr std::wstring_view DwordPrefix = L"dword:";
constexpr std::wstring_view BinaryPrefix = L"hex:";

// A raw line break would split the entry in a file of lines, so it becomes two characters. The
// backslash is doubled so that a backslash followed by "n" in the text does not come back as a
// line break.
std::wstring EscapeText(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (const wchar_t c : text) {
        if (c == L'\\')
            out += L"\\\\";
        else if (c == L'\r')
            out += L"\\r";
        else if (c == L'\n')
            out += L"\\n";
        else
            out += c;
    }
    return out;
}

std::wstring UnescapeText(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (text[i] != L'\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const wchar_t next = text[++i];
        // A character other than "r" or "n" stands for itself, which turns a doubled backslash
        // back into one and reads "\q" as "q".
        out += next == L'r' ? L'\r' : next == L'n' ? L'\n' : next;
    }
    return out;
}


bool DecodeValue(const std::wstring& name, std::wstring_view raw, RegistryStore::Value& value)
{
    // Starts from a fresh value because bytes are appended below and the caller's object may be
    // reused. After a false return it can hold the name and some of the bytes, so its content must
    // not be used.
    value = RegistryStore::Value();
    value.name = name;
    if (raw.starts_with(StringPrefix)) {
        value.type = RegistryStore::Type::String;
        value.text = UnescapeText(raw.substr(StringPrefix.size()));
        return true;
    }
    if (raw.starts_with(DwordPrefix)) {
        const std::wstring_view digits = raw.substr(DwordPrefix.size());
        // The largest 32-bit number, 4294967295, has ten digits. Ten digits reach at most
        // 9999999999, which fits 64 bits, so the sum cannot wrap before the range test below.
        if (digits.empty() || digits.size() > 10)
            return false;
        std::uint64_t number = 0;
        for (const wchar_t c : digits) {
            if (c < L'0' || c > L'9')
                return false;
            number = number * 10 + static_cast<std::uint64_t>(c - L'0');
        }
        if (number > 0xFFFFFFFFu)
            return false;
        value.type = RegistryStore::Type::Dword;
        value.dword = static_cast<std::uint32_t>(number);
        return true;
    }
    if (raw.starts_with(BinaryPrefix)) {
        const std::wstring_view hex = raw.substr(BinaryPrefix.size());
        // Two digits make one byte: "hex:0aff" gives 0x0A and 0xFF, while "hex:" alone is a valid
        // value of no bytes.
        if (hex.size() % 2 != 0)
            return false;
        value.type = RegistryStore::Type::Binary;
        for (std::size_t i = 0; i < hex.size(); i += 2) {
            const int high = HexNibble(hex[i]);
            const int low = HexNibble(hex[i + 1]);
            if (high < 0 || low < 0)
                return false;
            value.bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
        }
        return true;
    }
    return false;
}

} // namespace

RegistryStore::RegistryStore(std::string path) : m_path(std::move(path)) {}

bool RegistryStore::Load()
{
    m_unreadable = false;
    if (m_path.empty()) {
        m_file.Parse(std::wstring_view());
        return true;
    }
    m_unreadable = !m_file.Load(m_path);
    return !m_unreadable;
}

bool RegistryStore::Save()
{
    // This test comes before the one for an unreadable file, so a store without changes reports
    // success even then.
    if (m_path.empty() || !m_file.IsModified())
        return true;
    if (m_unreadable)
        return false;
    const std::size_t slash = m_path.rfind('/');
    // A path without a slash names no folder, and one like "/a.ini" lies in the root; neither
    // needs a folder created.
    if (slash != std::string::npos && slash > 0 && !CreateFolderPath(m_path.substr(0, slash), 0700))
        return false;
    if (!m_file.Save(m_path, 0600))
        return false;
    // Cleared only after a successful write, so that a failed Save is tried again by the next
    // call.
    m_file.ClearModified();
    return true;
}

bool RegistryStore::KeyExists(std::wstring_view key) const
{
    if (m_file.HasSection(key))
        return true;
    // A section further down is enough: with only "A\B\C" in the file, "A" and "A\B" exist too.
    // The closing backslash keeps "A\Bx" from counting as a child of "A\B".
    const std::wstring prefix = std::wstring(key) + L"\\";
    for (const std::wstring& section : m_file.GetSectionNames()) {
        if (StartsWithFolded(section, prefix))
            return true;
    }
    return false;
}

bool RegistryStore::CreateKey(std::wstring_view key)
{
    // One section for the full path is enough, since KeyExists and GetSubkeys infer the parents
    // from it.
    return m_file.AddSection(key);
}

bool RegistryStore::GetValue(std::wstring_view key, std::wstring_view name, Value& value) const
{
    std::wstring raw;
    if (!m_file.Get(key, name, raw))
        return false;
    // The value carries the name as the caller spelled it, while GetValues passes on the names
    // that the file's entries have.
    return DecodeValue(std::wstring(name), raw, value);
}

bool RegistryStore::SetRaw(std::wstring_view key, std::wstring_view name, const std::wstring& raw)
{
    return m_file.Set(key, name, raw);
}

bool RegistryStore::SetString(std::wstring_view key, std::wstring_view name, std::wstring_view text)
{
    return SetRaw(key, name, std::wstring(StringPrefix) + EscapeText(text));
}

bool RegistryStore::SetDword(std::wstring_view key, std::wstring_view name, std::uint32_t value)
{
    return SetRaw(key, name, std::wstring(DwordPrefix) + std::to_wstring(value));
}

bool RegistryStore::SetBinary(std::wstring_view key, std::wstring_view name, const void* data, std::size_t length)
{
    static constexpr wchar_t Digits[] = L"0123456789abcdef";
    std::wstring raw(BinaryPrefix);
    raw.reserve(raw.size() + 2 * length);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        // The high half comes first, as DecodeValue expects: 0x3F becomes "3f".
        raw += Digits[bytes[i] >> 4];
        raw += Digits[bytes[i] & 0x0F];
    }
    return SetRaw(key, name, raw);
}

bool RegistryStore::DeleteValue(std::wstring_view key, std::wstring_view name)
{
    return m_file.Remove(key, name);
}

std::vector<RegistryStore::Value> RegistryStore::GetValues(std::wstring_view key) const
{
    std::vector<Value> values;
    for (const auto& [name, raw] : m_file.GetEntries(key)) {
        Value value;
        if (DecodeValue(name, raw, value))
            values.push_back(std::move(value));
    }
    return values;
}

std::vector<std::wstring> RegistryStore::GetSubkeys(std::wstring_view key) const
{
    std::vector<std::wstring> subkeys;
    const std::wstring prefix = std::wstring(key) + L"\\";
    for (const std::wstring& section : m_file.GetSectionNames()) {
        if (!StartsWithFolded(section, prefix))
            continue;
        std::wstring_view rest = std::wstring_view(section).substr(prefix.size());
        // Keeps only the next level: below "A", the section "A\B\C" gives "B". Without a further
        // backslash find returns npos and the whole rest stays.
        rest = rest.substr(0, rest.find(L'\\'));
        if (rest.empty())
            continue;
        bool known = false;
        for (const std::wstring& name : subkeys) {
            // Several sections can lie below one subkey, as "A\B" and "A\b\C" do, so it is listed
            // once in the spelling met first. Equal length plus a matching prefix means equal
            // names.
            known = known || (name.size() == rest.size() && StartsWithFolded(name, rest));
        }
        if (!known)
            subkeys.emplace_back(rest);
    }
    return subkeys;
}
