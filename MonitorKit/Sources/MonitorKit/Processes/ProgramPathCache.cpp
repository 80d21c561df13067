/*
 * Looks a link up under the lock but resolves a miss outside it, so a slow resolution blocks no
 * other caller; two threads missing together may both resolve, and the later store wins.
 */
#include <MonitorKit/Processes/ProgramPathCache.hpp>

namespace corvane {

ProgramPathCache::ProgramPathCache(Resolve resolve, Now now)
    : resolve_(std::move(resolve)), now_(std::move(now)) {}

std::string ProgramPathCache::resolved(const std::string& link) {
  const auto now = now_();
  {
    const std::lock_guard guard(lock_);
    if (const auto found = entries_.find(link);
        found != entries_.end() && now - found->second.stored < lifetime) {
      return found->second.resolved;
    }
  }
  std::string resolved = resolve_(link);
  const std::lock_guard guard(lock_);
  // Bounds the memory by dropping everything at once, unexpired entries included.
  if (entries_.size() >= capacity) {
    entries_.clear();
  }
  entries_.insert_or_assign(link, Entry{resolved, now});
  return resolved;
}

}  // namespace corvane
