/*
 * Gives the test programs their common tools: text counting, the choice of locale, memory figures
 * and temporary folders with files in them. Memory is read from the /proc files of the running
 * process, in KiB, and a figure that cannot be found comes back as 0. Growth of the peak is
 * measured by an object that resets the peak when created and compares with it later.
 */
#include "TestSupport.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace kvtest {

std::size_t CountOf(std::string_view text, std::string_view what)
{
    std::size_t n = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa". The text sought must not be empty, as
    // the search would then never move forward.
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

std::string_view RequestedTestLocale()
{
    const char* name = std::getenv("KV_TEST_LOCALE");
    return name != nullptr ? name : "";
}

bool ApplyTestLocale()
{
    const std::string_view requested = RequestedTestLocale();
    if (requested.empty()) {
        // An empty name takes the locale from the user's environment. The result is not checked,
        // unlike that of a locale requested by name.
        std::setlocale(LC_ALL, "");
        return true;
    }
    const std::string name(requested);
    if (std::setlocale(LC_ALL, name.c_str()) == nullptr) {
        std::fprintf(stderr,
                     "The locale %s is not available on this machine; generate it "
                     "(locale-gen) before running the tests.\n",
                     name.c_str());
        return false;
    }
    return true;
}

std::size_t MappedResidentKiB(const std::string& path)
{
    std::error_code error;
    // The kernel lists resolved paths, so links have to be resolved before comparing.
    const std::string wanted = std::filesystem::canonical(path, error).string();
    if (error)
        return 0;
    std::ifstream smaps("/proc/self/smaps");
    std::size_t total = 0;
    bool inFile = false;
    std::string line;
    while (std::getline(smaps, line)) {
        // A mapping starts with "start-end perms offset device inode path";
        // its fields follow as "Name: value".
        const std::size_t space = line.find(' ');
        const std::string first = line.substr(0, space);
        // An address range has a dash and no colon, while a field name such as "Rss:" ends in a
        // colon. One file can have several mappings, and their sizes are added up.
        if (first.find('-') != std::string::npos && first.find(':') == std::string::npos) {
            const std::size_t slash = line.find('/');
            inFile = slash != std::string::npos && line.compare(slash, std::string::npos, wanted) == 0;
            continue;
        }
        if (inFile && first == "Rss:")
            total += std::strtoull(line.c_str() + space, nullptr, 10);
    }
    return total;
}

namespace {

// A figure of /proc/self/status in KiB ("RssAnon", "VmHWM"); 0 when none.
std::size_t StatusKiB(std::string_view name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
            return std::strtoull(line.c_str() + name.size() + 1, nullptr, 10);
    return 0;
}

} // namespace

std::size_t AnonymousResidentKiB()
{
    return StatusKiB("RssAnon");
}

ResidentPeakGrowth::ResidentPeakGrowth()
{
    // Writing 5 to clear_refs sets the peak to the resident size now.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    // The write is buffered, so a refusal by the kernel may show only once the stream is closed.
    // The state is therefore tested after this.
    clear.close();
    m_start = StatusKiB("VmHWM");
    m_measured = static_cast<bool>(clear) && m_start != 0;
}

std::size_t ResidentPeakGrowth::KiB() const
{
    const std::size_t peak = StatusKiB("VmHWM");
    // Guards the unsigned subtraction, which would wrap to a huge number if the peak read lower
    // than the start.
    return peak > m_start ? peak - m_start : 0;
}

std::filesystem::path TestDataPath(std::string_view relative)
{
    return std::filesystem::path(KV_TEST_SOURCE_DIR) / relative;
}

TempFolder::TempFolder(std::string_view prefix)
{
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string; it
    // then holds the real path.
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) != nullptr)
        m_path = pattern;
    if (m_path.empty()) {
        std::perror("cannot create a temporary folder");
        std::abort();
    }
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    if (!m_path.empty())
        std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view bytes) const
{
    const std::string path = Path(name);
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is returned.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

} // namespace kvtest
