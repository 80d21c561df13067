// The update download control's texts for a stage, in the interface language: the short status,
// the main button's tooltip and its accessibility label.
#pragma once

#include <optional>
#include <string>

#include "Services/Update/AppUpdateStage.hpp"

namespace corvane {
class Localizer;
}

namespace corvane::UpdateControlTexts {

// "downloading" and "preparing" (with " N%" when the percent is known), "checking",
// "waitingToInstall", "installing" and "failed" have one; other stages none.
[[nodiscard]] std::optional<std::string> status(Localizer& localizer, const AppUpdateStage& stage);

// The error's text when present and not empty; the version hint for an offered version; the
// status; otherwise the plain hint.
[[nodiscard]] std::string helpText(Localizer& localizer, const AppUpdateStage& stage,
                                   const std::optional<std::string>& errorDetail);

[[nodiscard]] std::string accessibilityLabel(Localizer& localizer, const AppUpdateStage& stage);

}  // namespace corvane::UpdateControlTexts
