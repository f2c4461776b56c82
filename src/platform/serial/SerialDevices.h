#pragma once

#include <string>
#include <vector>

// Serial ports are known to the user by number. Port n (from 1) is the n-th
// device of ListSerialDevices; port 0 names no device.

// The serial devices of the folder in port order: ttyS*, then ttyUSB*,
// ttyACM* and rfcomm*, each kind sorted by name with numbers compared by
// value (ttyS2 before ttyS10). Full paths.
std::vector<std::string> ListSerialDevices(const std::string& deviceFolder = "/dev");

// The device path of port n: the path the user mapped to it (profile
// section "SerialPorts", key "Port<n>", installed with SetSerialPortPath)
// wins over the n-th device of ListSerialDevices. Empty when n names no device.
std::string ResolveSerialPort(unsigned port);
// Maps port n to a path; an empty path removes the mapping. Safe from any thread.
void SetSerialPortPath(unsigned port, const std::string& path);
// Removes every mapping.
void ClearSerialPortPaths();

// For each port number i below count (at most 256): flags[i] = 1 when the
// port's device (ResolveSerialPort) opens, or exists but is busy or not
// accessible to us; else 0. An opened device is closed at once. Returns the
// number of ports present.
int ProbeComPorts(unsigned char* flags, int count);
// The same over a given device list (port n is devices[n - 1]).
int ProbeComPorts(unsigned char* flags, int count, const std::vector<std::string>& devices);
