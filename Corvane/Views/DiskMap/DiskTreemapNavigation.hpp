// Moving the keyboard between treemap tiles by their geometry: from one tile to the nearest tile
// whose rectangle lies wholly beyond it in the direction of an arrow key. Tiles that share a
// stretch of the crossing axis with the current one (its "beam") come first, judged by the edge
// gap plus half the offset of their centres; without any, the nearest by edge gap weighted over
// the centres' offset. Pure; any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Views/DiskMap/DiskTreemapItem.hpp"

namespace corvane::DiskTreemapNavigation {

enum class Direction { left, right, up, down };

// The index of the tile to move to from `targets[from]`, or nothing when no tile lies beyond it
// that way or `from` is out of range. Rectangles without area (and non-finite ones) are never
// chosen. Edges closer than half a point count as touching, so tiles laid out side by side are
// beyond each other even when rounding leaves them a hair apart or overlapping.
[[nodiscard]] std::optional<std::size_t> neighbour(const std::vector<DiskTreemapRect>& targets,
                                                   std::size_t from, Direction direction);

}  // namespace corvane::DiskTreemapNavigation
