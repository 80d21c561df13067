// The notes of the uninstall preview's rows in the interface language. The engine names a row
// either by a text key ("uninstall.note.…") or by one of its fixed Chinese notes; both turn into
// the key's text, so the English interface never shows the Chinese note.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/Localization/L10n.hpp"

namespace corvane {

// The text key of a row's note; nothing for a note of no known key.
[[nodiscard]] std::optional<std::string> noteKey(std::string_view note);
// The note as the interface shows it: its key's text; another note as written, unless it holds
// Chinese and the interface is English, when it is left out.
[[nodiscard]] std::string localizedNote(std::string_view note,
                                        Localizer& localizer = Localizer::shared());

}  // namespace corvane
