// The assistant section's form over the settings store and a real Secret Service: gnome-keyring
// on a D-Bus session of the test's own saves, reloads and deletes a key; with no Secret Service
// at all the save is refused with the key storage's line and nothing is stored.
#include <string>

#include <gtest/gtest.h>

#include <PlatformKit/KeyStore.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>
#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/AISettingsStore.hpp"
#include "Tests/CorvaneTests/Support/PrivateSecretService.hpp"
#include "Views/Settings/AssistantSettingsForm.hpp"

namespace corvane {
namespace {

// The form reaches storage only through the callbacks bound here, which hold the settings store
// and the counter by reference, so both must outlive the form. Each test hands runForkedCheck a
// step that prepares the environment and a body that returns an empty string for success or a
// sentence naming what went wrong, which the closing expectations print. One body saves, reloads
// and deletes a key through successive key stores over the same defaults. The other runs with a
// bus address that leads nowhere and expects the save to leave no trace.
AssistantSettingsForm formOver(AISettingsStore& store, int& announcements) {
  return AssistantSettingsForm({
      .load = [&store] { return store.load(); },
      .save = [&store](const AISettings& settings) { return store.save(settings); },
      .announce = [&announcements] { ++announcements; },
      .cancelLocalPreparation = [] {},
      .newID = [] { return UUID().uuidString(); },
      .deleteAPIKey = [&store](const std::string& id) { return store.deleteAPIKey(id, true); },
  });
}

TEST(AssistantSettingsSecretServiceTests, SaveReloadAndDeleteAKey) {
  const testing::TemporaryDirectory root;
  const testing::PrivateSecretService service(root);
  ASSERT_EQ(service.failure(), "");

  const auto result = testing::runForkedCheck(
      [&] { return service.enter(); },
      [&]() -> std::string {
        NotificationCenter notifications;
        UserDefaults defaults(root / "defaults.json", notifications);
        // The counter sits outside the inner block because both forms add to it: one save and one
        // deletion make the 2 checked at the end.
        int announcements = 0;
        {
          // The block destroys the saving form and both of its stores before the next ones are
          // built, so the key read back cannot come from their memory.
          SecretServiceKeyStore keyStore;
          AISettingsStore store(defaults, keyStore);
          auto form = formOver(store, announcements);
          form.load();
          form.baseURL = "https://api.example.org/v1";
          form.apiKey = "sk-page";
          form.cloudPrivacyAcknowledged = true;
          if (!form.save("Default") || form.savedHintKey != "settings.saved") {
            return "the save was refused: " + form.savedHintKey;
          }
        }
        SecretServiceKeyStore keyStore;
        AISettingsStore fresh(defaults, keyStore);
        auto form = formOver(fresh, announcements);
        form.load();
        if (form.apiKey != "sk-page") {
          return "a fresh page read another key";
        }
        form.deleteActiveAPIKey("Default");
        if (form.savedHintKey != "settings.api_delete_key_done" || !form.apiKey.empty()) {
          return "the deletion showed " + form.savedHintKey;
        }
        // A third key store does the last read, so the deletion is proved by a new reader and not
        // by the form's emptied field.
        SecretServiceKeyStore afterDelete;
        AISettingsStore reread(defaults, afterDelete);
        if (!reread.load().apiKey.empty()) {
          return "the key survived its deletion";
        }
        return announcements == 2 ? std::string() : "expected two announcements";
      });
  EXPECT_FALSE(result.setUpFailed) << result.report;
  EXPECT_TRUE(result.passed) << result.report;
}

TEST(AssistantSettingsSecretServiceTests, WithoutASecretServiceTheSaveIsRefused) {
  const testing::TemporaryDirectory root;
  const auto result = testing::runForkedCheck(
      [&]() -> std::string {
        // putenv keeps the pointer it is given instead of copying the text, so the string must be
        // static to stay valid after this lambda returns.
        static std::string address;
        address = "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root / "no-bus");
        ::putenv(address.data());
        return {};
      },
      [&]() -> std::string {
        NotificationCenter notifications;
        UserDefaults defaults(root / "defaults.json", notifications);
        SecretServiceKeyStore keyStore;
        AISettingsStore store(defaults, keyStore);
        int announcements = 0;
        auto form = formOver(store, announcements);
        form.load();
        form.baseURL = "https://api.example.org/v1";
        form.apiKey = "sk-page";
        form.cloudPrivacyAcknowledged = true;
        if (form.save("Default")) {
          return "the save went through without a Secret Service";
        }
        if (form.savedHintKey != "settings.keychain_save_failed") {
          return "the line was " + form.savedHintKey;
        }
        // The base address was acceptable by itself, yet it must not reach the defaults when the
        // key cannot be stored: a refused save leaves no half-written settings.
        if (announcements != 0 || defaults.string("ai.baseURL").hasValue()) {
          return "something was stored or announced";
        }
        return form.apiKey == "sk-page" ? std::string() : "the typed key was lost";
      });
  EXPECT_FALSE(result.setUpFailed) << result.report;
  EXPECT_TRUE(result.passed) << result.report;
}

}  // namespace
}  // namespace corvane
