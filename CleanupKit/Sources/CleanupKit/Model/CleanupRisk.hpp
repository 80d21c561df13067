// How careful the user should be with an item, in rising order of caution. There is deliberately
// no ordering: code that needs to know whether a risk is safe or rebuild tests the cases.
#pragma once

#include <array>
#include <compare>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class CleanupRisk { safe, rebuild, caution, skip };

template <>
struct RawValues<CleanupRisk> {
  static constexpr std::array<std::string_view, 4> values = {"safe", "rebuild", "caution", "skip"};
};

bool operator<(CleanupRisk, CleanupRisk) = delete;
bool operator>(CleanupRisk, CleanupRisk) = delete;
bool operator<=(CleanupRisk, CleanupRisk) = delete;
bool operator>=(CleanupRisk, CleanupRisk) = delete;
std::strong_ordering operator<=>(CleanupRisk, CleanupRisk) = delete;

[[nodiscard]] std::string_view label(CleanupRisk risk);
[[nodiscard]] std::string_view tip(CleanupRisk risk);

}  // namespace corvane
