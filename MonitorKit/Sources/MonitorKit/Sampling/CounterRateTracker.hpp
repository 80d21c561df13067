// Turns two consecutive readings of a cumulative counter pair (bytes read and written, pages
// swapped in and out) into a rate per second, per key. The owner reads the monotonic uptime once
// per pass, calls rate() once for each key it sees, then retain() with the keys of the pass. A
// rate needs a previous reading of the key at most 30 seconds older, and counters that did not go
// down; whatever the outcome, the new reading becomes the key's baseline. Confined to the owner's
// queue; no lock.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>

#include <MonitorKit/Sampling/IORate.hpp>

namespace corvane {

template <typename Key, typename Hash = std::hash<Key>>
class CounterRateTracker {
 public:
  struct Sample {
    std::uint64_t read = 0;
    std::uint64_t write = 0;
    // Seconds of monotonic uptime at which the counters were taken.
    double time = 0;
  };

  // Longest gap, in seconds, over which a rate is still given (inclusive).
  static constexpr double maximumGap = 30;

  // The rate since the key's previous reading, or nothing: no previous reading, `time` not
  // after it, a gap over 30 seconds, or a counter that went down. Records the reading always.
  std::optional<IORate> rate(const Key& key, std::uint64_t read, std::uint64_t write, double time) {
    std::optional<IORate> result;
    const auto found = previous_.find(key);
    if (found != previous_.end()) {
      const Sample& last = found->second;
      const double gap = time - last.time;
      if (time > last.time && gap <= maximumGap && read >= last.read && write >= last.write) {
        result = IORate{static_cast<double>(read - last.read) / gap,
                        static_cast<double>(write - last.write) / gap};
      }
    }
    previous_.insert_or_assign(key, Sample{read, write, time});
    return result;
  }

  // Forgets every key that `keys` does not contain (`keys.contains(key)`).
  template <typename KeySet>
  void retain(const KeySet& keys) {
    std::erase_if(previous_, [&](const auto& entry) { return !keys.contains(entry.first); });
  }

  [[nodiscard]] const std::unordered_map<Key, Sample, Hash>& previous() const { return previous_; }

 private:
  std::unordered_map<Key, Sample, Hash> previous_;
};

}  // namespace corvane
