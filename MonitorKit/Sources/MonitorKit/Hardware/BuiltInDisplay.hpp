// The diagonal of the machine's built-in display, from the EDID of the built-in connector (eDP,
// LVDS or DSI) under sys/class/drm: a plain sysfs read, cheap enough for any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane::BuiltInDisplay {

// The diagonal of the first built-in display that reports its size, as inches text ("14",
// "15.6"); nothing without such a display.
[[nodiscard]] std::optional<std::string> inches(const SystemRoots& roots);

// The image diagonal in inches an EDID block reports: the preferred timing's millimetres, else
// the basic centimetres; nothing for a block that is not EDID or reports no (or no plausible)
// size.
[[nodiscard]] std::optional<double> edidDiagonalInches(std::span<const std::uint8_t> edid);

// Inches to one decimal without a trailing ".0", snapped to the nearest nominal panel size within
// 0.15 inch: 13.96 gives "14", 15.55 gives "15.6", 21.4 gives "21.4".
[[nodiscard]] std::string inchesText(double inches);

}  // namespace corvane::BuiltInDisplay
