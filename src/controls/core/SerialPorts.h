#pragma once

#include "platform/core/SerialDevices.h"

#include <string>
#include <vector>

// Port numbers and the device list live with the other platform facilities,
// where the device protocols open ports too.

// For each port number i below count (at most 256): flags[i] = 1 when the
// port's device opens, or exists but is busy or not accessible to us; else 0.
// An opened device is closed at once. Returns the number of ports present.
int ProbeComPorts(unsigned char* flags, int count);
// The same over a given device list (port n is devices[n - 1]).
int ProbeComPorts(unsigned char* flags, int count, const std::vector<std::string>& devices);
