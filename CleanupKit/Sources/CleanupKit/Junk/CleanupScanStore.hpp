// A plain-text dump of the last junk scan, "last_cleanup_scan.txt" in the product folder, for
// people to inspect; nothing reads it back. Each save replaces the whole file atomically, and a
// save never fails its caller: when the file cannot be written the previous dump stays.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Model/CleanupCategoryGroup.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/PlatformContext.hpp>

namespace corvane {

class CleanupScanStore {
 public:
  static constexpr std::string_view fileName = "last_cleanup_scan.txt";
  // Items listed per category; the rest are counted on one line.
  static constexpr std::size_t itemLinesPerCategory = 12;

  // The data folder and the clock of the dump's date come from `context`.
  explicit CleanupScanStore(PlatformContext context);

  // The dump's path in the product folder under the data folder, or, without a data folder, in a
  // folder of that name in the temporary folder. Computing it creates the folder (0700),
  // ignoring a failure.
  [[nodiscard]] std::string textURL() const;

  // Writes the dump of `groups` with the given default selection and assistant state. In the
  // temporary folder it writes only when the product folder is a real folder that this user
  // alone owns and can write, so nobody else can plant or replace the dump.
  void save(const std::vector<CleanupCategoryGroup>& groups, std::uint64_t selectedBytes,
            std::int64_t selectedCount, const std::optional<std::string>& aiNarrative, bool usedAI,
            const std::optional<std::string>& aiError) const;

  // The dump's text as of `scannedAt`. An empty `aiError` or `aiNarrative` writes no line.
  [[nodiscard]] static std::string render(const std::vector<CleanupCategoryGroup>& groups,
                                          std::uint64_t selectedBytes, std::int64_t selectedCount,
                                          const std::optional<std::string>& aiNarrative,
                                          bool usedAI, const std::optional<std::string>& aiError,
                                          Clock::WallTime scannedAt);

 private:
  PlatformContext context_;
};

}  // namespace corvane
