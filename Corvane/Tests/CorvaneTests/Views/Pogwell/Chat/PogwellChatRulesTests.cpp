// The chat body's rules: the pieces of a message row, the widths, the action kinds, the empty
// state by settings, the prompt rows and the composer.
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/Localization/L10n.hpp"
#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"
#include "Views/Pogwell/AIChatObject.hpp"
#include "Views/Pogwell/Chat/ChatActionKindStyle.hpp"
#include "Views/Pogwell/Chat/ChatComposer.hpp"
#include "Views/Pogwell/Chat/ChatMessageLayout.hpp"
#include "Views/Pogwell/Chat/PogwellChatRules.hpp"

namespace corvane {
namespace {

using Row = ChatMessageLayout::Row;

TEST(PogwellChatRulesTests, AMessageRowShowsWhatItsRoleAndFieldsAllow) {
  // thinking is optional because an absent text and an empty one are separate inputs, although
  // both lead to a row without the disclosure and without the menu item.
  struct Case {
    const char* name;
    const char* role;
    std::string content;
    std::optional<std::string> thinking;
    bool hasActions;
    Row expected;
  };
  // isUser, avatar, name, bubble, copy button, actions, thinking, copy-thinking item.
  const std::vector<Case> cases = {
      {"user text",
       "user",
       "hi",
       std::nullopt,
       false,
       {true, false, false, true, false, false, false, false}},
      {"user with actions and thinking shows its bubble alone",
       "user",
       "hi",
       "why",
       true,
       {true, false, false, true, false, false, false, true}},
      {"empty user message is an empty row",
       "user",
       "",
       std::nullopt,
       false,
       {true, false, false, false, false, false, false, false}},
      {"assistant reply",
       "assistant",
       "Sure.",
       std::nullopt,
       false,
       {false, true, true, true, true, false, false, false}},
      {"blank content still gets a bubble",
       "assistant",
       "   ",
       std::nullopt,
       false,
       {false, true, true, true, true, false, false, false}},
      {"actions without content: name and cards, no bubble",
       "assistant",
       "",
       std::nullopt,
       true,
       {false, true, true, false, false, true, false, false}},
      {"thinking shows the disclosure and the menu item",
       "assistant",
       "ok",
       "because",
       false,
       {false, true, true, true, true, false, true, true}},
      {"empty thinking shows neither",
       "assistant",
       "ok",
       "",
       false,
       {false, true, true, true, true, false, false, false}},
      {"empty content, no actions, no thinking: the name alone",
       "assistant",
       "",
       std::nullopt,
       false,
       {false, true, true, false, false, false, false, false}},
      {"a system message is drawn as the assistant's",
       "system",
       "note",
       std::nullopt,
       true,
       {false, true, true, true, true, true, false, false}},
  };
  // The cases pin how the flags depend on each other. A bubble needs content that is not empty,
  // and blanks count as content. The copy button needs a bubble and a role other than user. The
  // copy-thinking item follows the thinking text for both sides, while the disclosure is kept from
  // the user's own messages: "hi" with "why" gives false for the disclosure and true for the item.
  for (const Case& entry : cases) {
    EXPECT_EQ(ChatMessageLayout::row(entry.role, entry.content, entry.thinking, entry.hasActions),
              entry.expected)
        << entry.name;
  }
  // QML hands an absent thinking as undefined.
  const QVariantMap row = PogwellChatRules::messageRow("assistant", "ok", QVariant(), false);
  // An invalid QVariant has to be read as no thinking. The copy button is checked as well, to show
  // that the remaining arguments still produce a normal assistant row.
  EXPECT_FALSE(row["showsThinking"].toBool());
  EXPECT_TRUE(row["offersCopyButton"].toBool());
}

TEST(PogwellChatRulesTests, BubblesAreCappedAt78PercentWith120AsFloorAndTheLoadingBubbleAt280) {
  // bubble and loading are the two expected limits for a chat of the given width.
  struct Case {
    double width;
    double bubble;
    double loading;
  };
  // The limit is 0.78 of the width, raised to 120: 153 gives 119.34 and so 120, while 200 gives
  // 156. The loading bubble takes the same value but stops at 280: 358 gives 279.24 for both, 396
  // gives 308.88 for a message and 280 for loading. A width of 0, as before the first layout,
  // still yields 120.
  for (const Case& entry : std::vector<Case>{{0, 120, 120},
                                             {100, 120, 120},
                                             {153, 120, 120},
                                             {200, 156, 156},
                                             {358, 279.24, 279.24},
                                             {396, 308.88, 280},
                                             {1000, 780, 280}}) {
    // 0.78 has no exact binary form, so the products are compared within a tolerance.
    EXPECT_NEAR(ChatMessageLayout::bubbleMax(entry.width), entry.bubble, 1e-9) << entry.width;
    EXPECT_NEAR(ChatMessageLayout::loadingBubbleMax(entry.width), entry.loading, 1e-9)
        << entry.width;
  }
}

TEST(PogwellChatRulesTests, TheLoadingTextIsTheTrimmedStatusOrTheLanguagesThinkingText) {
  // Trimming comes before the test for emptiness, so a status of blanks alone falls back just as
  // "" does. The flag picks the language of the fallback, true for English, and leaves a real
  // status untouched.
  EXPECT_EQ(ChatMessageLayout::loadingStatusText("  Scanning for junk\n", true),
            "Scanning for junk");
  EXPECT_EQ(ChatMessageLayout::loadingStatusText(" \n\t ", true), "Thinking…");
  EXPECT_EQ(ChatMessageLayout::loadingStatusText("", false), "正在想…");
}

TEST(PogwellChatRulesTests, EachActionKindHasItsSymbolButtonAndFallbackHeading) {
  using Kind = TovikAction::Kind;
  // expected lists the symbol, the key of the button text and the key of the heading used when the
  // action has no title.
  struct Case {
    Kind kind;
    ChatActionKindStyle expected;
  };
  const std::vector<Case> cases = {
      {Kind::cleanup, {"trash", "chat.act.open", "act.cleanup"}},
      {Kind::uninstall, {"shippingbox", "chat.act.preview", "act.uninstall"}},
      {Kind::openSoftware, {"square.grid.2x2", "chat.act.open", "act.software"}},
      {Kind::openMonitor, {"gauge.with.dots.needle.67percent", "chat.act.open", "act.monitor"}},
      {Kind::openDiagnostic, {"stethoscope", "chat.act.open", "act.diagnostic"}},
      {Kind::quitProcess, {"xmark.circle", "chat.act.quit", "act.quit"}},
      {Kind::openSettings, {"gearshape", "chat.act.open", "act.settings"}},
      {Kind::none, {"arrow.right.circle", "chat.act.go", ""}},
  };
  for (const Case& entry : cases) {
    const ChatActionKindStyle style = ChatActionKindStyle::of(entry.kind);
    EXPECT_EQ(style, entry.expected) << rawValue(entry.kind);
    // The card's heading and the action's own label agree for an untitled action.
    TovikAction untitled;
    // Only the kind is set, so buttonLabel() has no title to show and must fall back to the text
    // behind the style's heading key. The two come from different types, and this check keeps them
    // in step. Kind none has no such key and is expected to give "" without a lookup.
    untitled.kind = entry.kind;
    EXPECT_EQ(untitled.buttonLabel(),
              style.fallbackHeadingKey.empty() ? "" : L10n::string(style.fallbackHeadingKey))
        << rawValue(entry.kind);
  }
  // QML passes the kind as its raw string. One that matches no kind must still give a complete
  // style, so that the card can be drawn.
  EXPECT_EQ(PogwellChatRules::actionKind("quitProcess")["buttonKey"], "chat.act.quit");
  EXPECT_EQ(PogwellChatRules::actionKind("launchRockets")["symbol"], "arrow.right.circle")
      << "an unknown kind is drawn as none";
}

using PogwellChatEmptyStateTests = testing::AIChatFixture;

// Each case goes the whole way from stored settings through a chat object to the map that QML
// reads, so it covers the chat's reading of the settings as well as the rule.
TEST_F(PogwellChatEmptyStateTests, TheGreetingAndSettingsButtonFollowTheSessionsSettings) {
  struct Case {
    const char* name;
    bool enabled;
    AISettings::Mode mode;
    bool cloudKey;
    const char* greeting;
    bool needsSetup;
    const char* symbol;
    const char* title;
  };
  // Being off is decided before the endpoint: the first four cases have a key and still get
  // chat.empty_ai_off. The button depends on the mode instead, with the local setup for local
  // first and local only and the API key for cloud and off. The local-only case has a cloud key
  // too, which must not count as an endpoint there.
  const std::vector<Case> cases = {
      {"off, local first", false, AISettings::Mode::localFirst, true, "chat.empty_ai_off", true,
       "arrow.down.circle.fill", "chat.setup_local"},
      {"off, local only", false, AISettings::Mode::localOnly, true, "chat.empty_ai_off", true,
       "arrow.down.circle.fill", "chat.setup_local"},
      {"off, cloud", false, AISettings::Mode::cloud, true, "chat.empty_ai_off", true, "key.fill",
       "chat.setup_api"},
      {"mode off", true, AISettings::Mode::off, true, "chat.empty_ai_off", true, "key.fill",
       "chat.setup_api"},
      {"cloud without a key", true, AISettings::Mode::cloud, false, "chat.empty_need_api", true,
       "key.fill", "chat.setup_api"},
      {"local only without a local model", true, AISettings::Mode::localOnly, true,
       "chat.empty_need_api", true, "arrow.down.circle.fill", "chat.setup_local"},
      {"cloud with a key", true, AISettings::Mode::cloud, true, "chat.empty_body", false, "", ""},
  };
  for (const Case& entry : cases) {
    // The settings are filled in before the chat is constructed, so that its first read finds
    // them; a later change is picked up through reloadSettings(), as the next test shows.
    settings.enabled = entry.enabled;
    settings.mode = entry.mode;
    settings.apiKey = entry.cloudKey ? "key" : "";
    AIChatObject chat(environment(), nullptr, nullptr);
    const QVariantMap state =
        PogwellChatRules::emptyState(chat.isAIDisabled(), chat.hasEndpoint(), chat.settingsMode());
    EXPECT_EQ(state["greetingKey"], entry.greeting) << entry.name;
    EXPECT_EQ(state["needsSetup"], entry.needsSetup) << entry.name;
    EXPECT_EQ(state["setupSymbol"], entry.symbol) << entry.name;
    EXPECT_EQ(state["setupTitleKey"], entry.title) << entry.name;
    // The identity changes with needsSetup alone, so cases with different greetings or buttons
    // share one value.
    EXPECT_EQ(state["identity"], entry.needsSetup ? "empty-knight-true" : "empty-knight-false")
        << entry.name;
  }
}

TEST_F(PogwellChatEmptyStateTests, StoredSettingsReachTheBodyOnReload) {
  settings.apiKey = "";
  AIChatObject chat(environment(), nullptr, nullptr);
  EXPECT_FALSE(chat.hasEndpoint());
  int changes = 0;
  QObject::connect(&chat, &AIChatObject::settingsChanged, [&] { ++changes; });
  settings.apiKey = "key";
  chat.reloadSettings();
  EXPECT_TRUE(chat.hasEndpoint());
  // At least one signal is needed for bindings to read hasEndpoint again; how often it fires is
  // left open.
  EXPECT_GE(changes, 1);
}

TEST(PogwellChatRulesTests, PromptsSplitIntoTwoFixedRows) {
  // Labels are the running index, so the expected strings show both the order and the place of the
  // split.
  const auto phrases = [](int count) {
    QVariantList list;
    for (int index = 0; index < count; ++index) {
      list.push_back(QVariantMap{{"label", QString::number(index)}, {"text", "t"}});
    }
    return list;
  };
  const auto labels = [](const QVariant& row) {
    QStringList made;
    for (const QVariant& phrase : row.toList()) {
      made.push_back(phrase.toMap()["label"].toString());
    }
    return made.join(",");
  };
  // first and second are the labels of each row, joined by commas.
  struct Case {
    int count;
    const char* first;
    const char* second;
  };
  // The first row takes half the prompts, rounded down, but at least one if there is one: 5 splits
  // into 2 and 3, and 1 goes to the first row rather than the second.
  for (const Case& entry :
       std::vector<Case>{{0, "", ""}, {1, "0", ""}, {4, "0,1", "2,3"}, {5, "0,1", "2,3,4"}}) {
    const QVariantList rows = PogwellChatRules::chipRows(phrases(entry.count));
    // Two rows come back even for no prompts. The check is an ASSERT because the lines below index
    // both.
    ASSERT_EQ(rows.size(), 2) << entry.count;
    EXPECT_EQ(labels(rows[0]), entry.first) << entry.count;
    EXPECT_EQ(labels(rows[1]), entry.second) << entry.count;
  }
}

TEST(PogwellChatRulesTests, TheComposerSendsTrimmedLinesAndKeepsWhatItCannotSend) {
  using ChatComposer::Submission;
  // A Submission says whether to send, the text to send and the draft the field holds afterwards.
  // onReturn is the result of the Return key and onSend that of send(), which isn't told whether a
  // reply is awaited.
  struct Case {
    const char* name;
    std::string draft;
    bool isSending;
    Submission onReturn;
    Submission onSend;
    ChatComposer::Button button;
  };
  // A draft that can't be sent comes back exactly as typed: " \n \t" stays " \n \t", not its
  // trimmed form. Once something is sent, the draft is empty. While a reply is awaited, Return is
  // refused but send() still yields the text, and the button turns into an enabled stop button
  // whatever the field holds.
  const std::vector<Case> cases = {
      {"a word with space and a newline around it",
       "  word \n",
       false,
       {true, "word", ""},
       {true, "word", ""},
       {false, true, "arrow.up", "Send"}},
      {"only spaces and newlines",
       " \n \t",
       false,
       {false, "", " \n \t"},
       {false, "", " \n \t"},
       {false, false, "arrow.up", "Send"}},
      {"empty", "", false, {false, "", ""}, {false, "", ""}, {false, false, "arrow.up", "Send"}},
      {"Return while a reply is awaited keeps the line",
       "next question",
       true,
       {false, "", "next question"},
       {true, "next question", ""},
       {true, true, "stop.fill", "Stop"}},
      {"the stop button stays enabled with an empty field",
       "",
       true,
       {false, "", ""},
       {false, "", ""},
       {true, true, "stop.fill", "Stop"}},
  };
  // As QML receives it: each field where the rule put it.
  const auto typed = [](const Submission& made) {
    return PogwellChatSubmission{.sends = made.sends,
                                 .text = QString::fromStdString(made.text),
                                 .draft = QString::fromStdString(made.draft)};
  };
  // Each case runs through the plain rule and through its QML front, so a field swapped in the
  // conversion to QString would show up here.
  for (const Case& entry : cases) {
    EXPECT_EQ(ChatComposer::submit(entry.draft, entry.isSending), entry.onReturn) << entry.name;
    EXPECT_EQ(ChatComposer::send(entry.draft), entry.onSend) << entry.name;
    const QString draft = QString::fromStdString(entry.draft);
    EXPECT_EQ(PogwellChatRules::submit(draft, entry.isSending), typed(entry.onReturn))
        << entry.name;
    EXPECT_EQ(PogwellChatRules::send(draft), typed(entry.onSend)) << entry.name;
    EXPECT_EQ(ChatComposer::button(entry.draft, entry.isSending, true), entry.button) << entry.name;
  }
  // The last argument chooses the language; false gives the Chinese texts.
  EXPECT_EQ(ChatComposer::button("", false, false).tooltip, "发送");
  EXPECT_EQ(ChatComposer::button("", true, false).tooltip, "停止");
  EXPECT_EQ(ChatComposer::placeholder(true), "Message Mr. Tovik…");
  EXPECT_EQ(ChatComposer::placeholder(false), "问 Mr. Tovik…");
}

TEST(PogwellChatRulesTests, NewActionIdsAreUpperCaseUUIDs) {
  const QString id = PogwellChatRules::newActionID();
  // 32 hex digits and 4 hyphens make 36, so this also excludes the form with braces, which has 38.
  EXPECT_EQ(id.size(), 36);
  EXPECT_EQ(id, id.toUpper());
  EXPECT_NE(id, PogwellChatRules::newActionID());
}

}  // namespace
}  // namespace corvane
