// Parsers of the kernel's memory files: /proc/meminfo, the swap counters of /proc/vmstat and the
// pressure stall figures of /proc/pressure/memory, plus the pressure level derived from them.
// Pure functions over text; RAMUsageSampler reads the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace corvane {

// The /proc/meminfo figures the monitor uses, in bytes; absent when the kernel did not list them.
struct MemInfo {
  std::optional<std::uint64_t> memTotal;
  std::optional<std::uint64_t> memAvailable;
  std::optional<std::uint64_t> active;
  std::optional<std::uint64_t> inactive;
  std::optional<std::uint64_t> activeFile;
  std::optional<std::uint64_t> inactiveFile;
  std::optional<std::uint64_t> unevictable;
  std::optional<std::uint64_t> sUnreclaim;
  std::optional<std::uint64_t> kernelStack;
  std::optional<std::uint64_t> pageTables;
  std::optional<std::uint64_t> zswap;
  std::optional<std::uint64_t> swapTotal;
  std::optional<std::uint64_t> swapFree;

  bool operator==(const MemInfo&) const = default;
};

// Cumulative pages swapped in and out since boot (pswpin, pswpout).
struct VmStat {
  std::optional<std::uint64_t> pagesSwappedIn;
  std::optional<std::uint64_t> pagesSwappedOut;

  bool operator==(const VmStat&) const = default;
};

// Share of the last 10 seconds, in percent, in which some task (`some`) or every task (`full`)
// stalled waiting for memory.
struct MemoryPressureStall {
  double someAvg10 = 0;
  std::optional<double> fullAvg10;

  bool operator==(const MemoryPressureStall&) const = default;
};

// Lines "Name:   1234 kB"; kB figures become bytes. Unknown names and malformed lines are
// skipped.
[[nodiscard]] MemInfo parseMemInfo(std::string_view text);
// Lines "name value".
[[nodiscard]] VmStat parseVmStat(std::string_view text);
// Lines "some avg10=0.00 avg60=… total=…" and "full …"; nothing without a readable "some" line.
[[nodiscard]] std::optional<MemoryPressureStall> parseMemoryPressureStall(std::string_view text);

// The kernel-style memory pressure level: 4 (critical) when every task stalled at least 10 % of
// the last 10 s or less than 5 % of memory is available; 2 (warning) when some task stalled at
// least 10 % or less than 10 % is available; else 1 (normal). Either source alone decides when
// the other is missing; 0 when neither is known (no stall figures and no available and total
// memory above zero).
[[nodiscard]] int memoryPressureLevel(const std::optional<MemoryPressureStall>& stall,
                                      std::optional<std::uint64_t> availableBytes,
                                      std::optional<std::uint64_t> totalBytes);

}  // namespace corvane
