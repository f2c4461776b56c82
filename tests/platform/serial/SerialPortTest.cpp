/*
 * Drives SerialPort against a pseudo-terminal, so no hardware is needed. One test opens it at
 * several rates and reads the rate back from the descriptor. The other sends bytes each way, then
 * closes the far end.
 */
#include "platform/serial/SerialPort.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <string>

TEST(SerialPort, RatesWithAndWithoutAConstant)
{
    for (const unsigned rate : {4800u, 9600u, 115200u, 250000u, 31250u}) {
        kvtest::PseudoTerminal device;
        ASSERT_TRUE(device.IsOpen());
        SerialPort port;
        ASSERT_TRUE(port.Open(device.Path(), rate)) << rate << ": errno " << port.GetLastErrno();
        EXPECT_EQ(SerialPort::GetRate(port.GetFd()), rate);
    }
    SerialPort port;
    kvtest::PseudoTerminal device;
    EXPECT_FALSE(port.Open(device.Path(), 0));
    EXPECT_FALSE(port.IsOpen());
}

// Raw: bytes come as they were sent, CR and LF untouched, and both ways.
TEST(SerialPort, RawBytesBothWaysAndBoundedWaits)
{
    kvtest::PseudoTerminal device;
    ASSERT_TRUE(device.IsOpen());
    SerialPort port;
    ASSERT_TRUE(port.Open(device.Path(), 4800));
    char buffer[64];
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 10), 0);  // silence: the time-out passes

    // Terminal line handling could act on these bytes: 0x03 interrupts, 0x11 and 0x13 are flow
    // control, 0x7F erases. The NUL is appended apart.
    const std::string sent = std::string("a\rb\n\x03\x11\x13\x7f", 8) + std::string(1, '\0') + "z";
    ASSERT_TRUE(device.Send(sent));
    std::string got;
    // One read may return only part of what was sent.
    while (got.size() < sent.size()) {
        const ssize_t n = port.Read(buffer, sizeof buffer, 5000);
        ASSERT_GT(n, 0);
        got.append(buffer, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, sent);

    ASSERT_TRUE(port.Write("\r\n$", 3));
    char echo[3] = {};
    ASSERT_EQ(::read(device.FarEnd(), echo, 3), 3);
    EXPECT_EQ(std::string(echo, 3), "\r\n$");

    device.CloseFarEnd();
    // The hang-up must end the read with -1 long before the hour's time-out.
    EXPECT_EQ(port.Read(buffer, sizeof buffer, 60 * 60 * 1000), -1);
}
