// The processor time counters of /proc/stat: the machine-wide "cpu" line and one "cpuN" line
// per online processor, in clock ticks since boot (64-bit; the guest times are already counted
// in user and nice and are not read).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace corvane {

struct CpuTimes {
  std::uint64_t user = 0;
  std::uint64_t nice = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t iowait = 0;
  std::uint64_t irq = 0;
  std::uint64_t softirq = 0;
  std::uint64_t steal = 0;

  bool operator==(const CpuTimes&) const = default;
};

struct ProcessorTimes {
  int id = 0;
  CpuTimes times;

  bool operator==(const ProcessorTimes&) const = default;
};

struct ProcStat {
  // The "cpu" line; absent when missing or malformed.
  std::optional<CpuTimes> total;
  // The "cpuN" lines in file order; malformed lines are left out.
  std::vector<ProcessorTimes> processors;

  bool operator==(const ProcStat&) const = default;
};

// The four states the load figures are made of: user, system (with interrupts and time stolen
// by the hypervisor), idle (with waiting for I/O) and nice.
struct CpuTicks {
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  std::uint64_t idle = 0;
  std::uint64_t nice = 0;

  [[nodiscard]] std::uint64_t busy() const { return user + system + nice; }
  [[nodiscard]] std::uint64_t total() const { return busy() + idle; }
  bool operator==(const CpuTicks&) const = default;
};

// Lines need at least the user, nice, system and idle fields; later fields the kernel does not
// write count as 0.
[[nodiscard]] ProcStat parseProcStat(std::string_view text);

// The ticks that passed from `previous` to `current` in each state. A counter that went down
// (iowait does) adds nothing for that interval. With `previous` all zero: the ticks since boot.
[[nodiscard]] CpuTicks ticksBetween(const CpuTimes& current, const CpuTimes& previous);

}  // namespace corvane
