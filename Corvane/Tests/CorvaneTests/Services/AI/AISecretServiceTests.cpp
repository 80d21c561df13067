// The settings store over a real Secret Service: gnome-keyring on a D-Bus session of the test's
// own. The key storage runs in a forked child, so the test process never binds its D-Bus client
// library to a bus that goes away.
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AISettingsStore.hpp"
#include "Tests/CorvaneTests/Support/PrivateSecretService.hpp"

namespace corvane {
namespace {

TEST(AISecretServiceTests, KeysSurviveAFreshStoreAndCanBeDeleted) {
  const testing::TemporaryDirectory root;
  // Declared after root, so it is destroyed first, while the directory it was given still exists.
  const testing::PrivateSecretService service(root);
  ASSERT_EQ(service.failure(), "");

  // The first callback prepares the environment and the second does the check; an empty string
  // means success. Problems are returned as text because a gtest expectation failing in the child
  // would be recorded in the child's memory, not here.
  const auto result = testing::runForkedCheck(
      [&] { return service.enter(); },
      [&]() -> std::string {
        NotificationCenter notifications;
        UserDefaults defaults(root / "defaults.json", notifications);
        std::string profileID;
        {
          // This scope ends before the second store is made, so the key read back below cannot
          // come from the first store's cache.
          SecretServiceKeyStore keyStore;
          AISettingsStore store(defaults, keyStore);
          AISettings settings = store.load();
          settings.apiKey = "sk-secret-service";
          // Kept for the deletion below, since a first load makes up a new profile id.
          profileID = *settings.activeCloudProfileId;
          if (!store.save(settings)) {
            return "save failed";
          }
        }
        SecretServiceKeyStore keyStore;
        AISettingsStore fresh(defaults, keyStore);
        const AISettings reloaded = fresh.load();
        if (reloaded.apiKey != "sk-secret-service") {
          return "a fresh store read \"" + reloaded.apiKey + "\"";
        }
        if (!fresh.deleteAPIKey(profileID, true)) {
          return "delete failed";
        }
        // Another new key store asks the service itself. The deleted key was the last one, so the
        // whole item must be gone, not just emptied.
        SecretServiceKeyStore afterDelete;
        if (afterDelete.read(AISettingsStore::keychainService(), "cloudAPIKeys.v2").status !=
            KeyStore::itemNotFound) {
          return "the blob item survived the deletion";
        }
        return {};
      });
  EXPECT_FALSE(result.setUpFailed) << result.report;
  EXPECT_TRUE(result.passed) << result.report;
}

TEST(AISecretServiceTests, WithoutAServiceReadsStopAskingUntilARetry) {
  const testing::TemporaryDirectory root;
  const auto result = testing::runForkedCheck(
      [&]() -> std::string {
        // putenv keeps the pointer instead of copying the text, so the string has to be static to
        // outlive this callback. The path names a socket that was never created.
        const std::string address = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "no-bus");
        ::putenv(const_cast<char*>(address.c_str()));
        return {};
      },
      []() -> std::string {
        SecretServiceKeyStore store;
        if (store.read("s", "a").status != KeyStore::serviceUnavailable) {
          return "no bus should be unavailable";
        }
        if (!store.isServiceUnavailable()) {
          return "unavailability is not remembered";
        }
        // Clears the remembered failure without contacting the bus here; the next read would try
        // again.
        store.retry();
        if (store.isServiceUnavailable()) {
          return "a retry should ask again";
        }
        return {};
      });
  EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace corvane
