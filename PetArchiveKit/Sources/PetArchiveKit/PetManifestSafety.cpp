/*
 * Checks a pack's numbers before they are used as cell indices, which run from 0 to totalCells -
 * 1. resolvedFrames and frameMapIsValid first put the grid size through the same bounds test, and
 * bad input gives an empty result or false, never a corrected index.
 */
#include "PetArchiveKit/PetManifestSafety.hpp"

#include <algorithm>

namespace corvane::PetManifestSafety {
namespace {

bool gridInBounds(std::int64_t totalCells) {
  return totalCells >= 1 && totalCells <= maximumCells;
}

}  // namespace

std::optional<std::int64_t> cellCount(std::int64_t columns, std::int64_t rows,
                                      std::int64_t maximum) {
  std::int64_t product = 0;
  // The factors are tested first, since two negative ones would give a positive product.
  if (columns < 1 || rows < 1 || maximum < 1 || __builtin_mul_overflow(columns, rows, &product) ||
      product > maximum) {
    return std::nullopt;
  }
  return product;
}

std::optional<std::vector<std::int64_t>> resolvedFrames(
    const std::optional<std::vector<std::int64_t>>& frames, std::optional<std::int64_t> start,
    std::optional<std::int64_t> count, std::int64_t totalCells) {
  if (!gridInBounds(totalCells)) {
    return std::nullopt;
  }
  // An empty list counts as absent and falls back to start and count. A list that is used keeps
  // its order and repeats, and start and count are then ignored.
  if (frames.has_value() && !frames->empty()) {
    for (const std::int64_t cell : *frames) {
      if (cell < 0 || cell >= totalCells) {
        return std::nullopt;
      }
    }
    return *frames;
  }
  const std::int64_t first = start.value_or(0);
  if (first < 0 || first >= totalCells) {
    return std::nullopt;
  }
  if (!count.has_value()) {
    return std::vector<std::int64_t>{first};
  }
  std::int64_t end = 0;
  if (*count < 1 || __builtin_add_overflow(first, *count, &end)) {
    return std::nullopt;
  }
  // The run is cut, not refused, when it passes the grid: start 6 and count 5 on 8 cells give 6
  // and 7.
  end = std::min(end, totalCells);
  std::vector<std::int64_t> cells;
  for (std::int64_t cell = first; cell < end; ++cell) {
    cells.push_back(cell);
  }
  return cells;
}

bool frameMapIsValid(const std::optional<std::map<std::string, std::int64_t>>& map,
                     std::int64_t totalCells) {
  // Tested before the map, so a bad grid fails even when there is no map.
  if (!gridInBounds(totalCells)) {
    return false;
  }
  if (!map.has_value()) {
    return true;
  }
  for (const auto& [key, cell] : *map) {
    if (cell < 0 || cell >= totalCells) {
      return false;
    }
  }
  return true;
}

}  // namespace corvane::PetManifestSafety
