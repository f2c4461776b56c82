// Pictures decoded in the picture decoder's process: the pixels that come
// back are the pictures' own, the hostile files end in a refusal or a
// picture, and a decoder that crashes, spins, runs out of memory or answers
// nonsense is reported as such while the program goes on.
#include "platform/decoderclient/DecoderAnswer.h"
#include "platform/decoderclient/GoAhead.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderprotocol/DecoderProtocol.h"

#include "support/TestSupport.h"
#include "support/platform/decoderclient/FaultyDecoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using kvtest::Ends;
using kvtest::FaultyDecoder;

void PutLittle(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP of rows given bottom first, each padded to 4 bytes, with the
// palette (blue, green, red, 0) for 8 bits a pixel.
std::string Bmp(int width, int height, int bpp, const std::string& rows, const std::string& palette = {})
{
    std::string out = "BM";
    const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size());
    PutLittle(out, offset + static_cast<std::uint32_t>(rows.size()), 4);
    PutLittle(out, 0, 4);
    PutLittle(out, offset, 4);
    PutLittle(out, 40, 4);
    PutLittle(out, static_cast<std::uint32_t>(width), 4);
    PutLittle(out, static_cast<std::uint32_t>(height), 4);
    PutLittle(out, 1, 2);
    PutLittle(out, static_cast<std::uint32_t>(bpp), 2);
    PutLittle(out, 0, 4); // no compression
    PutLittle(out, static_cast<std::uint32_t>(rows.size()), 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, 2835, 4);
    PutLittle(out, static_cast<std::uint32_t>(palette.size() / 4), 4);
    PutLittle(out, 0, 4);
    return out + palette + rows;
}

std::uint8_t Sample(int x, int y, int channel)
{
    return static_cast<std::uint8_t>(40 * x + 70 * y + 90 * channel + 7);
}

constexpr int Width = 5;
constexpr int Height = 3;

// The rows of the test picture, bottom first, at 3 or 4 bytes a pixel
// (blue, green, red and a varying alpha), each padded to 4 bytes.
std::string TrueColourRows(int bytesPerPixel)
{
    std::string rows;
    for (int y = 0; y < Height; ++y) {
        std::string row;
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                row += static_cast<char>(Sample(x, y, c));
        row.resize((row.size() + 3) / 4 * 4, '\0');
        rows += row;
    }
    return rows;
}

// A PPM of 16 bits a channel (red, green, blue, most significant byte
// first, top row first) whose high bytes are the test picture's.
std::string Ppm16()
{
    std::string out = "P6\n" + std::to_string(Width) + " " + std::to_string(Height) + "\n65535\n";
    for (int y = Height - 1; y >= 0; --y)
        for (int x = 0; x < Width; ++x)
            for (int c = 2; c >= 0; --c) {
                out += static_cast<char>(Sample(x, y, c));
                out += static_cast<char>(0x5A);
            }
    return out;
}

std::string Row(const DecodedPicture& picture, unsigned y, std::size_t bytes)
{
    return std::string(reinterpret_cast<const char*>(picture.Bits()) + std::size_t{picture.Pitch()} * y, bytes);
}

// No child of this process is left unreaped.
bool NoChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// A file in the form of /proc/meminfo.
std::string MemoryInfo(const kvtest::TempFolder& folder, const char* name, const std::string& available)
{
    return folder.Write(name, "MemTotal:       33554432 kB\nMemFree:         1048576 kB\n" + available +
                                  "Buffers:           10000 kB\n");
}

} // namespace

// Pictures of 8 bits with a palette, of 24 and 32 bits and of 16 bits a
// channel come back as the map import takes them: palette and indices as
// written, 24 bits as written, 32 bits without their alpha, 16 bits a
// channel as their high bytes.
TEST(PictureChild, PixelsComeBackAsWritten)
{
    kvtest::TempFolder folder("kv-picture");
    std::string palette;
    for (int i = 0; i < 256; ++i) {
        palette += static_cast<char>(i);
        palette += static_cast<char>(255 - i);
        palette += static_cast<char>(i * 7);
        palette += '\0';
    }
    std::string indices;
    for (int y = 0; y < Height; ++y) {
        std::string row;
        for (int x = 0; x < Width; ++x)
            row += static_cast<char>(Sample(x, y, 0));
        row.resize(8, '\0');
        indices += row;
    }
    std::string expected24 = TrueColourRows(3);
    std::string expectedFrom32;
    for (int y = 0; y < Height; ++y) {
        std::string row;
        for (int x = 0; x < Width; ++x)
            for (int c = 0; c < 3; ++c)
                row += static_cast<char>(Sample(x, y, c));
        row.resize(16, '\0');
        expectedFrom32 += row;
    }
    const struct {
        const char* name;
        std::string file;
        unsigned bpp;
        std::string rows; // bottom first, padded
    } cases[] = {
        {"palette.bmp", Bmp(Width, Height, 8, indices, palette), 8, indices},
        {"rgb24.bmp", Bmp(Width, Height, 24, TrueColourRows(3)), 24, expected24},
        {"rgba32.bmp", Bmp(Width, Height, 32, TrueColourRows(4)), 24, expectedFrom32},
        {"rgb48.ppm", Ppm16(), 24, expectedFrom32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureHeader header;
        DecodedPicture picture;
        ASSERT_EQ(PictureChild::ReadPicture(folder.Write(c.name, c.file), header, picture), DecodeResult::Ok);
        ASSERT_EQ(picture.Width(), unsigned(Width));
        ASSERT_EQ(picture.Height(), unsigned(Height));
        ASSERT_EQ(picture.Bpp(), c.bpp);
        const std::size_t rowBytes = c.rows.size() / Height;
        ASSERT_GE(picture.Pitch(), (Width * c.bpp + 7) / 8);
        for (unsigned y = 0; y < unsigned(Height); ++y) {
            const std::size_t used = (Width * c.bpp + 7) / 8;
            EXPECT_EQ(Row(picture, y, used), c.rows.substr(y * rowBytes, used)) << y;
        }
        if (c.bpp == 8) {
            ASSERT_EQ(picture.Palette().size(), 256u);
            for (std::size_t i = 0; i < 256; ++i)
                EXPECT_EQ(std::memcmp(picture.Palette()[i].data(), palette.data() + 4 * i, 3), 0) << i;
        } else {
            EXPECT_TRUE(picture.Palette().empty());
        }
        // The header alone says the same size.
        PictureHeader alone;
        ASSERT_EQ(PictureChild::ReadHeader(folder.Path(c.name), alone), DecodeResult::Ok);
        EXPECT_EQ(alone.width, unsigned(Width));
        EXPECT_EQ(alone.height, unsigned(Height));
        EXPECT_NE(alone.contentFormat, -1);
    }
    EXPECT_TRUE(NoChildLeft());
}

// Files that are no picture, or no file: said before anything is decoded.
TEST(PictureChild, NoPictureNoFile)
{
    kvtest::TempFolder folder("kv-picture");
    PictureHeader header;
    DecodedPicture picture;
    EXPECT_EQ(PictureChild::ReadPicture(folder.Write("text.txt", "no picture at all"), header, picture),
              DecodeResult::UnknownFormat);
    EXPECT_EQ(header.contentFormat, -1);
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(PictureChild::ReadHeader(folder.Path("missing.png"), header), DecodeResult::NoFile);
    EXPECT_EQ(PictureChild::ReadHeader(folder.Path(""), header), DecodeResult::NoFile);
    EXPECT_EQ(PictureChild::ReadHeader("/dev/zero", header), DecodeResult::NoFile);
    EXPECT_TRUE(NoChildLeft());
}

// The hostile pictures end in a refusal or a picture, the test process
// alive: the JPEG with EXIF after its first scan decodes without it, the
// progressive JPEGs of thousands and hundreds of scans are refused before
// the library sees them, the PPM claiming 16384² from 19 bytes is refused by
// its header, and the JNG and the XPM that take the library past its
// buffers end in the decoder's process.
TEST(PictureChild, HostilePicturesEndInTheDecoder)
{
    // A machine of 512 MiB available, which the TIFF's rows outgrow.
    kvtest::TempFolder folder("kv-picture");
    PictureChild::SetMemoryInfo(MemoryInfo(folder, "meminfo", "MemAvailable:     524288 kB\n"));
    const struct {
        const char* file;
        DecodeResult result;
        DecodeResult otherwise; // where the library's fault shows only in some builds
    } cases[] = {
        {"progressive-exif-after-first-scan.jpg", DecodeResult::Ok, DecodeResult::Ok},
        {"jng-with-exif.jng", DecodeResult::Failed, DecodeResult::Unreadable},
        {"progressive-5452-scans-1024.jpg", DecodeResult::TooMuchWork, DecodeResult::TooMuchWork},
        {"progressive-504-scans-8192.jpg", DecodeResult::TooMuchWork, DecodeResult::TooMuchWork},
        {"xpm-over-read.xpm", DecodeResult::Failed, DecodeResult::Ok},
        {"ppm-claims-16384.ppm", DecodeResult::TooLarge, DecodeResult::TooLarge},
        // A 1 × 1 picture of a hundred text chunks of 8 MB each.
        {"png-100-ztxt-chunks-of-8MB.png", DecodeResult::Ok, DecodeResult::Ok},
        // 32768² of 8 bits, 1 GiB of rows, from one 2 KB strip named 512 times.
        {"tiff-512-strips-one-deflate-strip-32768.tif", DecodeResult::NoMemory, DecodeResult::NoMemory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = kvtest::TestDataPath(std::string("data/hostile/") + c.file).string();
        PictureHeader header;
        DecodedPicture picture;
        const DecodeResult result = PictureChild::ReadPicture(path, header, picture);
        EXPECT_TRUE(result == c.result || result == c.otherwise) << static_cast<int>(result);
        EXPECT_EQ(picture.Empty(), result != DecodeResult::Ok);
        if (result == DecodeResult::Ok) {
            EXPECT_LE(std::uint64_t{picture.Width()} * picture.Height(), decoder::PixelBudget(65536));
            EXPECT_NE(picture.Bits(), nullptr);
        }
        PictureHeader alone;
        const DecodeResult headerResult = PictureChild::ReadHeader(path, alone);
        EXPECT_NE(headerResult, DecodeResult::TimedOut);
        EXPECT_NE(headerResult, DecodeResult::NoDecoder);
    }
    PictureChild::SetMemoryInfo({});
    EXPECT_TRUE(NoChildLeft());
}

// A decoder that aborts, spins, allocates without end or answers what its
// memory file does not hold is reported as failed or timed out, reaped, and
// the next picture decodes.
TEST(PictureChild, PlantedFaultsAreReportedAndTheProgramGoesOn)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    const struct {
        const char* fault;
        std::chrono::milliseconds time;
        std::uint64_t memory;
        DecodeResult result;
    } cases[] = {
        {"abort", std::chrono::milliseconds(0), 0, DecodeResult::Failed},
        // It never ends: the parent kills it at the time given.
        {"spin", std::chrono::milliseconds(300), 0, DecodeResult::TimedOut},
        // Its bound of memory ends it, not a clock: under AddressSanitizer
        // that is the sanitizer's check of the resident size, which a loaded
        // machine may take many seconds to reach.
        {"allocate", std::chrono::minutes(10), std::uint64_t{256} << 20, DecodeResult::Failed},
        {"nonsense", std::chrono::milliseconds(0), 0, DecodeResult::Failed},
        {"garbage", std::chrono::milliseconds(0), 0, DecodeResult::Failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        {
            FaultyDecoder decoder(c.fault);
            PictureChild::SetLimits(c.time, c.memory);
            PictureHeader header;
            DecodedPicture picture;
            EXPECT_EQ(PictureChild::ReadPicture(good, header, picture), c.result);
            EXPECT_TRUE(picture.Empty());
            EXPECT_EQ(PictureChild::ReadHeader(good, header), c.result);
        }
        EXPECT_TRUE(NoChildLeft());
        PictureHeader header;
        DecodedPicture picture;
        ASSERT_EQ(PictureChild::ReadPicture(good, header, picture), DecodeResult::Ok);
        EXPECT_EQ(Row(picture, 0, 15), TrueColourRows(3).substr(0, 15));
    }
    // Without a decoder to start, nothing is decoded.
    PictureChild::SetProgram(folder.Path("no-such-decoder"));
    PictureHeader header;
    EXPECT_EQ(PictureChild::ReadHeader(good, header), DecodeResult::NoDecoder);
    PictureChild::SetProgram({});
}

// A picture of many megabytes is decoded where the program maps it (in a
// build without sanitizers, straight into the memory file), also when the
// library converts it on the way: every row comes back as written.
TEST(PictureChild, LargePicturesComeBackWhole)
{
    kvtest::TempFolder folder("kv-picture");
    constexpr int Wide = 1800;
    constexpr int High = 1700;
    const auto value = [](int x, int y, int c) { return static_cast<char>((x * 7 + y * 13 + c * 101) >> 2); };
    std::string rows24;
    std::string rows32;
    for (int y = 0; y < High; ++y)
        for (int x = 0; x < Wide; ++x)
            for (int c = 0; c < 4; ++c) {
                if (c < 3)
                    rows24 += value(x, y, c);
                rows32 += value(x, y, c);
            }
    for (const auto& [name, file] : {std::pair<const char*, std::string>{"big24.bmp", Bmp(Wide, High, 24, rows24)},
                                     {"big32.bmp", Bmp(Wide, High, 32, rows32)}}) {
        SCOPED_TRACE(name);
        PictureHeader header;
        DecodedPicture picture;
        ASSERT_EQ(PictureChild::ReadPicture(folder.Write(name, file), header, picture), DecodeResult::Ok);
        ASSERT_EQ(picture.Width(), unsigned(Wide));
        ASSERT_EQ(picture.Height(), unsigned(High));
        ASSERT_EQ(picture.Bpp(), 24u);
        for (int y = 0; y < High; ++y)
            ASSERT_EQ(Row(picture, static_cast<unsigned>(y), Wide * 3), rows24.substr(std::size_t(y) * Wide * 3, Wide * 3))
                << y;
    }
}

namespace {

// A JPEG of a progressive frame of the sides given and that many scans of
// one byte of coded data each: the decoder counts them and weighs them by
// the pixels before the library sees the file.
std::string ScannedJpeg(unsigned width, unsigned height, int scans)
{
    std::string out("\xFF\xD8\xFF\xC2\x00\x0B\x08", 7);
    for (const unsigned side : {height, width}) {
        out += static_cast<char>(side >> 8);
        out += static_cast<char>(side & 0xFF);
    }
    out += std::string("\x01\x01\x11\x00", 4); // one component
    for (int i = 0; i < scans; ++i)
        out += std::string("\xFF\xDA\x00\x08\x01\x01\x00\x00\x00\x00\x2A", 11);
    return out + std::string("\xFF\xD9", 2);
}

} // namespace

// Each failure names its figures as the user reads them: the sides a
// picture claims beyond its bytes (also when the decoder refuses before it
// says its claim), the scans beyond what any picture has or beyond what its
// pixels allow (10,000² pixels may have 85 scans, not 86), the decoder
// looked for, why the system could not run it, the signal that ended it
// (and none when the program ended a decoder that answered nonsense), and
// the time it had.
TEST(PictureChild, FailuresNameTheirFigures)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    const auto hostile = [](const char* file) {
        return kvtest::TestDataPath(std::string("data/hostile/") + file).string();
    };
    const std::string missing = folder.Path("no-such-decoder");
    // Programs the system cannot run: one that needs a library the loader
    // does not find, and a script of a command that cannot be executed.
    const std::string unloadable = KV_UNLOADABLE_DECODER;
    const std::string script = folder.Write("not-executable", "#!/bin/sh\nexec /dev/null\n");
    ::chmod(script.c_str(), 0700);
    const auto Wide = [](const std::string& text) { return std::wstring(text.begin(), text.end()); };
    const std::string jpeg85 = ScannedJpeg(10000, 10000, 85);
    const std::string scans85 = folder.Write("scans85.jpg", jpeg85);
    const std::string scans86 = folder.Write("scans86.jpg", ScannedJpeg(10000, 10000, 86));
    const struct {
        const char* name;
        std::string path;
        const char* fault;       // a planted fault, or null
        std::string program;     // the decoder, when not the build's own
        std::chrono::milliseconds time;
        DecodeResult result;
        std::wstring text;
        std::uint32_t side = 0;  // the sides claimed (square), where they are known
    } cases[] = {
        {"too large", hostile("ppm-claims-16384.ppm"), nullptr, {}, std::chrono::milliseconds(0), DecodeResult::TooLarge,
         L"The picture claims 16384 × 16384 pixels, more than its 19 bytes can hold.", 16384},
        {"too many scans", hostile("progressive-504-scans-8192.jpg"), nullptr, {}, std::chrono::milliseconds(0),
         DecodeResult::TooMuchWork, L"The picture has more scans than any encoder writes.", 8192},
        {"scans its pixels allow", scans85, nullptr, {}, std::chrono::milliseconds(0), DecodeResult::TooLarge,
         L"The picture claims 10000 × 10000 pixels, more than its " + std::to_wstring(jpeg85.size()) +
             L" bytes can hold.",
         10000},
        {"too many scans for its pixels", scans86, nullptr, {}, std::chrono::milliseconds(0),
         DecodeResult::TooMuchWork, L"The picture has 86 scans, too many for its 10000 × 10000 pixels.", 10000},
        {"missing", good, nullptr, missing, std::chrono::milliseconds(0), DecodeResult::NoDecoder,
         L"The picture decoder is missing: it was looked for as " + std::wstring(missing.begin(), missing.end()) +
             L"."},
        {"unloadable", good, nullptr, unloadable, std::chrono::milliseconds(0), DecodeResult::NotRun,
         L"The picture decoder " + Wide(unloadable) +
             L" could not be run: error while loading shared libraries: libkv_test_absent_library.so: cannot open "
             L"shared object file: No such file or directory."},
        {"not executable", good, nullptr, script, std::chrono::milliseconds(0), DecodeResult::NotRun,
         L"The picture decoder " + Wide(script) + L" could not be run: 2: exec: /dev/null: Permission denied."},
        {"aborts", good, "abort", {}, std::chrono::milliseconds(0), DecodeResult::Failed,
         L"The picture decoder stopped (signal SIGABRT)."},
        {"garbage", good, "garbage", {}, std::chrono::milliseconds(0), DecodeResult::Failed,
         L"The picture decoder stopped without a valid answer."},
        {"spins", good, "spin", {}, std::chrono::milliseconds(1500), DecodeResult::TimedOut,
         L"The picture decoder took longer than 2 s."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fault != nullptr) {
            PictureChild::SetProgram(KV_DECODER_FAULTS_PROGRAM);
            ::setenv("KV_DECODER_FAULT", c.fault, 1);
        } else if (!c.program.empty()) {
            PictureChild::SetProgram(c.program);
        }
        PictureChild::SetLimits(c.time, 0);
        PictureHeader header;
        DecodedPicture picture;
        DecodeDetail detail;
        const DecodeResult result = PictureChild::ReadPicture(c.path, header, picture, &detail);
        DecodeDetail headerDetail;
        const DecodeResult headerResult = PictureChild::ReadHeader(c.path, header, &headerDetail);
        ::unsetenv("KV_DECODER_FAULT");
        PictureChild::SetProgram({});
        PictureChild::SetLimits(std::chrono::milliseconds(0), 0);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(DecodeFailureText(result, detail), c.text);
        EXPECT_EQ(headerResult, c.result);
        EXPECT_EQ(DecodeFailureText(headerResult, headerDetail), c.text);
        if (c.side != 0) {
            EXPECT_EQ(detail.claimedWidth, c.side);
            EXPECT_EQ(detail.claimedHeight, c.side);
        }
        if (c.result == DecodeResult::NoDecoder) {
            EXPECT_EQ(detail.error, ENOENT);
        }
    }
    EXPECT_TRUE(NoChildLeft());
}

// A decoder answers for its build first: one of another build, or an
// older one that names none, is refused with its name, whatever it says
// after.
TEST(PictureChild, DecodersOfAnotherBuildAreRefused)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    const std::wstring program(KV_DECODER_FAULTS_PROGRAM, KV_DECODER_FAULTS_PROGRAM + std::strlen(KV_DECODER_FAULTS_PROGRAM));
    const struct {
        const char* fault;
        std::string build;
        std::wstring text;
    } cases[] = {
        {"other-build", "Korvalinde 0.0.9, decoder protocol 1",
         L"The picture decoder " + program + L" is of another build (Korvalinde 0.0.9, decoder protocol 1)."},
        {"no-hello", "", L"The picture decoder " + program + L" is of another build, which does not name itself."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        {
            FaultyDecoder decoder(c.fault);
            PictureHeader header;
            DecodedPicture picture;
            DecodeDetail detail;
            EXPECT_EQ(PictureChild::ReadPicture(good, header, picture, &detail), DecodeResult::WrongDecoder);
            EXPECT_TRUE(picture.Empty());
            EXPECT_EQ(detail.decoderBuild, c.build);
            EXPECT_EQ(DecodeFailureText(DecodeResult::WrongDecoder, detail), c.text);
            DecodeDetail headerDetail;
            EXPECT_EQ(PictureChild::ReadHeader(good, header, &headerDetail), DecodeResult::WrongDecoder);
            EXPECT_EQ(headerDetail.decoderBuild, c.build);
        }
        EXPECT_TRUE(NoChildLeft());
    }
    // The test build of the decoder is of this build.
    FaultyDecoder decoder("library");
    PictureHeader header;
    EXPECT_EQ(PictureChild::ReadHeader(good, header), DecodeResult::Ok);
}

// What a decoder leaves behind ends with it: a process in its group that
// holds the pipe neither keeps the read waiting nor runs on, when the
// decoder answers and ends, when it runs out of time and when the read is
// cancelled.
TEST(PictureChild, WhatTheDecoderLeavesEndsWithIt)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    enum class End { ByItself, TimeOut, Cancel };
    const struct {
        const char* fault;
        End end;
        std::size_t noted; // processes noted: the one left behind, and the spinning decoder
        DecodeResult result;
    } cases[] = {
        {"linger", End::ByItself, 1, DecodeResult::Ok},
        {"linger,spin", End::TimeOut, 2, DecodeResult::TimedOut},
        {"linger,spin", End::Cancel, 2, DecodeResult::Cancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        FaultyDecoder decoder(c.fault, &folder);
        // A time the decoder never reaches unless it is to run out of it.
        PictureChild::SetLimits(c.end == End::TimeOut ? std::chrono::milliseconds(5000)
                                                      : std::chrono::milliseconds(600000),
                                0);
        DecodeCancel cancel;
        PictureHeader header;
        DecodedPicture picture;
        DecodeResult result = DecodeResult::Failed;
        std::thread reader([&] { result = PictureChild::ReadPicture(good, header, picture, nullptr, &cancel); });
        if (c.end == End::Cancel) {
            // Once the decoder spins, with what it left behind.
            while (decoder.Noted().size() < c.noted)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            cancel.Cancel();
        }
        reader.join();
        EXPECT_EQ(result, c.result);
        if (result == DecodeResult::Ok) {
            EXPECT_EQ(Row(picture, 0, 15), TrueColourRows(3).substr(0, 15));
        }
        const std::vector<pid_t> noted = decoder.Noted();
        ASSERT_EQ(noted.size(), c.noted);
        for (const pid_t id : noted)
            EXPECT_TRUE(Ends(id)) << id;
        EXPECT_TRUE(NoChildLeft());
    }
}

// The memory file the rows go to is the program's to size: it comes with
// the go-ahead, of the rows the claim let the program approve (and room for
// the library's head of a bitmap), and sealed against shrinking and growing
// before the decoder sees it. A decoder that shrinks it, or grows it, as it
// comes is refused, and the rows it then writes are read back whole, as the
// map import and a window take them.
TEST(PictureChild, TheMemoryFileComesSizedAndSealed)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    FaultyDecoder decoder("shrink-now", &folder);
    // A BMP's rows of 24 bits, weighed for a window at 32 (they may have
    // alpha).
    const std::uint64_t pictureFile = decoder::MemoryFileBytes(std::uint64_t{decoder::Pitch(Width, 24)} * Height);
    const std::uint64_t imageFile = decoder::MemoryFileBytes(std::uint64_t{decoder::Pitch(Width, 32)} * Height);
    PictureHeader header;
    DecodedPicture picture;
    ASSERT_EQ(PictureChild::ReadPicture(good, header, picture), DecodeResult::Ok);
    for (unsigned y = 0; y < unsigned(Height); ++y)
        EXPECT_EQ(Row(picture, y, 15), TrueColourRows(3).substr(y * 16, 15));
    ASSERT_EQ(PictureChild::ReadImage(good, ImageBounds{}, header, picture), DecodeResult::Ok);
    EXPECT_EQ(picture.Width(), unsigned(Width));
    std::ifstream noted(folder.Path("noted"));
    std::string said((std::istreambuf_iterator<char>(noted)), std::istreambuf_iterator<char>());
    EXPECT_EQ(said, "0\n0\n" + std::to_string(pictureFile) + "\n0\n0\n" + std::to_string(imageFile) + "\n");
    EXPECT_TRUE(NoChildLeft());
}

// A decoder a picture took over that grows the memory file by 2 GiB, every
// way a file grows, as its library first runs (before the file is there:
// it grows whatever it holds) and again once the file comes, with the whole
// sandbox and with the filter alone, in both modes that hand rows over:
// nothing grows, the file holds no more than the program approved, and the
// picture is decoded within it.
TEST(PictureChild, ATakenOverDecoderCannotGrowTheMemoryFile)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    for (const char* faults : {"grow-memory,memory-figures", "grow-memory,memory-figures,no-landlock"}) {
        for (const bool image : {false, true}) {
            SCOPED_TRACE(std::string(faults) + (image ? ", image" : ", picture"));
            FaultyDecoder decoder(faults, &folder);
            PictureHeader header;
            DecodedPicture picture;
            DecodeDetail detail;
            const DecodeResult result = image
                                            ? PictureChild::ReadImage(good, ImageBounds{}, header, picture, &detail)
                                            : PictureChild::ReadPicture(good, header, picture, &detail);
            ASSERT_EQ(result, DecodeResult::Ok) << DecodeFailureText(result, detail);
            EXPECT_EQ(picture.Width(), unsigned(Width));
            EXPECT_EQ(picture.Height(), unsigned(Height));
            const std::uint64_t approved =
                decoder::MemoryFileBytes(std::uint64_t{decoder::Pitch(Width, image ? 32 : 24)} * Height);
            std::ifstream noted(folder.Path("noted"));
            std::string word;
            std::uint64_t size = 0;
            std::uint64_t blocks = 0;
            ASSERT_TRUE(noted >> word >> size >> word >> blocks);
            EXPECT_EQ(size, approved);
            EXPECT_LE(blocks, approved);
            // Nothing else was noted: no growth took.
            EXPECT_FALSE(noted >> word) << word;
            // What the program holds of the picture is its rows.
            EXPECT_LE(picture.Pitch() * picture.Height(), approved);
        }
    }
    EXPECT_TRUE(NoChildLeft());
}

// A decoder that claims a single pixel and answers the picture's rows: the
// program takes no rows larger than the claim it weighed.
TEST(PictureChild, RowsLargerThanTheClaimAreRefused)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    FaultyDecoder decoder("claim-small");
    PictureHeader header;
    DecodedPicture picture;
    EXPECT_EQ(PictureChild::ReadPicture(good, header, picture), DecodeResult::Failed);
    EXPECT_TRUE(picture.Empty());
    EXPECT_EQ(PictureChild::ReadImage(good, ImageBounds{}, header, picture), DecodeResult::Failed);
    EXPECT_TRUE(picture.Empty());
    EXPECT_TRUE(NoChildLeft());
}

// A decoder never outlives the program: killed while its decoder waits
// inside a library (asleep, its processor clock still), the program takes
// the decoder with it, although nothing is left to end it.
TEST(PictureChild, ADecoderEndsWithTheProgram)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    FaultyDecoder decoder("sleep", &folder);
    PictureChild::SetLimits(std::chrono::milliseconds(600000), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        PictureHeader header;
        DecodedPicture picture;
        PictureChild::ReadPicture(good, header, picture);
        ::_exit(0);
    }
    // Once the decoder sleeps.
    while (decoder.Noted().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const pid_t sleeping = decoder.Noted().front();
    const int watched = static_cast<int>(::syscall(SYS_pidfd_open, sleeping, 0));
    ASSERT_GE(watched, 0);
    ASSERT_EQ(::kill(program, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(program, &status, 0), program);
    // Its end makes its descriptor readable; a decoder that lived on would
    // sleep for an hour.
    pollfd ended{watched, POLLIN, 0};
    EXPECT_EQ(::poll(&ended, 1, 60000), 1);
    ::close(watched);
    ::kill(sleeping, SIGKILL);
    EXPECT_TRUE(NoChildLeft());
}

// A program started with its standard input closed, or all three standard
// descriptors, opens pictures: the descriptors it hands the decoder are
// none of those it hands them on as.
TEST(PictureChild, PicturesOpenWithTheStandardDescriptorsClosed)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    for (const int closed : {1, 3}) {
        SCOPED_TRACE(closed);
        int saved[3] = {-1, -1, -1};
        for (int fd = 0; fd < closed; ++fd) {
            saved[fd] = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
            ::close(fd);
        }
        PictureHeader header;
        DecodedPicture picture;
        const DecodeResult result = PictureChild::ReadPicture(good, header, picture);
        PictureHeader alone;
        const DecodeResult headerResult = PictureChild::ReadHeader(good, alone);
        for (int fd = 0; fd < closed; ++fd) {
            if (saved[fd] >= 0) {
                ::dup2(saved[fd], fd);
                ::close(saved[fd]);
            }
        }
        ASSERT_EQ(result, DecodeResult::Ok);
        for (unsigned y = 0; y < unsigned(Height); ++y)
            EXPECT_EQ(Row(picture, y, 15), TrueColourRows(3).substr(y * 16, 15));
        EXPECT_EQ(headerResult, DecodeResult::Ok);
        EXPECT_EQ(alone.width, unsigned(Width));
    }
    EXPECT_TRUE(NoChildLeft());
}

// The decoder is never taken from the current folder, also when one lies
// there: a name without its folder is a missing decoder, and the one looked
// for by default lies beside the running program.
TEST(PictureChild, TheDecoderIsNeverTakenFromTheCurrentFolder)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    const std::string real = PictureChild::Program();
    ASSERT_EQ(::symlink(real.c_str(), folder.Path("korvalinde-decoder").c_str()), 0);
    char here[PATH_MAX];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.Path().c_str()), 0);
    const std::string named = std::getenv("KV_PICTURE_DECODER") != nullptr ? std::getenv("KV_PICTURE_DECODER") : "";
    for (const char* program : {"korvalinde-decoder", "./korvalinde-decoder"}) {
        SCOPED_TRACE(program);
        PictureChild::SetProgram(program);
        PictureHeader header;
        DecodeDetail detail;
        EXPECT_EQ(PictureChild::ReadHeader(good, header, &detail), DecodeResult::NoDecoder);
        EXPECT_EQ(detail.error, ENOENT);
        EXPECT_EQ(DecodeFailureText(DecodeResult::NoDecoder, detail),
                  L"The picture decoder is missing: it is looked for in the program's folder, which the system "
                  L"does not tell (/proc/self/exe).");
    }
    // By default: beside this test program, where there is none.
    PictureChild::SetProgram({});
    ::unsetenv("KV_PICTURE_DECODER");
    PictureHeader header;
    DecodeDetail detail;
    const DecodeResult result = PictureChild::ReadHeader(good, header, &detail);
    if (!named.empty())
        ::setenv("KV_PICTURE_DECODER", named.c_str(), 1);
    EXPECT_EQ(::chdir(here), 0);
    EXPECT_EQ(result, DecodeResult::NoDecoder);
    EXPECT_NE(detail.program, folder.Path("korvalinde-decoder"));
    EXPECT_EQ(detail.program.front(), '/');
    EXPECT_EQ(detail.program.substr(detail.program.rfind('/')), "/korvalinde-decoder");
    EXPECT_TRUE(NoChildLeft());
}

// What the decoder writes to its standard error (the library's warnings on
// every hostile picture, or a megabyte of anything) reaches nothing of the
// program.
TEST(PictureChild, TheDecodersStandardErrorReachesNothing)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    const std::string caught = folder.Path("stderr");
    const int into = ::open(caught.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(into, 0);
    const int saved = ::fcntl(2, F_DUPFD_CLOEXEC, 10);
    ::dup2(into, 2);
    DecodeResult result = DecodeResult::Failed;
    {
        FaultyDecoder decoder("chatter");
        PictureHeader header;
        DecodedPicture picture;
        result = PictureChild::ReadPicture(good, header, picture);
    }
    ::dup2(saved, 2);
    ::close(saved);
    ::close(into);
    EXPECT_EQ(result, DecodeResult::Ok);
    struct stat info {};
    ASSERT_EQ(::stat(caught.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 0);
}

// A decoder that never says the picture's size has a short time, whatever
// the file's size would allow: not the minutes of the pixels a file of
// 200 KB may hold.
TEST(PictureChild, ADecoderThatNeverTellsTheSizeHasAShortTime)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string large = folder.Write("large.bmp", Bmp(256, 256, 24, std::string(256 * 256 * 3, '\x5A')));
    FaultyDecoder decoder("spin");
    PictureHeader header;
    DecodedPicture picture;
    DecodeDetail detail;
    EXPECT_EQ(PictureChild::ReadPicture(large, header, picture, &detail), DecodeResult::TimedOut);
    EXPECT_EQ(detail.allowed, decoder::HeaderTimeAllowance);
    EXPECT_EQ(DecodeFailureText(DecodeResult::TimedOut, detail), L"The picture decoder took longer than 10 s.");
    EXPECT_TRUE(NoChildLeft());
}

// Rows the machine cannot hold are not decoded: the claim is weighed
// against the memory available, and the refusal gives both, also when the
// decoder went on without waiting for its go-ahead. A header needs no rows,
// and a machine that does not tell its memory is not refused.
TEST(PictureChild, RowsTheMachineCannotHoldAreNotDecoded)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    // A header of 1000 × 1000 at 24 bits, 3,000,000 bytes of rows, without them.
    const std::string claims = folder.Write("claims.bmp", Bmp(1000, 1000, 24, ""));
    const std::string tiff = kvtest::TestDataPath("data/hostile/tiff-512-strips-one-deflate-strip-32768.tif").string();
    const std::string small = MemoryInfo(folder, "small", "MemAvailable:       1024 kB\n");
    const std::string half = MemoryInfo(folder, "half", "MemAvailable:     524288 kB\n");
    const std::string silent = MemoryInfo(folder, "silent", "");
    const struct {
        std::string info;
        std::string path;
        const char* fault; // a planted fault, or null
        DecodeResult result;
        std::uint64_t needed;
        std::uint64_t available;
        std::wstring text;
    } cases[] = {
        {small, claims, nullptr, DecodeResult::NoMemory, 3000000, 1 << 20, L"The picture needs 3 MB and 1 MB are free."},
        {small, claims, "no-go-ahead", DecodeResult::NoMemory, 3000000, 1 << 20,
         L"The picture needs 3 MB and 1 MB are free."},
        {half, tiff, nullptr, DecodeResult::NoMemory, std::uint64_t{1} << 30, std::uint64_t{1} << 29,
         L"The picture needs 1024 MB and 512 MB are free."},
        {small, good, nullptr, DecodeResult::Ok, 0, 0, L""},
        {silent, good, nullptr, DecodeResult::Ok, 0, 0, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.fault != nullptr ? std::string(", ") + c.fault : std::string()));
        std::optional<FaultyDecoder> decoder;
        if (c.fault != nullptr)
            decoder.emplace(c.fault);
        PictureChild::SetMemoryInfo(c.info);
        PictureHeader header;
        DecodedPicture picture;
        DecodeDetail detail;
        const DecodeResult result = PictureChild::ReadPicture(c.path, header, picture, &detail);
        PictureHeader alone;
        const DecodeResult headerResult = PictureChild::ReadHeader(c.path, alone);
        PictureChild::SetMemoryInfo({});
        decoder.reset();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(detail.neededBytes, c.needed);
        EXPECT_EQ(detail.availableBytes, c.available);
        EXPECT_EQ(DecodeFailureText(result, detail), c.text);
        EXPECT_EQ(headerResult, DecodeResult::Ok);
        EXPECT_NE(alone.width, 0u);
    }
    EXPECT_TRUE(NoChildLeft());
}

// The decoder started by hand as the program starts it: after its claim it
// decodes nothing until the go-ahead comes, which brings the memory file.
// Without one (the program gone before it sent it) it ends, with nothing
// said after its claim; with it, the same start gives the picture in the
// file.
TEST(PictureChild, NoRowIsDecodedBeforeTheGoAhead)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string bmp = Bmp(Width, Height, 24, TrueColourRows(3));
    const std::string good = folder.Write("good.bmp", bmp);
    std::string program = PictureChild::Program();
    std::string request = "picture";
    std::string name = "good.bmp";
    std::string memoryLimit = "0";
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given);
        const int file = ::open(good.c_str(), O_RDONLY | O_CLOEXEC);
        int answer[2];
        int go[2];
        ASSERT_GE(file, 0);
        ASSERT_EQ(::pipe2(answer, O_CLOEXEC), 0);
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, go), 0);
        // Without a go-ahead, the end of the program's side.
        if (!given)
            ::close(go[0]);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, file, 0);
        ::posix_spawn_file_actions_adddup2(&actions, answer[1], 1);
        ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, go[1], 4);
        char* arguments[] = {program.data(), request.data(), name.data(), memoryLimit.data(), nullptr};
        pid_t pid = -1;
        const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(file);
        ::close(answer[1]);
        ::close(go[1]);
        ASSERT_EQ(spawned, 0);
        // All it says, up to its end (a decoder that waits on is killed);
        // the go-ahead once it claimed, with a memory file of the rows
        // claimed, sealed as the program seals it.
        DecoderAnswer parsed(decoder::PixelBudget(bmp.size()), bmp.size());
        int memory = -1;
        for (;;) {
            pollfd watched{answer[0], POLLIN, 0};
            if (::poll(&watched, 1, 60000) != 1) {
                ::kill(pid, SIGKILL);
                ADD_FAILURE() << "the decoder never ended";
                break;
            }
            std::uint8_t buffer[4096];
            const ssize_t got = ::read(answer[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            parsed.Take(buffer, static_cast<std::size_t>(got));
            if (given && memory < 0 && parsed.Claimed()) {
                memory = go_ahead::MakeRowsFile(parsed.ClaimedRowBytes());
                ASSERT_GE(memory, 0);
                ASSERT_TRUE(go_ahead::Send(go[0], memory));
            }
        }
        ::close(answer[0]);
        if (given)
            ::close(go[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(parsed.Claimed());
        EXPECT_EQ(parsed.Claim().width, unsigned(Width));
        EXPECT_EQ(parsed.Claim().height, unsigned(Height));
        ASSERT_TRUE(WIFEXITED(status));
        if (given) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            ASSERT_TRUE(parsed.Complete());
            ASSERT_EQ(static_cast<decoder::RecordKind>(parsed.Last().kind), decoder::RecordKind::Picture);
            MappedRows rows;
            ASSERT_TRUE(MapDecodedRows(memory, parsed.Last(), rows));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(rows.bits), 15), TrueColourRows(3).substr(0, 15));
            ::munmap(rows.mapping, rows.length);
            ::close(memory);
        } else {
            EXPECT_NE(WEXITSTATUS(status), 0);
            EXPECT_EQ(parsed.GetState(), DecoderAnswer::State::Reading);
        }
    }
}

// A PNG's text chunks are never inflated, by the plain reader or by the
// library: the picture of a hundred chunks of 8 MB each decodes within
// memory for its single pixel.
TEST(PictureChild, TextChunksAreNeverInflated)
{
    const std::string path = kvtest::TestDataPath("data/hostile/png-100-ztxt-chunks-of-8MB.png").string();
    for (const char* readers : {"plain", "library"}) {
        SCOPED_TRACE(readers);
        FaultyDecoder decoder(readers);
        PictureChild::SetLimits(std::chrono::milliseconds(0), std::uint64_t{256} << 20);
        PictureHeader header;
        DecodedPicture picture;
        ASSERT_EQ(PictureChild::ReadPicture(path, header, picture), DecodeResult::Ok);
        EXPECT_EQ(picture.Width(), 1u);
        EXPECT_EQ(picture.Height(), 1u);
        EXPECT_EQ(picture.Bpp(), 8u);
        EXPECT_EQ(picture.Bits()[0], 0);
    }
}

// A format that tells its size only by decoding (XBM) is decoded within the
// bounds of its bytes.
TEST(PictureChild, PicturesWithoutAHeaderOfTheirSizeDecode)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string xbm = folder.Write(
        "mark.xbm", "#define mark_width 8\n#define mark_height 2\nstatic unsigned char mark_bits[] = {\n"
                    "   0x01, 0x80};\n");
    PictureHeader header;
    DecodedPicture picture;
    ASSERT_EQ(PictureChild::ReadPicture(xbm, header, picture), DecodeResult::Ok);
    EXPECT_EQ(picture.Width(), 8u);
    EXPECT_EQ(picture.Height(), 2u);
    PictureHeader alone;
    EXPECT_EQ(PictureChild::ReadHeader(xbm, alone), DecodeResult::Ok);
    EXPECT_EQ(alone.height, 2u);
}

namespace {

// A PNG chunk with its checksum.
std::string PngChunk(const char* type, const std::string& body)
{
    std::string chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += static_cast<char>((body.size() >> shift) & 0xFF);
    const std::string typed = type + body;
    const auto sum = static_cast<std::uint32_t>(
        ::crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size())));
    chunk += typed;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += static_cast<char>((sum >> shift) & 0xFF);
    return chunk;
}

} // namespace

// Metadata that pads a file buys it no pixels: a PNG of a few bytes of
// picture that claims 16384² is refused with its claim, however many text
// chunks pad it, and the refusal names the bytes left without them.
TEST(PictureChild, MetadataBuysNoPixels)
{
    kvtest::TempFolder folder("kv-picture");
    std::string header;
    for (const std::uint32_t value : {16384u, 16384u})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += static_cast<char>((value >> shift) & 0xFF);
    header += std::string("\x08\x00\x00\x00\x00", 5); // 8-bit grey
    // What the pixels need: the signature and the header before the text
    // chunks, the data and the end after them.
    const std::string front = std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header);
    const std::string back =
        PngChunk("IDAT", std::string("\x78\x9C\x63\x00\x00\x00\x01\x00\x01", 9)) + PngChunk("IEND", "");
    std::string file = front;
    for (int i = 0; i < 40; ++i)
        file += PngChunk("tEXt", "Comment" + std::string(1, '\0') + std::string(8000, 'p'));
    file += back;
    const std::string path = folder.Write("padded.png", file);
    const std::wstring text = L"The picture claims 16384 × 16384 pixels, more than its " +
                              std::to_wstring(front.size() + back.size()) + L" bytes without metadata can hold.";
    PictureHeader header0;
    DecodedPicture picture;
    DecodeDetail detail;
    EXPECT_EQ(PictureChild::ReadPicture(path, header0, picture, &detail), DecodeResult::TooLarge);
    EXPECT_EQ(detail.claimedWidth, 16384u);
    EXPECT_EQ(detail.claimedHeight, 16384u);
    EXPECT_EQ(detail.fileBytes, file.size());
    EXPECT_EQ(DecodeFailureText(DecodeResult::TooLarge, detail), text);
    DecodeDetail headerDetail;
    EXPECT_EQ(PictureChild::ReadHeader(path, header0, &headerDetail), DecodeResult::TooLarge);
    EXPECT_EQ(DecodeFailureText(DecodeResult::TooLarge, headerDetail), text);
}

// The decoder is started without the variables of this program's
// environment that make its libraries bind threads to processors or read
// files of the system (OpenMP's and OpenJPEG's), and with this program
// named as its parent; the others reach it as they are.
TEST(PictureChild, TheDecoderIsStartedWithoutTheLibrariesVariables)
{
    kvtest::TempFolder folder("kv-picture");
    const std::string good = folder.Write("good.bmp", Bmp(Width, Height, 24, TrueColourRows(3)));
    const std::string seen = folder.Path("environment");
    const std::string decoder = folder.Write("decoder", "#!/bin/sh\nenv > '" + seen + "'\nexec '" +
                                                             PictureChild::Program() + "' \"$@\"\n");
    ::chmod(decoder.c_str(), 0700);
    const struct {
        const char* name;
        const char* value;
        bool reaches;
    } variables[] = {
        {"OMP_PROC_BIND", "true", false},     {"OMP_NUM_THREADS", "32", false},
        {"GOMP_CPU_AFFINITY", "0-3", false},  {"OPJ_NUM_THREADS", "4", false},
        {"KV_DECODER_PARENT", "1", false},    {"KV_SOME_SETTING", "kept", true},
        {"OPJ_NUM_THREADSX", "kept", true},
    };
    for (const auto& variable : variables)
        ::setenv(variable.name, variable.value, 1);
    PictureChild::SetProgram(decoder);
    PictureHeader header;
    DecodedPicture picture;
    const DecodeResult result = PictureChild::ReadPicture(good, header, picture);
    PictureChild::SetProgram({});
    for (const auto& variable : variables)
        ::unsetenv(variable.name);
    ASSERT_EQ(result, DecodeResult::Ok);
    std::ifstream in(seen);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    for (const auto& variable : variables) {
        const std::string line = std::string(variable.name) + "=" + variable.value;
        EXPECT_EQ(std::find(lines.begin(), lines.end(), line) != lines.end(), variable.reaches) << line;
    }
    EXPECT_NE(std::find(lines.begin(), lines.end(), "KV_DECODER_PARENT=" + std::to_string(::getpid())), lines.end());
    EXPECT_TRUE(NoChildLeft());
}
