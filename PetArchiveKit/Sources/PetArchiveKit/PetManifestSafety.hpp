// The bounds every pet pack grid and frame reference must keep. Pure.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace corvane::PetManifestSafety {

inline constexpr std::int64_t maximumCells = 200;

// columns × rows when all three are at least 1, the product does not overflow and stays within
// `maximum`.
[[nodiscard]] std::optional<std::int64_t> cellCount(std::int64_t columns, std::int64_t rows,
                                                    std::int64_t maximum);

// The cells of a clip on a grid of `totalCells`: an explicit non-empty `frames` list when every
// cell exists, else a run of `count` (one when absent) from `start` (0 when absent) cut at the
// last cell; nothing when the clip does not fit or the grid lies outside 1...200.
[[nodiscard]] std::optional<std::vector<std::int64_t>> resolvedFrames(
    const std::optional<std::vector<std::int64_t>>& frames, std::optional<std::int64_t> start,
    std::optional<std::int64_t> count, std::int64_t totalCells);

// The grid lies within 1...200 cells and every mapped cell exists; an absent map passes.
[[nodiscard]] bool frameMapIsValid(const std::optional<std::map<std::string, std::int64_t>>& map,
                                   std::int64_t totalCells);

}  // namespace corvane::PetManifestSafety
