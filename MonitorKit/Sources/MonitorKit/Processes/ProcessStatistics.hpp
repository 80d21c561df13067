// Parsers of the per-process files the process samplers read: /proc/<pid>/stat (name, processor
// time, start time), status (memory footprint) and io (bytes read from and written to storage).
// Pure functions over text; ProcessInspector reads the files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The fields of /proc/<pid>/stat the monitor uses; times in clock ticks (USER_HZ).
struct ProcessStat {
  std::int32_t pid = 0;
  // The command name between the parentheses (up to 15 bytes, may hold blanks and parentheses).
  std::string command;
  char state = '?';
  std::uint64_t userTicks = 0;
  std::uint64_t systemTicks = 0;
  // When the process started, in ticks since boot.
  std::uint64_t startTicks = 0;
  // A kernel thread (PF_KTHREAD): it runs no program and has no memory of its own.
  bool kernelThread = false;

  bool operator==(const ProcessStat&) const = default;
};

// Bytes a process caused to be read from and written to storage (read_bytes, write_bytes).
struct ProcessIOCounters {
  std::uint64_t readBytes = 0;
  std::uint64_t writeBytes = 0;

  bool operator==(const ProcessIOCounters&) const = default;
};

// The line is split at its first "(" and its last ")", since the command may hold both; nothing
// when a field up to the start time is missing or malformed.
[[nodiscard]] std::optional<ProcessStat> parseProcessStat(std::string_view text);

// The physical memory footprint from /proc/<pid>/status in bytes: RssAnon + RssShmem + VmSwap
// (the private and shared anonymous memory a process keeps, resident or swapped). Nothing without
// RssAnon, which kernel threads lack.
[[nodiscard]] std::optional<std::uint64_t> parseMemoryFootprint(std::string_view text);

// read_bytes and write_bytes of /proc/<pid>/io; nothing when either is missing.
[[nodiscard]] std::optional<ProcessIOCounters> parseProcessIO(std::string_view text);

}  // namespace corvane
