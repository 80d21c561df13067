/*
 * Each tick turns the time since the previous one into a bounded step, kicks the velocities by how
 * far the drag moved, then integrates two damped springs, one for the swing and one for the hem.
 * Agitation and breeze come from the result, and outside a drag the breeze pushes the velocities
 * that the following tick starts from. State carries over between calls, so the order and timing
 * of ticks shape the motion.
 */
#include "Services/Pet/CapeClothSim.hpp"

#include <algorithm>
#include <cmath>

namespace corvane {

CapeClothSnapshot CapeClothSim::tick(double now, double, double, const PetDragMotion& body,
                                     bool sleep) {
  constexpr double firstStep = 1.0 / 30;
  constexpr double shortestStep = 1.0 / 90;
  constexpr double longestStep = 0.05;
  double dt = firstStep;
  // The first tick has no earlier time and keeps 1/30 s. After a stall of 2 s the step is still
  // 0.05 s, so the springs don't leap.
  if (lastTime_.has_value()) {
    const double difference = now - *lastTime_;
    // A zero, negative or undefined difference integrates as the shortest step.
    dt = std::isnan(difference) ? shortestStep : std::clamp(difference, shortestStep, longestStep);
  }
  lastTime_ = now;

  double speed = 0;
  double drive = 1.0;
  double energyRate = 5;
  // A translation that is not a number moves nothing, so the cape never takes it in.
  const bool finiteTranslation =
      std::isfinite(body.translation.width()) && std::isfinite(body.translation.height());
  if (body.isActive) {
    // The first frame of a drag only records its translation; measuring from the previous drag's
    // last point would jerk the cape.
    if (wasDragging_ && finiteTranslation) {
      const double dx = body.translation.width() - lastTX_;
      const double dy = body.translation.height() - lastTY_;
      speed = std::hypot(dx, dy);
      angVel_ += kickAngle * dx + 0.22 * kickAngle * dy;
      hemVel_ -= kickHem * dx + 0.18 * kickHem * dy;
    }
    if (finiteTranslation) {
      lastTX_ = body.translation.width();
      lastTY_ = body.translation.height();
      wasDragging_ = true;
    }
    drive = 0.4;
    energyRate = 12;
  } else {
    wasDragging_ = false;
  }

  angVel_ =
      std::clamp((angVel_ - drive * spring * angle_ * dt) * std::exp(-damp * dt), -90.0, 90.0);
  hemVel_ = std::clamp(
      (hemVel_ - drive * 1.1 * spring * hemTip_ * dt) * std::exp(-1.05 * damp * dt), -2.5, 2.5);
  angle_ = std::clamp(angle_ + angVel_ * dt, -maxAngle, maxAngle);
  hemTip_ = std::clamp(hemTip_ + hemVel_ * dt, -maxHem, maxHem);

  const double target = std::min(
      1.0, speed / 10 + 0.5 * std::abs(angle_) / maxAngle + 0.35 * std::abs(hemTip_) / maxHem);
  // This share stays below 1 for any step, so energy_ approaches the target without passing it.
  energy_ += (target - energy_) * (1 - std::exp(-energyRate * dt));

  const double omega = sleep ? 1.15 : 2.8;
  phase_ += omega * dt;
  phase2_ += 1.65 * omega * dt;
  const double s1 = std::sin(phase_);
  const double s2 = std::sin(phase2_ + 0.7);
  const double s3 = std::sin(0.5 * phase_ + 1.1);
  // The weights add up to 1, which keeps the breeze within ±1.
  const double breeze = 0.55 * s1 + 0.3 * s2 + 0.15 * s3;

  if (!body.isActive) {
    const double factor = sleep ? 0.45 : 1.0;
    angVel_ += (sleep ? 8.0 : 22.0) * breeze * factor * dt;
    hemVel_ += ((sleep ? 1.2 : 3.2) * breeze + (sleep ? 0.35 : 1.0) * s2) * factor * dt;
  }

  const double scale = body.isActive ? 0.1 : (sleep ? 0.5 : 1.0);
  return {angle_, hemTip_, breeze * scale, body.isActive, energy_};
}

void CapeClothSim::reset() {
  *this = CapeClothSim();
}

}  // namespace corvane
