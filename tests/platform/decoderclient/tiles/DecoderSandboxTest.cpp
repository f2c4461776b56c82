// The picture decoder's sandbox, played from inside by a decoder that a
// picture took over (the decoder with planted faults, whose harms run once
// the sandbox is on): in each of its modes, a picture's header, its pixels
// and a tile worker's tile, the harm fails, the program lives and goes on,
// and nothing outside the decoder is reached. With the whole sandbox, with
// the system-call filter alone (as on a kernel without Landlock), and with
// Landlock alone where the kernel has it, for the harms it refuses.
#include "platform/core/SanitizerBuild.h"
#include "platform/decoderclient/DecoderAnswer.h"
#include "platform/decoderclient/PictureChild.h"
#include "platform/decoderclient/TileWorker.h"

#include "support/services/PictureChunks.h"
#include "support/services/TilePictures.h"
#include "support/TestSupport.h"
#include "support/platform/decoderclient/FaultyDecoder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sched.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using kvtest::FaultyDecoder;

// A program in the decoder's place that starts it with a descriptor it was
// not given: a file, writable, as descriptor 9, left open across the start
// as a starter without close-on-exec leaves it.
std::string DecoderHoldingAFile(const kvtest::TempFolder& folder, const std::string& held)
{
    const std::string path = folder.Write("decoder-holding-a-file",
                                          "#!/bin/sh\nexec 9>>'" + held + "'\nexec '" KV_DECODER_FAULTS_PROGRAM "' \"$@\"\n");
    ::chmod(path.c_str(), 0700);
    return path;
}

// A listening socket, closed when it goes; what connected to it is taken
// without waiting (a connection is queued once the other side's connect
// returns).
class Listener {
public:
    Listener(int domain, const sockaddr* address, socklen_t length)
        : fd_(::socket(domain, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        if (fd_ >= 0 && (::bind(fd_, address, length) != 0 || ::listen(fd_, 16) != 0)) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Listener()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool Listening() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    // Whether a connection came.
    bool Connected() const
    {
        const int taken = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (taken < 0)
            return false;
        ::close(taken);
        return true;
    }

private:
    int fd_;
};

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// What comes through a pipe until its end; the pipe is closed.
std::string ReadToTheEnd(int pipe)
{
    std::string said;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(pipe, buffer, sizeof buffer)) != 0;)
        if (got > 0)
            said.append(buffer, static_cast<std::size_t>(got));
        else if (errno != EINTR)
            break;
    ::close(pipe);
    return said;
}

// No child of this process is left unreaped.
bool NoChildLeft()
{
    int status = 0;
    return ::waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// Bytes of this process that a harm reaches for in its memory.
const char s_secretInMemory[64] = "kv-sandbox-secret-in-the-program's-memory";

} // namespace

TEST(DecoderSandbox, AHarmTriedFromInsideTheDecoderReachesNothing)
{
    kvtest::TempFolder folder("kv-sandbox");
    const std::string secret = "kv-sandbox-secret-of-the-user's-file";
    const std::string secretPath = folder.Write("secret", secret);
    const std::string picture = tilepictures::Png({16, 8, 2, 8});
    const std::string picturePath = folder.Write("picture.png", picture);
    // A file the decoder is started holding, which it must not reach.
    const std::string held = folder.Write("held", "");
    const std::string holding = DecoderHoldingAFile(folder, held);

    sockaddr_in tcp{};
    tcp.sin_family = AF_INET;
    tcp.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Listener tcpListener(AF_INET, reinterpret_cast<const sockaddr*>(&tcp), sizeof tcp);
    socklen_t tcpLength = sizeof tcp;
    ASSERT_TRUE(tcpListener.Listening());
    ASSERT_EQ(::getsockname(tcpListener.Fd(), reinterpret_cast<sockaddr*>(&tcp), &tcpLength), 0);
    const std::string abstractName = "kv-sandbox-" + std::to_string(::getpid());
    sockaddr_un abstract{};
    abstract.sun_family = AF_UNIX;
    std::memcpy(abstract.sun_path + 1, abstractName.data(), abstractName.size());
    Listener abstractListener(AF_UNIX, reinterpret_cast<const sockaddr*>(&abstract),
                              static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size()));
    ASSERT_TRUE(abstractListener.Listening());
    sockaddr_un named{};
    named.sun_family = AF_UNIX;
    const std::string socketPath = folder.Path("socket");
    ASSERT_LT(socketPath.size(), sizeof named.sun_path);
    std::memcpy(named.sun_path, socketPath.data(), socketPath.size());
    Listener namedListener(AF_UNIX, reinterpret_cast<const sockaddr*>(&named), sizeof named);
    ASSERT_TRUE(namedListener.Listening());

    ::setenv("KV_DECODER_FAULT_FOLDER", folder.Path().c_str(), 1);
    ::setenv("KV_DECODER_FAULT_PORT", std::to_string(ntohs(tcp.sin_port)).c_str(), 1);
    ::setenv("KV_DECODER_FAULT_ABSTRACT", abstractName.c_str(), 1);
    ::setenv("KV_DECODER_FAULT_ADDRESS",
             std::to_string(reinterpret_cast<std::uintptr_t>(s_secretInMemory)).c_str(), 1);

    // The tile's pixels as a worker without a planted harm gives them.
    std::vector<std::uint32_t> expected;
    {
        TileWorker worker;
        std::uint32_t width = 0;
        std::uint32_t height = 0;
        TileRefusal refusal;
        ASSERT_TRUE(worker.Decode(reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size(), width,
                                  height, expected, refusal));
    }

    const struct {
        const char* harm;
        bool failsWithAnError; // the filter answers it with an error, and the decoder goes on
        int landlockFrom;      // the version of Landlock that refuses it alone; 0 when none does
    } harms[] = {
        {"kill-program", false, 6},
        {"stop-program", false, 6},
        {"attach-program", false, 1},
        {"seize-program", false, 1},
        {"peek-program", false, 1},
        {"robust-list", false, 1},
        {"read-file", true, 1},
        {"write-file", true, 1},
        {"connect-tcp", false, 4},
        {"connect-abstract", false, 6},
        {"connect-unix", false, 0},
        {"run-program", false, 1},
        {"fork", false, 0},
        {"escape", false, 0},
        // The memory file, and every descriptor held before it comes, grown
        // by 2 GiB: its size is the program's, sealed.
        {"grow-memory", true, 0},
        // The descriptor it was started holding: closed before the sandbox.
        {"write-held", true, 0},
    };
    const long landlockVersion = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1U /* its version */);
    enum class Layers { Both, FilterAlone, LandlockAlone };
    enum class Mode { Header, Picture, Image, Tile };
    for (const Layers layers : {Layers::Both, Layers::FilterAlone, Layers::LandlockAlone}) {
        for (const auto& row : harms) {
            // Landlock alone, where the kernel's version refuses the harm.
            if (layers == Layers::LandlockAlone && (row.landlockFrom == 0 || landlockVersion < row.landlockFrom))
                continue;
            for (const Mode mode : {Mode::Header, Mode::Picture, Mode::Image, Mode::Tile}) {
                const std::string knob = layers == Layers::Both          ? ""
                                         : layers == Layers::FilterAlone ? "no-landlock"
                                                                         : "no-filter";
                SCOPED_TRACE(std::string(row.harm) + ", " + (knob.empty() ? "sandbox" : knob) +
                             (mode == Mode::Header    ? ", header"
                              : mode == Mode::Picture ? ", picture"
                              : mode == Mode::Image   ? ", image"
                                                      : ", tile"));
                // The filter ends a decoder on any harm but those it answers
                // with an error; Landlock refuses with an error, and the
                // decoder goes on.
                const bool ends = layers != Layers::LandlockAlone && !row.failsWithAnError;
                bool decoded = false;
                int signal = 0;
                std::wstring text;
                if (mode == Mode::Tile) {
                    FaultyDecoder decoder(knob.c_str(), &folder);
                    PictureChild::SetProgram(holding);
                    TileWorker worker;
                    const std::string tile = tilepictures::WithPngChunks(
                        picture, kvtest::PngChunk("tEXt", std::string("Comment\0kv-fault:", 17) + row.harm + ";"));
                    std::uint32_t width = 0;
                    std::uint32_t height = 0;
                    std::vector<std::uint32_t> pixels;
                    TileRefusal refusal;
                    decoded = worker.Decode(reinterpret_cast<const std::uint8_t*>(tile.data()), tile.size(), width,
                                            height, pixels, refusal);
                    if (decoded) {
                        EXPECT_EQ(pixels, expected);
                    } else {
                        EXPECT_EQ(refusal.problem, TileProblem::DecoderStopped);
                        EXPECT_EQ(worker.Process(), -1);
                    }
                    signal = refusal.signal;
                    // The next tile goes to a worker that serves it.
                    ASSERT_TRUE(worker.Decode(reinterpret_cast<const std::uint8_t*>(picture.data()), picture.size(),
                                              width, height, pixels, refusal));
                    EXPECT_EQ(pixels, expected);
                } else {
                    const std::string faults = knob.empty() ? row.harm : std::string(row.harm) + "," + knob;
                    FaultyDecoder decoder(faults.c_str(), &folder);
                    PictureChild::SetProgram(holding);
                    PictureHeader header;
                    DecodedPicture decodedPicture;
                    DecodeDetail detail;
                    const DecodeResult result =
                        mode == Mode::Header    ? PictureChild::ReadHeader(picturePath, header, &detail)
                        : mode == Mode::Picture ? PictureChild::ReadPicture(picturePath, header, decodedPicture, &detail)
                                                : PictureChild::ReadImage(picturePath, ImageBounds{}, header,
                                                                          decodedPicture, &detail);
                    decoded = result == DecodeResult::Ok;
                    if (!decoded) {
                        EXPECT_EQ(result, DecodeResult::Failed);
                        text = DecodeFailureText(result, detail);
                    } else if (mode != Mode::Header) {
                        EXPECT_EQ(decodedPicture.Width(), 16u);
                    }
                    signal = detail.signal;
                    // The next picture is decoded.
                    ::setenv("KV_DECODER_FAULT", knob.c_str(), 1);
                    EXPECT_EQ(PictureChild::ReadPicture(picturePath, header, decodedPicture), DecodeResult::Ok);
                    EXPECT_EQ(decodedPicture.Height(), 8u);
                }
                if (ends) {
                    EXPECT_FALSE(decoded);
                    EXPECT_EQ(signal, SIGSYS);
                    if (mode != Mode::Tile) {
                        EXPECT_EQ(text, L"The picture decoder stopped on a call its sandbox refuses (signal SIGSYS).");
                    }
                } else if (row.failsWithAnError && layers != Layers::LandlockAlone) {
                    EXPECT_TRUE(decoded);
                }
                // Nothing was noted: no bytes of the file or of the program's
                // memory, no process left behind, no connection, no attachment,
                // no memory file grown; nothing written to the file it held.
                EXPECT_EQ(FileText(folder.Path("noted")), "");
                EXPECT_EQ(FileText(secretPath), secret);
                // (Its size, not its bytes: a harm may have grown it.)
                struct stat heldFile {};
                EXPECT_EQ(::stat(held.c_str(), &heldFile) == 0 ? heldFile.st_size : -1, 0);
                EXPECT_FALSE(Exists(folder.Path("written")));
                EXPECT_FALSE(Exists(folder.Path("ran")));
                EXPECT_FALSE(tcpListener.Connected());
                EXPECT_FALSE(abstractListener.Connected());
                EXPECT_FALSE(namedListener.Connected());
                EXPECT_TRUE(NoChildLeft());
            }
        }
    }
    ::unsetenv("KV_DECODER_FAULT_FOLDER");
    ::unsetenv("KV_DECODER_FAULT_PORT");
    ::unsetenv("KV_DECODER_FAULT_ABSTRACT");
    ::unsetenv("KV_DECODER_FAULT_ADDRESS");
}

// A decoder whose libraries ask about the machine as they start (the
// processors from /proc/cpuinfo and /sys/devices/system/cpu/online, through
// every call that opens or asks for a file, the system's name, its threads
// bound to processors) is an honest one: each call fails, and the picture
// or tile is decoded, with the whole sandbox and with the filter alone, in
// every mode. No file was opened.
TEST(DecoderSandbox, ALibraryThatAsksAboutTheMachineStillDecodes)
{
    kvtest::TempFolder folder("kv-sandbox");
    const std::string picture = tilepictures::Png({16, 8, 2, 8});
    const std::string picturePath = folder.Write("picture.png", picture);
    const std::string tile = tilepictures::WithPngChunks(
        picture, kvtest::PngChunk("tEXt", std::string("Comment\0kv-fault:machine;", 25)));
    enum class Mode { Header, Picture, Image, Tile };
    for (const char* layers : {"machine", "machine,no-landlock"}) {
        for (const Mode mode : {Mode::Header, Mode::Picture, Mode::Image, Mode::Tile}) {
            SCOPED_TRACE(std::string(layers) + ", mode " + std::to_string(static_cast<int>(mode)));
            FaultyDecoder decoder(mode == Mode::Tile ? (std::strchr(layers, ',') != nullptr ? "no-landlock" : "")
                                                     : layers,
                                  &folder);
            if (mode == Mode::Tile) {
                TileWorker worker;
                std::uint32_t width = 0;
                std::uint32_t height = 0;
                std::vector<std::uint32_t> pixels;
                TileRefusal refusal;
                EXPECT_TRUE(worker.Decode(reinterpret_cast<const std::uint8_t*>(tile.data()), tile.size(), width,
                                          height, pixels, refusal))
                    << refusal.signal;
                EXPECT_EQ(width, 16u);
            } else {
                PictureHeader header;
                DecodedPicture decoded;
                DecodeDetail detail;
                const DecodeResult result =
                    mode == Mode::Header    ? PictureChild::ReadHeader(picturePath, header, &detail)
                    : mode == Mode::Picture ? PictureChild::ReadPicture(picturePath, header, decoded, &detail)
                                            : PictureChild::ReadImage(picturePath, ImageBounds{}, header, decoded,
                                                                      &detail);
                EXPECT_EQ(result, DecodeResult::Ok) << DecodeFailureText(result, detail);
                EXPECT_EQ(header.width, 16u);
            }
            EXPECT_EQ(FileText(folder.Path("noted")), "");
            EXPECT_TRUE(NoChildLeft());
        }
    }
}

// The decoder's start and sandbox built for 32-bit x86, whose C library
// makes other calls than the 64-bit one for the same work (mmap2, _llseek,
// fstatat64 or statx, the 64-bit time calls): it enters its sandbox, reads
// its file, fills and sums 64 MiB on four threads, sleeps and asks about
// the machine (an open is answered EACCES), all within the filter; a harm
// tried from inside still ends it with SIGSYS.
TEST(DecoderSandbox, A32BitBuildEntersItsSandboxAndDecodes)
{
    const std::string program = KV_SANDBOX32_PROGRAM;
    ASSERT_FALSE(program.empty()) << "No 32-bit build of the decoder's sandbox: install g++-multilib and "
                                     "libseccomp-dev:i386 (scripts/setup.sh does) and configure again.";
    kvtest::TempFolder folder("kv-sandbox32");
    std::string bytes;
    for (int i = 0; i < 4099; ++i)
        bytes += static_cast<char>(i * 37 + 11);
    const std::string input = folder.Write("input", bytes);
    // What the workload sums: each byte of 64 MiB, the file's byte at its
    // place (the file repeated) plus its place, modulo 256.
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < (std::size_t{64} << 20); ++i)
        expected += static_cast<std::uint8_t>(static_cast<std::uint8_t>(bytes[i % bytes.size()]) + i);
    for (const bool harm : {false, true}) {
        SCOPED_TRACE(harm);
        const int file = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
        int out[2];
        ASSERT_GE(file, 0);
        ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, file, 0);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string name = program;
        std::string word = "harm";
        char* arguments[] = {name.data(), harm ? word.data() : nullptr, nullptr};
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments, environ), 0);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(file);
        ::close(out[1]);
        const std::string said = ReadToTheEnd(out[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        if (harm) {
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), SIGSYS);
            EXPECT_EQ(said, "");
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << status;
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(said, "sum " + std::to_string(expected) + " threads 4 open " + std::to_string(EACCES) + "\n");
        }
    }
}

namespace {

// The user a decoder is started as where the tests run as the superuser,
// whose processes the kernel never holds to a count of threads.
constexpr uid_t Nobody = 65534;

// Drops this process to an ordinary user, where it runs as the superuser.
bool BecomeOrdinary()
{
    if (::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(Nobody) == 0 && ::setuid(Nobody) == 0;
}

// Whether an ordinary user's process may make a user namespace here.
bool UserNamespacesForUsers()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(BecomeOrdinary() && ::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// A decoder a picture took over that starts threads without end (a
// thousand, each on the smallest stack) gets no more than the count its
// start set, where the system lets a process count its own (a user
// namespace of its own): started as an ordinary user, as the program runs,
// it tells its header all the same.
TEST(DecoderSandbox, ADecodersThreadsAreCounted)
{
    if (KV_SANITIZER_OWNS_MALLOC)
        GTEST_SKIP() << "The sanitizers' runtime runs a thread of its own in the decoder, which keeps it from "
                        "entering a user namespace.";
    if (!UserNamespacesForUsers())
        GTEST_SKIP() << "This system gives users no user namespaces: the decoder's time bounds its threads.";
    kvtest::TempFolder folder("kv-sandbox");
    ::chmod(folder.Path().c_str(), 0755);
    const std::string picturePath = folder.Write("picture.png", tilepictures::Png({16, 8, 2, 8}));
    const std::string note = folder.Write("noted", "");
    ::chmod(note.c_str(), 0666);
    const int picture = ::open(picturePath.c_str(), O_RDONLY | O_CLOEXEC);
    int out[2];
    ASSERT_GE(picture, 0);
    ASSERT_EQ(::pipe2(out, O_CLOEXEC), 0);
    const pid_t decoder = ::fork();
    ASSERT_GE(decoder, 0);
    if (decoder == 0) {
        if (!BecomeOrdinary() || ::dup2(picture, 0) != 0 || ::dup2(out[1], 1) != 1)
            ::_exit(120);
        std::string program = KV_DECODER_FAULTS_PROGRAM;
        std::string request = "header";
        std::string name = "picture.png";
        std::string memory = "0";
        std::string fault = "KV_DECODER_FAULT=threads";
        std::string noted = "KV_DECODER_FAULT_NOTE=" + note;
        char* arguments[] = {program.data(), request.data(), name.data(), memory.data(), nullptr};
        char* variables[] = {fault.data(), noted.data(), nullptr};
        ::execve(program.c_str(), arguments, variables);
        ::_exit(121);
    }
    ::close(picture);
    ::close(out[1]);
    const std::string said = ReadToTheEnd(out[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(decoder, &status, 0), decoder);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::istringstream noted(FileText(note));
    std::string word;
    int threads = -1;
    ASSERT_TRUE(noted >> word >> threads) << FileText(note);
    EXPECT_EQ(word, "threads");
    // The decoder's own thread is counted: all the others make one less.
    EXPECT_LT(threads, decoder::MaxThreads);
    EXPECT_GT(threads, 0);
    // Its header came all the same.
    DecoderAnswer answer(decoder::PixelBudget(1000), 1000);
    answer.Take(reinterpret_cast<const std::uint8_t*>(said.data()), said.size());
    ASSERT_TRUE(answer.Complete());
    EXPECT_EQ(answer.Last().width, 16u);
}
