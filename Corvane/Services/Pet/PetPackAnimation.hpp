// Which sheet cells a pet pack plays for a mood, and how fast: the mood's animation entry, else
// the row of its mood-map cell, else the default rows. Pure.
#pragma once

#include <cstdint>
#include <vector>

#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/PetPackManifest.hpp"

namespace corvane {

struct PetSpriteClip {
  std::vector<std::int64_t> frames;
  double fps = 0;
  friend bool operator==(const PetSpriteClip&, const PetSpriteClip&) = default;
};

namespace PetPackAnimation {

[[nodiscard]] PetSpriteClip clip(PetMood mood, const PetPackManifest& manifest);

// Seconds between frames at `fps` once capped at 6: 1 s at 1 or less, never below 0.18 s.
[[nodiscard]] double frameDelay(double fps);

}  // namespace PetPackAnimation
}  // namespace corvane
