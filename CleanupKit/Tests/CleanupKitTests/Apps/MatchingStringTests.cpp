/*
 * Checks the text rules used to match applications with their files: a normalized key for
 * comparing, removal of a trailing version, the identifier of a helper's parent, and a list of
 * common words. Each rule is a plain function of its input, tested through tables whose near
 * misses mark where the rule stops.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/MatchingString.hpp>

namespace corvane {
namespace {

// Space, hyphen, underscore and dot are dropped. Tabs, the ideographic space and other punctuation
// stay, and lowercasing reaches beyond ASCII.
TEST(MatchingStringTests, NormalizingLowercasesAndDropsOnlyTheFourSeparators) {
  struct Case {
    std::string text;
    std::string key;
  };
  for (const auto& [text, key] : std::vector<Case>{
           {"Visual Studio", "visualstudio"},
           {"Visual-Studio", "visualstudio"},
           {"Visual_Studio", "visualstudio"},
           {"Visual.Studio", "visualstudio"},
           {"Visual\tStudio", "visual\tstudio"},
           {"Visual\u3000Studio", "visual\u3000studio"},
           {"A+B (Beta)!", "a+b(beta)!"},
           {"ÄRGER Ωmega", "ärgerωmega"},
           {"网易 云音乐", "网易云音乐"},
       }) {
    EXPECT_EQ(cvNormalizedForMatching(text), key) << text;
  }
}

// Outer spaces go first: "Editor 2.0.1  " loses its trailing spaces, and only then is 2.0.1 the
// last word and removed.
TEST(MatchingStringTests, StripsOnlyAVersionSetOffByWhiteSpaceAtTheEnd) {
  struct Case {
    std::string text;
    std::string stripped;
  };
  for (const auto& [text, stripped] : std::vector<Case>{
           {"Editor 15", "Editor"},
           {"Editor 2.0.1  ", "Editor"},
           {"Editor\t3\n", "Editor"},
           {"Editor \u0663", "Editor"},  // any Unicode decimal digit
           {"Editor15", "Editor15"},
           {"Editor v2", "Editor v2"},
           {"Editor 2.", "Editor 2."},
           {"Editor 2 Pro", "Editor 2 Pro"},
           {" Editor ", "Editor"},
           {"\u3000Editor\u00a0", "Editor"},
           {"\nEditor", "\nEditor"},  // line breaks are not trimmed
           {"15", "15"},              // a version needs white space before it
           {"", ""},
       }) {
    EXPECT_EQ(cvStrippingTrailingVersion(text), stripped) << text;
  }
}

// Three parts are too few, because com.example.helper would shrink to a bare vendor. Empty parts
// count, so com..Editor.helper has four. The helper word matches in any case but only as a whole.
TEST(MatchingStringTests, BaseIdentifierDropsAHelperWordFromFourPartsOrMore) {
  struct Case {
    std::string identifier;
    std::optional<std::string> base;
  };
  for (const auto& [identifier, base] : std::vector<Case>{
           {"com.example.Editor.Helper", "com.example.Editor"},
           {"com.example.Editor.LOGIN", "com.example.Editor"},
           {"com.example.Editor.xpc", "com.example.Editor"},
           {"com.Example.Editor.Pro.Updater", "com.Example.Editor.Pro"},
           {"com..Editor.helper", "com..Editor"},
           {"com.example.helper", std::nullopt},
           {"com.example.Editor.Widget", std::nullopt},
           {"com.example.Editor.helpers", std::nullopt},
           {"", std::nullopt},
       }) {
    EXPECT_EQ(cvBaseBundleIdentifier(identifier), base) << identifier;
  }
}

// The fixed count makes any change to the list show up here.
TEST(MatchingStringTests, StopwordsHoldTheCommonWordsOnly) {
  const auto& stopwords = MatchingSegments::stopwords();
  EXPECT_EQ(stopwords.size(), 24u);
  EXPECT_TRUE(stopwords.contains("pro"));
  EXPECT_TRUE(stopwords.contains("tools"));
  EXPECT_FALSE(stopwords.contains("studio"));
}

}  // namespace
}  // namespace corvane
