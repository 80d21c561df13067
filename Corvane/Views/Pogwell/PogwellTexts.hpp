// The overlay's few texts that are fixed in both languages rather than looked up (English when
// the interface is English, Chinese otherwise), and the chat panel's header menu built from them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Services/AI/AISettings.hpp"

namespace corvane::PogwellTexts {

enum class Literal {
  openChat,
  resetPosition,
  minimizeChat,
  intensityTooltip,
  intensityHeader,
  modelHeader,
  notConfigured,
  clearChat,
};

[[nodiscard]] std::string_view literal(Literal which, AppLanguage language);
// The short name of an intensity in the panel header ("Std", "标准").
[[nodiscard]] std::string_view intensityShort(AIIntensity intensity, AppLanguage language);

// One entry of the panel's header menu. `item` names it ("intensity.light", "model", "reset",
// "clear", "divider", "header.intensity", "header.model"); only choosable entries are enabled.
struct MenuEntry {
  std::string item;
  std::string title;
  bool enabled = false;
  bool checked = false;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// The header menu: the intensity section with one check mark, the model section with `model` or
// "not configured", a divider, reset, and clear only while the conversation has messages.
[[nodiscard]] std::vector<MenuEntry> panelMenu(AppLanguage language, AIIntensity current,
                                               const std::optional<std::string>& model,
                                               bool hasMessages);

}  // namespace corvane::PogwellTexts
