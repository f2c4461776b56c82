/*
 * Splits the build's version strings into a display text and packed numbers, and builds the web
 * client identity from them. The short ReadVersionInfo passes the program's own block to the long
 * one, which first sets the requested outputs to 0 or empty, then copies the strings and has
 * ScanProductVersion take the numbers out of the product version. GetClientIdentifier goes the
 * same way and turns the packed version back into text with FormatVersion.
 */
#include "geo/base/ProgramInfo.h"

#include "geo/base/BuildInfo.h"
#include "geo/base/CIntText.h"

#include <string_view>

namespace {

// sscanf(text, "%i.%i.%i, %u-%u-%u") == 6, without the locale.
bool ScanProductVersion(std::wstring_view text, int (&fields)[6])
{
    static constexpr wchar_t kSeparators[] = {L'.', L'.', L',', L'-', L'-'};
    std::size_t pos = 0;
    for (int i = 0; i < 6; ++i) {
        if (!ScanCInt(text, pos, i < 3 ? 0 : 10, fields[i]))
            return false;
        // Text after the sixth number is not looked at, as with sscanf.
        if (i == 5)
            break;
        if (pos >= text.size() || text[pos] != kSeparators[i])
            return false;
        ++pos;
    }
    return true;
}

} // namespace

std::wstring GetApplicationName()
{
    return KV_APPLICATION_NAME;
}

void FormatVersion(std::wstring& out, std::uint32_t version)
{
    out = std::to_wstring(version >> 24) + L'.' + std::to_wstring((version >> 16) & 0xFFu) + L'.' +
          std::to_wstring(version & 0xFFFFu);
}

const VersionBlock& GetProgramVersionBlock()
{
    static const VersionBlock block{
        KV_APPLICATION_NAME,
        KV_VERSION_TEXT L", " KV_BUILD_DATE_TEXT,
        KV_COPYRIGHT_TEXT,
        KV_PROGRAM_FILE_NAME,
    };
    return block;
}

void ReadVersionInfo(std::wstring& text, std::uint32_t* version, std::uint32_t* buildDate,
                     std::wstring* legalNotice, std::wstring* fileName)
{
    ReadVersionInfo(&GetProgramVersionBlock(), text, version, buildDate, legalNotice, fileName);
}

void ReadVersionInfo(const VersionBlock* block, std::wstring& text, std::uint32_t* version,
                     std::uint32_t* buildDate, std::wstring* legalNotice, std::wstring* fileName)
{
    text.clear();
    if (version != nullptr)
        *version = 0;
    if (buildDate != nullptr)
        *buildDate = 0;
    if (legalNotice != nullptr)
        legalNotice->clear();
    if (fileName != nullptr)
        fileName->clear();

    if (block != nullptr) {
        text = block->internalName;
        // The numbers are read only inside this branch: with an empty internal name, version and
        // build date stay 0 even when the product version is complete.
        if (!text.empty() && !block->productVersion.empty()) {
            text += L' ';
            text += block->productVersion;
            int fields[6] = {};
            if ((version != nullptr || buildDate != nullptr) && ScanProductVersion(block->productVersion, fields)) {
                const auto u = [&](int i) { return static_cast<std::uint32_t>(fields[i]); };
                // 1.2.3 packs to 0x01020003. Nothing is masked here, so the minor number must stay
                // below 256 and the build number below 65536 to keep out of their neighbour's
                // bits.
                if (version != nullptr)
                    *version = (u(0) * 256u | u(1)) << 16 | u(2);
                // 2024-3-5 packs to 0x07E80305; with the year on top, packed dates compare in
                // calendar order.
                if (buildDate != nullptr)
                    *buildDate = u(3) << 16 | u(4) << 8 | u(5);
            }
        }
        if (legalNotice != nullptr)
            *legalNotice = block->legalCopyright;
        if (fileName != nullptr)
            *fileName = block->originalFilename;
    }
    if (text.empty())
        text = GetApplicationName();
}

void GetClientIdentifier(std::wstring& out)
{
    // The lambda runs on the first call only; later calls copy the stored text.
    static const std::wstring identifier = [] {
        std::wstring id = GetApplicationName();
        std::wstring text;
        std::uint32_t version = 0;
        ReadVersionInfo(text, &version, nullptr, nullptr, nullptr);
        if (version != 0) {
            std::wstring number;
            FormatVersion(number, version);
            id += L'/' + number;
        }
        return id;
    }();
    out = identifier;
}

bool IsRunningOnWine()
{
    return false;
}
