// What the health scan's assistant step talks to: the assistant settings, one chat-completions
// exchange and the quit rules the action guard applies. The application's are the shared ones;
// tests hand in a fake exchange.
#pragma once

#include <functional>

#include <PlatformKit/Cancellation.hpp>

#include "Services/AI/AIClient.hpp"
#include "Services/AI/AISettings.hpp"
#include "Services/AI/TovikActionGuard.hpp"

namespace corvane {

struct DiagnosticAssistant {
  // The completion may run on any thread.
  using Chat =
      std::function<void(AIClient::ChatRequest, AIClient::ChatCompletion, CancellationToken)>;

  std::function<AISettings()> loadSettings;
  Chat chat;
  std::function<TovikActionGuard::QuitContext()> quitContext;

  // The stored settings, the real exchange and this machine's applications.
  [[nodiscard]] static DiagnosticAssistant application();
};

}  // namespace corvane
