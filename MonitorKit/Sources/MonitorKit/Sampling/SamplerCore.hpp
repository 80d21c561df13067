// The scheduling half of every sampler, free of the reading type: one serial queue where reads
// run one at a time, a repeater that asks for reads, coalescing of requests that arrive during a
// read, and a generation counter that keeps a read begun before a pause, stop or restart from
// publishing. Sampler<T> adds the typed value and its callbacks.
//
// Threads: the owner (the monitor service, on the main thread) calls start, pause, stop and
// setInterval; timer ticks only call requestRead; every hook, read and publication runs on the
// sampler's own queue. The state lock is held for a few field accesses only and never while a
// hook, callback, read or repeater call runs.
//
// Samplers live in shared_ptrs made by makeSampler (queued reads and timer ticks hold them
// weakly); a sampler built any other way never reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <MonitorKit/Sampling/Repeater.hpp>
#include <MonitorKit/Sampling/SamplerEnvironment.hpp>
#include <MonitorKit/Sampling/Sampling.hpp>
#include <PlatformKit/SerialExecutor.hpp>

namespace corvane {

class SamplerCore : public Sampling, public std::enable_shared_from_this<SamplerCore> {
 public:
  SamplerCore(const SamplerCore&) = delete;
  SamplerCore& operator=(const SamplerCore&) = delete;
  ~SamplerCore() override;

  void start() override;
  void pause() override;
  void stop() override;
  void setInterval(int seconds) override;
  void realign() override;
  [[nodiscard]] int interval() const override;
  [[nodiscard]] bool isPublicationCurrent(std::uint64_t generation) const override;

  // Asks for one read. Nothing while not running; while a read is queued or running, any number
  // of requests collapse into one follow-up read after it.
  void requestRead();

  [[nodiscard]] bool isRunning() const;
  // Moves on with every start, pause of a running sampler, and stop.
  [[nodiscard]] std::uint64_t generation() const;

  // Blocks until no read or command is queued or running. For tests and benchmarks; never call it
  // from the sampler's own queue or while a read waits for the caller.
  void waitUntilIdle();

 protected:
  // `interval` below 2 means 1; `queueLabel` names the sampler's serial queue.
  SamplerCore(int interval, std::string queueLabel, SamplerEnvironment environment);

  // Hooks for subclasses; the base versions do nothing.
  void setup() override {}
  void read() override {}
  // On the queue, before the first read of each generation: reset baselines kept between reads.
  virtual void samplingDidStart() {}
  // On the owner's thread after a pause or stop, possibly while a read runs on the queue: lets a
  // long read give up early. Overrides must be safe against that read.
  virtual void cancelCurrentRead() {}

  // Queues `command` on the sampler's queue, behind any read; it runs only if the sampler still
  // exists by then, and the sampler stays alive while it runs, so it may use the sampler. For
  // commands that change what reads keep (any thread).
  void performOnQueue(std::function<void()> command);

  // For long reads: false once the read's result could no longer be published.
  [[nodiscard]] bool shouldContinueCurrentRead() const;

  struct Admission {
    std::uint64_t generation;
    Clock::WallTime date;
  };
  // Decides whether a publication made now is accepted: the sampler runs and the publication
  // comes from outside a read or from a read of the current generation.
  [[nodiscard]] std::optional<Admission> admitPublication() const;

  [[nodiscard]] const Clock& clock() const { return *environment_.clock; }

 private:
  template <typename S, typename... Args>
  friend std::shared_ptr<S> makeSampler(Args&&... args);

  [[nodiscard]] std::shared_ptr<Repeater> makeRepeater(int seconds);
  // Replaces the repeater by one of `seconds` made now, running when the sampler runs.
  void replaceRepeater(int seconds);
  void enqueueRead(std::uint64_t generation);
  void runRead(std::uint64_t generation);

  const SamplerEnvironment environment_;
  std::unique_ptr<SerialExecutor> queue_;

  mutable std::mutex stateLock_;
  int interval_;
  std::shared_ptr<Repeater> repeater_;
  bool running_ = false;
  std::uint64_t generation_ = 0;
  bool readInFlight_ = false;
  bool readPending_ = false;
  std::optional<std::uint64_t> validPublishGeneration_;

  // Touched only on the queue.
  std::optional<std::uint64_t> lastReadGeneration_;
};

// Creates a sampler of type S and runs its setup hook before handing it out. The only way to
// make a sampler.
template <typename S, typename... Args>
std::shared_ptr<S> makeSampler(Args&&... args) {
  auto sampler = std::make_shared<S>(std::forward<Args>(args)...);
  static_cast<SamplerCore&>(*sampler).setup();
  return sampler;
}

}  // namespace corvane
