// What the settings page shows for its general and about groups, as pure functions the page
// model and its tests share: the pickers' readings of the stored language and appearance, the
// menu bar switch's first value, the menu bar icon preview's reading and identity.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Theme/AppAppearance.hpp"

namespace corvane::SettingsGeneralRules {

inline constexpr std::string_view menuBarEnabledKey = "corvane.menubar.enabled";
inline constexpr std::string_view menuBarShowCPUKey = "corvane.menubar.showCPU";
inline constexpr std::string_view menuBarShowRAMKey = "corvane.menubar.showRAM";

// The switch's first value: the stored Boolean, else on (absent, or not a Boolean).
[[nodiscard]] bool menuBarEnabled(const UserDefaults::Lookup<bool>& stored);

// The preview's chip values: a switched-off or stale chip has none; memory is the used share,
// 0 when the total is not positive.
struct PreviewReading {
  std::optional<double> cpu;
  std::optional<double> ram;
};
[[nodiscard]] PreviewReading previewReading(const MonitorSnapshot& snapshot, Clock::WallTime now,
                                            bool showCPU, bool showRAM);

// "mb-<cpu on>-<ram on>-<cpu %>-<ram %>", each percentage truncated toward zero, -100 without a
// value: a new identity means a new preview image.
[[nodiscard]] std::string previewIdentity(bool showCPU, bool showRAM,
                                          const PreviewReading& reading);

// The chip values an identity stands for, at whole-percent precision; none for text that is not
// an identity.
[[nodiscard]] std::optional<PreviewReading> readingOfIdentity(std::string_view identity);

// The text, or "—" when it is empty.
[[nodiscard]] std::string orDash(std::string_view text);

}  // namespace corvane::SettingsGeneralRules
