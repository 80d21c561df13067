// The decisions of the scan activity card, apart from its drawing: which layout it takes, whether
// its artwork moves and how fast, how often it draws, and how large the artwork is in the full
// layout. Pure.
#pragma once

#include <CleanupKit/Model/ScanJourney.hpp>

#include "Services/Artwork/CVScanArtworkKind.hpp"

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
// active, else 1/24, or 1/12 when the window is drawn in software. The slow idle motion (a third
// of the scan's speed) moves no further in a twelfth of a second than the scan's does in a
// thirtieth, so it looks as smooth at half the frames.
[[nodiscard]] double frameInterval(ScanJourney::Status status, bool activeOverride,
                                   bool softwareRendered = false);

// A card that neither scans nor is forced active holds its artwork still while the user leaves
// the window alone.
[[nodiscard]] bool holdsStill(ScanJourney::Status status, bool activeOverride, bool userActive);

// The artwork time of one cycle of `kind`'s idle motion: at its multiples nothing is half-way
// through a move or a fade.
[[nodiscard]] double restCycle(CVScanArtworkKind kind);

// The first clock time from `clockTime` on at which the artwork, drawn at `speedFactor` times the
// clock, stands at the end of a cycle of `cycle` artwork seconds.
[[nodiscard]] double restingTime(double clockTime, double speedFactor, double cycle);

// The artwork's width in the full layout for a card w × h: min(w − 48, (h − 100) × 1.5), held
// between 140 and 360; its height is two thirds of that.
[[nodiscard]] double fullArtworkWidth(double width, double height);

}  // namespace corvane::ScanActivityCardRules
