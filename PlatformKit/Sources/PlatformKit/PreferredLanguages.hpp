// The user's preferred interface languages, read from the locale environment as a desktop session
// sets it. One reading serves the engines and the interface, so both pick the same language.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::PreferredLanguages {

// Looks up one environment variable; nothing when it is unset.
using Environment = std::function<std::optional<std::string>(std::string_view name)>;

// The environment of this process.
[[nodiscard]] Environment processEnvironment();

// The user's languages, most preferred first, as language tags ("en-GB", "zh-CN", "de",
// "sr-Latn-RS"): the colon-separated entries of LANGUAGE, then the messages locale, which is the
// first of LC_ALL, LC_MESSAGES and LANG that is set and not empty ("C" when none is). A messages
// locale of "C" or "POSIX" (with any codeset) is the untranslated locale, whose messages are
// English: the list is then "en" alone, as gettext ignores LANGUAGE there. Malformed entries are
// skipped, so the list may be empty; a tag that repeats is kept only where it first appears.
[[nodiscard]] std::vector<std::string> fromEnvironment(const Environment& environment);

// fromEnvironment(processEnvironment()).
[[nodiscard]] std::vector<std::string> current();

// One locale name ("language[_TERRITORY][.codeset][@modifier]", "-" also accepted between
// language and territory) as a tag: the language in lower case, a script from the "latin" or
// "cyrillic" modifier, the territory in upper case. Nothing for "C", "POSIX" or a malformed name.
[[nodiscard]] std::optional<std::string> tagForLocaleName(std::string_view localeName);

// Whether `localeName` is "C" or "POSIX", with or without a codeset or modifier.
[[nodiscard]] bool isUntranslatedLocale(std::string_view localeName);

}  // namespace corvane::PreferredLanguages
