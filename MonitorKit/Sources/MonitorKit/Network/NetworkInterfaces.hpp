// What the network sampler needs to know about the machine's interfaces: the address list (flags,
// first IPv4 address, whether a link-level entry exists), the kernel's 64-bit byte counters, and
// the naming rules that stand for the Ethernet/Wi-Fi and tunnel families of interfaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Network/NetworkOverview.hpp>
#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

// One interface as the address list shows it, all its entries merged.
struct InterfaceAddressEntry {
  std::string name;
  unsigned int flags = 0;           // IFF_UP, IFF_LOOPBACK, ...
  std::optional<std::string> ipv4;  // the first IPv4 address, dotted
  bool hasLinkLevelEntry = false;   // the kernel lists a packet-level entry for it

  bool operator==(const InterfaceAddressEntry&) const = default;
};

struct InterfaceCounters {
  std::uint64_t received = 0;
  std::uint64_t sent = 0;
};

namespace NetworkInterfaces {

// The machine's interfaces from getifaddrs, in the order it first lists each; nothing when it
// fails.
[[nodiscard]] std::optional<std::vector<InterfaceAddressEntry>> readAddressList();

// sys/class/net/<name>/statistics/{rx,tx}_bytes; nothing when either is unreadable.
[[nodiscard]] std::optional<InterfaceCounters> readCounters(const SystemRoots& roots,
                                                            std::string_view name);

// Ethernet or Wi-Fi by name: en*, eth*, wl* (which includes wlan*).
[[nodiscard]] bool isEthernetOrWiFi(std::string_view name);
// A tunnel by name: tun*, tap*, wg*, utun*.
[[nodiscard]] bool isTunnel(std::string_view name);
// "Ethernet/Wi‑Fi (" + name + ")" for Ethernet and Wi-Fi names, else the name.
[[nodiscard]] std::string displayName(std::string_view name);

// The primary interface: the first Ethernet/Wi-Fi one with an IPv4 address, else the first
// Ethernet/Wi-Fi one, else the busiest (stable for equal traffic); nothing for an empty list.
[[nodiscard]] std::optional<std::string> pickPrimary(
    const std::vector<NetworkInterfaceUsage>& interfaces);

}  // namespace NetworkInterfaces
}  // namespace corvane
