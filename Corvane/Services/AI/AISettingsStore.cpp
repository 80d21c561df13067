/*
 * Loads and saves the assistant's settings across two places: plain values and the profile list go
 * to the user defaults, API keys to the key store through the caching keychain. The keys form one
 * JSON object, the blob; separate per-profile items are read when no usable blob exists and are
 * then merged into it. loadAllAPIKeys also records whether a read failed, and save and
 * deleteAPIKey consult that flag before they write, so that unread keys are not overwritten. The
 * cached keys and their flags are shared state under keysLock_.
 */
#include "Services/AI/AISettingsStore.hpp"

#include <algorithm>
#include <array>
#include <set>

#include <nlohmann/json.hpp>

#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

#include "Services/AI/AIEndpointPolicy.hpp"

namespace corvane {
namespace {

// These names are the stored format: changing one cuts off the values already saved under it.
constexpr std::string_view enabledKey = "ai.enabled";
constexpr std::string_view modeKey = "ai.mode";
constexpr std::string_view baseURLKey = "ai.baseURL";
constexpr std::string_view cloudModelKey = "ai.cloudModel";
constexpr std::string_view localEndpointKey = "ai.localEndpoint";
constexpr std::string_view localModelKey = "ai.localModel";
constexpr std::string_view intensityKey = "ai.defaultIntensity";
constexpr std::string_view keepRecentTurnsKey = "ai.keepRecentTurns";
constexpr std::string_view historyCharBudgetKey = "ai.historyCharBudget";
constexpr std::string_view activeProfileKey = "ai.activeCloudProfileId";
constexpr std::string_view acknowledgedKey = "ai.cloudPrivacyAcknowledged";
constexpr std::string_view profilesKey = "ai.cloudProfiles";

// Accepts a stored number as well, non-zero meaning true. An absent value reads as false, so a
// setting that defaults to true needs a presence check first.
bool booleanReading(const UserDefaults& defaults, std::string_view key) {
  if (const auto flag = defaults.boolean(key)) {
    return *flag;
  }
  const auto number = defaults.integer(key);
  return number && *number != 0;
}

// An empty text counts as missing, which lets the caller keep its default.
std::optional<std::string> nonEmptyText(const UserDefaults& defaults, std::string_view key) {
  const auto text = defaults.string(key);
  return text && !text->empty() ? std::optional(*text) : std::nullopt;
}

// The stored profile list; nothing when it is not data or not a JSON array of profiles.
std::optional<std::vector<AICloudProfile>> storedProfiles(const UserDefaults& defaults) {
  const auto data = defaults.data(profilesKey);
  if (!data) {
    return std::nullopt;
  }
  // With exceptions turned off, malformed JSON comes back as a discarded value, tested next.
  const nlohmann::json array = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
  if (array.is_discarded() || !array.is_array()) {
    return std::nullopt;
  }
  std::vector<AICloudProfile> profiles;
  for (const nlohmann::json& element : array) {
    std::optional<AICloudProfile> profile = AICloudProfile::decoded(element);
    // One undecodable element rejects the whole list, so callers do not work with a partial one.
    if (!profile) {
      return std::nullopt;
    }
    profiles.push_back(std::move(*profile));
  }
  return profiles;
}

AICloudProfile freshDefaultProfile(std::string baseURL, std::string model, std::string key) {
  return {.id = UUID().uuidString(),
          .name = "Default",
          .baseURL = std::move(baseURL),
          .model = std::move(model),
          .apiKey = std::move(key)};
}

// An address that cannot be normalised is kept as typed, so the user's text is not lost on saving.
std::string normalizedOrGiven(const std::string& address) {
  return AIEndpointPolicy::normalizedBaseURLString(address).value_or(address);
}

// Accepts the blob as a whole or not at all; without a result, loadAllAPIKeys turns to the
// separate items.
std::optional<AISettingsStore::Keys> decodedBlob(const std::string& text) {
  const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
  if (object.is_discarded() || !object.is_object()) {
    return std::nullopt;
  }
  AISettingsStore::Keys keys;
  for (const auto& [id, key] : object.items()) {
    if (!key.is_string()) {
      return std::nullopt;
    }
    keys.emplace(id, key.get<std::string>());
  }
  return keys;
}

// A missing item is a normal answer from the key store; other statuses count as failed reads.
bool isMissingOrPresent(KeyStore::Status status) {
  return status == KeyStore::success || status == KeyStore::itemNotFound;
}

}  // namespace

AISettingsStore::AISettingsStore(UserDefaults& suite, KeyStore& keyStore)
    : suite_(suite), keyStore_(keyStore), keychain_(keyStore) {}

AISettingsStore& AISettingsStore::shared() {
  static AISettingsStore store(UserDefaults::standard(), SecretServiceKeyStore::shared());
  return store;
}

std::string AISettingsStore::keychainService() {
  return std::string(PlatformContext::bundleIdentifier) + ".ai";
}

bool AISettingsStore::keysReadFailed() const {
  std::lock_guard guard(keysLock_);
  return keysReadFailed_;
}

AISettings AISettingsStore::load() {
  return load(suite_, [this](const std::vector<std::string>& ids) { return loadAllAPIKeys(ids); });
}

AISettings AISettingsStore::load(UserDefaults& defaults, const KeyLoader& loadAPIKeys) {
  // Starts from the defaults, so an absent or unusable stored value leaves the default standing.
  AISettings settings = AISettings::defaults();
  // The two legacy values feed the fresh profile that is built when no usable profile list is
  // stored.
  std::string legacyBaseURL = settings.baseURL;
  std::string legacyModel = settings.cloudModel;
  // The presence check matters: booleanReading gives false for an absent value and would switch
  // off a default of true.
  if (defaults.object(enabledKey)) {
    settings.enabled = booleanReading(defaults, enabledKey);
  }
  if (const auto mode = defaults.string(modeKey)) {
    settings.mode = fromRaw<AISettings::Mode>(*mode).value_or(settings.mode);
  }
  if (const auto base = nonEmptyText(defaults, baseURLKey)) {
    settings.baseURL = legacyBaseURL = *base;
  }
  if (const auto model = nonEmptyText(defaults, cloudModelKey)) {
    settings.cloudModel = legacyModel = *model;
  }
  settings.localEndpoint =
      nonEmptyText(defaults, localEndpointKey).value_or(settings.localEndpoint);
  settings.localModel = nonEmptyText(defaults, localModelKey).value_or(settings.localModel);
  if (const auto intensity = defaults.string(intensityKey)) {
    settings.defaultIntensity =
        fromRaw<AIIntensity>(*intensity).value_or(settings.defaultIntensity);
  }
  for (auto [key, field] : {std::pair{keepRecentTurnsKey, &settings.keepRecentTurns},
                            std::pair{historyCharBudgetKey, &settings.historyCharBudget}}) {
    // Zero, negative and absent values are ignored, which leaves 12 messages and 12000 characters
    // as the limits.
    if (const std::int64_t stored = defaults.integer(key).valueOr(0); stored > 0) {
      *field = stored;
    }
  }

  std::vector<AICloudProfile> profiles;
  std::optional<std::string> selected;
  // Three cases follow: a usable list, a stored value that is unreadable or empty, and no stored
  // value at all.
  const std::optional<std::vector<AICloudProfile>> stored =
      defaults.object(profilesKey) ? storedProfiles(defaults) : std::nullopt;
  if (stored && !stored->empty()) {
    profiles = *stored;
    std::vector<std::string> ids;
    for (const AICloudProfile& profile : profiles) {
      ids.push_back(profile.id);
    }
    const Keys keys = loadAPIKeys(ids);
    for (AICloudProfile& profile : profiles) {
      const auto key = keys.find(profile.id);
      profile.apiKey = key == keys.end() ? "" : key->second;
      // Brings the stored Chinese default name to the English one; localizedDisplayName shows both
      // the same way.
      if (profile.name == "默认") {
        profile.name = "Default";
      }
    }
    if (const auto id = defaults.string(activeProfileKey)) {
      selected = *id;
    }
  } else if (defaults.object(profilesKey)) {
    // The stored list is unusable, so a fresh profile without a key takes its place and the key
    // loader is not called.
    profiles = {freshDefaultProfile(legacyBaseURL, legacyModel, "")};
    selected = profiles[0].id;
  } else {
    // With no profile list there are no ids to ask for; the key wanted here is the legacy member,
    // which goes to the fresh profile.
    const Keys keys = loadAPIKeys({});
    const auto legacy = keys.find(std::string(legacyMember));
    profiles = {freshDefaultProfile(legacyBaseURL, legacyModel,
                                    legacy == keys.end() ? "" : legacy->second)};
    selected = profiles[0].id;
  }
  // Makes the selection name an existing profile. Each branch above leaves at least one profile,
  // so index 0 is valid.
  if (!selected ||
      std::none_of(profiles.begin(), profiles.end(),
                   [&](const AICloudProfile& profile) { return profile.id == *selected; })) {
    selected = profiles[0].id;
  }
  settings.cloudProfiles = std::move(profiles);
  settings.activeCloudProfileId = selected;
  // Runs after the profiles and the selection are set, and replaces the address and model read
  // earlier with those of the selected profile.
  settings.applyActiveCloudProfile();

  static constexpr std::array cloudUseKeys = {enabledKey, profilesKey, activeProfileKey, baseURLKey,
                                              cloudModelKey};
  // A stored mode of "cloud" alone is not enough: one of the listed values must be stored too.
  const bool earlierCloudUser =
      defaults.string(modeKey).valueOr("") == "cloud" &&
      std::any_of(cloudUseKeys.begin(), cloudUseKeys.end(),
                  [&](std::string_view key) { return defaults.object(key).has_value(); });
  const auto hasKey = [](const std::string& key) {
    return !Text::trimmingWhitespaceAndNewlines(key).empty();
  };
  const bool keyPresent =
      hasKey(settings.apiKey) ||
      std::any_of(settings.cloudProfiles.begin(), settings.cloudProfiles.end(),
                  [&](const AICloudProfile& profile) { return hasKey(profile.apiKey); });
  // Loading writes here, but only while no acknowledgement is stored; a stored false therefore
  // stays false even when keys are present.
  if (!defaults.object(acknowledgedKey) && (earlierCloudUser || keyPresent)) {
    (void)defaults.set(acknowledgedKey, true);
  }
  settings.cloudPrivacyAcknowledged = booleanReading(defaults, acknowledgedKey);
  return settings;
}

// Keys are written before the defaults. When a key write or removal fails, the stored profile list
// still names the removed profiles, so a repeated save finds them again and retries their removal.
bool AISettingsStore::save(const AISettings& given) {
  keyStore_.retry();
  AISettings settings = given;
  settings.baseURL = normalizedOrGiven(settings.baseURL);
  settings.localEndpoint = normalizedOrGiven(settings.localEndpoint);
  for (AICloudProfile& profile : settings.cloudProfiles) {
    profile.baseURL = normalizedOrGiven(profile.baseURL);
  }

  // Collects the ids that the stored list has and the given settings lack; their keys have to go
  // as well.
  std::set<std::string> removed;
  for (const AICloudProfile& old : storedProfiles(suite_).value_or(std::vector<AICloudProfile>{})) {
    if (std::none_of(settings.cloudProfiles.begin(), settings.cloudProfiles.end(),
                     [&](const AICloudProfile& profile) { return profile.id == old.id; })) {
      removed.insert(old.id);
    }
  }
  const auto storedSelection = suite_.string(activeProfileKey);
  // The legacy member mirrors the selected profile's key, so removing that profile must clear the
  // mirror too, or the key would live on there.
  const bool selectedRemoved = storedSelection && removed.contains(*storedSelection);

  const auto active = std::find_if(settings.cloudProfiles.begin(), settings.cloudProfiles.end(),
                                   [&](const AICloudProfile& profile) {
                                     return settings.activeCloudProfileId &&
                                            profile.id == *settings.activeCloudProfileId;
                                   });
  // The top-level fields win over the selected profile's own, so edits made in them reach the
  // list. If the selection matches nothing, the first profile is selected and keeps its own
  // values.
  if (active != settings.cloudProfiles.end()) {
    active->baseURL = settings.baseURL;
    active->model = settings.cloudModel;
    active->apiKey = settings.apiKey;
  } else if (!settings.cloudProfiles.empty()) {
    settings.activeCloudProfileId = settings.cloudProfiles.front().id;
  }
  // This copy has the selected profile's values in its top-level fields; they are what is stored
  // as the single address, model and legacy key.
  AISettings effective = settings;
  effective.applyActiveCloudProfile();

  std::vector<std::string> ids;
  for (const AICloudProfile& profile : settings.cloudProfiles) {
    ids.push_back(profile.id);
  }
  // Starts from the stored keys, so entries the given settings do not mention survive the rewrite.
  const Keys read = loadAllAPIKeys(ids);
  Keys keys = read;
  const bool readFailed = keysReadFailed();
  if (!removed.empty()) {
    // A removal cannot be carried out on an incomplete set of keys, so nothing is written.
    if (readFailed) {
      return false;
    }
    for (const std::string& id : removed) {
      keys.erase(id);
    }
    if (selectedRemoved) {
      keys.erase(std::string(legacyMember));
    }
  }
  for (const AICloudProfile& profile : settings.cloudProfiles) {
    // An empty key leaves the stored one alone: clearing the field does not delete it,
    // deleteAPIKey or removing the profile does.
    if (!profile.apiKey.empty()) {
      keys[profile.id] = profile.apiKey;
    }
  }
  if (!effective.apiKey.empty()) {
    keys[std::string(legacyMember)] = effective.apiKey;
    if (settings.activeCloudProfileId) {
      keys[*settings.activeCloudProfileId] = effective.apiKey;
    }
  }

  if (readFailed) {
    // Some stored key could not be read: writing the blob now would replace it with the smaller
    // set read so far, so no key item is written. Refuse when that drops a key the user gave; the
    // legacy member only mirrors the selected key, so it alone decides nothing.
    const auto profileKeys = [](Keys all) {
      all.erase(std::string(legacyMember));
      return all;
    };
    // If nothing but the legacy member differs, no key given by the user would be lost, and the
    // plain settings can still be saved.
    if (profileKeys(keys) != profileKeys(read)) {
      return false;
    }
    writeDefaults(settings, effective.baseURL, effective.cloudModel);
    return true;
  }

  const std::string service = keychainService();
  // When the last key goes with a removed profile, the blob is deleted outright, because
  // saveAllAPIKeys returns for an empty set without touching the store.
  if (!removed.empty() && keys.empty()) {
    if (!keychain_.remove(service, blobAccount)) {
      return false;
    }
    cacheKeys({}, false, false);
  } else if (!saveAllAPIKeys(keys)) {
    return false;
  }
  // The separate items go too; otherwise loadAllAPIKeys could bring a removed key back once there
  // is no blob.
  for (const std::string& id : removed) {
    if (!keychain_.remove(service, std::string(legacyAccountPrefix) + id)) {
      return false;
    }
  }
  if (selectedRemoved && !keychain_.remove(service, legacyAccount)) {
    return false;
  }
  writeDefaults(settings, effective.baseURL, effective.cloudModel);
  return true;
}

void AISettingsStore::writeDefaults(const AISettings& settings, const std::string& effectiveBaseURL,
                                    const std::string& effectiveModel) {
  (void)suite_.set(enabledKey, settings.enabled);
  (void)suite_.set(modeKey, rawValue(settings.mode));
  (void)suite_.set(baseURLKey, effectiveBaseURL);
  (void)suite_.set(cloudModelKey, effectiveModel);
  (void)suite_.set(localEndpointKey, settings.localEndpoint);
  (void)suite_.set(localModelKey, settings.localModel);
  (void)suite_.set(intensityKey, rawValue(settings.defaultIntensity));
  (void)suite_.set(keepRecentTurnsKey, settings.keepRecentTurns);
  (void)suite_.set(historyCharBudgetKey, settings.historyCharBudget);
  // Removing the value when nothing is selected keeps an earlier id from being read back as the
  // selection.
  if (settings.activeCloudProfileId) {
    (void)suite_.set(activeProfileKey, *settings.activeCloudProfileId);
  } else {
    (void)suite_.remove(activeProfileKey);
  }
  (void)suite_.set(acknowledgedKey, settings.cloudPrivacyAcknowledged);
  nlohmann::json profiles = nlohmann::json::array();
  for (const AICloudProfile& profile : settings.cloudProfiles) {
    profiles.push_back(profile.encoded());
  }
  try {
    const std::string encoded =
        profiles.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    (void)suite_.set(profilesKey, PropertyValue::Data(encoded.begin(), encoded.end()));
  } catch (const nlohmann::json::exception&) {
    // A profile text that is not UTF-8 cannot be encoded; the stored list stays as it was.
  }
}

bool AISettingsStore::deleteAPIKey(const std::string& profileID, bool removeLegacy) {
  keyStore_.retry();
  Keys keys = loadAllAPIKeys({profileID});
  // Rewriting the blob from an incomplete read would drop the unread keys, so the deletion is
  // refused.
  if (keysReadFailed()) {
    return false;
  }
  keys.erase(profileID);
  if (removeLegacy) {
    keys.erase(std::string(legacyMember));
  }
  const std::string service = keychainService();
  // With no key left the blob is removed; otherwise it is rewritten without the deleted entries.
  if (keys.empty() ? !keychain_.remove(service, blobAccount) : !persistKeysBlob(keys)) {
    return false;
  }
  // Both removals are tried before either result is judged, so a failure of the first does not
  // prevent the second.
  const bool removedItem = keychain_.remove(service, std::string(legacyAccountPrefix) + profileID);
  const bool removedLegacy = !removeLegacy || keychain_.remove(service, legacyAccount);
  if (!removedItem || !removedLegacy) {
    return false;
  }
  // The memory copy changes only after the store has accepted the deletion.
  cacheKeys(std::move(keys), true, std::nullopt);
  return true;
}

AISettingsStore::Keys AISettingsStore::loadAllAPIKeys(const std::vector<std::string>& profileIDs) {
  {
    std::lock_guard guard(keysLock_);
    // Memory answers only after a read without failures. A non-empty set must also have been
    // written to the store; one that was not is read again, which gives its write another chance.
    if (keysMemory_ && !keysReadFailed_ && (keysMemoryPersisted_ || keysMemory_->empty())) {
      return *keysMemory_;
    }
  }
  const std::string service = keychainService();
  const KeyStore::ReadResult blob = keychain_.read(service, blobAccount);
  if (blob.value) {
    // A decodable blob settles the matter: the separate items are not read and an earlier failure
    // flag is cleared.
    if (std::optional<Keys> keys = decodedBlob(*blob.value)) {
      cacheKeys(*keys, true, false);
      return *keys;
    }
  }
  // A blob that exists but could not be read must not be replaced by what the migration finds.
  bool failed = !isMissingOrPresent(blob.status);
  Keys result;
  for (const std::string& id : profileIDs) {
    const KeyStore::ReadResult item =
        keychain_.read(service, std::string(legacyAccountPrefix) + id);
    failed = failed || !isMissingOrPresent(item.status);
    // An empty item counts as no key, so the result holds no empty entries.
    if (item.value && !item.value->empty()) {
      result[id] = *item.value;
    }
  }
  const KeyStore::ReadResult legacy = keychain_.read(service, legacyAccount);
  failed = failed || !isMissingOrPresent(legacy.status);
  if (legacy.value && !legacy.value->empty()) {
    result[std::string(legacyMember)] = *legacy.value;
  }
  {
    std::lock_guard guard(keysLock_);
    keysReadFailed_ = failed;
  }
  // After a failed read the partial result is returned but neither cached nor written, so the next
  // call asks again.
  if (!failed) {
    if (result.empty()) {
      // An empty set is cached as not persisted; the check at the top accepts it all the same and
      // spares further store reads.
      cacheKeys(result, false, std::nullopt);
    } else {
      // Merges the separate items into the blob and notes whether that write succeeded.
      cacheKeys(result, persistKeysBlob(result), std::nullopt);
    }
  }
  return result;
}

bool AISettingsStore::saveAllAPIKeys(const Keys& keys) {
  if (keys.empty()) {
    cacheKeys({}, false, false);
    return true;
  }
  {
    std::lock_guard guard(keysLock_);
    // Equal keys that are already in the store need no second write; an absent memory copy does
    // not compare equal.
    if (keysMemory_ == keys && keysMemoryPersisted_) {
      return true;
    }
  }
  if (!persistKeysBlob(keys)) {
    return false;
  }
  cacheKeys(keys, true, std::nullopt);
  return true;
}

bool AISettingsStore::persistKeysBlob(const Keys& keys) {
  // The JSON object keeps its members sorted, so equal keys give equal text and the keychain can
  // recognise an unchanged blob.
  const nlohmann::json object(keys);
  std::string text;
  try {
    // Strict handling throws on text that is not UTF-8, and the failure is reported before the
    // store is touched.
    text = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return keychain_.set(text, keychainService(), blobAccount);
}

// Replaces the keys and their flags under one lock, so readers do not see a mixed state. Without a
// value for readFailed the earlier flag stays. It locks by itself, and the callers here leave
// their own guarded blocks first.
void AISettingsStore::cacheKeys(Keys keys, bool persisted, std::optional<bool> readFailed) {
  std::lock_guard guard(keysLock_);
  keysMemory_ = std::move(keys);
  keysMemoryPersisted_ = persisted;
  if (readFailed) {
    keysReadFailed_ = *readFailed;
  }
}

}  // namespace corvane
