/*
 * Turns the grid a manifest states into one that can be played, or refuses the pack. Both
 * resolving functions either keep the stated grid or replace it with one inferred from the sheet's
 * pixel size, and both routes end in the same check of frame references against the final cell
 * count. They differ in when they infer: an import distrusts more manifests than a listing does.
 * Frame references are never adjusted to a new grid, so a replaced grid can make a pack fail.
 */
#include "Services/Pet/PetPackGrid.hpp"

#include <algorithm>
#include <cmath>

#include <PetArchiveKit/ImageHeader.hpp>
#include <PetArchiveKit/PetManifestSafety.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::PetPackGrid {
namespace {

// An absent, zero or negative side is not small; a stated side of 1 to 139 makes both resolving
// functions drop the stated grid.
bool isSmallFrame(const std::optional<std::int64_t>& side) {
  return side.has_value() && *side >= 1 && *side <= 139;
}

// The resolved cell count, with the default mood map applied; nothing when refused.
std::optional<PetPackManifest> finished(PetPackManifest manifest, std::int64_t cells) {
  // Checks the manifest's own references before the default mood map is added. That map is added
  // only from 6 cells up; a smaller grid stays without one.
  if (!frameReferencesAreValid(manifest, cells)) {
    return std::nullopt;
  }
  if (!manifest.moodFrames && cells >= 6) {
    manifest.moodFrames = PetPackManifest::defaultMoodFrames();
  }
  return manifest;
}

// Puts the inferred grid in place, or one cell (dropping the frame size when asked); answers the
// cell count, nothing when the inferred grid is refused.
std::optional<std::int64_t> applyInference(PetPackManifest& manifest, const std::string& sheet,
                                           bool dropFrameSize) {
  // A readable sheet that fits no grid also takes this branch, as one cell with the sheet's size
  // as frame size. The code below runs only when the size is unreadable or out of range.
  if (const auto grid = inferGrid(sheet)) {
    manifest.columns = grid->cols;
    manifest.rows = grid->rows;
    manifest.frameWidth = grid->fw;
    manifest.frameHeight = grid->fh;
    return PetManifestSafety::cellCount(grid->cols, grid->rows, PetManifestSafety::maximumCells);
  }
  manifest.columns = 1;
  manifest.rows = 1;
  if (dropFrameSize) {
    manifest.frameWidth.reset();
    manifest.frameHeight.reset();
  }
  return 1;
}

std::optional<PetPackManifest> inferred(PetPackManifest manifest, const std::string& sheet,
                                        bool dropFrameSize) {
  const auto cells = applyInference(manifest, sheet, dropFrameSize);
  return cells ? finished(std::move(manifest), *cells) : std::nullopt;
}

}  // namespace

std::optional<Grid> inferGrid(const std::string& sheetPath) {
  const auto size = ImageHeader::read(sheetPath);
  if (!size || size->width <= 64 || size->height <= 64 || size->width > INT32_MAX ||
      size->height > INT32_MAX) {
    return std::nullopt;
  }
  const auto w = static_cast<std::int64_t>(size->width);
  const auto h = static_cast<std::int64_t>(size->height);
  std::optional<Grid> choice;
  double best = 0;
  // Tries every pair of 2 to 12 columns and 2 to 16 rows that divides the sheet exactly, and keeps
  // the best score.
  for (std::int64_t c = 2; c <= 12; ++c) {
    if (w % c != 0 || w / c < 160 || w / c > 420) {
      continue;
    }
    for (std::int64_t r = 2; r <= 16; ++r) {
      if (h % r != 0 || h / r < 160 || h / r > 480) {
        continue;
      }
      // Cells must be roughly square: a width between 0.65 and 1.35 times the height, both ends
      // excluded.
      const double ratio = static_cast<double>(w / c) / static_cast<double>(h / r);
      if (ratio <= 0.65 || ratio >= 1.35) {
        continue;
      }
      // More cells win, with 8 extra points from 24 cells up and a deduction for cells that are
      // not square. On 1536 by 1872, 8 by 9 scores 72 + 8 - 1.5 = 78.5 and beats 8 by 8 with 64 +
      // 8 - 3.6 = 68.4.
      const double score =
          static_cast<double>(c * r) + (c * r >= 24 ? 8 : 0) - 20 * std::abs(1 - ratio);
      // On a tie the pair found first stays, which has fewer columns or, with equal columns, fewer
      // rows.
      if (!choice || score > best) {
        choice = Grid{c, r, w / c, h / r};
        best = score;
      }
    }
  }
  return choice.value_or(Grid{1, 1, w, h});
}

// One bad clip fails the whole manifest; a manifest without animations passes that part.
bool frameReferencesAreValid(const PetPackManifest& manifest, std::int64_t totalCells) {
  if (!PetManifestSafety::frameMapIsValid(manifest.moodFrames, totalCells)) {
    return false;
  }
  if (manifest.animations) {
    for (const auto& [key, clip] : *manifest.animations) {
      if (!PetManifestSafety::resolvedFrames(clip.frames, clip.start, clip.count, totalCells)) {
        return false;
      }
    }
  }
  return true;
}

// Refuses instead of repairing, apart from the trimming: " cat " becomes "cat", but "my cat" is
// refused for its inner space. As no slash gets through, an accepted id is a single folder name.
std::optional<std::string> sanitizedPackId(std::string_view raw) {
  std::string trimmed = Text::trimmingWhitespaceAndNewlines(raw);
  if (trimmed.empty() || trimmed == "." || trimmed == ".." || Text::characterCount(trimmed) > 64) {
    return std::nullopt;
  }
  const auto scalars = Text::scalars(trimmed);
  if (!scalars) {
    return std::nullopt;
  }
  for (const char32_t scalar : *scalars) {
    if (!Text::isAlphanumeric(scalar) && scalar != U'.' && scalar != U'_' && scalar != U'-') {
      return std::nullopt;
    }
  }
  return trimmed;
}

std::optional<PetPackManifest> resolvedForImport(PetPackManifest manifest,
                                                 const std::string& sheetPath) {
  // One column and one row count as no grid here, so an import looks for a better one.
  if (manifest.columns.value_or(0) < 2 && manifest.rows.value_or(0) < 2) {
    return inferred(std::move(manifest), sheetPath, false);
  }
  const std::int64_t columns = manifest.columns.value_or(0);
  const std::int64_t rows = manifest.rows.value_or(0);
  std::int64_t product = 0;
  // A grid with one side missing, such as 8 columns without rows, arrives with a 0 and is inferred
  // too.
  if (columns <= 0 || rows <= 0 || __builtin_mul_overflow(columns, rows, &product) ||
      product > PetManifestSafety::maximumCells || isSmallFrame(manifest.frameWidth) ||
      isSmallFrame(manifest.frameHeight)) {
    return inferred(std::move(manifest), sheetPath, true);
  }
  return finished(std::move(manifest), product);
}

std::optional<PetPackManifest> resolvedForListing(PetPackManifest manifest,
                                                  const std::string& sheetPath) {
  // Unlike at import, a stated grid of one by one is kept; only a missing side means that there is
  // no grid.
  if (!manifest.columns || !manifest.rows) {
    return inferred(std::move(manifest), sheetPath, false);
  }
  std::int64_t product = 0;
  const bool tooMany =
      __builtin_mul_overflow(std::max<std::int64_t>(*manifest.columns, 1),
                             std::max<std::int64_t>(*manifest.rows, 1), &product) ||
      product > PetManifestSafety::maximumCells;
  if (isSmallFrame(manifest.frameWidth) || isSmallFrame(manifest.frameHeight) || tooMany) {
    return inferred(std::move(manifest), sheetPath, true);
  }
  const auto cells = PetManifestSafety::cellCount(*manifest.columns, *manifest.rows,
                                                  PetManifestSafety::maximumCells);
  return cells ? finished(std::move(manifest), *cells) : std::nullopt;
}

// The separator test keeps "/packs2/cat" from counting as under "/packs". A base of "/" already
// ends in the separator and needs no such test.
bool isURLUnder(const std::string& path, const std::string& root) {
  const std::string candidate = FileSystem::resolvingSymlinks(path);
  const std::string base = FileSystem::resolvingSymlinks(root);
  return candidate == base || (candidate.size() > base.size() && candidate.starts_with(base) &&
                               (base == "/" || candidate[base.size()] == '/'));
}

}  // namespace corvane::PetPackGrid
