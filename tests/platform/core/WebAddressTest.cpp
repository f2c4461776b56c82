/*
 * Runs each address of a shared case table through IsWebAddress and compares the verdicts.
 */
#include "platform/core/WebAddress.h"

#include "support/WebAddressCases.h"

#include <gtest/gtest.h>
#include <string>

TEST(WebAddress, OnlyWebAndMailAddressesLeaveTheProgram)
{
    for (const auto& [address, opens] : kWebAddressCases)
        EXPECT_EQ(IsWebAddress(address), opens) << std::wstring(address).c_str();
}
