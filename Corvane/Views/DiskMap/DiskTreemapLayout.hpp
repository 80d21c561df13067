// The squarified treemap: weighted items become non-overlapping tiles that fill a rectangle, each
// tile's area proportional to its weight, rows chosen to keep tiles near square. Weights are byte
// counts spanning many orders of magnitude, so the layout normalises them to the largest, sums
// them with compensation and compares aspect ratios as differences of logarithms. Pure and
// deterministic, bit for bit; any thread.
#pragma once

#include <vector>

#include "Views/DiskMap/DiskTreemapItem.hpp"

namespace corvane::DiskTreemapLayout {

// One tile per item whose weight is finite and above zero, ordered by weight descending, then id
// in byte order, then input order. Nothing when no item qualifies or `rect` is unusable: not
// finite, not positive in size, or so small against its origin that x + width or y + height
// equals the origin. Items whose weight relative to the largest underflows to zero, and items
// left when the rectangle is used up, get zero-size tiles at the end.
[[nodiscard]] std::vector<DiskTreemapTile> layout(const std::vector<DiskTreemapItem>& items,
                                                  const DiskTreemapRect& rect);

}  // namespace corvane::DiskTreemapLayout
