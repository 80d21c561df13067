// Readers of the two files that describe the aerial wallpapers: the wallpaper store, which says
// which aerial assets the user's wallpaper choices use, and the asset manifest, which names the
// downloadable assets.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::Detail {

// What the wallpaper store protects: the asset ids that some choice names, and whether any choice
// shuffles the aerials (which protects every asset).
struct WallpaperProtection {
  std::set<std::string, std::less<>> protectedAssetIds;
  bool shufflesAerials = false;
};

// The protection named by the store file at `storePath` (a property list in any format, whose
// data values may themselves hold property lists). Nothing when the file cannot be read or parsed,
// when an aerial choice has no readable asset id, or when it nests too deeply to walk.
[[nodiscard]] std::optional<WallpaperProtection> readWallpaperProtection(
    std::string_view storePath);

struct AerialAsset {
  std::string id;
  // The asset's accessibility label, else its id.
  std::string label;
};

// The assets listed by the manifest file at `manifestPath` (JSON: {"assets": [{"id": ...,
// "accessibilityLabel": ...}, ...]}), in file order; objects without a text id are skipped.
// Nothing when the file cannot be read or does not have that shape.
[[nodiscard]] std::optional<std::vector<AerialAsset>> readAerialManifest(
    std::string_view manifestPath);

}  // namespace corvane::Detail
