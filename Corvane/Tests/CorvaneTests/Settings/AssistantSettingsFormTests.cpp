// The assistant section's form over a store in memory: loading runs no reaction, the save's
// decisions by mode, endpoint, switch, acknowledgement and key, the record a save builds, and the
// switches' reactions.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Views/Settings/AssistantSettingsForm.hpp"

namespace corvane {
namespace {

using Prompt = AssistantSettingsForm::Prompt;

struct MemoryStore {
  AISettings stored;
  bool refuses = false;
  int saves = 0;
  int announcements = 0;
  int cancels = 0;

  AssistantSettingsForm form() {
    return AssistantSettingsForm({
        .load = [this] { return stored; },
        .save =
            [this](const AISettings& settings) {
              if (refuses) {
                return false;
              }
              ++saves;
              stored = settings;
              return true;
            },
        .announce = [this] { ++announcements; },
        .cancelLocalPreparation = [this] { ++cancels; },
        .newID = [] { return std::string("0F8FAD5B-D9CB-469F-A165-70867728950E"); },
    });
  }
};

AISettings storedLocal(AISettings::Mode mode, bool enabled) {
  AISettings s;
  s.enabled = enabled;
  s.mode = mode;
  s.localEndpoint = "http://192.168.1.20:11434/v1";
  s.localModel = "qwen3:4b";
  return s;
}

TEST(AssistantSettingsFormTests, LoadingStoresAnnouncesAndCancelsNothing) {
  for (const auto mode : {AISettings::Mode::localFirst, AISettings::Mode::localOnly,
                          AISettings::Mode::off, AISettings::Mode::cloud}) {
    MemoryStore store;
    store.stored = storedLocal(mode, mode != AISettings::Mode::off);
    auto form = store.form();
    form.load();
    EXPECT_EQ(store.saves + store.announcements + store.cancels, 0) << rawValue(mode);
    EXPECT_EQ(form.enabled, mode != AISettings::Mode::off);
    EXPECT_EQ(form.useCloud, mode == AISettings::Mode::cloud || mode == AISettings::Mode::off)
        << rawValue(mode) << ": a configured local-first setup shows the local mode";
    EXPECT_EQ(form.localEndpoint, "http://192.168.1.20:11434/v1");
    EXPECT_EQ(store.stored.mode, mode) << "a stored local-first mode stays";
  }
}

TEST(AssistantSettingsFormTests, SaveDecisions) {
  struct Case {
    const char* name;
    bool useCloud;
    bool enabled;
    bool acknowledged;
    std::string baseURL;
    std::string localEndpoint;
    std::string key;
    bool stored;
    std::string hint;
    std::string warning;
    Prompt prompt;
  };
  const std::string loopback = "http://127.0.0.1:11434/v1";
  const Case cases[] = {
      {"cloud https", true, true, true, "https://api.example.org/v1", loopback, "sk-1", true,
       "settings.saved", "", Prompt::none},
      {"cloud empty base", true, true, false, "", loopback, "", true, "settings.saved", "",
       Prompt::none},
      {"cloud public http", true, true, true, "http://api.example.org/v1", loopback, "", false,
       "settings.endpoint_public_http_blocked", "", Prompt::none},
      {"cloud nonsense", true, true, true, "ftp://x", loopback, "", false,
       "settings.endpoint_public_http_blocked", "", Prompt::none},
      {"cloud lan http", true, true, true, "http://10.0.0.5:8080/v1", loopback, "", true,
       "settings.saved", "", Prompt::none},
      {"cloud key unacknowledged", true, true, false, "https://api.example.org/v1", loopback,
       "sk-1", false, "", "", Prompt::cloudPrivacy},
      {"cloud key, assistant off", true, false, false, "https://api.example.org/v1", loopback,
       "sk-1", true, "settings.saved", "", Prompt::none},
      {"local loopback", false, true, false, "", loopback, "", true, "settings.saved", "",
       Prompt::none},
      {"local public https", false, true, true, "", "https://models.example.org/v1", "", false,
       "settings.endpoint_local_public_blocked", "", Prompt::none},
      {"local public http", false, true, true, "", "http://models.example.org/v1", "", false,
       "settings.endpoint_public_http_blocked", "", Prompt::none},
      {"local lan unacknowledged", false, true, false, "", "http://192.168.1.20:11434/v1", "",
       false, "", "", Prompt::lanPrivacy},
      {"local lan http acknowledged", false, true, true, "", "http://192.168.1.20:11434/v1", "",
       true, "settings.saved", "settings.endpoint_lan_http_risk", Prompt::none},
      {"local lan https acknowledged", false, true, true, "", "https://192.168.1.20/v1", "", true,
       "settings.saved", "", Prompt::none},
      {"local lan, assistant off", false, false, false, "", "http://192.168.1.20:11434/v1", "",
       true, "settings.saved", "settings.endpoint_lan_http_risk", Prompt::none},
  };
  for (const auto& c : cases) {
    MemoryStore store;
    auto form = store.form();
    form.useCloud = c.useCloud;
    form.enabled = c.enabled;
    form.cloudPrivacyAcknowledged = c.acknowledged;
    form.baseURL = c.baseURL;
    form.localEndpoint = c.localEndpoint;
    form.apiKey = c.key;
    EXPECT_EQ(form.save("Default"), c.stored) << c.name;
    EXPECT_EQ(store.saves, c.stored ? 1 : 0) << c.name;
    EXPECT_EQ(store.announcements, c.stored ? 1 : 0) << c.name;
    EXPECT_EQ(form.savedHintKey, c.hint) << c.name;
    EXPECT_EQ(form.savedHintWarningKey, c.warning) << c.name;
    EXPECT_EQ(form.prompt, c.prompt) << c.name;
    EXPECT_EQ(form.savedHintIsSuccess(), c.stored && c.warning.empty()) << c.name;
    if (!c.stored) {
      EXPECT_EQ(form.baseURL, c.baseURL) << c.name << ": the typed text stays";
    }
  }
}

TEST(AssistantSettingsFormTests, ARefusedKeyStoreStoresNothing) {
  MemoryStore store;
  store.refuses = true;
  auto form = store.form();
  form.baseURL = "https://api.example.org/v1";
  form.apiKey = "sk-1";
  form.cloudPrivacyAcknowledged = true;
  EXPECT_FALSE(form.save("Default"));
  EXPECT_EQ(form.savedHintKey, "settings.keychain_save_failed");
  EXPECT_EQ(store.announcements, 0);
  EXPECT_EQ(form.apiKey, "sk-1");
}

TEST(AssistantSettingsFormTests, TheStoredRecord) {
  MemoryStore store;
  auto form = store.form();
  form.useCloud = false;
  form.baseURL = " api.example.org/v1/ ";
  form.localEndpoint = "127.0.0.1:11434/v1";
  form.cloudModel = "m1";
  form.apiKey = "";
  ASSERT_TRUE(form.save("Default"));
  const auto& s = store.stored;
  EXPECT_EQ(s.mode, AISettings::Mode::localOnly);
  EXPECT_EQ(s.baseURL, "https://api.example.org/v1");
  EXPECT_EQ(s.localEndpoint, "http://127.0.0.1:11434/v1");
  EXPECT_EQ(s.keepRecentTurns, 12);
  EXPECT_EQ(s.historyCharBudget, 12000);
  ASSERT_EQ(s.cloudProfiles.size(), 1U);
  EXPECT_EQ(s.cloudProfiles[0].id, "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(s.cloudProfiles[0].name, "Default");
  EXPECT_EQ(s.cloudProfiles[0].baseURL, "https://api.example.org/v1");
  EXPECT_FALSE(s.activeCloudProfileId) << "the new profile is not made active";
  EXPECT_EQ(form.baseURL, "https://api.example.org/v1") << "the reload shows the normal form";

  form.cloudProfiles.push_back({"B", "Second", "https://b.example.org/v1", "mb", "kb"});
  form.activeCloudProfileId = "B";
  form.cloudModel = "m2";
  form.apiKey = "k2";
  const auto record = form.currentSettings("Default");
  EXPECT_EQ(record.cloudProfiles[1].model, "m2");
  EXPECT_EQ(record.cloudProfiles[1].apiKey, "k2");
  EXPECT_EQ(record.cloudProfiles[0].model, "m1") << "other profiles keep theirs";
}

TEST(AssistantSettingsFormTests, SwitchReactions) {
  MemoryStore store;
  auto form = store.form();
  form.baseURL = "https://api.example.org/v1";
  form.apiKey = "sk-1";
  form.enabled = false;

  form.userSetEnabled(true, "Default");
  EXPECT_EQ(form.prompt, Prompt::cloudPrivacy) << "the notice comes before anything is stored";
  EXPECT_EQ(store.saves, 0);

  form.userSetEnabled(false, "Default");
  EXPECT_EQ(store.saves, 1) << "switching off stores";

  form.userSetUseCloud(false, "Default");
  EXPECT_EQ(store.cancels, 1);
  EXPECT_EQ(store.saves, 2);
  form.userSetUseCloud(false, "Default");
  EXPECT_EQ(store.cancels, 1) << "no change, no reaction";

  form.userSetLocalEndpoint("http://127.0.0.1:11434/v1");
  EXPECT_EQ(store.cancels, 1) << "the same text cancels nothing";
  form.userSetLocalEndpoint("http://127.0.0.1:8080/v1");
  EXPECT_EQ(store.cancels, 2);
}

}  // namespace
}  // namespace corvane
