#pragma once

#include <cstdint>
#include <string_view>

#include <sys/types.h>

// A figure of a process's status (/proc/PID/status) in bytes, by its name:
// "VmRSS", "VmHWM", "RssAnon"; process 0 is this one. 0 when it has none.
std::uint64_t ProcessStatusBytes(pid_t process, std::string_view name);

// Starts the process's peak of resident memory (VmHWM) afresh at what it
// holds now (5 written to its clear_refs); false when it could not.
bool ResetResidentPeak(pid_t process);
