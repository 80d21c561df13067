/*
 * Checks the way from loosely written country codes and names to clean two-letter codes, flag
 * emoji and place labels. A usable code is preferred; when it is missing or malformed, the country
 * name is looked up instead. Input that leads nowhere gives no value, never an empty string.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <MonitorKit/Network/CountryFlag.hpp>

namespace corvane {
namespace {

using Text = std::optional<std::string>;
const Text none = std::nullopt;
// A flag is two regional indicator symbols, one per letter, counted from U+1F1E6 for A: J is 9
// further, U+1F1EF, and P is 15 further, U+1F1F5.
const std::string japan = "\U0001F1EF\U0001F1F5";
const std::string france = "\U0001F1EB\U0001F1F7";
const std::string germany = "\U0001F1E9\U0001F1EA";

TEST(CountryFlagTests, NormalisesRawCodes) {
  // The first non-empty part between hyphens counts and must be two letters long. Length is judged
  // after upper-casing, which is why a single ß passes as SS, and letters outside ASCII are
  // accepted.
  const struct {
    Text raw;
    Text expected;
  } cases[] = {
      {" jp\n", "JP"}, {"us-ca", "US"}, {"-us", "US"},  {"USA", none}, {"U1", none},
      {"---", none},   {"", none},      {" \t ", none}, {none, none},  {"Ü\u00c9", "\u00dc\u00c9"},
      {"de", "DE"},    {"a-b-c", none}, {"ß", "SS"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(CountryFlag::normalizedCode(entry.raw), entry.expected)
        << entry.raw.value_or("<none>");
  }
}

TEST(CountryFlagTests, FindsCodesByNameThenByCode) {
  const struct {
    Text name;
    Text expected;
  } cases[] = {
      {"  Japan  ", "JP"},
      {"中国", "CN"},
      {"UK", "GB"},  // the table wins over reading it as a code
      {"de", "DE"},  // no table key: taken as a code
      {"T\u00dcRKIYE", "TR"},
      {"tu\u0308rkiye", "TR"},  // canonically equivalent to the table's key
      {"Korea, Republic of", "KR"},
      {"澳門", "MO"},
      {"Atlantis", none},
      {"   ", none},
      {none, none},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(CountryFlag::codeFromCountryName(entry.name), entry.expected)
        << entry.name.value_or("<none>");
  }
}

TEST(CountryFlagTests, TurnsCodesIntoFlags) {
  EXPECT_EQ(CountryFlag::emojiForCode("jp"), japan);
  EXPECT_EQ(CountryFlag::emojiForCode(" us-ny "), "\U0001F1FA\U0001F1F8");
  EXPECT_EQ(CountryFlag::emojiForCode(none), none);
  EXPECT_EQ(CountryFlag::emojiForCode("JPN"), none);
  EXPECT_EQ(CountryFlag::flagEmoji(none, "Japan"), japan);
  EXPECT_EQ(CountryFlag::flagEmoji("xyz", "France"), france);
  EXPECT_EQ(CountryFlag::flagEmoji(none, "Atlantis"), none);
}

TEST(CountryFlagTests, BuildsPlaceLabels) {
  // Blank parts vanish together with their separators, so a lone flag has no trailing space. DEU
  // is no two-letter code, so the German flag comes from the name.
  const struct {
    Text city;
    Text country;
    Text code;
    Text expected;
  } cases[] = {
      {"Tokyo", "Japan", "JP", japan + " Tokyo \u00b7 Japan"},
      {"  ", none, "jp", japan},
      {none, "Atlantis", none, "Atlantis"},
      {none, none, none, none},
      {"Paris", none, "FR", france + " Paris"},
      {"Berlin", "Germany", "DEU", germany + " Berlin \u00b7 Germany"},
      {" Osaka\n", " 日本 ", none, japan + " Osaka \u00b7 日本"},
      {"Springfield", none, "??", "Springfield"},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(CountryFlag::placeLabel(entry.city, entry.country, entry.code), entry.expected)
        << entry.city.value_or("<none>") << " / " << entry.country.value_or("<none>");
  }
}

TEST(CountryFlagTests, StoredCodesPreferTheGivenCode) {
  EXPECT_EQ(CountryFlag::storedCode(" fr ", "Germany"), "FR");
  // The code argument is not itself looked up as a name: France is rejected as a code, and the
  // second argument decides.
  EXPECT_EQ(CountryFlag::storedCode("France", "Germany"), "DE");
  EXPECT_EQ(CountryFlag::storedCode(none, none), none);
}

}  // namespace
}  // namespace corvane
