/*
 * Swaps in loaded frames and steps through them in a loop, keeping the counter below the frame
 * count.
 */
#include "Services/Pet/PetSpritePlayer.hpp"

#include <algorithm>

namespace corvane {

bool PetSpritePlayer::applyLoad(std::uint64_t generation, double pace, std::vector<QImage> frames) {
  if (generation != generation_) {
    return false;
  }
  fps_ = std::min(pace, 6.0);
  if (!frames.empty()) {
    frames_ = std::move(frames);
    // Uses the new frame count: tick 7 with four new frames becomes 3.
    tick_ = std::min(tick_, frames_.size() - 1);
  }
  return true;
}

void PetSpritePlayer::advance() {
  if (!frames_.empty()) {
    tick_ = (tick_ + 1) % frames_.size();
  }
}

QImage PetSpritePlayer::currentFrame() const {
  return frames_.empty() ? QImage() : frames_[tick_ % frames_.size()];
}

}  // namespace corvane
