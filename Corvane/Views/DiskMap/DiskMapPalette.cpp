/*
 * Turns a disk map entry or a bare path into a fixed colour. Entries pick a family by their hue
 * index, which the presentation assigned, while bare paths pick one by hash. Special cases are
 * tested before the family lookup, so the unaccounted space and neutral wrappers ignore the hue
 * index.
 */
#include "Views/DiskMap/DiskMapPalette.hpp"

#include <algorithm>
#include <array>

namespace corvane::DiskMapPalette {
namespace {

struct Family {
  Rgba topContainer;
  Rgba nestedContainer;
  Rgba leaf;
};

constexpr std::array<Family, 10> families{{
    {{0.14, 0.28, 0.31}, {0.17, 0.34, 0.37}, {0.20, 0.43, 0.47}},
    {{0.19, 0.29, 0.24}, {0.23, 0.35, 0.29}, {0.28, 0.43, 0.36}},
    {{0.31, 0.25, 0.18}, {0.37, 0.30, 0.22}, {0.47, 0.38, 0.28}},
    {{0.27, 0.20, 0.29}, {0.33, 0.25, 0.35}, {0.41, 0.31, 0.44}},
    {{0.20, 0.23, 0.34}, {0.24, 0.28, 0.41}, {0.30, 0.35, 0.50}},
    {{0.22, 0.28, 0.19}, {0.27, 0.34, 0.24}, {0.34, 0.42, 0.30}},
    {{0.31, 0.22, 0.20}, {0.37, 0.27, 0.25}, {0.46, 0.34, 0.31}},
    {{0.16, 0.25, 0.32}, {0.20, 0.31, 0.39}, {0.25, 0.39, 0.48}},
    {{0.21, 0.25, 0.29}, {0.25, 0.30, 0.35}, {0.31, 0.37, 0.43}},
    {{0.19, 0.21, 0.24}, {0.23, 0.25, 0.29}, {0.29, 0.32, 0.37}},
}};

constexpr Rgba unaccountedFill{0.28, 0.31, 0.36};
constexpr Rgba neutralWrapperFill{0.17, 0.19, 0.22};

// The clamp keeps the index inside the table: -1 reads family 0 and 12 reads family 9.
const Family& family(const DiskMapEntry& entry) {
  return families[static_cast<std::size_t>(std::clamp(entry.hueIndex, 0, 9))];
}

}  // namespace

std::uint64_t stableHash(std::string_view text) {
  std::uint64_t hash = 5381;
  for (const char byte : text) {
    // Without the cast, bytes above 127 would be added as negative numbers wherever char is
    // signed.
    hash = hash * 33 + static_cast<unsigned char>(byte);
  }
  return hash;
}

Rgba leafFill(const DiskMapEntry& entry) {
  if (entry.isSystemUnaccounted) {
    return unaccountedFill;
  }
  const Rgba base = family(entry).leaf;
  // An entry without a node stands for a group or leftover bytes, so it gets a dimmed family
  // colour and no jitter.
  if (!entry.node) {
    return Rgba{base.red * 0.86, base.green * 0.86, base.blue * 0.88};
  }
  // The residue is taken while unsigned: a signed view of a large hash would be negative.
  const auto residue = static_cast<int>(stableHash(entry.id) % 5);
  // Residues 0 to 4 become shifts of -0.052 to 0.052. The id "a" hashes to 177670, residue 0, and
  // is darkened by 0.052.
  const double jitter = (residue - 2) * 0.026;
  return Rgba{std::min(std::max(base.red + jitter, 0.11), 0.72),
              std::min(std::max(base.green + jitter, 0.12), 0.72),
              std::min(std::max(base.blue + jitter, 0.14), 0.76)};
}

Rgba unaccountedSwatch() {
  return unaccountedFill;
}

Rgba pathSwatch(std::string_view path) {
  // The modulus is 9, not 10, so the last family is never picked for a path.
  return families[static_cast<std::size_t>(stableHash(path) % 9)].leaf;
}

Rgba containerFill(const DiskMapEntry& entry) {
  if (entry.usesNeutralWrapperFrame) {
    return neutralWrapperFill;
  }
  return entry.depth == 0 ? family(entry).topContainer : family(entry).nestedContainer;
}

}  // namespace corvane::DiskMapPalette
