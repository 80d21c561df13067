// The assistant's whole configuration as one value: on or off, which endpoint kind it talks to,
// the local model server, the named cloud endpoints with the selected one, the answer depth and
// history limits, and the privacy acknowledgement. Copied freely; nobody shares a mutable one.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

// How much the assistant says and thinks per answer.
enum class AIIntensity { light, standard, deep };

template <>
struct RawValues<AIIntensity> {
  static constexpr std::array<std::string_view, 3> values = {"light", "standard", "deep"};
};

[[nodiscard]] std::string title(AIIntensity intensity);
[[nodiscard]] std::string subtitle(AIIntensity intensity);

// A named cloud endpoint. Its key lives in memory and in the key store only: the coded form
// carries id, name, base address and model.
struct AICloudProfile {
  std::string id;
  std::string name;
  std::string baseURL;
  std::string model;
  std::string apiKey;

  // The name as the settings page shows it: the default and numbered names in the interface
  // language, a blank name as "unnamed", anything else trimmed.
  [[nodiscard]] std::string localizedDisplayName() const;

  [[nodiscard]] nlohmann::json encoded() const;
  // Nothing unless all four coded members are present as texts; "apiKey" is ignored.
  [[nodiscard]] static std::optional<AICloudProfile> decoded(const nlohmann::json& object);

  bool operator==(const AICloudProfile&) const = default;
};

struct AISettings {
  enum class Mode { localFirst, localOnly, cloud, off };

  bool enabled = true;
  Mode mode = Mode::cloud;
  // Working copies of the selected cloud profile.
  std::string apiKey;
  std::string baseURL = defaultCloudBaseURL();
  std::string cloudModel = "gpt-4o-mini";
  std::string localEndpoint = "http://127.0.0.1:11434/v1";
  std::string localModel;
  AIIntensity defaultIntensity = AIIntensity::standard;
  // Single user and assistant messages kept word for word when the history is packed.
  std::int64_t keepRecentTurns = 12;
  std::int64_t historyCharBudget = 12000;
  std::vector<AICloudProfile> cloudProfiles;
  std::optional<std::string> activeCloudProfileId;
  bool cloudPrivacyAcknowledged = false;

  // The record above with one "Default" profile whose id is a fresh UUID, built once per process.
  [[nodiscard]] static const AISettings& defaults();
  // The HTTPS base address, ending in "/v1", of the default cloud service: a build setting, empty
  // when the build names none.
  [[nodiscard]] static std::string defaultCloudBaseURL();
  // The two choices of the settings page's switch.
  [[nodiscard]] static std::array<Mode, 2> settingsSwitchCases();

  [[nodiscard]] bool isConfiguredForCloud() const;
  [[nodiscard]] bool isConfiguredForLocal() const;
  // The profile named by `activeCloudProfileId`, else the first one.
  [[nodiscard]] const AICloudProfile* activeCloudProfile() const;
  // Copies the selected profile into the working copies (and selects it when nothing is).
  void applyActiveCloudProfile();

  bool operator==(const AISettings&) const = default;
};

template <>
struct RawValues<AISettings::Mode> {
  static constexpr std::array<std::string_view, 4> values = {"localFirst", "localOnly", "cloud",
                                                             "off"};
};

[[nodiscard]] std::string title(AISettings::Mode mode);

}  // namespace corvane
