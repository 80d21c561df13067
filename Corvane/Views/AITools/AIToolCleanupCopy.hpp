// The byte, reason, group title and path texts of the AI tool cleanup page.
#pragma once

#include <string>
#include <string_view>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIToolCleanupGroup.hpp"

namespace corvane::AIToolCleanupCopy {

// "0 B" for zero, else the shared file-style byte text ("—" for not-a-number or infinity).
[[nodiscard]] std::string bytes(double byteCount);
// The text of a reason, issue or failure code: the part before the first ":", without
// "ai_cleanup_", looked up as "aitools.reason." + code; the default reason when there is none.
[[nodiscard]] std::string reason(std::string_view code, Localizer& localizer = Localizer::shared());
[[nodiscard]] std::string groupTitle(const AIToolCleanupGroup& group,
                                     Localizer& localizer = Localizer::shared());
// A path below `home` as "~/" and the rest; any other path (the home itself too) unchanged.
[[nodiscard]] std::string relative(std::string_view path, std::string_view home);
// The same below the user's own home folder.
[[nodiscard]] std::string relative(std::string_view path);

}  // namespace corvane::AIToolCleanupCopy
