// The fills of disk map tiles and group containers: ten muted colour families, darker for
// containers, with a small brightness jitter per item that depends only on the item's path, so a
// path keeps its colour across launches. Pure.
#pragma once

#include <cstdint>
#include <string_view>

#include "Foundation/Theme/AdaptiveColor.hpp"
#include "Views/DiskMap/DiskMapEntry.hpp"

namespace corvane::DiskMapPalette {

[[nodiscard]] Rgba leafFill(const DiskMapEntry& entry);
[[nodiscard]] Rgba containerFill(const DiskMapEntry& entry);

// The unjittered leaf colour of one of the nine real families, chosen by the path's hash: list
// rows and the detail strip use it for items without an entry.
[[nodiscard]] Rgba pathSwatch(std::string_view path);

// The fill of the space the scan did not find.
[[nodiscard]] Rgba unaccountedSwatch();

// Additive djb2 over the UTF-8 bytes, wrapping in 64 bits.
[[nodiscard]] std::uint64_t stableHash(std::string_view text);

}  // namespace corvane::DiskMapPalette
