// Kernel values by their BSD names, answered on Linux from a table of /proc and /sys readers:
//
//   "hw.logicalcpu", "hw.ncpu"      online logical processors
//   "hw.physicalcpu"                physical cores (distinct thread-sibling sets)
//   "hw.perflevel0.logicalcpu"      logical processors of the performance level (hybrid only)
//   "hw.perflevel1.logicalcpu"      logical processors of the efficiency level (hybrid only)
//   "hw.memsize"                    installed memory in bytes: the memory blocks of
//                                   sys/devices/system/memory, else MemTotal of proc/meminfo
//   "machdep.cpu.brand_string"      "model name" of proc/cpuinfo (else its "Hardware")
//   "hw.model"                      sys/class/dmi/id/product_name, else the device tree's model
//
// Every call reads afresh. Names outside the table, and values that cannot be read, answer 0 or
// nothing, so callers never see an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::Sysctl {

// The integer named `name`; 0 for an unknown name, a text value or an unreadable source.
[[nodiscard]] std::int64_t byName(std::string_view name, const SystemRoots& roots);

// The text named `name`, up to its first NUL, with invalid UTF-8 replaced by U+FFFD; nothing for
// an unknown name, an integer value, or an empty or unreadable source.
[[nodiscard]] std::optional<std::string> string(std::string_view name, const SystemRoots& roots);

}  // namespace corvane::Sysctl
