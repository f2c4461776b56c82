#include "NmeaTestSupport.h"

#include "devices/nmea/NmeaReader.h"
#include "support/HandedOn.h"
#include "support/TestSupport.h"
#include "support/platform/serial/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

TEST(NmeaPort, ReadsWhatTheDeviceSendsAndKeepsValuesAcrossSentences)
{
    kvtest::PseudoTerminal device;
    ASSERT_TRUE(device.IsOpen());
    kvtest::TempFolder dir;
    const std::string logPath = dir.Path("raw.log");
    NmeaReader reader;
    const std::vector<int> handedOn = kvtest::DescriptorsHandedOn();
    ASSERT_TRUE(reader.OpenDevice(device.Path(), 4800, 5000, std::wstring(logPath.begin(), logPath.end()).c_str()));
    EXPECT_TRUE(reader.IsSerial());
    // Neither the port nor the log reaches a program this one starts (a
    // picture decoder among them).
    EXPECT_EQ(kvtest::DescriptorsHandedOn(), handedOn);

    const std::string rmc = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r";
    const std::string gga = kvtest::Framed("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\n";
    ASSERT_TRUE(device.Send("noise" + rmc + "\n" + gga));
    std::string copy;
    ASSERT_TRUE(reader.ReadSentence(&copy));
    EXPECT_EQ(copy, "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a\r\n");
    ASSERT_TRUE(reader.ParseSentence());
    std::string copy2;
    ASSERT_TRUE(reader.ReadSentence(&copy2));
    ASSERT_TRUE(reader.ParseSentence());
    // From a port the GGA keeps the RMC's course and speed and drops its date.
    const NmeaFixValues& v = reader.GetValues();
    EXPECT_TRUE(v.speed.valid && v.course.valid);
    EXPECT_NEAR(v.speed.value, 41.4848, 1e-9);
    EXPECT_FALSE(v.dateTime.valid);
    EXPECT_EQ(v.timeOfDay.value, 45320);
    EXPECT_EQ(v.altitude.value, 545.4);
    EXPECT_EQ(v.satellites.value, 8);
    reader.Close();

    std::ifstream log(logPath, std::ios::binary);
    const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_EQ(logged, copy + copy2);
    EXPECT_EQ(copy2.size(), gga.size() + 1);  // CR LF in place of LF
}

// From a port a ZDA changes only the time of day and the date: what the
// sentences before it gave stays.
TEST(NmeaPort, ZdaKeepsTheValuesOfEarlierSentences)
{
    kvtest::PseudoTerminal device;
    ASSERT_TRUE(device.IsOpen());
    NmeaReader reader;
    ASSERT_TRUE(reader.OpenDevice(device.Path(), 4800, 5000));
    ASSERT_TRUE(device.Send(kvtest::Framed("GPGGA,123520,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") +
                            "\r\n" + kvtest::Framed("GPZDA,123521,09,03,2019,00,00") + "\r\n"));
    ASSERT_TRUE(reader.ReadSentence());
    ASSERT_TRUE(reader.ParseSentence());
    ASSERT_TRUE(reader.ReadSentence());
    EXPECT_FALSE(reader.ParseSentence());
    const NmeaFixValues& v = reader.GetValues();
    EXPECT_TRUE(v.latitude.valid && v.longitude.valid && v.altitude.valid && v.satellites.valid);
    EXPECT_EQ(v.timeOfDay.value, 45321);
    EXPECT_TRUE(v.dateTime.valid);
}

// A silent device gives false once the time-out has passed; a device that
// has gone gives false at once.
TEST(NmeaPort, SilenceAndHangUpEndTheRead)
{
    kvtest::PseudoTerminal device;
    ASSERT_TRUE(device.IsOpen());
    NmeaReader reader;
    ASSERT_TRUE(reader.OpenDevice(device.Path(), 9600, 20));
    EXPECT_EQ(reader.ReadNext(), NmeaReader::ReadResult::End);
    // Half a sentence, then silence: nothing, and the next sentence comes whole.
    ASSERT_TRUE(device.Send("$GPGGA,1"));
    EXPECT_EQ(reader.ReadNext(), NmeaReader::ReadResult::End);
    ASSERT_TRUE(device.Send(kvtest::Framed("GPGGA,2") + "\r\n"));
    ASSERT_TRUE(reader.ReadSentence());
    EXPECT_STREQ(reader.GetBody(), "GPGGA,2");

    ASSERT_TRUE(reader.OpenDevice(device.Path(), 9600, 60 * 60 * 1000));
    device.CloseFarEnd();
    EXPECT_EQ(reader.ReadNext(), NmeaReader::ReadResult::End);
}

TEST(NmeaPort, PortsThatDoNotOpen)
{
    NmeaReader reader;
    EXPECT_FALSE(reader.OpenComPort(0, 4800, 100));
    EXPECT_FALSE(reader.OpenComPort(100000, 4800, 100));
    EXPECT_FALSE(reader.OpenDevice("/nonexistent/tty", 4800, 100));
    kvtest::TempFolder dir;
    // A plain file is no terminal.
    EXPECT_FALSE(reader.OpenDevice(dir.Write("plain", "x"), 4800, 100));
    EXPECT_FALSE(reader.ReadSentence());
}
