// One chat turn through the chat body as the panel shows it: a line typed into the composer and
// sent with Return reaches a chat-completions server on loopback, and its reply appears as the
// assistant's bubble under the user's.
#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <httplib.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <TestSupport/Eventually.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>

#include "App/ApplicationSetup.hpp"
#include "Tests/CorvaneTests/Views/Pogwell/AIChatFixture.hpp"
#include "Views/Pogwell/AIChatObject.hpp"

namespace corvane {
namespace {

// The visible items named `name` under `item`, through the item tree (delegates included).
std::vector<QQuickItem*> visibleItems(QQuickItem* item, const QString& name) {
  // Depth first, each match ahead of those inside it. findChild would follow QObject parents,
  // under which delegates need not hang, so this walks childItems(). isVisible() is the effective
  // state: an item inside a hidden parent does not count.
  std::vector<QQuickItem*> found;
  for (QQuickItem* child : item->childItems()) {
    if (child->objectName() == name && child->isVisible()) {
      found.push_back(child);
    }
    const std::vector<QQuickItem*> deeper = visibleItems(child, name);
    found.insert(found.end(), deeper.begin(), deeper.end());
  }
  return found;
}

class PogwellChatEndToEndTests : public testing::AIChatFixture {
 protected:
  PogwellChatEndToEndTests() {
    // The route is registered before the server starts, and the address is taken once it runs.
    server.server().Post(
        "/v1/chat/completions", [this](const httplib::Request& request, httplib::Response& reply) {
          {
            // The handler runs on a thread of the server while the test reads bodies on its own,
            // so both take the lock.
            std::lock_guard guard(lock);
            bodies.push_back(nlohmann::json::parse(request.body));
          }
          reply.set_content(R"({"choices":[{"message":{"content":"Hello from loopback."}}]})",
                            "application/json");
        });
    server.start();
    settings.baseURL = server.url("/v1");
    settings.apiKey = "sk-loop";
  }

  // Replaces one function of the fixture's environment with the real client; the rest stays as the
  // fixture set it up.
  AIChatEnvironment realClient() {
    AIChatEnvironment made = environment();
    made.chat = [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                   CancellationToken token) {
      AIClient::chat(std::move(request), std::move(completion), std::move(token));
    };
    return made;
  }

  // Runs the event loop and the session's queue until `condition` holds.
  bool settleUntil(const std::function<bool()>& condition) {
    // One pass has to serve both sides: Qt's events drive the window, the bindings and the list,
    // and the queue carries the session's own work. Without either, a condition that depends on
    // both would not come true.
    return testing::eventually([&] {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      queue.drain();
      return condition();
    });
  }

  testing::LoopbackHttpServer server;
  std::mutex lock;
  std::vector<nlohmann::json> bodies;
};

TEST_F(PogwellChatEndToEndTests, ATypedLineIsAnsweredByTheServerInTheList) {
  // Declared ahead of the engine and the body, so that it outlives the QML that is bound to it.
  AIChatObject chat(realClient(), nullptr, nullptr);
  // Keeps the sent content down to the typed line, which the check on the request body compares
  // exactly.
  chat.setIncludeMonitorContext(false);
  QQmlEngine engine;
  ApplicationSetup::configureEngine(engine);
  QQuickWindow window;
  window.resize(420, 424);
  QQmlComponent component(&engine);
  component.setData("import Corvane\nPogwellChatBody { width: 420; height: 424 }", QUrl());
  // The chat is passed at creation, so bindings on vm find it in their first evaluation instead of
  // null.
  std::unique_ptr<QObject> object(
      component.createWithInitialProperties({{"vm", QVariant::fromValue<QObject*>(&chat)}}));
  auto* body = qobject_cast<QQuickItem*>(object.get());
  ASSERT_NE(body, nullptr) << component.errorString().toStdString();
  // This puts the body into the window's scene; ownership stays with the unique_ptr.
  body->setParentItem(window.contentItem());
  window.show();
  window.requestActivate();
  ASSERT_TRUE(settleUntil([&] { return window.isExposed(); }));
  EXPECT_EQ(visibleItems(body, "emptyState").size(), 1U);

  auto* field = body->findChild<QQuickItem*>("composerField");
  ASSERT_NE(field, nullptr);
  field->forceActiveFocus();
  // Two blanks before and one after the words, to show that the request and the bubble carry the
  // trimmed line.
  for (const char character : std::string("  how are you ")) {
    QTest::keyClick(&window, character);
  }
  QTest::keyClick(&window, Qt::Key_Return);
  // Read without another turn of the event loop: handling the key press has already emptied the
  // field.
  EXPECT_EQ(field->property("text").toString(), "") << "the field empties once the line is sent";

  auto* list = body->findChild<QQuickItem*>("messageList");
  ASSERT_NE(list, nullptr);
  // Two messages are the user's line and the reply. The session is awaited first and the list
  // after it, so a timeout tells which of the two stalled.
  ASSERT_TRUE(settleUntil([&] { return !chat.isSending() && chat.messages().size() == 2; }));
  ASSERT_TRUE(settleUntil([&] { return list->property("count").toInt() == 2; }));
  {
    std::lock_guard guard(lock);
    // An ASSERT, since bodies[0] is read next. One request also means that Return sent the line
    // once.
    ASSERT_EQ(bodies.size(), 1U);
    // The typed line is the last message of the request; whatever precedes it is not checked.
    EXPECT_EQ(bodies[0]["messages"].back()["content"], "how are you");
  }
  // The new row is laid out at the next frame.
  EXPECT_TRUE(settleUntil([&] { return visibleItems(list, "bubbleText").size() == 2; }));
  std::vector<QString> bubbles;
  for (QQuickItem* text : visibleItems(list, "bubbleText")) {
    bubbles.push_back(text->property("text").toString());
  }
  EXPECT_NE(std::find(bubbles.begin(), bubbles.end(), "how are you"), bubbles.end());
  // The session may add to the server's text, so the start is compared with the raw reply and the
  // bubble with the whole stored message.
  const QString reply = chat.messages().at(1).content;
  EXPECT_TRUE(reply.startsWith("Hello from loopback.")) << reply.toStdString();
  EXPECT_NE(std::find(bubbles.begin(), bubbles.end(), reply), bubbles.end())
      << "bubbles: " << bubbles.size();
  EXPECT_EQ(chat.input(), "");
  // Destroys the body while the chat, the engine and the window still exist.
  object.reset();
}

}  // namespace
}  // namespace corvane
