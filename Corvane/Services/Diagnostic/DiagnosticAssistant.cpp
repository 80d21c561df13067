/*
 * Binds the three hooks of the assistant step to the application's settings store, chat client and
 * quit rules; the lambdas capture nothing, so each source is consulted when its hook is called,
 * not when the object is built.
 */
#include "Services/Diagnostic/DiagnosticAssistant.hpp"

#include <utility>

#include "Services/AI/AISettingsStore.hpp"

namespace corvane {

DiagnosticAssistant DiagnosticAssistant::application() {
  DiagnosticAssistant assistant;
  assistant.loadSettings = [] { return AISettingsStore::shared().load(); };
  assistant.chat = [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                      CancellationToken token) {
    AIClient::chat(std::move(request), std::move(completion), std::move(token));
  };
  assistant.quitContext = [] { return TovikActionGuard::QuitContext::machine(); };
  return assistant;
}

}  // namespace corvane
