/*
 * Computes the pet's pose as a pure function of mood and time, so nothing has to be stored between
 * frames. Each mood supplies bob, tilt and pulse, and the ground shadow's scale is then derived
 * from the bob.
 */
#include "Services/Pet/PetLifeMotion.hpp"

#include <cmath>

namespace corvane {

PetLifeMotion lifeMotion(PetMood mood, double t) {
  using std::sin;
  PetLifeMotion motion;
  double k = 0;
  switch (mood) {
    case PetMood::idle:
      motion = {1.35 * sin(1.9 * t) + 0.55 * sin(3.15 * t + 0.9),
                1.15 * sin(1.55 * t) + 0.4 * sin(2.7 * t + 0.4), 0.3, 1};
      k = 0.028;
      break;
    case PetMood::talk:
      // Half of one plus a sine keeps the pulse within 0 to 1.
      motion = {1.5 * sin(6.8 * t) + 0.55 * sin(11.2 * t + 0.4),
                1.6 * sin(5.9 * t) + 0.5 * sin(9.1 * t), 0.5 * (1 + sin(12.5 * t)), 1};
      k = 0.03;
      break;
    case PetMood::alert:
      motion = {0.9 * sin(7.5 * t) + 0.25 * sin(13 * t), 1.4 * sin(8.2 * t), 0.6, 1};
      k = 0.02;
      break;
    case PetMood::happy:
      motion = {1.8 * sin(3.6 * t) + 0.7 * sin(6.2 * t + 0.5),
                1.8 * sin(3.1 * t) + 0.5 * sin(5 * t), 0.4, 1};
      k = 0.03;
      break;
    case PetMood::sleep:
      motion = {0.7 * sin(1.05 * t), 0, 0, 1};
      k = 0.015;
      break;
    case PetMood::scan:
      motion = {1.1 * sin(2.8 * t) + 0.35 * sin(4.6 * t + 1),
                2.4 * sin(2.2 * t) + 0.6 * sin(3.5 * t), 0.5 * (1 + sin(5.5 * t)), 1};
      k = 0.025;
      break;
  }
  // Replaces the 1 set in the cases. When idle, the bob stays within 1.9 points, so the scale
  // stays between about 0.947 and 1.053.
  motion.groundScale = 1 - k * motion.bob;
  return motion;
}

}  // namespace corvane
