// What the pet view derives from its inputs and state on every use: whether it moves at all,
// whether its eyes follow the pointer, and the gaze and closed-eye flag its face shows.
#pragma once

#include <QPointF>

#include "Services/Pet/PetMood.hpp"

namespace corvane {

struct PetViewInputs {
  PetMood mood = PetMood::idle;
  double size = 0;
  bool tracksLook = false;
  bool animates = false;
  bool dimmed = false;
  bool appActive = true;
  bool hostWindowVisible = true;
  // The look controller's gaze and blink.
  QPointF look;
  bool blink = false;
};

struct PetViewDerived {
  // Animating, the application active and the host window visible.
  bool live = false;
  // Asked to track, at least 48 points, not dimmed and live.
  bool lookEnabled = false;
  // Centred while asleep, else the controller's gaze.
  QPointF lookVector;
  // Asleep or mid-blink.
  bool isBlink = false;
};

[[nodiscard]] PetViewDerived derivePetView(const PetViewInputs& inputs);

}  // namespace corvane
