/*
 * Follows a typed uninstall request, in Chinese or English, to the applications it may mean. The
 * tests take the steps in turn: whether the line is a request at all, which name is left in it,
 * which aliases that name brings along, and how the installed applications are ranked against it.
 * Each step is called directly with literal input, so a failure points to one step.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Apps/AppQueryMatcher.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane {
namespace {

// Sizes default to zero, so in tests that give none the ranking rests on the score alone.
InstalledApp installed(const std::string& name, const std::string& identifier,
                       const std::string& path, std::uint64_t bytes = 0,
                       std::uint64_t related = 0) {
  return InstalledApp(name, identifier, path, "1.0", bytes, related, false, true);
}

// Adds the path because some tests list several applications with the same name.
std::vector<std::string> namesOf(const std::vector<InstalledApp>& apps) {
  std::vector<std::string> names;
  for (const InstalledApp& app : apps) {
    names.push_back(app.name + "@" + app.path);
  }
  return names;
}

TEST(AppQueryMatcherTests, ATargetedUninstallNeedsAVerbAndAName) {
  // The verb may be in either language and any case, but something must be left that can serve as
  // a name; the rejected rows each lack one of the two.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"帮我卸载微信", true},
      {"REMOVE Zoom", true},
      {"uninstall Spotify please", true},
      {"删掉迅雷吧", true},
      {"微信太占空间了", false},    // no verb
      {"请帮我卸载一下吧", false},  // nothing but politeness
      {"把这个软件卸载吧", false},  // no name left
      {"删除缓存", false},          // names the junk
      {"卸载 MAC", false},          // names the machine
      {"卸载Q", false},             // one character
      {"", false},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(AppQueryMatcher::looksLikeTargetedUninstall(line), expected) << line;
  }
}

TEST(AppQueryMatcherTests, TheQueryIsWhatRemainsAfterTheStripPatterns) {
  // In the "Google Chrome" row the polite word and the verb go, and the blanks and tab between the
  // two words shrink to one space. A remainder of one character, or a word for the machine or its
  // storage, gives no query.
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"帮我把「微信」卸载掉吧", "微信"},
      {"卸载【百度网盘】", "百度网盘"},
      {"请  卸载  Google \t  Chrome  ", "Google Chrome"},
      {"Remove the WhatsApp app", "the Whats"},  // "app" goes also from inside a word
      {"UNINSTALL 'Steam'", "Steam"},
      {"卸载一下吧 Steam", "Steam"},
      {"把这个卸载", "这个"},  // "把这个" loses only "把"
      {"卸载《网易云音乐》啊", "网易云音乐"},
      {"卸载 [Docker]", "Docker"},
      {"  \n ", std::nullopt},
      {"卸载", std::nullopt},
      {"卸载 系统", std::nullopt},
      {"删除 Mac", std::nullopt},
      {"卸载 空间 ", std::nullopt},
      {"卸载 x", std::nullopt},
  };
  for (const auto& [line, expected] : cases) {
    EXPECT_EQ(AppQueryMatcher::extractQuery(line), expected) << line;
  }
}

TEST(AppQueryMatcherTests, AliasesJoinTheNamesOfOneApplication) {
  // Compares tokens as a lowercase set, so the checks do not depend on the order or case of the
  // alias table.
  const auto lowered = [](const std::vector<std::string>& tokens) {
    std::set<std::string> set;
    for (const std::string& token : tokens) {
      set.insert(Text::lowercased(token));
    }
    return set;
  };
  EXPECT_EQ(lowered(AppQueryMatcher::matchTokens("WeChat")),
            (std::set<std::string>{"wechat", "微信", "weixin"}));
  EXPECT_EQ(lowered(AppQueryMatcher::matchTokens("b站")),
            (std::set<std::string>{"b站", "哔哩哔哩", "bilibili"}));
  EXPECT_EQ(lowered(AppQueryMatcher::matchTokens("Photoshop")),
            (std::set<std::string>{"photoshop"}));

  // The query comes first in its own case, and a token is kept once whatever its case.
  const std::vector<std::string> tokens = AppQueryMatcher::matchTokens("QQ");
  ASSERT_FALSE(tokens.empty());
  EXPECT_EQ(tokens.front(), "QQ");
  // Two tokens differing only in case would fall together in the set and make it smaller than the
  // list.
  EXPECT_EQ(lowered(tokens).size(), tokens.size());
  EXPECT_TRUE(lowered(tokens).contains("qqmusic"));
  EXPECT_TRUE(lowered(tokens).contains("腾讯视频"));  // through its alias "qqlive"
  EXPECT_EQ(AppQueryMatcher::aliases().size(), 29u);
}

TEST(AppQueryMatcherTests, MatchesAreRankedByScoreThenSize) {
  // Calculator does not contain the query and is left out. The other three come back in the
  // reverse of this order, so their scores must differ, as equal ones would keep the given order.
  const std::vector<InstalledApp> apps = {
      installed("Calculator", "com.apple.calculator", "/Applications/Calculator.app"),
      installed("Codex", "com.openai.codex", "/Applications/Codex.app"),
      installed("Xcode", "com.apple.dt.Xcode", "/Applications/Xcode.app"),
      installed("Visual Studio Code", "com.microsoft.VSCode",
                "/Applications/Visual Studio Code.app"),
  };
  EXPECT_EQ(
      namesOf(AppQueryMatcher::findMatches("  code ", apps, 8)),
      (std::vector<std::string>{"Visual Studio Code@/Applications/Visual Studio Code.app",
                                "Xcode@/Applications/Xcode.app", "Codex@/Applications/Codex.app"}));
  EXPECT_EQ(AppQueryMatcher::findMatches("code", apps, 1).size(), 1u);
}

TEST(AppQueryMatcherTests, AnEnglishQueryFindsAnAppNamedInChinese) {
  // Name, identifier and path all lack "wechat", so only the alias can lead to this application.
  const std::vector<InstalledApp> apps = {
      installed("微信", "com.tencent.xin", "/Applications/微信.app"),
      installed("Notes", "com.apple.Notes", "/Applications/Notes.app"),
  };
  EXPECT_EQ(namesOf(AppQueryMatcher::findMatches("wechat", apps, 8)),
            (std::vector<std::string>{"微信@/Applications/微信.app"}));
}

TEST(AppQueryMatcherTests, EqualScoresPutTheLargerFirstThenKeepTheGivenOrder) {
  // Bundle and related bytes are added: 5 and 20 make 25, which beats 10. The two entries with 10
  // keep their given order. UINT64_MAX plus 1 would wrap to 0 and come last, so the sum must not
  // overflow.
  const std::vector<InstalledApp> apps = {
      installed("Steam", "com.valve.steam", "/Applications/Steam.app", 10, 0),
      installed("Steam", "com.valve.steam", "/Users/Shared/Steam.app", 5, 20),
      installed("Steam", "com.valve.steam", "/Volumes/Games/Steam.app", 10, 0),
      installed("Steam", "com.valve.steam", "/opt/Steam.app", UINT64_MAX, 1),
  };
  EXPECT_EQ(namesOf(AppQueryMatcher::findMatches("steam", apps, 8)),
            (std::vector<std::string>{"Steam@/opt/Steam.app", "Steam@/Users/Shared/Steam.app",
                                      "Steam@/Applications/Steam.app",
                                      "Steam@/Volumes/Games/Steam.app"}));
}

TEST(AppQueryMatcherTests, NothingIsFoundWithoutAQueryAnAppOrRoom) {
  const std::vector<InstalledApp> apps = {
      installed("Zoom", "us.zoom.xos", "/Applications/zoom.us.app")};
  EXPECT_TRUE(AppQueryMatcher::findMatches(" \n", apps, 8).empty());
  EXPECT_TRUE(AppQueryMatcher::findMatches("zoom", {}, 8).empty());
  EXPECT_TRUE(AppQueryMatcher::findMatches("zoom", apps, 0).empty());
  // An application that no test touches is never returned, even with room to spare.
  EXPECT_TRUE(AppQueryMatcher::findMatches("spotify", apps, 8).empty());
  // The same application is found here, which shows that the empty results above come from the
  // blank query, the empty list and the zero limit.
  EXPECT_EQ(AppQueryMatcher::findMatches("ZOOM", apps, 8).size(), 1u);
}

}  // namespace
}  // namespace corvane
