/*
 * Turns one Wi-Fi interface state into display texts through fixed tables. pack is the entry that
 * combines the others: it copies the measured values, looks up each code, and fills the optional
 * fields only where the state has something to show. Nothing is kept between calls.
 */
#include <MonitorKit/Network/WiFiDetails.hpp>

namespace corvane::WiFiDetails {
namespace {

// U+2011 NON-BREAKING HYPHEN in every spelling of Wi-Fi; U+2014 for an unknown value.
constexpr const char* wifi = "Wi\u2011Fi";
constexpr const char* unknownText = "\u2014";

}  // namespace

std::string securityName(WiFiSecurity security) {
  switch (security) {
    case WiFiSecurity::none:
      return "Open";
    case WiFiSecurity::wep:
      return "WEP";
    case WiFiSecurity::wpaPersonal:
      return "WPA Personal";
    case WiFiSecurity::wpaPersonalMixed:
      return "WPA Personal Mixed";
    case WiFiSecurity::wpa2Personal:
      return "WPA2 Personal";
    case WiFiSecurity::wpaEnterprise:
      return "WPA Enterprise";
    case WiFiSecurity::wpa2Enterprise:
      return "WPA2 Enterprise";
    case WiFiSecurity::wpa3Personal:
      return "WPA3 Personal";
    case WiFiSecurity::wpa3Enterprise:
      return "WPA3 Enterprise";
    // Covers named codes without a text of their own too, such as owe and wpa3Transition, as well
    // as unknown.
    default:
      return unknownText;
  }
}

std::string phyModeName(WiFiPHYMode mode) {
  switch (mode) {
    case WiFiPHYMode::a:
      return "802.11a";
    case WiFiPHYMode::b:
      return "802.11b";
    case WiFiPHYMode::g:
      return "802.11g";
    case WiFiPHYMode::n:
      return "802.11n (HT)";
    case WiFiPHYMode::ac:
      return "802.11ac (VHT)";
    case WiFiPHYMode::ax:
      return "802.11ax (HE)";
    default:
      return unknownText;
  }
}

std::string channelWidthLabel(int width) {
  switch (width) {
    case 1:
      return "20 MHz";
    case 2:
      return "40 MHz";
    case 3:
      return "80 MHz";
    case 4:
      return "160 MHz";
    default:
      return unknownText;
  }
}

std::optional<std::string> bandLabel(int band) {
  switch (band) {
    case 1:
      return "2.4 GHz";
    case 2:
      return "5 GHz";
    case 3:
      return "6 GHz";
    // Absent rather than a dash, so an unknown band leaves the pack's band field empty.
    default:
      return std::nullopt;
  }
}

WiFiPack pack(const std::optional<WiFiInterfaceState>& interface) {
  if (!interface || !interface->powerOn) {
    return {};
  }
  // Security and PHY mode are always set from here on, as a dash when unknown, while ssid, rssi
  // and noise stay absent if the state lacks them.
  WiFiPack result{
      .mediaLabel = wifi,
      .linkKind = wifi,
      .ssid = interface->ssid,
      .security = securityName(interface->security),
      .rssi = interface->rssi,
      .noise = interface->noise,
      .phyMode = phyModeName(interface->phyMode),
  };
  // Zero is the state's default rate, so it is left absent instead of being shown as a real 0
  // Mbps.
  if (interface->transmitRateMbps > 0) {
    result.transmitRateMbps = interface->transmitRateMbps;
  }
  // Channel 36 with width 3 and band 2 gives "36 (80 MHz)", "5 GHz" and a media label ending in "
  // 5/6". An unknown width still shows the number, as "36 (—)".
  if (const auto& channel = interface->channel) {
    result.channel =
        std::to_string(channel->number) + " (" + channelWidthLabel(channel->width) + ")";
    result.band = bandLabel(channel->band);
    if (channel->band == 2) {
      result.mediaLabel = std::string(wifi) + " 5/6";
    } else if (channel->band == 3) {
      result.mediaLabel = std::string(wifi) + " 6E";
    }
  }
  return result;
}

}  // namespace corvane::WiFiDetails
