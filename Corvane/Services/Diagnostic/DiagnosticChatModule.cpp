/*
 * Forwards the chat's scan request and phase query to the health scan service and reshapes the
 * scan's result on the way back.
 */
#include "Services/Diagnostic/DiagnosticChatModule.hpp"

#include <utility>

#include "Services/Diagnostic/DiagnosticScanService.hpp"

namespace corvane {

void DiagnosticChatModule::scan(MonitorService* /*monitor*/, bool useAI, bool force,
                                ModuleCompletion completion, CancellationToken token) {
  // The callback owns the completion and does not capture this module, which it can do because
  // chatResult is static.
  service_.scan(useAI, force, std::move(token),
                [completion = std::move(completion)](DiagnosticChatResult result) {
                  completion(chatResult(std::move(result)));
                });
}

std::string DiagnosticChatModule::phaseHint() const {
  return service_.phaseHint();
}

ModuleChatResult DiagnosticChatModule::chatResult(DiagnosticChatResult result) {
  // The values are matched by position, so their order must follow that of ModuleChatResult.
  return {std::move(result.summary), std::move(result.actions), std::move(result.errorHint),
          result.wasBusy};
}

}  // namespace corvane
