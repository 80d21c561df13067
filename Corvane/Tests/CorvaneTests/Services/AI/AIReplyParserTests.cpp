/*
 * Checks how a raw model reply becomes the text a user sees. AIReplyParser::displayText splits a
 * reply into answer and thinking and removes leftover fences and tags; AIClient::composeDisplay
 * then chooses between candidate texts, and stripParenOnlyPlaceholder empties the ones that are
 * mere placeholders. Only the composeDisplay tests depend on the language, because their last
 * fallbacks are localized strings.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIClient.hpp"
#include "Services/AI/AIReplyParser.hpp"

namespace corvane {
namespace {

TEST(AIReplyParserTests, SeparatesThinkingFromTheAnswer) {
  struct Case {
    const char* name;
    std::string reply;
    std::string answer;
    // Absent and empty differ: a reply without a thinking block gives nullopt, while an empty
    // block gives an empty string.
    std::optional<std::string> thinking;
  };
  // Removing a fence or tag line leaves the line feeds around it, so "a", a fence and "b" end up
  // as two paragraphs. Longer runs of line feeds shrink to two. An unclosed block takes the rest
  // of the reply as thinking.
  const Case cases[] = {
      {"closed block, any letter case", "<THINK> plan </Think>Done.", "Done.", "plan"},
      {"think blocks first, then reasoning blocks", "<reasoning>b</reasoning>x<think>a</think>",
       "x", "a\n\nb"},
      {"unclosed block", "Answer first\n<think>still going", "Answer first", "still going"},
      {"unclosed block with nothing before it", "<thinking>half a thought", "", "half a thought"},
      {"empty block alone", "<think></think>", "", ""},
      {"no thinking at all", "Just the answer.", "Just the answer.", std::nullopt},
      {"five line feeds become two", "one\n\n\n\n\ntwo", "one\n\ntwo", std::nullopt},
      {"fence lines and tag lines go", "a\n```\nb\n```thinking\nc\ntovik-json\nd",
       "a\n\nb\n\nc\n\nd", std::nullopt},
      {"a fence with another language stays", "a\n```swift\nb", "a\n```swift\nb", std::nullopt},
  };
  for (const Case& entry : cases) {
    const AIReplyParser::Parsed parsed = AIReplyParser::displayText(entry.reply);
    EXPECT_EQ(parsed.answer, entry.answer) << entry.name;
    EXPECT_EQ(parsed.thinking, entry.thinking) << entry.name;
  }
}

TEST(AIReplyParserTests, AReplyThatIsOnlyABrokenBlockGetsItsAnswerFromTheProse) {
  // Nothing survives the fence and tag removal, and no thinking was found.
  const AIReplyParser::Parsed parsed = AIReplyParser::displayText("```\ntovik-json\n```");
  EXPECT_EQ(parsed.answer, "");
  EXPECT_EQ(parsed.thinking, std::nullopt);
}

class ComposeDisplayTests : public ::testing::Test {
 protected:
  // Runs before the body looks up its expected strings, so they and composeDisplay use the same
  // language. If the ASSERT fails, the body is skipped.
  void SetUp() override {
    ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  }
};

TEST_F(ComposeDisplayTests, PicksTheFirstUsableCandidate) {
  struct Case {
    const char* name;
    std::string primary;
    std::string secondary;
    std::optional<std::string> summary;
    bool hasActions;
    std::string expected;
  };
  const std::string actionsReady = L10n::string("chat.actions_ready");
  const std::string emptyModel = L10n::string("chat.empty_model");
  // The order is primary, secondary, summary, then a fixed text that depends on whether there are
  // actions. Placeholders such as "()" and an empty summary count as missing, so the fourth row
  // ends at the empty-model text.
  const Case cases[] = {
      {"prose first", "Prose.", "Answer.", "Summary.", false, "Prose."},
      {"placeholder falls through to the summary", "（已思考完毕）", "", "Summary.", true,
       "Summary."},
      {"nothing usable, one action", "", "", std::nullopt, true, actionsReady},
      {"nothing usable, no action", "", "()", "", false, emptyModel},
      {"a leaked block tag never shows", "```TOVIK-JSON\n", "Answer.", std::nullopt, false,
       "Answer."},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(
        AIClient::composeDisplay(entry.primary, entry.secondary, entry.summary, entry.hasActions),
        entry.expected)
        << entry.name;
  }
  // If a lookup handed back its own key for a missing string, both sides of the comparisons above
  // would still agree; these two lines catch that.
  EXPECT_NE(actionsReady, "chat.actions_ready");
  EXPECT_NE(emptyModel, "chat.empty_model");
}

TEST(StripParenOnlyPlaceholderTests, DropsOnlyPlaceholders) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // Empty brackets and known phrases in full-width parentheses are dropped. Other bracketed text
  // stays, as do the same phrase in ASCII parentheses and a long remark that merely starts with
  // it. Outer blanks go in either case.
  const Case cases[] = {
      {"  （已思考完毕）\n", ""},
      {"（模型未返回内容）", ""},
      {"（）", ""},
      {"()", ""},
      {"[]", ""},
      {"{}", ""},
      {"（稍等）", "（稍等）"},
      {"(已思考完毕)", "(已思考完毕)"},
      {"（已思考完毕，下面是一段很长很长很长很长很长很长很长很长很长很长很长很长的说明文字）",
       "（已思考完毕，下面是一段很长很长很长很长很长很长很长很长很长很长很长很长的说明文字）"},
      {" plain ", "plain"},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(AIClient::stripParenOnlyPlaceholder(entry.text), entry.expected) << entry.text;
  }
}

}  // namespace
}  // namespace corvane
