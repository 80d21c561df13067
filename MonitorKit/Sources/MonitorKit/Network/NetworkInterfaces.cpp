/*
 * Turns the getifaddrs list into one merged record per interface name, reads byte counters from
 * sysfs, and applies prefix rules to interface names. The functions keep no state between calls,
 * so a caller that wants rates must keep earlier counters itself. pickPrimary works on usage
 * records that a caller builds from the address list and the counters, and among equal candidates
 * it relies on the order of the list it gets.
 */
#include <algorithm>
#include <ifaddrs.h>
#include <memory>
#include <netdb.h>

#include <net/if.h>
#include <sys/socket.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Network/NetworkInterfaces.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane::NetworkInterfaces {
namespace {

// The names and addresses in the list belong to it, so anything kept must be copied before this
// runs.
struct AddressListFree {
  void operator()(ifaddrs* list) const { ::freeifaddrs(list); }
};

// The name goes into the path as it stands, so readCounters checks it before calling.
std::optional<std::uint64_t> counter(const SystemRoots& roots, std::string_view name,
                                     std::string_view file) {
  const auto text = KernelFiles::trimmedText(
      roots.sysPath("class/net/" + std::string(name) + "/statistics/" + std::string(file)));
  return text ? KernelText::unsignedNumber(*text) : std::nullopt;
}

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return name.starts_with(prefix); });
}

}  // namespace

std::optional<std::vector<InterfaceAddressEntry>> readAddressList() {
  ifaddrs* raw = nullptr;
  if (::getifaddrs(&raw) != 0 || raw == nullptr) {
    return std::nullopt;
  }
  const std::unique_ptr<ifaddrs, AddressListFree> list(raw);
  std::vector<InterfaceAddressEntry> entries;
  for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_name == nullptr) {
      continue;
    }
    auto found = std::find_if(entries.begin(), entries.end(),
                              [&](const auto& known) { return known.name == entry->ifa_name; });
    if (found == entries.end()) {
      found = entries.insert(entries.end(), InterfaceAddressEntry{.name = entry->ifa_name});
    }
    found->flags |= entry->ifa_flags;
    const sockaddr* address = entry->ifa_addr;
    // ifa_addr may be null; the interface then still counts, with its name and flags.
    if (address == nullptr) {
      continue;
    }
    if (address->sa_family == AF_PACKET) {
      found->hasLinkLevelEntry = true;
    } else if (address->sa_family == AF_INET && !found->ipv4) {
      char host[NI_MAXHOST] = {};
      // NI_NUMERICHOST formats the address without a name lookup. On failure ipv4 stays empty, so
      // a later IPv4 entry can still fill it.
      if (::getnameinfo(address, sizeof(sockaddr_in), host, sizeof(host), nullptr, 0,
                        NI_NUMERICHOST) == 0) {
        found->ipv4 = KernelText::repairedUtf8(host);
      }
    }
  }
  return entries;
}

std::optional<InterfaceCounters> readCounters(const SystemRoots& roots, std::string_view name) {
  // The name becomes one folder in a path, so an empty name, a dot name or one with a slash is
  // refused.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  const auto received = counter(roots, name, "rx_bytes");
  const auto sent = counter(roots, name, "tx_bytes");
  if (!received || !sent) {
    return std::nullopt;
  }
  return InterfaceCounters{*received, *sent};
}

bool isEthernetOrWiFi(std::string_view name) {
  return startsWithAny(name, {"en", "eth", "wl"});
}

// utun needs its own prefix because utun0 does not begin with tun.
bool isTunnel(std::string_view name) {
  return startsWithAny(name, {"tun", "tap", "wg", "utun"});
}

std::string displayName(std::string_view name) {
  if (isEthernetOrWiFi(name)) {
    return "Ethernet/Wi\u2011Fi (" + std::string(name) + ")";
  }
  return std::string(name);
}

std::optional<std::string> pickPrimary(const std::vector<NetworkInterfaceUsage>& interfaces) {
  for (const auto& usage : interfaces) {
    if (isEthernetOrWiFi(usage.interface) && usage.ip) {
      return usage.interface;
    }
  }
  for (const auto& usage : interfaces) {
    if (isEthernetOrWiFi(usage.interface)) {
      return usage.interface;
    }
  }
  // max_element on an empty list returns end, which must not be dereferenced below.
  if (interfaces.empty()) {
    return std::nullopt;
  }
  // With no Ethernet or Wi-Fi name in the list, tun0 at 300 in and 200 out beats docker0 at 400 in
  // and 0 out, 500 to 400.
  const auto busiest =
      std::max_element(interfaces.begin(), interfaces.end(), [](const auto& a, const auto& b) {
        // Strictly less keeps the first of equals, as a stable sort by traffic would.
        return a.bytesInPerSec + a.bytesOutPerSec < b.bytesInPerSec + b.bytesOutPerSec;
      });
  return busiest->interface;
}

}  // namespace corvane::NetworkInterfaces
