/*
 * Holds the header and name checks both image readers rely on and chooses which reader opens a
 * path. OpenGarminImgFile compares the file's size with the free address space, makes one reader
 * and lets its Open do the rest. That Open calls CheckImgHeader first, which yields the block
 * size, and then GetImgDescription. IsGarminImgFile goes the same way with a temporary tiled
 * reader.
 */
#include "garmin/img/GarminImgFile.h"

#include "garmin/img/AddressSpaceBudget.h"
#include "garmin/img/GarminImgFileComplete.h"
#include "garmin/img/GarminImgFileTiled.h"
#include "geo/base/TextConvert.h"
#include "platform/files/PathBytes.h"

#include <cstring>
#include <cwctype>
#include <sys/stat.h>

namespace {

// A name's position here is its GarminSubfileType value, as GetSubfileType casts the index it
// finds.
constexpr char SubfileNames[GarminSubfileTypeCount][4] = {"TRE", "LBL", "RGN", "NET", "NOD", "MDR", "TYP", "MPS"};

// The free address space the complete reader wants beyond the file itself.
constexpr std::uint64_t CompleteReserve = 500000000;

} // namespace

GarminSubfileType GetSubfileType(const std::uint8_t* entry)
{
    if (!entry)
        return GarminUnknown;
    for (unsigned t = 0; t < GarminSubfileTypeCount; ++t) {
        if (std::memcmp(entry + 9, SubfileNames[t], 3) == 0)
            return static_cast<GarminSubfileType>(t);
    }
    return GarminUnknown;
}

void GetImgDescription(std::wstring& text, const std::uint8_t* header)
{
    text.clear();
    if (!header)
        return;
    // The two fields are joined before the zero is sought, so a zero in the first one drops the
    // second too.
    std::string bytes(reinterpret_cast<const char*>(header + 0x49), 20);
    bytes.append(reinterpret_cast<const char*>(header + 0x65), 30);
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    AnsiToWide(bytes, text);
    std::size_t keep = text.size();
    while (keep > 0 && std::iswspace(static_cast<wint_t>(text[keep - 1])))
        --keep;
    text.resize(keep);
}

bool CheckImgHeader(const std::uint8_t* header, std::uint64_t& blockSize)
{
    if (std::memcmp(header + ImgLayout::SignatureOffset, "DSKIMG", 7) != 0)
        return false;
    // Two header bytes add up to the exponent: 9 and 2 give 11, so blocks of 2048 bytes. The limit
    // also keeps the shift below the width of 64 bits.
    const unsigned exponent = static_cast<unsigned>(header[0x61]) + header[0x62];
    if (exponent > ImgLayout::MaxBlockExponent)
        return false;
    blockSize = std::uint64_t(1) << exponent;
    return true;
}

bool HasImgExtension(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    const std::size_t dot = path.find_last_of(L'.');
    // A dot before the last slash belongs to a directory, as in /maps.img/list.
    if (dot == std::wstring::npos || (slash != std::wstring::npos && dot < slash))
        return false;
    const std::wstring ext = path.substr(dot);
    if (ext.size() != 4)
        return false;
    const wchar_t* want = L".img";
    for (std::size_t i = 0; i < 4; ++i) {
        if (std::towlower(static_cast<wint_t>(ext[i])) != static_cast<wint_t>(want[i]))
            return false;
    }
    return true;
}

bool IsGarminImgFile(const std::wstring& path, bool requireExtension)
{
    if (path.empty())
        return false;
    if (requireExtension && !HasImgExtension(path))
        return false;
    GarminImgFileTiled image;
    return image.Open(path);
}

std::unique_ptr<GarminImgFile> OpenGarminImgFile(const std::wstring& path)
{
    struct stat st {};
    if (::stat(WideToPath(path).c_str(), &st) != 0)
        return nullptr;
    const std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t available = GetAvailableAddressSpace();
    std::unique_ptr<GarminImgFile> image;
    // The first test keeps the unsigned subtraction from wrapping. A file of 1,000,000,000 bytes
    // needs more than 1,500,000,000 free; exactly that much selects the tiled reader.
    if (size < available && available - size > CompleteReserve)
        image = std::make_unique<GarminImgFileComplete>();
    else
        image = std::make_unique<GarminImgFileTiled>();
    if (!image->Open(path))
        return nullptr;
    return image;
}
