// The network reading: the listed interfaces with their counters and rates, the primary one and
// its recent traffic, the connection details, and the confirmed public address with its place
// and history. None of these values is stored in a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <MonitorKit/Network/IPHistoryEntry.hpp>
#include <MonitorKit/Network/NetworkConnectionDetails.hpp>
#include <MonitorKit/Sampling/MonitorTime.hpp>
#include <PlatformKit/Clock.hpp>

namespace corvane {

// One network interface, identified by `interface`.
struct NetworkInterfaceUsage {
  std::string interface;    // "eth0", "wlan0"
  std::string displayName;  // "Ethernet/Wi‑Fi (eth0)" for Ethernet and Wi-Fi names, else the name
  double bytesInPerSec = 0;   // 0 when not measured
  double bytesOutPerSec = 0;  // 0 when not measured
  std::uint64_t totalIn = 0;
  std::uint64_t totalOut = 0;
  std::optional<std::string> ip;  // first IPv4 address, dotted
  bool isPrimary = false;

  bool operator==(const NetworkInterfaceUsage&) const = default;
};

// The primary interface's rates at one read, identified by `date`.
struct NetworkTrafficSample {
  Clock::WallTime date;
  double downBytesPerSec = 0;
  double upBytesPerSec = 0;

  bool operator==(const NetworkTrafficSample&) const = default;
};

struct NetworkOverview {
  // Time of the read when the primary interface's rates were measured in it, else distantPast.
  Clock::WallTime sampledAt = distantPast;
  double freshnessLimit = 15;
  std::vector<NetworkInterfaceUsage> interfaces;  // primary first
  std::optional<NetworkInterfaceUsage> primary;
  NetworkConnectionDetails details = NetworkConnectionDetails::empty();
  std::vector<NetworkTrafficSample> history;  // oldest first, at most 60
  std::vector<IPHistoryEntry> ipHistory;      // newest first
  double bandwidthUsage = 0;                  // share of the link speed, 0 to 1
  std::optional<std::string> publicIPCity;
  std::optional<std::string> publicIPCountry;
  std::optional<std::string> publicIPCountryCode;
  std::optional<Clock::WallTime> publicIPConfirmedSince;

  // `fields` with its country code normalised (or found from the country name), as every
  // overview the sampler builds has it.
  [[nodiscard]] static NetworkOverview make(NetworkOverview fields);
  // No interfaces, no public address, details with "—" labels, not fresh.
  [[nodiscard]] static NetworkOverview empty() { return {}; }

  // The primary interface's receive plus send rate; 0 without one.
  [[nodiscard]] double totalThroughput() const;
  [[nodiscard]] std::optional<std::string> publicIPPlaceLabel() const;
  [[nodiscard]] std::optional<std::string> publicIPFlagEmoji() const;
  // The entries dated at or after the same clock time `days` calendar days before `now`, in
  // their order; all of them for an absent or non-positive `days`.
  [[nodiscard]] std::vector<IPHistoryEntry> ipHistoryInLastDays(std::optional<int> days,
                                                                Clock::WallTime now) const;

  bool operator==(const NetworkOverview&) const = default;
};

}  // namespace corvane
