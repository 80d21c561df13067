// How old a tool's saved conversations must be before the page lists them. A day is a fixed
// 86,400 seconds; no calendar is involved.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AIConversationAge { dontList, days30, days90, days180, days365, all };

template <>
struct RawValues<AIConversationAge> {
  static constexpr std::array<std::string_view, 6> values = {"dontList", "days30",  "days90",
                                                             "days180",  "days365", "all"};
};

// 30, 90, 180 or 365; nothing for `dontList` and `all`.
[[nodiscard]] std::optional<int> days(AIConversationAge age);

// Whether a conversation last active at `lastActivity` is listed: never under `dontList`, always
// under `all` (even without a date); otherwise only a date after the distant past, not after
// `now`, and strictly more than the preset's days before `now`.
[[nodiscard]] bool includes(AIConversationAge age, std::optional<Clock::WallTime> lastActivity,
                            Clock::WallTime now);

}  // namespace corvane
