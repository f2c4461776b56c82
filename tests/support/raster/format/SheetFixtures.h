#pragma once

// The committed test sheets of tests/data/raster (written by make_sheets.py)
// and helpers to place copies of them in a test folder.

#include "support/TestSupport.h"

#include "platform/files/PathBytes.h"
#include "raster/format/Top50HeaderIo.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace kvtest::raster {

inline std::string SheetFixtureBytes(const std::string& name)
{
    std::ifstream in(TestDataPath("data/raster/" + name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record CRC that make_sheets.py computed for a sheet.
inline std::uint32_t FixtureRecordCrc(const std::string& sheet)
{
    std::istringstream lines(SheetFixtureBytes("record_crc.txt"));
    std::string name;
    std::uint32_t crc = 0;
    while (lines >> name >> crc)
        if (name == sheet)
            return crc;
    return 0;
}

// Copies NAME.mph and NAME.mpr (when there is one) into the folder as
// AS + headerExt and AS + tileExt; returns the header path.
inline std::string CopySheet(const TempFolder& folder, const std::string& name, const std::string& as,
                             const std::string& headerExt = ".mph", const std::string& tileExt = ".mpr")
{
    const std::string header = folder.Write(as + headerExt, SheetFixtureBytes(name + ".mph"));
    const std::string tiles = SheetFixtureBytes(name + ".mpr");
    if (!tiles.empty())
        folder.Write(as + tileExt, tiles);
    return header;
}

inline bool ParseHeader(Top50HeaderRecord& record, const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return ReadTop50Header(record, data, data + bytes.size());
}

} // namespace kvtest::raster
