/*
 * Checks an INI store that keeps the lines it does not understand. Parse or Load fills it, Get and
 * its relatives read it, Set, SetMany and Remove edit it, and Format or Save writes it back.
 * Reading and removing look at the first section of a name only, without regard to case. Edits
 * that could not be read back are refused, and IsModified reports only real changes. Further tests
 * cover the encodings and the kinds of file that Load accepts.
 */
#include "app/profile/IniFile.h"

#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using profiletest::ReadBytes;
using profiletest::TempFolder;

namespace {

TEST(IniFileTest, SetKeepsForeignLinesAndAddsWhereTheyBelong)
{
    IniFile ini;
    ini.Parse(L"; written by hand\n"
              L"[Settings]\n"
              L"Method = 1\n"
              L"\n"
              L"[Appearance\\MainWnd]\n"
              L"WindowPos=1,2,3\n");
    EXPECT_FALSE(ini.IsModified());

    // Names compare without regard to case; the stored spelling stays.
    EXPECT_TRUE(ini.Set(L"settings", L"METHOD", L"2"));
    // The new key goes behind the section's last entry, before the blank line, so that the gap
    // between sections stays where it was.
    EXPECT_TRUE(ini.Set(L"Settings", L"HomeLat", L"47.5"));
    EXPECT_TRUE(ini.Set(L"New", L"Key", L"v"));
    EXPECT_TRUE(ini.IsModified());

    // Line ends become CRLF throughout, and the changed entry loses the blanks around its equals
    // sign. The new section goes at the end.
    EXPECT_EQ(ini.Format(), L"; written by hand\r\n"
                            L"[Settings]\r\n"
                            L"Method=2\r\n"
                            L"HomeLat=47.5\r\n"
                            L"\r\n"
                            L"[Appearance\\MainWnd]\r\n"
                            L"WindowPos=1,2,3\r\n"
                            L"[New]\r\n"
                            L"Key=v\r\n");
}

TEST(IniFileTest, RemoveTakesEveryEntryOfTheKeyFromTheSectionGetReads)
{
    IniFile ini;
    ini.Parse(L"[S]\r\n"
              L"; note\r\n"
              L"Key=1\r\n"
              L"Other=2\r\n"
              L"KEY=3\r\n"
              L"[T]\r\n"
              L"Key=4\r\n"
              L"[s]\r\n"
              L"Key=5\r\n");
    // Nothing to remove: false, and nothing changed.
    EXPECT_FALSE(ini.Remove(L"S", L"Missing"));
    EXPECT_FALSE(ini.Remove(L"Nowhere", L"Key"));
    EXPECT_FALSE(ini.IsModified());

    // A duplicate in the same section must not come to light once the
    // first is gone; other sections and foreign lines stay.
    EXPECT_TRUE(ini.Remove(L"s", L"key"));
    EXPECT_TRUE(ini.IsModified());
    std::wstring value;
    EXPECT_FALSE(ini.Get(L"S", L"Key", value));
    ASSERT_TRUE(ini.Get(L"T", L"Key", value));
    EXPECT_EQ(value, L"4");
    EXPECT_EQ(ini.Format(), L"[S]\r\n"
                            L"; note\r\n"
                            L"Other=2\r\n"
                            L"[T]\r\n"
                            L"Key=4\r\n"
                            L"[s]\r\n"
                            L"Key=5\r\n");
    EXPECT_FALSE(ini.Remove(L"S", L"Key"));
}

TEST(IniFileTest, SettingTheSameValueChangesNothing)
{
    IniFile ini;
    ini.Parse(L"[S]\r\nA=1\r\n");
    // True means that the value is now in place, not that something changed. Remove differs: it
    // returns false when it finds nothing.
    ASSERT_TRUE(ini.Set(L"S", L"A", L"1"));
    EXPECT_FALSE(ini.IsModified());
}

TEST(IniFileTest, ReadingFollowsThePlatform)
{
    IniFile ini;
    ini.Parse(L"top=outside any section\r\n"
              L"[S]\r\n"
              L"  Padded  =  some value  \r\n"
              L"Quoted=\" keep blanks \"\r\n"
              L"Single='x'\r\n"
              L"Half=\"open\r\n"
              L"Twice=first\r\n"
              L"Twice=second\r\n"
              L"Empty=\r\n"
              L"; Comment=not a key\r\n"
              L"[S]\r\n"
              L"Later=hidden by the first section\r\n");
    // One matching pair of quotes is taken off and the blanks inside it are kept. A quote without
    // its partner belongs to the value.
    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } cases[] = {
        {L"padded", L"some value"}, {L"Quoted", L" keep blanks "}, {L"Single", L"x"},
        {L"Half", L"\"open"},       {L"Twice", L"first"},          {L"Empty", L""},
    };
    for (const auto& c : cases) {
        std::wstring value;
        EXPECT_TRUE(ini.Get(L"S", c.key, value)) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    std::wstring value;
    EXPECT_FALSE(ini.Get(L"S", L"; Comment", value));
    EXPECT_FALSE(ini.Get(L"S", L"Later", value));
    EXPECT_FALSE(ini.Get(L"S", L"top", value));
    // Twice counts once, and neither the comment nor the second [S] adds an entry: Padded, Quoted,
    // Single, Half, Twice and Empty remain.
    EXPECT_EQ(ini.GetEntries(L"S").size(), 6u);
}

TEST(IniFileTest, ValuesThatNeedQuotesReadBackUnchanged)
{
    // Reading trims blanks and strips an outer pair of quotes, so writing has to protect such
    // values. Without that, "quoted" in its own quotes would come back bare.
    for (const std::wstring value : {L" lead", L"trail\t", L"\"quoted\"", L"'single'", L"\"", L"a \"b\" c", L""}) {
        IniFile ini;
        ASSERT_TRUE(ini.Set(L"S", L"K", value));
        IniFile reread;
        reread.Parse(ini.Format());
        std::wstring back;
        ASSERT_TRUE(reread.Get(L"S", L"K", back));
        EXPECT_EQ(back, value);
    }
}

TEST(IniFileTest, RefusesWhatALineCannotHold)
{
    IniFile ini;
    ini.Parse(L"[S]\r\nA=1\r\n");
    // A line break in a value would forge lines, even a section.
    EXPECT_FALSE(ini.Set(L"S", L"A", L"x\r\n[Settings]\r\nMethod=2"));
    EXPECT_FALSE(ini.Set(L"S", L"B", L"line\nbreak"));
    // Each of these names would be read as something else: a=b as key a with the value b=1, [K] as
    // a section, ;K as a comment, and S] would close its header early.
    EXPECT_FALSE(ini.Set(L"S", L"a=b", L"1"));
    EXPECT_FALSE(ini.Set(L"S", L"", L"1"));
    EXPECT_FALSE(ini.Set(L"S", L"[K]", L"1"));
    EXPECT_FALSE(ini.Set(L"S", L";K", L"1"));
    EXPECT_FALSE(ini.Set(L"S]", L"K", L"1"));
    EXPECT_FALSE(ini.Set(L"", L"K", L"1"));
    EXPECT_FALSE(ini.IsModified());
    EXPECT_EQ(ini.Format(), L"[S]\r\nA=1\r\n");
}

TEST(IniFileTest, DetectsTheEncodingOfTheBytes)
{
    using E = IniFile::Encoding;
    // Lengths are given where the bytes contain zeros, which would otherwise end the string. The
    // split before "1" keeps \0 and 1 from merging into one octal escape. Plain ASCII counts as
    // Ansi, and one malformed sequence is enough to rule out UTF-8.
    const struct {
        std::string bytes;
        E encoding;
        std::size_t signature;
    } cases[] = {
        {std::string("\xFF\xFE[\0S\0]\0", 8), E::Utf16LE, 2},
        {std::string("\xFE\xFF\0[\0S\0]", 8), E::Utf16BE, 2},
        {std::string("A\0=\0" "1\0", 6), E::Utf16LE, 0},
        {std::string("\0A\0=\0" "1", 6), E::Utf16BE, 0},
        {"\xEF\xBB\xBF[S]\r\nK=M\xC3\xBCller\r\n", E::Utf8, 3},
        {"[S]\r\nK=M\xC3\xBCller\r\n", E::Utf8, 0},
        {"[S]\r\nK=M\xFCller\r\n", E::Ansi, 0},
        {"[S]\r\nK=plain\r\n", E::Ansi, 0},
        {"K=\xE2\x82", E::Ansi, 0},        // cut-off sequence
        {"K=\xC0\xAF", E::Ansi, 0},        // overlong form
        {"K=\xED\xA0\x80", E::Ansi, 0},    // encoded surrogate
    };
    for (const auto& c : cases) {
        // 99 is no valid result, so a call that leaves the signature length unset fails.
        std::size_t signature = 99;
        EXPECT_EQ(IniFile::DetectEncoding(c.bytes, signature), c.encoding) << c.bytes;
        EXPECT_EQ(signature, c.signature) << c.bytes;
    }
}

TEST(IniFileTest, DecodesEveryEncodingToTheSameText)
{
    const std::wstring expected = L"[S]\r\nK=M\u00FCller \u20AC\r\n";
    // The last input holds the euro sign as 0x80, its place in Windows-1252; in Latin-1 that byte
    // is a control character.
    const std::string inputs[] = {
        IniFile::Encode(expected),
        "\xEF\xBB\xBF[S]\r\nK=M\xC3\xBCller \xE2\x82\xAC\r\n",
        "[S]\r\nK=M\xFCller \x80\r\n",
    };
    for (const std::string& bytes : inputs) {
        std::wstring text;
        ASSERT_TRUE(IniFile::Decode(bytes, text));
        EXPECT_EQ(text, expected);
    }
}

TEST(IniFileTest, SavesAsUtf16WithSignature)
{
    TempFolder folder;
    const std::string path = folder.File("x.ini");
    IniFile ini;
    ASSERT_TRUE(ini.Set(L"S", L"K", L"\u00FC"));
    ASSERT_TRUE(ini.Save(path));
    // Two bytes of signature and ten characters of two bytes each make 22. The length is explicit
    // because every second byte is mostly zero.
    EXPECT_EQ(ReadBytes(path), std::string("\xFF\xFE[\0S\0]\0\r\0\n\0K\0=\0\xFC\0\r\0\n\0", 22));

    IniFile reread;
    ASSERT_TRUE(reread.Load(path));
    std::wstring value;
    ASSERT_TRUE(reread.Get(L"S", L"K", value));
    EXPECT_EQ(value, L"\u00FC");

    IniFile missing;
    // A file that does not exist counts as an empty profile and loads, while a path that exists
    // but cannot be a profile fails.
    EXPECT_TRUE(missing.Load(folder.File("none.ini")));
    EXPECT_TRUE(missing.GetSectionNames().empty());
    EXPECT_FALSE(missing.Load(folder.Path())); // a folder is no file
}

// Only regular files of a profile's size are read. A pipe without a writer
// would block the reader for ever, a device may never end; each is refused
// at once and leaves the content empty.
TEST(IniFileTest, ReadsOnlyRegularFilesOfAProfilesSize)
{
    TempFolder folder;
    ASSERT_EQ(::mkfifo(folder.File("pipe.ini").c_str(), 0600), 0);
    // Links are followed and their target is judged, so a link cannot hide a pipe or a device.
    std::filesystem::create_symlink(folder.File("pipe.ini"), folder.File("to-pipe.ini"));
    std::filesystem::create_symlink("/dev/zero", folder.File("zero.ini"));
    std::filesystem::create_symlink("/dev/null", folder.File("null.ini"));
    // A sparse file one byte past the limit (refused before it is read), and
    // a small one.
    profiletest::WriteBytes(folder.File("huge.ini"), "[S]\nK=1\n");
    ASSERT_EQ(::truncate(folder.File("huge.ini").c_str(), static_cast<off_t>(IniFile::MaxFileBytes + 1)), 0);
    profiletest::WriteBytes(folder.File("small.ini"), "[S]\nK=1\n");

    // null.ini would read as an empty file and is refused all the same: the kind of file decides,
    // not what it yields.
    const struct {
        const char* name;
        bool loads;
    } cases[] = {{"pipe.ini", false}, {"to-pipe.ini", false}, {"zero.ini", false},
                 {"null.ini", false}, {"huge.ini", false},    {"small.ini", true}};
    for (const auto& c : cases) {
        IniFile ini;
        // Old content is put in first, to show that a refused load clears it too.
        ASSERT_TRUE(ini.Set(L"Old", L"K", L"1"));
        EXPECT_EQ(ini.Load(folder.File(c.name)), c.loads) << c.name;
        EXPECT_EQ(ini.HasSection(L"S"), c.loads) << c.name;
        EXPECT_FALSE(ini.HasSection(L"Old")) << c.name;
    }
}

// Setting many entries at once gives what setting them one by one gives:
// existing keys keep their place and spelling, new ones follow the section's
// last entry in order, a key given twice ends with its last value.
TEST(IniFileTest, SetManyActsAsSetInTurn)
{
    const std::wstring text = L"; head\n[S]\nk.0=old\n; note\nK.1=same\n\n[T]\nK.2=t\n";
    // K.2 and K.3 come twice, the latter in another case. For [S] the result is k.0=new, K.1 as
    // before, then K.2=last and K.3=y; the K.2 in [T] is left alone.
    const std::vector<std::pair<std::wstring, std::wstring>> entries = {
        {L"K.0", L"new"}, {L"K.1", L"same"}, {L"K.2", L" spaced "}, {L"K.3", L"x"}, {L"K.2", L"last"}, {L"k.3", L"y"}};
    // The sections are one that exists, the same in another case, and one that has to be created.
    for (const wchar_t* section : {L"S", L"s", L"New"}) {
        IniFile one;
        one.Parse(text);
        for (const auto& [key, value] : entries)
            ASSERT_TRUE(one.Set(section, key, value));
        IniFile many;
        many.Parse(text);
        ASSERT_TRUE(many.SetMany(section, entries));
        EXPECT_EQ(many.Format(), one.Format()) << section;
        EXPECT_EQ(many.IsModified(), one.IsModified()) << section;
    }

    IniFile unchanged;
    unchanged.Parse(text);
    EXPECT_TRUE(unchanged.SetMany(L"S", {{L"K.1", L"same"}}));
    EXPECT_FALSE(unchanged.IsModified());
    // The first entry is fine, but the bad second one refuses the whole call. All entries must be
    // checked before the first is written, or k.0 would already have changed.
    EXPECT_FALSE(unchanged.SetMany(L"S", {{L"K.0", L"fine"}, {L"K=1", L"bad key"}}));
    EXPECT_FALSE(unchanged.SetMany(L"S", {{L"K.0", L"line\nbreak"}}));
    EXPECT_FALSE(unchanged.IsModified());
    EXPECT_EQ(unchanged.Format(), L"; head\r\n[S]\r\nk.0=old\r\n; note\r\nK.1=same\r\n\r\n[T]\r\nK.2=t\r\n");
}

// Numbered entries come back in number order up to the first gap, with the
// first of repeated keys, names compared without case, and no other key
// taken for one of them.
TEST(IniFileTest, NumberedEntriesUpToTheFirstGap)
{
    IniFile ini;
    ini.Parse(L"[S]\nK.1=b\nk.0=a\nK.1=hidden\nK.01=no\nKX.2=no\nK.=no\nK.2=c\nK.4=after gap\n"
              L"[T]\nK.3=other section\n[s]\nK.3=second spelling\n");
    // Number 3 is missing from the first [S], and the K.3 in [T] and in the second [s] do not fill
    // the gap, so K.4 is not reached. K.01 is not another way to write K.1.
    EXPECT_EQ(ini.GetNumbered(L"s", L"k"), (std::vector<std::wstring>{L"a", L"b", L"c"}));
    // Counting starts at 0, so KX.2 alone gives nothing.
    EXPECT_TRUE(ini.GetNumbered(L"S", L"KX").empty());
    EXPECT_TRUE(ini.GetNumbered(L"Missing", L"K").empty());
}

} // namespace
