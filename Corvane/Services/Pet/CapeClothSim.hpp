// The knight's cape as a damped spring: it swings when the pet is dragged, settles back, and
// ripples in an idle breeze that slows while the pet sleeps. One instance per pet view, stepped
// once a frame on the main thread.
#pragma once

#include <optional>

#include "Services/Pet/PetDragMotion.hpp"

namespace corvane {

struct CapeClothSnapshot {
  // Swing, degrees within ±12 (positive clockwise on screen).
  double angle = 0;
  // Hem displacement within ±0.55.
  double hemTip = 0;
  // Already scaled for dragging and sleep, within ±1.
  double breeze = 0;
  bool dragging = false;
  // Agitation, 0 to 1.
  double energy = 0;
};

class CapeClothSim {
 public:
  static constexpr double maxAngle = 12.0;
  static constexpr double maxHem = 0.55;
  static constexpr double spring = 70.0;
  static constexpr double damp = 9.0;
  static constexpr double kickAngle = 3.4;
  static constexpr double kickHem = 0.03;

  // Advances one frame. `now` in seconds; the cape's size does not enter the step (its units are
  // size-independent), nor does the drag's velocity.
  CapeClothSnapshot tick(double now, double capeW, double capeH, const PetDragMotion& body,
                         bool sleep);
  // Back to rest; the next step is like the first one of a new instance.
  void reset();

  // The velocities the next step starts from, for tests of the forcing.
  [[nodiscard]] double angularVelocity() const { return angVel_; }
  [[nodiscard]] double hemVelocity() const { return hemVel_; }

 private:
  std::optional<double> lastTime_;
  bool wasDragging_ = false;
  double lastTX_ = 0;
  double lastTY_ = 0;
  double angle_ = 0;
  double angVel_ = 0;
  double hemTip_ = 0;
  double hemVel_ = 0;
  double energy_ = 0;
  double phase_ = 0;
  double phase2_ = 0;
};

}  // namespace corvane
