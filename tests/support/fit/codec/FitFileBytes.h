#pragma once

// FIT files as bytes for the tests: a committed file, a file put together
// from records, and a file whose bytes were changed and whose CRC is made
// right again.

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fit/codec/FitCrc.h"
#include "support/TestSupport.h"

namespace kvtest {

// A file of tests/fit/data/ or another test folder, as bytes.
inline std::string ReadFitFile(std::string_view relative)
{
    std::ifstream in(TestDataPath(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::uint16_t FitCrcOf(std::string_view bytes)
{
    return fit::FitCrc16(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// A file with a 14-byte header (protocol 2.0, its header CRC right) around
// the records, and the file CRC.
inline std::string MakeFitFile(std::string_view records, std::uint8_t version = 0x20)
{
    const auto size = static_cast<std::uint32_t>(records.size());
    std::string file = {14, static_cast<char>(version), static_cast<char>(0x82), 0x08,
                        static_cast<char>(size), static_cast<char>(size >> 8),
                        static_cast<char>(size >> 16), static_cast<char>(size >> 24),
                        '.', 'F', 'I', 'T'};
    const std::uint16_t headerCrc = FitCrcOf(file);
    file += static_cast<char>(headerCrc & 0xFF);
    file += static_cast<char>(headerCrc >> 8);
    file += records;
    const std::uint16_t crc = FitCrcOf(file);
    file += static_cast<char>(crc & 0xFF);
    file += static_cast<char>(crc >> 8);
    return file;
}

// The last two bytes replaced by the CRC of all bytes before them.
inline std::string WithFileCrc(std::string file)
{
    const std::uint16_t crc = FitCrcOf(std::string_view(file).substr(0, file.size() - 2));
    file[file.size() - 2] = static_cast<char>(crc & 0xFF);
    file[file.size() - 1] = static_cast<char>(crc >> 8);
    return file;
}

} // namespace kvtest
