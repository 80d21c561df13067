/*
 * Tests the object that presents a chat session to QML: its properties, change signals, message
 * list and example prompts. A line goes in through the object, the fake client answers it, and
 * draining the queue brings the result back, where it is read as QML would see it.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <PlatformKit/UserDefaults.hpp>

#include "AIChatFixture.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/ChatIntentRouter.hpp"
#include "Services/Navigation/AppNavigatorObject.hpp"
#include "Views/Pogwell/AIChatObject.hpp"

namespace corvane {
namespace {

using AIChatObjectTests = testing::AIChatFixture;

TEST_F(AIChatObjectTests, QmlSeesTheConversationAndItsChanges) {
  AIChatObject chat(environment(), nullptr, nullptr);
  QSignalSpy messages(&chat, &AIChatObject::messagesChanged);
  QSignalSpy sending(&chat, &AIChatObject::isSendingChanged);
  QSignalSpy intensity(&chat, &AIChatObject::intensityChanged);

  chat.setIntensity("deep");
  EXPECT_EQ(chat.intensity(), "deep");
  chat.setIntensity("extreme");
  EXPECT_EQ(chat.intensity(), "deep") << "an unknown value is ignored";
  EXPECT_EQ(intensity.count(), 1);
  EXPECT_EQ(chat.status(), QString::fromStdString(L10n::string("chat.cloud") + " · M · " +
                                                  L10n::string("intensity.deep")));

  // Without context the request does not wait for the app inventory, so call 0 exists after one
  // drain.
  chat.setIncludeMonitorContext(false);
  chat.setInput("hello");
  chat.send();
  queue.drain();
  EXPECT_TRUE(chat.isSending());
  EXPECT_EQ(chat.input(), "");
  client.reply(0, "Sure.",
               {TovikAction{"a", TovikAction::Kind::quitProcess, "", "", {}, {}, {}, 812}});
  queue.drain();
  EXPECT_FALSE(chat.isSending());
  // One change when sending starts and one when the reply ends it.
  EXPECT_EQ(sending.count(), 2);
  EXPECT_GE(messages.count(), 2);

  // The list is a copy that the references below point into, so it has to stay alive to the end of
  // the test.
  const QList<PogwellChatMessage> list = chat.messages();
  ASSERT_EQ(list.size(), 2);
  const PogwellChatMessage& reply = list[1];
  EXPECT_EQ(reply.role, "assistant");
  EXPECT_EQ(reply.content, "Sure.");
  EXPECT_FALSE(reply.hasThinking);
  ASSERT_EQ(reply.actions.size(), 1);
  const PogwellChatAction& action = reply.actions.at(0);
  EXPECT_EQ(action.kind(), "openMonitor") << "guarded before it is shown";
  EXPECT_EQ(action.label.toStdString(), L10n::string("act.open_monitor"));
  // The map is what QML passes on; turning it back into an action must give an equal one.
  const QVariantMap handed = action.handover();
  EXPECT_EQ(handed["kind"], "openMonitor");
  EXPECT_FALSE(handed.contains("processPID")) << "the guard dropped the process";
  EXPECT_EQ(AppNavigatorObject::actionFrom(handed), action.action) << "handed over unchanged";

  chat.setThinkingExpanded(reply.id, true);
  // Read again from the chat, because the copy above was taken before the change.
  EXPECT_TRUE(chat.messages()[1].thinkingExpanded);
}

TEST_F(AIChatObjectTests, TheExamplePromptsAreTheRoutersInTheInterfaceLanguage) {
  for (const char* language : {"en", "zh-Hans"}) {
    // The language is switched before both lists are fetched, so they are built for the same one.
    ASSERT_TRUE(UserDefaults::standard().set("app.language", language).hasValue());
    const std::vector<ChatIntentRouter::ExamplePhrase> expected =
        ChatIntentRouter::examplePhrases();
    const QList<PogwellExamplePhrase> phrases = AIChatObject::examplePhrases();
    // Asserted before the loop, which uses these positions to index both lists.
    ASSERT_EQ(phrases.size(), 4) << language;
    for (qsizetype position = 0; position < phrases.size(); ++position) {
      const auto& phrase = expected[static_cast<std::size_t>(position)];
      EXPECT_EQ(phrases[position].label.toStdString(), phrase.label) << language;
      EXPECT_EQ(phrases[position].text.toStdString(), phrase.text) << language;
      EXPECT_NE(phrase.label, phrase.text) << "the chip shows a label, not the line it sends";
    }
  }
}

}  // namespace
}  // namespace corvane
