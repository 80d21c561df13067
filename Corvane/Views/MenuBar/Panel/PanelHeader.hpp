// The panel header's rules: the score's status text and tint, the reasons line and the hottest
// temperature of a sensor group.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "Foundation/Localization/AppLanguage.hpp"

namespace corvane::PanelHeader {

enum class ScoreTint { secondary, orange, green };

// Without a total the measuring grace decides; else good, ok, tight or attention by the total.
[[nodiscard]] std::string_view statusKey(std::optional<std::int64_t> total, Clock::WallTime now,
                                         Clock::WallTime openedAt);
[[nodiscard]] ScoreTint tint(std::optional<std::int64_t> total);
// The reasons' texts joined as the language writes a list.
[[nodiscard]] std::string joinReasons(const std::vector<std::string>& texts, AppLanguage language);
// "61°C", the largest finite Celsius reading of `group` when the sensors are fresh.
[[nodiscard]] std::optional<std::string> temperature(std::string_view group,
                                                     const MonitorSnapshot& snapshot,
                                                     Clock::WallTime now);

}  // namespace corvane::PanelHeader
