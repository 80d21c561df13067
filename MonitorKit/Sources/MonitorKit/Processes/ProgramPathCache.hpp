// The resolved form of the program links that /proc/<pid>/exe hands out. Resolving a path takes
// a readlink per component, and the monitor resolves the same few programs for its rows every
// few seconds; a link's resolution is kept for a short while, so a program replaced by a
// symbolic link is still seen within seconds. The exe link itself is always read afresh.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>

namespace corvane {

class ProgramPathCache {
 public:
  using Resolve = std::function<std::string(const std::string& link)>;
  using Now = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::chrono::seconds lifetime{30};
  static constexpr std::size_t capacity = 1024;

  explicit ProgramPathCache(Resolve resolve, Now now = std::chrono::steady_clock::now);

  // `link` resolved, from the cache while its entry is younger than `lifetime`. Any thread.
  [[nodiscard]] std::string resolved(const std::string& link);

 private:
  struct Entry {
    std::string resolved;
    std::chrono::steady_clock::time_point stored;
  };

  const Resolve resolve_;
  const Now now_;
  std::mutex lock_;
  std::unordered_map<std::string, Entry> entries_;  // guarded by lock_
};

}  // namespace corvane
