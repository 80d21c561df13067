// The error texts of a Trash run in the interface language. The executor and the gate write them
// in the engine's wording around a fixed phrase or a code, with the item's name and path; each
// form it knows is said again by its key with the same name and path, a system error by the name
// of its error number. A text of no known form is shown as it came. Pure; any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Localization/L10n.hpp"

namespace corvane::CleanupErrorL10n {

[[nodiscard]] std::string localize(std::string_view error,
                                   Localizer& localizer = Localizer::shared());

// The errno names whose system texts have a text of their own ("cleanup.error.posix.<name>").
[[nodiscard]] const std::vector<std::string_view>& knownErrorNames();

}  // namespace corvane::CleanupErrorL10n
