/*
 * Checks how AISettingsStore divides settings between two places: ordinary values in UserDefaults
 * and API keys in a key store, where one JSON item, cloudAPIKeys.v2, maps profile ids to keys.
 * Loading also migrates older layouts, and saving refuses to touch keys when an earlier read of
 * them failed. The tests seed both places directly, run load, save or deleteAPIKey, and then look
 * at the raw contents. Counting key store operations shows when the cache was used. The last test
 * covers AIKeychain, the caching layer, by itself.
 */
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AIKeychain.hpp"
#include "Services/AI/AISettingsStore.hpp"

namespace corvane {
namespace {

// Has to equal the service name the store uses; otherwise seeded keys would not be found and
// blob() would look in the wrong place.
const std::string service = "zir.oruziru.rod.ai";

class AISettingsStoreTests : public ::testing::Test {
 protected:
  // The order of these members matters: defaults needs root and notifications, and store holds on
  // to defaults and keys, so each is built after what it uses and destroyed before it.
  testing::TemporaryDirectory root;
  NotificationCenter notifications;
  UserDefaults defaults{root / "defaults.json", notifications};
  InMemoryKeyStore keys;
  AISettingsStore store{defaults, keys};

  // The list is stored as raw JSON bytes. A plain string under the same key counts as corrupt,
  // which a test below relies on.
  void storeProfiles(const nlohmann::json& profiles) {
    const std::string text = profiles.dump();
    ASSERT_TRUE(defaults.set("ai.cloudProfiles", PropertyValue::Data(text.begin(), text.end())));
  }
  void storeKey(const std::string& account, const std::string& value) {
    ASSERT_EQ(keys.write(service, account, value), KeyStore::success);
  }
  // nullopt means that the item does not exist, which the deletion tests must tell apart from an
  // empty JSON object.
  std::optional<nlohmann::json> blob() const {
    const auto text = keys.stored(service, "cloudAPIKeys.v2");
    return text ? std::optional(nlohmann::json::parse(*text)) : std::nullopt;
  }
  // Reads the file on disk rather than asking defaults, so a key that leaked under some unexpected
  // name would be found as well.
  std::string defaultsFile() const {
    std::ifstream file(defaults.filePath());
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  static AICloudProfile profile(std::string id, std::string key = "") {
    return {.id = id,
            .name = "P" + id,
            .baseURL = "https://" + id + ".example/v1",
            .model = "m",
            .apiKey = std::move(key)};
  }
};

TEST_F(AISettingsStoreTests, AFirstStartGivesTheDefaultsWithAFreshProfileEachTime) {
  const AISettings first = store.load();
  ASSERT_EQ(first.cloudProfiles.size(), 1U);
  EXPECT_EQ(first.cloudProfiles[0].name, "Default");
  EXPECT_EQ(first.activeCloudProfileId, first.cloudProfiles[0].id);
  EXPECT_EQ(first.apiKey, "");
  EXPECT_EQ(first.mode, AISettings::Mode::cloud);
  EXPECT_FALSE(first.cloudPrivacyAcknowledged);
  // Loading does not save the made-up profile, so the next load makes another with a new id. The
  // id becomes lasting once the settings are saved.
  EXPECT_NE(store.load().cloudProfiles[0].id, first.cloudProfiles[0].id);
  EXPECT_FALSE(defaults.object("ai.cloudPrivacyAcknowledged").has_value());
  EXPECT_FALSE(blob().has_value());
}

TEST_F(AISettingsStoreTests, TheOldestLayoutMigratesIntoTheBlob) {
  ASSERT_TRUE(defaults.set("ai.baseURL", "https://old.example/v1"));
  ASSERT_TRUE(defaults.set("ai.cloudModel", "old-model"));
  storeKey("cloudAPIKey", "sk-old");
  const AISettings loaded = store.load();
  ASSERT_EQ(loaded.cloudProfiles.size(), 1U);
  EXPECT_EQ(loaded.cloudProfiles[0].baseURL, "https://old.example/v1");
  EXPECT_EQ(loaded.cloudProfiles[0].model, "old-model");
  EXPECT_EQ(loaded.cloudProfiles[0].apiKey, "sk-old");
  EXPECT_EQ(loaded.apiKey, "sk-old");
  // The old single key is filed under _legacy, not under the profile's id: that id was made up by
  // this load and is not stored.
  EXPECT_EQ(blob(), nlohmann::json({{"_legacy", "sk-old"}}));
  EXPECT_TRUE(loaded.cloudPrivacyAcknowledged) << "a key is present";

  // Taken after the migrating load, so the comparison covers the second load alone.
  const int operations = keys.operationCount();
  (void)store.load();
  EXPECT_EQ(keys.operationCount(), operations) << "later loads come from the cache";
}

TEST_F(AISettingsStoreTests, StoredValuesAreTakenOnlyWhenUsable) {
  ASSERT_TRUE(defaults.set("ai.baseURL", "https://legacy.example/v1"));
  // A string where bytes are expected makes the list unreadable. Loading then builds one profile
  // from the older ai.baseURL instead of failing.
  ASSERT_TRUE(defaults.set("ai.cloudProfiles", "not data"));
  // Raw values are case-sensitive, so "Cloud" is not recognised and the default mode applies.
  ASSERT_TRUE(defaults.set("ai.mode", "Cloud"));
  ASSERT_TRUE(defaults.set("ai.defaultIntensity", "deep"));
  ASSERT_TRUE(defaults.set("ai.localModel", ""));
  // Zero and negative counts are both unusable and give the default of 12.
  for (const std::int64_t turns : {0, -3}) {
    ASSERT_TRUE(defaults.set("ai.keepRecentTurns", turns));
    const AISettings loaded = store.load();
    EXPECT_EQ(loaded.keepRecentTurns, 12) << turns;
    EXPECT_EQ(loaded.mode, AISettings::Mode::cloud);
    EXPECT_EQ(loaded.defaultIntensity, AIIntensity::deep);
    ASSERT_EQ(loaded.cloudProfiles.size(), 1U);
    EXPECT_EQ(loaded.cloudProfiles[0].baseURL, "https://legacy.example/v1");
    EXPECT_EQ(loaded.apiKey, "");
  }
  EXPECT_EQ(keys.operationCount(), 0) << "a corrupt list reads no key";
}

TEST_F(AISettingsStoreTests, StoredProfilesGetTheirKeysAndASelection) {
  // The stored Chinese default name comes back as "Default", while the name "Work" is the user's
  // own.
  storeProfiles({{{"id", "A"}, {"name", "默认"}, {"baseURL", "https://a/v1"}, {"model", "m"}},
                 {{"id", "B"}, {"name", "Work"}, {"baseURL", "https://b/v1"}, {"model", "n"}}});
  // The id matches no stored profile, so load selects the first one and returns its id.
  // AISettings::applyActiveCloudProfile, by contrast, leaves an unmatched id in place.
  ASSERT_TRUE(defaults.set("ai.activeCloudProfileId", "gone"));
  storeKey("cloudAPIKeys.v2", R"({"A":"kA","B":"kB"})");
  const AISettings loaded = store.load();
  ASSERT_EQ(loaded.cloudProfiles.size(), 2U);
  EXPECT_EQ(loaded.cloudProfiles[0].name, "Default");
  EXPECT_EQ(loaded.cloudProfiles[1].apiKey, "kB");
  EXPECT_EQ(loaded.activeCloudProfileId, "A");
  EXPECT_EQ(loaded.apiKey, "kA");
}

TEST_F(AISettingsStoreTests, TheAcknowledgementMigration) {
  struct Case {
    const char* name;
    std::map<std::string, PropertyValue> stored;
    bool acknowledged;
  };
  // Cloud mode counts as earlier consent only with a sign of real use, here a stored base URL. A
  // URL in local mode is not enough, and a stored answer of false is never overruled.
  const Case cases[] = {
      {"an earlier cloud user", {{"ai.mode", "cloud"}, {"ai.baseURL", "https://x/v1"}}, true},
      {"cloud mode alone", {{"ai.mode", "cloud"}}, false},
      {"a local user without a key",
       {{"ai.mode", "localOnly"}, {"ai.baseURL", "https://x"}},
       false},
      {"already answered",
       {{"ai.mode", "cloud"}, {"ai.enabled", true}, {"ai.cloudPrivacyAcknowledged", false}},
       false},
  };
  for (const Case& entry : cases) {
    // A new folder and new stores for each row, because a migrating load writes the flag and would
    // turn the next row into an already answered one.
    testing::TemporaryDirectory folder;
    UserDefaults suite(folder / "defaults.json", notifications);
    for (const auto& [key, value] : entry.stored) {
      ASSERT_TRUE(suite.set(key, value));
    }
    InMemoryKeyStore empty;
    AISettingsStore fresh(suite, empty);
    EXPECT_EQ(fresh.load().cloudPrivacyAcknowledged, entry.acknowledged) << entry.name;
    // The flag is present afterwards if it was there before or was migrated to true. An outcome of
    // false is not stored, so a later load can still decide.
    EXPECT_EQ(suite.object("ai.cloudPrivacyAcknowledged").has_value(),
              entry.acknowledged || entry.stored.contains("ai.cloudPrivacyAcknowledged"))
        << entry.name << ": only a migration writes";
  }
}

TEST_F(AISettingsStoreTests, SavingWritesKeysOnlyToTheKeyStore) {
  AISettings settings = store.load();
  settings.cloudProfiles = {profile("A", "sk-a"), profile("B")};
  // Without a selected id the working copies belong to no profile. Saving therefore ignores
  // sk-selected, selects A and uses A's own key, which is also written as _legacy.
  settings.activeCloudProfileId.reset();
  settings.apiKey = "sk-selected";
  settings.baseURL = " https://a.example/v1/ ";
  ASSERT_TRUE(store.save(settings));
  EXPECT_EQ(defaults.string("ai.activeCloudProfileId").valueOr(""), "A");
  EXPECT_EQ(blob(), nlohmann::json({{"A", "sk-a"}, {"_legacy", "sk-a"}}))
      << "without a selection the first profile is selected as it is, its key effective";
  // The keys in this test share the prefix sk-, so one search finds any of them.
  EXPECT_EQ(defaultsFile().find("sk-"), std::string::npos);

  AISettings reloaded = store.load();
  // Now A is selected, so the edited working copies are written into it: the key replaces sk-a,
  // and the URL loses its blanks and its final slash.
  reloaded.apiKey = "sk-new";
  reloaded.baseURL = " https://a.example/v1/ ";
  ASSERT_TRUE(store.save(reloaded));
  EXPECT_EQ(blob(), nlohmann::json({{"A", "sk-new"}, {"_legacy", "sk-new"}}));
  EXPECT_EQ(defaults.string("ai.baseURL").valueOr(""), "https://a.example/v1");
  EXPECT_EQ(defaultsFile().find("sk-"), std::string::npos);

  const int operations = keys.operationCount();
  ASSERT_TRUE(store.save(store.load()));
  EXPECT_EQ(keys.operationCount(), operations) << "an unchanged key set is not written again";

  AISettings keyless = store.load();
  keyless.cloudProfiles[1].apiKey = "";
  ASSERT_TRUE(store.save(keyless));
  EXPECT_EQ(blob()->value("A", ""), "sk-new") << "an empty key keeps the stored one";
}

TEST_F(AISettingsStoreTests, RemovingEveryKeyedProfileDeletesTheBlob) {
  AISettings settings = store.load();
  settings.cloudProfiles = {profile("A", "sk-a"), profile("B")};
  settings.activeCloudProfileId = "B";
  ASSERT_TRUE(store.save(settings));
  // Planted as a leftover of the older layout with one item per profile, to show that removing a
  // profile clears that item too.
  storeKey("cloudAPIKey.A", "old-a");
  ASSERT_TRUE(blob().has_value());

  // Leaving a profile out of the saved list is what removes its key. B has none, so no key is left
  // and the item is deleted instead of being kept as an empty object.
  AISettings removed = store.load();
  removed.cloudProfiles = {profile("B")};
  removed.apiKey = "";
  ASSERT_TRUE(store.save(removed));
  EXPECT_FALSE(blob().has_value());
  EXPECT_FALSE(keys.stored(service, "cloudAPIKey.A").has_value());
}

TEST_F(AISettingsStoreTests, AnUnreadableKeyIsNeverOverwrittenByAPartialSet) {
  storeProfiles({{{"id", "A"}, {"name", "A"}, {"baseURL", "https://a/v1"}, {"model", "m"}}});
  ASSERT_TRUE(defaults.set("ai.activeCloudProfileId", "A"));
  storeKey("cloudAPIKey.A", "kA");
  storeKey("cloudAPIKey", "sk-legacy");
  // Just the old single key is unreadable. A's key still loads, but the set as a whole is
  // incomplete and keysReadFailed reports that.
  keys.failAccount("cloudAPIKey", KeyStore::operationFailed);

  AISettings loaded = store.load();
  EXPECT_EQ(loaded.apiKey, "kA");
  EXPECT_TRUE(store.keysReadFailed());

  // Adding a key means writing the whole item, which would record a set without the unreadable
  // key. The save is refused before any ordinary setting is written.
  AISettings addsKey = loaded;
  addsKey.cloudProfiles.push_back(profile("B", "kB"));
  EXPECT_FALSE(store.save(addsKey));
  EXPECT_FALSE(blob().has_value());
  EXPECT_FALSE(defaults.object("ai.mode").has_value()) << "nothing written";

  // Removing profiles or deleting a key would rewrite the incomplete set as well, so both are
  // refused.
  AISettings removes = loaded;
  removes.cloudProfiles.clear();
  EXPECT_FALSE(store.save(removes));
  EXPECT_FALSE(store.deleteAPIKey("A", false));

  // A change that leaves the keys alone is still saved, so a key store failure does not block the
  // other settings.
  AISettings otherSettings = loaded;
  otherSettings.mode = AISettings::Mode::localFirst;
  EXPECT_TRUE(store.save(otherSettings));
  EXPECT_EQ(defaults.string("ai.mode").valueOr(""), "localFirst");
  EXPECT_FALSE(blob().has_value()) << "the partial key set is not stored";

  // Setting the account back to success lifts the failure. The failed read was not cached, so this
  // load asks again and completes the migration with both keys.
  keys.failAccount("cloudAPIKey", KeyStore::success);
  const AISettings recovered = store.load();
  EXPECT_FALSE(store.keysReadFailed());
  EXPECT_EQ(recovered.apiKey, "kA");
  EXPECT_EQ(blob(), nlohmann::json({{"A", "kA"}, {"_legacy", "sk-legacy"}}))
      << "both keys return once reads work";
}

TEST_F(AISettingsStoreTests, AnUnreadableBlobCountsAsAFailedRead) {
  storeProfiles({{{"id", "A"}, {"name", "A"}, {"baseURL", "https://a/v1"}, {"model", "m"}}});
  storeKey("cloudAPIKeys.v2", R"({"A":"kA"})");
  keys.failAccount("cloudAPIKeys.v2", KeyStore::serviceUnavailable);
  AISettings loaded = store.load();
  EXPECT_EQ(loaded.apiKey, "");
  EXPECT_TRUE(store.keysReadFailed());
  // The user sees an empty key and types a new one. Saving it would replace the item and lose
  // whatever it holds, so the save must fail.
  loaded.apiKey = "typed-again";
  EXPECT_FALSE(store.save(loaded));
  // stored() looks past the simulated failure, which is how the untouched contents can be checked.
  EXPECT_EQ(keys.stored(service, "cloudAPIKeys.v2"), R"({"A":"kA"})");
}

TEST_F(AISettingsStoreTests, DeletingAKeyKeepsTheOthers) {
  AISettings settings = store.load();
  settings.cloudProfiles = {profile("A", "sk-a"), profile("B", "sk-b")};
  settings.activeCloudProfileId = "A";
  settings.apiKey = "sk-a";
  ASSERT_TRUE(store.save(settings));
  storeKey("cloudAPIKey", "old");
  // With true the deletion also takes the _legacy entry and the old cloudAPIKey item; otherwise a
  // later load could bring the deleted key back from there.
  ASSERT_TRUE(store.deleteAPIKey("A", true));
  EXPECT_EQ(blob(), nlohmann::json({{"B", "sk-b"}}));
  EXPECT_FALSE(keys.stored(service, "cloudAPIKey").has_value());
  // This was the last key, so the item itself goes.
  ASSERT_TRUE(store.deleteAPIKey("B", false));
  EXPECT_FALSE(blob().has_value());
}

TEST(AIKeychainTests, AnUnchangedValueIsWrittenOnce) {
  InMemoryKeyStore keys;
  AIKeychain keychain(keys);
  EXPECT_TRUE(keychain.set("v", "s", "a"));
  // The cached value equals the new one, so the key store is not called and the count stays at 1.
  EXPECT_TRUE(keychain.set("v", "s", "a"));
  EXPECT_EQ(keys.operationCount(), 1);
  EXPECT_EQ(keychain.read("s", "a").value, "v");
  EXPECT_EQ(keys.operationCount(), 1) << "served from the cache";
  keys.failAccount("b", KeyStore::operationFailed);
  // A failed write must not enter the cache: the read that follows reports the failure instead of
  // returning "v".
  EXPECT_FALSE(keychain.set("v", "s", "b"));
  EXPECT_EQ(keychain.read("s", "b").status, KeyStore::operationFailed);
  EXPECT_TRUE(keychain.remove("s", "a"));
  EXPECT_TRUE(keychain.remove("s", "a")) << "nothing left to remove counts as removed";
  EXPECT_EQ(keychain.read("s", "a").status, KeyStore::itemNotFound);
}

}  // namespace
}  // namespace corvane
