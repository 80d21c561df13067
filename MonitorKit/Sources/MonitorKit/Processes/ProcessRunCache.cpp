/*
 * Holds at most one run per pid and returns its program only while start ticks and command both
 * match, so a reused pid misses until store() overwrites the old run.
 */
#include <algorithm>

#include <MonitorKit/Processes/ProcessRunCache.hpp>

namespace corvane {

std::optional<std::string> ProcessRunCache::program(const ProcessStat& stat) const {
  const std::lock_guard guard(lock_);
  const auto found = runs_.find(stat.pid);
  if (found == runs_.end() || found->second.startTicks != stat.startTicks ||
      found->second.command != stat.command) {
    return std::nullopt;
  }
  return found->second.program;
}

void ProcessRunCache::store(const ProcessStat& stat, std::string program) {
  const std::lock_guard guard(lock_);
  runs_.insert_or_assign(stat.pid, Run{stat.startTicks, stat.command, std::move(program)});
}

void ProcessRunCache::keepOnly(const std::vector<std::int32_t>& pids) {
  const std::lock_guard guard(lock_);
  // The binary search needs ascending pids; unsorted input could drop processes still listed.
  std::erase_if(runs_, [&](const auto& entry) {
    return !std::binary_search(pids.begin(), pids.end(), entry.first);
  });
}

}  // namespace corvane
