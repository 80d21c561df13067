// How much memory the machine has installed: the memory blocks sysfs lists, online or not, times
// their block size; else MemTotal of /proc/meminfo, which leaves out what the firmware and the
// kernel keep for themselves. Every call reads afresh.
#pragma once

#include <cstdint>
#include <optional>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::InstalledMemory {

// Bytes; nothing when neither source can be read.
[[nodiscard]] std::optional<std::uint64_t> bytes(const SystemRoots& roots);

}  // namespace corvane::InstalledMemory
