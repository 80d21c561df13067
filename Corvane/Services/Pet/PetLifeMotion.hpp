// The pet's breathing, bobbing and swaying: a small sum of sines of the frame time per mood.
#pragma once

#include "Services/Pet/PetMood.hpp"

namespace corvane {

struct PetLifeMotion {
  // Vertical offset in points (downward).
  double bob = 0;
  // Lean in degrees (clockwise).
  double tilt = 0;
  // 0 to 1; drives the antenna and the talking mouth.
  double pulse = 0;
  // Scale of the ground shadow, near 1.
  double groundScale = 1;
};

// `t` in seconds since 1 January 2001, so a resumed pet continues at the phase of the real time.
[[nodiscard]] PetLifeMotion lifeMotion(PetMood mood, double t);

}  // namespace corvane
