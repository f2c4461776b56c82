#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kvtest {

// Applies the locale for this run. KV_TEST_LOCALE names the locale of a
// locale run (the suite runs every test once more under a German locale,
// where the decimal separator is a comma); it must be available, or the run
// is refused, since a missing locale would silently turn it into a second run
// in "C". Without it the locale comes from the environment, as in the program.
// Returns false (after saying why) on refusal.
bool ApplyTestLocale();

// The locale a locale run asked for, or empty.
std::string_view RequestedTestLocale();

// How often the text holds what, counting occurrences that do not overlap.
std::size_t CountOf(std::string_view text, std::string_view what);

// A file committed under tests/, e.g. TestDataPath("geo/base/data/geodesics.csv").
std::filesystem::path TestDataPath(std::string_view relative);

// The resident memory (KiB) of this process's mappings of the file at the
// path, summed from /proc/self/smaps: the pages of the file that the process
// has touched through a mapping (or that the kernel mapped around them).
// 0 when it maps none; the path is compared after resolving links.
std::size_t MappedResidentKiB(const std::string& path);

// The resident memory (KiB) of this process that belongs to no file (heap,
// stacks, anonymous mappings): RssAnon of /proc/self/status.
std::size_t AnonymousResidentKiB();

// The growth of this process's resident memory, at its peak, from the
// object's making on. Its making resets the process's peak (VmHWM) to what
// the process holds then, so that what other tests of the same program took
// before does not count.
class ResidentPeakGrowth {
public:
    ResidentPeakGrowth();
    // The peak could be reset: the growth is this stretch's alone.
    bool Measured() const { return m_measured; }
    // The peak resident size now less the resident size at the making (KiB).
    std::size_t KiB() const;

private:
    std::size_t m_start = 0;
    bool m_measured = false;
};

// A fresh folder under the system's temporary folder, removed with all it
// holds when the object goes. The test program stops when it cannot be made.
class TempFolder {
public:
    explicit TempFolder(std::string_view prefix = "kv-test");
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // The folder (no trailing slash).
    const std::string& Path() const { return m_path; }
    // The path of a name inside it.
    std::string Path(std::string_view name) const { return m_path + "/" + std::string(name); }
    // Writes the bytes into a file of that name and returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;

private:
    std::string m_path;
};

} // namespace kvtest
