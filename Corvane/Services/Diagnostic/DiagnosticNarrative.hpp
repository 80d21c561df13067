// The assistant's part of a health scan: the prompt that carries the rule findings, the evidence
// and the installed applications, and the reading of the reply into a tagged narrative, extra
// findings merged before the rule findings, a rewritten summary line and guarded actions.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIMessage.hpp"
#include "Services/AI/TovikActionGuard.hpp"
#include "Services/Diagnostic/DiagnosticReport.hpp"

namespace corvane::DiagnosticNarrative {

// At most this many applications reach the prompt.
inline constexpr std::size_t appLineLimit = 15;
// A narrative candidate needs at least this many characters.
inline constexpr std::size_t minimumNarrativeLength = 4;

// The one user message of the request, in the interface language `language`.
[[nodiscard]] std::string prompt(const std::string& contextText, const MonitorSnapshot& snapshot,
                                 const std::vector<InstalledApp>& apps, AppLanguage language);

// "name|bundle|size" lines of the first applications, without paths.
[[nodiscard]] std::string appLines(const std::vector<InstalledApp>& apps);

// The reply as recorded: its content, and the number of actions it carried when it carried any.
[[nodiscard]] std::string rawReply(const AIMessage& reply);

// The first of the candidates (each reduced to its prose) that is long enough and holds no "{";
// else the first one, whatever it holds.
[[nodiscard]] std::string chooseNarrative(std::string_view displayText,
                                          std::string_view payloadSummary,
                                          std::string_view content);

// Applies `reply` to `report` (narrative, merged findings, summary line) and returns the guarded
// actions; `knownAppPaths` are the bundle paths of the listed applications.
[[nodiscard]] std::vector<TovikAction> apply(const AIMessage& reply, DiagnosticReport& report,
                                             const std::vector<InstalledApp>& apps,
                                             const TovikActionGuard::QuitContext& quitContext,
                                             Localizer& localizer);

}  // namespace corvane::DiagnosticNarrative
