/*
 * Turns timer ticks and direct requests into reads that run one at a time on a serial queue. A
 * request passes from requestRead through enqueueRead to runRead, which notes the valid
 * generation, calls read() and queues a follow-up if more requests came meanwhile. start, pause
 * and stop move the generation on under stateLock_, so a read queued or begun earlier no longer
 * matches and cannot publish. Repeaters are swapped under that lock but started, paused and
 * released after it is let go.
 */
#include <MonitorKit/Sampling/SamplerCore.hpp>
#include <PlatformKit/LeftoverReaper.hpp>

namespace corvane {
namespace {

int wholeSecondsAtLeastOne(int seconds) {
  return seconds < 2 ? 1 : seconds;
}

}  // namespace

SamplerCore::SamplerCore(int interval, std::string queueLabel, SamplerEnvironment environment)
    : environment_(std::move(environment)),
      queue_(std::make_unique<SerialExecutor>(std::move(queueLabel))),
      interval_(wholeSecondsAtLeastOne(interval)) {}

SamplerCore::~SamplerCore() {
  std::shared_ptr<Repeater> repeater;
  {
    std::lock_guard lock(stateLock_);
    repeater = std::move(repeater_);
  }
  repeater.reset();
  // The last reference went away inside one of our own reads: the queue cannot join its own
  // thread, so the reaper's thread waits for it. Whatever is still queued finds the sampler gone.
  if (queue_->isCurrent()) {
    LeftoverReaper::shared().destroy(std::move(queue_));
  }
}

void SamplerCore::start() {
  std::shared_ptr<Repeater> repeater;
  {
    std::lock_guard lock(stateLock_);
    if (running_) {
      return;
    }
    running_ = true;
    // A read still queued from an earlier run becomes stale here, even though running_ is true
    // again.
    ++generation_;
    if (!repeater_) {
      repeater_ = makeRepeater(interval_);
    }
    repeater = repeater_;
  }
  // Asked for here because a new repeater's first tick comes a full period later. It must follow
  // running_ = true, or requestRead would ignore it.
  requestRead();
  repeater->start();
}

void SamplerCore::pause() {
  std::shared_ptr<Repeater> repeater;
  {
    std::lock_guard lock(stateLock_);
    if (!running_) {
      return;
    }
    running_ = false;
    ++generation_;
    // readInFlight_ stays as it is: the read may still be on the queue, and runRead clears the
    // flag when it ends.
    readPending_ = false;
    repeater = repeater_;
  }
  if (repeater) {
    repeater->pause();
  }
  cancelCurrentRead();
}

void SamplerCore::stop() {
  std::shared_ptr<Repeater> repeater;
  {
    std::lock_guard lock(stateLock_);
    running_ = false;
    ++generation_;
    readPending_ = false;
    // With the repeater gone, the next start builds a new one on a fresh grid.
    repeater = std::move(repeater_);
  }
  if (repeater) {
    repeater->pause();
    repeater.reset();
  }
  cancelCurrentRead();
}

void SamplerCore::setInterval(int seconds) {
  const int period = wholeSecondsAtLeastOne(seconds);
  {
    std::lock_guard lock(stateLock_);
    if (period == interval_) {
      return;
    }
    interval_ = period;
  }
  // Called after the lock is released, because replaceRepeater takes the same non-recursive mutex.
  replaceRepeater(period);
}

void SamplerCore::realign() {
  replaceRepeater(interval());
}

void SamplerCore::replaceRepeater(int seconds) {
  std::shared_ptr<Repeater> previous;
  std::shared_ptr<Repeater> replacement;
  bool wasRunning = false;
  {
    std::lock_guard lock(stateLock_);
    wasRunning = running_;
    previous = std::move(repeater_);
    // A sampler that is not running gets a repeater too; it stays paused until start finds it.
    repeater_ = makeRepeater(seconds);
    replacement = repeater_;
  }
  if (previous) {
    previous->pause();
    previous.reset();
  }
  if (wasRunning) {
    replacement->start();
  }
}

int SamplerCore::interval() const {
  std::lock_guard lock(stateLock_);
  return interval_;
}

bool SamplerCore::isPublicationCurrent(std::uint64_t generation) const {
  std::lock_guard lock(stateLock_);
  return running_ && generation == generation_;
}

bool SamplerCore::isRunning() const {
  std::lock_guard lock(stateLock_);
  return running_;
}

std::uint64_t SamplerCore::generation() const {
  std::lock_guard lock(stateLock_);
  return generation_;
}

void SamplerCore::requestRead() {
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(stateLock_);
    if (!running_) {
      return;
    }
    // Three ticks during one long read set the same flag three times and cost one further read.
    if (readInFlight_) {
      readPending_ = true;
      return;
    }
    readInFlight_ = true;
    generation = generation_;
  }
  enqueueRead(generation);
}

void SamplerCore::waitUntilIdle() {
  for (;;) {
    // The queue is first in, first out: once this marker ran, whatever was queued before it ended.
    queue_->submit([] {}).get();
    std::lock_guard lock(stateLock_);
    // The read that just ended may have queued a follow-up behind the marker. The flag is then
    // still set, and the loop sends another marker.
    if (!readInFlight_) {
      return;
    }
  }
}

void SamplerCore::performOnQueue(std::function<void()> command) {
  queue_->post([weak = weak_from_this(), command = std::move(command)] {
    if (const auto sampler = weak.lock()) {
      command();
    }
  });
}

bool SamplerCore::shouldContinueCurrentRead() const {
  std::lock_guard lock(stateLock_);
  return running_ && (!validPublishGeneration_ || *validPublishGeneration_ == generation_);
}

std::optional<SamplerCore::Admission> SamplerCore::admitPublication() const {
  std::lock_guard lock(stateLock_);
  const bool accepted =
      running_ && (!validPublishGeneration_ || *validPublishGeneration_ == generation_);
  if (!accepted) {
    return std::nullopt;
  }
  // Generation and date are taken under the lock that made the decision, so no pause can slip in
  // between.
  return Admission{generation_, environment_.clock->now()};
}

std::shared_ptr<Repeater> SamplerCore::makeRepeater(int seconds) {
  return std::make_shared<Repeater>(
      seconds,
      [weak = weak_from_this()] {
        if (const auto sampler = weak.lock()) {
          sampler->requestRead();
        }
      },
      environment_.timers);
}

void SamplerCore::enqueueRead(std::uint64_t generation) {
  queue_->post([weak = weak_from_this(), generation] {
    if (const auto sampler = weak.lock()) {
      sampler->runRead(generation);
    }
  });
}

void SamplerCore::runRead(std::uint64_t generation) {
  bool stale = false;
  {
    std::lock_guard lock(stateLock_);
    // A read queued under generation 3, followed by pause (4) and start (5), finds running_ true
    // but 5 != 3, so read() is skipped.
    stale = !running_ || generation_ != generation;
    validPublishGeneration_ = stale ? std::nullopt : std::optional(generation);
  }
  if (!stale) {
    if (lastReadGeneration_ != generation) {
      samplingDidStart();
      lastReadGeneration_ = generation;
    }
    read();
  }
  std::optional<std::uint64_t> followUp;
  {
    std::lock_guard lock(stateLock_);
    validPublishGeneration_.reset();
    readInFlight_ = false;
    // A start during an old read only sets readPending_, so this follow-up, under the new
    // generation, is the restarted sampler's first read. Setting readInFlight_ again under the
    // same lock keeps another request from queuing a second one.
    if (running_ && readPending_) {
      readPending_ = false;
      readInFlight_ = true;
      followUp = generation_;
    } else if (!running_) {
      readPending_ = false;
    }
  }
  if (followUp) {
    enqueueRead(*followUp);
  }
}

}  // namespace corvane
