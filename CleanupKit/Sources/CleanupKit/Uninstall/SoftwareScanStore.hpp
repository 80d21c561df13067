// A plain-text dump of the last software inventory with the assistant's outcome,
// "last_software_scan.txt" in the product folder, for people to inspect; nothing reads it back.
// Each save replaces the whole file atomically, and a save never fails its caller: when the file
// cannot be written the previous dump stays.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Uninstall/SoftwareAIPreviewAction.hpp>
#include <CleanupKit/Uninstall/SoftwareSort.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

class SoftwareScanStore {
 public:
  static constexpr std::string_view fileName = "last_software_scan.txt";
  // Applications listed, largest first.
  static constexpr std::size_t listedApps = 25;

  // The data folder and the clock of the dump's date come from `context`.
  explicit SoftwareScanStore(PlatformContext context);

  // The dump's path in the product folder (see `ScanDumpFile`); computing it creates the
  // folder.
  [[nodiscard]] std::string textURL() const;

  // Writes the dump of `apps` with the list order and the assistant's outcome.
  void save(const std::vector<InstalledApp>& apps, SoftwareSort sort,
            const std::optional<std::string>& aiNarrative, bool usedAI,
            const std::optional<std::string>& error,
            const std::vector<SoftwareAIPreviewAction>& previewActions) const;

  // The dump's text as of `scannedAt`: the header lines, the error and the narrative when given
  // and not empty, the preview actions when there are any, the 25 largest applications (equal
  // totals in the given order) and the notes. Texts are written as they are.
  [[nodiscard]] static std::string render(
      const std::vector<InstalledApp>& apps, SoftwareSort sort,
      const std::optional<std::string>& aiNarrative, bool usedAI,
      const std::optional<std::string>& error,
      const std::vector<SoftwareAIPreviewAction>& previewActions, Clock::WallTime scannedAt);

 private:
  PlatformContext context_;
};

}  // namespace corvane
