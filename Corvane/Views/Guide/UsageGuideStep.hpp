// The five steps of the first-run guide, in order; the raw value is the step's number from 0, and
// the case name is the word its text keys are built from ("guide.scan.title").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class UsageGuideStep { welcome, scan, review, setup, ready };

template <>
struct RawValues<UsageGuideStep> {
  static constexpr std::array<std::string_view, 5> values = {"welcome", "scan", "review", "setup",
                                                             "ready"};
};

[[nodiscard]] constexpr std::int64_t stepNumber(UsageGuideStep step) {
  return static_cast<std::int64_t>(step);
}

// The step numbered `number`; nothing outside 0 to 4.
[[nodiscard]] constexpr std::optional<UsageGuideStep> stepFromNumber(std::int64_t number) {
  if (number < 0 || number >= static_cast<std::int64_t>(allCases<UsageGuideStep>().size())) {
    return std::nullopt;
  }
  return static_cast<UsageGuideStep>(number);
}

}  // namespace corvane
