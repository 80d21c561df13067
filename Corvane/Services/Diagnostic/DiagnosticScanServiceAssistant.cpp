// The assistant step of a health scan: one request with the rule findings and the evidence, and
// the reply's narrative, findings and actions for the completion. It never fails the scan; a
// failed request is reported through `lastError` while the scan is still the current one.
#include <utility>

#include "Services/Diagnostic/DiagnosticNarrative.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"
#include "Services/Diagnostic/DiagnosticScanRun.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"

namespace corvane {

void DiagnosticScanService::runAssistant(const std::shared_ptr<Run>& run, DiagnosticReport working,
                                         const MonitorSnapshot& snapshot) {
  setPhase(textKey("diag.phase.ai"));
  const AISettings settings = assistant_.loadSettings();
  if (!AIClient::resolveEndpoint(settings) || !settings.enabled ||
      settings.mode == AISettings::Mode::off) {
    complete(run, std::move(working), {});
    return;
  }
  std::string context = DiagnosticScanEngine::contextText(working, snapshot, environment_);
  AIMessage message;
  message.role = AIMessage::Role::user;
  message.content = DiagnosticNarrative::prompt(context, snapshot, run->apps,
                                                environment_.localizer.language().current());
  message.date = environment_.clock.now();
  AIClient::ChatRequest request{
      {std::move(message)}, settings, AIIntensity::standard, std::move(context), std::nullopt};
  const MainThreadHandle main = handle();
  assistant_.chat(
      std::move(request),
      [main, run, working = std::move(working)](AIClient::ChatResult result) mutable {
        main.post([run = std::move(run), working = std::move(working),
                   result = std::move(result)](DiagnosticScanService& service) mutable {
          service.afterReply(run, std::move(working), std::move(result));
        });
      },
      run->token);
}

void DiagnosticScanService::afterReply(const std::shared_ptr<Run>& run, DiagnosticReport working,
                                       AIClient::ChatResult reply) {
  if (!reply) {
    const AIClientError& error = reply.error();
    if (error.kind != AIClientError::Kind::cancelled && !run->token.stop_requested() &&
        isCurrent(*run)) {
      assign(lastAIError_, std::optional(error), Property::lastError);
    }
    complete(run, std::move(working), {});
    return;
  }
  Assisted assisted;
  assisted.actions = DiagnosticNarrative::apply(*reply, working, run->apps,
                                                assistant_.quitContext(), environment_.localizer);
  assisted.rawReply = DiagnosticNarrative::rawReply(*reply);
  // Set before the generation is tested, so an overtaken scan's reply still counts.
  assign(lastAICompletedAt_, std::optional(environment_.clock.now()), Property::lastAICompletedAt);
  complete(run, std::move(working), std::move(assisted));
}

}  // namespace corvane
