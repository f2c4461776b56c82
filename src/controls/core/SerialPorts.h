#pragma once

// Port numbers, the device list and the probe of present ports live with the
// other platform facilities, where the device protocols open ports too.
#include "platform/serial/SerialDevices.h"
