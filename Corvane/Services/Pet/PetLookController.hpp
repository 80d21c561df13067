// The drawn pet's gaze and blinking. While the pointer is over the pet's window the eyes follow
// it (polled every 33 ms); when it leaves, scripted glances take over; blinking runs on its own.
// Main thread only; the loops are delayed tasks of the main queue that hold the controller
// weakly and stop within one step once cancelled.
#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/Pet/RandomSource.hpp"

namespace corvane {

struct PetLookEnvironment {
  MainQueue& queue;
  RandomSource& random;
  // The pointer in screen coordinates (y downward); nothing when the window system does not tell.
  std::function<std::optional<QPointF>()> pointer;
  // The host window's frame in screen coordinates; nothing without a window.
  std::function<std::optional<QRectF>()> windowFrame;
  std::function<bool()> applicationActive;
};

class PetLookController {
 public:
  enum class Property { look, blink, spark, mouseInsideWindow };

  // How long the view eases the gaze back to the centre when tracking is turned off.
  static constexpr double resetEaseSeconds = 0.25;
  static constexpr double trackingInterval = 0.033;

  explicit PetLookController(PetLookEnvironment environment);
  PetLookController(const PetLookController&) = delete;
  PetLookController& operator=(const PetLookController&) = delete;
  ~PetLookController();

  void start(bool tracking);
  void setActive(bool active);
  void setTracksLook(bool tracks);
  void stop();

  // Written by the tracking host: the pet's centre in window coordinates (y downward) and size.
  void setPetCenterInWindow(std::optional<QPointF> center) { petCenterInWindow_ = center; }
  void setPetSize(double size) { petSize_ = size; }
  // Where the pointer outside the window is unknown, the window's leave and enter events say it.
  void setPointerLeftWindow(bool left) { pointerLeftWindow_ = left; }

  // Gaze in units of the tracking radius, x to the right and y upward, each within -1...1.
  [[nodiscard]] QPointF look() const { return look_; }
  [[nodiscard]] bool blink() const { return blink_; }
  [[nodiscard]] bool spark() const { return spark_; }
  [[nodiscard]] bool mouseInsideWindow() const { return mouseInsideWindow_; }
  [[nodiscard]] bool isIdlePlaying() const { return isIdlePlaying_; }
  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  // One tracking step, as the loop runs it every 33 ms.
  void tickTrack();

  // The tracking radius: 1.35 times the pet's size, at least 48 points.
  [[nodiscard]] static double trackingRadius(double petSize);
  // The gaze towards `pointer` from `center`, both in window coordinates (y downward).
  [[nodiscard]] static QPointF trackedLook(QPointF pointer, QPointF center, double petSize);
  // Steps of an eased move: the duration over 0.03 s, at least 4.
  [[nodiscard]] static int easedStepCount(double duration);
  // Ease in and out over 0...1.
  [[nodiscard]] static double ease(double t);

 private:
  struct Move {
    QPointF target;
    double duration = 0;
    // Pause after the move (a hold), in seconds.
    double pause = 0;
  };

  void startBlink();
  void startTrackingLoop();
  void scheduleTrack();
  void startIdlePlay();
  void stopIdlePlay(bool resetLook);
  void cancelTasks();
  [[nodiscard]] std::vector<Move> idleCycle();
  [[nodiscard]] QPointF randomGlance(double low, double high);
  void runIdle(std::vector<Move> plan, std::size_t move, int step, QPointF from,
               std::uint64_t generation);
  void setLook(QPointF look);
  void publishLook(QPointF look);
  void setBlink(bool blink);
  MainQueue::Scheduled after(double seconds, std::function<void(PetLookController&)> task);

  PetLookEnvironment environment_;
  QPointF look_;
  bool blink_ = false;
  bool spark_ = false;
  bool mouseInsideWindow_ = true;
  std::optional<QPointF> petCenterInWindow_;
  double petSize_ = 92;
  bool pointerLeftWindow_ = false;
  MainQueue::Scheduled blinkTask_;
  MainQueue::Scheduled trackTask_;
  MainQueue::Scheduled idleTask_;
  bool trackRunning_ = false;
  std::uint64_t blinkGeneration_ = 0;
  std::uint64_t trackGeneration_ = 0;
  std::uint64_t idleGeneration_ = 0;
  bool enabled_ = false;
  bool active_ = true;
  bool isIdlePlaying_ = false;
  Signal<Property> changed_;
  std::shared_ptr<PetLookController*> self_;
};

}  // namespace corvane
