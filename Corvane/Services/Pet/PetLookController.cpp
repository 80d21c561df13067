/*
 * Runs three chains of delayed tasks on the main queue: pointer tracking, idle glances and
 * blinking. Each chain posts its next step through after() and carries the generation number it
 * was started with, so raising the counter makes a leftover task end without effect. tickTrack()
 * arbitrates the gaze: inside the window it follows the pointer, and on leaving it hands over to
 * runIdle(). Changes of the gaze, blink, spark and pointer state are announced through `changed_`.
 * Tracking runs only while both `enabled_` (wanted) and `active_` (not paused) hold.
 */
#include "Services/Pet/PetLookController.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

namespace corvane {
namespace {

// At the default size of 92 the radius is 124.2, so this is about half a point of pointer travel.
constexpr double filterStep = 0.004;
// About 7.5 points around the centre at the default size; within it the pet looks straight ahead.
constexpr double deadZone = 0.06;

// Infinity and NaN become 0, since std::clamp would let a NaN through into the gaze.
double clampUnit(double value) {
  return std::isfinite(value) ? std::clamp(value, -1.0, 1.0) : 0.0;
}

}  // namespace

// `self_` is the sole strong reference to a pointer to this object. Tasks keep weak ones, so they
// can tell whether the controller still exists; copying is deleted because the pointer would then
// name the wrong object.
PetLookController::PetLookController(PetLookEnvironment environment)
    : environment_(std::move(environment)), self_(std::make_shared<PetLookController*>(this)) {}

PetLookController::~PetLookController() {
  blinkTask_.cancel();
  trackTask_.cancel();
  idleTask_.cancel();
  self_.reset();
}

double PetLookController::trackingRadius(double petSize) {
  const double radius = petSize * 1.35;
  // Written as a comparison so that a NaN size also gives 48. The floor applies below a size of
  // about 35.6.
  return radius > 48 ? radius : 48;
}

// At size 92, a pointer 62.1 points right of and 31.05 above the centre gives (0.5, 0.25). Each
// axis is clamped by itself, so a diagonal gaze can be longer than 1.
QPointF PetLookController::trackedLook(QPointF pointer, QPointF center, double petSize) {
  const double radius = trackingRadius(petSize);
  // Window coordinates run downward; the gaze looks up for a positive y.
  QPointF look(clampUnit((pointer.x() - center.x()) / radius),
               clampUnit(-(pointer.y() - center.y()) / radius));
  if (std::hypot(look.x(), look.y()) < deadZone) {
    look = QPointF(0, 0);
  }
  return look;
}

// A move of 0.35 s takes 11 steps; one of 0.1 s would give 3 and is raised to 4.
int PetLookController::easedStepCount(double duration) {
  return std::max(4, static_cast<int>(std::floor(duration / 0.03)));
}

// Two parabolas that meet at 0.5: ease(0.25) is 0.125 and ease(0.75) is 0.875.
double PetLookController::ease(double t) {
  return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2;
}

// Posts `task` so that it receives the controller as an argument instead of capturing `this`; once
// the controller is gone the lock fails and the task is skipped. Negative delays count as zero.
MainQueue::Scheduled PetLookController::after(double seconds,
                                              std::function<void(PetLookController&)> task) {
  const auto delay = std::chrono::duration_cast<Clock::Duration>(
      std::chrono::duration<double>(std::max(0.0, seconds)));
  return environment_.queue.postAfter(
      delay, [weak = std::weak_ptr<PetLookController*>(self_), task = std::move(task)] {
        if (const auto self = weak.lock()) {
          task(**self);
        }
      });
}

void PetLookController::start(bool tracking) {
  // Stored even while inactive, so that a later setActive(true) starts the tracking loop.
  enabled_ = tracking;
  if (!active_) {
    return;
  }
  startBlink();
  if (enabled_) {
    startTrackingLoop();
  }
}

void PetLookController::setActive(bool active) {
  if (active == active_) {
    return;
  }
  active_ = active;
  if (active) {
    startBlink();
    if (enabled_) {
      startTrackingLoop();
    }
    return;
  }
  // `enabled_` is left alone, so reactivating resumes tracking if it was wanted before.
  cancelTasks();
}

void PetLookController::stop() {
  enabled_ = false;
  cancelTasks();
}

void PetLookController::cancelTasks() {
  trackTask_.cancel();
  trackRunning_ = false;
  // Cancelling alone is not relied on: a task that runs anyway finds a newer generation and
  // returns.
  ++trackGeneration_;
  isIdlePlaying_ = false;
  idleTask_.cancel();
  ++idleGeneration_;
  blinkTask_.cancel();
  ++blinkGeneration_;
  // A blink cut short would otherwise leave the eyes shut until the next loop's first blink.
  setBlink(false);
}

void PetLookController::setTracksLook(bool tracks) {
  if (tracks) {
    // The tracking host calls this on every geometry change, so a repeated request must not
    // restart the loop or recentre the gaze.
    if (enabled_ && active_ && trackRunning_) {
      return;
    }
    enabled_ = true;
    if (active_) {
      startTrackingLoop();
      return;
    }
  } else {
    if (!enabled_ && !trackRunning_) {
      return;
    }
    enabled_ = false;
  }
  // Reached when tracking is switched off, or switched on while inactive. In the second case
  // `enabled_` is already set and setActive(true) starts the loop.
  trackTask_.cancel();
  trackRunning_ = false;
  ++trackGeneration_;
  stopIdlePlay(true);
}

void PetLookController::startTrackingLoop() {
  if (!active_ || trackRunning_) {
    return;
  }
  trackRunning_ = true;
  scheduleTrack();
}

void PetLookController::scheduleTrack() {
  const std::uint64_t generation = trackGeneration_;
  trackTask_ = after(trackingInterval, [generation](PetLookController& self) {
    // The flag matters besides the generation: if a listener stops tracking during tickTrack(),
    // the next task is posted with the new generation and only the flag ends it.
    if (self.trackGeneration_ != generation || !self.trackRunning_) {
      return;
    }
    self.tickTrack();
    self.scheduleTrack();
  });
}

void PetLookController::tickTrack() {
  // Returning early leaves the gaze as it is; the loop keeps polling and picks up once the
  // application is active again.
  if (!enabled_ || !environment_.applicationActive()) {
    return;
  }
  const std::optional<QRectF> frame = environment_.windowFrame();
  if (!frame.has_value() || !petCenterInWindow_.has_value()) {
    return;
  }
  const std::optional<QPointF> pointer = pointerLeftWindow_ ? std::nullopt : environment_.pointer();
  // The frame inset by 1 point; the leading edges belong to it, the trailing ones do not.
  const QRectF inner = frame->adjusted(1, 1, -1, -1);
  const bool inside = pointer.has_value() && pointer->x() >= inner.left() &&
                      pointer->x() < inner.right() && pointer->y() >= inner.top() &&
                      pointer->y() < inner.bottom();
  if (inside) {
    // Idle play stops without recentring, because the pointer sets the gaze right below.
    if (!mouseInsideWindow_) {
      mouseInsideWindow_ = true;
      changed_.emit(Property::mouseInsideWindow);
      stopIdlePlay(false);
    }
    setLook(trackedLook(*pointer - frame->topLeft(), *petCenterInWindow_, petSize_));
    return;
  }
  // Acts on the transition only. The flag starts out true, so a pointer that is outside at the
  // first effective tick starts idle play.
  if (mouseInsideWindow_) {
    mouseInsideWindow_ = false;
    changed_.emit(Property::mouseInsideWindow);
    startIdlePlay();
  }
}

void PetLookController::setLook(QPointF look) {
  // Compares with the last published gaze, so slow drift adds up until it passes the step.
  if (std::abs(look.x() - look_.x()) > filterStep || std::abs(look.y() - look_.y()) > filterStep) {
    publishLook(look);
  }
}

void PetLookController::publishLook(QPointF look) {
  if (look == look_) {
    return;
  }
  look_ = look;
  changed_.emit(Property::look);
}

void PetLookController::startIdlePlay() {
  if (!active_ || !enabled_ || isIdlePlaying_) {
    return;
  }
  isIdlePlaying_ = true;
  idleTask_.cancel();
  const std::uint64_t generation = ++idleGeneration_;
  // The first plan only eases back to the centre; when it is used up, runIdle() draws the next
  // from idleCycle().
  runIdle({Move{QPointF(0, 0), 0.35, 0}}, 0, 0, look_, generation);
}

void PetLookController::stopIdlePlay(bool resetLook) {
  isIdlePlaying_ = false;
  idleTask_.cancel();
  ++idleGeneration_;
  if (resetLook) {
    publishLook(QPointF(0, 0));
  }
}

QPointF PetLookController::randomGlance(double low, double high) {
  const double radius = environment_.random.between(low, high);
  const double angle = environment_.random.between(0, 2 * std::numbers::pi);
  // The factor 0.85 flattens the circle: with a radius of 0.9 the eyes rise or fall by 0.765 at
  // most.
  return {clampUnit(radius * std::cos(angle)), clampUnit(0.85 * radius * std::sin(angle))};
}

std::vector<PetLookController::Move> PetLookController::idleCycle() {
  RandomSource& random = environment_.random;
  std::vector<Move> plan;
  switch (random.index(5)) {
    case 0:
      plan = {{randomGlance(0.55, 0.9), 0.45, random.between(0.9, 1.6)}};
      break;
    case 1:
      plan = {{QPointF(-0.7, 0.1), 0.28, 0.28},
              {QPointF(0.7, 0.05), 0.32, 0.28},
              {QPointF(0, 0), 0.3, 0}};
      break;
    case 2: {
      const QPointF up(random.between(-0.25, 0.25), 0.65);
      plan = {{up, 0.4, random.between(0.7, 1.2)}, {QPointF(0, 0), 0.35, 0}};
      break;
    }
    case 3: {
      const double x = random.between(-0.15, 0.15);
      const double y = random.between(-0.1, 0.15);
      plan = {{QPointF(x, y), 0.5, random.between(1.4, 2.4)}};
      break;
    }
    default: {
      const QPointF glance = randomGlance(0.35, 0.7);
      plan = {{glance, 0.38, random.between(0.5, 1.0)}, {QPointF(0, 0), 0.4, 0}};
      break;
    }
  }
  // Lengthens the last hold, so cycles ending with a pause of 0 still rest before the next. Each
  // case must leave at least one move in the plan.
  plan.back().pause += random.between(0.2, 0.6);
  return plan;
}

// Performs one step and posts the next, with the plan and position travelling inside the task. A
// move publishes its eased steps, lands on the target, holds for its pause, and passes on to the
// next move.
void PetLookController::runIdle(std::vector<Move> plan, std::size_t move, int step, QPointF from,
                                std::uint64_t generation) {
  if (generation != idleGeneration_) {
    return;
  }
  if (move >= plan.size()) {
    if (!isIdlePlaying_ || !enabled_) {
      return;
    }
    plan = idleCycle();
    move = 0;
    step = 0;
    from = look_;
  }
  // A copy, because the plan is moved into the next task while the move's values are still needed.
  const Move current = plan[move];
  const int steps = easedStepCount(current.duration);
  if (step < steps) {
    const double t = static_cast<double>(step + 1) / steps;
    publishLook(from + (current.target - from) * ease(t));
    idleTask_ = after(current.duration / steps, [plan = std::move(plan), move, step, from,
                                                 generation](PetLookController& self) mutable {
      self.runIdle(std::move(plan), move, step + 1, from, generation);
    });
    return;
  }
  publishLook(current.target);
  idleTask_ = after(current.pause,
                    [plan = std::move(plan), move, generation](PetLookController& self) mutable {
                      // The next move starts from the gaze as it is after the pause.
                      self.runIdle(std::move(plan), move + 1, 0, self.look_, generation);
                    });
}

void PetLookController::startBlink() {
  blinkTask_.cancel();
  const std::uint64_t generation = ++blinkGeneration_;
  blinkTask_ = after(environment_.random.between(2.4, 3.6), [generation](PetLookController& self) {
    if (self.blinkGeneration_ != generation) {
      return;
    }
    self.setBlink(true);
    // Kept in the same handle as the wait, so cancelTasks() also reaches the reopening.
    self.blinkTask_ = self.after(0.1, [generation](PetLookController& again) {
      if (again.blinkGeneration_ != generation) {
        return;
      }
      again.setBlink(false);
      // Flips once per completed blink, which changes the highlight's opacity in an eye given this
      // flag.
      again.spark_ = !again.spark_;
      again.changed_.emit(Property::spark);
      again.startBlink();
    });
  });
}

void PetLookController::setBlink(bool blink) {
  if (blink_ != blink) {
    blink_ = blink;
    changed_.emit(Property::blink);
  }
}

}  // namespace corvane
