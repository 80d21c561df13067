// One installed pet pack: its manifest with the grid as resolved when it was listed, its folder
// and its sprite sheet.
#pragma once

#include <cstdint>
#include <string>

#include "Services/Pet/PetMood.hpp"
#include "Services/Pet/PetPackManifest.hpp"

namespace corvane {

struct PetPack {
  PetPackManifest manifest;
  std::string directory;
  std::string spritesheetURL;  // a file path

  friend bool operator==(const PetPack&, const PetPack&) = default;

  // The cell that shows `mood` still: its entry in `moodFrames` (0 when negative), else the
  // mood's position. Not bounded by the grid; the frame cache clamps it.
  [[nodiscard]] std::int64_t frameIndex(PetMood mood) const {
    if (manifest.moodFrames) {
      if (const auto found = manifest.moodFrames->find(std::string(rawValue(mood)));
          found != manifest.moodFrames->end()) {
        return found->second < 0 ? 0 : found->second;
      }
    }
    return static_cast<std::int64_t>(mood);
  }
};

}  // namespace corvane
