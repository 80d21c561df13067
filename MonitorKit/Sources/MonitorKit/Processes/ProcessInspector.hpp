// Reads what the monitor needs to know about processes from /proc: the list of process ids, the
// start time and processor time of one process, its memory footprint and storage counters, its
// identity, and the running application it is. Replaces libproc and the running-application
// lookup; the /proc root and the application lookup are parameters, so tests use fixture trees.
//
// Start times are the boot time plus the start ticks of /proc/<pid>/stat. The kernel derives the
// boot time from the wall clock on every read, so a clock step would move every start time and
// change every identity; the boot time is therefore read once and kept.
//
// Stat, status and io records are re-read through descriptors kept per process (ProcessFiles), and
// program links are resolved through a short-lived cache (ProgramPathCache): the samplers read
// every process every few seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Processes/MonitoredProcessIdentity.hpp>
#include <MonitorKit/Processes/ProcessFiles.hpp>
#include <MonitorKit/Processes/ProcessRunCache.hpp>
#include <MonitorKit/Processes/ProcessStatistics.hpp>
#include <MonitorKit/Processes/ProgramPathCache.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>
#include <PlatformKit/RunningApplication.hpp>

namespace corvane {

// A process start time, as whole seconds of the Unix epoch and the microseconds within.
struct ProcessStartTime {
  std::uint64_t seconds = 0;
  std::uint64_t microseconds = 0;

  bool operator==(const ProcessStartTime&) const = default;
};

class ProcessInspector {
 public:
  // `ticksPerSecond`: the clock tick of /proc/<pid>/stat (0: the machine's USER_HZ).
  ProcessInspector(SystemRoots roots, std::shared_ptr<const RunningApplications> applications,
                   long ticksPerSecond = 0);
  ProcessInspector(const ProcessInspector&) = delete;
  ProcessInspector& operator=(const ProcessInspector&) = delete;

  // The ids of every process, ascending; empty when /proc cannot be listed. Closes the kept
  // descriptors of processes that are no longer listed.
  [[nodiscard]] std::vector<std::int32_t> listAllPIDs() const;

  // The parsed /proc/<pid>/stat; nothing when it is gone or unreadable.
  [[nodiscard]] std::optional<ProcessStat> stat(std::int32_t pid) const;
  // The start time of a stat record; nothing while the boot time cannot be read.
  [[nodiscard]] std::optional<ProcessStartTime> startTime(const ProcessStat& stat) const;

  // Processor time of every thread so far, ended threads included, in nanoseconds (user +
  // system ticks of the stat record). schedstat is not used: it counts the main thread only.
  [[nodiscard]] std::uint64_t processorTime(const ProcessStat& stat) const;
  // RssAnon + RssShmem + VmSwap in bytes; nothing for kernel threads or an unreadable status.
  [[nodiscard]] std::optional<std::uint64_t> memoryFootprint(std::int32_t pid) const;
  // Nothing when /proc/<pid>/io cannot be read (another user's process, unless root).
  [[nodiscard]] std::optional<ProcessIOCounters> ioCounters(std::int32_t pid) const;
  // argv[0] of /proc/<pid>/cmdline; nothing when empty or unreadable.
  [[nodiscard]] std::optional<std::string> firstArgument(std::int32_t pid) const;

  // The identity of the live process `pid` (see MonitoredProcessIdentity::read).
  [[nodiscard]] std::optional<MonitoredProcessIdentity> identity(std::int32_t pid) const;
  // The same without the application fields (bundle, desktop entry, owner name): only what the
  // identity's id is made of, for checks that compare ids of many processes. Cheaper.
  [[nodiscard]] std::optional<MonitoredProcessIdentity> runIdentity(std::int32_t pid) const;
  // The same for a loop over every listed process: the program of a run seen before is taken
  // from the run cache (see ProcessRunCache), so one stat read is all a known run costs. A check
  // before acting on a process uses runIdentity.
  [[nodiscard]] std::optional<MonitoredProcessIdentity> listedRunIdentity(std::int32_t pid) const;
  // Fills the application fields of a run identity from its program.
  void completeIdentity(MonitoredProcessIdentity& identity) const;

  // The running application process `pid` is, for this user.
  [[nodiscard]] std::optional<RunningApplication> runningApplication(std::int32_t pid) const;
  [[nodiscard]] const RunningApplications& applications() const { return *applications_; }

  [[nodiscard]] const SystemRoots& roots() const { return roots_; }

  // This machine's /proc and running applications, created on first use.
  [[nodiscard]] static const ProcessInspector& shared();
  // The same, owned jointly (it is never destroyed), for samplers that keep it.
  [[nodiscard]] static std::shared_ptr<const ProcessInspector> sharedPointer();

 private:
  [[nodiscard]] std::optional<std::uint64_t> bootTime() const;
  // The exe link of `pid` resolved, as ProcFs::executablePath gives it.
  [[nodiscard]] std::optional<std::string> executablePath(std::int32_t pid) const;

  const SystemRoots roots_;
  const std::shared_ptr<const RunningApplications> applications_;
  const std::uint64_t ticksPerSecond_;

  // Caches: what they hold is read afresh whenever it could have changed.
  mutable ProcessFiles files_;
  mutable ProgramPathCache programPaths_;
  mutable ProcessRunCache runs_;

  mutable std::mutex bootTimeLock_;
  mutable std::optional<std::uint64_t> bootTime_;
};

}  // namespace corvane
