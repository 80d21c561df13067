/*
 * Supplies the behaviour of the settings value: localized titles, the JSON form of a cloud
 * profile, the default record, checks for a complete configuration and the selection of the active
 * profile. The selected profile's address, model and key are mirrored in the top-level fields, and
 * applyActiveCloudProfile refreshes that mirror. It has to run again after the profiles or the
 * selection change, since isConfiguredForCloud looks at the mirror and not at the profile list.
 */
#include "Services/AI/AISettings.hpp"

#include <algorithm>

#include <nlohmann/json.hpp>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Services/AI/AIEndpointPolicy.hpp"

#ifndef CORVANE_AI_DEFAULT_CLOUD_BASE_URL
#define CORVANE_AI_DEFAULT_CLOUD_BASE_URL ""
#endif

namespace corvane {
namespace {

bool isBlank(std::string_view text) {
  return Text::trimmingWhitespaceAndNewlines(text).empty();
}

}  // namespace

std::string title(AIIntensity intensity) {
  // With no default branch, compilers can warn when a new enumerator lacks a case; the return
  // after the switch serves values outside the enumeration.
  switch (intensity) {
    case AIIntensity::light:
      return L10n::string("intensity.light");
    case AIIntensity::standard:
      return L10n::string("intensity.standard");
    case AIIntensity::deep:
      return L10n::string("intensity.deep");
  }
  return {};
}

std::string subtitle(AIIntensity intensity) {
  switch (intensity) {
    case AIIntensity::light:
      return L10n::string("intensity.light.sub");
    case AIIntensity::standard:
      return L10n::string("intensity.standard.sub");
    case AIIntensity::deep:
      return L10n::string("intensity.deep.sub");
  }
  return {};
}

std::string title(AISettings::Mode mode) {
  switch (mode) {
    case AISettings::Mode::localFirst:
      return L10n::string("settings.mode_local_first");
    case AISettings::Mode::localOnly:
      return L10n::string("settings.mode_local");
    case AISettings::Mode::cloud:
      return L10n::string("settings.mode_cloud");
    case AISettings::Mode::off:
      return L10n::string("settings.mode_off");
  }
  return {};
}

std::string AICloudProfile::localizedDisplayName() const {
  static constexpr std::string_view numberedPrefix = "配置 ";
  // The English form of a numbered name, which an English interface gives a new profile.
  static constexpr std::string_view englishNumberedPrefix = "Configuration ";
  const std::string trimmed = Text::trimmingWhitespaceAndNewlines(name);
  if (trimmed.empty()) {
    return L10n::string("settings.api_unnamed");
  }
  // Both stored spellings of the default name lead to one localized text, so the name follows the
  // interface language.
  if (trimmed == "默认" || Text::lowercased(trimmed) == "default") {
    return L10n::string("settings.api_default_name");
  }
  // Whatever follows this prefix is taken as the number, without a digit check: "配置 3" is
  // formatted with "3".
  if (trimmed.starts_with(numberedPrefix)) {
    return L10n::format("settings.api_config_n", {trimmed.substr(numberedPrefix.size())});
  }
  // The min keeps substr from throwing when the name is shorter than the 14-character prefix:
  // "Work" gives an empty view. "Configuration 12" gives "12", while "Configuration files" fails
  // the digit check and is returned as typed.
  const std::string_view number =
      std::string_view(trimmed).substr(std::min(trimmed.size(), englishNumberedPrefix.size()));
  if (trimmed.starts_with(englishNumberedPrefix) && !number.empty() &&
      std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return L10n::format("settings.api_config_n", {std::string(number)});
  }
  return trimmed;
}

// Leaving the key out here keeps it out of the profile list that the settings store writes to the
// user defaults.
nlohmann::json AICloudProfile::encoded() const {
  return {{"id", id}, {"name", name}, {"baseURL", baseURL}, {"model", model}};
}

std::optional<AICloudProfile> AICloudProfile::decoded(const nlohmann::json& object) {
  if (!object.is_object()) {
    return std::nullopt;
  }
  AICloudProfile profile;
  // Pairs each JSON member with the field it fills; a missing or non-text member discards the
  // whole profile.
  for (auto [key, field] :
       {std::pair{"id", &profile.id}, std::pair{"name", &profile.name},
        std::pair{"baseURL", &profile.baseURL}, std::pair{"model", &profile.model}}) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
      return std::nullopt;
    }
    *field = found->get<std::string>();
  }
  return profile;
}

const AISettings& AISettings::defaults() {
  // Built on first use and then kept, so copies taken within one process share the same profile
  // id.
  static const AISettings value = [] {
    AISettings settings;
    settings.cloudProfiles.push_back(AICloudProfile{.id = UUID().uuidString(),
                                                    .name = "Default",
                                                    .baseURL = defaultCloudBaseURL(),
                                                    .model = "gpt-4o-mini",
                                                    .apiKey = {}});
    return settings;
  }();
  return value;
}

std::string AISettings::defaultCloudBaseURL() {
  return CORVANE_AI_DEFAULT_CLOUD_BASE_URL;
}

std::array<AISettings::Mode, 2> AISettings::settingsSwitchCases() {
  return {Mode::cloud, Mode::localOnly};
}

bool AISettings::isConfiguredForCloud() const {
  return !isBlank(apiKey) && !isBlank(baseURL) && !cloudModel.empty();
}

bool AISettings::isConfiguredForLocal() const {
  // Trimmed first so that the endpoint policy judges the address without surrounding blanks.
  const std::string endpoint = Text::trimmingWhitespaceAndNewlines(localEndpoint);
  return !endpoint.empty() && !isBlank(localModel) &&
         AIEndpointPolicy::isAllowedAsLocalModeEndpoint(endpoint);
}

// The pointer refers into cloudProfiles and is valid until that vector changes; it is null when
// there are no profiles. An id that matches no profile falls back to the first one.
const AICloudProfile* AISettings::activeCloudProfile() const {
  if (activeCloudProfileId) {
    for (const AICloudProfile& profile : cloudProfiles) {
      if (profile.id == *activeCloudProfileId) {
        return &profile;
      }
    }
  }
  return cloudProfiles.empty() ? nullptr : &cloudProfiles.front();
}

void AISettings::applyActiveCloudProfile() {
  const AICloudProfile* active = activeCloudProfile();
  if (active == nullptr) {
    return;
  }
  const AICloudProfile profile = *active;
  // An id that is set but matches no profile is left as it is, although the first profile's values
  // are copied; the settings store corrects such an id itself.
  if (!activeCloudProfileId) {
    activeCloudProfileId = profile.id;
  }
  baseURL = profile.baseURL;
  cloudModel = profile.model;
  apiKey = profile.apiKey;
}

}  // namespace corvane
