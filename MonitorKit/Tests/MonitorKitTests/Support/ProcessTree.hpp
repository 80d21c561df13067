// A fixture /proc (and /sys) tree for the process readers: processes with a stat record, a
// status, storage counters and an exe link, which a test changes between two reads to show exits,
// reused pids and new processes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Processes/ProcessInspector.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/DesktopEntryIndex.hpp>
#include <PlatformKit/RunningApplication.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

struct FixtureProcess {
  std::int32_t pid = 0;
  std::string command = "tool";
  // Ticks of 1/100 second, as the fixture inspector counts them.
  std::uint64_t startTicks = 500;
  std::uint64_t userTicks = 0;
  std::uint64_t systemTicks = 0;
  // The exe link; absent for a kernel thread.
  std::optional<std::string> executable = "/usr/bin/tool";
  uid_t owner = 1000;
  // RssAnon, RssShmem and VmSwap in kB; absent RssAnon leaves the memory lines out.
  std::optional<std::uint64_t> anonymousKiB = 1000;
  std::uint64_t sharedKiB = 0;
  std::uint64_t swappedKiB = 0;
  // read_bytes and write_bytes; absent: no io file (another user's process).
  std::optional<std::pair<std::uint64_t, std::uint64_t>> io =
      std::pair<std::uint64_t, std::uint64_t>{0, 0};
  std::string firstArgument;
  // Flagged as a kernel thread in its stat record.
  bool kernelThread = false;
};

class ProcessTree {
 public:
  static constexpr std::uint64_t bootTime = 1'700'000'000;
  static constexpr long ticksPerSecond = 100;
  static constexpr uid_t user = 1000;

  ProcessTree() { writeBootTime(bootTime); }

  [[nodiscard]] const TemporaryDirectory& folder() const { return folder_; }
  [[nodiscard]] SystemRoots roots() const { return SystemRoots::under(folder_.path()); }

  void writeBootTime(std::uint64_t seconds) const {
    folder_.writeFile("proc/stat", "cpu 1 2 3 4\nbtime " + std::to_string(seconds) + "\n");
  }

  // Writes (or rewrites) every file of `process`.
  void add(const FixtureProcess& process) const;
  void remove(std::int32_t pid) const;

  // An inspector over this tree whose applications come from `applicationFolders`.
  [[nodiscard]] std::shared_ptr<const ProcessInspector> inspector(
      std::vector<std::string> applicationFolders = {}) const;

 private:
  TemporaryDirectory folder_;
};

}  // namespace corvane::testing
