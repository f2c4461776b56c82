/*
 * Checks how serial devices are listed, probed and tied to port numbers, with plain files in a
 * temporary folder and pseudo-terminals in place of hardware. A port number is a place in the
 * device list counted from one, unless a path was mapped to that number beforehand. Those mappings
 * outlive a single call, so the test that sets them also clears them.
 */
#include "controls/core/SerialPorts.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, so the string holds the real folder name
        // afterwards. On failure path_ stays empty, which the test asserts against.
        std::string pattern = (std::filesystem::temp_directory_path() / "kvportsXXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path_ = pattern;
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

} // namespace

TEST(SerialPorts, DevicesInPortOrder)
{
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // Created out of order: numbers sort by value, so ttyS2 comes before ttyS10, and tty0, console
    // and the bare ttyS must not be listed.
    for (const char* name : {"ttyS10", "ttyS2", "rfcomm0", "ttyS0", "ttyUSB1", "ttyACM0", "ttyUSB0", "tty0",
                             "ttyS", "console", "ttyS1"})
        std::ofstream(folder.Path() + "/" + name).put('\n');

    const std::string d = folder.Path() + "/";
    const std::vector<std::string> expected = {d + "ttyS0",   d + "ttyS1",   d + "ttyS2",   d + "ttyS10",
                                               d + "ttyUSB0", d + "ttyUSB1", d + "ttyACM0", d + "rfcomm0"};
    EXPECT_EQ(ListSerialDevices(folder.Path()), expected);
    EXPECT_TRUE(ListSerialDevices(folder.Path() + "/missing").empty());
}

TEST(SerialPorts, ProbeCountsPortsFromOne)
{
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);

    const std::vector<std::string> devices = {terminal, "/nonexistent/ttyUSB7", terminal};
    // Five flags cover ports 0 to 4; the sixth byte keeps 0xAA to show that nothing is written
    // past the count.
    std::vector<unsigned char> flags(6, 0xAA);
    EXPECT_EQ(ProbeComPorts(flags.data(), 5, devices), 2);
    EXPECT_EQ(flags, (std::vector<unsigned char>{0, 1, 0, 1, 0, 0xAA})); // port 0 names no device

    std::vector<unsigned char> many(300, 0xAA);
    EXPECT_EQ(ProbeComPorts(many.data(), 300, devices), 2);
    EXPECT_EQ(many[255], 0);
    EXPECT_EQ(many[256], 0xAA); // at most 256 ports
    close(master);
}

TEST(SerialPorts, MappedPathsWinOverTheEnumeration)
{
    kvtest::PseudoTerminal line;
    ASSERT_TRUE(line.IsOpen());
    SetSerialPortPath(200, line.Path());
    SetSerialPortPath(201, "/nonexistent/tty");
    EXPECT_EQ(ResolveSerialPort(200), line.Path());
    unsigned char flags[256] = {};
    ProbeComPorts(flags, 256);
    EXPECT_EQ(flags[200], 1);
    EXPECT_EQ(flags[201], 0);
    // An empty path takes back the mapping of port 200.
    SetSerialPortPath(200, "");
    EXPECT_NE(ResolveSerialPort(200), line.Path());
    ClearSerialPortPaths();
    EXPECT_EQ(ResolveSerialPort(201), "");
    EXPECT_EQ(ResolveSerialPort(0), "");
}
