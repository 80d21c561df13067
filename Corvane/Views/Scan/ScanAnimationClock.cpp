/*
 * Keeps one animation time for several cards: `accumulated_` holds the finished stretches and
 * `runningSince_` the start of the open one. `sync` starts, hands over or freezes the clock, and a
 * new run's start time resets it.
 */
#include "Views/Scan/ScanAnimationClock.hpp"

#include <algorithm>
#include <chrono>

namespace corvane {
namespace {

// A wall clock can be set back, which counts as no time passed.
double elapsedSeconds(Clock::WallTime from, Clock::WallTime to) {
  return std::max(0.0, std::chrono::duration<double>(to - from).count());
}

}  // namespace

double ScanAnimationClock::time(Clock::WallTime now) const {
  return accumulated_ + (runningSince_ ? elapsedSeconds(*runningSince_, now) : 0.0);
}

bool ScanAnimationClock::sync(const ScanJourneyValue& journey, bool animating, Owner owner,
                              Clock::WallTime now) {
  const std::optional<std::string> stageBefore = stageID_;
  if (session_ != journey.startedAt) {
    session_ = journey.startedAt;
    accumulated_ = 0;
    runningSince_.reset();
    activeOwner_.reset();
    stageID_.reset();
  }
  // A journey between stages keeps the last stage id.
  if (journey.activeID && journey.activeID != stageID_) {
    stageID_ = journey.activeID;
  }
  if (animating) {
    // The latest animating card takes over without restarting the open stretch.
    activeOwner_ = owner;
    if (!runningSince_) {
      runningSince_ = now;
    }
  } else if (journey.status == ScanJourney::Status::stopped || activeOwner_ == owner) {
    freeze(now);
    activeOwner_.reset();
  }
  return stageID_ != stageBefore;
}

void ScanAnimationClock::holdAt(Owner owner, double time, Clock::WallTime now) {
  if (activeOwner_ && activeOwner_ != owner) {
    return;
  }
  // Can move time back but not ahead: at 5.0, asking for 5.3 gives 5.0 and asking for 4.8 gives
  // 4.8.
  accumulated_ = std::max(0.0, std::min(time, this->time(now)));
  runningSince_.reset();
  activeOwner_.reset();
}

void ScanAnimationClock::release(Owner owner, Clock::WallTime now) {
  if (activeOwner_ == owner) {
    freeze(now);
    activeOwner_.reset();
  }
}

void ScanAnimationClock::freeze(Clock::WallTime now) {
  if (runningSince_) {
    accumulated_ += elapsedSeconds(*runningSince_, now);
  }
  runningSince_.reset();
}

}  // namespace corvane
