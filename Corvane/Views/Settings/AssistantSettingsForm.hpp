// The assistant section's form: the fields the user edits, filled from the stored settings and
// turned back into one record by a save. A save checks the endpoint, asks for the privacy notice
// when something would leave the device unacknowledged, stores, reloads and announces. Loading
// and the reload after a save only assign fields: the reactions to the assistant switch, the mode
// and the local endpoint run for the user's (and the dialogs') changes alone, so opening the page
// stores, announces and cancels nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Services/AI/AISettings.hpp"

namespace corvane {

class AssistantSettingsForm {
 public:
  struct Services {
    std::function<AISettings()> load;
    // False when the key storage refused; nothing was stored then.
    std::function<bool(const AISettings&)> save;
    // After every successful store.
    std::function<void()> announce;
    // Stops a local model preparation or download.
    std::function<void()> cancelLocalPreparation;
    // A new random UUID in upper-case text form.
    std::function<std::string()> newID;
    // Removes one profile's key from the key storage; false when it refused.
    std::function<bool(const std::string& profileID)> deleteAPIKey;
  };

  // Which confirmation a save or a switch asks for instead of storing.
  enum class Prompt { none, cloudPrivacy, lanPrivacy };
  // The privacy confirmation's buttons.
  enum class PrivacyAnswer { accept, useLocal, turnOff };

  explicit AssistantSettingsForm(Services services);

  // The form fields, read and written by the page.
  bool enabled = true;
  bool useCloud = true;
  std::string apiKey;
  std::string baseURL = AISettings::defaultCloudBaseURL();
  std::string cloudModel = "gpt-4o-mini";
  std::string localEndpoint = "http://127.0.0.1:11434/v1";
  std::string localModel;
  AIIntensity defaultIntensity = AIIntensity::standard;
  std::vector<AICloudProfile> cloudProfiles;
  std::optional<std::string> activeCloudProfileId;
  bool cloudPrivacyAcknowledged = false;
  bool lanHTTPRiskPending = false;

  // The result line's text key ("settings.saved", "settings.keychain_save_failed", …) and, after
  // a save on a plain-http local network endpoint, the warning's key beside it; empty: no line.
  std::string savedHintKey;
  std::string savedHintWarningKey;
  // The confirmation the last save or switch asked for.
  Prompt prompt = Prompt::none;

  // Fills the form from the stored settings; runs no reaction.
  void load();
  // The record a save stores.
  [[nodiscard]] AISettings currentSettings(const std::string& defaultProfileName) const;
  // True only when the settings were stored.
  bool save(const std::string& defaultProfileName);

  // The user's changes (also the dialogs' and the sheet's): each reacts as the section says.
  void userSetEnabled(bool value, const std::string& defaultProfileName);
  void userSetUseCloud(bool value, const std::string& defaultProfileName);
  void userSetLocalEndpoint(const std::string& value);

  // Closes the privacy confirmation with the user's answer.
  void answerPrivacy(PrivacyAnswer answer, const std::string& defaultProfileName);
  // Removes the active profile's key from the key storage and the form, then stores.
  void deleteActiveAPIKey(const std::string& defaultProfileName);
  // The cloud profiles sheet's result: stored without an endpoint check (the sheet checked).
  void applyCloudSheet(std::vector<AICloudProfile> profiles, std::optional<std::string> activeId,
                       bool acknowledged, const std::string& defaultProfileName);
  // A selection of the local model sheet: true when the manager may now prepare it.
  bool prepareLocalSelection(const std::string& defaultProfileName);
  // A model the manager made ready: stored only while the stored settings still want it.
  void localModelReady(const std::string& model, const std::string& endpoint);
  // The stored settings (keys included) a connection test runs with, after a save; none when
  // the test must not run.
  [[nodiscard]] std::optional<AISettings> prepareTest(const std::string& defaultProfileName);

  // The active profile's name and model, the model alone, or "settings.not_configured".
  [[nodiscard]] std::string activeCloudSummary() const;
  [[nodiscard]] bool hasNewCloudCredential() const;
  [[nodiscard]] bool needsCloudPrivacyPrompt() const;
  [[nodiscard]] bool savedHintIsSuccess() const;
  // The form's key is the one the store last gave back: a key whose store was refused has
  // nothing to delete.
  [[nodiscard]] bool hasStoredAPIKey() const;

 private:
  void reloadAfterSave();
  void setHint(std::string_view key);
  // The stored endpoint, profile, key and acknowledgement fields.
  void takeStored(const AISettings& settings);

  Services services_;
  // The active key as last read from the store.
  std::string storedAPIKey_;
};

}  // namespace corvane
