/*
 * Checks the typed helpers that read and write integers, doubles, texts, id sets and binary values
 * through a Profile, mostly over an INI file. A test either writes through the profile and looks
 * at the raw file with Stored, or lays down raw text with UseText and reads it through the
 * helpers. Other tests follow the file itself: when it is created, when batches and deletions
 * reach it, and which kinds of file are left alone. The last one repeats the round trip over a
 * RegistryStore, where values keep their types and binaries are not split.
 */
#include "app/profile/Profile.h"

#include "support/app/profile/ProfileFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

using profiletest::IniValue;
using profiletest::ReadBytes;
using profiletest::ReadUtf16File;
using profiletest::StartsWithSignature;
using profiletest::TempFolder;
using profiletest::WriteBytes;

namespace {

// Byte i is (7i + 3) mod 256, so the bytes run 3, 10, 17 and so on. As 7 is odd, each stretch of
// 256 bytes holds every value once, which puts all letter pairs to the test.
ByteString Pattern(std::size_t length)
{
    ByteString bytes(length);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
    return bytes;
}

// Gives each test a profile over an INI file in a temporary folder of its own. The file is not
// there until something is written.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        path = folder.File("Korvalinde.ini");
        // A missing file is no error: the profile starts out empty and can be written.
        ASSERT_TRUE(profile.UseIniFile(path));
    }

    // A profile over an INI file of the given text.
    void UseText(const std::wstring& text)
    {
        // The bytes must be on disk before UseIniFile, which reads them; values the profile held
        // before are replaced.
        WriteBytes(path, IniFile::Encode(text));
        ASSERT_TRUE(profile.UseIniFile(path));
    }

    // Reads the file and not the profile's memory, and looks only in section S. A key that is not
    // there gives "<missing>", which tells it from an empty value.
    std::wstring Stored(std::wstring_view key) const { return IniValue(ReadUtf16File(path), L"S", key); }

    // Declared before the profile and so destroyed after it: the folder is still there while the
    // profile ends.
    TempFolder folder;
    std::string path;
    Profile profile;
};

TEST_F(ProfileTest, BinaryValuesAreWrittenInChunksOfLetterPairs)
{
    // A chunk holds at most 1024 bytes, at two letters a byte. 1500 bytes thus give 2048 letters
    // and, for the remaining 476 bytes, 952. An exact multiple such as 2048 gets no chunk beyond
    // the empty closing one.
    const struct {
        ByteString bytes;
        std::vector<std::size_t> chunkLetters; // length of K.0, K.1, ...; the last is the empty closing chunk
    } cases[] = {
        {ByteString{0x1F, 0xA0}, {4, 0}},
        {Pattern(1024), {2048, 0}},
        {Pattern(1500), {2048, 952, 0}},
        {Pattern(2048), {2048, 2048, 0}},
    };
    for (const auto& c : cases) {
        TempFolder own;
        Profile p;
        const std::string file = own.File("p.ini");
        ASSERT_TRUE(p.UseIniFile(file));
        ProfileWriteBlob(p, L"S", L"K", c.bytes);

        const std::wstring text = ReadUtf16File(file);
        for (std::size_t n = 0; n < c.chunkLetters.size(); ++n) {
            const std::wstring chunk = IniValue(text, L"S", L"K." + std::to_wstring(n));
            EXPECT_EQ(chunk.size(), c.chunkLetters[n]) << c.bytes.size() << " bytes, chunk " << n;
        }
        // Nothing may follow the closing chunk in a fresh file.
        EXPECT_EQ(IniValue(text, L"S", L"K." + std::to_wstring(c.chunkLetters.size())), L"<missing>");

        ByteString back;
        EXPECT_TRUE(ProfileGetBinary(p, L"S", L"K", back));
        EXPECT_EQ(back, c.bytes);
    }
}

TEST_F(ProfileTest, LetterPairsPutTheLowNibbleFirst)
{
    // Letters count from A for 0 to P for 15. 1F is written as its low half 15, P, and then its
    // high half 1, B; A0 as 0, A, and then 10, K.
    ProfileWriteBlob(profile, L"S", L"K", ByteString{0x1F, 0xA0});
    EXPECT_EQ(Stored(L"K.0"), L"PBAK");
    EXPECT_EQ(Stored(L"K.1"), L"");
}

TEST_F(ProfileTest, EmptyBinaryValueWritesOneEmptyChunkAndReadsAsMissing)
{
    ProfileWriteBlob(profile, L"S", L"K", ByteString());
    EXPECT_EQ(Stored(L"K.0"), L"");
    EXPECT_EQ(Stored(L"K.1"), L"<missing>");
    // Filled beforehand to show that a failed read empties the result and does not leave old bytes
    // in it.
    ByteString back{1, 2, 3};
    EXPECT_FALSE(ProfileGetBinary(profile, L"S", L"K", back));
    EXPECT_TRUE(back.empty());
}

TEST_F(ProfileTest, AShorterValueLeavesOldChunksBehindTheEmptyOne)
{
    // 3000 bytes take K.0 and K.1 in full, 952 bytes in K.2 and the empty K.3. The 100 bytes
    // written next touch only K.0 and K.1, so K.2 keeps its 1904 letters.
    ProfileWriteBlob(profile, L"S", L"K", Pattern(3000));
    ProfileWriteBlob(profile, L"S", L"K", Pattern(100));
    EXPECT_EQ(Stored(L"K.1"), L"");
    EXPECT_EQ(Stored(L"K.2").size(), 2u * (3000 - 2048));

    ByteString back;
    // The empty K.1 ends the value, so the old K.2 behind it is not read.
    ASSERT_TRUE(ProfileGetBinary(profile, L"S", L"K", back));
    EXPECT_EQ(back, Pattern(100));
}

TEST_F(ProfileTest, ReadingStopsAtTheFirstMissingOrBadChunk)
{
    // BA is the byte 01 and CA is 02. Gap lacks its chunk 1, and Z lies beyond P, so both values
    // end after their first byte.
    UseText(L"[S]\r\n"
            L"Gap.0=BA\r\nGap.2=CA\r\n"
            L"Bad.0=BA\r\nBad.1=ZZ\r\nBad.2=CA\r\n"
            L"Odd.0=BAC\r\n");
    ByteString back;
    ASSERT_TRUE(ProfileGetBinary(profile, L"S", L"Gap", back));
    EXPECT_EQ(back, ByteString{0x01});
    ASSERT_TRUE(ProfileGetBinary(profile, L"S", L"Bad", back));
    EXPECT_EQ(back, ByteString{0x01});
    // Three letters make no whole pairs. With the very first chunk broken nothing was read, and
    // the value counts as missing.
    EXPECT_FALSE(ProfileGetBinary(profile, L"S", L"Odd", back));
}

TEST_F(ProfileTest, IntegersReadLikeThePlatform)
{
    // A number ends at the first character that does not fit, and text without digits is 0, while
    // an empty value gives the default. 4294967295 is 2^32 - 1 and wraps to -1.
    UseText(L"[S]\r\nPlain=42\r\nNeg=-7\r\nLead= 12abc\r\nText=abc\r\nEmpty=\r\nBig=4294967295\r\n");
    const struct {
        const wchar_t* key;
        int expected;
    } cases[] = {
        {L"Plain", 42}, {L"Neg", -7}, {L"Lead", 12}, {L"Text", 0}, {L"Empty", 99}, {L"Missing", 99}, {L"Big", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProfileGetInt(profile, L"S", c.key, 99), c.expected) << c.key;
}

TEST_F(ProfileTest, IntInRangeGivesTheDefaultOutsideTheRange)
{
    UseText(L"[S]\r\nSeven=7\r\nThree=3\r\n[Settings]\r\nLow=-1\r\n");
    // 7 is not pulled down to the upper limit 5; the default 2 takes its place.
    EXPECT_EQ(ProfileGetIntInRange(profile, L"S", L"Seven", 2, 0, 5), 2);
    EXPECT_EQ(ProfileGetIntInRange(profile, L"S", L"Three", 2, 0, 5), 3);
    // The default 1 tells this from clamping, which would give 0 for the stored -1.
    EXPECT_EQ(SettingsGetIntInRange(profile, L"Low", 1, 0, 1), 1);
}

TEST_F(ProfileTest, DoublesReadTheLeadingNumber)
{
    // The longest valid start counts: "2e" has no exponent digits and stays 2, and the comma ends
    // "47,5" at 47. 1e308 still fits a double, while 1e999 does not.
    UseText(L"[S]\r\nA=12.5abc\r\nB=abc\r\nC=\r\nD= -3.25\r\nE=1e3\r\nF=2e\r\nG=.5\r\nH=5.\r\nI=nan\r\n"
            L"J=-\r\nK=47,5\r\nL=inf\r\nM=-Infinity\r\nN=+INF\r\nO=1e999\r\nP=-1e400\r\nQ=infinity5\r\n"
            L"R=NaN\r\nT=1e308\r\n");
    const struct {
        const wchar_t* key;
        double expected;
    } cases[] = {
        {L"A", 12.5}, {L"B", -1.0}, {L"C", -1.0}, {L"D", -3.25}, {L"E", 1000.0}, {L"F", 2.0},
        {L"G", 0.5},  {L"H", 5.0},  {L"I", -1.0}, {L"J", -1.0},  {L"K", 47.0},   {L"Missing", -1.0},
        // No setting is infinite: infinities, and numbers too large for a double, give the default.
        {L"L", -1.0}, {L"M", -1.0}, {L"N", -1.0}, {L"O", -1.0},  {L"P", -1.0},   {L"Q", -1.0},
        {L"R", -1.0}, {L"T", 1e308},
    };
    // Exact comparison is right here: the expected literals are rounded to the same nearest
    // doubles as the texts.
    for (const auto& c : cases)
        EXPECT_EQ(ProfileGetDouble(profile, L"S", c.key, -1.0), c.expected) << c.key;
}

TEST_F(ProfileTest, DoublesAreWrittenWithSixDecimalsAndAPointInEveryLocale)
{
    ProfileWriteDouble(profile, L"S", L"A", 47.5);
    // Rounds to zero at six decimals but keeps its minus sign.
    ProfileWriteDouble(profile, L"S", L"B", -0.0000004);
    ProfileWriteDouble(profile, L"S", L"C", 1.0 / 3.6);
    EXPECT_EQ(Stored(L"A"), L"47.500000");
    EXPECT_EQ(Stored(L"B"), L"-0.000000");
    EXPECT_EQ(Stored(L"C"), L"0.277778");
    // 47.5 has an exact binary form and survives the six decimals; 1/3.6 above is cut to 0.277778
    // and would not come back equal.
    EXPECT_EQ(ProfileGetDouble(profile, L"S", L"A", 0.0), 47.5);
}

// A binary value of many chunks reads back whole. (Each chunk used to be
// searched from the start of the file, so that tens of thousands of chunks
// froze the start for many seconds.)
TEST_F(ProfileTest, BinaryValuesOfManyChunksReadBackWhole)
{
    // 1280017 bytes in chunks of 64: Big.0 to Big.19999 are full, Big.20000 has 17 bytes and
    // Big.20001 is the empty closing chunk.
    const ByteString bytes = Pattern(20000 * 64 + 17);
    std::wstring text = L"[Settings]\r\n";
    // The limit is inclusive so that one more round runs at the end of the bytes and writes the
    // closing chunk. There count is 0 and offset would no longer grow, so the break is what ends
    // the loop.
    for (std::size_t index = 0, offset = 0; offset <= bytes.size(); ++index) {
        const std::size_t count = std::min<std::size_t>(64, bytes.size() - offset);
        text += L"Big." + std::to_wstring(index) + L"=" + EncodeProfileLetters(bytes.data() + offset, count) + L"\r\n";
        if (count == 0)
            break;
        offset += count;
    }
    UseText(text);
    ByteString read;
    ProfileGetBlob(profile, L"Settings", L"Big", read);
    EXPECT_EQ(read, bytes);

    // Written in chunks of 1024 bytes (each chunk used to be set on its own,
    // searching the file each time), and read back.
    const ByteString other = Pattern(1000 * 1024 + 5);
    // 1024005 bytes fill 1000 chunks, put 5 bytes in Big.1000 and close with Big.1001. That is far
    // fewer chunks than before, so reading must stop at the empty one and not run on into what
    // followed.
    ProfileWriteBlob(profile, L"Settings", L"Big", other);
    EXPECT_EQ(Stored(L"Big.0"), L"<missing>");
    // A second profile has nothing in memory, so it can get the value only from the file.
    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(path));
    ProfileGetBlob(reread, L"Settings", L"Big", read);
    EXPECT_EQ(read, other);

    // Reading stops at the first missing, empty or broken chunk.
    UseText(L"[S]\r\nA.0=BAAA\r\nA.1=CA\r\nA.3=DA\r\nB.0=BA\r\nB.1=\r\nB.2=CA\r\nC.0=BA\r\nC.1=xy\r\n");
    ProfileGetBlob(profile, L"S", L"A", read);
    // BAAA gives the bytes 1 and 0, and CA gives 2; A.2 is missing, so A.3 is not reached.
    EXPECT_EQ(read, (ByteString{1, 0, 2}));
    ProfileGetBlob(profile, L"S", L"B", read);
    EXPECT_EQ(read, (ByteString{1}));
    ProfileGetBlob(profile, L"S", L"C", read);
    EXPECT_EQ(read, (ByteString{1}));
}

// A profile kept behind a symbolic link stays behind it: saves replace the
// file the link points to.
TEST_F(ProfileTest, SavesThroughASymbolicLink)
{
    const std::string target = folder.File("real.ini");
    // The link is given the bare name real.ini, which is resolved in the link's own folder and not
    // in the working directory.
    const std::string link = folder.File("link.ini");
    WriteBytes(target, IniFile::Encode(L"[S]\r\nA=1\r\n"));
    ::symlink("real.ini", link.c_str());
    Profile linked;
    ASSERT_TRUE(linked.UseIniFile(link));
    ProfileWriteInt(linked, L"S", L"B", 2);
    struct stat info {};
    // lstat describes the link itself. A save that renamed a new file onto this name would leave a
    // regular file here.
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    // The older value must survive, which shows that the target was read through the link before
    // it was replaced.
    EXPECT_EQ(IniValue(ReadUtf16File(target), L"S", L"A"), L"1");
    EXPECT_EQ(IniValue(ReadUtf16File(target), L"S", L"B"), L"2");
}

// A profile that is no regular file is never read and never replaced.
TEST_F(ProfileTest, APipeIsNeitherReadNorReplaced)
{
    const std::string pipe = folder.File("pipe.ini");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Profile piped;
    // Must return at once: opening a pipe to read would wait for a writer that never comes.
    EXPECT_FALSE(piped.UseIniFile(pipe));
    ProfileWriteInt(piped, L"S", L"B", 2);
    // After a failed load the write has nowhere to go, and Flush has to say so.
    EXPECT_FALSE(piped.Flush());
    struct stat info {};
    ASSERT_EQ(::lstat(pipe.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(ProfileTest, TextsAndIdSetsRoundTrip)
{
    // The length 16 takes in the zero in the middle and two at the end, the last being the
    // literal's own terminator. Text cut at a zero would not compare equal.
    const std::wstring text(L"Karte\0M\u00FCller \u20AC\0", 16);
    ProfileWriteText(profile, L"S", L"T", text);
    const ProfileIdSet ids{0, 1, 0x0123456789ABCDEFull, ~0ull};
    ProfileWriteIdSet(profile, L"S", L"Ids", ids);

    Profile reread;
    ASSERT_TRUE(reread.UseIniFile(path));
    EXPECT_EQ(ProfileGetText(reread, L"S", L"T"), text);
    // The 42 must be gone afterwards: reading replaces the set and does not add to it.
    ProfileIdSet back{42};
    ProfileGetIdSet(reread, L"S", L"Ids", back);
    EXPECT_EQ(back, ids);
    EXPECT_EQ(ProfileGetText(reread, L"S", L"Missing"), L"");
}

TEST_F(ProfileTest, IdSetIgnoresBytesPastTheLastCompleteId)
{
    // An id takes eight bytes, lowest first, so the first eight give 1 and the three nines are
    // left over.
    const ByteString bytes{1, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9};
    ProfileWriteBlob(profile, L"S", L"Ids", bytes);
    ProfileIdSet ids{5, 6};
    ProfileGetIdSet(profile, L"S", L"Ids", ids);
    EXPECT_EQ(ids, ProfileIdSet{1});

    ProfileWriteBlob(profile, L"S", L"Short", ByteString{1, 2, 3});
    // Three bytes hold no complete id. The set still contains 1 from the read above and must come
    // back empty.
    ProfileGetIdSet(profile, L"S", L"Short", ids);
    EXPECT_TRUE(ids.empty());
}

TEST_F(ProfileTest, CreatesThePrivateFileWithSignatureAtTheFirstWrite)
{
    struct stat info {};
    // Choosing the path in SetUp must not create the file.
    EXPECT_NE(::stat(path.c_str(), &info), 0);
    ProfileWriteInt(profile, L"S", L"A", 1);
    ASSERT_TRUE(profile.Flush()); // the file is written on the saver's thread
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_TRUE(StartsWithSignature(ReadBytes(path)));
}

TEST_F(ProfileTest, WritesReachTheFileAtOnceUnlessABatchIsOpen)
{
    ProfileWriteInt(profile, L"S", L"A", 1);
    EXPECT_EQ(Stored(L"A"), L"1");
    {
        // While this object lives, changes stay in memory; its end hands over both writes
        // together.
        Profile::Batch batch(profile);
        ProfileWriteInt(profile, L"S", L"A", 2);
        ProfileWriteString(profile, L"S", L"B", L"x");
        EXPECT_EQ(Stored(L"A"), L"1");
        EXPECT_EQ(Stored(L"B"), L"<missing>");
    }
    EXPECT_EQ(Stored(L"A"), L"2");
    EXPECT_EQ(Stored(L"B"), L"x");
}

TEST_F(ProfileTest, DeletedValuesReadAsTheirDefaultAndReachTheFile)
{
    ProfileWriteInt(profile, L"S", L"A", 1);
    ProfileWriteString(profile, L"S", L"B", L"x");
    // The lower-case name removes the value written as A: keys are matched without regard to case.
    EXPECT_TRUE(profile.DeleteProfileValue(L"S", L"a"));
    EXPECT_EQ(ProfileGetInt(profile, L"S", L"A", 9), 9);
    EXPECT_EQ(Stored(L"A"), L"<missing>");
    EXPECT_EQ(Stored(L"B"), L"x");
    // A key that is not there is gone already.
    EXPECT_TRUE(profile.DeleteProfileValue(L"S", L"A"));
    EXPECT_TRUE(profile.DeleteProfileValue(L"None", L"A"));
    // Within a batch the file changes when the batch ends.
    {
        Profile::Batch batch(profile);
        EXPECT_TRUE(profile.DeleteProfileValue(L"S", L"B"));
        EXPECT_EQ(Stored(L"B"), L"x");
    }
    EXPECT_EQ(Stored(L"B"), L"<missing>");

    // With neither a file nor a registry behind it, the profile has nothing to delete from, which
    // is not the same as a missing key.
    Profile none;
    EXPECT_FALSE(none.DeleteProfileValue(L"S", L"A"));
}

TEST_F(ProfileTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder in the file's place exists but cannot be read as a profile, unlike a missing file,
    // which may be created.
    const std::string dir = folder.File("dir.ini");
    ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
    Profile p;
    EXPECT_FALSE(p.UseIniFile(dir));
    // Refused by the write itself, since the failed load is already known.
    EXPECT_FALSE(p.WriteProfileInt(L"S", L"A", 1));
    struct stat info {};
    ASSERT_EQ(::stat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST(ProfileRegistryTest, RegistryProfileKeepsTypedValuesAndWholeBinaries)
{
    TempFolder folder;
    // The test does not create the folder "sub"; saving the store has to.
    const std::string file = folder.File("sub/registry.ini");
    const ByteString blob = Pattern(3000);
    {
        Profile profile;
        auto registry = std::make_unique<RegistryStore>(file);
        ASSERT_TRUE(registry->Load());
        // The profile owns the store from here on, and the local pointer is empty after the move.
        profile.UseRegistry(std::move(registry));
        EXPECT_TRUE(profile.IsRegistry());
        ProfileWriteInt(profile, L"Settings", L"Method", -2);
        ProfileWriteString(profile, L"Settings", L"Name", L"a\\b\r\nc\u00FC");
        ProfileWriteDouble(profile, L"Settings", L"Lat", 47.25);
        ProfileWriteBlob(profile, L"Settings", L"Blob", blob);
    }
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The first profile has ended, so this store sees only what was saved to the file.
    RegistryStore store(file);
    ASSERT_TRUE(store.Load());
    const std::wstring key = std::wstring(Profile::RegistryAppKey) + L"\\Settings";
    RegistryStore::Value value;
    ASSERT_TRUE(store.GetValue(key, L"Blob", value));
    EXPECT_EQ(value.type, RegistryStore::Type::Binary);
    // No numbered chunks here: the 3000 bytes are a single binary value.
    EXPECT_FALSE(store.GetValue(key, L"Blob.0", value));
    ASSERT_TRUE(store.GetValue(key, L"Method", value));
    EXPECT_EQ(value.type, RegistryStore::Type::Dword);

    Profile profile;
    auto registry = std::make_unique<RegistryStore>(file);
    ASSERT_TRUE(registry->Load());
    profile.UseRegistry(std::move(registry));
    EXPECT_EQ(ProfileGetInt(profile, L"Settings", L"Method", 0), -2);
    EXPECT_EQ(ProfileGetString(profile, L"Settings", L"Name", L""), L"a\\b\r\nc\u00FC");
    EXPECT_EQ(ProfileGetDouble(profile, L"Settings", L"Lat", 0.0), 47.25);
    // A value of another type reads as missing.
    EXPECT_EQ(ProfileGetInt(profile, L"Settings", L"Name", 7), 7);
    ByteString back;
    ASSERT_TRUE(ProfileGetBinary(profile, L"Settings", L"Blob", back));
    EXPECT_EQ(back, blob);

    // A deleted value is gone from the store's file too.
    EXPECT_TRUE(profile.DeleteProfileValue(L"Settings", L"Method"));
    EXPECT_EQ(ProfileGetInt(profile, L"Settings", L"Method", 5), 5);
    // Loaded while the profile is still alive, so the deletion must have been saved already and
    // not at the profile's end.
    RegistryStore reread(file);
    ASSERT_TRUE(reread.Load());
    EXPECT_FALSE(reread.GetValue(key, L"Method", value));
    // Only the named value may go; its neighbour in the same key stays.
    EXPECT_TRUE(reread.GetValue(key, L"Lat", value));
}

} // namespace
