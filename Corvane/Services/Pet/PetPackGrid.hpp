// The grid rules of pet packs: inferring a grid from a sheet's pixel size, checking frame
// references, accepting identifiers, and resolving a manifest's grid at import and at listing.
// Pure apart from reading the sheet's header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Services/Pet/PetPackManifest.hpp"

namespace corvane::PetPackGrid {

struct Grid {
  std::int64_t cols = 0;
  std::int64_t rows = 0;
  std::int64_t fw = 0;
  std::int64_t fh = 0;
  friend bool operator==(const Grid&, const Grid&) = default;
};

// The best grid of cells 160–420 wide and 160–480 high for the sheet, the whole sheet as one cell
// when none fits; nothing when the sheet's size cannot be read or a side is 64 pixels or less.
[[nodiscard]] std::optional<Grid> inferGrid(const std::string& sheetPath);

// `moodFrames` and every clip of `animations` fit a grid of `totalCells`.
[[nodiscard]] bool frameReferencesAreValid(const PetPackManifest& manifest,
                                           std::int64_t totalCells);

// The trimmed identifier when it has 1–64 characters of letters, marks, digits, ".", "_" and "-"
// and is neither "." nor "..".
[[nodiscard]] std::optional<std::string> sanitizedPackId(std::string_view raw);

// The manifest with its grid as an import installs it (sheet at `sheetPath`); nothing when the
// grid or frame references are refused.
[[nodiscard]] std::optional<PetPackManifest> resolvedForImport(PetPackManifest manifest,
                                                               const std::string& sheetPath);
// The same as a listing resolves an installed manifest.
[[nodiscard]] std::optional<PetPackManifest> resolvedForListing(PetPackManifest manifest,
                                                                const std::string& sheetPath);

// `path` lies at or below `root`, with links resolved in both.
[[nodiscard]] bool isURLUnder(const std::string& path, const std::string& root);

}  // namespace corvane::PetPackGrid
