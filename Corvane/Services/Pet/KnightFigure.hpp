// The drawn knight: polished white armour with a dark visor, glowing eyes, a red cape collar, a
// heraldic shield on the chest, gold clasps and an antenna whose light and shield colours show
// the mood. Every length is a fraction of the pet's size.
#pragma once

#include <QColor>
#include <QPointF>
#include <vector>

#include "Services/Artwork/ScanArtworkShape.hpp"
#include "Services/Pet/PetMood.hpp"

namespace corvane {

struct KnightFigureInputs {
  double size = 0;
  PetMood mood = PetMood::idle;
  // 0 to 1, from the life motion.
  double pulse = 0;
  bool dimmed = false;
  // The gaze and closed-eye flag as the pet view derives them.
  QPointF lookVector;
  bool isBlink = false;
  bool spark = false;
};

[[nodiscard]] QColor antennaColor(PetMood mood);
// The chest shield's gradient stops, top to bottom.
[[nodiscard]] std::vector<QColor> shieldColors(PetMood mood);
// The mouth of the mood centred on `center` (roles "mouth", "mouth.shadow", "mouth.1"...), and
// the height it takes in the visor's column.
[[nodiscard]] std::vector<ArtworkShape> knightVisorMouth(PetMood mood, double size, double pulse,
                                                         QPointF center);
[[nodiscard]] double knightVisorMouthHeight(PetMood mood, double size);

// The figure as one layer ("knight") in a frame of size × 1.08 size whose top-left corner is at
// (0, 0); at opacity 0.82 asleep unless dimmed.
[[nodiscard]] ArtworkShape knightPlaceholder(const KnightFigureInputs& inputs);

}  // namespace corvane
