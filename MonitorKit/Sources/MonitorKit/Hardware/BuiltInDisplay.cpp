/*
 * Finds the built-in panel among the DRM connector folders, decodes the physical size stored in
 * its EDID, and turns the diagonal into short text. The search tries connectors in sorted name
 * order and stops at the first whose EDID gives a usable size, so an unreadable or sizeless one
 * only moves it on. Decoding and formatting touch no files and keep no state, so they can be
 * called on their own.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Hardware/BuiltInDisplay.hpp>
#include <PlatformKit/FileSystem.hpp>

namespace corvane::BuiltInDisplay {
namespace {

constexpr std::array<std::uint8_t, 8> edidHeader = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr double millimetresPerInch = 25.4;

bool isBuiltInConnector(std::string_view name) {
  // "card0-eDP-1", "card1-LVDS-1", "card0-DSI-1"
  if (!name.starts_with("card")) {
    return false;
  }
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) {
    return false;
  }
  const std::string_view connector = name.substr(dash + 1);
  return connector.starts_with("eDP-") || connector.starts_with("LVDS-") ||
         connector.starts_with("DSI-");
}

}  // namespace

std::optional<std::string> inches(const SystemRoots& roots) {
  const std::string folder = roots.sysPath("class/drm");
  std::vector<std::string> names =
      FileSystem::contentsOfDirectory(folder).valueOr(std::vector<std::string>{});
  // Sorting fixes which panel wins when several report a size, as the directory listing promises
  // no order. The order is by characters, so card10 comes before card2.
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    if (!isBuiltInConnector(name)) {
      continue;
    }
    const auto bytes = KernelFiles::text(folder + "/" + name + "/edid");
    if (!bytes) {
      continue;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes->data());
    if (const auto diagonal = edidDiagonalInches({data, bytes->size()})) {
      return inchesText(*diagonal);
    }
  }
  return std::nullopt;
}

std::optional<double> edidDiagonalInches(std::span<const std::uint8_t> edid) {
  // The length check comes first because it covers the header comparison and all the fixed offsets
  // read below.
  if (edid.size() < 128 || !std::equal(edidHeader.begin(), edidHeader.end(), edid.begin())) {
    return std::nullopt;
  }
  double width = 0;
  double height = 0;
  // A nonzero pixel clock in these two bytes marks the first descriptor as a timing; with zero it
  // holds other data, whose bytes must not be read as a size.
  const bool preferredTiming = edid[54] != 0 || edid[55] != 0;
  if (preferredTiming) {
    // Byte 68 holds the upper four bits of both sizes: 0x36, 0xAE and 0x10 give 0x136 = 310 mm by
    // 174 mm, a diagonal of about 14.0 inches.
    width = edid[66] | ((edid[68] & 0xF0) << 4);
    height = edid[67] | ((edid[68] & 0x0F) << 8);
  }
  if (width <= 0 || height <= 0) {
    // The basic block's centimetres; either one 0 means an aspect ratio or no size at all.
    width = edid[21] * 10.0;
    height = edid[22] * 10.0;
  }
  if (width <= 0 || height <= 0) {
    return std::nullopt;
  }
  const double inches = std::hypot(width, height) / millimetresPerInch;
  if (inches < 5 || inches > 100) {
    return std::nullopt;
  }
  return inches;
}

std::string inchesText(double inches) {
  // Panels are sold by nominal sizes that the measured image area misses by a little.
  static constexpr std::array<double, 22> nominalSizes = {
      10.1, 11.6, 12.0, 12.3, 12.5, 13.0, 13.3, 13.4, 13.5, 13.6, 14.0,
      14.2, 14.5, 15.0, 15.3, 15.4, 15.6, 16.0, 16.2, 17.0, 17.3, 18.0};
  const auto nearest = std::min_element(
      nominalSizes.begin(), nominalSizes.end(),
      [&](double a, double b) { return std::fabs(a - inches) < std::fabs(b - inches); });
  if (std::fabs(*nearest - inches) <= 0.15) {
    inches = *nearest;
  }
  // Rounding before the whole-number test keeps 21.96 from becoming "22.0": it turns into 220
  // tenths and prints as "22".
  const double tenths = std::round(inches * 10);
  char text[32];
  if (std::fmod(tenths, 10) == 0) {
    std::snprintf(text, sizeof(text), "%.0f", tenths / 10);
  } else {
    std::snprintf(text, sizeof(text), "%.1f", tenths / 10);
  }
  return text;
}

}  // namespace corvane::BuiltInDisplay
