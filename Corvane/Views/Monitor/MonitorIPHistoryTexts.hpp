// The texts of the public address history: the history window shared by the dashboard and the
// network pane ("ip.history.window.days", 3 when absent, below 1 meaning all), its chips, the
// current exit address, and each recorded entry's line and subtitle. Addresses, places and
// network names pass through unchanged.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/NetworkOverview.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane::MonitorIPHistoryTexts {

inline constexpr std::string_view windowDaysKey = "ip.history.window.days";
inline constexpr int defaultWindowDays = 3;

// The stored window: 3 when absent or not an integer, held within -1 ... 36500.
[[nodiscard]] int storedWindowDays(const UserDefaults& defaults);

struct WindowChip {
  int days = 0;
  std::string label;
  bool selected = false;
  bool operator==(const WindowChip&) const = default;
};
// 3, 5, 7 days and all (0); a chip is selected when its days equal `windowDays`.
[[nodiscard]] std::vector<WindowChip> windowChips(int windowDays);

[[nodiscard]] std::vector<IPHistoryEntry> windowedHistory(const NetworkOverview& network,
                                                          int windowDays, Clock::WallTime now);
[[nodiscard]] std::string emptyHistoryTitle(int windowDays);

// "monitor.ip.note_first" for a first confirmation ("first_confirm" or "首次确认"), else `note`.
[[nodiscard]] std::string noteText(const std::string& note);
// "A → B" for a change, "B · note" for a first confirmation, else what is known or "—".
[[nodiscard]] std::string historyText(const IPHistoryEntry& entry);
// The place and the Wi-Fi network (else the interface) joined with " · "; none when neither.
[[nodiscard]] std::optional<std::string> historySubtitle(const IPHistoryEntry& entry);

struct CurrentExit {
  std::string address;
  std::string place;
  std::string stability;
  // "monitor.ip.exit_ip" with the address for the empty history; empty without an address.
  std::string exitText;
  bool operator==(const CurrentExit&) const = default;
};
[[nodiscard]] CurrentExit currentExit(const NetworkOverview& network, Clock::WallTime now);

}  // namespace corvane::MonitorIPHistoryTexts
