// The engines the chat's health, cleanup and software modules run, as the chat sees them. The
// health scan, the cleanup page's review and the software page's review each supply one; a module
// whose engine is missing tells the user it is not available.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <PlatformKit/Cancellation.hpp>

#include "Services/AI/ModuleChatResult.hpp"

namespace corvane {

class MonitorService;

// Called once with the engine's answer, on the main thread.
using ModuleCompletion = std::function<void(ModuleChatResult)>;

class DiagnosticChatScan {
 public:
  virtual ~DiagnosticChatScan() = default;
  // Runs the health scan (or, unless `force`, answers from a fresh stored result) and answers for
  // the chat. Never fails. `monitor` may be null when no monitor is at hand.
  virtual void scan(MonitorService* monitor, bool useAI, bool force, ModuleCompletion completion,
                    CancellationToken token) = 0;
  // The text of the scan phase in progress, already localized; empty when there is none.
  [[nodiscard]] virtual std::string phaseHint() const = 0;
};

class CleanupChatModule {
 public:
  virtual ~CleanupChatModule() = default;
  // The chat's cleanup module on the shared cleanup service. Never fails.
  virtual void runForChat(bool useAI, ModuleCompletion completion, CancellationToken token) = 0;
};

class SoftwareAIScan {
 public:
  virtual ~SoftwareAIScan() = default;
  // The chat's software module on the shared software service. Never fails.
  virtual void runForChat(MonitorService* monitor, bool useAI, ModuleCompletion completion,
                          CancellationToken token) = 0;
};

struct AssistantModuleEngines {
  std::shared_ptr<DiagnosticChatScan> diagnostic;
  std::shared_ptr<CleanupChatModule> cleanup;
  std::shared_ptr<SoftwareAIScan> software;
};

}  // namespace corvane
