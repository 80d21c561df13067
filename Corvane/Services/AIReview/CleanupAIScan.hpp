// The assistant's review of a junk cleanup preview: a short narrative of which rows look safe to
// tick first and which to leave alone, asked of the chat-completions endpoint in force (once more
// with a shorter request when the reply is unusable) or built from the preview's numbers. The
// narrative is stored in the cleanup service. The same review answers the chat's cleanup module.
//
// Main thread only. Nothing here moves or deletes anything; a failed exchange is never shown as
// an error, the rule-based narrative takes its place.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Services/AI/AIChatEnvironment.hpp"
#include "Services/AI/AISettings.hpp"
#include "Services/AI/ModuleChatResult.hpp"
#include "Services/AI/TovikAction.hpp"

namespace corvane::CleanupAIScan {

// What the review reaches: the main queue that answers come back to, the stored settings, read
// afresh on every use, and one chat-completions exchange (its completion may run on any thread).
struct Environment {
  MainQueue* mainQueue = nullptr;
  std::function<AISettings()> loadSettings;
  AIChatEnvironment::Chat chat;

  // The shared main queue, the settings store and the real client.
  [[nodiscard]] static Environment application();
};

// The assistant can be used now: the stored settings are enabled, their mode is not off and an
// endpoint resolves. Read afresh on every call.
[[nodiscard]] bool isConfigured(const Environment& environment = Environment::application());

// Writes a narrative for the current preview of `service` when it has none and the assistant may
// be used; `completion` runs on the main thread once the narrative is handed back, or at once
// when no review starts. `service` must outlive the review.
void enrichIfNeeded(CleanupService& service, bool useAI, std::function<void()> completion = {},
                    Environment environment = Environment::application());

// The chat's cleanup module: a fresh, unselected preview with a narrative, and a button that
// opens the cleanup page. A missing service means the shared one.
void runForChat(CleanupService* service, bool useAI,
                std::function<void(ModuleChatResult)> completion,
                Environment environment = Environment::application());

// The narrative built from the preview's numbers, without the assistant.
[[nodiscard]] std::string ruleBasedNarrative(const CleanupService& service);

// The chat's text: the service's usable narrative, with a footer saying nothing was deleted unless
// it says so itself; else the rule-based narrative.
[[nodiscard]] std::string chatSummary(const CleanupService& service);

// A reply that is empty, too short, a thinking placeholder or the client's own empty-reply text.
[[nodiscard]] bool isUselessAIText(std::string_view text);

// The button that opens the cleanup page, showing `metric` (the preview's total) when given.
[[nodiscard]] TovikAction openCleanupPageAction(std::optional<std::string> metric);

}  // namespace corvane::CleanupAIScan
