// The program each listed run of a process runs, so a loop over every process reads a program
// link once per run instead of on every pass. A run is its pid, start ticks and command name: an
// exec keeps the first two but renames the command, so it counts as a new run. Entries go when
// their process is no longer listed. Checks made before acting on a process read afresh.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include <MonitorKit/Processes/ProcessStatistics.hpp>

namespace corvane {

class ProcessRunCache {
 public:
  // The resolved program of the run `stat` describes, when it was stored. Any thread.
  [[nodiscard]] std::optional<std::string> program(const ProcessStat& stat) const;
  void store(const ProcessStat& stat, std::string program);
  // Forgets the runs of processes not in `pids` (ascending).
  void keepOnly(const std::vector<std::int32_t>& pids);

 private:
  struct Run {
    std::uint64_t startTicks = 0;
    std::string command;
    std::string program;
  };

  mutable std::mutex lock_;
  std::unordered_map<std::int32_t, Run> runs_;  // guarded by lock_
};

}  // namespace corvane
