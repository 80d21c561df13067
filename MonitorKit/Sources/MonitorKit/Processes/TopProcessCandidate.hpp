// A process the top-list samplers measured, before it is confirmed and turned into a row: the
// run it belongs to, a name to fall back on and its usage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <PlatformKit/Hashing.hpp>

namespace corvane {

// One run of a process: a reused pid comes with another start time.
struct ProcessRunKey {
  std::int32_t pid = 0;
  std::uint64_t startSeconds = 0;
  std::uint64_t startMicroseconds = 0;

  bool operator==(const ProcessRunKey&) const = default;
};

struct ProcessRunKeyHash {
  std::size_t operator()(const ProcessRunKey& key) const noexcept {
    std::size_t seed = 0;
    hashCombine(seed, key.pid);
    hashCombine(seed, key.startSeconds);
    hashCombine(seed, key.startMicroseconds);
    return seed;
  }
};

struct TopProcessCandidate {
  ProcessRunKey key;
  std::string fallbackName;
  double usage = 0;
};

}  // namespace corvane
