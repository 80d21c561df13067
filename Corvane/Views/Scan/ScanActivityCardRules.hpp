// The decisions of the scan activity card, apart from its drawing: which layout it takes, whether
// its artwork moves and how fast, how often it draws, and how large the artwork is in the full
// layout. Pure.
#pragma once

#include <CleanupKit/Model/ScanJourney.hpp>

namespace corvane::ScanActivityCardRules {

// Compact when asked for, while a journey runs or is stopped, or while the page forces the active
// look; the full layout invites a scan before it and shows its outcome after it.
[[nodiscard]] bool usesCompactLayout(ScanJourney::Status status, bool compact, bool activeOverride);

struct AnimationInputs {
  bool visible = false;
  bool sceneActive = true;
  bool reduceMotion = false;
  ScanJourney::Status status = ScanJourney::Status::idle;
  bool activeOverride = false;
  bool compactLayout = false;
  bool hovered = false;
};

// Never off screen, in an inactive scene or under reduced motion; always while the journey runs;
// never when it is stopped; else while forced active or in the full layout; a compact card of a
// finished or idle journey only under the pointer.
[[nodiscard]] bool animating(const AnimationInputs& inputs);

// 1 while a scan runs or is forced active; otherwise 0.65 under the pointer and 0.35 without.
[[nodiscard]] double speedFactor(ScanJourney::Status status, bool activeOverride, bool hovered);

// The shortest time between two artwork frames, in seconds: 1/30 while a scan runs or is forced
// active, else 1/24.
[[nodiscard]] double frameInterval(ScanJourney::Status status, bool activeOverride);

// The artwork's width in the full layout for a card w × h: min(w − 48, (h − 100) × 1.5), held
// between 140 and 360; its height is two thirds of that.
[[nodiscard]] double fullArtworkWidth(double width, double height);

}  // namespace corvane::ScanActivityCardRules
