// The scan artwork's four scenes as lists of shapes: a pure function of the values the activity
// card hands over for each frame. All motion comes from `elapsed`; under reduced motion every
// scene takes a fixed pose. The artwork draws with its own palette, not the theme's tokens.
#pragma once

#include <QColor>
#include <QSizeF>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Artwork/CVScanArtworkKind.hpp"
#include "Services/Artwork/ScanArtworkShape.hpp"
#include "Services/Artwork/ScanJourneyValue.hpp"

namespace corvane {

struct ScanArtworkInputs {
  CVScanArtworkKind kind = CVScanArtworkKind::Cleanup;
  // Read by the AI tools scene only: the active stage and the completed ones.
  ScanJourneyValue journey;
  // The clock's last active stage, for when the journey has none.
  std::optional<std::string> stageID;
  // Animation seconds, already scaled; never negative.
  double elapsed = 0;
  bool isScanning = false;
  bool reduceMotion = false;
  // Reduced transparency: tray fills become opaque.
  bool opaqueSupports = false;
  bool compact = false;
  bool isDark = false;
  QSizeF size;
};

// The artwork's own colours for one colour scheme.
struct ScanArtworkPalette {
  QColor trayFill;
  QColor trayWell;
  QColor cardAltFill;
  QColor accent;
  QColor emerald;
  QColor amber;
  QColor paper;
  QColor trayEdge;
  QColor hairline;
  QColor rule;

  [[nodiscard]] static ScanArtworkPalette make(bool isDark, bool opaqueSupports);
  // White at `opacity` in the dark scheme, (71, 85, 105) in the light one.
  [[nodiscard]] static QColor slate(bool isDark, double opacity);
};

// One section of the AI tools scene: its stage id is "scan.stage." + `id`.
struct ScanArtworkSection {
  std::string_view id;
  std::string_view symbol;
  std::string_view labelKey;
  double centreX;
};

[[nodiscard]] const std::vector<ScanArtworkSection>& aiToolsSections();

[[nodiscard]] std::vector<ArtworkShape> scanArtworkScene(const ScanArtworkInputs& inputs);

}  // namespace corvane
