// The pixel size of an image file read from its header alone, without decoding: PNG, JPEG, GIF,
// BMP, WebP, TIFF and HEIC (its `ispe` property). The format is told by its magic bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace corvane {

struct ImageSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

namespace ImageHeader {

// The size recorded in the file's header; nothing when the file cannot be read, is of no known
// format or its header is cut short.
[[nodiscard]] std::optional<ImageSize> read(const std::string& path);

}  // namespace ImageHeader
}  // namespace corvane
