// What the assistant's chat session works with: its main queue and clock, the conversation
// store, the settings, the chat-completions exchange, the installed applications, the software
// and cleanup services as far as the chat reads them, the module engines and the quit rules. The
// application builds it from the shared services; tests hand in fakes on virtual time.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/SerialExecutor.hpp>

#include "Services/AI/AIClient.hpp"
#include "Services/AI/AssistantModuleEngines.hpp"
#include "Services/AI/TovikActionGuard.hpp"

namespace corvane {

class AIConversationStore;
class MonitorService;

// The installed applications that free chat lists for the model: listed off the main thread at
// most every 300 seconds, shared by every chat session of the process. Main thread only.
class InstalledAppsCache {
 public:
  static constexpr Clock::Duration lifetime = std::chrono::seconds(300);
  // Lists the applications (no system ones, no sizes); runs on the cache's worker thread and
  // stops early when asked.
  using Fetch = std::function<std::vector<InstalledApp>(const std::function<bool()>& isCancelled)>;

  InstalledAppsCache(Fetch fetch, std::shared_ptr<const Clock> clock, MainQueue& mainQueue);

  // The machine's applications on the shared main queue.
  [[nodiscard]] static InstalledAppsCache& shared();

  // Hands the cached list to `completion` at once while it is fresh; otherwise lists anew and
  // hands over the result on the main queue. When `token` was stopped meanwhile the caller gets
  // an empty list and the cache stays as it was. An empty list is cached like any other.
  void apps(CancellationToken token, std::function<void(std::vector<InstalledApp>)> completion);

 private:
  struct Entry {
    std::vector<InstalledApp> apps;
    Clock::WallTime at;
  };

  Fetch fetch_;
  std::shared_ptr<const Clock> clock_;
  MainQueue& mainQueue_;
  std::optional<Entry> entry_;
  std::shared_ptr<SerialExecutor> worker_;
};

// The chat's view of the software and cleanup services' progress.
struct SoftwareActivity {
  bool isLoading = false;
  bool isAIEnriching = false;
};
struct CleanupActivity {
  bool isAIEnriching = false;
  std::string scanHint;
  bool isScanning = false;
  // The scanning phase's progress token.
  std::string scanningHint;
};

struct AIChatEnvironment {
  using Chat =
      std::function<void(AIClient::ChatRequest, AIClient::ChatCompletion, CancellationToken)>;

  MainQueue* mainQueue = nullptr;
  std::shared_ptr<const Clock> clock;
  AIConversationStore* store = nullptr;
  std::function<AISettings()> loadSettings;
  // Runs the first read of the settings (their keys come from the Secret Service) once the
  // application's start is over; empty: as the chat is made. Until then the chat holds the
  // defaults, and a message sent reads the settings itself.
  std::function<void(std::function<void()>)> afterLaunch;
  // One exchange with the model; the completion may run on any thread.
  Chat chat;
  InstalledAppsCache* appsCache = nullptr;
  // The monitor's current snapshot; never waits.
  std::function<MonitorSnapshot(MonitorService*)> snapshotOf;
  // The software service: its applications, a refresh that is not forced (the completion runs on
  // the main thread) and its progress.
  std::function<std::vector<InstalledApp>()> softwareApps;
  std::function<void(std::function<void()>)> refreshSoftware;
  std::function<SoftwareActivity()> softwareActivity;
  std::function<CleanupActivity()> cleanupActivity;
  AssistantModuleEngines modules;
  std::function<TovikActionGuard::QuitContext()> quitContext;

  // The shared services of the application. Main thread only.
  [[nodiscard]] static AIChatEnvironment application();
};

}  // namespace corvane
