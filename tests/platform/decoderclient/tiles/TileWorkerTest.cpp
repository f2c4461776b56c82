// Web-map tiles decoded by the picture decoder's tile worker: the pixels
// that come back are the tiles' own, the worker lives on from tile to tile,
// and a tile that breaks the worker's bounds, ends it or makes it answer
// nonsense costs that tile only: it is refused with its cause and the next
// one goes to a fresh worker.
#include "platform/core/SanitizerBuild.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderclient/TileWorker.h"
#include "platform/decoderprotocol/DecoderProtocol.h"
#include "platform/memory/ProcessStatus.h"

#include "support/services/PictureChunks.h"
#include "support/services/TilePictures.h"
#include "support/TestSupport.h"
#include "support/platform/decoderclient/FaultyDecoder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using kvtest::Ends;
using kvtest::FaultyDecoder;

using tilepictures::Content;

// The processor time given to a worker whose tiles are to end in their
// picture or their cause, whatever the machine's speed and its host's load
// (the worker's bounds are tested where a tile breaks them).
constexpr std::chrono::milliseconds Untimed = std::chrono::minutes(1);

struct Tile {
    bool decoded = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;
    TileRefusal refusal;
};

Tile Decode(TileWorker& worker, const std::string& body, const std::function<bool()>& stop = {})
{
    Tile tile;
    tile.decoded = worker.Decode(reinterpret_cast<const std::uint8_t*>(body.data()), body.size(), tile.width,
                                 tile.height, tile.pixels, tile.refusal, stop);
    return tile;
}

// A 24-bit BMP of 5 × 3 whose pixels are known, and those pixels as a tile
// holds them (0xAARRGGBB, rows from the top).
std::string KnownBmp(std::vector<std::uint32_t>& pixels)
{
    constexpr int Width = 5;
    constexpr int Height = 3;
    std::string rows;
    pixels.assign(Width * Height, 0);
    for (int y = 0; y < Height; ++y) { // from the bottom
        std::string row;
        for (int x = 0; x < Width; ++x) {
            const auto blue = static_cast<std::uint8_t>(40 * x + 7);
            const auto green = static_cast<std::uint8_t>(70 * y + 3);
            const auto red = static_cast<std::uint8_t>(13 * x + 29 * y);
            row += {static_cast<char>(blue), static_cast<char>(green), static_cast<char>(red)};
            pixels[static_cast<std::size_t>(Height - 1 - y) * Width + x] =
                0xFF000000u | (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | blue;
        }
        row.resize(16, '\0');
        rows += row;
    }
    std::string bmp = "BM";
    kvtest::Little32(bmp, static_cast<std::uint32_t>(54 + rows.size()));
    kvtest::Little32(bmp, 0);
    kvtest::Little32(bmp, 54);
    kvtest::Little32(bmp, 40);
    kvtest::Little32(bmp, Width);
    kvtest::Little32(bmp, Height);
    kvtest::Little16(bmp, 1);
    kvtest::Little16(bmp, 24);
    for (int i = 0; i < 6; ++i)
        kvtest::Little32(bmp, 0);
    return bmp + rows;
}

// A good tile of 16 × 8 that carries a fault for the worker of the decoder
// with planted faults to play ("kv-fault:NAME;" in a text chunk, which the
// decode drops).
std::string FaultTile(const std::string& fault)
{
    return tilepictures::WithPngChunks(tilepictures::Png({16, 8, 2, 8}),
                                       kvtest::PngChunk("tEXt", std::string("Comment\0kv-fault:", 17) + fault + ";"));
}

// No child of this process is left unreaped.
bool NoChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// How often a process went to sleep of itself (voluntary_ctxt_switches in
// its status); -1 when that cannot be read.
long long SleepsOf(int process)
{
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    const std::string name = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, name.size(), name) == 0)
            return std::stoll(line.substr(name.size()));
    }
    return -1;
}

} // namespace

// Tiles of every format come back with their own pixels, from one worker
// that serves them all; a tile of no format tile servers send is refused
// without one.
TEST(TileWorker, TilesOfEveryFormatComeFromOneWorker)
{
    TileWorker worker(Untimed);
    const Tile page = Decode(worker, "<html>Not Found</html>");
    EXPECT_FALSE(page.decoded);
    EXPECT_EQ(page.refusal.problem, TileProblem::NotAPicture);
    EXPECT_EQ(worker.Process(), -1);

    std::vector<std::uint32_t> expected;
    const Tile known = Decode(worker, KnownBmp(expected));
    ASSERT_TRUE(known.decoded) << static_cast<int>(known.refusal.problem);
    EXPECT_EQ(known.width, 5u);
    EXPECT_EQ(known.height, 3u);
    EXPECT_EQ(known.pixels, expected);
    const int process = worker.Process();
    ASSERT_GT(process, 0);

    const struct {
        const char* name;
        std::string body;
        std::uint32_t width;
        std::uint32_t height;
    } rows[] = {
        {"png", tilepictures::Png({256, 256, 2, 8}), 256, 256},
        {"interlaced png", tilepictures::Png({300, 200, 6, 16, true}), 300, 200},
        {"jpeg", tilepictures::Jpeg({256, 256, 3}), 256, 256},
        {"progressive jpeg", tilepictures::Jpeg({512, 512, 3, Content::Noise, true}), 512, 512},
        {"gif", tilepictures::Gif(256, 256, Content::Noise), 256, 256},
        {"lossy webp", tilepictures::Webp(256, 256, false, Content::Noise), 256, 256},
        {"lossless webp", tilepictures::Webp(256, 256, true, Content::Noise, true), 256, 256},
        {"bmp", tilepictures::Bmp24(256, 256, Content::Noise), 256, 256},
        {"largest", tilepictures::Png({2048, 2048, 2, 8, false, Content::Flat}), 2048, 2048},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Tile tile = Decode(worker, row.body);
        ASSERT_TRUE(tile.decoded) << static_cast<int>(tile.refusal.problem);
        EXPECT_EQ(tile.width, row.width);
        EXPECT_EQ(tile.height, row.height);
        EXPECT_EQ(tile.pixels.size(), std::size_t{row.width} * row.height);
    }
    // The rows of the last tile are those of its own, not of the one before.
    const Tile again = Decode(worker, KnownBmp(expected));
    EXPECT_EQ(again.pixels, expected);
    EXPECT_EQ(worker.Process(), process);
}

// A refusal from the header alone (sides longer than a tile's) leaves the
// worker as it was; a refusal of a decoder that ran (data cut short) costs
// the worker, whatever the decoder left in it.
TEST(TileWorker, OnlyARefusalOfADecoderCostsTheWorker)
{
    TileWorker worker;
    std::vector<std::uint32_t> expected;
    ASSERT_TRUE(Decode(worker, KnownBmp(expected)).decoded);
    const int process = worker.Process();
    const Tile large = Decode(worker, tilepictures::Png({2049, 1, 0, 8}));
    EXPECT_EQ(large.refusal.problem, TileProblem::TooLarge);
    EXPECT_EQ(large.refusal.width, 2049u);
    EXPECT_EQ(worker.Process(), process);
    const Tile cut = Decode(worker, tilepictures::Cut(tilepictures::Png({256, 256, 2, 8}), 0.5));
    EXPECT_EQ(cut.refusal.problem, TileProblem::Cut);
    EXPECT_TRUE(cut.pixels.empty());
    EXPECT_EQ(worker.Process(), -1);
    EXPECT_TRUE(Decode(worker, KnownBmp(expected)).decoded);
    EXPECT_NE(worker.Process(), process);
    EXPECT_GT(worker.Process(), 0);
}

// A worker that loops for ever, allocates without end, crashes, answers
// nonsense or says more than its answer costs the tile it was given: the
// tile is refused with its cause, and the next one is decoded by a fresh
// worker.
TEST(TileWorker, AWorkerThatBreaksABoundCostsOneTile)
{
    kvtest::TempFolder folder("kv-tile-worker");
    FaultyDecoder decoder("", &folder);
    auto owned = std::make_unique<TileWorker>();
    TileWorker& worker = *owned;
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    ASSERT_TRUE(Decode(worker, good).decoded);
    const struct {
        const char* fault;
        std::vector<TileProblem> problems; // None: the tile is decoded and the worker lives on
        int signal;                        // that ended the worker, where the build tells it
    } rows[] = {
        {"spin", {TileProblem::TooMuchWork}, 0},
        // Its address space ends it (or, built with the sanitizers, their
        // bound of its resident memory, or the processor time first).
        {"allocate", {TileProblem::DecoderStopped, TileProblem::TooMuchWork}, 0},
        {"abort", {TileProblem::DecoderStopped}, SIGABRT},
        {"garbage", {TileProblem::DecoderStopped}, 0},
        {"nonsense", {TileProblem::DecoderStopped}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        const int process = worker.Process();
        const Tile tile = Decode(worker, FaultTile(row.fault));
        EXPECT_NE(std::find(row.problems.begin(), row.problems.end(), tile.refusal.problem), row.problems.end())
            << static_cast<int>(tile.refusal.problem);
        if (row.problems.front() == TileProblem::None) {
            EXPECT_TRUE(tile.decoded);
            EXPECT_EQ(worker.Process(), process);
        } else {
            EXPECT_FALSE(tile.decoded);
            EXPECT_TRUE(tile.pixels.empty());
            EXPECT_EQ(worker.Process(), -1);
            if (row.signal != 0 && !KV_SANITIZER_OWNS_MALLOC) {
                EXPECT_EQ(tile.refusal.signal, row.signal);
            }
        }
        const Tile next = Decode(worker, good);
        ASSERT_TRUE(next.decoded) << static_cast<int>(next.refusal.problem);
        EXPECT_EQ(next.pixels, expected);
    }
    // What the workers left behind in their group ends with them.
    const std::vector<pid_t> noted = decoder.Noted();
    EXPECT_FALSE(noted.empty());
    owned.reset();
    for (const pid_t id : noted)
        EXPECT_TRUE(Ends(id)) << id;
    EXPECT_TRUE(NoChildLeft());
}

// A worker that left a process in its group before its sandbox was on
// (which refuses it any later one) serves on, and what it left ends with
// it: ending a worker ends its group.
TEST(TileWorker, WhatAWorkerLeftBehindEndsWithIt)
{
    kvtest::TempFolder folder("kv-tile-worker");
    FaultyDecoder decoder("linger", &folder);
    auto owned = std::make_unique<TileWorker>();
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    ASSERT_TRUE(Decode(*owned, good).decoded);
    const int process = owned->Process();
    const Tile again = Decode(*owned, good);
    ASSERT_TRUE(again.decoded);
    EXPECT_EQ(again.pixels, expected);
    EXPECT_EQ(owned->Process(), process);
    const std::vector<pid_t> noted = decoder.Noted();
    ASSERT_EQ(noted.size(), 1u);
    owned.reset();
    EXPECT_TRUE(Ends(noted.front())) << noted.front();
    EXPECT_TRUE(NoChildLeft());
}

// A worker that shrinks the memory file, or grows it, while it decodes a
// tile finds the file sealed: the program sealed it before the worker saw
// it, so the worker can change pixels only, never the mapping under the
// program. The worker notes each try (0 when refused) and the size it found
// after them; the tile is decoded and the worker serves on.
TEST(TileWorker, AWorkerCannotShrinkTheMemoryFileWhileItDecodes)
{
    kvtest::TempFolder folder("kv-tile-worker");
    FaultyDecoder decoder("", &folder);
    TileWorker worker(Untimed);
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    ASSERT_TRUE(Decode(worker, good).decoded);
    const int process = worker.Process();
    const Tile tile = Decode(worker, FaultTile("shrink-now"));
    EXPECT_TRUE(tile.decoded) << static_cast<int>(tile.refusal.problem);
    EXPECT_EQ(tile.width, 16u);
    const std::vector<pid_t> found = decoder.Noted();
    EXPECT_EQ(found, (std::vector<pid_t>{0, 0, static_cast<pid_t>(decoder::TileMemoryBytes)}))
        << "shrunk, grown, size";
    const Tile next = Decode(worker, good);
    ASSERT_TRUE(next.decoded);
    EXPECT_EQ(next.pixels, expected);
    EXPECT_EQ(worker.Process(), process);
}

// A worker that is not there, that is of another build or that says no
// build at all gives no tile, and says so. The build is told by its whole
// name: a later build's name that begins as this one's, an earlier one's
// that this one's begins with, and a hello cut short are not this build's.
// A decoder that the system cannot run (a library it needs is missing; a
// program that cannot be executed) says why.
TEST(TileWorker, AWorkerThatCannotServeSaysWhy)
{
    kvtest::TempFolder folder("kv-tile-worker");
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    {
        PictureChild::SetProgram(folder.Path("korvalinde-decoder"));
        TileWorker worker;
        const Tile tile = Decode(worker, good);
        PictureChild::SetProgram({});
        EXPECT_EQ(tile.refusal.problem, TileProblem::NoDecoder);
        EXPECT_EQ(tile.refusal.error, ENOENT);
        EXPECT_EQ(tile.refusal.program, folder.Path("korvalinde-decoder"));
    }
    std::string longer = decoder::Build;
    longer.insert(longer.find(','), "-rc1");
    const struct {
        const char* fault;
        TileProblem problem;
        std::string build;
        WorkerAct act = WorkerAct::Ended;
    } rows[] = {
        {"other-build", TileProblem::WrongDecoder, "Korvalinde 0.0.9, decoder protocol 1"},
        {"longer-build", TileProblem::WrongDecoder, longer},
        {"shorter-build", TileProblem::WrongDecoder, std::string(decoder::Build, sizeof decoder::Build - 2)},
        {"no-hello", TileProblem::WrongDecoder, ""},
        // The rest of its name never comes.
        {"cut-hello", TileProblem::DecoderStopped, "", WorkerAct::Idle},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        FaultyDecoder decoder(row.fault, &folder);
        TileWorker worker(Untimed);
        if (row.act == WorkerAct::Idle)
            worker.SetWaits(std::chrono::milliseconds(200), decoder::TileIdleAllowance);
        const Tile tile = Decode(worker, good);
        EXPECT_FALSE(tile.decoded);
        EXPECT_EQ(tile.refusal.problem, row.problem);
        EXPECT_EQ(tile.refusal.decoderBuild, row.build);
        EXPECT_EQ(tile.refusal.act, row.act);
        EXPECT_EQ(tile.refusal.signal, 0);
        EXPECT_EQ(worker.Process(), -1);
    }
    const std::string script = folder.Write("not-executable", "#!/bin/sh\nexec /dev/null\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const struct {
        std::string program;
        int exitStatus;
        std::string complaint;
    } unrun[] = {
        {KV_UNLOADABLE_DECODER, 127,
         "error while loading shared libraries: libkv_test_absent_library.so: cannot open shared object file: No "
         "such file or directory"},
        {script, 126, "2: exec: /dev/null: Permission denied"},
    };
    for (const auto& row : unrun) {
        SCOPED_TRACE(row.program);
        PictureChild::SetProgram(row.program);
        TileWorker worker;
        const Tile tile = Decode(worker, good);
        PictureChild::SetProgram({});
        EXPECT_EQ(tile.refusal.problem, TileProblem::DecoderNotRun);
        EXPECT_EQ(tile.refusal.exitStatus, row.exitStatus);
        EXPECT_EQ(tile.refusal.complaint, row.complaint);
        EXPECT_EQ(tile.refusal.program, row.program);
    }
    EXPECT_TRUE(NoChildLeft());
}

// A worker the program gives up on while it lives is refused for what it
// did, never for the signal that ends it: it answers no request, answers
// none, closes its end of the answers, or says more than an answer. The
// next tile goes to a fresh worker.
TEST(TileWorker, AWorkerGivenUpOnIsNamedForWhatItDid)
{
    kvtest::TempFolder folder("kv-tile-worker");
    FaultyDecoder decoder("", &folder);
    TileWorker worker(Untimed);
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    const struct {
        const char* fault;
        WorkerAct act;
    } rows[] = {
        {"wrong-answer", WorkerAct::Nonsense},
        {"silent", WorkerAct::Idle},
        {"closed", WorkerAct::Closed},
        {"garbage", WorkerAct::MoreThanAnAnswer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.fault);
        // The idle time only ends the worker that never answers.
        worker.SetWaits(decoder::TileStartAllowance,
                        row.act == WorkerAct::Idle || row.act == WorkerAct::Closed ? std::chrono::milliseconds(200)
                                                                                     : decoder::TileIdleAllowance);
        ASSERT_TRUE(Decode(worker, good).decoded);
        const int process = worker.Process();
        const Tile tile = Decode(worker, FaultTile(row.fault));
        EXPECT_FALSE(tile.decoded);
        EXPECT_EQ(tile.refusal.problem, TileProblem::DecoderStopped);
        EXPECT_EQ(tile.refusal.act, row.act);
        EXPECT_EQ(tile.refusal.signal, 0);
        EXPECT_EQ(tile.refusal.seconds, row.act == WorkerAct::Idle || row.act == WorkerAct::Closed ? 1 : 0);
        EXPECT_EQ(worker.Process(), -1);
        EXPECT_TRUE(kvtest::Ends(process));
    }
    worker.SetWaits(decoder::TileStartAllowance, decoder::TileIdleAllowance);
    const Tile next = Decode(worker, good);
    ASSERT_TRUE(next.decoded) << static_cast<int>(next.refusal.problem);
    EXPECT_EQ(next.pixels, expected);
}

// A worker that left the process group it was started in, and the
// processes in it, end with the worker all the same: when it is given up
// on, and when the program ends it.
TEST(TileWorker, AWorkerThatLeavesItsGroupEnds)
{
    kvtest::TempFolder folder("kv-tile-worker");
    FaultyDecoder decoder("other-group", &folder);
    auto owned = std::make_unique<TileWorker>(Untimed);
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    ASSERT_TRUE(Decode(*owned, good).decoded);
    const int first = owned->Process();
    EXPECT_NE(::getpgid(first), first);
    const Tile tile = Decode(*owned, FaultTile("wrong-answer"));
    EXPECT_EQ(tile.refusal.act, WorkerAct::Nonsense);
    EXPECT_TRUE(Ends(first));
    ASSERT_TRUE(Decode(*owned, good).decoded);
    const int second = owned->Process();
    EXPECT_NE(::getpgid(second), second);
    owned.reset();
    EXPECT_TRUE(Ends(second));
    EXPECT_TRUE(NoChildLeft());
}

// A worker that leaves its requests unread, and answers them all the same,
// fills its socket of requests: the request that finds no room waits no
// longer than a silent worker's answer, and costs that tile only.
TEST(TileWorker, AWorkerThatLeavesItsRequestsUnreadCostsOneTile)
{
    kvtest::TempFolder folder("kv-tile-worker");
    std::vector<std::uint32_t> expected;
    const std::string good = KnownBmp(expected);
    Tile tile;
    int decoded = 0;
    {
        FaultyDecoder decoder("deaf", &folder);
        TileWorker worker(Untimed);
        worker.SetWaits(decoder::TileStartAllowance, std::chrono::seconds(1));
        for (int i = 0; i < 100000; ++i) {
            tile = Decode(worker, good);
            if (!tile.decoded)
                break;
            ++decoded;
        }
        EXPECT_GT(decoded, 0);
        EXPECT_EQ(tile.refusal.problem, TileProblem::DecoderStopped);
        EXPECT_EQ(tile.refusal.act, WorkerAct::Idle);
        EXPECT_EQ(worker.Process(), -1);
    }
    TileWorker worker;
    EXPECT_TRUE(Decode(worker, good).decoded);
}

// A caller that ends the work while the worker decodes, or while it starts,
// ends the worker at once: the tile fails, and nothing is left behind.
TEST(TileWorker, TheCallerEndsATileThatTakesLong)
{
    kvtest::TempFolder folder("kv-tile-worker");
    FaultyDecoder decoder("", &folder);
    TileWorker worker(Untimed);
    int asked = 0;
    const Tile tile = Decode(worker, FaultTile("spin"), [&asked] { return ++asked > 1; });
    EXPECT_FALSE(tile.decoded);
    EXPECT_EQ(tile.refusal.problem, TileProblem::DecoderStopped);
    EXPECT_EQ(tile.refusal.act, WorkerAct::Cancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(worker.Process(), -1);
    EXPECT_TRUE(NoChildLeft());
}

TEST(TileWorker, TheCallerEndsAWorkerThatStarts)
{
    kvtest::TempFolder folder("kv-tile-worker");
    // It never says all of who it is.
    FaultyDecoder decoder("cut-hello", &folder);
    TileWorker worker(Untimed);
    int asked = 0;
    std::vector<std::uint32_t> expected;
    const Tile tile = Decode(worker, KnownBmp(expected), [&asked] { return ++asked > 1; });
    EXPECT_FALSE(tile.decoded);
    EXPECT_EQ(tile.refusal.problem, TileProblem::DecoderStopped);
    EXPECT_EQ(tile.refusal.act, WorkerAct::Cancelled);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(worker.Process(), -1);
    EXPECT_TRUE(NoChildLeft());
}

// Tiles of each hostile kind (tilepictures::HostileKinds) end in their
// picture or in their cause through one worker after the other, the kinds
// whose cost hides inside a library's call ended by the worker's bounds
// where the machine is too slow to finish them within the time; the others
// go to a worker whose time is not held. Built
// without the sanitizers, each takes at most 64 MiB beyond its pixels in
// this process and in the worker together (the pixels once in each).
TEST(TileWorker, HostileKindsEndInTheirPictureOrTheirCause)
{
    TileWorker bounding;
    TileWorker untimed(Untimed);
    bounding.MeasureCosts(true);
    untimed.MeasureCosts(true);
    for (const tilepictures::HostileKind& kind : tilepictures::HostileKinds()) {
        SCOPED_TRACE(kind.name);
        TileWorker& worker = kind.bounded ? bounding : untimed;
        ASSERT_FALSE(kind.bytes.empty());
        ::malloc_trim(0);
        const bool reset = ResetResidentPeak(0);
        const std::uint64_t before = ProcessStatusBytes(0, "VmRSS");
        const Tile tile = Decode(worker, kind.bytes);
        const std::uint64_t peak = ProcessStatusBytes(0, "VmHWM");
        const bool bounded =
            kind.bounded && !tile.decoded &&
            (tile.refusal.problem == TileProblem::TooMuchWork || tile.refusal.problem == TileProblem::TooMuchMemory);
        if (!bounded) {
            EXPECT_EQ(tile.decoded, kind.width != 0);
            EXPECT_EQ(tile.width, std::uint32_t(kind.width));
            EXPECT_EQ(tile.height, std::uint32_t(kind.height));
            EXPECT_EQ(tile.refusal.problem, kind.problem);
        }
        if (KV_SANITIZER_OWNS_MALLOC || !reset || kind.problem == TileProblem::NotAPicture)
            continue;
        ASSERT_TRUE(worker.LastCost().measured);
        const std::uint64_t pixels = std::uint64_t{4} * tile.width * tile.height;
        const std::uint64_t grown = (peak > before ? peak - before : 0) + worker.LastCost().grownBytes;
        EXPECT_LE(grown, 2 * pixels + (std::uint64_t{64} << 20));
    }
}

// The worker sleeps once a tile, until its request comes: taking the answer
// of one tile does not wake it for nothing (nor the program, taking the
// request), a switch that costs more than a small tile's decode on a
// virtual machine.
TEST(TileWorker, ATileWakesTheWorkerOnce)
{
    TileWorker worker(Untimed);
    std::vector<std::uint32_t> expected;
    const std::string bmp = KnownBmp(expected);
    ASSERT_TRUE(Decode(worker, bmp).decoded);
    const long long before = SleepsOf(worker.Process());
    ASSERT_GE(before, 0);
    constexpr int Tiles = 60;
    for (int i = 0; i < Tiles; ++i)
        ASSERT_TRUE(Decode(worker, bmp).decoded);
    // A few more for a page of memory the system had to find meanwhile.
    EXPECT_LE(SleepsOf(worker.Process()) - before, Tiles + Tiles / 6);
}
