/*
 * Feeds hand-built messages to a listener one at a time, then checks the device text or the tracks
 * they left behind.
 */
#include "fit/filter/FitActivityListener.h"

#include <gtest/gtest.h>

#include <string>

#include "fit/filter/FitValueTexts.h"
#include "geo/model/ProjectContent.h"

TEST(FitActivityListener, DeviceNotesKeepTheirFieldOrderAndLaterValues)
{
    ProjectContent content;
    FitActivityListener listener(&content, true);
    fit::DeviceInfoMesg first;
    first.SetDeviceIndex(1);
    // In the note, 1193046 is this number in decimal and 144470 is 0x23456, its low 20 bits.
    first.SetSerialNumber(0x00123456);
    first.SetManufacturer(1);
    first.SetBatteryVoltage(3.0f);
    first.SetCumOperatingTime(3600);
    listener.OnMesg(first);
    fit::DeviceInfoMesg other;
    other.SetDeviceIndex(0);
    other.SetProductName(u"Bench");
    listener.OnMesg(other);
    // A later message of the same device replaces what it carries.
    fit::DeviceInfoMesg later;
    later.SetDeviceIndex(1);
    later.SetBatteryVoltage(2.5f);
    listener.OnMesg(later);
    // Without a device index nothing is kept.
    fit::DeviceInfoMesg anonymous;
    anonymous.SetProductName(u"Nobody");
    listener.OnMesg(anonymous);

    // Device 0 leads although device 1 was seen first. Within device 1 the manufacturer comes last
    // although it was set before the voltage, and the replaced voltage keeps its place.
    EXPECT_EQ(listener.BuildDeviceNote(),
              std::wstring(L"Device 0:\n  product_name: Bench\n"
                           L"Device 1:\n  serial_number: 1193046 (0x00123456 144470)\n"
                           L"  battery_voltage: 2.50V\n  cum_operating_time: 3600s\n  manufacturer: ") +
                  FitManufacturerText(1) + L"\n");
}

TEST(FitActivityListener, IgnoresFilesOfOtherTypes)
{
    ProjectContent content;
    FitActivityListener listener(&content, true);
    fit::FileIdMesg course;
    // The file type has to arrive before the position and the session, since it decides whether
    // they count.
    course.SetType(6);
    listener.OnMesg(course);
    fit::RecordMesg record;
    record.SetPositionLat(1000);
    record.SetPositionLong(1000);
    listener.OnMesg(record);
    fit::SessionMesg session;
    listener.OnMesg(session);
    listener.Finish();
    EXPECT_TRUE(content.tracks.empty());
}
