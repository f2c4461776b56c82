/*
 * Keeps shortcuts as separately allocated entries in a vector sorted by display text, which
 * FormatShortcut makes from key and flags. Add places one entry by binary search, while Load and
 * LoadFromResource collect raw triples and hand them to TakeSorted, which replaces the whole
 * vector. Searches run from the front, so the earliest fitting entry in text order wins. Save
 * leaves the text out, since loading rebuilds it. ApplyToMenu carries the first text of each
 * command into a menu.
 */
#include "app/commands/ShortcutTable.h"

#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/MenuIterator.h"
#include "app/commands/VirtualKeys.h"
#include "geo/base/TextConvert.h"

#include <algorithm>
#include <cwctype>
#include <string>
#include <unordered_map>

namespace {

// Names of the virtual keys below 256 that have one.
struct KeyName {
    uint16_t code;
    const wchar_t* name;
};

// GetKeyDisplayName returns these names as written; shortcut texts pass them through Capitalise,
// so "PAGE DOWN" shows as "Page down".
constexpr KeyName kKeyNames[] = {
    {0x01, L"Left mouse button"},
    {0x02, L"Right mouse button"},
    {0x03, L"Control-break processing"},
    {0x04, L"Middle mouse button"},
    {0x05, L"X1 mouse button"},
    {0x06, L"X2 mouse button"},
    {0x08, L"BACKSPACE"},
    {0x09, L"TAB"},
    {0x0C, L"CLEAR"},
    {0x0D, L"ENTER"},
    {0x10, L"SHIFT"},
    {0x11, L"CTRL"},
    {0x12, L"ALT"},
    {0x13, L"PAUSE"},
    {0x14, L"CAPS LOCK"},
    {0x1B, L"ESC"},
    {0x20, L"SPACEBAR"},
    {0x21, L"PAGE UP"},
    {0x22, L"PAGE DOWN"},
    {0x23, L"END"},
    {0x24, L"HOME"},
    {0x25, L"LEFT ARROW"},
    {0x26, L"UP ARROW"},
    {0x27, L"RIGHT ARROW"},
    {0x28, L"DOWN ARROW"},
    {0x29, L"SELECT"},
    {0x2A, L"PRINT"},
    {0x2B, L"EXECUTE"},
    {0x2C, L"PRINT SCREEN"},
    {0x2D, L"INS"},
    {0x2E, L"DEL"},
    {0x2F, L"HELP"},
    {0x5B, L"Left WINDOWS"},
    {0x5C, L"Right WINDOWS"},
    {0x5D, L"APPLICATIONS"},
    {0x5F, L"Computer Sleep"},
    {0x60, L"Numeric keypad 0"},
    {0x61, L"Numeric keypad 1"},
    {0x62, L"Numeric keypad 2"},
    {0x63, L"Numeric keypad 3"},
    {0x64, L"Numeric keypad 4"},
    {0x65, L"Numeric keypad 5"},
    {0x66, L"Numeric keypad 6"},
    {0x67, L"Numeric keypad 7"},
    {0x68, L"Numeric keypad 8"},
    {0x69, L"Numeric keypad 9"},
    {0x6A, L"Multiply"},
    {0x6B, L"Add"},
    {0x6C, L"Separator"},
    {0x6D, L"Subtract"},
    {0x6E, L"Decimal"},
    {0x6F, L"Divide"},
    {0x90, L"NUM LOCK"},
    {0x91, L"SCROLL LOCK"},
    {0xA0, L"Left SHIFT"},
    {0xA1, L"Right SHIFT"},
    {0xA2, L"Left CONTROL"},
    {0xA3, L"Right CONTROL"},
    {0xA4, L"Left MENU"},
    {0xA5, L"Right MENU"},
};

// The keyboard's own name of a key the table does not name: the label of the
// key on a US keyboard.
bool KeyboardKeyName(unsigned code, std::wstring& text)
{
    // The code is itself the upper-case ASCII character. Lower-case letters must not be accepted
    // here, as their codes belong to other keys: 'a' is 0x61, the numeric keypad 1.
    if ((code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z')) {
        text.assign(1, static_cast<wchar_t>(code));
        return true;
    }
    // Code 0x74 gives 0x74 - 0x70 + 1 = 5, hence "F5".
    if (code >= VKey::F(1) && code <= VKey::F(24)) {
        text = L"F" + std::to_wstring(code - VKey::F(1) + 1);
        return true;
    }
    // Oem5 and Oem102 share the backslash, so two different keys can have the same display text.
    static constexpr KeyName kPunctuation[] = {
        {VKey::Oem1, L";"}, {VKey::OemPlus, L"="}, {VKey::OemComma, L","},
        {VKey::OemMinus, L"-"}, {VKey::OemPeriod, L"."}, {VKey::Oem2, L"/"},
        {VKey::Oem3, L"`"}, {VKey::Oem4, L"["}, {VKey::Oem5, L"\\"},
        {VKey::Oem6, L"]"}, {VKey::Oem7, L"'"}, {VKey::Oem102, L"\\"},
    };
    for (const KeyName& key : kPunctuation) {
        if (key.code == code) {
            text = key.name;
            return true;
        }
    }
    return false;
}

// First character upper case, all others lower case.
std::wstring Capitalise(const std::wstring& text)
{
    std::wstring result = text;
    for (size_t i = 0; i < result.size(); ++i) {
        const wint_t c = static_cast<wint_t>(result[i]);
        result[i] = static_cast<wchar_t>(i == 0 ? std::towupper(c) : std::towlower(c));
    }
    return result;
}

std::wstring CapitalisedKeyName(unsigned code)
{
    std::wstring name;
    // The result is not needed: for a key without a name the string stays empty, and so does the
    // key part of the shortcut.
    GetKeyDisplayName(code, name);
    return Capitalise(name);
}

// Display texts are ordered by their UTF-16 code units.
bool TextLess(const std::wstring& a, const std::wstring& b)
{
    // TakeSorted compares the same UTF-16 form, so entries added singly and entries loaded
    // together follow one order.
    return WideToUtf16(a) < WideToUtf16(b);
}

void PutU16(std::vector<uint8_t>& out, uint16_t value)
{
    // Low byte first whatever the byte order of the machine: 0x1234 is written as 34 12.
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value)
{
    PutU16(out, static_cast<uint16_t>(value & 0xFFFF));
    PutU16(out, static_cast<uint16_t>(value >> 16));
}

uint16_t GetU16(const std::vector<uint8_t>& in, size_t offset)
{
    // Does no range check; the caller must know that offset + 1 lies within the vector.
    return static_cast<uint16_t>(in[offset] | in[offset + 1] << 8);
}

uint32_t GetU32(const std::vector<uint8_t>& in, size_t offset)
{
    // The upper half is widened before the shift, because a uint16_t would be promoted to int, and
    // 0x8000 << 16 does not fit a 32-bit one.
    return GetU16(in, offset) | static_cast<uint32_t>(GetU16(in, offset + 2)) << 16;
}

constexpr size_t kBlobHeaderSize = 8;
constexpr size_t kBlobEntrySize = 5;

} // namespace

bool GetKeyDisplayName(unsigned code, std::wstring& text)
{
    if (code < 256) {
        for (const KeyName& key : kKeyNames) {
            if (key.code == code) {
                text = key.name;
                return true;
            }
        }
    }
    return KeyboardKeyName(code, text);
}

// The modifiers are tested in a fixed order, so equal flags and key give equal text. Flags 0x0D
// (VirtKey, Shift, Control) with key 0x74 give "Shift+Ctrl+F5".
bool FormatShortcut(uint16_t key, uint8_t flags, std::wstring& text)
{
    std::wstring result;
    if (flags & AccelFlag::Shift)
        result += CapitalisedKeyName(VKey::Shift);
    if (flags & AccelFlag::Control) {
        if (!result.empty())
            result += L'+';
        result += CapitalisedKeyName(VKey::Control);
    }
    if (flags & AccelFlag::Alt) {
        if (!result.empty())
            result += L'+';
        result += CapitalisedKeyName(VKey::Menu);
    }
    std::wstring keyPart;
    if (flags & AccelFlag::VirtKey) {
        keyPart = CapitalisedKeyName(key);
    } else {
        // Without VirtKey only the low byte of the key counts, taken as one ANSI character and
        // shown without a change of case. A zero byte gives no key part.
        const char character = static_cast<char>(key & 0xFF);
        if (character != '\0')
            keyPart = AnsiToWideString(std::string_view(&character, 1));
    }
    // The plus sign follows any modifier, even when the key has no name: Control alone then gives
    // "Ctrl+". An empty text therefore needs both no modifier and no key part.
    if (!result.empty())
        result += L'+';
    result += keyPart;
    text = std::move(result);
    return true;
}

ShortcutTable::ShortcutTable(const ShortcutTable& other)
{
    *this = other;
}

ShortcutTable& ShortcutTable::operator=(const ShortcutTable& other)
{
    if (this == &other)
        return *this;
    // The copies are made aside first, so the table keeps its old entries if an allocation throws.
    // Each entry is duplicated, so pointers into the other table do not belong to this one.
    std::vector<std::unique_ptr<Shortcut>> entries;
    entries.reserve(other.m_entries.size());
    for (const auto& entry : other.m_entries)
        entries.push_back(std::make_unique<Shortcut>(*entry));
    m_entries = std::move(entries);
    return *this;
}

const Shortcut* ShortcutTable::Add(uint8_t flags, uint16_t key, uint16_t command)
{
    auto entry = MakeEntry(flags, key, command);
    // upper_bound finds the place behind all equal texts, which keeps them in the order of their
    // insertion. It relies on the vector being sorted already.
    const auto place = std::upper_bound(
        m_entries.begin(), m_entries.end(), entry->text,
        [](const std::wstring& text, const std::unique_ptr<Shortcut>& e) { return TextLess(text, e->text); });
    // The pointer stays valid while other entries come and go, because only the owning pointers
    // move within the vector. It ends with the removal of this entry or the replacement of the
    // table.
    return m_entries.insert(place, std::move(entry))->get();
}

bool ShortcutTable::Remove(const Shortcut* entry)
{
    // Compares addresses, not contents: an entry with the same values from a copy of this table is
    // not found.
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [entry](const std::unique_ptr<Shortcut>& e) { return e.get() == entry; });
    if (it == m_entries.end())
        return false;
    m_entries.erase(it);
    return true;
}

void ShortcutTable::Clear()
{
    m_entries.clear();
}

const Shortcut* ShortcutTable::FindByKey(uint8_t flags, uint16_t key, unsigned command, bool ignoreCommand) const
{
    for (const auto& entry : m_entries) {
        if (entry->key != key)
            continue;
        // The mask drops VirtKey and NoInvert on both sides, so flags 0x09 and 0x0B both count as
        // Control, 0x08.
        if ((entry->flags & AccelFlag::ModifierMask) != (flags & AccelFlag::ModifierMask))
            continue;
        if (ignoreCommand || entry->command == command)
            return entry.get();
    }
    return nullptr;
}

const Shortcut* ShortcutTable::FindByCommand(unsigned command) const
{
    for (const auto& entry : m_entries) {
        // Entries with an empty text count here, unlike in GetFirstCommandText, and they sort
        // before all others. The two methods can therefore pick different entries for one command.
        if (entry->command == command)
            return entry.get();
    }
    return nullptr;
}

bool ShortcutTable::GetCommandText(unsigned command, std::wstring& text) const
{
    std::wstring result;
    bool found = false;
    for (const auto& entry : m_entries) {
        if (entry->command != command || entry->text.empty())
            continue;
        // Tests found, not the position in the table, so skipped entries leave no stray separator.
        if (found)
            result += L';';
        result += entry->text;
        found = true;
    }
    if (found)
        text = std::move(result);
    return found;
}

bool ShortcutTable::GetFirstCommandText(unsigned command, std::wstring& text) const
{
    for (const auto& entry : m_entries) {
        if (entry->command == command && !entry->text.empty()) {
            text = entry->text;
            return true;
        }
    }
    return false;
}

void ShortcutTable::FormatEntry(const Shortcut& entry, std::wstring& text)
{
    FormatShortcut(entry.key, entry.flags, text);
}

bool ShortcutTable::Save(std::vector<uint8_t>& blob) const
{
    std::vector<uint8_t> out;
    out.reserve(kBlobHeaderSize + kBlobEntrySize * m_entries.size());
    PutU32(out, static_cast<uint32_t>(kBlobVersion));
    PutU32(out, static_cast<uint32_t>(m_entries.size()));
    for (const auto& entry : m_entries) {
        out.push_back(entry->flags);
        PutU16(out, entry->key);
        PutU16(out, entry->command);
    }
    blob = std::move(out);
    return true;
}

bool ShortcutTable::Load(const std::vector<uint8_t>& blob)
{
    // Cleared before any check, so that each failing return leaves an empty table.
    Clear();
    // The size test must come first, as GetU32 reads without checking.
    if (blob.size() < kBlobHeaderSize || static_cast<int32_t>(GetU32(blob, 0)) != kBlobVersion)
        return false;
    // Held in 64 bits so that the size computed below cannot wrap where size_t has 32: the largest
    // count needs over 21 thousand million bytes.
    const uint64_t count = GetU32(blob, 4);
    // Checked before the reserve, so a false count cannot ask for a huge allocation. Three entries
    // need 8 + 15 = 23 bytes; bytes beyond the needed size are ignored.
    if (blob.size() < kBlobHeaderSize + kBlobEntrySize * count)
        return false;
    std::vector<AccelEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    for (uint64_t i = 0; i < count; ++i) {
        const size_t offset = kBlobHeaderSize + kBlobEntrySize * static_cast<size_t>(i);
        entries.push_back({blob[offset], GetU16(blob, offset + 1), GetU16(blob, offset + 3)});
    }
    // The order within the blob decides only between equal texts; all else is sorted anew.
    TakeSorted(entries);
    return true;
}

std::unique_ptr<Shortcut> ShortcutTable::MakeEntry(uint8_t flags, uint16_t key, uint16_t command)
{
    auto entry = std::make_unique<Shortcut>();
    entry->flags = flags;
    entry->key = key;
    entry->command = command;
    FormatShortcut(key, flags, entry->text);
    return entry;
}

void ShortcutTable::TakeSorted(const std::vector<AccelEntry>& entries)
{
    // The order Add gives one entry at a time: ascending by text, equal texts
    // in the order given. A text depends only on flags and key, and a table
    // holds few different ones however long it is: each pair is formatted
    // once, the different texts are sorted once, and the entries are then
    // dealt out to their texts' places in one pass (a counting sort), so that
    // the time grows with the number of entries, not with its logarithm or
    // square.
    std::unordered_map<uint32_t, uint32_t> textOfPair;
    std::unordered_map<std::u16string, uint32_t> textIds;
    std::vector<std::wstring> texts;
    // These point at the keys inside textIds. An unordered_map keeps its elements in place when it
    // rehashes, so the pointers stay valid while more texts are added.
    std::vector<const std::u16string*> sortKeys;
    std::vector<uint32_t> textOfEntry(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const AccelEntry& entry = entries[i];
        // Flags above the 16 key bits make each pair unique: flags 0x08 with key 0x43 give
        // 0x00080043.
        const uint32_t pair = static_cast<uint32_t>(entry.flags) << 16 | entry.key;
        auto found = textOfPair.find(pair);
        if (found == textOfPair.end()) {
            std::wstring text;
            FormatShortcut(entry.key, entry.flags, text);
            // Texts are numbered by first appearance, and the number indexes both texts and
            // sortKeys. When another pair has already produced this text, emplace adds nothing and
            // made.first leads to the existing number.
            const auto made = textIds.emplace(WideToUtf16(text), static_cast<uint32_t>(texts.size()));
            if (made.second) {
                texts.push_back(std::move(text));
                sortKeys.push_back(&made.first->first);
            }
            found = textOfPair.emplace(pair, made.first->second).first;
        }
        textOfEntry[i] = found->second;
    }
    // Holds text numbers in ascending order of their texts; the texts themselves stay where they
    // are, so the numbers in textOfEntry remain right.
    std::vector<uint32_t> order(texts.size());
    for (uint32_t t = 0; t < order.size(); ++t)
        order[t] = t;
    std::sort(order.begin(), order.end(), [&sortKeys](uint32_t a, uint32_t b) { return *sortKeys[a] < *sortKeys[b]; });
    // The first place of each text: the number of entries of the texts before it.
    std::vector<size_t> place(texts.size(), 0);
    // place first counts the entries of each text; the loop below turns the counts into starting
    // places.
    for (uint32_t t : textOfEntry)
        ++place[t];
    size_t next = 0;
    // With "Ctrl+V" as number 0 used twice and "Ctrl+C" as number 1 used three times, the order is
    // 1, 0, so "Ctrl+C" starts at 0 and "Ctrl+V" at 3.
    for (uint32_t t : order) {
        const size_t n = place[t];
        place[t] = next;
        next += n;
    }
    std::vector<std::unique_ptr<Shortcut>> sorted(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto entry = std::make_unique<Shortcut>();
        entry->flags = entries[i].flags;
        entry->key = entries[i].key;
        entry->command = entries[i].command;
        entry->text = texts[textOfEntry[i]];
        // The increment gives the next entry of the same text the following slot, and as entries
        // are taken in input order, equal texts keep that order.
        sorted[place[textOfEntry[i]]++] = std::move(entry);
    }
    m_entries = std::move(sorted);
}

bool ShortcutTable::LoadFromResource(unsigned resourceId)
{
    // Done before loading, so a missing resource leaves the table empty.
    Clear();
    std::vector<AccelEntry> entries;
    if (!LoadAcceleratorResource(resourceId, entries))
        return false;
    TakeSorted(entries);
    return true;
}

bool ShortcutTable::ApplyToMenu(Menu& menu) const
{
    CMenuIterator it(menu);
    while (it.Next()) {
        if (!it.IsCommandItem())
            continue;
        // Must be a new string for each item: GetFirstCommandText leaves it unchanged when the
        // command has no shortcut, and the empty text then makes SetItemShortcutText remove the
        // old one.
        std::wstring shortcut;
        GetFirstCommandText(it.GetItemId(), shortcut);
        it.SetItemShortcutText(shortcut);
    }
    return true;
}

void MakeDefaultShortcutBlob(std::vector<uint8_t>& blob)
{
    ShortcutTable table;
    // If the resource does not load, the table is empty and the blob is just its 8-byte header
    // with count 0.
    table.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource);
    table.Save(blob);
}
