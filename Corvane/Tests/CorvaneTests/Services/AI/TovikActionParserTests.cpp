/*
 * Checks how a reply's text is split into prose to show and a block of actions, and how an action
 * is stored and labelled. The parser finds the JSON in or out of a fence, maps its members to
 * actions and fills in default titles, then chooses between the prose and the block's summary for
 * display. An unknown kind costs only its own action, but a member of the wrong type costs the
 * whole block. Titles depend on the shared interface language at the time of parsing, so tests
 * that compare them set it beforehand.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/TovikActionParser.hpp"

namespace corvane {
namespace {

using ActionKind = TovikAction::Kind;

// One action without a title, id or detail, so the defaults show. The summary is what the display
// falls back to when there is no fitting prose.
const std::string cleanupObject = R"({"summary":"Tidy up","actions":[{"type":"cleanup"}]})";

void setLanguage(const char* code) {
  // A failed ASSERT leaves only this helper. The calling test is marked as failed but goes on, in
  // whatever language was set before.
  ASSERT_TRUE(UserDefaults::standard().set("app.language", code).hasValue());
}

TEST(TovikActionParserTests, FindsTheBlockWhereverTheReplyPutsIt) {
  setLanguage("en");
  struct Case {
    const char* name;
    std::string reply;
    std::string displayText;
  };
  // The display text depends on what surrounds the block. A bare object leaves no prose, so its
  // summary "Tidy up" is shown; an embedded one leaves "Sure:" and "then.", which are joined by a
  // line break.
  const Case cases[] = {
      {"closed fence tagged tovik-json", "Sure.\n```tovik-json\n" + cleanupObject + "\n```",
       "Sure."},
      {"closing fence after text on one line", "Sure. ```JSON " + cleanupObject + " ```", "Sure."},
      {"fence without a tag", "Sure.\n```\n" + cleanupObject + "\n```", "Sure."},
      {"unclosed fence", "Sure.\n```tovik-json\n" + cleanupObject, "Sure."},
      {"bare object", "  " + cleanupObject, "Tidy up"},
      {"embedded object", "Sure: " + cleanupObject + " then.", "Sure:\nthen."},
  };
  for (const Case& entry : cases) {
    const TovikActionParser::Parsed parsed = TovikActionParser::parse(entry.reply);
    // Has to be an ASSERT because the payload is dereferenced below.
    ASSERT_TRUE(parsed.payload.has_value()) << entry.name;
    EXPECT_EQ(parsed.displayText, entry.displayText) << entry.name;
    EXPECT_EQ(parsed.payload->summary, "Tidy up") << entry.name;
    ASSERT_EQ(parsed.payload->actions.size(), 1U) << entry.name;
    const TovikAction& action = parsed.payload->actions[0];
    EXPECT_EQ(action.kind, ActionKind::cleanup) << entry.name;
    EXPECT_EQ(action.title, "Clean up (preview)") << entry.name;
    EXPECT_EQ(action.detail, "") << entry.name;
    // The reply gives no id, so the parser makes one up. Its value cannot be foreseen, only its
    // form.
    EXPECT_TRUE(UUID::fromString(action.id).has_value()) << entry.name;
  }
}

// The kind of the first action of a block holding `action`, or nothing when the block has none.
std::optional<ActionKind> kindOf(const std::string& action) {
  // The summary is not empty, so a block whose only action is dropped still has a payload. The
  // empty list then gives nothing, just as an undecodable block does.
  const auto parsed = TovikActionParser::parse(R"({"summary":"s","actions":[)" + action + "]}");
  if (!parsed.payload || parsed.payload->actions.empty()) {
    return std::nullopt;
  }
  return parsed.payload->actions[0].kind;
}

TEST(TovikActionParserTests, AcceptsOnlyTheListedKindNames) {
  struct Case {
    const char* action;
    std::optional<ActionKind> kind;
  };
  // Letter case is ignored but spaces are not trimmed, and `type` wins over `kind` when both are
  // present. Being the name of a TovikAction kind is not enough: `openSoftware` is refused.
  const Case cases[] = {
      {R"({"type":"QUIT_PROCESS"})", ActionKind::quitProcess},
      {R"({"type":"openSoftware"})", std::nullopt},
      {R"({"type":" cleanup"})", std::nullopt},
      {R"({"type":"monitor","kind":"cleanup"})", ActionKind::openMonitor},
      {R"({"kind":"removeApp"})", ActionKind::uninstall},
      {R"({"kind":"home"})", ActionKind::openDiagnostic},
      {R"({"title":"no kind"})", std::nullopt},
      {R"({"type":"none"})", std::nullopt},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(kindOf(entry.action), entry.kind) << entry.action;
  }
}

TEST(TovikActionParserTests, DefaultTitlesAreInTheInterfaceLanguage) {
  // The titles below are in the order of these ten actions. An absent name and an empty one
  // differ: the second uninstall becomes "Go to Uninstall", while the third, with `"appName":""`,
  // becomes "Uninstall " with nothing after the space.
  const std::string block = R"({"actions":[
      {"type":"cleanup"}, {"type":"uninstall","name":"Foo"}, {"type":"uninstall"},
      {"type":"uninstall","appName":""}, {"type":"apps"}, {"type":"monitor"},
      {"type":"diagnostic"}, {"type":"quit","processName":"bar"}, {"type":"kill"},
      {"type":"settings"}]})";
  struct Case {
    const char* language;
    std::vector<std::string> titles;
  };
  const Case cases[] = {
      {"en",
       {"Clean up (preview)", "Uninstall Foo", "Go to Uninstall", "Uninstall ", "Open Apps",
        "Open Monitor", "Open Diagnostics", "Quit bar", "Quit Process", "Open Settings"}},
      {"zh-Hans",
       {"去清理（预览）", "卸载 Foo", "去卸载", "卸载 ", "打开软件列表", "打开监控", "打开诊断",
        "结束 bar", "结束进程", "打开设置"}},
  };
  for (const Case& entry : cases) {
    // Must come before the parse, which writes the titles into the actions. Changing the language
    // afterwards would not alter them.
    setLanguage(entry.language);
    const auto parsed = TovikActionParser::parse(block);
    ASSERT_TRUE(parsed.payload.has_value());
    std::vector<std::string> titles;
    for (const TovikAction& action : parsed.payload->actions) {
      titles.push_back(action.title);
    }
    EXPECT_EQ(titles, entry.titles) << entry.language;
  }
  setLanguage("en");
}

TEST(TovikActionParserTests, MapsMembers) {
  // There is no summary, so the actions alone justify the payload. Title and detail are trimmed,
  // while the metric keeps its spaces, and an id that is present but empty is not replaced by a
  // new one.
  const auto parsed = TovikActionParser::parse(R"({"actions":[
      {"type":"uninstall","name":"Foo"},
      {"type":"uninstall"},
      {"type":"uninstall","appName":""},
      {"type":"quit","processName":"bar","pid":42,"id":"","detail":"  hot  ","metric":" 90% "},
      {"type":"remove_app","appName":"A","name":"B","bundleId":"b.id","path":"/x.app","title":" Go "}
  ]})");
  ASSERT_TRUE(parsed.payload.has_value());
  const auto& actions = parsed.payload->actions;
  ASSERT_EQ(actions.size(), 5U);
  EXPECT_EQ(actions[0].appName, "Foo");
  EXPECT_EQ(actions[3].processPID, 42);
  EXPECT_EQ(actions[3].id, "") << "an empty id is kept";
  EXPECT_EQ(actions[3].detail, "hot");
  EXPECT_EQ(actions[3].metric, " 90% ") << "unchanged";
  EXPECT_EQ(actions[4].title, "Go");
  EXPECT_EQ(actions[4].appName, "A") << "the primary key wins";
  EXPECT_EQ(actions[4].bundleID, "b.id");
  EXPECT_EQ(actions[4].appPath, "/x.app");
  EXPECT_EQ(parsed.displayText, "") << "no prose and an empty summary";
}

TEST(TovikActionParserTests, AWrongTypeAnywhereMakesTheWholeBlockUndecodable) {
  // Each block also holds a valid cleanup, which must not be rescued. In the first, the pid is the
  // string "42" instead of a number, and the cleanup before it is lost as well.
  for (const char* block :
       {R"({"summary":"s","actions":[{"type":"cleanup"},{"type":"quit","pid":"42"}]})",
        R"({"summary":"s","actions":[{"type":"cleanup","id":7}]})",
        R"({"summary":5,"actions":[{"type":"cleanup"}]})",
        R"({"summary":"s","actions":{"type":"cleanup"}})"}) {
    EXPECT_FALSE(TovikActionParser::parse(block).payload.has_value()) << block;
  }
}

TEST(TovikActionParserTests, APayloadNeedsASummaryOrAnAction) {
  // `message` serves as the summary when that key is absent, and is trimmed. The text alone is
  // enough for a payload, even with no actions.
  const auto messageOnly = TovikActionParser::parse(R"({"message":" hi ","actions":[]})");
  ASSERT_TRUE(messageOnly.payload.has_value());
  EXPECT_EQ(messageOnly.payload->summary, "hi");
  EXPECT_TRUE(messageOnly.payload->actions.empty());
  EXPECT_FALSE(TovikActionParser::parse(R"({"summary":"","actions":[]})").payload.has_value());
  // The kind `x` is unknown, so its action is dropped. With the summary empty too, nothing is left
  // to make a payload.
  EXPECT_FALSE(
      TovikActionParser::parse(R"({"summary":"","actions":[{"type":"x"}]})").payload.has_value());
}

TEST(TovikActionParserTests, LongOrLeakyProseGivesWayToTheSummary) {
  const std::string block = "\n```tovik-json\n" + cleanupObject + "\n```";
  struct Case {
    const char* name;
    std::string prose;
    bool showsSummary;
  };
  std::string chinese420;
  for (int index = 0; index < 420; ++index) {
    // The character takes three bytes in UTF-8, so 420 of them are 1260 bytes. The limit must
    // count characters, or this text would already be too long.
    chinese420 += "字";
  }
  const Case cases[] = {
      {"420 characters stay", chinese420, false},
      {"421 characters give way", chinese420 + "字", true},
      {"the character's name in any case", "Ask Mr. TOVIK.", true},
      {"ordinary prose", "Looks fine.", false},
  };
  // The block is the same each time, so the prose decides. Prose that is kept must come back
  // exactly, without the line break that starts the block.
  for (const Case& entry : cases) {
    const auto parsed = TovikActionParser::parse(entry.prose + block);
    EXPECT_EQ(parsed.displayText, entry.showsSummary ? "Tidy up" : entry.prose) << entry.name;
  }
}

TEST(TovikActionParserTests, UserVisibleProseRemovesEverythingThatIsNotProse) {
  struct Case {
    const char* name;
    std::string text;
    std::string prose;
  };
  // Four line breaks shrink to two, which leaves one blank line. Spaces inside a line are not
  // merged: removing the fence from "a ```x``` b" leaves two. An unclosed fence takes everything
  // up to the end.
  const Case cases[] = {
      {"emphasis and blank lines", "**Bold** and __under__\n\n\n\nnext", "Bold and under\n\nnext"},
      {"an object with a summary only", R"({"summary":"x"})", ""},
      {"sentences around stray JSON", "First. {\"actions\":[]} Second.", "First.\nSecond."},
      {"complete and unclosed fences", "a ```x``` b ```tovik-json {", "a  b"},
      {"tag lines and stray tags", "`tovik-json`\ntovik-json\nsay TOVIK-JSON here", "say  here"},
      {"blank", "  \n ", ""},
  };
  for (const Case& entry : cases) {
    EXPECT_EQ(TovikActionParser::userVisibleProse(entry.text), entry.prose) << entry.name;
  }
}

TEST(TovikActionTests, StoredFormRoundTripsAndIsStrict) {
  // Every optional member has a value, so one that is forgotten in encoding or decoding breaks the
  // comparison.
  const TovikAction full{.id = "A1",
                         .kind = ActionKind::quitProcess,
                         .title = "Quit",
                         .detail = "d",
                         .appName = "App",
                         .bundleID = "b",
                         .appPath = "/A.app",
                         .processPID = 77,
                         .processName = "p",
                         .metric = "9%"};
  EXPECT_EQ(TovikAction::decoded(full.encoded()), full);
  const TovikAction bare{.id = "B", .kind = ActionKind::none, .title = "", .detail = ""};
  EXPECT_EQ(bare.encoded(),
            nlohmann::json::parse(R"({"id":"B","kind":"none","title":"","detail":""})"))
      << "optional members only when they have a value";
  EXPECT_EQ(TovikAction::decoded(bare.encoded()), bare);

  // Stored actions are read more strictly than replies. A missing detail, the spelling
  // `quit_process`, a pid given as a string and a value that is no object each refuse the whole
  // action.
  for (const char* stored : {R"({"id":"B","kind":"none","title":""})",
                             R"({"id":"B","kind":"quit_process","title":"","detail":""})",
                             R"({"id":"B","kind":"none","title":"","detail":"","processPID":"7"})",
                             R"(["not an object"])"}) {
    EXPECT_FALSE(TovikAction::decoded(nlohmann::json::parse(stored)).has_value()) << stored;
  }
}

TEST(TovikActionTests, ButtonLabelFallsBackToTheKindsText) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  TovikAction action{.id = "x", .kind = ActionKind::openMonitor, .title = "", .detail = ""};
  EXPECT_EQ(action.buttonLabel(), L10n::string("act.monitor"));
  // The line above would also hold if the lookup merely returned its key, so this makes sure that
  // a real text exists.
  EXPECT_NE(action.buttonLabel(), "act.monitor");
  action.title = "Look";
  EXPECT_EQ(action.buttonLabel(), "Look");
  // The parentheses are needed because the macro would otherwise split its arguments at the commas
  // inside the braces.
  EXPECT_EQ(
      (TovikAction{.id = "x", .kind = ActionKind::none, .title = "", .detail = ""}.buttonLabel()),
      "");
}

}  // namespace
}  // namespace corvane
