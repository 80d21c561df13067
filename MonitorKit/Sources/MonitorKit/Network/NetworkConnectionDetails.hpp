// The description of the machine's connection that the network overview carries: the Wi-Fi
// network with its security, band, channel, signal, PHY mode and transmit rate, the link speed,
// the local and public addresses, the primary interface's hardware address, the default gateway
// and the name servers.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane {

struct NetworkConnectionDetails {
  std::string mediaLabel;  // "Wi‑Fi", "Wi‑Fi 5/6", "Wi‑Fi 6E", "Ethernet / Wi‑Fi", a name or "—"
  std::string linkKind;  // "Wi‑Fi" with Wi-Fi details, else "Network"; "—" when empty
  std::optional<std::string> ssid;
  std::optional<std::string> security;     // "WPA2 Personal", ..., "—" when unknown
  std::optional<std::string> band;         // "2.4 GHz", "5 GHz", "6 GHz"
  std::optional<std::string> channel;      // "36 (80 MHz)"
  std::optional<int> rssi;                 // dBm
  std::optional<int> noise;                // dBm
  std::optional<std::string> phyMode;      // "802.11ax (HE)", ..., "—"
  std::optional<double> transmitRateMbps;  // present only when above 0
  std::optional<double> linkSpeedBps;      // bytes per second: transmit rate × 125,000
  std::optional<std::string> localIPv4;
  std::optional<std::string> publicIP;  // absent while the public address lookup is off
  std::optional<std::string> mac;       // "0a:1b:2c:3d:4e:5f"
  std::optional<std::string> gateway;
  std::vector<std::string> dns;
  std::optional<std::string> interfaceName;

  // Media label and link kind "—", everything else absent or empty.
  [[nodiscard]] static NetworkConnectionDetails empty();

  bool operator==(const NetworkConnectionDetails&) const = default;
};

}  // namespace corvane
