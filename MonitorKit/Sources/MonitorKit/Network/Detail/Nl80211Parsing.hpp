// Reading the kernel's Wi-Fi (nl80211) replies: the attribute streams of an interface, a station
// and a scanned network, parsed into plain facts, and the pure rules that turn those facts into
// the Wi-Fi interface state. Kept apart from the socket so captured attribute data can be tested.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <MonitorKit/Network/WiFiDetails.hpp>

namespace corvane::Detail::Nl80211 {

using Bytes = std::span<const std::uint8_t>;

// From a GET_INTERFACE reply.
struct InterfaceFacts {
  std::optional<std::uint32_t> ifindex;
  std::optional<std::string> name;
  std::optional<std::string> ssid;  // absent when not associated or not valid UTF-8
  std::optional<std::uint32_t> frequencyMHz;
  std::optional<std::uint32_t> channelWidth;  // the kernel's nl80211_chan_width
};

enum class RateGeneration { legacy, ht, vht, he, eht };

// From a GET_STATION reply: the access point as this interface sees it.
struct StationFacts {
  std::optional<int> signalDbm;
  std::optional<double> transmitRateMbps;
  std::optional<RateGeneration> transmitGeneration;
};

// From a GET_SCAN reply.
struct NetworkFacts {
  bool associated = false;
  std::optional<std::uint16_t> capability;
  std::vector<std::uint8_t> informationElements;
};

// Each parser takes the attributes of one reply (the bytes after the generic netlink header);
// nothing when they do not parse.
[[nodiscard]] std::optional<InterfaceFacts> parseInterface(Bytes attributes);
[[nodiscard]] std::optional<StationFacts> parseStation(Bytes attributes);
[[nodiscard]] std::optional<NetworkFacts> parseNetwork(Bytes attributes);

// The security a network advertises: its RSN and WPA information elements (key management
// suites) and, without them, the privacy bit of its capability (WEP) or open.
[[nodiscard]] WiFiSecurity securityOf(std::optional<std::uint16_t> capability,
                                      Bytes informationElements);

// Channel number, width and band code of a frequency and a kernel channel width.
[[nodiscard]] std::optional<WiFiChannel> channelOf(std::optional<std::uint32_t> frequencyMHz,
                                                   std::optional<std::uint32_t> channelWidth);

// The PHY mode the transmit rate was sent with; legacy rates by band (a on 5 and 6 GHz, b up to
// 11 Mbit/s on 2.4 GHz, else g).
[[nodiscard]] WiFiPHYMode phyModeOf(const StationFacts& station, int band);

// The state of a powered interface from what the kernel said about it.
[[nodiscard]] WiFiInterfaceState interfaceState(const InterfaceFacts& interface,
                                                const std::optional<StationFacts>& station,
                                                const std::optional<NetworkFacts>& network,
                                                std::optional<int> noiseDbm);

}  // namespace corvane::Detail::Nl80211
