// The animation time of one scan page's artwork. The page keeps one clock for its life and hands
// it to every activity card it shows, so the artwork does not restart when a card is rebuilt or
// the page switches layout. Time is banked while no card animates; a new run of the journey (a
// new start date) starts again from zero. Never runs backwards, even when the wall clock does.
// Main thread only.
#pragma once

#include <optional>
#include <string>

#include <PlatformKit/Clock.hpp>

#include "Services/Artwork/ScanJourneyValue.hpp"

namespace corvane {

class ScanAnimationClock {
 public:
  // Which card instance drives the clock; only its identity is used.
  using Owner = const void*;

  // The last active stage id seen; it stays after the run ends.
  [[nodiscard]] const std::optional<std::string>& stageID() const { return stageID_; }
  [[nodiscard]] std::optional<Owner> activeOwner() const { return activeOwner_; }
  [[nodiscard]] bool isRunning() const { return runningSince_.has_value(); }

  // Seconds of animation at `now`: the banked time plus the current running stretch.
  [[nodiscard]] double time(Clock::WallTime now) const;

  // A card reports the journey it shows and whether it animates. A new start date resets the
  // clock; an animating card becomes the driver and starts the clock when it stands; a card that
  // does not animate freezes the clock when the journey is stopped or when it is the driver.
  // Returns whether `stageID` changed.
  bool sync(const ScanJourneyValue& journey, bool animating, Owner owner, Clock::WallTime now);

  // The driving card (or any, while none drives) holds the artwork at `time`: the clock stands
  // there, with no driver, until a card animates again. A `time` the clock has passed since the
  // last frame was drawn sets it back to that time, which no frame has shown; a later one is
  // taken as now.
  void holdAt(Owner owner, double time, Clock::WallTime now);

  // A card leaves the screen: when it drives the clock, the clock freezes and has no driver.
  void release(Owner owner, Clock::WallTime now);

 private:
  void freeze(Clock::WallTime now);

  std::optional<std::string> stageID_;
  std::optional<Clock::WallTime> session_;
  double accumulated_ = 0;
  std::optional<Clock::WallTime> runningSince_;
  std::optional<Owner> activeOwner_;
};

}  // namespace corvane
