/*
 * Chooses which cells of a pack's sprite sheet a mood plays, and how fast. clip() first settles
 * the grid, then tries the manifest's animation for the mood, then the row around its mood frame,
 * and last a layout guessed from the number of rows. frameDelay() turns a rate into the wait
 * between frames.
 */
#include "Services/Pet/PetPackAnimation.hpp"

#include <algorithm>
#include <string>

#include <PetArchiveKit/PetManifestSafety.hpp>

namespace corvane::PetPackAnimation {
namespace {

// The defaults describe a single cell, which also stands in for a grid that is refused.
struct Grid {
  std::int64_t perRow = 1;
  std::int64_t rows = 1;
  std::int64_t total = 1;
};

Grid gridOf(const PetPackManifest& manifest) {
  // Missing columns, or fewer than 2, count as one.
  const std::int64_t p = manifest.columns.value_or(1) < 2 ? 1 : *manifest.columns;
  if (manifest.rows.value_or(0) >= 1) {
    if (const auto cells = PetManifestSafety::cellCount(p, *manifest.rows, 200)) {
      return {p, *manifest.rows, *cells};
    }
    return {};
  }
  // Without a row count the sheet is one row: 8 columns give 8 cells, and more than 200 fall back
  // to a single cell.
  return p >= 201 ? Grid{} : Grid{p, 1, p};
}

double moodPace(PetMood mood) {
  switch (mood) {
    case PetMood::idle:
      return 4;
    case PetMood::sleep:
      return 1;
    default:
      return 6;
  }
}

// `to` is excluded; run(4, 8) gives 4, 5, 6 and 7.
std::vector<std::int64_t> run(std::int64_t from, std::int64_t to) {
  std::vector<std::int64_t> cells;
  for (std::int64_t cell = from; cell < to; ++cell) {
    cells.push_back(cell);
  }
  return cells;
}

PetSpriteClip defaults(PetMood mood, const Grid& grid) {
  const std::int64_t p = grid.perRow;
  const std::int64_t t = grid.total;
  if (grid.rows >= 6) {
    // Six rows are enough for one per mood, in enum order. With 8 columns, happy is row 3 and
    // plays cells 24 to 31.
    const std::int64_t row = std::min<std::int64_t>(static_cast<std::int64_t>(mood), grid.rows - 1);
    return {run(row * p, std::min(row * p + p, t)), moodPace(mood)};
  }
  if (t < 2) {
    return {{0}, 1};
  }
  // Smaller sheets share rows: idle takes the first, talk the second, sleep the first cell of the
  // last, the others the third. On 4 by 3 cells sleep shows cell 8 and alert plays 8 to 11. A
  // missing row is replaced by up to eight cells from the start.
  switch (mood) {
    case PetMood::idle:
      return {run(0, std::min(p, t)), 4};
    case PetMood::talk:
      return {grid.rows >= 2 ? run(p, std::min(2 * p, t)) : run(0, std::min<std::int64_t>(t, 8)),
              6};
    case PetMood::sleep:
      return {{(grid.rows - 1) * p}, 1};
    default:
      return {
          grid.rows >= 3 ? run(2 * p, std::min(3 * p, t)) : run(0, std::min<std::int64_t>(t, 8)),
          6};
  }
}

}  // namespace

PetSpriteClip clip(PetMood mood, const PetPackManifest& manifest) {
  const Grid grid = gridOf(manifest);
  const std::string key(rawValue(mood));
  if (manifest.animations) {
    if (const auto entry = manifest.animations->find(key); entry != manifest.animations->end()) {
      const PetAnimClip& animation = entry->second;
      auto frames = PetManifestSafety::resolvedFrames(animation.frames, animation.start,
                                                      animation.count, grid.total);
      // An entry that yields no frames shows cell 0 and does not fall through to `moodFrames`.
      return {frames.value_or(std::vector<std::int64_t>{0}),
              std::clamp(animation.fps.value_or(5.0), 2.0, 8.0)};
    }
  }
  if (manifest.moodFrames) {
    if (const auto entry = manifest.moodFrames->find(key); entry != manifest.moodFrames->end()) {
      const std::int64_t u = entry->second;
      // A frame outside the grid is ignored and the defaults apply.
      if (grid.total >= 2 && u >= 0 && u < grid.total) {
        // Widens the frame to its whole row: with 8 per row, frame 19 plays 16 to 23.
        const std::int64_t s = (u / grid.perRow) * grid.perRow;
        const std::int64_t e = std::min(s + grid.perRow, grid.total);
        if (e - s < 2) {
          return {{u}, 1};
        }
        return {run(s, e), moodPace(mood)};
      }
    }
  }
  return defaults(mood, grid);
}

double frameDelay(double fps) {
  const double capped = std::min(fps, 6.0);
  // Rates of 1 or less wait a full second, which also avoids dividing by zero. At 5 the wait is
  // 0.2 s; at 6 and above, 0.18 s.
  return capped <= 1 ? 1.0 : std::max(1.0 / capped, 0.18);
}

}  // namespace corvane::PetPackAnimation
