// One frame of the pet's built-in body as artwork shapes: the cape swinging behind, the ground
// shadow and the figure (the mood's image, else the drawn knight), leaning and bobbing with the
// life motion. Coordinates are those of the pet's animated stack (1.25 × 1.48 size) moved to
// `origin`.
#pragma once

#include <QImage>
#include <QPointF>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"
#include "Services/Pet/CapeClothSim.hpp"
#include "Services/Pet/PetLifeMotion.hpp"
#include "Services/Pet/PetMood.hpp"

namespace corvane {

struct TovikPetFrame {
  double size = 92;
  PetMood mood = PetMood::idle;
  PetLifeMotion motion;
  CapeClothSnapshot cape;
  // The look controller's own gaze: the pet leans 3.2 degrees per unit of its x.
  QPointF controllerLook;
  // The gaze and closed-eye flag the face shows.
  QPointF lookVector;
  bool isBlink = false;
  bool spark = false;
  bool dimmed = false;
  // 1 for full colour, down to 0.12 when dimmed.
  double saturation = 1;
  // The mood's artwork; none draws the knight.
  QImage art;
  QPointF origin;
};

// Room on every side of the stack for the swinging cape and the soft shadows.
[[nodiscard]] double tovikPetMargin(double size);

// Body rotation in degrees: the life motion's tilt, the look's lean and a counter-swing of the
// cape.
[[nodiscard]] double tovikPetBodyRotation(const TovikPetFrame& frame);

// Roles: "ground", "cape" (a layer), "knight" (a layer) or "art" with "art.shadow".
[[nodiscard]] std::vector<ArtworkShape> tovikPetScene(const TovikPetFrame& frame);

}  // namespace corvane
