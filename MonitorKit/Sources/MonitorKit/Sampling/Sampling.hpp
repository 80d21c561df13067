// The protocol through which the monitor service drives a sampler without knowing what it reads.
// Sampler<T> (through SamplerCore) is its only implementation.
#pragma once

#include <cstdint>

namespace corvane {

class Sampling {
 public:
  virtual ~Sampling() = default;

  // Begins sampling: one read at once, then one per interval. Harmless while running.
  virtual void start() = 0;
  // Suspends the timer and drops any result still being read; `start` resumes the same timer.
  virtual void pause() = 0;
  // Drops the timer and any result still being read; always moves to a new generation.
  virtual void stop() = 0;
  // Re-times the sampler to whole `seconds` (below 2 means 1) without an immediate read.
  virtual void setInterval(int seconds) = 0;
  // Starts the sampler's grid of ticks afresh from now, at its current period and without a
  // read, so samplers re-timed at one moment tick together.
  virtual void realign() = 0;

  // The current period in whole seconds, never below 1.
  [[nodiscard]] virtual int interval() const = 0;
  // True when the sampler runs and `generation` is still its current generation, so a result
  // published under it may be shown.
  [[nodiscard]] virtual bool isPublicationCurrent(std::uint64_t generation) const = 0;

 protected:
  // Hooks: `setup` runs once right after construction, `read` takes one reading on the
  // sampler's own queue. Only the engine calls them.
  virtual void setup() = 0;
  virtual void read() = 0;
};

}  // namespace corvane
