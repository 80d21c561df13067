// The Wi-Fi interface's state in the numeric codes the connection texts are keyed by, and the
// translation of that state into the texts the connection details show.
#pragma once

#include <optional>
#include <string>

namespace corvane {

// Security of the associated network, by the codes the security-name table uses.
enum class WiFiSecurity : int {
  none = 0,
  wep = 1,
  wpaPersonal = 2,
  wpaPersonalMixed = 3,
  wpa2Personal = 4,
  personal = 5,
  dynamicWEP = 6,
  wpaEnterprise = 7,
  wpaEnterpriseMixed = 8,
  wpa2Enterprise = 9,
  enterprise = 10,
  wpa3Personal = 11,
  wpa3Enterprise = 12,
  wpa3Transition = 13,
  owe = 14,
  oweTransition = 15,
  unknown = -1,
};

// PHY generation: 1 a, 2 b, 3 g, 4 n, 5 ac, 6 ax, 7 be; 0 none.
enum class WiFiPHYMode : int { none = 0, a = 1, b = 2, g = 3, n = 4, ac = 5, ax = 6, be = 7 };

struct WiFiChannel {
  int number = 0;
  int width = 0;  // 1 20 MHz, 2 40 MHz, 3 80 MHz, 4 160 MHz; other values unknown
  int band = 0;   // 1 2.4 GHz, 2 5 GHz, 3 6 GHz; other values unknown
  bool operator==(const WiFiChannel&) const = default;
};

// What the system's Wi-Fi interface reports.
struct WiFiInterfaceState {
  bool powerOn = false;
  std::optional<std::string> ssid;
  std::optional<int> rssi;   // dBm
  std::optional<int> noise;  // dBm
  double transmitRateMbps = 0;
  std::optional<WiFiChannel> channel;
  WiFiSecurity security = WiFiSecurity::unknown;
  WiFiPHYMode phyMode = WiFiPHYMode::none;
  bool operator==(const WiFiInterfaceState&) const = default;
};

// The Wi-Fi texts of the connection details; every field absent when there is no Wi-Fi interface
// or it is powered off.
struct WiFiPack {
  std::optional<std::string> mediaLabel;
  std::optional<std::string> linkKind;
  std::optional<std::string> ssid;
  std::optional<std::string> security;
  std::optional<std::string> band;
  std::optional<std::string> channel;
  std::optional<int> rssi;
  std::optional<int> noise;
  std::optional<std::string> phyMode;
  std::optional<double> transmitRateMbps;
  bool operator==(const WiFiPack&) const = default;
};

namespace WiFiDetails {

// "Open", "WEP", "WPA Personal", ...; "—" for a code outside the table.
[[nodiscard]] std::string securityName(WiFiSecurity security);
// "802.11a" ... "802.11ax (HE)"; "—" for none and 802.11be.
[[nodiscard]] std::string phyModeName(WiFiPHYMode mode);
// "20 MHz" ... "160 MHz"; "—" otherwise.
[[nodiscard]] std::string channelWidthLabel(int width);
// "2.4 GHz", "5 GHz", "6 GHz"; nothing otherwise.
[[nodiscard]] std::optional<std::string> bandLabel(int band);

// The pack of an interface (empty without one or when it is powered off).
[[nodiscard]] WiFiPack pack(const std::optional<WiFiInterfaceState>& interface);

}  // namespace WiFiDetails
}  // namespace corvane
