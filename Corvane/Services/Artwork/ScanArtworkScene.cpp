/*
 * Turns one frame's inputs into a list of shapes without painting anything. scanArtworkScene picks
 * the palette from the colour scheme and the transparency setting, then passes both inputs and
 * palette to the builder for the requested kind. The palette and section table hold the fixed
 * values that go with the scenes. No state carries over between frames; the section table is built
 * once and only read.
 */
#include "Services/Artwork/ScanArtworkScene.hpp"

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Symbols/SymbolCatalog.hpp"
#include "Services/Artwork/ScanArtworkSceneSupport.hpp"

namespace corvane {

using ScanArtworkDetail::rgb;

ScanArtworkPalette ScanArtworkPalette::make(bool isDark, bool opaqueSupports) {
  const double trayOpacity = opaqueSupports ? 1.0 : (isDark ? 0.88 : 0.92);
  if (isDark) {
    // Values are matched to the palette's fields by position, so a field added or moved in the
    // struct must be added or moved in both lists.
    return ScanArtworkPalette{
        rgb(42, 48, 56, trayOpacity),
        rgb(30, 35, 42),
        rgb(46, 53, 64),
        rgb(77, 163, 255),
        rgb(52, 211, 153),
        rgb(251, 191, 36),
        rgb(53, 60, 70),
        rgb(255, 255, 255, 0.16),
        rgb(255, 255, 255, 0.22),
        rgb(255, 255, 255, 0.22),
    };
  }
  return ScanArtworkPalette{
      rgb(234, 236, 239, trayOpacity),
      rgb(221, 225, 231),
      rgb(247, 248, 250),
      rgb(0, 122, 255),
      rgb(16, 185, 129),
      rgb(245, 158, 11),
      rgb(255, 255, 255),
      rgb(0, 0, 0, 0.11),
      rgb(198, 204, 212),
      rgb(203, 210, 220),
  };
}

QColor ScanArtworkPalette::slate(bool isDark, double opacity) {
  return isDark ? rgb(255, 255, 255, opacity) : rgb(71, 85, 105);
}

const std::vector<ScanArtworkSection>& aiToolsSections() {
  // Centres are 0.17 apart and symmetric about 0.50, from 0.16 to 0.84.
  static const std::vector<ScanArtworkSection> sections = {
      {"appData", symbolName("macwindow"), textKey("scan.art.apps"), 0.16},
      {"cliData", symbolName("terminal"), textKey("scan.art.cli"), 0.33},
      {"conversations", symbolName("bubble.left.and.bubble.right"), textKey("scan.art.chats"),
       0.50},
      {"models", symbolName("cube.box"), textKey("scan.art.models"), 0.67},
      {"worktrees", symbolName("arrow.triangle.branch"), textKey("scan.art.worktrees"), 0.84},
  };
  return sections;
}

std::vector<ArtworkShape> scanArtworkScene(const ScanArtworkInputs& inputs) {
  if (inputs.size.width() <= 0 || inputs.size.height() <= 0) {
    return {};
  }
  const ScanArtworkPalette palette = ScanArtworkPalette::make(inputs.isDark, inputs.opaqueSupports);
  switch (inputs.kind) {
    case CVScanArtworkKind::AITools:
      return ScanArtworkDetail::aiToolsScene(inputs, palette);
    case CVScanArtworkKind::Disk:
      return ScanArtworkDetail::diskScene(inputs, palette);
    case CVScanArtworkKind::Software:
      return ScanArtworkDetail::softwareScene(inputs, palette);
    case CVScanArtworkKind::Cleanup:
      // Cleanup shares the return after the switch, which also catches a value outside the enum.
      break;
  }
  return ScanArtworkDetail::cleanupScene(inputs, palette);
}

}  // namespace corvane
