// The sprite player's state: the loaded frames of the current clip, the running frame counter
// and the pace. A load is applied only while it is the latest one begun, so a load overtaken by a
// newer mood never replaces that mood's frames.
#pragma once

#include <QImage>
#include <cstdint>
#include <vector>

namespace corvane {

class PetSpritePlayer {
 public:
  // Starts a load for the current identity and answers its number.
  std::uint64_t beginLoad() { return ++generation_; }

  // Applies a finished load when `generation` is still the latest: the pace capped at 6 and, when
  // any frame loaded, the frames with the counter clamped to them. Answers whether it applied.
  bool applyLoad(std::uint64_t generation, double pace, std::vector<QImage> frames);

  void advance();
  // Frames advance only while active and with two frames or more.
  [[nodiscard]] bool cycles(bool isActive) const { return isActive && frames_.size() >= 2; }

  [[nodiscard]] const std::vector<QImage>& frames() const { return frames_; }
  [[nodiscard]] std::size_t tick() const { return tick_; }
  [[nodiscard]] double fps() const { return fps_; }
  // The frame on show; null before any frame loaded.
  [[nodiscard]] QImage currentFrame() const;

 private:
  std::uint64_t generation_ = 0;
  std::vector<QImage> frames_;
  std::size_t tick_ = 0;
  double fps_ = 4;
};

}  // namespace corvane
