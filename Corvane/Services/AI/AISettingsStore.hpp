// The assistant's configuration in stored form and back. Plain values live in the user defaults
// under "ai." keys, the cloud profiles there too as JSON without their keys, and every API key in
// one key-storage item, the key blob, mapping profile ids to keys. Keys are cached after the
// first good read, so the frequent loads do not touch the key storage again. Older layouts (one
// flat endpoint with one key item, one key item per profile) are upgraded on the fly.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Services/AI/AIKeychain.hpp"
#include "Services/AI/AISettings.hpp"

namespace corvane {

class AISettingsStore {
 public:
  using Keys = std::map<std::string, std::string>;
  using KeyLoader = std::function<Keys(const std::vector<std::string>& profileIDs)>;

  static constexpr std::string_view blobAccount = "cloudAPIKeys.v2";
  static constexpr std::string_view legacyAccount = "cloudAPIKey";
  static constexpr std::string_view legacyAccountPrefix = "cloudAPIKey.";
  static constexpr std::string_view legacyMember = "_legacy";

  // `suite` and `keyStore` must outlive the store.
  AISettingsStore(UserDefaults& suite, KeyStore& keyStore);
  AISettingsStore(const AISettingsStore&) = delete;
  AISettingsStore& operator=(const AISettingsStore&) = delete;

  // The standard user defaults and the desktop's Secret Service.
  [[nodiscard]] static AISettingsStore& shared();
  // "zir.oruziru.rod.ai".
  [[nodiscard]] static std::string keychainService();

  // Never fails: unreadable values fall back to the defaults, unreadable keys to none.
  [[nodiscard]] AISettings load();
  [[nodiscard]] static AISettings load(UserDefaults& defaults, const KeyLoader& loadAPIKeys);
  // False when a key-storage step failed or was refused; the user defaults are then unwritten.
  bool save(const AISettings& settings);
  bool deleteAPIKey(const std::string& profileID, bool removeLegacy);

  // A key read failed with an error other than a missing item since the last good read.
  [[nodiscard]] bool keysReadFailed() const;

 private:
  [[nodiscard]] Keys loadAllAPIKeys(const std::vector<std::string>& profileIDs);
  [[nodiscard]] bool saveAllAPIKeys(const Keys& keys);
  [[nodiscard]] bool persistKeysBlob(const Keys& keys);
  void cacheKeys(Keys keys, bool persisted, std::optional<bool> readFailed);
  void writeDefaults(const AISettings& settings, const std::string& effectiveBaseURL,
                     const std::string& effectiveModel);

  UserDefaults& suite_;
  KeyStore& keyStore_;
  AIKeychain keychain_;
  mutable std::mutex keysLock_;
  std::optional<Keys> keysMemory_;
  bool keysMemoryPersisted_ = false;
  bool keysReadFailed_ = false;
};

}  // namespace corvane
