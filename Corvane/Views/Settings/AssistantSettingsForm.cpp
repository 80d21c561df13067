// The assistant section's form: loading, the record to store, the save and the user's changes.
#include "Views/Settings/AssistantSettingsForm.hpp"

#include <algorithm>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIEndpointPolicy.hpp"
#include "Services/AI/LocalModels/OllamaEndpoint.hpp"
#include "Services/AI/TextPatterns.hpp"

namespace corvane {
namespace {

// Moves the assistant settings between the store and a set of editable fields, and decides whether
// a change may be stored. load() copies a record into the fields, currentSettings() builds one
// back, and save() runs a fixed order of endpoint check, privacy question, store, reload and
// announcement. A save that needs an answer stores nothing and leaves prompt set; answerPrivacy()
// then changes the fields and may save again. Deleting a key, applying the sheet's profiles and
// recording a ready model write to the store directly, without going through save().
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
  // A stored mode of off shows as a disabled assistant even when the record's enabled flag is
  // true, because the form knows only cloud and local.
  enabled = s.enabled && s.mode != AISettings::Mode::off;
  switch (s.mode) {
    case AISettings::Mode::localFirst:
      // localFirst has no field of its own: it shows as local when the record is configured for
      // that, otherwise as cloud. currentSettings() writes only cloud or localOnly, so the next
      // save replaces it.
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
  storedAPIKey_ = s.apiKey;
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
    // The form's address, model and key win over the active profile's own copies; that is how an
    // edit reaches the profile. An id that matches no profile leaves the list as it is.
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
  // Neither is a form field: a record built here carries these two numbers whatever the stored one
  // held.
  s.keepRecentTurns = 12;
  s.historyCharBudget = 12000;
  s.cloudProfiles = std::move(profiles);
  s.activeCloudProfileId = activeCloudProfileId;
  s.cloudPrivacyAcknowledged = cloudPrivacyAcknowledged;
  return s;
}

bool AssistantSettingsForm::save(const std::string& defaultProfileName) {
  prompt = Prompt::none;
  const std::string_view blocked = textKey("settings.endpoint_public_http_blocked");
  if (useCloud) {
    // An empty address is refused like any unusable one, or the assistant would be stored
    // silently unconfigured; only switching it off may keep one, so that switching off never fails.
    const bool emptyWhileOff = !enabled && TextPatterns::trimmed(baseURL).empty();
    if (!emptyWhileOff && !AIEndpointPolicy::classify(baseURL).isRequestAllowed()) {
      setHint(blocked);
      return false;
    }
  } else {
    const auto c = AIEndpointPolicy::classify(localEndpoint);
    if (!c.isRequestAllowed()) {
      setHint(blocked);
      return false;
    }
    // Local mode is stricter than isRequestAllowed(): a remote address is refused even when the
    // policy would let a request through.
    if (c.kind == AIEndpointKind::remote) {
      setHint(textKey("settings.endpoint_local_public_blocked"));
      return false;
    }
    // A LAN host is another device, so it needs the same acknowledgement as the cloud. Both
    // questions read one flag, so a single acceptance answers both.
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
    setHint(textKey("settings.keychain_save_failed"));
    return false;
  }
  setHint(textKey("settings.saved"));
  // Follows setHint(), which clears any warning. A plain-http LAN address in local mode thus ends
  // with "settings.saved" and the risk key side by side.
  if (lanHTTPRiskPending || (!useCloud && isPlainLAN(AIEndpointPolicy::classify(localEndpoint)))) {
    savedHintWarningKey = textKey("settings.endpoint_lan_http_risk");
    lanHTTPRiskPending = false;
  }
  // Reloading first means the form already shows the stored, normalized values when the
  // announcement goes out.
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
  // enabled is already true here while the store is untouched. Accepting finds it true and saves;
  // turning off calls back with false, which differs and so is saved too.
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
  // Comes before the question, so a local preparation stops on a mode change even if the save is
  // then held back.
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

// Counts a key already stored as well as one just typed, in inactive profiles too; a key of blanks
// counts as none.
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
  // A save that came with the LAN warning does not count as success, although it was stored.
  return savedHintWarningKey.empty() && (savedHintKey == textKey("settings.saved") ||
                                         savedHintKey == textKey("settings.api_delete_key_done"));
}

void AssistantSettingsForm::setHint(std::string_view key) {
  savedHintKey = key;
  savedHintWarningKey.clear();
}

void AssistantSettingsForm::answerPrivacy(PrivacyAnswer answer,
                                          const std::string& defaultProfileName) {
  const bool forLAN = prompt == Prompt::lanPrivacy;
  prompt = Prompt::none;
  switch (answer) {
    case PrivacyAnswer::accept:
      cloudPrivacyAcknowledged = true;
      if (enabled) {
        (void)save(defaultProfileName);
      } else {
        userSetEnabled(true, defaultProfileName);
      }
      return;
    case PrivacyAnswer::useLocal:
      if (forLAN) {
        setHint(textKey("settings.not_saved"));
      } else if (useCloud) {
        // Flips the mode and saves. With the flag still false, that save may in turn open
        // lanPrivacy if the local endpoint is on the LAN.
        userSetUseCloud(false, defaultProfileName);
      } else if (enabled) {
        (void)save(defaultProfileName);
      }
      return;
    case PrivacyAnswer::turnOff:
      if (enabled) {
        // Both questions require enabled, so saving the switched-off state cannot ask again.
        userSetEnabled(false, defaultProfileName);
      } else {
        (void)save(defaultProfileName);
      }
      return;
  }
}

void AssistantSettingsForm::deleteActiveAPIKey(const std::string& defaultProfileName) {
  if (!activeCloudProfileId) {
    return;
  }
  const std::string id = *activeCloudProfileId;
  if (!services_.deleteAPIKey(id)) {
    setHint(textKey("settings.api_delete_key_failed"));
    return;
  }
  apiKey.clear();
  const auto active = std::find_if(cloudProfiles.begin(), cloudProfiles.end(),
                                   [&](const auto& profile) { return profile.id == id; });
  if (active != cloudProfiles.end()) {
    // hasNewCloudCredential() looks at the profiles as well, so the copy there has to go too.
    active->apiKey.clear();
  }
  if (!services_.save(currentSettings(defaultProfileName))) {
    setHint(textKey("settings.keychain_save_failed"));
    return;
  }
  load();
  setHint(textKey("settings.api_delete_key_done"));
  services_.announce();
}

void AssistantSettingsForm::applyCloudSheet(std::vector<AICloudProfile> profiles,
                                            std::optional<std::string> activeId, bool acknowledged,
                                            const std::string& defaultProfileName) {
  cloudProfiles = std::move(profiles);
  activeCloudProfileId = std::move(activeId);
  if (!cloudProfiles.empty()) {
    const auto named = std::find_if(cloudProfiles.begin(), cloudProfiles.end(), [&](const auto& p) {
      return activeCloudProfileId && p.id == *activeCloudProfileId;
    });
    // Falls back to the first profile when the id is unset or unknown. Without this copy,
    // currentSettings() would write the form's previous address, model and key over the active
    // profile the sheet just changed.
    const AICloudProfile& chosen = named != cloudProfiles.end() ? *named : cloudProfiles.front();
    baseURL = chosen.baseURL;
    cloudModel = chosen.model;
    apiKey = chosen.apiKey;
  }
  if (acknowledged) {
    cloudPrivacyAcknowledged = true;
  }
  if (!services_.save(currentSettings(defaultProfileName))) {
    setHint(textKey("settings.keychain_save_failed"));
    return;
  }
  setHint(textKey("settings.saved"));
  load();
  services_.announce();
}

bool AssistantSettingsForm::prepareLocalSelection(const std::string& defaultProfileName) {
  return !useCloud && save(defaultProfileName);
}

void AssistantSettingsForm::localModelReady(const std::string& model, const std::string& endpoint) {
  // Works on the stored record, not on currentSettings(), so unsaved edits in the form are not
  // stored along with the model.
  AISettings s = services_.load();
  if (s.mode != AISettings::Mode::localOnly) {
    return;
  }
  const auto stored = OllamaEndpoint::apiURL(s.localEndpoint, "tags");
  const auto prepared = OllamaEndpoint::apiURL(endpoint, "tags");
  // Whether both addresses are usable is compared first, which keeps the dereferences valid; two
  // unusable ones count as equal.
  if (stored.hasValue() != prepared.hasValue() || (stored.hasValue() && *stored != *prepared)) {
    return;
  }
  s.localModel = model;
  if (!services_.save(s)) {
    setHint(textKey("settings.keychain_save_failed"));
    return;
  }
  localModel = model;
  setHint(textKey("settings.saved"));
  services_.announce();
}

std::optional<AISettings> AssistantSettingsForm::prepareTest(
    const std::string& defaultProfileName) {
  if (needsCloudPrivacyPrompt()) {
    prompt = Prompt::cloudPrivacy;
    return std::nullopt;
  }
  if (!save(defaultProfileName)) {
    return std::nullopt;
  }
  return services_.load();
}

std::string AssistantSettingsForm::activeCloudSummary() const {
  const auto active = std::find_if(cloudProfiles.begin(), cloudProfiles.end(), [&](const auto& p) {
    return activeCloudProfileId && p.id == *activeCloudProfileId;
  });
  const AICloudProfile* shown = active != cloudProfiles.end() ? &*active
                                : cloudProfiles.empty()       ? nullptr
                                                              : &cloudProfiles.front();
  if (shown != nullptr) {
    return shown->localizedDisplayName() + " · " + shown->model;
  }
  if (!cloudModel.empty()) {
    return cloudModel;
  }
  return L10n::string("settings.not_configured");
}

bool AssistantSettingsForm::hasStoredAPIKey() const {
  // Without the empty check, two empty strings would compare equal and report a key.
  return !apiKey.empty() && apiKey == storedAPIKey_;
}

}  // namespace corvane
