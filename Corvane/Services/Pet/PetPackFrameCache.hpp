// Single frames of installed pet packs as ready-to-draw images: from memory, else from the frame
// file an earlier call wrote into the pack's "frames" folder, else cut from the decoded sprite
// sheet and written there for next time. Any thread; never reports an error, only no image.
#pragma once

#include <QImage>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "Services/Pet/PetPackManifest.hpp"

namespace corvane {

class PetPackFrameCache {
 public:
  // Frames kept in memory before the memory is emptied at once.
  static constexpr std::size_t memoryLimit = 500;

  PetPackFrameCache() = default;
  PetPackFrameCache(const PetPackFrameCache&) = delete;
  PetPackFrameCache& operator=(const PetPackFrameCache&) = delete;

  [[nodiscard]] static PetPackFrameCache& shared();

  // Frame `index` of the pack `packId` in `packDir` with its sheet at `sheetPath`.
  [[nodiscard]] std::optional<QImage> image(const std::string& packId, const std::string& packDir,
                                            const std::string& sheetPath, std::int64_t index,
                                            const PetPackManifest& manifest);

  // Drops the frames in memory keyed by `packId` and the decoded sheets inside `packDir`, so a
  // pack installed again under the same id and sheet name shows its own frames.
  void forget(const std::string& packId, const std::string& packDir);

  [[nodiscard]] std::size_t memoryCount() const;

 private:
  void store(const std::string& key, const QImage& frame);
  std::optional<QImage> sheet(const std::string& path);

  mutable std::mutex mutex_;
  std::unordered_map<std::string, QImage> memory_;
  std::unordered_map<std::string, QImage> sheets_;
};

}  // namespace corvane
