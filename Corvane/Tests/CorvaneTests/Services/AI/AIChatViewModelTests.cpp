/*
 * Drives chat view models through whole turns with a recording client, a queue and a clock that
 * the tests move by hand. A line given to `say` becomes a user message and, in an ordinary turn,
 * one entry in `client.calls`; the test answers it by index with `reply` or `fail`, then drains
 * the queue before it reads messages, status or the stored conversation. The fixture's `settings`
 * are shared state: a test changes them before it makes a session, or calls `reloadSettings`
 * afterwards. Stored conversations are checked both ways, as what a session writes and as what a
 * new session restores.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIChatViewModel.hpp"
#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"

namespace corvane {
namespace {

using ActionKind = TovikAction::Kind;
using testing::AIChatFixture;

using AIChatSessionTests = AIChatFixture;

TEST_F(AIChatSessionTests, BlankLinesAndLinesDuringATurnChangeNothing) {
  const auto chat = quietSession();
  chat->updateStatusIdle();
  const std::string idle = chat->status();
  // A line of nothing but white space is refused without touching the composer: the input keeps
  // its raw text, untrimmed, and no turn opens.
  say(*chat, "  \n ");
  EXPECT_TRUE(chat->messages().empty());
  EXPECT_EQ(chat->input(), "  \n ");
  EXPECT_EQ(chat->status(), idle);

  say(*chat, "hello there");
  ASSERT_TRUE(chat->isSending());
  EXPECT_EQ(chat->status(), L10n::string("chat.status.think"));
  // The client has not answered yet, so the first turn is still open and this line is refused; one
  // message and one call show that it is not queued for later either.
  say(*chat, "another line");
  EXPECT_EQ(chat->input(), "another line") << "the composer keeps the text";
  EXPECT_EQ(chat->messages().size(), 1U);
  EXPECT_EQ(client.calls.size(), 1U);
}

// With no assistant to ask, a free line still makes a full exchange of two messages, the user's
// and a guide written locally, so the client sees no call and the send generation stays 0.
TEST_F(AIChatSessionTests, WithoutAnAssistantFreeChatGuidesToTheSetupButModulesStillRun) {
  struct Case {
    const char* why;
    AISettings settings;
    const char* body;
    const char* status;
  };
  AISettings off = settings;
  off.enabled = false;
  AISettings modeOff = settings;
  modeOff.mode = AISettings::Mode::off;
  AISettings noKey = settings;
  noKey.apiKey.clear();
  const Case cases[] = {
      {"assistant off", off, "chat.ai_off_body", "chat.ai_off"},
      {"mode off", modeOff, "chat.ai_off_body", "chat.ai_off"},
      {"no endpoint", noKey, "chat.no_api_body", "chat.need_api"},
  };
  for (const Case& example : cases) {
    // The settings must be in place before the session is made, since it starts out with them.
    settings = example.settings;
    const auto chat = session();
    say(*chat, "tell me a joke");
    ASSERT_EQ(chat->messages().size(), 2U) << example.why;
    const AIMessage& guide = chat->messages()[1];
    EXPECT_EQ(guide.content, L10n::string(example.body)) << example.why;
    std::vector<ActionKind> kinds;
    for (const TovikAction& action : guide.actions) {
      kinds.push_back(action.kind);
    }
    // Compared as a whole list, so the order of the guide's buttons counts as well as their kinds.
    EXPECT_EQ(kinds, (std::vector<ActionKind>{ActionKind::openSettings, ActionKind::openDiagnostic,
                                              ActionKind::cleanup, ActionKind::openSoftware}))
        << example.why;
    EXPECT_EQ(guide.actions[0].title, L10n::string("chat.setup_api"));
    EXPECT_FALSE(chat->isSending()) << example.why;
    EXPECT_EQ(chat->sendGeneration(), 0) << example.why;
    EXPECT_EQ(chat->status(), L10n::string(example.status)) << example.why;
    EXPECT_TRUE(client.calls.empty()) << example.why;
    ASSERT_TRUE(stored()) << example.why;
    EXPECT_EQ(stored()->messages.size(), 2U) << example.why;
    // Each case needs an empty store: a conversation left here would be restored by the next
    // session, which would then hold 4 messages instead of 2.
    chat->clear();
    store.drain();
  }

  // A line that names a module's task opens a turn even with the assistant off; the scan it starts
  // is told to do without AI.
  settings.enabled = false;
  const auto chat = session();
  say(*chat, "clean up junk");
  EXPECT_TRUE(chat->isSending());
  ASSERT_EQ(cleanupScan->calls.size(), 1U);
  EXPECT_FALSE(cleanupScan->calls[0].useAI);
}

TEST_F(AIChatSessionTests, StopEndsTheTurnOnceAndALateReplyIsDropped) {
  const auto chat = quietSession();
  // With no turn open there is nothing to end, so no stop notice may appear.
  chat->stop();
  EXPECT_TRUE(chat->messages().empty()) << "stop while idle";

  say(*chat, "hello");
  ASSERT_EQ(client.calls.size(), 1U);
  const std::int64_t generation = chat->sendGeneration();
  chat->stop();
  EXPECT_TRUE(client.calls[0].token.stop_requested());
  EXPECT_EQ(chat->sendGeneration(), generation + 1);
  EXPECT_FALSE(chat->isSending());
  // Both outcomes of the stopped call arrive late, and the drain gives them the chance to be
  // delivered. The count stays at 2, the user's line and one stop notice; without the guard the
  // cancelled failure could add a second notice.
  client.reply(0, "late answer");
  client.fail(0, AIClientError::of(AIClientError::Kind::cancelled));
  queue.drain();
  ASSERT_EQ(chat->messages().size(), 2U);
  EXPECT_EQ(chat->messages()[1].content, L10n::string("chat.stopped"));
  EXPECT_EQ(stored()->messages.size(), 2U);
}

TEST_F(AIChatSessionTests, ACancelledExchangeReadsAsStoppedAndAFailureAsAFailure) {
  const auto chat = quietSession();
  say(*chat, "hello");
  // The cancellation comes from the client here, with no call to `stop`, and must read the same to
  // the user.
  client.fail(0, AIClientError::of(AIClientError::Kind::cancelled));
  queue.drain();
  EXPECT_EQ(chat->messages().back().content, L10n::string("chat.stopped"));
  EXPECT_FALSE(chat->isSending());

  say(*chat, "hello again");
  // Index 1, because the second line made the client's second call.
  client.fail(1, AIClientError::http(500, "boom"));
  queue.drain();
  EXPECT_EQ(
      chat->messages().back().content,
      L10n::format("chat.fail_connect", {AIClientError::http(500, "boom").errorDescription()}));
  EXPECT_EQ(chat->status(), L10n::string("chat.status.failed"));
  EXPECT_FALSE(chat->isSending());
  EXPECT_EQ(countOf(chat->messages(), L10n::string("chat.stopped")), 1U);
}

// Each notice starts the wait anew. They come at 0, 50 and 100 ms, so the save is due at 100 + 250
// = 350 ms. At 349 ms nothing is stored yet, although waits counted from the first two notices
// would have ended at 250 and 300 ms.
TEST_F(AIChatSessionTests, NoticesAreSavedOnce250MillisecondsAfterTheLast) {
  const auto chat = session();
  chat->appendNotice("  first  ");
  clock->advance(std::chrono::milliseconds(50));
  queue.drain();
  chat->appendNotice("second");
  chat->appendNotice("second");
  chat->appendNotice(" \n ");
  clock->advance(std::chrono::milliseconds(50));
  queue.drain();
  chat->appendNotice("third");
  ASSERT_EQ(chat->messages().size(), 3U) << "blank and repeated notices are dropped";
  EXPECT_EQ(chat->messages()[0].content, "first");

  clock->advance(std::chrono::milliseconds(249));
  queue.drain();
  EXPECT_FALSE(stored()) << "nothing saved before the pause is over";
  clock->advance(std::chrono::milliseconds(1));
  queue.drain();
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->messages.size(), 3U);
  EXPECT_EQ(queue.timeUntilNextTask(), std::nullopt) << "one save, none pending";
}

TEST_F(AIChatSessionTests, IdleStatusNamesTheEndpointModelAndIntensity) {
  const auto chat = session();
  chat->setIntensity(AIIntensity::deep);
  EXPECT_EQ(chat->status(),
            L10n::string("chat.cloud") + " · M · " + L10n::string("intensity.deep"));

  settings.mode = AISettings::Mode::localOnly;
  settings.localEndpoint = "http://127.0.0.1:11434/v1";
  settings.localModel = "qwen";
  settings.defaultIntensity = AIIntensity::light;
  // The changed fixture settings reach the session through this call. The conversation is still
  // empty, so the default `light` replaces the `deep` chosen by hand above.
  chat->reloadSettings();
  EXPECT_EQ(chat->status(),
            L10n::string("chat.local") + " · qwen · " + L10n::string("intensity.light"))
      << "an empty conversation takes the default intensity";

  // One notice is enough to make the conversation count as begun, which is why the new default no
  // longer applies.
  chat->appendNotice("note");
  settings.defaultIntensity = AIIntensity::deep;
  chat->reloadSettings();
  EXPECT_EQ(chat->intensity(), AIIntensity::light) << "a conversation keeps its intensity";
}

TEST_F(AIChatSessionTests, DuringTheStartTheSettingsAreReadOnlyOnceTheStartIsOver) {
  int loads = 0;
  std::vector<std::function<void()>> held;
  const auto countedLoad = [&] {
    ++loads;
    return settings;
  };
  AIChatEnvironment deferred = environment();
  deferred.loadSettings = countedLoad;
  // Keeps the deferred work instead of running it, so the test decides when the start is over;
  // until then the model shows the default settings.
  deferred.afterLaunch = [&](std::function<void()> work) { held.push_back(std::move(work)); };
  auto chat = AIChatViewModel::make(std::move(deferred));
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(chat->settings(), AISettings::defaults());
  ASSERT_EQ(held.size(), 1U);
  held.front()();
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(chat->settings(), settings);

  // A chat gone before the start is over reads nothing.
  held.clear();
  AIChatEnvironment gone = environment();
  gone.loadSettings = countedLoad;
  gone.afterLaunch = [&](std::function<void()> work) { held.push_back(std::move(work)); };
  chat = AIChatViewModel::make(std::move(gone));
  chat.reset();
  ASSERT_EQ(held.size(), 1U);
  // The work outlives the model it was made for, so it has to notice that the model is gone; the
  // load count staying at 1 shows that it did.
  held.front()();
  EXPECT_EQ(loads, 1);
}

TEST_F(AIChatSessionTests, RestoreTakesTheStoredConversationAndItsHint) {
  struct Case {
    const char* why;
    std::string messages;
    std::string summary;
    std::string intensity;
    bool hint;
    AIIntensity expectedIntensity;
  };
  const std::string one = R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","role":"user",)"
                          R"("content":"hi","date":1,"isSummary":false})";
  // An unknown intensity falls back to `standard`. A summary without messages still counts as
  // compressed, but gives no hint, since there is no conversation to show.
  const Case cases[] = {
      {"a stored conversation", one, "", "deep", true, AIIntensity::deep},
      {"an unknown intensity", one, "older", "ultra", true, AIIntensity::standard},
      {"no messages", "", "older", "light", false, AIIntensity::light},
  };
  for (const Case& example : cases) {
    // Written straight to the store's file before the session is made, so the session restores it
    // as after a restart. The summary's id matches the one message; in the last case no message
    // carries it, and it must be dropped.
    ASSERT_TRUE(FileSystem::writeAtomically(
        store.fileURL(),
        R"({"messages":[)" + example.messages + R"(],"rollingSummary":")" + example.summary +
            R"(","intensity":")" + example.intensity +
            R"(","includeMonitorContext":false,"updatedAt":10,)"
            R"("rollingSummaryThroughID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})",
        0600));
    const auto chat = session();
    EXPECT_EQ(chat->messages().size(), example.messages.empty() ? 0U : 1U) << example.why;
    EXPECT_EQ(chat->intensity(), example.expectedIntensity) << example.why;
    EXPECT_FALSE(chat->includeMonitorContext()) << example.why;
    EXPECT_EQ(chat->lastCompressed(), !example.summary.empty()) << example.why;
    EXPECT_EQ(chat->restoredHint().has_value(), example.hint) << example.why;
    EXPECT_EQ(chat->rollingSummaryThroughID().has_value(), !example.messages.empty())
        << example.why << ": an id naming no message means none";
    if (example.hint) {
      EXPECT_NE(chat->restoredHint()->find("(1 messages)"), std::string::npos)
          << *chat->restoredHint();
    }
  }
}

TEST_F(AIChatSessionTests, ClearDropsTheConversationButKeepsTheChoices) {
  const auto chat = session();
  chat->setIntensity(AIIntensity::deep);
  chat->setIncludeMonitorContext(false);
  say(*chat, "hello");
  // The turn is still open at this point, so clearing has to end it as well as empty the list.
  chat->clear();
  EXPECT_TRUE(chat->messages().empty()) << "the stop notice is cleared too";
  EXPECT_FALSE(chat->isSending());
  EXPECT_EQ(chat->intensity(), AIIntensity::deep);
  EXPECT_FALSE(chat->includeMonitorContext());
  EXPECT_FALSE(chat->rollingSummaryThroughID());
  EXPECT_FALSE(stored());
}

TEST_F(AIChatSessionTests, ASaveHoldsTheLast200MessagesWhileTheScreenKeepsAll) {
  const auto chat = quietSession();
  for (int index = 0; index < 115; ++index) {
    say(*chat, "line " + std::to_string(index));
    // Every line makes one call, so the turn's number is also the call's index. The turn must be
    // answered and drained before the next line, which would otherwise be refused. 115 turns of
    // two messages give 230, of which 30 are left out of the save.
    client.reply(static_cast<std::size_t>(index), "answer " + std::to_string(index));
    queue.drain();
  }
  EXPECT_EQ(chat->messages().size(), 230U);
  ASSERT_TRUE(stored());
  EXPECT_EQ(stored()->messages.size(), 200U);
  EXPECT_EQ(session()->messages().size(), 200U) << "a restart restores 200";
}

}  // namespace
}  // namespace corvane
