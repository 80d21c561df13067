// The assistant section's form over a store in memory: loading runs no reaction, the save's
// decisions by mode, endpoint, switch, acknowledgement and key, the record a save builds, and the
// switches' reactions.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Settings/AssistantSettingsForm.hpp"

namespace corvane {
namespace {

using Prompt = AssistantSettingsForm::Prompt;
using Answer = AssistantSettingsForm::PrivacyAnswer;

// The form's whole environment kept in memory. The callbacks made by form() hold this object's
// address, so a store must stay in place and outlive its form; each test declares the store first
// for that reason.
struct MemoryStore {
  AISettings stored;
  // Read at the moment of each save, so a test may set it after the form exists. While it is true
  // the stored record keeps its old value and the save count does not move.
  bool refuses = false;
  int saves = 0;
  int announcements = 0;
  int cancels = 0;
  bool refusesDeletion = false;
  std::vector<std::string> deletedKeys;

  // Every callback works on this store, so a test can look at the record and the counters directly
  // after a call. The fixed identifier from newID lets a test compare a newly made profile
  // exactly.
  AssistantSettingsForm form() {
    return AssistantSettingsForm({
        .load = [this] { return stored; },
        .save =
            [this](const AISettings& settings) {
              // The refusal comes before the count, so saves counts accepted records only.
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
        .deleteAPIKey =
            [this](const std::string& id) {
              // A refused id is not listed either. An accepted one is only noted here: this
              // callback does not touch the stored record, so a key can leave that record only
              // through a later save.
              if (refusesDeletion) {
                return false;
              }
              deletedKeys.push_back(id);
              return true;
            },
    });
  }
};

// A local setup on a private network address over plain http, with the privacy acknowledgement
// left at its default. Only the mode and the switch vary.
AISettings storedLocal(AISettings::Mode mode, bool enabled) {
  AISettings s;
  s.enabled = enabled;
  s.mode = mode;
  s.localEndpoint = "http://192.168.1.20:11434/v1";
  s.localModel = "qwen3:4b";
  return s;
}

TEST(AssistantSettingsFormTests, LoadingStoresAnnouncesAndCancelsNothing) {
  // Four stored modes meet a form with a two-way cloud switch, so the mapping loses detail and
  // must not be written back while loading.
  for (const auto mode : {AISettings::Mode::localFirst, AISettings::Mode::localOnly,
                          AISettings::Mode::off, AISettings::Mode::cloud}) {
    MemoryStore store;
    store.stored = storedLocal(mode, mode != AISettings::Mode::off);
    auto form = store.form();
    form.load();
    // None of the counters ever goes down, so a sum of 0 means that all three are 0.
    EXPECT_EQ(store.saves + store.announcements + store.cancels, 0) << rawValue(mode);
    EXPECT_EQ(form.enabled, mode != AISettings::Mode::off);
    // Off shares the cloud side of the switch: it loads as enabled false and useCloud true, while
    // local-first and local-only both load as useCloud false.
    EXPECT_EQ(form.useCloud, mode == AISettings::Mode::cloud || mode == AISettings::Mode::off)
        << rawValue(mode) << ": a configured local-first setup shows the local mode";
    EXPECT_EQ(form.localEndpoint, "http://192.168.1.20:11434/v1");
    // A save with the local side chosen can write localOnly, as TheStoredRecord shows, so a save
    // hidden in load could turn local-first into local-only.
    EXPECT_EQ(store.stored.mode, mode) << "a stored local-first mode stays";
  }
}

// A save ends in one of three ways: stored with the saved hint, refused with the hint that names
// the reason, or stopped by a privacy prompt with no hint at all. Nothing is stored or announced
// in the last two.
TEST(AssistantSettingsFormTests, SaveDecisions) {
  // Rows are filled by position, so a new field has to be added at the same place in each row. The
  // fields up to key are inputs, those from stored on are expectations.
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
      {"cloud empty base", true, true, false, "", loopback, "", false,
       "settings.endpoint_public_http_blocked", "", Prompt::none},
      {"cloud blank base", true, true, true, " \n", loopback, "sk-1", false,
       "settings.endpoint_public_http_blocked", "", Prompt::none},
      {"cloud empty base, assistant off", true, false, false, "", loopback, "", true,
       "settings.saved", "", Prompt::none},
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
    // A new store and form for each row, so that no count, hint or prompt carries over from the
    // row before.
    MemoryStore store;
    auto form = store.form();
    // The fields are set directly because the userSet methods save on their own, which would spoil
    // the count of exactly one save.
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
    // A warning takes the success away even though the record was stored: the acknowledged plain
    // http row shows the saved hint and still expects false here.
    EXPECT_EQ(form.savedHintIsSuccess(), c.stored && c.warning.empty()) << c.name;
    // Only rows that were not stored can be compared with the typed text, because a successful
    // save reloads the form and may show a normalised address instead.
    if (!c.stored) {
      EXPECT_EQ(form.baseURL, c.baseURL) << c.name << ": the typed text stays";
    }
  }
}

// The address is https and the key is acknowledged, so the save passes the form's own checks and
// the store is the one thing left to fail.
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
  // The stored record never received this key, so reloading the form after the refusal would lose
  // what the user typed.
  EXPECT_EQ(form.apiKey, "sk-1");
}

// Follows one save from raw text to the stored record and back into the form, then builds a second
// record without saving it.
TEST(AssistantSettingsFormTests, TheStoredRecord) {
  MemoryStore store;
  auto form = store.form();
  form.useCloud = false;
  // Spaces, a missing scheme and a trailing slash at once. The cloud address gains https, whereas
  // the loopback address on the next line gains http.
  form.baseURL = " api.example.org/v1/ ";
  form.localEndpoint = "127.0.0.1:11434/v1";
  form.cloudModel = "m1";
  form.apiKey = "";
  ASSERT_TRUE(form.save("Default"));
  const auto& s = store.stored;
  EXPECT_EQ(s.mode, AISettings::Mode::localOnly);
  EXPECT_EQ(s.baseURL, "https://api.example.org/v1");
  EXPECT_EQ(s.localEndpoint, "http://127.0.0.1:11434/v1");
  // The test sets neither limit, so 12 and 12000 are what a save from a form that was never loaded
  // writes.
  EXPECT_EQ(s.keepRecentTurns, 12);
  EXPECT_EQ(s.historyCharBudget, 12000);
  // The size is asserted first because the checks below index the first profile, which this save
  // had to create: the test added none.
  ASSERT_EQ(s.cloudProfiles.size(), 1U);
  EXPECT_EQ(s.cloudProfiles[0].id, "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(s.cloudProfiles[0].name, "Default");
  EXPECT_EQ(s.cloudProfiles[0].baseURL, "https://api.example.org/v1");
  EXPECT_FALSE(s.activeCloudProfileId) << "the new profile is not made active";
  EXPECT_EQ(form.baseURL, "https://api.example.org/v1") << "the reload shows the normal form";

  // The values are id, name, address, model and key, in that order. The profile has its own model
  // and key so that the overwriting below can be seen.
  form.cloudProfiles.push_back({"B", "Second", "https://b.example.org/v1", "mb", "kb"});
  form.activeCloudProfileId = "B";
  form.cloudModel = "m2";
  form.apiKey = "k2";
  // Building the record folds the form's model and key into the profile whose id is active: B goes
  // from mb and kb to m2 and k2. The first profile keeps m1, although the form's model field no
  // longer says so.
  const auto record = form.currentSettings("Default");
  EXPECT_EQ(record.cloudProfiles[1].model, "m2");
  EXPECT_EQ(record.cloudProfiles[1].apiKey, "k2");
  EXPECT_EQ(record.cloudProfiles[0].model, "m1") << "other profiles keep theirs";
}

// The userSet methods react only to a real change, and the expected counts add up from one step to
// the next, so the order of the calls matters.
TEST(AssistantSettingsFormTests, SwitchReactions) {
  MemoryStore store;
  auto form = store.form();
  form.baseURL = "https://api.example.org/v1";
  form.apiKey = "sk-1";
  // Set directly so that the next call is a change from off to on and no reaction has run before
  // it.
  form.enabled = false;

  // The key has no acknowledgement yet, so the save started by the switch stops at the prompt.
  form.userSetEnabled(true, "Default");
  EXPECT_EQ(form.prompt, Prompt::cloudPrivacy) << "the notice comes before anything is stored";
  EXPECT_EQ(store.saves, 0);

  // The same key needs no acknowledgement once the assistant is off, so this is the first save to
  // reach the store.
  form.userSetEnabled(false, "Default");
  EXPECT_EQ(store.saves, 1) << "switching off stores";

  // Moving to the local side does two things: it cancels a running preparation and stores the new
  // mode.
  form.userSetUseCloud(false, "Default");
  EXPECT_EQ(store.cancels, 1);
  EXPECT_EQ(store.saves, 2);
  form.userSetUseCloud(false, "Default");
  EXPECT_EQ(store.cancels, 1) << "no change, no reaction";

  // The form already holds this address without the test having typed it, so the call changes
  // nothing.
  form.userSetLocalEndpoint("http://127.0.0.1:11434/v1");
  EXPECT_EQ(store.cancels, 1) << "the same text cancels nothing";
  // Only the port differs, 8080 in place of 11434, and that is enough to count as another endpoint
  // and cancel again.
  form.userSetLocalEndpoint("http://127.0.0.1:8080/v1");
  EXPECT_EQ(store.cancels, 2);
}

// The address check depends on the switch and the mode: an empty cloud address blocks a save only
// while the assistant is on and the cloud is chosen.
TEST(AssistantSettingsFormTests, AnEmptyCloudAddressStoresOnlyTheAssistantSwitchedOff) {
  MemoryStore store;
  store.stored.mode = AISettings::Mode::cloud;
  store.stored.enabled = false;
  store.stored.baseURL = "";
  auto form = store.form();
  form.load();

  form.userSetEnabled(true, "Default");
  EXPECT_EQ(store.saves, 0) << "an assistant with nowhere to send is not stored as saved";
  EXPECT_EQ(form.savedHintKey, "settings.endpoint_public_http_blocked");
  EXPECT_FALSE(form.savedHintIsSuccess());

  form.userSetEnabled(false, "Default");
  EXPECT_EQ(store.saves, 1) << "switching off never fails on the address";
  EXPECT_FALSE(store.stored.enabled);
  EXPECT_EQ(form.savedHintKey, "settings.saved");

  form.userSetUseCloud(false, "Default");
  // Assigned directly, so that the save on the next line is the one that decides, not a reaction
  // to the switch.
  form.enabled = true;
  EXPECT_TRUE(form.save("Default")) << "the local mode does not need the cloud address";
}

TEST(AssistantSettingsFormTests, PrivacyAnswers) {
  // The prompt in raisedBy also selects how the loop brings the form to it. The After fields
  // describe the form once the answer has been handled.
  struct Case {
    const char* name;
    Prompt raisedBy;
    Answer answer;
    bool stored;
    bool enabledAfter;
    bool useCloudAfter;
    bool acknowledgedAfter;
    std::string hint;
    std::string warning;
  };
  const Case cases[] = {
      {"cloud: allow", Prompt::cloudPrivacy, Answer::accept, true, true, true, true,
       "settings.saved", ""},
      {"cloud: local", Prompt::cloudPrivacy, Answer::useLocal, true, true, false, false,
       "settings.saved", ""},
      {"cloud: off", Prompt::cloudPrivacy, Answer::turnOff, true, false, true, false,
       "settings.saved", ""},
      {"network: allow", Prompt::lanPrivacy, Answer::accept, true, true, false, true,
       "settings.saved", "settings.endpoint_lan_http_risk"},
      {"network: local", Prompt::lanPrivacy, Answer::useLocal, false, true, false, false,
       "settings.not_saved", ""},
      {"network: off", Prompt::lanPrivacy, Answer::turnOff, true, false, false, false,
       "settings.saved", "settings.endpoint_lan_http_risk"},
  };
  for (const auto& c : cases) {
    MemoryStore store;
    auto form = store.form();
    form.baseURL = "https://api.example.org/v1";
    // Loopback needs no acknowledgement, so the local answer to the cloud prompt can be stored.
    // The network branch replaces this address.
    form.localEndpoint = "http://127.0.0.1:11434/v1";
    if (c.raisedBy == Prompt::cloudPrivacy) {
      form.apiKey = "sk-1";
      // The switch has to start off, because turning on an assistant that is already on would be
      // no change and raise no prompt.
      form.enabled = false;
      form.userSetEnabled(true, "Default");
    } else {
      form.useCloud = false;
      form.localEndpoint = "http://192.168.1.20:11434/v1";
      form.save("Default");
    }
    // An answer only makes sense while its prompt is up, and the save count must still be 0 so
    // that any save seen later comes from the answer.
    ASSERT_EQ(form.prompt, c.raisedBy) << c.name;
    ASSERT_EQ(store.saves, 0) << c.name;
    form.answerPrivacy(c.answer, "Default");
    EXPECT_EQ(form.prompt, Prompt::none) << c.name;
    EXPECT_EQ(store.saves > 0, c.stored) << c.name;
    EXPECT_EQ(store.announcements > 0, c.stored) << c.name;
    EXPECT_EQ(form.enabled, c.enabledAfter) << c.name;
    EXPECT_EQ(form.useCloud, c.useCloudAfter) << c.name;
    EXPECT_EQ(form.cloudPrivacyAcknowledged, c.acknowledgedAfter) << c.name;
    EXPECT_EQ(form.savedHintKey, c.hint) << c.name;
    EXPECT_EQ(form.savedHintWarningKey, c.warning) << c.name;
    // Where nothing was stored, the store still holds its initial record, which says nothing about
    // the answer.
    if (c.stored) {
      EXPECT_EQ(store.stored.enabled, c.enabledAfter) << c.name;
      EXPECT_EQ(store.stored.cloudPrivacyAcknowledged, c.acknowledgedAfter) << c.name;
    }
  }
}

TEST(AssistantSettingsFormTests, KeyDeletion) {
  // Profile A is active, and its key also stands at the top of the record. Deleting it has to
  // clear both copies and leave B's key alone.
  const auto withKeys = [] {
    AISettings s;
    s.apiKey = "sk-a";
    s.cloudProfiles = {{"A", "First", "https://a.example.org/v1", "ma", "sk-a"},
                       {"B", "Second", "https://b.example.org/v1", "mb", "sk-b"}};
    s.activeCloudProfileId = "A";
    s.cloudPrivacyAcknowledged = true;
    return s;
  };
  {
    MemoryStore store;
    store.stored = withKeys();
    store.refusesDeletion = true;
    auto form = store.form();
    form.load();
    form.deleteActiveAPIKey("Default");
    EXPECT_EQ(form.savedHintKey, "settings.api_delete_key_failed");
    EXPECT_FALSE(form.savedHintIsSuccess());
    EXPECT_EQ(form.apiKey, "sk-a") << "a refused deletion leaves the form";
    EXPECT_TRUE(form.hasStoredAPIKey()) << "and the key it can still delete";
    EXPECT_EQ(store.saves + store.announcements, 0);
  }
  {
    MemoryStore store;
    store.stored = withKeys();
    // The keys are still in the record, but no profile is active, so there is no id to hand to the
    // deletion callback.
    store.stored.activeCloudProfileId.reset();
    auto form = store.form();
    form.load();
    form.deleteActiveAPIKey("Default");
    EXPECT_TRUE(store.deletedKeys.empty()) << "no active profile, nothing happens";
    EXPECT_EQ(form.savedHintKey, "");
  }
  {
    MemoryStore store;
    store.stored = withKeys();
    auto form = store.form();
    form.load();
    form.deleteActiveAPIKey("Default");
    EXPECT_EQ(store.deletedKeys, std::vector<std::string>{"A"});
    // The deletion callback only notes the id, so an empty key here proves that the form also
    // saved a record without it.
    EXPECT_EQ(store.stored.apiKey, "");
    EXPECT_EQ(store.stored.cloudProfiles[0].apiKey, "");
    EXPECT_EQ(store.stored.cloudProfiles[1].apiKey, "sk-b") << "the other key stays";
    EXPECT_EQ(form.savedHintKey, "settings.api_delete_key_done");
    EXPECT_TRUE(form.savedHintIsSuccess());
    EXPECT_FALSE(form.hasStoredAPIKey());
    EXPECT_EQ(store.announcements, 1);
  }
}

TEST(AssistantSettingsFormTests, CloudSheetResult) {
  const std::vector<AICloudProfile> profiles = {
      {"A", "First", "https://a.example.org/v1/", "ma", "sk-a"},
      {"B", "Second", "https://b.example.org/v1", "mb", "sk-b"}};
  // One id that exists, one that matches no profile, and none at all. The last two fall back to
  // the first profile, so both expect sk-a and ma.
  for (const std::optional<std::string>& active :
       {std::optional<std::string>("B"), std::optional<std::string>("gone"),
        std::optional<std::string>()}) {
    MemoryStore store;
    auto form = store.form();
    form.enabled = false;
    // Leftover text in the form, which must give way to the key of the profile that the sheet made
    // active.
    form.apiKey = "typed";
    form.applyCloudSheet(profiles, active, true, "Default");
    // An empty optional compares unequal to B, so the case without an id needs no check of its
    // own.
    const bool second = active == "B";
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.announcements, 1);
    EXPECT_EQ(form.savedHintKey, "settings.saved");
    EXPECT_EQ(store.stored.apiKey, second ? "sk-b" : "sk-a") << active.value_or("none");
    EXPECT_EQ(store.stored.cloudModel, second ? "mb" : "ma");
    // The slash at the end of A's address goes even when B is the active profile, so every profile
    // is normalised and not just the chosen one.
    EXPECT_EQ(store.stored.cloudProfiles[0].baseURL, "https://a.example.org/v1");
    EXPECT_TRUE(store.stored.cloudPrivacyAcknowledged);
    EXPECT_FALSE(store.stored.enabled) << "the sheet leaves the switch alone";
  }
  MemoryStore store;
  store.refuses = true;
  auto form = store.form();
  form.load();
  form.applyCloudSheet(profiles, "A", false, "Default");
  EXPECT_EQ(form.savedHintKey, "settings.keychain_save_failed");
  EXPECT_EQ(store.announcements, 0);
  EXPECT_EQ(form.apiKey, "sk-a") << "the form keeps what the sheet gave";
  // The form's key field and the answer to whether a key is stored are separate: the field holds
  // sk-a here although the store took nothing. The same sheet applied again after the refusal ends
  // turns the answer to true.
  EXPECT_FALSE(form.hasStoredAPIKey()) << "a refused key is not offered for deletion";
  store.refuses = false;
  form.applyCloudSheet(profiles, "A", false, "Default");
  EXPECT_TRUE(form.hasStoredAPIKey());
}

// A model that finishes preparing is stored only if the stored settings still ask for it: a local
// mode and the same server as the one it was prepared for.
TEST(AssistantSettingsFormTests, AReadyLocalModel) {
  struct Case {
    const char* name;
    AISettings::Mode storedMode;
    std::string storedEndpoint;
    std::string preparedEndpoint;
    bool refuses;
    bool stored;
  };
  // Addresses are compared after normalising, so a missing /v1 or a trailing slash does not
  // matter, while port 8080 against 11434 does. Two unusable addresses count as equal. A result
  // that no longer fits is dropped without a hint; only a refusing store shows one.
  const Case cases[] = {
      {"same endpoint", AISettings::Mode::localOnly, "http://127.0.0.1:11434/v1",
       "http://127.0.0.1:11434/v1", false, true},
      {"same server, other spelling", AISettings::Mode::localOnly, "http://127.0.0.1:11434",
       "http://127.0.0.1:11434/v1/", false, true},
      {"switched to the cloud", AISettings::Mode::cloud, "http://127.0.0.1:11434/v1",
       "http://127.0.0.1:11434/v1", false, false},
      {"another endpoint", AISettings::Mode::localOnly, "http://127.0.0.1:8080/v1",
       "http://127.0.0.1:11434/v1", false, false},
      {"both unusable", AISettings::Mode::localOnly, "ftp://x", "nonsense://", false, true},
      {"key storage refuses", AISettings::Mode::localOnly, "http://127.0.0.1:11434/v1",
       "http://127.0.0.1:11434/v1", true, false},
  };
  for (const auto& c : cases) {
    MemoryStore store;
    store.stored.mode = c.storedMode;
    store.stored.localEndpoint = c.storedEndpoint;
    // Different from the 12 that an unloaded form would write, so a record rebuilt from the form
    // and not from the store would be noticed.
    store.stored.keepRecentTurns = 30;
    auto form = store.form();
    // The form says local in each row, so the row stored as cloud shows that the stored mode
    // decides and not the form's switch.
    form.useCloud = false;
    store.refuses = c.refuses;
    form.localModelReady("qwen3:4b", c.preparedEndpoint);
    EXPECT_EQ(store.saves, c.stored ? 1 : 0) << c.name;
    EXPECT_EQ(store.announcements, c.stored ? 1 : 0) << c.name;
    EXPECT_EQ(form.localModel, c.stored ? "qwen3:4b" : "") << c.name;
    EXPECT_EQ(form.savedHintKey, c.stored    ? "settings.saved"
                                 : c.refuses ? "settings.keychain_save_failed"
                                             : "")
        << c.name;
    if (c.stored) {
      EXPECT_EQ(store.stored.localModel, "qwen3:4b") << c.name;
      EXPECT_EQ(store.stored.keepRecentTurns, 30) << c.name << ": the stored limits stay";
    }
  }
  MemoryStore store;
  auto form = store.form();
  // The form starts on the cloud side, where a selection is turned down before any save.
  EXPECT_FALSE(form.prepareLocalSelection("Default")) << "cloud mode ignores a selection";
  EXPECT_EQ(store.saves, 0);
  form.useCloud = false;
  EXPECT_TRUE(form.prepareLocalSelection("Default"));
}

// prepareTest saves first and hands back settings only if that save went through, so an empty
// result means that there is nothing to test.
TEST(AssistantSettingsFormTests, ATestRunsOnlyAfterASave) {
  MemoryStore store;
  auto form = store.form();
  form.baseURL = "https://api.example.org/v1";
  form.apiKey = "sk-1";
  EXPECT_FALSE(form.prepareTest("Default"));
  EXPECT_EQ(form.prompt, Prompt::cloudPrivacy);
  EXPECT_EQ(store.saves, 0);

  form.cloudPrivacyAcknowledged = true;
  form.baseURL = "http://api.example.org/v1";
  EXPECT_FALSE(form.prepareTest("Default"));
  EXPECT_EQ(form.savedHintKey, "settings.endpoint_public_http_blocked");

  form.baseURL = "https://api.example.org/v1";
  const auto tested = form.prepareTest("Default");
  ASSERT_TRUE(tested);
  EXPECT_EQ(tested->apiKey, "sk-1") << "the test runs with the stored settings, key included";
  // The two attempts before this one, stopped by the prompt and by the address, added nothing to
  // the count.
  EXPECT_EQ(store.saves, 1);
}

TEST(AssistantSettingsFormTests, ActiveCloudSummary) {
  MemoryStore store;
  auto form = store.form();
  form.cloudModel = "";
  EXPECT_EQ(form.activeCloudSummary(), L10n::string("settings.not_configured"));
  // Without profiles the form's own model is the whole summary. Once profiles exist, the profile's
  // name and model replace it, so m0 disappears below.
  form.cloudModel = "m0";
  EXPECT_EQ(form.activeCloudSummary(), "m0");
  // The first name has spaces around it and the second is empty: the summary trims the one and
  // puts the localised unnamed text in place of the other.
  form.cloudProfiles = {{"A", "  First ", "https://a.example.org/v1", "ma", ""},
                        {"B", "", "https://b.example.org/v1", "mb", ""}};
  EXPECT_EQ(form.activeCloudSummary(), "First · ma") << "no active id: the first profile";
  form.activeCloudProfileId = "B";
  EXPECT_EQ(form.activeCloudSummary(), L10n::string("settings.api_unnamed") + " · mb");
}

}  // namespace
}  // namespace corvane
