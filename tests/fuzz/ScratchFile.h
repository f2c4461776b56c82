#pragma once

// One scratch file per fuzzing process, for readers that take a path: each
// input is written over it before the reader opens it. Removed at exit.

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

namespace kvfuzz {

class ScratchFile {
public:
    explicit ScratchFile(const char* suffix)
    {
        const char* folder = std::getenv("TMPDIR");
        m_path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") + "/kv-fuzz-XXXXXX" + suffix;
        const int descriptor = ::mkstemps(m_path.data(), static_cast<int>(std::string_view(suffix).size()));
        if (descriptor < 0) {
            std::perror("mkstemps");
            std::abort();
        }
        ::close(descriptor);
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    ~ScratchFile() { ::unlink(m_path.c_str()); }

    const std::string& Path() const { return m_path; }

    // Replaces the file's content by the bytes.
    void Write(std::string_view bytes) const
    {
        std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::perror(m_path.c_str());
            std::abort();
        }
    }

private:
    std::string m_path;
};

} // namespace kvfuzz
