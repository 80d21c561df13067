// Extracts a pet pack ZIP archive into an empty folder and refuses anything that could leave that
// folder, exhaust the disk, memory or time, or bring in something other than plain files and
// folders. Entries are written relative to an open descriptor of the folder, never through a
// link and never with the archive's permission bits. Runs on the caller's thread; no state.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stop_token>
#include <string>

#include <PetArchiveKit/PetPackError.hpp>

namespace corvane {

struct PetArchiveLimits {
  std::uint64_t archiveBytes = 104'857'600;
  std::size_t entryCount = 500;
  std::uint64_t expandedBytes = 524'288'000;
  std::uint64_t imagePixels = 64'000'000;
  std::chrono::duration<double> timeout{45.0};
  std::size_t chunkBytes = 65'536;
  // A pack is a manifest and a sprite sheet, perhaps in a folder or two; an entry path deeper or
  // longer than this is refused before anything is done with it, as every level costs work on
  // the way down and in every later walk.
  std::size_t pathComponents = 16;
  std::size_t pathBytes = 1024;
};

namespace PetArchiveExtractor {

using Deadline = std::chrono::steady_clock::time_point;

// Extracts `zipPath` into the existing, empty folder `destination`. Refusals before anything is
// written leave the folder untouched; any failure after that empties it again.
[[nodiscard]] PetPackOutcome<void> extract(const std::string& zipPath,
                                           const std::string& destination, Deadline deadline,
                                           std::stop_token stop = {},
                                           const PetArchiveLimits& limits = {});

// The header of the image at `path` gives a positive pixel size (else `importFailed`) of at most
// `limits.imagePixels` pixels (else `imageTooLarge`).
[[nodiscard]] PetPackOutcome<void> validateImageMegapixels(const std::string& path,
                                                           const PetArchiveLimits& limits = {});

}  // namespace PetArchiveExtractor
}  // namespace corvane
