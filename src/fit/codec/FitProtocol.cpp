/*
 * Holds the table from protocol key to version byte, built on first use; key 1 gives 0x20.
 */
#include "fit/codec/FitProtocol.h"

namespace fit {

const std::map<int, std::uint8_t>& FitProtocolVersions()
{
    static const std::map<int, std::uint8_t> versions = {
        {FitProtocolV1, MakeFitVersionByte(1, 0)},
        {FitProtocolV2, MakeFitVersionByte(2, 0)},
    };
    return versions;
}

} // namespace fit
