// Turns the loose country data that geolocation services return (a code that may be missing,
// padded or in lower case; a country name in English or Chinese; a city) into a two-letter
// country code, a flag emoji and a one-line place label. Stateless; any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane::CountryFlag {

// The two-letter upper-case code of a raw code: trimmed, a region tag ("us-ca") cut to its
// country part, upper-cased; nothing unless exactly two upper-case letters remain.
[[nodiscard]] std::optional<std::string> normalizedCode(std::optional<std::string_view> raw);

// The code of a country name from the built-in table of English and Chinese names (compared
// lower-cased and canonically composed), else the name read as a code ("de"); nothing otherwise.
[[nodiscard]] std::optional<std::string> codeFromCountryName(std::optional<std::string_view> name);

// The flag of a raw code: its two letters as regional indicator symbols; nothing when the code
// does not normalise.
[[nodiscard]] std::optional<std::string> emojiForCode(std::optional<std::string_view> raw);

// "<flag> <city> · <country>" with whatever parts are known: blank parts count as absent, the
// flag comes from the code or else from the country name; nothing when nothing is known.
[[nodiscard]] std::optional<std::string> placeLabel(std::optional<std::string_view> city,
                                                    std::optional<std::string_view> country,
                                                    std::optional<std::string_view> countryCode);

// The flag a record with a country code and a country name shows: the code's flag, else the
// flag of the code found for the name.
[[nodiscard]] std::optional<std::string> flagEmoji(std::optional<std::string_view> countryCode,
                                                   std::optional<std::string_view> country);

// The code a record stores: the normalised code, else the code found for the country name.
[[nodiscard]] std::optional<std::string> storedCode(std::optional<std::string_view> countryCode,
                                                    std::optional<std::string_view> country);

}  // namespace corvane::CountryFlag
