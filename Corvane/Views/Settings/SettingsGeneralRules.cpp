// The settings page's readings of stored choices and of the monitor for the menu bar preview.
#include "Views/Settings/SettingsGeneralRules.hpp"

#include <charconv>
#include <cmath>

namespace corvane::SettingsGeneralRules {
namespace {

// Marks an absent chip inside an identity. Usage shares give 0 to 100, so it cannot be mistaken
// for one, and it is also the lowest value number() accepts.
constexpr int noValue = -100;

// NaN and infinity count as no value, since converting them to int would be undefined. 0.239 gives
// 23.
int percent(const std::optional<double>& fraction) {
  if (!fraction || !std::isfinite(*fraction)) {
    return noValue;
  }
  return static_cast<int>(std::trunc(*fraction * 100.0));
}

std::optional<bool> flag(std::string_view text) {
  if (text == "true") {
    return true;
  }
  if (text == "false") {
    return false;
  }
  return std::nullopt;
}

// Reads a signed integer up to the next "-" that follows a digit.
std::optional<int> number(std::string_view& rest) {
  int value = 0;
  const auto* end = rest.data() + rest.size();
  // from_chars takes one leading minus and stops at the next: "-100-42" gives -100 and leaves
  // "-42" in rest.
  const auto [next, error] = std::from_chars(rest.data(), end, value);
  if (error != std::errc{} || value < noValue || value > 100) {
    return std::nullopt;
  }
  rest.remove_prefix(static_cast<std::size_t>(next - rest.data()));
  return value;
}

std::optional<double> fraction(int value) {
  if (value == noValue) {
    return std::nullopt;
  }
  return value / 100.0;
}

}  // namespace

bool menuBarEnabled(const UserDefaults::Lookup<bool>& stored) {
  return stored.valueOr(true);
}

PreviewReading previewReading(const MonitorSnapshot& snapshot, Clock::WallTime now, bool showCPU,
                              bool showRAM) {
  PreviewReading reading;
  // A chip that fails any of these tests stays empty, which previewIdentity() then writes as -100.
  if (showCPU && snapshot.cpu && snapshot.cpuIsFresh(now)) {
    reading.cpu = snapshot.cpu->totalUsage;
  }
  if (showRAM && snapshot.ram && snapshot.ramIsFresh(now)) {
    const auto& ram = *snapshot.ram;
    reading.ram = ram.total > 0 ? (ram.total - ram.free) / ram.total : 0.0;
  }
  return reading;
}

// With CPU on at 0.239 and RAM off the result is "mb-true-false-23--100"; the second of the two
// dashes is the marker's minus sign.
std::string previewIdentity(bool showCPU, bool showRAM, const PreviewReading& reading) {
  const auto text = [](bool value) { return value ? std::string("true") : std::string("false"); };
  return "mb-" + text(showCPU) + "-" + text(showRAM) + "-" + std::to_string(percent(reading.cpu)) +
         "-" + std::to_string(percent(reading.ram));
}

std::optional<PreviewReading> readingOfIdentity(std::string_view identity) {
  constexpr std::string_view prefix = "mb-";
  if (!identity.starts_with(prefix)) {
    return std::nullopt;
  }
  std::string_view rest = identity.substr(prefix.size());
  // Both switch words must be valid, but their values are dropped: only the two numbers reach the
  // result.
  for (int i = 0; i < 2; ++i) {
    const auto dash = rest.find('-');
    if (dash == std::string_view::npos || !flag(rest.substr(0, dash))) {
      return std::nullopt;
    }
    rest.remove_prefix(dash + 1);
  }
  const auto cpu = number(rest);
  // Just one dash is taken as the separator, so a second one stays as the sign of the memory
  // number.
  if (!cpu || !rest.starts_with('-')) {
    return std::nullopt;
  }
  rest.remove_prefix(1);
  const auto ram = number(rest);
  // Text left after the second number makes the whole identity invalid.
  if (!ram || !rest.empty()) {
    return std::nullopt;
  }
  return PreviewReading{fraction(*cpu), fraction(*ram)};
}

std::string orDash(std::string_view text) {
  return text.empty() ? std::string("\u2014") : std::string(text);
}

}  // namespace corvane::SettingsGeneralRules
