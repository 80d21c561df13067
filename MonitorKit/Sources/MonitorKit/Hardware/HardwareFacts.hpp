// The Linux facts that stand for the system profiler's answers about the machine: its name from
// the firmware's DMI table or the device tree, and the diagonal of the built-in display from the
// EDID of the built-in connector (eDP, LVDS or DSI). Both are plain sysfs reads, cheap enough for
// any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::HardwareFacts {

// The first of DMI product_family, product_version and product_name that names something (not
// empty, not a placeholder such as "To be filled by O.E.M." or "System Product Name", and holding
// a letter); nothing when none does.
[[nodiscard]] std::optional<std::string> machineName(const SystemRoots& roots);

// The machine as its firmware names it: `machineName` with the maker (DMI sys_vendor, when it
// names one) before it unless it begins with the maker already ("LENOVO ThinkPad X1 Carbon
// Gen 9"); else the device tree's model ("Raspberry Pi 4 Model B Rev 1.4"); nothing when neither
// says anything.
[[nodiscard]] std::optional<std::string> hostModel(const SystemRoots& roots);

// The diagonal of the first built-in display that reports its size, as inches text ("14",
// "15.6"); nothing without such a display.
[[nodiscard]] std::optional<std::string> builtInDisplayInches(const SystemRoots& roots);

// The image diagonal in inches an EDID block reports: the preferred timing's millimetres, else
// the basic centimetres; nothing for a block that is not EDID or reports no (or no plausible)
// size.
[[nodiscard]] std::optional<double> edidDiagonalInches(std::span<const std::uint8_t> edid);

// Inches to one decimal without a trailing ".0", snapped to the nearest nominal panel size within
// 0.15 inch: 13.96 gives "14", 15.55 gives "15.6", 21.4 gives "21.4".
[[nodiscard]] std::string inchesText(double inches);

// A DMI text that says nothing about the machine.
[[nodiscard]] bool isPlaceholder(std::string_view text);

}  // namespace corvane::HardwareFacts
