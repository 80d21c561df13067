/*
 * Checks how locale names and the variables LANGUAGE, LC_ALL, LC_MESSAGES and LANG become an
 * ordered list of language tags. One test feeds single names to tagForLocaleName, the other whole
 * sets of variables to fromEnvironment. The variables reach fromEnvironment through a lookup
 * function that answers from a map, so a case needs no change to the test process's own
 * environment.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/PreferredLanguages.hpp>

namespace corvane {
namespace {

// The returned function owns the map through its capture and stays usable after the argument is
// gone. A name missing from the map gives nullopt, a variable set to nothing gives an empty
// string, so cases can tell unset from empty.
PreferredLanguages::Environment environmentOf(std::map<std::string, std::string> variables) {
  return [variables = std::move(variables)](std::string_view name) -> std::optional<std::string> {
    const auto found = variables.find(std::string(name));
    if (found == variables.end()) {
      return std::nullopt;
    }
    return found->second;
  };
}

TEST(PreferredLanguagesTests, LocaleNamesBecomeTags) {
  struct Case {
    std::string name;
    std::optional<std::string> tag;
  };
  // The charset after the dot is dropped. The modifier latin or cyrillic becomes a script between
  // language and region, while euro adds nothing. Three digits pass as a region (419), three
  // letters (GBR) do not.
  for (const auto& [name, tag] : std::vector<Case>{
           {"en_GB.UTF-8", "en-GB"},
           {"de", "de"},
           {"zh_CN.GB18030", "zh-CN"},
           {"de_DE@euro", "de-DE"},
           {"sr_RS.UTF-8@latin", "sr-Latn-RS"},
           {"uz_UZ@cyrillic", "uz-Cyrl-UZ"},
           {"EN-us", "en-US"},
           {"es_419", "es-419"},
           {"fil_PH", "fil-PH"},
           {"C", std::nullopt},
           {"C.UTF-8", std::nullopt},
           {"POSIX", std::nullopt},
           {"", std::nullopt},
           {"e", std::nullopt},
           {"english", std::nullopt},
           {"en_GBR", std::nullopt},
           {"en_", std::nullopt},
           {"../../etc", std::nullopt},
       }) {
    EXPECT_EQ(PreferredLanguages::tagForLocaleName(name), tag) << name;
  }
}

TEST(PreferredLanguagesTests, LanguageListComesFirstThenTheMessagesLocale) {
  using Tags = std::vector<std::string>;
  struct Case {
    std::map<std::string, std::string> environment;
    Tags expected;
  };
  // Entries of LANGUAGE are split at colons; empty or malformed ones are skipped, and a tag that
  // is already there is not repeated, so "::bogus entry:de" with LANG de gives a single de.
  for (const auto& [environment, expected] : std::vector<Case>{
           // The untranslated locale, also when nothing is set, speaks English and ignores
           // LANGUAGE.
           {{}, Tags{"en"}},
           {{{"LANG", "C"}}, Tags{"en"}},
           {{{"LANG", "C.UTF-8"}, {"LANGUAGE", ""}}, Tags{"en"}},
           {{{"LANG", "POSIX"}, {"LANGUAGE", "de"}}, Tags{"en"}},
           {{{"LANG", "fr_FR.UTF-8"}}, Tags{"fr-FR"}},
           {{{"LANGUAGE", "en_GB:en"}, {"LANG", "zh_CN.UTF-8"}}, Tags{"en-GB", "en", "zh-CN"}},
           {{{"LANGUAGE", "::bogus entry:de"}, {"LANG", "de"}}, Tags{"de"}},
           // The messages locale is the first of LC_ALL, LC_MESSAGES and LANG that is set.
           {{{"LC_ALL", "ja_JP"}, {"LC_MESSAGES", "ko_KR"}, {"LANG", "fr_FR"}}, Tags{"ja-JP"}},
           {{{"LC_ALL", ""}, {"LC_MESSAGES", "ko_KR"}, {"LANG", "fr_FR"}}, Tags{"ko-KR"}},
           {{{"LC_ALL", "C"}, {"LANG", "fr_FR"}}, Tags{"en"}},
           {{{"LANGUAGE", "::bogus entry"}, {"LANG", "en_US.bogus@x"}}, Tags{"en-US"}},
       }) {
    EXPECT_EQ(PreferredLanguages::fromEnvironment(environmentOf(environment)), expected);
  }
}

}  // namespace
}  // namespace corvane
