// The assistant's review of the installed applications: after an inventory, the chat endpoint is
// asked once for a short narrative and, only when the system disk is tight, for uninstall
// suggestions, which are kept only when they name exactly one installed application; an
// unusable reply or a failed exchange leaves a narrative built from the inventory's numbers. The
// outcome is stored in the software service. The same routines answer the chat's software
// module.
//
// Main thread only. Nothing here uninstalls anything.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <MonitorKit/Disks/DiskVolume.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/AI/AIChatEnvironment.hpp"
#include "Services/AI/AISettings.hpp"
#include "Services/AI/ModuleChatResult.hpp"

namespace corvane::SoftwareAIReview {

// What the review reaches: the main queue answers come back to, whether the assistant can be used
// now, the stored settings, one chat-completions exchange (its completion may run on any thread)
// and the monitor's volumes.
struct Environment {
  MainQueue* mainQueue = nullptr;
  std::function<bool()> aiConfigured;
  std::function<AISettings()> loadSettings;
  AIChatEnvironment::Chat chat;
  std::function<std::vector<DiskVolume>()> volumes;

  // The shared main queue, the cleanup page's configuration test, the settings store, the real
  // client and the shared monitor's volumes.
  [[nodiscard]] static Environment application();
};

// A new inventory (forced or not), reviewed when it is there if the assistant could be used at
// the call.
void runInventory(SoftwareService& service, bool force,
                  Environment environment = Environment::application());

// Reviews the current inventory unless `useAI` is false, the assistant cannot be used now, or a
// narrative fits a fresh inventory; `completion` runs on the main thread afterwards (at once when
// nothing starts). `service` must outlive the review.
void enrichIfNeeded(SoftwareService& service, bool useAI, std::function<void()> completion = {},
                    Environment environment = Environment::application());

// The chat's software module: a refreshed inventory, its review, up to four uninstall actions and
// a button that opens the software page. A missing service means the shared one.
void runForChat(SoftwareService* service, bool useAI,
                std::function<void(ModuleChatResult)> completion,
                Environment environment = Environment::application());

// The prompts, as sent.
[[nodiscard]] std::string systemText(AppLanguage language);
[[nodiscard]] std::string userText(AppLanguage language, bool diskTight,
                                   const std::string& context);

// The model's text without the action fence word and the thinking placeholders, trimmed.
[[nodiscard]] std::string sanitize(std::string_view text);
// Empty, 15 characters or fewer, or one of the known non-answers.
[[nodiscard]] bool isUseless(std::string_view text);
[[nodiscard]] std::string ruleFallback(const SoftwareService& service, bool diskTight);
[[nodiscard]] std::string chatSummary(const SoftwareService& service);
// The free space of the volumes' primary (else first) volume; "—" without one or without a
// usable figure.
[[nodiscard]] std::string freeSpaceLabel(const std::vector<DiskVolume>& volumes);

}  // namespace corvane::SoftwareAIReview
