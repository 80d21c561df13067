// The assistant chat's health module on a health scan service: the scan's answer without its
// report. The service reads its own monitor, so the chat's monitor argument is not needed.
#pragma once

#include <string>

#include "Services/AI/AssistantModuleEngines.hpp"
#include "Services/Diagnostic/DiagnosticChatResult.hpp"

namespace corvane {

class DiagnosticScanService;

class DiagnosticChatModule final : public DiagnosticChatScan {
 public:
  // `service` must outlive the module.
  explicit DiagnosticChatModule(DiagnosticScanService& service) : service_(service) {}

  void scan(MonitorService* monitor, bool useAI, bool force, ModuleCompletion completion,
            CancellationToken token) override;
  [[nodiscard]] std::string phaseHint() const override;

  // Summary, actions, error hint and busy flag of `result`.
  [[nodiscard]] static ModuleChatResult chatResult(DiagnosticChatResult result);

 private:
  DiagnosticScanService& service_;
};

}  // namespace corvane
