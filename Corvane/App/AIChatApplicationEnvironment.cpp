// The assistant's chat over the application's shared services: the one place that hands the chat
// the cleanup, software and health modules, which themselves build on the assistant.
#include <CleanupKit/Junk/CleanupService.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Launch/LaunchPhase.hpp"
#include "Services/AI/AIChatEnvironment.hpp"
#include "Services/AI/AIConversationStore.hpp"
#include "Services/AI/AISettingsStore.hpp"
#include "Services/AIReview/CleanupAIScan.hpp"
#include "Services/AIReview/SoftwareAIReview.hpp"
#include "Services/Diagnostic/DiagnosticChatModule.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"

namespace corvane {

namespace {

// The chat's cleanup module over the shared cleanup service. A stopped turn discards the answer,
// so the review itself runs to its end.
class SharedCleanupChatModule final : public CleanupChatModule {
 public:
  void runForChat(bool useAI, ModuleCompletion completion, CancellationToken /*token*/) override {
    CleanupAIScan::runForChat(nullptr, useAI, std::move(completion));
  }
};

// The chat's software module over the shared software service; the review reads the given
// monitor's volumes, else the shared monitor's.
class SharedSoftwareChatModule final : public SoftwareAIScan {
 public:
  void runForChat(MonitorService* monitor, bool useAI, ModuleCompletion completion,
                  CancellationToken /*token*/) override {
    SoftwareAIReview::Environment environment = SoftwareAIReview::Environment::application();
    if (monitor != nullptr) {
      environment.volumes = [monitor] { return monitor->snapshot().disks; };
    }
    SoftwareAIReview::runForChat(nullptr, useAI, std::move(completion), std::move(environment));
  }
};

}  // namespace

AIChatEnvironment AIChatEnvironment::application() {
  AIChatEnvironment environment;
  environment.mainQueue = &MainQueue::shared();
  environment.clock = std::make_shared<SystemClock>();
  environment.store = &AIConversationStore::shared();
  environment.loadSettings = [] { return AISettingsStore::shared().load(); };
  environment.afterLaunch = [](std::function<void()> work) {
    LaunchPhase::shared().afterFirstFrame(std::move(work));
  };
  environment.chat = [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                        CancellationToken token) {
    AIClient::chat(std::move(request), std::move(completion), std::move(token));
  };
  environment.appsCache = &InstalledAppsCache::shared();
  environment.snapshotOf = [](MonitorService* monitor) {
    return monitor != nullptr ? monitor->snapshot() : MonitorSnapshot{};
  };
  environment.softwareApps = [] { return SoftwareService::shared().apps(); };
  environment.refreshSoftware = [](std::function<void()> completion) {
    SoftwareService::shared().refresh(false, std::move(completion));
  };
  environment.softwareActivity = [] {
    const SoftwareService& service = SoftwareService::shared();
    return SoftwareActivity{service.isLoading(), service.isAIEnriching()};
  };
  environment.cleanupActivity = [] {
    const CleanupService& service = CleanupService::shared();
    const auto* scanning = service.phase().as<CleanupPhase::Scanning>();
    return CleanupActivity{service.isAIEnriching(), service.scanHint(), scanning != nullptr,
                           scanning != nullptr ? scanning->hint : std::string()};
  };
  environment.modules.cleanup = std::make_shared<SharedCleanupChatModule>();
  environment.modules.software = std::make_shared<SharedSoftwareChatModule>();
  environment.modules.diagnostic =
      std::make_shared<DiagnosticChatModule>(DiagnosticScanService::shared());
  environment.quitContext = [] { return TovikActionGuard::QuitContext::machine(); };
  return environment;
}

}  // namespace corvane
