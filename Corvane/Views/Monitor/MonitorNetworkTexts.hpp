// Every text and fraction of the network pane's overview, traffic and details cards, computed from
// one network reading. Readouts are written without a locale; keyed texts are formats of the
// interface language; outside texts (names, addresses, labels) pass through unchanged. The pane
// applies no freshness test: the latest reading is shown whatever its age.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/NetworkOverview.hpp>
#include <PlatformKit/UserDefaults.hpp>

namespace corvane::MonitorNetworkTexts {

// Full scale of the link speed bar, in megabits per second.
inline constexpr double linkSpeedFullScale = 2400;
inline constexpr std::size_t sampleLimit = 60;

// One labelled metric with its optional thin bar.
struct Metric {
  std::string title;
  std::string value;
  double progress = 0;
  bool showBar = true;
  bool operator==(const Metric&) const = default;
};

struct Overview {
  // The link speed or the transmit rate is known and above 0.
  bool linkPresent = false;
  double ringProgress = 0;
  std::string ringCenter;
  // Download, upload, signal and link speed, in that order.
  std::vector<Metric> metrics;
  bool operator==(const Overview&) const = default;
};

struct Row {
  std::string label;
  std::string value;
  bool operator==(const Row&) const = default;
};

// The transmit rate when above 0, else the link speed in megabits; "%.1f Gbps" from 1000 on
// (tested before rounding), else "%.0f Mbps"; "—" without either.
[[nodiscard]] std::string linkSpeedText(const NetworkConnectionDetails& details);
// The transmit rate over 2400, at most 1; 0 without a rate above 0 (a wired link).
[[nodiscard]] double linkSpeedProgress(const NetworkConnectionDetails& details);
// Empty at -90 dBm or weaker, full at -30 dBm or stronger; 0 without a reading.
[[nodiscard]] double signalProgress(std::optional<int> rssi);

[[nodiscard]] Overview overview(const NetworkOverview& network);
// The total rate without "/s": "0 B" without a primary interface.
[[nodiscard]] std::string headline(const NetworkOverview& network);
// The number of traffic samples, held within 1 to 60.
[[nodiscard]] int sampleCount(const NetworkOverview& network);
[[nodiscard]] std::string sampleCountText(const NetworkOverview& network);

// "monitor.net.kind" for a generic kind ("Network" or "网络", trimmed), else the trimmed kind.
[[nodiscard]] std::string localizedLinkKind(std::string_view kind);
// "monitor.ip.lookup_off" while the lookup is off, else the address or "monitor.ip.probing".
[[nodiscard]] std::string publicIPDetailLine(const NetworkConnectionDetails& details,
                                             bool lookupOn);
// Whether the public address lookup is on: this build has an echo service and the preference
// holds a Boolean true (not 1, not "true").
[[nodiscard]] bool publicIPLookupOn(const UserDefaults& defaults, bool echoAvailable);
// The fourteen rows of the details card.
[[nodiscard]] std::vector<Row> detailRows(const NetworkOverview& network, bool lookupOn);

}  // namespace corvane::MonitorNetworkTexts
