/*
 * Loads a bounded file into memory and extracts one map number per record. Open hands the bytes to
 * Parse, which closes any earlier state first and marks the object open only once all numbers are
 * in.
 */
#include "garmintools/search/MdxFile.h"

#include "garmin/img/ImgBytes.h"
#include "platform/files/PathBytes.h"
#include "platform/files/RegularFile.h"

#include <string>

namespace {

// A map set has a few thousand tiles at most; 16 MiB is far beyond any.
constexpr std::uint64_t MaxMdxSize = 16u << 20;

} // namespace

bool MdxFile::Open(const std::wstring& path)
{
    Close();
    std::string bytes;
    if (ReadRegularFile(WideToPath(path), MaxMdxSize, bytes) != RegularFileRead::Ok || bytes.empty())
        return false;
    return Parse(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

bool MdxFile::Parse(const std::uint8_t* data, std::size_t size)
{
    Close();
    if (!data || size <= 14)
        return false;
    const std::uint64_t count = ReadU32(data + 10);
    // Checked in 64 bits before reserving, so a huge count neither wraps nor allocates. Two
    // records need 38 bytes, with their numbers at bytes 22 and 34.
    if (14 + 12 * count > size)
        return false;
    numbers_.reserve(count);
    for (std::uint64_t i = 0; i < count; ++i)
        numbers_.push_back(ReadU32(data + 14 + 12 * i + 8));
    open_ = true;
    return true;
}

bool MdxFile::GetMapNumbers(std::vector<std::uint32_t>& numbers) const
{
    if (!open_)
        return false;
    numbers = numbers_;
    return true;
}
