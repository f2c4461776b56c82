#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The map numbers of a map folder's "*.mdx" file: a record count at byte 10,
// then records of 12 bytes from byte 14 with the map number at offset 8.
class MdxFile {
public:
    MdxFile() = default;
    explicit MdxFile(const std::wstring& path) { Open(path); }

    // False (and nothing open) for a file that cannot be read, is not
    // longer than 14 bytes or is too short for its records.
    bool Open(const std::wstring& path);
    void Close() { numbers_.clear(), open_ = false; }
    bool IsOpen() const { return open_; }
    bool GetMapNumbers(std::vector<std::uint32_t>& numbers) const;

    // Reads the numbers from the file's bytes.
    bool Parse(const std::uint8_t* data, std::size_t size);

private:
    std::vector<std::uint32_t> numbers_;
    bool open_ = false;
};
