/*
 * Checks the settings values on their own, without a settings store. AISettings holds a list of
 * cloud profiles and working copies of the selected one's URL, model and key, which
 * applyActiveCloudProfile fills; the tests follow that copying through matched, unmatched, missing
 * and empty selections. The others cover the readiness checks for cloud and local use, the names
 * shown for profiles, the JSON form that leaves out the key, equality, and the exact spelling of
 * raw values.
 */
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <PlatformKit/UUID.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AISettings.hpp"

namespace corvane {
namespace {

// The name, URL and model are built from the id, so a check on a working copy reveals which
// profile it came from.
AICloudProfile profile(std::string id, std::string key = "") {
  return {.id = id,
          .name = "P" + id,
          .baseURL = "https://" + id + ".example/v1",
          .model = "m-" + id,
          .apiKey = std::move(key)};
}

TEST(AISettingsTests, TheDefaultsAreBuiltOnce) {
  const AISettings& first = AISettings::defaults();
  // Profile ids are random UUIDs, so two separately built defaults would differ; equality shows
  // that the same id comes back.
  EXPECT_EQ(first, AISettings::defaults());
  ASSERT_EQ(first.cloudProfiles.size(), 1U);
  const AICloudProfile& only = first.cloudProfiles[0];
  EXPECT_TRUE(UUID::fromString(only.id).has_value());
  EXPECT_EQ(only.id, UUID::fromString(only.id)->uuidString()) << "upper-case standard form";
  EXPECT_EQ(only.name, "Default");
  EXPECT_EQ(only.model, "gpt-4o-mini");
  EXPECT_EQ(only.baseURL, AISettings::defaultCloudBaseURL());
  EXPECT_EQ(first.localEndpoint, "http://127.0.0.1:11434/v1");
  EXPECT_EQ(first.mode, AISettings::Mode::cloud);
  EXPECT_EQ(first.keepRecentTurns, 12);
  EXPECT_EQ(first.historyCharBudget, 12000);
  // The profile exists but is not selected yet; AISettingsStore::load is what returns it with its
  // id selected.
  EXPECT_FALSE(first.activeCloudProfileId.has_value());
}

TEST(AISettingsTests, TheSelectedProfileFillsTheWorkingCopies) {
  // A selection that matches nothing falls back to the first profile for the values, yet the id
  // itself is left alone.
  AISettings unmatched;
  unmatched.cloudProfiles = {profile("a", "ka"), profile("b", "kb")};
  unmatched.activeCloudProfileId = "gone";
  EXPECT_EQ(unmatched.activeCloudProfile()->id, "a");
  unmatched.applyActiveCloudProfile();
  EXPECT_EQ(unmatched.activeCloudProfileId, "gone") << "an unmatched id stays";
  EXPECT_EQ(unmatched.baseURL, "https://a.example/v1");
  EXPECT_EQ(unmatched.cloudModel, "m-a");
  EXPECT_EQ(unmatched.apiKey, "ka");

  AISettings selected = unmatched;
  selected.activeCloudProfileId = "b";
  selected.applyActiveCloudProfile();
  EXPECT_EQ(selected.apiKey, "kb");

  AISettings none;
  // A missing id, unlike an unmatched one, is filled in with that of the first profile.
  none.activeCloudProfileId.reset();
  none.cloudProfiles = {profile("c")};
  none.applyActiveCloudProfile();
  EXPECT_EQ(none.activeCloudProfileId, "c");

  // A default-constructed AISettings has no profiles, unlike defaults(). The lookup gives a null
  // pointer, and applying changes nothing, so the key already entered stays.
  AISettings empty;
  empty.apiKey = "kept";
  const AISettings before = empty;
  EXPECT_EQ(empty.activeCloudProfile(), nullptr);
  empty.applyActiveCloudProfile();
  EXPECT_EQ(empty, before);
}

TEST(AISettingsTests, ConfigurationNeedsUsableValues) {
  AISettings cloud;
  cloud.baseURL = "https://api.example.com/v1";
  cloud.cloudModel = "  ";
  // Blanks around a key are tolerated, but a key made of blanks counts as missing.
  cloud.apiKey = " k ";
  EXPECT_TRUE(cloud.isConfiguredForCloud()) << "a model of blanks counts as present";
  cloud.apiKey = "   ";
  EXPECT_FALSE(cloud.isConfiguredForCloud());

  struct Case {
    const char* endpoint;
    const char* model;
    bool configured;
  };
  // Local use needs a loopback or private-network address and a model that is not blank, which is
  // stricter than the cloud check above. Outer blanks in the address are ignored, but a space
  // inside the host makes it unusable.
  const Case cases[] = {
      {"http://127.0.0.1:11434/v1", "llama", true},
      {" http://192.168.0.9:11434/v1 ", "llama", true},
      {"http://127.0.0.1:11434/v1", " ", false},
      {"https://api.example.com/v1", "llama", false},
      {"http://exa mple", "llama", false},
      {"", "llama", false},
  };
  for (const Case& entry : cases) {
    AISettings local;
    local.localEndpoint = entry.endpoint;
    local.localModel = entry.model;
    EXPECT_EQ(local.isConfiguredForLocal(), entry.configured) << entry.endpoint;
  }
}

TEST(AISettingsTests, DisplayNamesOfProfiles) {
  ASSERT_TRUE(UserDefaults::standard().set("app.language", "en").hasValue());
  const std::string defaultName = L10n::string("settings.api_default_name");
  struct Case {
    const char* name;
    std::string shown;
  };
  // Names are trimmed first, then generated ones are translated: the default name in any letter
  // case, and a prefix, a space and a number. "配置3" lacks the space and "Configuration for work"
  // the number, so both are shown as typed.
  const Case cases[] = {
      {"  dEfAuLt \n", defaultName},
      {"默认", defaultName},
      {"配置 3", L10n::format("settings.api_config_n", {"3"})},
      {"配置3", "配置3"},
      {" Configuration 12 ", L10n::format("settings.api_config_n", {"12"})},
      {"Configuration for work", "Configuration for work"},
      {" \t ", L10n::string("settings.api_unnamed")},
      {"  Work  ", "Work"},
  };
  for (const Case& entry : cases) {
    AICloudProfile named = profile("x");
    named.name = entry.name;
    EXPECT_EQ(named.localizedDisplayName(), entry.shown) << entry.name;
  }
  // The rows above take their expected text from L10n as well; this line pins the real wording.
  EXPECT_EQ(L10n::format("settings.api_config_n", {"3"}), "Configuration 3");
}

TEST(AISettingsTests, TheCodedProfileNeverCarriesItsKey) {
  const AICloudProfile keyed = profile("a", "secret");
  const nlohmann::json coded = keyed.encoded();
  EXPECT_EQ(coded, nlohmann::json::parse(
                       R"({"id":"a","name":"Pa","baseURL":"https://a.example/v1","model":"m-a"})"));
  EXPECT_EQ(coded.dump().find("secret"), std::string::npos);

  AICloudProfile keyless = keyed;
  keyless.apiKey.clear();
  nlohmann::json withKey = coded;
  // A key found in the JSON is ignored on decoding, so the result equals the profile without one.
  // Keys come from the key store alone.
  withKey["apiKey"] = "planted";
  EXPECT_EQ(AICloudProfile::decoded(withKey), keyless);
  // A missing name, a name of the wrong type and a value that is not an object each give nullopt,
  // not a partly filled profile.
  for (const char* broken : {R"({"id":"a","baseURL":"u","model":"m"})",
                             R"({"id":"a","name":7,"baseURL":"u","model":"m"})", R"([1])"}) {
    EXPECT_FALSE(AICloudProfile::decoded(nlohmann::json::parse(broken)).has_value()) << broken;
  }
}

TEST(AISettingsTests, EqualityComparesEveryFieldIncludingKeys) {
  AISettings left;
  left.cloudProfiles = {profile("a", "one")};
  AISettings right = left;
  EXPECT_EQ(left, right);
  // Keys are left out of the JSON form but not out of equality, so two settings that differ in a
  // key alone are unequal.
  right.cloudProfiles[0].apiKey = "two";
  EXPECT_NE(left, right);
  right = left;
  right.activeCloudProfileId = "a";
  EXPECT_NE(left, right);
}

TEST(AISettingsTests, RawValuesAreExact) {
  EXPECT_EQ(fromRaw<AISettings::Mode>("localOnly"), AISettings::Mode::localOnly);
  for (const char* wrong : {"LocalOnly", "CLOUD", ""}) {
    EXPECT_FALSE(fromRaw<AISettings::Mode>(wrong).has_value()) << wrong;
  }
  EXPECT_EQ(fromRaw<AIIntensity>("deep"), AIIntensity::deep);
  EXPECT_FALSE(fromRaw<AIIntensity>("Deep").has_value());
  // The switch offers two modes; localFirst is a valid mode that it leaves out.
  EXPECT_EQ(AISettings::settingsSwitchCases(),
            (std::array{AISettings::Mode::cloud, AISettings::Mode::localOnly}));
}

}  // namespace
}  // namespace corvane
