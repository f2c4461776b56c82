/*
 * Tests an input stream over a regular file: what it refuses to open, how it reads and seeks, and
 * which length it keeps. The fixture writes files of repeatable bytes into a temporary folder and
 * returns those bytes for comparison. The longest test drives the stream and a string stream over
 * the same bytes through one random sequence of calls, and compares results and state bits after
 * each step. The last test changes files while they are open.
 */
#include "platform/files/RegularFileStream.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RegularFileStreamTest : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_.Path(name); }

    // A file of that many bytes that differ from their neighbours.
    std::string Write(const std::string& name, std::size_t size)
    {
        std::string bytes(size, '\0');
        std::uint32_t seed = 7;
        for (char& c : bytes) {
            // The top byte of a linear congruential generator is used, since its low bits repeat
            // after short periods. The seed is fixed, so a given size yields the same bytes each
            // time.
            seed = seed * 1103515245u + 12345u;
            c = static_cast<char>(seed >> 24);
        }
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a test opens it.
        std::ofstream(Path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
        return bytes;
    }

    kvtest::TempFolder folder_{"kv-filestream"};
};

} // namespace

// What the file reader refuses is refused here too, and the stream is then bad.
TEST_F(RegularFileStreamTest, RefusesWhatTheFileReaderRefuses)
{
    Write("ten", 10);
    ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
    const struct {
        std::string path;
        std::uint64_t limit;
        RegularFileRead result;
    } cases[] = {
        {Path("ten"), 10, RegularFileRead::Ok},        {Path("ten"), 9, RegularFileRead::TooLarge},
        {Path("missing"), 10, RegularFileRead::Missing}, {Path("pipe"), 10, RegularFileRead::NotRegular},
        {"/dev/zero", 10, RegularFileRead::NotRegular}, {folder_.Path(), 10, RegularFileRead::NotRegular},
    };
    for (const auto& c : cases) {
        RegularFileStream in;
        EXPECT_EQ(in.Open(c.path, c.limit), c.result) << c.path;
        EXPECT_EQ(in.good(), c.result == RegularFileRead::Ok) << c.path;
        EXPECT_EQ(in.GetSize(), c.result == RegularFileRead::Ok ? 10u : 0u) << c.path;
    }
    // A stream that was never opened is bad from the start, and reading from it fails.
    RegularFileStream never;
    EXPECT_TRUE(never.bad());
    char c = 0;
    EXPECT_FALSE(never.read(&c, 1));
}

// Reads of every size (through the stream's own area and past it), single
// characters and seeks from every side give what a stream over the same
// bytes in memory gives, in the same states.
TEST_F(RegularFileStreamTest, ReadsAndSeeksAsAStreamInMemory)
{
    const std::size_t size = 300000;
    const std::string bytes = Write("file", size);
    RegularFileStream file;
    ASSERT_EQ(file.Open(Path("file"), size), RegularFileRead::Ok);
    std::istringstream memory(bytes, std::ios::binary);

    std::uint32_t seed = 99;
    auto next = [&seed](std::uint32_t below) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % below;
    };
    // The sizes include 16384 with its neighbours on both sides, and 400000, which exceeds the
    // file's 300000 bytes and so forces a short read with eofbit and failbit set.
    const std::size_t pieces[] = {0, 1, 7, 4095, 16383, 16384, 16385, 65536, 100000, 400000};
    std::string a(400000, '\0');
    std::string b(400000, '\0');
    for (int step = 0; step < 3000; ++step) {
        SCOPED_TRACE(step);
        switch (next(5)) {
        case 0:
        case 1: {
            const std::size_t n = pieces[next(10)];
            file.read(a.data(), static_cast<std::streamsize>(n));
            memory.read(b.data(), static_cast<std::streamsize>(n));
            ASSERT_EQ(file.gcount(), memory.gcount());
            // Only the first gcount bytes are compared, as the rest of both buffers is left from
            // earlier steps.
            ASSERT_EQ(a.compare(0, static_cast<std::size_t>(file.gcount()), b, 0, static_cast<std::size_t>(memory.gcount())), 0);
            break;
        }
        case 2:
            ASSERT_EQ(file.get(), memory.get());
            break;
        case 3: {
            const std::ios_base::seekdir dirs[] = {std::ios_base::beg, std::ios_base::cur, std::ios_base::end};
            const std::ios_base::seekdir dir = dirs[next(3)];
            // Offsets run from -300010 to 300009, so from each of the three bases some seeks fall
            // outside the file and both streams must treat them alike.
            const auto offset = static_cast<std::streamoff>(next(2 * size + 20)) - static_cast<std::streamoff>(size + 10);
            // An earlier short read leaves failbit set, and seekg does nothing while it is;
            // without clearing, the streams would stay stuck and the remaining steps would test
            // nothing.
            file.clear();
            memory.clear();
            file.seekg(offset, dir);
            memory.seekg(offset, dir);
            break;
        }
        default:
            // After a failed read or seek both sides give -1 here, so the step also covers streams
            // in a failed state.
            ASSERT_EQ(static_cast<std::streamoff>(file.tellg()), static_cast<std::streamoff>(memory.tellg()));
            break;
        }
        ASSERT_EQ(file.rdstate(), memory.rdstate());
    }
    EXPECT_FALSE(file.ReadFailed());
}

// The stream is as long as the file was at opening: what is added later is
// not read, and a file cut meanwhile ends early without a read failure.
TEST_F(RegularFileStreamTest, LengthIsTheFilesAtOpening)
{
    const std::string bytes = Write("grows", 100000);
    RegularFileStream grows;
    // The limit of 200000 would admit the 150000 bytes the file grows to, so the 100000 read below
    // can only come from the length taken at opening.
    ASSERT_EQ(grows.Open(Path("grows"), 200000), RegularFileRead::Ok);
    std::ofstream(Path("grows"), std::ios::binary | std::ios::app) << std::string(50000, 'x');
    std::string read(200000, '\0');
    grows.read(read.data(), 200000);
    EXPECT_EQ(grows.gcount(), 100000);
    EXPECT_EQ(read.substr(0, 100000), bytes);
    // The short read set failbit, with which tellg would return -1.
    grows.clear();
    EXPECT_EQ(static_cast<std::streamoff>(grows.seekg(0, std::ios::end).tellg()), 100000);

    Write("cut", 100000);
    RegularFileStream cut;
    ASSERT_EQ(cut.Open(Path("cut"), 100000), RegularFileRead::Ok);
    std::filesystem::resize_file(Path("cut"), 30000);
    cut.read(read.data(), 100000);
    EXPECT_EQ(cut.gcount(), 30000);
    EXPECT_TRUE(cut.eof());
    EXPECT_FALSE(cut.ReadFailed());
    // The size stays the one from opening, although only 30000 bytes could be read.
    EXPECT_EQ(cut.GetSize(), 100000u);
}
