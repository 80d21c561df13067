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

#include "AI/AISettings.hpp"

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
  };

  // Which confirmation a save or a switch asks for instead of storing.
  enum class Prompt { none, cloudPrivacy, lanPrivacy };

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

  [[nodiscard]] bool hasNewCloudCredential() const;
  [[nodiscard]] bool needsCloudPrivacyPrompt() const;
  [[nodiscard]] bool savedHintIsSuccess() const;

 private:
  void reloadAfterSave();
  // The stored endpoint, profile, key and acknowledgement fields.
  void takeStored(const AISettings& settings);

  Services services_;
};

}  // namespace corvane
