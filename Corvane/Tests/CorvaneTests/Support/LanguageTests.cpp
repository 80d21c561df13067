/*
 * Checks how the interface language is chosen and how texts are looked up in it. Each fixture
 * supplies the string tables and the system's preferred languages, and setLanguage() stores the
 * user's choice. The resolver tests follow those inputs to an AppLanguage and check when a cached
 * answer is dropped; the localizer tests then read texts in the chosen language. The fixture's
 * counters of preference reads and table loads make the caching visible.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "AppTestSupport.hpp"
#include "Foundation/Localization/AppLanguage.hpp"

namespace corvane {
namespace {

using testing::LanguageFixture;
using testing::Tables;

// Only the exact values "en" and "zh-Hans" settle the language; another stored value counts like
// none. Then the first preferred language alone decides: English in whatever region or letter case
// gives English, the rest Chinese. So {"fr-FR", "en-US"} gives Chinese although English comes
// second, and "zh-hans" with "en-US" gives English because the stored value differs in case.
TEST(LanguageResolverTests, StoredChoiceAndPreferredLanguagesGiveTheLanguageInForce) {
  struct Case {
    std::optional<std::string> stored;
    std::vector<std::string> preferred;
    AppLanguage expected;
  };
  const std::vector<Case> cases = {
      {std::nullopt, {"en-GB"}, AppLanguage::english},
      {std::nullopt, {"EN-US"}, AppLanguage::english},
      {std::nullopt, {"en"}, AppLanguage::english},
      {std::nullopt, {"fr-FR", "en-US"}, AppLanguage::chinese},
      {std::nullopt, {"ja-JP"}, AppLanguage::chinese},
      {std::nullopt, {}, AppLanguage::chinese},  // a C locale names no language
      {"system", {"en-GB"}, AppLanguage::english},
      {"system", {"zh-CN"}, AppLanguage::chinese},
      {"en", {"zh-CN"}, AppLanguage::english},
      {"zh-Hans", {"en-US"}, AppLanguage::chinese},
      {"EN", {"zh-CN"}, AppLanguage::chinese},  // not a raw value: the system decides
      {"zh-hans", {"en-US"}, AppLanguage::english},
      {"fr", {"en-US"}, AppLanguage::english},
      {"", {"de-DE"}, AppLanguage::chinese},
  };
  for (const Case& testCase : cases) {
    // A new fixture for each row keeps a stored choice or a cached language from reaching the next
    // one.
    LanguageFixture fixture({}, testCase.preferred);
    // Without a value nothing is stored at all, which is a different case from the row that stores
    // an empty string.
    if (testCase.stored) {
      fixture.setLanguage(*testCase.stored);
    }
    EXPECT_EQ(fixture.resolver.current(), testCase.expected)
        << testCase.stored.value_or("(none)") << " / "
        << (testCase.preferred.empty() ? "(empty)" : testCase.preferred.front());
  }
}

// What the language picker and the window menu show, so neither names a language the interface
// is not in.
TEST(LanguageResolverTests, AStoredChoiceStandsForTheLanguageInForce) {
  // Trying both system languages shows that an unrecognized value really follows the system: "fr"
  // has to give English in one round and Chinese in the other, so a fixed default would fail.
  for (const auto system : {AppLanguage::english, AppLanguage::chinese}) {
    EXPECT_EQ(resolvedAppLanguage(std::string("en"), system), AppLanguage::english);
    EXPECT_EQ(resolvedAppLanguage(std::string("zh-Hans"), system), AppLanguage::chinese);
    EXPECT_EQ(resolvedAppLanguage(std::nullopt, system), system);
    for (const char* stored : {"system", "", "EN", "en-US", "fr"}) {
      EXPECT_EQ(resolvedAppLanguage(std::string(stored), system), system) << stored;
    }
  }
}

TEST(LanguageResolverTests, TheCacheIsDroppedByAnyPreferenceChangeAndByALocaleChange) {
  LanguageFixture fixture({}, {"en-US"});
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::english);
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::english);
  EXPECT_EQ(fixture.preferredReads, 1);  // the second read came from the cache

  ASSERT_TRUE(fixture.defaults.set("monitor.history.enabled", true).hasValue());
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::english);
  EXPECT_EQ(fixture.preferredReads, 2);  // an unrelated key still makes it read again

  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::chinese);

  // Storing "system" is itself a preference change, so the next read sees "de-DE" and caches
  // Chinese. Replacing `preferred` afterwards announces nothing, so "en-AU" takes effect only once
  // the locale notification is posted.
  fixture.setLanguage("system");
  fixture.preferred = {"de-DE"};
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::chinese);
  fixture.preferred = {"en-AU"};
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::chinese);  // cached until told
  fixture.notifications.post(std::string(LanguageResolver::localeDidChangeNotification));
  EXPECT_EQ(fixture.resolver.current(), AppLanguage::english);
}

// Each table has one key the other lacks, so the tests can tell in which direction a lookup falls
// back. "same.as.key" has a text equal to its own name, and "minutes" is a pattern for format().
const char* const englishTable = R"table(
"both" = "Both (en)";
"english.only" = "English only";
"same.as.key" = "same.as.key";
"minutes" = "%d min";
)table";
const char* const chineseTable = R"table(
"both" = "两者";
"chinese.only" = "仅中文";
"same.as.key" = "same.as.key";
"minutes" = "%d 分钟";
)table";

TEST(LocalizerTests, ChineseFallsBackToEnglishAndEnglishToTheKey) {
  LanguageFixture fixture(Tables{{"en", englishTable}, {"zh-Hans", chineseTable}});
  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(fixture.localizer.string("both"), "两者");
  EXPECT_EQ(fixture.localizer.string("english.only"), "English only");
  EXPECT_EQ(fixture.localizer.string("nowhere"), "nowhere");
  EXPECT_EQ(fixture.localizer.string("same.as.key"), "same.as.key");
  EXPECT_EQ(fixture.localizer.format("minutes", {5}), "5 分钟");

  fixture.setLanguage("en");
  EXPECT_EQ(fixture.localizer.string("both"), "Both (en)");
  EXPECT_EQ(fixture.localizer.string("chinese.only"), "chinese.only");  // never English -> Chinese
  EXPECT_EQ(fixture.localizer.string("nowhere"), "nowhere");
  EXPECT_EQ(fixture.localizer.format("minutes", {5}), "5 min");
}

// The lookups all miss in Chinese, yet its table is asked for once: a failed load has to be
// remembered just like a successful one, or the count would grow with each text.
TEST(LocalizerTests, AMissingLanguageShowsEnglishAndIsLookedForOnlyOnce) {
  LanguageFixture fixture(Tables{{"en", englishTable}});
  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(fixture.localizer.string("both"), "Both (en)");
  EXPECT_EQ(fixture.localizer.string("english.only"), "English only");
  EXPECT_EQ(fixture.localizer.string("chinese.only"), "chinese.only");
  EXPECT_EQ(fixture.tableLoads["zh-Hans"], 1);
  EXPECT_EQ(fixture.tableLoads["en"], 1);
}

// The Chinese table breaks off before its value. It must leave no bundle behind, so that "both"
// comes from the English table.
TEST(LocalizerTests, AnUnreadableTableCountsAsMissing) {
  LanguageFixture fixture(Tables{{"en", englishTable}, {"zh-Hans", "\"broken\" = "}});
  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(fixture.localizer.string("both"), "Both (en)");
  EXPECT_EQ(fixture.localizer.cachedBundle("zh-Hans"), nullptr);
}

// One localizer serves both halves, so its locale has to be worked out again after the choice
// changes.
TEST(LocalizerTests, TheLocaleFollowsTheLanguage) {
  LanguageFixture fixture;
  fixture.setLanguage("en");
  EXPECT_EQ(fixture.localizer.locale().identifier, "en");
  fixture.setLanguage("zh-Hans");
  EXPECT_EQ(fixture.localizer.locale().identifier, "zh-Hans");
}

}  // namespace
}  // namespace corvane
