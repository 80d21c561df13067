// Texts whose key is the whole sentence, with "%@" for each inserted value: the table of the
// language in force only, else the sentence as written. Never the English fallback of `L10n`, so
// a Chinese sentence stays Chinese in the Chinese interface. Any thread.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "Localization/L10n.hpp"

namespace corvane::SentenceText {

[[nodiscard]] std::string localized(Localizer& localizer, std::string_view sentence,
                                    std::initializer_list<FormatArgument> arguments = {});
// With the shared localizer.
[[nodiscard]] std::string localized(std::string_view sentence,
                                    std::initializer_list<FormatArgument> arguments = {});

}  // namespace corvane::SentenceText
