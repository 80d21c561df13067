// Every level of a disk map presentation laid out into one flat list of drawable tiles: group
// containers (a header and a nested level) before the tiles inside them, leaf tiles with their
// label class, texts, fill and miniature. Positions are absolute in the rectangle given, so a
// view draws the list as positioned rectangles in order. Pure.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Theme/AdaptiveColor.hpp"
#include "Views/DiskMap/DiskMapEntry.hpp"
#include "Views/DiskMap/DiskMapPageRules.hpp"
#include "Views/DiskMap/DiskTreemapItem.hpp"

namespace corvane {

struct DiskTreemapTileView {
  std::string id;
  bool container = false;
  int depth = 0;
  // The usable rectangle, centred in the layout's tile.
  DiskTreemapRect frame;
  Rgba fill;
  DiskMapPageRules::LeafClass leafClass = DiskMapPageRules::LeafClass::none;
  std::string title;
  std::string symbol;
  // The size text a container header or a leaf label shows; empty when there is no room.
  std::string sizeText;
  // The share line of a large top-level leaf; empty otherwise.
  std::string shareText;
  std::string tooltip;
  // What a screen reader says after the title, and what activating the tile does (leaves only).
  std::string accessibleValue;
  std::string accessibleHint;
  // The folder the entry opens (collapsed target, else node) is a directory.
  bool opensFolder = false;
  std::string path;
  // The folder's name in the open-folder menu item.
  std::string folderName;
  // A collapsed chain's own first folder, which the menu can open instead of the chain's end.
  std::string directPath;
  std::string directName;
  double cornerRadius = 0;
  double headerHeight = 0;
  // The miniature's tiles, relative to the leaf's frame.
  std::vector<DiskTreemapRect> preview;

  friend bool operator==(const DiskTreemapTileView&, const DiskTreemapTileView&) = default;
};

namespace DiskTreemapTiles {

[[nodiscard]] std::vector<DiskTreemapTileView> layout(const std::vector<DiskMapEntry>& entries,
                                                      const DiskTreemapRect& rect,
                                                      std::uint64_t parentBytes,
                                                      Localizer& localizer,
                                                      const std::string& percentLocale);

}  // namespace DiskTreemapTiles
}  // namespace corvane
