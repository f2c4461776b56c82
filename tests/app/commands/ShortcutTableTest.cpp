/*
 * Checks how accelerator entries become readable shortcut texts, and how a table of them is
 * ordered, searched, stored and written into menus. An entry goes in as flags, key and command;
 * its text comes from the flags and key, and that text decides its place in the table. Saving
 * writes the entries in table order without their texts, so loading has to rebuild both texts and
 * order. The tests compare whole tables through Entries and Texts, and often fill an output or a
 * table beforehand to show whether a failed call leaves it alone or empties it.
 */
#include "app/commands/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/commands/Menu.h"
#include "app/commands/ShortcutTable.h"
#include "app/commands/VirtualKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// Short names for the flag bits combined in the cases. The blob tests rely on their numeric
// values: V | A is stored as 0x11 and V | C as 0x09.
constexpr uint8_t V = AccelFlag::VirtKey;
constexpr uint8_t S = AccelFlag::Shift;
constexpr uint8_t C = AccelFlag::Control;
constexpr uint8_t A = AccelFlag::Alt;

using Bytes = std::vector<uint8_t>;

// The (flags, key, command) triples of a table in table order.
std::vector<std::tuple<int, int, int>> Entries(const ShortcutTable& table)
{
    std::vector<std::tuple<int, int, int>> entries;
    for (size_t i = 0; i < table.GetCount(); ++i) {
        const Shortcut& s = table.GetAt(i);
        // The text is not part of the triple, so tests that care about it compare Texts as well.
        entries.emplace_back(s.flags, s.key, s.command);
    }
    return entries;
}

std::vector<std::wstring> Texts(const ShortcutTable& table)
{
    std::vector<std::wstring> texts;
    for (size_t i = 0; i < table.GetCount(); ++i)
        texts.push_back(table.GetAt(i).text);
    return texts;
}

struct FormatCase {
    uint16_t key;
    uint8_t flags;
    const wchar_t* text;
};

TEST(FormatShortcut, BuildsModifiersInFixedOrderAndCapitalisedKeyNames)
{
    // The modifiers come out as Shift, Ctrl, Alt, whatever order the flags are written in, because
    // they are bits of one value. NoInvert leaves no trace in the text. The row for 0x80 expects
    // the euro sign, which is what that byte means in Windows-1252.
    const FormatCase cases[] = {
        {VKey::F(5), V | C | S, L"Shift+Ctrl+F5"},
        {VKey::Delete, V | C, L"Ctrl+Del"},
        {VKey::Next, V | A, L"Alt+Page down"},
        {VKey::Numpad0 + 1, V | C, L"Ctrl+Numeric keypad 1"},
        {'A', V | A | C | S | AccelFlag::NoInvert, L"Shift+Ctrl+Alt+A"},
        {VKey::Escape, V, L"Esc"},
        {VKey::LWin, V | S, L"Shift+Left windows"},
        {VKey::F(24), V, L"F24"},
        {VKey::OemPlus, V | C, L"Ctrl+="},
        {'7', V | C, L"Ctrl+7"},
        // Without the virtual-key flag the key is a character of the ANSI code page.
        {'c', C, L"Ctrl+c"},
        {0xE9, 0, L"\u00E9"},
        {0x80, A, L"Alt+\u20AC"},
        // A key without a name leaves an empty key part.
        {0x07, V | C, L"Ctrl+"},
        {0x07, V, L""},
        {0x1234, V | A, L"Alt+"},
    };
    for (const FormatCase& c : cases) {
        // Starts with old content to show that the text is replaced and not appended to. Even a
        // key without a name gives true and overwrites it, down to an empty string.
        std::wstring text = L"old";
        EXPECT_TRUE(FormatShortcut(c.key, c.flags, text));
        // The cast makes the flags print as a number; streaming a uint8_t would print a character.
        EXPECT_EQ(text, c.text) << "key " << c.key << " flags " << int(c.flags);
    }
}

TEST(GetKeyDisplayName, NamesTableKeysAndKeyboardKeysOnly)
{
    std::wstring name;
    EXPECT_TRUE(GetKeyDisplayName(VKey::Next, name));
    // The name comes back in its stored capitals here, while FormatShortcut turns the same key
    // into "Page down".
    EXPECT_EQ(name, L"PAGE DOWN");
    EXPECT_TRUE(GetKeyDisplayName(VKey::RButton, name));
    EXPECT_EQ(name, L"Right mouse button");
    EXPECT_TRUE(GetKeyDisplayName('Q', name));
    EXPECT_EQ(name, L"Q");
    EXPECT_TRUE(GetKeyDisplayName(VKey::F(12), name));
    EXPECT_EQ(name, L"F12");

    // One preset value serves all four failing calls, so the final check shows that none of them
    // wrote to the name.
    name = L"unchanged";
    EXPECT_FALSE(GetKeyDisplayName(0x07, name));
    EXPECT_FALSE(GetKeyDisplayName(0x0A, name));  // a reserved code
    EXPECT_FALSE(GetKeyDisplayName(VKey::BrowserBack, name));
    // The low byte of this code is 'A', so the lookup would wrongly succeed if the key were cut to
    // eight bits.
    EXPECT_FALSE(GetKeyDisplayName(256 + 'A', name));
    EXPECT_EQ(name, L"unchanged");
}

TEST(ShortcutTable, KeepsEntriesSortedByTextWithEqualTextsInInsertionOrder)
{
    // The commands are numbered so that the three Ctrl+C entries, added second, fourth and last,
    // can be told apart. They must come out as 1, 2, 6, which fails if a new entry is put before
    // its equals.
    ShortcutTable table;
    table.Add(V | C, 'V', 3);
    table.Add(V | C, 'C', 1);
    table.Add(V, VKey::Delete, 4);
    table.Add(V | C, 'C', 2);  // same text as the second entry
    table.Add(V | S, VKey::Insert, 5);
    table.Add(V | C, 'C', 6);

    EXPECT_EQ(Texts(table), (std::vector<std::wstring>{L"Ctrl+C", L"Ctrl+C", L"Ctrl+C", L"Ctrl+V", L"Del", L"Shift+Ins"}));
    EXPECT_EQ(std::get<2>(Entries(table)[0]), 1);
    EXPECT_EQ(std::get<2>(Entries(table)[1]), 2);
    EXPECT_EQ(std::get<2>(Entries(table)[2]), 6);
}

TEST(ShortcutTable, SortsCaseSensitivelyByCodeUnits)
{
    // The order follows the code units 0x41, 0x42, 0x61, 0xE4. A comparison that ignores case or
    // follows a locale would put "a" before "B" and fail here.
    ShortcutTable table;
    table.Add(0, 'a', 1);
    table.Add(0, 'B', 2);
    table.Add(0, 0xE4, 3);  // a-umlaut sorts after every ASCII letter
    table.Add(V, 'A', 4);
    EXPECT_EQ(Texts(table), (std::vector<std::wstring>{L"A", L"B", L"a", L"\u00E4"}));
}

TEST(ShortcutTable, GetCommandTextJoinsTextsInTableOrder)
{
    ShortcutTable table;
    table.Add(V | C, VKey::Insert, CmdId::EditCopy);
    table.Add(V | C, 'V', CmdId::EditPaste);
    table.Add(V | C, 'C', CmdId::EditCopy);
    table.Add(V, 0x07, CmdId::EditCopy);  // no name: empty text, left out

    std::wstring text;
    EXPECT_TRUE(table.GetCommandText(CmdId::EditCopy, text));
    // Ctrl+Ins was added first, but "C" sorts before "I", so Ctrl+C leads. The nameless entry must
    // not leave a stray semicolon at the front.
    EXPECT_EQ(text, L"Ctrl+C;Ctrl+Ins");
    EXPECT_TRUE(table.GetCommandText(CmdId::EditPaste, text));
    EXPECT_EQ(text, L"Ctrl+V");

    text = L"unchanged";
    EXPECT_FALSE(table.GetCommandText(CmdId::EditCut, text));
    EXPECT_EQ(text, L"unchanged");

    // What a menu shows: the first text, skipping the entry without one
    // (which sorts first).
    ASSERT_EQ(table.FindByCommand(CmdId::EditCopy)->text, L"");
    // FindByCommand returns the nameless entry, since an empty text sorts before any other;
    // GetFirstCommandText has to go on to the next entry of the command.
    EXPECT_TRUE(table.GetFirstCommandText(CmdId::EditCopy, text));
    EXPECT_EQ(text, L"Ctrl+C");
    text = L"unchanged";
    EXPECT_FALSE(table.GetFirstCommandText(CmdId::EditCut, text));
    EXPECT_EQ(text, L"unchanged");
}

TEST(ShortcutTable, FindByKeyComparesKeyAndModifiersButNotTheVirtualKeyFlag)
{
    ShortcutTable table;
    table.Add(V | C | AccelFlag::NoInvert, 'A', 10);
    table.Add(V | C | S, 'A', 11);

    // With false as the last argument the command must match too; with true it is ignored. So
    // command 99 finds the entry with true and gives null with false. The search leaves out V, and
    // neither that nor the NoInvert bit of the stored entry prevents a match.
    const Shortcut* plain = table.FindByKey(C, 'A', 10, false);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->command, 10);
    EXPECT_EQ(table.FindByKey(V | C, 'A', 99, true), plain);
    EXPECT_EQ(table.FindByKey(V | C, 'A', 99, false), nullptr);
    // Shift tells the two 'A' entries apart: the modifiers must be equal, not merely contained in
    // those of the entry.
    EXPECT_EQ(table.FindByKey(V | C | S, 'A', 0, true)->command, 11);
    EXPECT_EQ(table.FindByKey(V | A, 'A', 0, true), nullptr);
    EXPECT_EQ(table.FindByKey(V | C, 'B', 0, true), nullptr);
}

TEST(ShortcutTable, FindByCommandRemoveAndCopy)
{
    ShortcutTable table;
    table.Add(V | C, VKey::Insert, 7);
    // The pointer is taken after the last Add and used below to identify the entry. "Ctrl+C" sorts
    // before "Ctrl+Ins", so this later entry becomes the first one for command 7.
    const Shortcut* first = table.Add(V | C, 'C', 7);
    EXPECT_EQ(table.FindByCommand(7), first);  // first in table order, not in insertion order
    EXPECT_EQ(table.FindByCommand(8), nullptr);

    // The copy has entries of its own: removing from the original must leave both of them in the
    // copy.
    ShortcutTable copy = table;
    EXPECT_TRUE(table.Remove(first));
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.FindByCommand(7)->text, L"Ctrl+Ins");
    // The same pointer a second time is refused. It must not take out the entry that has moved up
    // to the front.
    EXPECT_FALSE(table.Remove(first));
    EXPECT_FALSE(table.Remove(copy.FindByCommand(7)));  // an entry of another table
    EXPECT_EQ(copy.GetCount(), 2u);

    table.Clear();
    EXPECT_TRUE(table.IsEmpty());
}

TEST(ShortcutTable, SavesTheLittleEndianBlob)
{
    ShortcutTable table;
    table.Add(V | C | AccelFlag::NoInvert, 'O', CmdId::FileOpen);
    table.Add(V | A, VKey::Return, 0x1234);

    Bytes blob;
    ASSERT_TRUE(table.Save(blob));
    // The header holds version 1 and the count, four bytes each, low byte first. Each entry takes
    // five bytes: flags, two for the key, two for the command. Alt+Enter was added second but
    // sorts first, so it is written first. Its command 0x1234 becomes 34 12, and the flags 0x0B of
    // Ctrl+O are 0x01 + 0x02 + 0x08, so NoInvert is kept.
    const Bytes expected = {
        0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
        0x11, 0x0D, 0x00, 0x34, 0x12,  // Alt+Enter
        0x0B, 0x4F, 0x00, 0x01, 0xE1,  // Ctrl+O, File/Open 0xE101
    };
    EXPECT_EQ(blob, expected);

    ShortcutTable empty;
    // The blob still holds the 18 bytes saved before, so this also shows that Save replaces the
    // content. An empty table gives the bare header.
    ASSERT_TRUE(empty.Save(blob));
    EXPECT_EQ(blob, (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(ShortcutTable, LoadRebuildsTextsAndOrder)
{
    // Entries stored out of order come back sorted, with their texts.
    const Bytes blob = {
        0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
        0x01, 0x2E, 0x00, 0x05, 0x80,
        0x09, 0x41, 0x00, 0x06, 0x80,
        0x11, 0x22, 0x00, 0x07, 0x80,
    };
    ShortcutTable table;
    // This entry must be gone afterwards: Load replaces the table and does not add to it.
    table.Add(V, VKey::F(1), 1);
    ASSERT_TRUE(table.Load(blob));
    EXPECT_EQ(Texts(table), (std::vector<std::wstring>{L"Alt+Page down", L"Ctrl+A", L"Del"}));
    // Flags, keys and commands travel unchanged; only the order differs, here exactly the reverse
    // of the blob.
    EXPECT_EQ(Entries(table), (std::vector<std::tuple<int, int, int>>{
                                  {0x11, 0x22, 0x8007}, {0x09, 0x41, 0x8006}, {0x01, 0x2E, 0x8005}}));
}

// A blob of many entries: entries with random keys and flags (many texts
// repeat), the command giving each entry's place in the blob.
Bytes ManyEntryBlob(uint32_t count, uint32_t seed)
{
    // The count is written low byte first: 65000 is 0xFDE8 and gives E8 FD 00 00.
    Bytes blob = {1, 0, 0, 0, static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8),
                  static_cast<uint8_t>(count >> 16), static_cast<uint8_t>(count >> 24)};
    // A linear congruential generator with unsigned wrap-around: the same seed gives the same blob
    // on every run, so a failure can be repeated.
    uint32_t state = seed;
    for (uint32_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The modifiers come from bits 26 to 28 of the state, the virtual-key flag from bit 8 and
        // the key from bits 12 to 19. That allows 16 * 256 = 4096 combinations at most, so large
        // blobs must repeat some.
        const uint8_t flags = static_cast<uint8_t>(((state >> 24) & (S | C | A)) | ((state >> 8) & 1 ? V : 0));
        const uint16_t key = static_cast<uint16_t>((state >> 12) % 0x100);
        // The command takes the low 16 bits of the index. It is a unique place number only up to
        // 65536 entries; a larger count would break the order check that relies on it.
        blob.insert(blob.end(), {flags, static_cast<uint8_t>(key), 0, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)});
    }
    return blob;
}

// Loading sorts once: the table equals the one that adding the entries one
// by one builds, and stays sorted with equal texts in blob order at any size.
TEST(ShortcutTable, LoadSortsLikeAddingOneByOne)
{
    const Bytes small = ManyEntryBlob(3000, 7);
    ShortcutTable added;
    // Skips the 8-byte header and steps by the 5 bytes of an entry. The high key byte can be left
    // out because ManyEntryBlob writes it as zero. The command is put together from two bytes:
    // entry 300 is stored as 2C 01, giving 0x2C | 0x100 = 300.
    for (size_t offset = 8; offset < small.size(); offset += 5)
        added.Add(small[offset], static_cast<uint16_t>(small[offset + 1]), static_cast<uint16_t>(small[offset + 3] | small[offset + 4] << 8));
    ShortcutTable loaded;
    ASSERT_TRUE(loaded.Load(small));
    EXPECT_EQ(Entries(loaded), Entries(added));
    EXPECT_EQ(Texts(loaded), Texts(added));

    ShortcutTable many;
    // Close to the 16-bit limit of the commands, yet below it, so they still rise strictly in blob
    // order.
    ASSERT_TRUE(many.Load(ManyEntryBlob(65000, 11)));
    ASSERT_EQ(many.GetCount(), 65000u);
    for (size_t i = 1; i < many.GetCount(); ++i) {
        const Shortcut& before = many.GetAt(i - 1);
        const Shortcut& after = many.GetAt(i);
        ASSERT_LE(before.text, after.text) << i;
        if (before.text == after.text) {
            // Commands are blob positions, so among equal texts they must rise. An unstable sort
            // would fail here.
            ASSERT_LT(before.command, after.command) << i;
        }
    }
}

// Different flags and keys can make one text: flag bits that are no
// modifier, and character keys that differ only above their low byte. Such
// entries are one run in blob order, exactly as adding them one by one puts
// them; repeated entries all stay.
TEST(ShortcutTable, LoadKeepsBlobOrderAmongEntriesOfOneText)
{
    // 0x142 and 0x242 share the low byte 0x42, so both show as "B" like the plain key. The bits
    // 0x20, 0x40 and 0x80 do not appear in the text. The full key and flags still have to survive,
    // which the comparison of Entries checks.
    const std::vector<std::tuple<uint8_t, uint16_t>> pairs = {
        {V | C, 'A'}, {C, 'B'}, {V | C | AccelFlag::NoInvert, 'A'}, {C, 0x142}, {V | C | 0x80, 'A'},
        {C, 'B'},     {V | S, VKey::F(5)}, {V | C, 'A'}, {C | 0x40, 0x242}, {V | S | 0x20, VKey::F(5)},
    };
    // One byte is enough for the count as long as there are at most 255 pairs.
    Bytes blob = {1, 0, 0, 0, static_cast<uint8_t>(pairs.size()), 0, 0, 0};
    ShortcutTable added;
    uint16_t command = 0x8000;
    for (const auto& [flags, key] : pairs) {
        blob.insert(blob.end(), {flags, static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                                 static_cast<uint8_t>(command), static_cast<uint8_t>(command >> 8)});
        // The command is raised only after it has gone into both the blob and the table, so the
        // two sides get equal numbers.
        added.Add(flags, key, command++);
    }
    ShortcutTable loaded;
    ASSERT_TRUE(loaded.Load(blob));
    EXPECT_EQ(Entries(loaded), Entries(added));
    EXPECT_EQ(Texts(loaded), Texts(added));
    EXPECT_EQ(Texts(loaded), (std::vector<std::wstring>{L"Ctrl+A", L"Ctrl+A", L"Ctrl+A", L"Ctrl+A", L"Ctrl+B",
                                                        L"Ctrl+B", L"Ctrl+B", L"Ctrl+B", L"Shift+F5", L"Shift+F5"}));
    // Commands in blob order within each text.
    std::vector<int> commands;
    for (size_t i = 0; i < loaded.GetCount(); ++i)
        commands.push_back(loaded.GetAt(i).command - 0x8000);
    // With 0x8000 taken off, the numbers are indexes into pairs: 0, 2, 4, 7 are the "A" keys, 1,
    // 3, 5, 8 the "B" keys, and 6, 9 the F5 keys.
    EXPECT_EQ(commands, (std::vector<int>{0, 2, 4, 7, 1, 3, 5, 8, 6, 9}));
}

TEST(ShortcutTable, LoadRefusesBadBlobsAndLeavesTheTableEmpty)
{
    struct BadBlob {
        const char* title;
        Bytes blob;
    };
    // A valid size is 8 + 5 * count. Two entries need 18 bytes, but the row with count 2 has 13.
    // For the count 0xFFFFFFFF the sum would wrap to 3 in 32 bits and seem to fit into 13 bytes,
    // so the check must not overflow.
    const BadBlob cases[] = {
        {"empty", {}},
        {"header cut short", {1, 0, 0, 0, 0, 0, 0}},
        {"version 2", {2, 0, 0, 0, 0, 0, 0, 0}},
        {"version 0x100 00 01", {1, 0, 0, 1, 0, 0, 0, 0}},
        {"fewer entries than counted", {1, 0, 0, 0, 2, 0, 0, 0, 0x01, 0x2E, 0x00, 0x05, 0x80}},
        {"entry cut short", {1, 0, 0, 0, 1, 0, 0, 0, 0x01, 0x2E, 0x00, 0x05}},
        {"count beyond any size", {1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x2E, 0x00, 0x05, 0x80}},
    };
    for (const BadBlob& c : cases) {
        ShortcutTable table;
        // Without an entry to begin with, the table would be empty anyway and the check after the
        // failed load would prove nothing.
        table.Add(V, VKey::F(1), 1);
        EXPECT_FALSE(table.Load(c.blob)) << c.title;
        EXPECT_TRUE(table.IsEmpty()) << c.title;
    }

    ShortcutTable table;
    table.Add(V, VKey::F(1), 1);
    // A count of zero is valid, unlike the cases above: the load succeeds and still drops the old
    // entry.
    EXPECT_TRUE(table.Load(Bytes{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(table.IsEmpty());
}

TEST(ShortcutTable, BuiltInTableSurvivesSaveAndLoad)
{
    ShortcutTable builtIn;
    ASSERT_TRUE(builtIn.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    std::vector<AccelEntry> resource;
    ASSERT_TRUE(LoadAcceleratorResource(kMainMenuResource, resource));
    // Equal counts show that no accelerator of the resource was dropped or merged on the way in.
    ASSERT_EQ(builtIn.GetCount(), resource.size());
    // Guards the rest of the test, which would pass too easily with an almost empty table.
    ASSERT_GT(builtIn.GetCount(), 20u);

    Bytes blob;
    ASSERT_TRUE(builtIn.Save(blob));
    ASSERT_EQ(blob.size(), 8 + 5 * builtIn.GetCount());
    EXPECT_EQ(Bytes(blob.begin(), blob.begin() + 4), (Bytes{0x01, 0x00, 0x00, 0x00}));

    ShortcutTable loaded;
    ASSERT_TRUE(loaded.Load(blob));
    EXPECT_EQ(Entries(loaded), Entries(builtIn));
    EXPECT_EQ(Texts(loaded), Texts(builtIn));

    Bytes defaultBlob;
    MakeDefaultShortcutBlob(defaultBlob);
    // The default blob must match byte for byte, so a stored table can be compared with the
    // default as plain bytes.
    EXPECT_EQ(defaultBlob, blob);

    std::wstring text;
    ASSERT_TRUE(loaded.GetCommandText(CmdId::EditCopy, text));
    EXPECT_EQ(text, L"Ctrl+C;Ctrl+Ins");
    ASSERT_TRUE(loaded.GetCommandText(CmdId::FileOpen, text));
    EXPECT_EQ(text, L"Ctrl+O");
}

TEST(ShortcutTable, BuiltInTableAssignsEveryKeyOnce)
{
    ShortcutTable builtIn;
    ASSERT_TRUE(builtIn.LoadFromResource(ShortcutTable::kDefaultAcceleratorResource));
    for (size_t i = 0; i < builtIn.GetCount(); ++i) {
        const Shortcut& entry = builtIn.GetAt(i);
        // The search ignores the command and returns one match. If two entries shared a key and
        // modifiers, both would get the same address back, and the check would fail for one of
        // them.
        EXPECT_EQ(builtIn.FindByKey(entry.flags, entry.key, 0, true), &entry) << "key used twice: "
                                                                               << std::string(entry.text.begin(), entry.text.end());
        EXPECT_FALSE(entry.text.empty());
        // A shortcut whose command is not in the command table would fail here.
        EXPECT_NE(FindCommand(entry.command), nullptr);
    }
}

TEST(ShortcutTable, LoadFromUnknownResourceFails)
{
    ShortcutTable table;
    table.Add(V, VKey::F(1), 1);
    // Like a bad blob, an unknown resource empties the table and does not keep the old entries.
    EXPECT_FALSE(table.LoadFromResource(999));
    EXPECT_TRUE(table.IsEmpty());
}

TEST(ShortcutTable, ApplyToMenuWritesAndClearsShortcutTexts)
{
    Menu menu;
    Menu& file = menu.AppendPopup(L"&File");
    file.AppendCommand(CmdId::FileOpen, L"&Open...");
    file.AppendSeparator();
    // This reference is used after more items are appended to file, so popups must stay in place
    // while their parent menu grows.
    Menu& recent = file.AppendPopup(L"Recent &Documents");
    recent.AppendCommand(CmdId::FileClearRecent, L"Clear");
    file.AppendCommand(CmdId::FileSave, L"&Save\tCtrl+Old");

    ShortcutTable table;
    table.Add(V | C, 'O', CmdId::FileOpen);
    // "Ctrl+F12" sorts before "Ctrl+O", so this later entry is the one shown in the menu.
    table.Add(V | C, VKey::F(12), CmdId::FileOpen);
    table.Add(V | C | S, VKey::Delete, CmdId::FileClearRecent);
    EXPECT_TRUE(table.ApplyToMenu(menu));
    // One shortcut, the first in table order, as the main menu shows it.
    EXPECT_EQ(file.GetItem(0).text, L"&Open...\tCtrl+F12");
    EXPECT_EQ(file.GetItem(1).text, L"");
    // Only the text after the tab belongs to the shortcut. Separators and popup titles stay as
    // they are, but the items inside a popup are reached too.
    EXPECT_EQ(file.GetItem(2).text, L"Recent &Documents");
    EXPECT_EQ(recent.GetItem(0).text, L"Clear\tShift+Ctrl+Del");
    // A command without shortcuts loses a shortcut text it carried.
    EXPECT_EQ(file.GetItem(3).text, L"&Save");

    // The last shortcut of a command removed: its text goes on the next apply.
    table.Remove(table.FindByCommand(CmdId::FileClearRecent));
    table.ApplyToMenu(menu);
    EXPECT_EQ(recent.GetItem(0).text, L"Clear");
    EXPECT_EQ(file.GetItem(0).text, L"&Open...\tCtrl+F12");

    // Applying an empty table takes the shortcut texts off again, leaving the label with its
    // ampersand.
    ShortcutTable().ApplyToMenu(menu);
    EXPECT_EQ(file.GetItem(0).text, L"&Open...");
}

} // namespace
