// A chat session on a manual main queue and virtual time, with a fake model, fake module engines,
// a software list and a conversation file in a temporary folder.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AIChatViewModel.hpp"
#include "Services/AI/AIConversationStore.hpp"
#include "Tests/CorvaneTests/Services/AI/FakeChatClient.hpp"

namespace corvane::testing {

// One engine call waiting for its answer.
struct PendingModule {
  bool useAI = false;
  // Kept until the test calls it, which is how the engine's answer arrives.
  ModuleCompletion completion;
  // Lets a test see that stopping the chat also asked the engine to stop.
  CancellationToken token;
};

// Records scans and answers none by itself, so a test can inspect the session between request and
// answer.
class FakeDiagnostic final : public DiagnosticChatScan {
 public:
  std::vector<PendingModule> calls;
  // Returned as the scan's current phase; a test sets it before sending the line whose status it
  // checks.
  std::string hint;
  void scan(MonitorService*, bool useAI, bool force, ModuleCompletion completion,
            CancellationToken token) override {
    // A chat request that forces a scan fails the test right here.
    EXPECT_FALSE(force);
    calls.push_back({useAI, std::move(completion), std::move(token)});
  }
  [[nodiscard]] std::string phaseHint() const override { return hint; }
};

class FakeCleanupScan final : public CleanupChatModule {
 public:
  std::vector<PendingModule> calls;
  void runForChat(bool useAI, ModuleCompletion completion, CancellationToken token) override {
    calls.push_back({useAI, std::move(completion), std::move(token)});
  }
};

class FakeSoftwareScan final : public SoftwareAIScan {
 public:
  std::vector<PendingModule> calls;
  void runForChat(MonitorService*, bool useAI, ModuleCompletion completion,
                  CancellationToken token) override {
    calls.push_back({useAI, std::move(completion), std::move(token)});
  }
};

// Holds everything a session depends on as plain fields that a test can change between turns.
// Declaration order matters: the clock comes before the queue, home and clock before the context,
// and the context before the store. The apps cache follows the fields its loader reads, so it is
// destroyed before them.
class AIChatFixture : public ::testing::Test {
 protected:
  AIChatFixture() {
    // The language lives in defaults shared by the tests, so it is set again for each one; some
    // tests switch it to Chinese.
    EXPECT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
    settings.mode = AISettings::Mode::cloud;
    settings.baseURL = "https://api.example.com/v1";
    settings.apiKey = "key";
    settings.cloudModel = "M";
    settings.cloudPrivacyAcknowledged = true;
  }

  TemporaryDirectory home;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  // The context gets the same manual clock as the queue, so there is one virtual time to advance.
  PlatformContext context = [&] {
    PlatformContext made = PlatformContext::forHome(home.path(), {}, home / "tmp");
    made.clock = clock;
    return made;
  }();
  AIConversationStore store{context};
  AISettings settings;
  FakeChatClient client;
  // Atomic because the loader counts on the inventory thread while the test reads on its own.
  std::atomic<int> inventoryRuns = 0;
  // When set, the inventory waits for it to open.
  std::shared_ptr<Gate> inventoryGate;
  std::vector<InstalledApp> installed;
  InstalledAppsCache appsCache{[this](const std::function<bool()>&) {
                                 // Counted before the gate, so a run that is still held back
                                 // already shows up.
                                 ++inventoryRuns;
                                 if (inventoryGate) {
                                   inventoryGate->wait();
                                 }
                                 return installed;
                               },
                               clock, queue};
  MonitorSnapshot snapshot;
  std::vector<InstalledApp> softwareList;
  std::vector<std::function<void()>> pendingRefreshes;
  // When false, refreshes collect in pendingRefreshes and the test completes them by hand.
  bool refreshAnswersAtOnce = true;
  SoftwareActivity software;
  CleanupActivity cleanup;
  std::shared_ptr<FakeDiagnostic> diagnostic = std::make_shared<FakeDiagnostic>();
  std::shared_ptr<FakeCleanupScan> cleanupScan = std::make_shared<FakeCleanupScan>();
  std::shared_ptr<FakeSoftwareScan> softwareScan = std::make_shared<FakeSoftwareScan>();

  // The callbacks capture the fixture and read its fields at call time, so a change made after the
  // session exists still takes effect. The session must not outlive the fixture, since it also
  // holds pointers to the queue, the store and the cache.
  AIChatEnvironment environment() {
    AIChatEnvironment made;
    made.mainQueue = &queue;
    made.clock = clock;
    made.store = &store;
    made.loadSettings = [this] { return settings; };
    made.chat = [this](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                       CancellationToken token) {
      client.calls.push_back({std::move(request), std::move(completion), std::move(token)});
    };
    made.appsCache = &appsCache;
    made.snapshotOf = [this](MonitorService*) { return snapshot; };
    made.softwareApps = [this] { return softwareList; };
    made.refreshSoftware = [this](std::function<void()> completion) {
      if (refreshAnswersAtOnce) {
        completion();
      } else {
        pendingRefreshes.push_back(std::move(completion));
      }
    };
    made.softwareActivity = [this] { return software; };
    made.cleanupActivity = [this] { return cleanup; };
    made.modules = {diagnostic, cleanupScan, softwareScan};
    made.quitContext = [] { return TovikActionGuard::QuitContext{nullptr, 0}; };
    return made;
  }

  std::shared_ptr<AIChatViewModel> session() { return AIChatViewModel::make(environment()); }
  // A session whose free chat sends no action context, so its requests leave at once.
  std::shared_ptr<AIChatViewModel> quietSession() {
    auto made = session();
    made->setIncludeMonitorContext(false);
    return made;
  }

  // Runs what is due now without advancing time. With monitor context on, the request may still be
  // waiting for the inventory thread afterwards; use drainUntil() then.
  void say(AIChatViewModel& chat, const std::string& line) {
    chat.setInput(line);
    chat.send(nullptr);
    queue.drain();
  }
  // Drains the main queue until `condition` holds (work of the inventory thread arrives there).
  void drainUntil(const std::function<bool()>& condition) {
    // A condition that never holds is recorded as a failure, but the test goes on.
    EXPECT_TRUE(eventually([&] {
      queue.drain();
      return condition();
    }));
  }
  // What the conversation file holds once every queued write ran.
  std::optional<AIConversationStore::Snapshot> stored() {
    // Draining first matters: a read before it could miss writes that are still queued.
    store.drain();
    return store.read();
  }
  [[nodiscard]] static std::size_t countOf(const std::vector<AIMessage>& messages,
                                           const std::string& content) {
    // Compares the whole content, so a message that merely contains the text is not counted.
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(),
                      [&](const AIMessage& message) { return message.content == content; }));
  }
};

}  // namespace corvane::testing
