// Input and output of the squarified treemap layout: weighted items in, one rectangle per item
// out, in the coordinates of the rectangle being filled (x to the right, y downwards).
#pragma once

#include <string>

namespace corvane {

struct DiskTreemapRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const DiskTreemapRect&, const DiskTreemapRect&) = default;
};

struct DiskTreemapItem {
  // Copied to the item's tile; callers keep ids unique.
  std::string id;
  // Only finite weights above zero are laid out.
  double weight = 0;

  friend bool operator==(const DiskTreemapItem&, const DiskTreemapItem&) = default;
};

struct DiskTreemapTile {
  std::string id;
  DiskTreemapRect frame;

  friend bool operator==(const DiskTreemapTile&, const DiskTreemapTile&) = default;
};

}  // namespace corvane
