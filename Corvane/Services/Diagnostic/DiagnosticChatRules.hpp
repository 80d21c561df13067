// The moves between the health report's findings and the assistant's proposed actions: findings
// become action buttons of a chat answer, actions the assistant proposes become findings of the
// report, and a report becomes the short answer text of the chat.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/TovikAction.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"

namespace corvane::DiagnosticChatRules {

// Narratives longer than this many characters are cut to `narrativeCutLength` and "…".
inline constexpr std::size_t narrativeSummaryLimit = 220;
inline constexpr std::size_t narrativeCutLength = 200;

// The button for a finding; nothing for a finding whose action is none. Its secondary action is
// not carried over.
[[nodiscard]] std::optional<TovikAction> tovikAction(const DiagnosticFinding& finding);

// Open the monitor and open the cleanup page, each with a fresh identifier.
[[nodiscard]] std::vector<TovikAction> defaultNavigationActions(
    std::uint64_t junkBytes, Localizer& localizer = Localizer::shared());

// The chat's answer text: missing evidence first, then a partial measurement, the narrative
// (line feeds folded, at most 220 characters), the counts of urgent findings, all clear, or a
// mild remark.
[[nodiscard]] std::string chatSummary(const DiagnosticReport& report,
                                      Localizer& localizer = Localizer::shared());

// The call-to-action label of a finding made from an action of `kind`.
[[nodiscard]] std::string cta(TovikAction::Kind kind, Localizer& localizer = Localizer::shared());

// The finding for an assistant action, identified "ai-" + the action's id; nothing for the kinds
// openDiagnostic and none.
[[nodiscard]] std::optional<DiagnosticFinding> finding(const TovikAction& action,
                                                       Localizer& localizer = Localizer::shared());

}  // namespace corvane::DiagnosticChatRules
