/*
 * Checks how a chat line is routed to a module intent, and that the example chips offered to the
 * user route to the intents they stand for. The first test feeds fixed lines straight to the
 * router. The second writes the interface language to the shared user defaults, fetches the chips
 * and resolves their texts, so the language must be set before the phrases are requested.
 */
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/ChatIntentRouter.hpp"

namespace corvane {
namespace {

using Intent = ChatModuleIntent;

// A line that fits two intents goes to the list tried first: "清理然后卸载" is cleanup, not software.
// Words may be joined, hyphenated or one space apart, but three spaces between "free" and "up" no
// longer match.
TEST(ChatIntentRouterTests, ListsAreTriedInOrderAndShortPhrasesOnlyOnShortLines) {
  // 24 characters, the last two of them "查查"; one more character makes the line long.
  const std::string twentyFour = "今天天气不错我们一起出去走走然后吃饭再回到家查查";
  // Each of these characters takes 3 bytes in UTF-8, so 72 bytes confirm 24 characters. The
  // router's limit counts characters, not bytes.
  ASSERT_EQ(twentyFour.size(), 24U * 3);
  struct Case {
    std::string line;
    Intent intent;
  };
  const Case cases[] = {
      {"", Intent::freeChat},
      {" \n\t ", Intent::freeChat},
      {"Clean up my disk", Intent::cleanup},
      {"CHECK", Intent::diagnostic},
      {"please free up space", Intent::cleanup},
      {"free-up space", Intent::cleanup},
      {"free   up space", Intent::freeChat},
      {"what wrong", Intent::diagnostic},
      {"whatwrong", Intent::diagnostic},
      {"what's wrong", Intent::freeChat},
      {"哪个软件最占空间", Intent::software},
      {"清理然后卸载", Intent::cleanup},
      {"scan and uninstall apps", Intent::software},
      {"帮我查一下", Intent::diagnostic},
      {"我想知道你能不能帮我查一下今天下午的天气到底怎么样呢", Intent::freeChat},
      {twentyFour, Intent::diagnostic},
      {"啊" + twentyFour, Intent::freeChat},
      {"this is a very long line that says the machine feels slow today", Intent::diagnostic},
      {"请你在很长很长很长很长的一句话里面也帮我看看这个东西到底是什么", Intent::diagnostic},
      {"the red flag", Intent::diagnostic},
      {"Checkout the branch", Intent::diagnostic},
      {"tell me a joke", Intent::freeChat},
      {"  SOFTWARE  ", Intent::software},
  };
  for (const Case& example : cases) {
    EXPECT_EQ(ChatIntentRouter::resolve(example.line), example.intent) << example.line;
  }
}

TEST(ChatIntentRouterTests, ExampleChipsFollowTheInterfaceLanguage) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  const auto english = ChatIntentRouter::examplePhrases();
  ASSERT_EQ(english.size(), 4U);
  EXPECT_EQ(english[0].label, L10n::string("chat.chip.slow"));
  EXPECT_EQ(english[3].text, L10n::string("chat.chip.check.text"));
  EXPECT_EQ(ChatIntentRouter::resolve(english[0].text), Intent::diagnostic);
  EXPECT_EQ(ChatIntentRouter::resolve(english[1].text), Intent::cleanup);
  EXPECT_EQ(ChatIntentRouter::resolve(english[2].text), Intent::software);
  EXPECT_EQ(ChatIntentRouter::resolve(english[3].text), Intent::diagnostic);

  ASSERT_TRUE(UserDefaults::standard().set("app.language", "zh-Hans").hasValue());
  const auto chinese = ChatIntentRouter::examplePhrases();
  ASSERT_EQ(chinese.size(), 4U);
  // A different label shows that the phrases follow the setting at the time of the call.
  EXPECT_NE(chinese[0].label, english[0].label);
  EXPECT_EQ(ChatIntentRouter::resolve(chinese[0].text), Intent::diagnostic);
  EXPECT_EQ(ChatIntentRouter::resolve(chinese[1].text), Intent::cleanup);
  EXPECT_EQ(ChatIntentRouter::resolve(chinese[2].text), Intent::software);
  EXPECT_EQ(ChatIntentRouter::resolve(chinese[3].text), Intent::diagnostic);
  // The defaults are shared by the process, so English is set again for whatever runs next.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
}

}  // namespace
}  // namespace corvane
