// The assistant section's form: loading, the record to store, the save and the user's changes.
#include "Views/Settings/AssistantSettingsForm.hpp"

#include <algorithm>

#include "AI/AIEndpointPolicy.hpp"
#include "AI/TextPatterns.hpp"
#include "Localization/L10n.hpp"

namespace corvane {
namespace {

std::string normalizedOrSame(const std::string& text) {
  return AIEndpointPolicy::normalizedBaseURLString(text).value_or(text);
}

bool isPlainLAN(const AIEndpointPolicy::Classification& c) {
  return c.kind == AIEndpointKind::privateLAN && !c.usesTLS;
}

}  // namespace

AssistantSettingsForm::AssistantSettingsForm(Services services) : services_(std::move(services)) {}

void AssistantSettingsForm::load() {
  const AISettings s = services_.load();
  enabled = s.enabled && s.mode != AISettings::Mode::off;
  switch (s.mode) {
    case AISettings::Mode::localFirst:
      useCloud = !s.isConfiguredForLocal();
      break;
    case AISettings::Mode::localOnly:
      useCloud = false;
      break;
    case AISettings::Mode::cloud:
    case AISettings::Mode::off:
      useCloud = true;
      break;
  }
  takeStored(s);
  defaultIntensity = s.defaultIntensity;
}

void AssistantSettingsForm::takeStored(const AISettings& s) {
  cloudProfiles = s.cloudProfiles;
  activeCloudProfileId = s.activeCloudProfileId;
  apiKey = s.apiKey;
  baseURL = s.baseURL;
  cloudModel = s.cloudModel;
  localEndpoint = s.localEndpoint;
  localModel = s.localModel;
  cloudPrivacyAcknowledged = s.cloudPrivacyAcknowledged;
}

AISettings AssistantSettingsForm::currentSettings(const std::string& defaultProfileName) const {
  const std::string base = normalizedOrSame(baseURL);
  std::vector<AICloudProfile> profiles = cloudProfiles;
  for (auto& profile : profiles) {
    profile.baseURL = normalizedOrSame(profile.baseURL);
  }
  if (activeCloudProfileId) {
    const auto active = std::find_if(profiles.begin(), profiles.end(), [&](const auto& profile) {
      return profile.id == *activeCloudProfileId;
    });
    if (active != profiles.end()) {
      active->baseURL = base;
      active->model = cloudModel;
      active->apiKey = apiKey;
    }
  }
  if (profiles.empty()) {
    profiles.push_back({services_.newID(), defaultProfileName, base, cloudModel, apiKey});
  }
  AISettings s;
  s.enabled = enabled;
  s.mode = useCloud ? AISettings::Mode::cloud : AISettings::Mode::localOnly;
  s.apiKey = apiKey;
  s.baseURL = base;
  s.cloudModel = cloudModel;
  s.localEndpoint = normalizedOrSame(localEndpoint);
  s.localModel = localModel;
  s.defaultIntensity = defaultIntensity;
  s.keepRecentTurns = 12;
  s.historyCharBudget = 12000;
  s.cloudProfiles = std::move(profiles);
  s.activeCloudProfileId = activeCloudProfileId;
  s.cloudPrivacyAcknowledged = cloudPrivacyAcknowledged;
  return s;
}

bool AssistantSettingsForm::save(const std::string& defaultProfileName) {
  prompt = Prompt::none;
  const std::string blocked(textKey("settings.endpoint_public_http_blocked"));
  if (useCloud) {
    // An empty base is stored as it is: the assistant then reports that it is not configured.
    if (!TextPatterns::trimmed(baseURL).empty()) {
      const auto c = AIEndpointPolicy::classify(baseURL);
      if (!c.isRequestAllowed()) {
        savedHintKey = blocked;
        savedHintWarningKey.clear();
        return false;
      }
    }
  } else {
    const auto c = AIEndpointPolicy::classify(localEndpoint);
    if (!c.isRequestAllowed()) {
      savedHintKey = blocked;
      savedHintWarningKey.clear();
      return false;
    }
    if (c.kind == AIEndpointKind::remote) {
      savedHintKey = textKey("settings.endpoint_local_public_blocked");
      savedHintWarningKey.clear();
      return false;
    }
    if (c.kind == AIEndpointKind::privateLAN && enabled && !cloudPrivacyAcknowledged) {
      prompt = Prompt::lanPrivacy;
      return false;
    }
    if (isPlainLAN(c)) {
      lanHTTPRiskPending = true;
    }
  }
  if (needsCloudPrivacyPrompt()) {
    prompt = Prompt::cloudPrivacy;
    return false;
  }
  if (!services_.save(currentSettings(defaultProfileName))) {
    savedHintKey = textKey("settings.keychain_save_failed");
    savedHintWarningKey.clear();
    return false;
  }
  savedHintKey = textKey("settings.saved");
  savedHintWarningKey.clear();
  if (lanHTTPRiskPending || (!useCloud && isPlainLAN(AIEndpointPolicy::classify(localEndpoint)))) {
    savedHintWarningKey = textKey("settings.endpoint_lan_http_risk");
    lanHTTPRiskPending = false;
  }
  reloadAfterSave();
  services_.announce();
  return true;
}

void AssistantSettingsForm::reloadAfterSave() {
  // The switches and the intensity keep what the user chose.
  takeStored(services_.load());
}

void AssistantSettingsForm::userSetEnabled(bool value, const std::string& defaultProfileName) {
  if (value == enabled) {
    return;
  }
  enabled = value;
  if (value && needsCloudPrivacyPrompt()) {
    prompt = Prompt::cloudPrivacy;
    return;
  }
  (void)save(defaultProfileName);
}

void AssistantSettingsForm::userSetUseCloud(bool value, const std::string& defaultProfileName) {
  if (value == useCloud) {
    return;
  }
  useCloud = value;
  services_.cancelLocalPreparation();
  if (value && needsCloudPrivacyPrompt()) {
    prompt = Prompt::cloudPrivacy;
    return;
  }
  (void)save(defaultProfileName);
}

void AssistantSettingsForm::userSetLocalEndpoint(const std::string& value) {
  if (value == localEndpoint) {
    return;
  }
  localEndpoint = value;
  services_.cancelLocalPreparation();
}

bool AssistantSettingsForm::hasNewCloudCredential() const {
  if (!TextPatterns::trimmed(apiKey).empty()) {
    return true;
  }
  return std::any_of(cloudProfiles.begin(), cloudProfiles.end(), [](const auto& profile) {
    return !TextPatterns::trimmed(profile.apiKey).empty();
  });
}

bool AssistantSettingsForm::needsCloudPrivacyPrompt() const {
  return enabled && useCloud && hasNewCloudCredential() && !cloudPrivacyAcknowledged;
}

bool AssistantSettingsForm::savedHintIsSuccess() const {
  return savedHintWarningKey.empty() && savedHintKey == textKey("settings.saved");
}

}  // namespace corvane
