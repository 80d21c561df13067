// The assistant's chat session behind the mascot overlay's chat panel: the conversation, the
// composer's text, a one-line status, the restore of the stored conversation, and one turn per
// sent line. A line is routed to the health, cleanup or software module or to free chat; only one
// turn runs at a time, the user can stop it, and the conversation is saved at once after every
// turn and 250 ms after small changes.
//
// Main thread only; every change is announced through `changed()`. Every turn carries the turn
// counter of its start and reports with it: a report whose counter is no longer current (the turn
// was stopped or overtaken) changes nothing. Create it with `make`: running turns and a pending
// save hold the session until they end.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <PlatformKit/Signal.hpp>

#include "Services/AI/AIChatEnvironment.hpp"
#include "Services/AI/AIMessage.hpp"
#include "Services/AI/AISettings.hpp"
#include "Services/AI/ChatIntentRouter.hpp"
#include "Services/AI/ModuleChatResult.hpp"

namespace corvane {

class AIChatViewModel : public std::enable_shared_from_this<AIChatViewModel> {
 public:
  enum class Property {
    settings,
    messages,
    input,
    isSending,
    status,
    includeMonitorContext,
    intensity,
    rollingSummary,
    lastCompressed,
    expandedThinkingIDs,
    restoredHint,
  };

  static constexpr Clock::Duration persistDelay = std::chrono::milliseconds(250);
  static constexpr Clock::Duration progressInterval = std::chrono::milliseconds(280);

  struct Token {};

  // Loads the settings and restores the stored conversation.
  [[nodiscard]] static std::shared_ptr<AIChatViewModel> make(AIChatEnvironment environment);
  AIChatViewModel(Token, AIChatEnvironment environment);
  AIChatViewModel(const AIChatViewModel&) = delete;
  AIChatViewModel& operator=(const AIChatViewModel&) = delete;
  ~AIChatViewModel();

  [[nodiscard]] Signal<Property>& changed() { return changed_; }

  [[nodiscard]] const AISettings& settings() const { return settings_; }
  [[nodiscard]] const std::vector<AIMessage>& messages() const { return messages_; }
  [[nodiscard]] const std::string& input() const { return input_; }
  [[nodiscard]] bool isSending() const { return isSending_; }
  [[nodiscard]] const std::string& status() const { return status_; }
  [[nodiscard]] bool includeMonitorContext() const { return includeMonitorContext_; }
  [[nodiscard]] AIIntensity intensity() const { return intensity_; }
  [[nodiscard]] const std::string& rollingSummary() const { return rollingSummary_; }
  [[nodiscard]] bool lastCompressed() const { return lastCompressed_; }
  [[nodiscard]] const std::set<UUID>& expandedThinkingIDs() const { return expandedThinkingIDs_; }
  [[nodiscard]] const std::optional<std::string>& restoredHint() const { return restoredHint_; }
  // The newest message that the rolling summary already holds; none when it holds none of the
  // messages shown (or there is no summary).
  [[nodiscard]] const std::optional<UUID>& rollingSummaryThroughID() const {
    return rollingSummaryThroughID_;
  }
  [[nodiscard]] std::int64_t sendGeneration() const { return sendGeneration_; }
  // The assistant is off or its mode is off.
  [[nodiscard]] bool isAIDisabled() const;

  void setInput(std::string input);
  void setIncludeMonitorContext(bool include);
  // Shows or hides a message's thinking; not saved.
  void setThinkingExpanded(const UUID& id, bool expanded);

  // Sends the composer's line: a blank line or a line while a turn runs does nothing. `monitor`
  // (may be null) is read by free chat and handed to the health and software engines.
  void send(MonitorService* monitor);
  // Stops the running turn with one "stopped" notice; nothing while idle.
  void stop();
  // Stops, empties the conversation and deletes the stored one; intensity and the monitor
  // switch stay.
  void clear();
  // Loads the settings again; an empty conversation takes their default intensity.
  void reloadSettings();
  void updateStatusIdle();
  // Appends an assistant notice, unless it is blank or repeats the last assistant message.
  void appendNotice(const std::string& text);
  // The chat panel's intensity menu: sets it, saves after the pause, refreshes the idle status.
  void setIntensity(AIIntensity value);

  // The extra system text of a free-chat turn: the machine summary, the first 12 installed
  // applications, the first 6 busiest processes and the reminder of what actions may do.
  [[nodiscard]] static std::string buildActionContext(const MonitorSnapshot& snapshot,
                                                      const std::vector<InstalledApp>& apps,
                                                      Clock::WallTime now);

  // The four actions of the setup guidance, with fresh ids and texts of the current language.
  [[nodiscard]] static std::vector<TovikAction> setupGuideActions();

  // Appends a module's answer for turn `generation` (see the class comment), with `emptyHint`
  // where the answer says nothing, its actions guarded against the software service's list.
  void appendModuleResult(const ModuleChatResult& result, const std::string& emptyHint,
                          std::int64_t generation);

 private:
  struct Turn;
  struct ModuleRun;

  template <typename T>
  void assign(T& field, T value, Property property) {
    field = std::move(value);
    changed_.emit(property);
  }
  void setStatus(std::string status) { assign(status_, std::move(status), Property::status); }
  void appendMessage(AIMessage message);
  [[nodiscard]] AIMessage assistantMessage(std::string content,
                                           std::vector<TovikAction> actions = {}) const;
  void endTurn();

  void persistNow();
  void schedulePersist();
  void restoreConversation();
  void finishCancelled(std::int64_t generation);
  void finishFailed(const std::string& prefix, const std::string& description,
                    std::int64_t generation);
  [[nodiscard]] bool moduleUseAI() const;
  [[nodiscard]] std::set<std::string> knownAppPaths() const;
  [[nodiscard]] CancellationToken beginTurn();

  // Free chat (AIChatFreeChat.cpp).
  void runFreeChat(MonitorService* monitor);
  void requestReply(std::shared_ptr<Turn> turn, std::optional<std::string> actionContext);
  void receiveReply(const std::shared_ptr<Turn>& turn, AIClient::ChatResult result);
  [[nodiscard]] std::vector<AIMessage> messagesAfterSummary() const;

  // The modules (AIChatModules.cpp).
  void runModule(ChatModuleIntent intent, MonitorService* monitor, const std::string& userText);
  void startModuleWork(const std::shared_ptr<ModuleRun>& run, MonitorService* monitor,
                       const std::string& userText);
  void runSoftwareWork(const std::shared_ptr<ModuleRun>& run, MonitorService* monitor,
                       const std::string& userText);
  void finishModule(const std::shared_ptr<ModuleRun>& run, const ModuleChatResult& result,
                    const std::string& emptyHint);
  void failUnavailable(const std::shared_ptr<ModuleRun>& run);
  [[nodiscard]] ModuleCompletion moduleCompletion(const std::shared_ptr<ModuleRun>& run,
                                                  std::string emptyHintKey);
  [[nodiscard]] std::optional<std::string> moduleProgress(ChatModuleIntent intent) const;
  static void progressPass(const std::weak_ptr<AIChatViewModel>& weak,
                           const std::shared_ptr<ModuleRun>& run);

  AIChatEnvironment environment_;
  Signal<Property> changed_;
  AISettings settings_;
  std::vector<AIMessage> messages_;
  std::string input_;
  bool isSending_ = false;
  std::string status_;
  bool includeMonitorContext_ = true;
  AIIntensity intensity_ = AIIntensity::standard;
  std::string rollingSummary_;
  bool lastCompressed_ = false;
  std::set<UUID> expandedThinkingIDs_;
  std::optional<std::string> restoredHint_;
  std::optional<UUID> rollingSummaryThroughID_;

  std::optional<CancellationSource> inFlight_;
  MainQueue::Scheduled persistTask_;
  std::int64_t sendGeneration_ = 0;
};

}  // namespace corvane
