// One size tier of the software page's measured applications, with its applications in list
// order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Uninstall/SoftwareSizeTier.hpp>

namespace corvane {

struct SoftwareTierGroup {
  SoftwareSizeTier tier = SoftwareSizeTier::light;
  std::vector<InstalledApp> apps;

  friend bool operator==(const SoftwareTierGroup&, const SoftwareTierGroup&) = default;

  [[nodiscard]] std::string_view id() const { return rawValue(tier); }
  // The applications' totals added up, saturating at 2^64-1: one application whose size
  // saturated must not wrap the tier's total round to a small number.
  [[nodiscard]] std::uint64_t totalBytes() const;
  // `totalBytes` as a file-size text.
  [[nodiscard]] std::string formattedTotal() const;
};

}  // namespace corvane
