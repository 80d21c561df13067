/*
 * The stored window setting selects which history entries are listed, and each entry is then
 * reduced to a main text and an optional subtitle. The current exit is described separately, from
 * the network overview. Throughout, a window below 1 means the whole history.
 */
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"

#include <algorithm>
#include <cstdint>

#include <MonitorKit/Network/CountryFlag.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"

namespace corvane::MonitorIPHistoryTexts {
namespace {

const std::string missing(Format::missingValue);

// An empty string counts as absent, so it adds no dangling separator.
bool filled(const std::optional<std::string>& text) {
  return text && !text->empty();
}

}  // namespace

int storedWindowDays(const UserDefaults& defaults) {
  const UserDefaults::Lookup<std::int64_t> days = defaults.integer(windowDaysKey);
  // Clamped while still 64 bits wide, so the cast to `int` cannot change the value: a stored
  // 100000 becomes 36500 and -7 becomes -1.
  return days ? static_cast<int>(std::clamp<std::int64_t>(*days, -1, 36500)) : defaultWindowDays;
}

std::vector<WindowChip> windowChips(int windowDays) {
  const std::pair<int, const char*> choices[] = {{3, "monitor.ip.window_3d"},
                                                 {5, "monitor.ip.window_5d"},
                                                 {7, "monitor.ip.window_7d"},
                                                 {0, "monitor.ip.window_all"}};
  std::vector<WindowChip> chips;
  for (const auto& [days, key] : choices) {
    // Selection needs an exact match. A stored window of 10, or of -1, leaves every chip
    // unselected.
    chips.push_back({.days = days, .label = L10n::string(key), .selected = days == windowDays});
  }
  return chips;
}

std::vector<IPHistoryEntry> windowedHistory(const NetworkOverview& network, int windowDays,
                                            Clock::WallTime now) {
  return windowDays < 1 ? network.ipHistory : network.ipHistoryInLastDays(windowDays, now);
}

std::string emptyHistoryTitle(int windowDays) {
  return windowDays < 1 ? L10n::string("monitor.ip.empty_all")
                        : L10n::format("monitor.ip.empty_window", {windowDays});
}

std::string noteText(const std::string& note) {
  // Both stored spellings of the first confirmation map to one localized text; any other note is
  // shown as written.
  if (note == "first_confirm" || note == "首次确认") {
    return L10n::string("monitor.ip.note_first");
  }
  return note;
}

std::string historyText(const IPHistoryEntry& entry) {
  // A full change wins over the note, which is then not shown.
  if (entry.from && entry.to) {
    return *entry.from + " → " + *entry.to;
  }
  if (entry.note) {
    return entry.to ? *entry.to + " · " + noteText(*entry.note) : noteText(*entry.note);
  }
  // No note is left at this point: a lone new address is shown, a lone old one gives the missing
  // sign.
  return !entry.from && entry.to ? *entry.to : missing;
}

std::optional<std::string> historySubtitle(const IPHistoryEntry& entry) {
  std::vector<std::string> parts;
  if (std::optional<std::string> place = entry.placeLabel()) {
    parts.push_back(std::move(*place));
  }
  // The network name replaces the interface name, so there are never more than two parts to join
  // below.
  if (filled(entry.ssid)) {
    parts.push_back(*entry.ssid);
  } else if (filled(entry.interfaceName)) {
    parts.push_back(*entry.interfaceName);
  }
  if (parts.empty()) {
    return std::nullopt;
  }
  return parts.size() == 1 ? parts[0] : parts[0] + " · " + parts[1];
}

CurrentExit currentExit(const NetworkOverview& network, Clock::WallTime now) {
  const std::optional<std::string>& address = network.details.publicIP;
  const std::optional<std::string> place = network.publicIPPlaceLabel();
  CurrentExit made;
  // Without an address a waiting text stands here and `exitText` stays empty.
  made.address = address ? *address : L10n::string("monitor.ip.wait_confirm");
  if (place) {
    made.place = *place;
  } else if (address) {
    // The unknown-city text needs an address; with neither address nor place, `place` stays empty.
    made.place = L10n::string("monitor.ip.city_unknown");
  }
  made.stability =
      L10n::format("monitor.ip.stable_prefix",
                   {Formatter::shared().stableDuration(network.publicIPConfirmedSince, now)});
  if (address) {
    made.exitText = L10n::format("monitor.ip.exit_ip", {*address});
  }
  return made;
}

}  // namespace corvane::MonitorIPHistoryTexts
