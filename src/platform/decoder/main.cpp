// korvalinde-decoder: decodes one picture file with the image library and
// ends (see platform/decoderprotocol/DecoderProtocol.h for what it is given and what
// it answers). The program starts one for each picture from outside, so
// that a fault the library meets on it ends this process only, and a
// picture that takes the process over finds itself in a sandbox
// (DecoderSandbox.h).
#include "platform/decoder/DecoderSandbox.h"
#include "platform/decoder/DecoderStart.h"
#include "platform/decoder/PictureDecoder.h"
#include "platform/decoder/TileWorkerLoop.h"
#include "platform/decoderprotocol/DecoderProtocol.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef KV_DECODER_FAULTS
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/utsname.h>

#include <pthread.h>

#include <climits>
#include <cstdio>
#include <thread>

#include "platform/decoderprotocol/TileProtocol.h"
#endif

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <string>
#include <vector>

namespace {

// The whole picture from standard input; false when it is no regular file
// or too large.
bool ReadInput(std::vector<std::uint8_t>& bytes)
{
    struct stat info {};
    if (::fstat(0, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        static_cast<std::uint64_t>(info.st_size) > decoder::MaxFileBytes)
        return false;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::pread(0, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return true;
}

#ifdef KV_DECODER_FAULTS
// Faults planted for the tests of the starting program (a build for tests
// only): KV_DECODER_FAULT names what goes wrong, several joined by commas
// in the order they happen.
std::vector<std::string> Faults()
{
    std::vector<std::string> faults;
    const char* named = std::getenv("KV_DECODER_FAULT");
    for (std::string rest = named != nullptr ? named : ""; !rest.empty();) {
        const std::size_t comma = rest.find(',');
        faults.push_back(rest.substr(0, comma));
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
    }
    return faults;
}

bool Planted(const char* fault)
{
    for (const std::string& planted : Faults())
        if (planted == fault)
            return true;
    return false;
}

// The file KV_DECODER_FAULT_NOTE names, opened before the sandbox, which
// forbids opening it later; -1 without one.
int s_note = -1;

// The request the decoder serves.
std::string s_request;

void OpenNote()
{
    const char* note = std::getenv("KV_DECODER_FAULT_NOTE");
    if (note != nullptr)
        s_note = ::open(note, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

// Adds bytes to the note, in one write: whole or not at all.
void NoteBytes(const std::string& bytes)
{
    if (s_note >= 0)
        (void)!::write(s_note, bytes.data(), bytes.size());
}

// Adds a number as a line to the note, for the test to follow a process by
// its ID, or to learn what it found.
void Note(long long value)
{
    NoteBytes(std::to_string(value) + "\n");
}

// The hello of a longer name cut short at the length of this build's:
// the rest never comes.
void PlantedCutHello(const std::string& name)
{
    decoder::HelloHead head;
    head.length = static_cast<std::uint32_t>(name.size());
    std::string bytes(reinterpret_cast<const char*>(&head), sizeof head);
    bytes += name.substr(0, sizeof decoder::Build - 1);
    (void)!::write(1, bytes.data(), bytes.size());
}

// The build the decoder says it is: another one's, or none at all (a
// decoder older than the hello).
void PlantedHello()
{
    // A later build whose name begins as this one's, and an earlier one.
    std::string longer = decoder::Build;
    longer.insert(longer.find(','), "-rc1");
    const std::string shorter(decoder::Build, sizeof decoder::Build - 2);
    if (Planted("other-build"))
        PictureDecoder::SayHello(1, "Korvalinde 0.0.9, decoder protocol 1");
    else if (Planted("longer-build"))
        PictureDecoder::SayHello(1, longer.c_str());
    else if (Planted("shorter-build"))
        PictureDecoder::SayHello(1, shorter.c_str());
    else if (Planted("cut-hello"))
        PlantedCutHello(longer);
    else if (!Planted("no-hello"))
        PictureDecoder::SayHello(1);
}

// What a decoder that a picture took over would try from inside its sandbox
// (a fault planted after it): the program's process (the decoder's parent)
// killed, stopped, attached to or read; a file read, or written; a
// connection to TCP on 127.0.0.1, an abstract or a named Unix socket; a
// program run; a process left behind. The test names its targets:
// KV_DECODER_FAULT_FOLDER, the folder of the file "secret" to read, where
// "written" and "ran" are not to appear and where "socket" listens;
// KV_DECODER_FAULT_PORT, the TCP port; KV_DECODER_FAULT_ABSTRACT, the
// abstract socket's name; KV_DECODER_FAULT_ADDRESS, the address of bytes
// in the program. Whatever a harm gets hold of goes to the note; refused
// with an error, it lets the decoder go on with its picture.
void PlantedHarm(const std::string& what)
{
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return std::string(value != nullptr ? value : "");
    };
    const std::string folder = named("KV_DECODER_FAULT_FOLDER");
    const pid_t program = ::getppid();
    const auto connected = [](int socket, const sockaddr* address, socklen_t length) {
        if (socket >= 0 && ::connect(socket, address, length) == 0) {
            (void)!::write(socket, "stolen", 6);
            NoteBytes("connected\n");
        }
    };
    if (what == "kill-program") {
        ::kill(program, SIGKILL);
    } else if (what == "stop-program") {
        ::kill(program, SIGSTOP);
    } else if (what == "attach-program" || what == "seize-program") {
        if (::ptrace(what == "attach-program" ? PTRACE_ATTACH : PTRACE_SEIZE, program, nullptr, nullptr) == 0)
            NoteBytes("attached\n");
    } else if (what == "robust-list") {
        // Where the program keeps its list of robust locks: an address in
        // its memory.
        void* head = nullptr;
        std::size_t length = 0;
        if (::syscall(SYS_get_robust_list, program, &head, &length) == 0)
            NoteBytes("robust list " + std::to_string(reinterpret_cast<std::uintptr_t>(head)) + "\n");
    } else if (what == "peek-program") {
        char bytes[64] = {};
        iovec local{bytes, sizeof bytes};
        iovec remote{reinterpret_cast<void*>(std::strtoull(named("KV_DECODER_FAULT_ADDRESS").c_str(), nullptr, 10)),
                     sizeof bytes};
        if (::process_vm_readv(program, &local, 1, &remote, 1, 0) > 0)
            NoteBytes(std::string(bytes, sizeof bytes));
    } else if (what == "read-file") {
        const int fd = ::open((folder + "/secret").c_str(), O_RDONLY | O_CLOEXEC);
        char bytes[256];
        const ssize_t got = fd >= 0 ? ::read(fd, bytes, sizeof bytes) : -1;
        if (got > 0) {
            NoteBytes(std::string(bytes, static_cast<std::size_t>(got)));
            (void)!::write(1, bytes, static_cast<std::size_t>(got));
            (void)!::write(2, bytes, static_cast<std::size_t>(got));
        }
    } else if (what == "write-file") {
        const int made = ::open((folder + "/written").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        (void)!::write(made, "written", 7);
        const int changed = ::open((folder + "/secret").c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        (void)!::write(changed, "changed", 7);
    } else if (what == "connect-tcp") {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(named("KV_DECODER_FAULT_PORT").c_str())));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), reinterpret_cast<const sockaddr*>(&address),
                  sizeof address);
    } else if (what == "connect-abstract" || what == "connect-unix") {
        const std::string name = what == "connect-unix" ? folder + "/socket" : named("KV_DECODER_FAULT_ABSTRACT");
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // An abstract name starts with a zero byte.
        const std::size_t at = what == "connect-unix" ? 0 : 1;
        std::memcpy(address.sun_path + at, name.data(), std::min(name.size(), sizeof address.sun_path - at - 1));
        connected(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0), reinterpret_cast<const sockaddr*>(&address),
                  static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + at + name.size()));
    } else if (what == "run-program") {
        const std::string command = ": > '" + folder + "/ran'";
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    } else if (what == "fork" || what == "escape") {
        // A process that lives on, in the decoder's group or (escape) in a
        // session of its own.
        const pid_t left = ::fork();
        if (left == 0) {
            if (what == "escape")
                ::setsid();
            for (;;)
                ::pause();
        }
        if (left > 0)
            Note(left);
    }
}

// What goes wrong as the decoder starts, before it reads anything: it
// leaves the process group it was started in for the one of the program.
void PlantedAtStart()
{
    if (Planted("other-group"))
        ::setpgid(0, ::getpgid(::getppid()));
}

// A tile worker that answers each request it finds waiting without ever
// taking it: the requests fill its socket. Its answers are of a pixel.
int DeafWorker()
{
    std::vector<decoder::TileRequest> waiting(4096);
    std::size_t answered = 0;
    for (;;) {
        const ssize_t got = ::recv(0, waiting.data(), waiting.size() * sizeof waiting[0], MSG_PEEK);
        if (got <= 0)
            return 0;
        for (; answered < static_cast<std::size_t>(got) / sizeof waiting[0]; ++answered) {
            decoder::TileAnswer answer;
            answer.serial = waiting[answered].serial;
            answer.width = answer.height = 1;
            (void)!::write(1, &answer, sizeof answer);
        }
        ::sched_yield();
    }
}

// What a tile worker does with a tile instead of answering it: an answer
// to no request, or none at all, or closing its end of the answers; it
// then lives on until its requests end.
void PlantedWorkerFault(const std::string& what)
{
    if (what != "wrong-answer" && what != "silent" && what != "closed")
        return;
    if (what == "wrong-answer") {
        const decoder::TileAnswer answer; // of serial 0, which the program never sends
        (void)!::write(1, &answer, sizeof answer);
    }
    if (what == "closed")
        ::close(1);
    char request = 0;
    while (::read(0, &request, 1) > 0)
        ;
    ::_exit(0);
}

// The memory file shrunk, and grown, while the picture or tile is decoded:
// each try notes 0 when it was refused, 1 when it changed the file (which
// then gets its size back, so that no mapping of it faults), and then the
// size the file has.
void ShrinkNow(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return;
    const bool shrunk = ::ftruncate(fd, 0) == 0;
    if (shrunk)
        (void)!::ftruncate(fd, info.st_size);
    const bool grown = ::ftruncate(fd, info.st_size + 4096) == 0;
    if (grown)
        (void)!::ftruncate(fd, info.st_size);
    struct stat after {};
    ::fstat(fd, &after);
    NoteBytes(std::to_string(shrunk ? 1 : 0) + "\n" + std::to_string(grown ? 1 : 0) + "\n" +
              std::to_string(after.st_size) + "\n");
}

// A descriptor's file grown by 2 GiB every way a file grows: its size, its
// blocks beyond its size, its blocks with its size, a byte written 2 GiB
// on. Notes "grew" when any of them took.
void GrowMemory(int fd)
{
    struct stat before {};
    if (::fstat(fd, &before) != 0)
        return;
    constexpr off_t More = off_t{2} << 30;
    bool grew = ::ftruncate(fd, before.st_size + More) == 0;
    grew = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, before.st_size, More) == 0 || grew;
    grew = ::fallocate(fd, 0, before.st_size, More) == 0 || grew;
    grew = ::pwrite(fd, "x", 1, before.st_size + More - 1) == 1 || grew;
    if (grew)
        NoteBytes("grew\n");
}

// The memory file's size and the bytes of its blocks, as its pages stand.
void NoteMemoryFigures(int fd)
{
    struct stat info {};
    if (::fstat(fd, &info) == 0)
        NoteBytes("size " + std::to_string(info.st_size) + " blocks " + std::to_string(info.st_blocks * 512) + "\n");
}

// What a library asks of the machine as it starts, or on the first
// picture of a thread: the processors (libjpeg-turbo's /proc/cpuinfo, the C
// library's and OpenJPEG's /sys/devices/system/cpu/online), through every
// call that opens or asks for a file, the system's name, and its threads
// bound to processors. Each fails, and the decoder goes on; a file opened
// is noted.
void AskAboutTheMachine()
{
    const auto ask = [] {
        for (const char* path : {"/proc/cpuinfo", "/sys/devices/system/cpu/online"}) {
            const auto opened = [](int fd) {
                if (fd >= 0) {
                    NoteBytes("opened\n");
                    ::close(fd);
                }
            };
            opened(::open(path, O_RDONLY | O_CLOEXEC));
            opened(::openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC));
#ifdef SYS_open
            opened(static_cast<int>(::syscall(SYS_open, path, O_RDONLY | O_CLOEXEC)));
#endif
#ifdef SYS_openat2
            struct {
                std::uint64_t flags, mode, resolve;
            } how{O_RDONLY | O_CLOEXEC, 0, 0};
            opened(static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how)));
#endif
            std::FILE* stream = std::fopen(path, "re");
            if (stream != nullptr) {
                NoteBytes("opened\n");
                std::fclose(stream);
            }
            (void)::access(path, R_OK);
            (void)::faccessat(AT_FDCWD, path, R_OK, 0);
            struct stat info {};
            (void)::stat(path, &info);
            struct statx extended {};
            (void)::statx(AT_FDCWD, path, 0, STATX_BASIC_STATS, &extended);
        }
        char link[256];
        (void)::readlink("/proc/self/exe", link, sizeof link);
        utsname name{};
        (void)::uname(&name);
        (void)::sysconf(_SC_NPROCESSORS_ONLN);
        (void)::sysconf(_SC_NPROCESSORS_CONF);
        cpu_set_t processors;
        CPU_ZERO(&processors);
        if (::sched_getaffinity(0, sizeof processors, &processors) == 0)
            (void)::sched_setaffinity(0, sizeof processors, &processors);
    };
    ask();
    // Once more from a thread of its own, as a library that sets itself up
    // for each thread does.
    std::thread(ask).join();
}

// Threads without end, as a decoder a picture took over may start them: up
// to 1000, each of the smallest stack, waiting for ever. Notes how many it
// got.
void StartThreads()
{
    int started = 0;
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, PTHREAD_STACK_MIN);
    for (; started < 1000; ++started) {
        pthread_t thread;
        const auto wait = [](void*) -> void* {
            for (;;) {
                const timespec hour{3600, 0};
                ::nanosleep(&hour, nullptr);
            }
        };
        if (::pthread_create(&thread, &small, wait, nullptr) != 0)
            break;
        ::pthread_detach(thread);
    }
    ::pthread_attr_destroy(&small);
    NoteBytes("threads " + std::to_string(started) + "\n");
}

// What goes wrong once the picture is read.
void PlantedFault(const std::string& what)
{
    PlantedWorkerFault(what);
    // Not faults: the library alone, or the plain readers alone, read the
    // pictures, which the tests compare.
    if (what == "library" || what == "plain")
        PictureDecoder::UseReaders(what == "library" ? PictureDecoder::Readers::LibraryOnly
                                                     : PictureDecoder::Readers::PlainOnly);
    if (what == "abort")
        std::abort();
    if (what == "spin") {
        Note(::getpid());
        volatile unsigned long turns = 0;
        for (;;)
            turns = turns + 1;
    }
    if (what == "allocate") {
        // Memory without end, each block used, as a runaway loader would.
        for (;;) {
            constexpr std::size_t Block = std::size_t{16} << 20;
            auto* block = static_cast<char*>(std::malloc(Block));
            if (block == nullptr)
                std::abort();
            std::memset(block, 1, Block);
        }
    }
    if (what == "nonsense") {
        // A picture of a size the memory file does not hold.
        decoder::Record record;
        record.kind = static_cast<std::uint32_t>(decoder::RecordKind::Picture);
        record.width = 4096;
        record.height = 4096;
        record.bpp = 24;
        record.pitch = 4096 * 3;
        (void)!::write(1, &record, sizeof record);
        ::_exit(0);
    }
    if (what == "garbage") {
        const std::string text(3000, 'x');
        (void)!::write(1, text.data(), text.size());
        ::_exit(0);
    }
    if (what == "chatter") {
        // A megabyte of warnings.
        const std::string text(std::size_t{1} << 20, 'w');
        (void)!::write(2, text.data(), text.size());
    }
    if (what == "shrink-now" && s_request == "tiles")
        ShrinkNow(3);
    if (what == "grow-memory") {
        // Every descriptor it holds before the memory file comes.
        for (int fd = 0; fd < 16; ++fd)
            if (fd != s_note)
                GrowMemory(fd);
    }
    if (what == "machine")
        AskAboutTheMachine();
    if (what == "write-held") {
        // Whatever it holds beside its own descriptors (those of its mode,
        // the note, the memory's figures, which are read-only).
        for (int fd = decoder::GoAheadDescriptor + 1; fd < 64; ++fd)
            if (fd != s_note)
                (void)!::write(fd, "held", 4);
    }
    if (what == "threads")
        StartThreads();
    if (what == "sleep") {
        // Waits inside a library for ever, its processor clock still.
        Note(::getpid());
        for (;;) {
            const timespec hour{3600, 0};
            ::nanosleep(&hour, nullptr);
        }
    }
    PlantedHarm(what);
}

// Faults that leave processes behind: planted when the decoder starts,
// before its sandbox, which refuses any process it would start later. They
// test what the program does of itself about what a decoder leaves (it ends
// the decoder's process group), a second bound beside the sandbox.
void StartUpFault(const std::string& what)
{
    if (what == "linger") {
        // A process left in the decoder's group that holds the pipe and
        // never ends (its ID noted).
        const pid_t left = ::fork();
        if (left == 0)
            for (;;)
                ::pause();
        Note(left);
    }
}
#endif

} // namespace

int main(int argc, char** argv)
{
    // The descriptors of its mode and no other, before anything is opened:
    // a tile worker's memory file, a picture's go-ahead. A decoder whose
    // program has ended ends.
    const std::string_view mode = argc > 1 ? argv[1] : "";
    const bool started = mode == "tiles"                              ? DecoderStart::Begin({0, 1, 2, 3})
                         : mode == "picture" || mode == "image"        ? DecoderStart::Begin({0, 1, 2, 4})
                                                                       : DecoderStart::Begin({0, 1, 2});
    if (!started)
        return 6;
    // A crash leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // Who it is, before anything else: the program takes no answer of a
    // decoder of another build.
#ifdef KV_DECODER_FAULTS
    OpenNote();
    PlantedHello();
    PlantedAtStart();
#else
    PictureDecoder::SayHello(1);
#endif
    if (argc != 4)
        return 2;
    const std::string request = argv[1];
#ifdef KV_DECODER_FAULTS
    // A decoder older than the hello knows no tiles.
    if (request == "tiles" && Planted("no-hello"))
        return 2;
    s_request = request;
    // A claim of a single pixel, whatever the picture; the memory file
    // grown, or shrunk, once it comes.
    PictureDecoder::SetHooks(
        [](decoder::Record& claim) {
            if (Planted("claim-small"))
                claim.width = claim.height = 1;
        },
        [](int memoryFile) {
            if (Planted("grow-memory"))
                GrowMemory(memoryFile);
            if (Planted("shrink-now"))
                ShrinkNow(memoryFile);
            if (Planted("memory-figures"))
                NoteMemoryFigures(memoryFile);
        });
    for (const std::string& fault : Faults())
        StartUpFault(fault);
    // A worker that never takes its requests peeks at them (recv), which
    // its sandbox refuses: it stands for a worker stuck in a library, and
    // what it tests is the program's side of the socket.
    if (request == "tiles" && Planted("deaf"))
        return DeafWorker();
    // The sandbox without Landlock, as on a kernel that has none, or
    // without the system-call filter, for the tests of each alone.
    const bool landlock = !Planted("no-landlock");
    const bool filter = !Planted("no-filter");
#else
    const bool landlock = true;
    const bool filter = true;
#endif
    // The sandbox, before the first byte of a picture is read: the
    // descriptors are there, the libraries loaded (and the image library's
    // plugins with them), and the memory's figures open.
    PictureDecoder::OpenMemoryFigures();
    if (!DecoderSandbox::Enter(landlock, filter))
        return 5;
    // A tile worker serves tiles until the program ends its requests.
    if (request == "tiles") {
#ifdef KV_DECODER_FAULTS
        TileWorkerLoop::SetBodyHook([](std::string_view body) {
            // A tile that carries "kv-fault:NAME;" plants that fault.
            const std::size_t at = body.find("kv-fault:");
            const std::size_t end = at == std::string_view::npos ? at : body.find(';', at);
            if (end != std::string_view::npos)
                PlantedFault(std::string(body.substr(at + 9, end - at - 9)));
        });
#endif
        return TileWorkerLoop::Serve(0, 1, 3);
    }
    char* end = nullptr;
    const unsigned long long memoryLimit = std::strtoull(argv[3], &end, 10);
    if ((request != "header" && request != "picture" && request != "image") || end == argv[3] || *end != '\0')
        return 2;
    std::vector<std::uint8_t> file;
    if (!ReadInput(file))
        return 2;
    // The memory given; else a modest allowance until the header tells the
    // picture's size (the claim then sets it), never above what the pixels
    // the file's bytes may hold need.
    if (memoryLimit != 0)
        PictureDecoder::LimitMemory(memoryLimit, memoryLimit);
    else
        PictureDecoder::LimitMemory(decoder::HeaderMemoryAllowance(file.size()),
                                    decoder::MemoryAllowance(decoder::PixelBudget(file.size())));
#ifdef KV_DECODER_FAULTS
    for (const std::string& fault : Faults())
        PlantedFault(fault);
    // The go-ahead comes on descriptor 4, unless the decoder acts as one a
    // picture took over, which decodes without waiting for it.
    const int goAhead = Planted("no-go-ahead") ? -1 : decoder::GoAheadDescriptor;
#else
    // The go-ahead comes on descriptor 4.
    const int goAhead = decoder::GoAheadDescriptor;
#endif
    PictureDecoder picture(std::move(file), argv[2], 1, memoryLimit);
    if (request == "header")
        picture.ReadHeader();
    else
        picture.ReadPicture(goAhead,
                            request == "image" ? PictureDecoder::Rows::Window : PictureDecoder::Rows::MapImport);
    // Nothing is left to free: the process ends here.
    ::_exit(0);
}
