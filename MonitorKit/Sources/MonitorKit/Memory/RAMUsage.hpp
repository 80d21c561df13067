// The memory reading: how physical memory is used, swap space and its traffic, and the memory
// pressure level with its classification (which history frames store and health rules compare;
// "elevated" means warning or critical).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <MonitorKit/Sampling/IORate.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class MemoryPressure { unknown, normal, warning, critical };

template <>
struct RawValues<MemoryPressure> {
  static constexpr std::array<std::string_view, 4> values = {"unknown", "normal", "warning",
                                                             "critical"};
};

struct MemoryPressureInfo {
  // The kernel-style level: 1 normal, 2 warning, 4 critical; 0 when unreadable.
  int level = 0;
  MemoryPressure value = MemoryPressure::unknown;

  // Level 1, 2 and 4 map to normal, warning and critical; any other level to unknown.
  [[nodiscard]] static MemoryPressureInfo forLevel(int level);

  bool operator==(const MemoryPressureInfo&) const = default;
};

// Swap figures in bytes. isAvailable is false, with zero figures, when swap could not be read;
// a machine without swap has it available with zero figures.
struct SwapUsage {
  bool isAvailable = false;
  double total = 0;
  double used = 0;
  double free = 0;

  bool operator==(const SwapUsage&) const = default;
};

// Byte quantities are doubles. Built by RAMUsageSampler.
struct RAMUsage {
  Clock::WallTime sampledAt = distantPast;
  double freshnessLimit = 15;
  // Physical memory the kernel manages.
  double total = 0;
  // Anonymous, locked and kernel memory: what cannot be dropped to make room.
  double used = 0;
  // total - used; negative when used exceeds total.
  double free = 0;
  double active = 0;
  double inactive = 0;
  // Memory that cannot be paged out: unevictable pages, unreclaimable kernel slabs, kernel
  // stacks and page tables.
  double wired = 0;
  // Memory holding compressed swap pages (zswap); 0 without.
  double compressed = 0;
  // used - wired - compressed.
  double app = 0;
  // File-backed pages.
  double cache = 0;
  SwapUsage swap;
  MemoryPressureInfo pressure;
  // Swap-in (read) and swap-out (write) traffic in bytes per second; absent on the first reading
  // of a run and after a gap.
  std::optional<IORate> swapRate;
  // Pages swapped in and out since boot.
  std::int64_t swapins = 0;
  std::int64_t swapouts = 0;

  // The used fraction of physical memory, (total - free) / total; 0 when total is not positive.
  [[nodiscard]] double usage() const { return total > 0 ? (total - free) / total : 0; }

  bool operator==(const RAMUsage&) const = default;
};

}  // namespace corvane
