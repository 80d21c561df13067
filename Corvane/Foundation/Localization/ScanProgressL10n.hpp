// Interface text for the engines' language-neutral progress tokens: stage keys ("scan.stage.brew"),
// fixed words ("scan.waiting", "done", "preparing"), category raw values, "head|detail" pairs, and
// the built-in Chinese words that older producers still send. Pure; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Model/CleanupCategory.hpp>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::ScanProgressL10n {

// The display text of one token (trimmed first): empty for an empty token; stage keys and the
// fixed "scan.*" words by their own key; a pair as localize(head) + " · " + detail (the detail
// localized only when it begins with "scan."); the finished, preparing, busy and assistant words
// by their common keys; a category raw value, or any word W with a text for "cleanup.cat.W", by
// that category key; a built-in Chinese category title by its category's key; anything else as
// it came.
[[nodiscard]] std::string localize(std::string_view token,
                                   Localizer& localizer = Localizer::shared());

// The status line of an assistant module that can still be stopped: "chat.status.stop_only" when
// the token shows nothing, else "chat.status.phase_stop" filled with the token's text.
[[nodiscard]] std::string withStop(std::string_view token,
                                   Localizer& localizer = Localizer::shared());

// The category that one of the engine's built-in Chinese category titles stands for.
[[nodiscard]] std::optional<CleanupCategory> categoryForBuiltInTitle(std::string_view title);

}  // namespace corvane::ScanProgressL10n
