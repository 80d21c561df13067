/*
 * Builds the Wi-Fi state in stages, each of which can end the read early: find the interface in
 * sysfs, check that it is up and not blocked, then query nl80211 and add the noise from proc. The
 * netlink socket is opened on first need and kept for later reads, until a failed query discards
 * it. The next read then opens a new one.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include <linux/nl80211.h>
#include <net/if.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Network/Detail/Nl80211Parsing.hpp>
#include <MonitorKit/Network/Detail/Nl80211Socket.hpp>
#include <MonitorKit/Network/WiFiReader.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

namespace Nl80211 = Detail::Nl80211;

// A file that could not be read counts as not set.
bool isOne(const std::optional<std::string>& text) {
  return text && *text == "1";
}

}  // namespace

WiFiReader::WiFiReader(SystemRoots roots) : roots_(std::move(roots)) {}

// Defined here because the header only forward-declares Socket, and destroying the unique_ptr
// needs the complete type.
WiFiReader::~WiFiReader() = default;

std::optional<std::string> WiFiReader::interfaceName() const {
  const std::string folder = roots_.sysPath("class/net");
  Result<std::vector<std::string>> names = FileSystem::contentsOfDirectory(folder);
  if (!names) {
    return std::nullopt;
  }
  // Sorting makes the choice repeatable when there are several Wi-Fi devices, whatever order the
  // directory lists them in.
  std::sort(names->begin(), names->end());
  for (const std::string& name : *names) {
    const std::string device = folder + "/" + name;
    if (FileSystem::isDirectory(device + "/wireless") || FileSystem::exists(device + "/phy80211")) {
      return name;
    }
  }
  return std::nullopt;
}

bool WiFiReader::isPoweredOn(const std::string& interface) const {
  const std::string device = roots_.sysPath("class/net/" + interface);
  const auto flags = KernelFiles::trimmedText(device + "/flags");
  const auto value = flags ? KernelText::hexadecimalNumber(*flags) : std::nullopt;
  // The flags are hexadecimal text: 0x1003 has the IFF_UP bit (0x1) set, 0x1002 does not.
  // Unreadable flags count as down.
  if (!value || (*value & IFF_UP) == 0) {
    return false;
  }
  // A radio switched off by software or by its switch counts as powered off.
  const std::string phy = device + "/phy80211";
  // A folder that cannot be listed yields no entries, so a device without rfkill information is
  // taken as not blocked.
  for (const std::string& entry :
       FileSystem::contentsOfDirectory(phy).valueOr(std::vector<std::string>{})) {
    if (entry.starts_with("rfkill") &&
        (isOne(KernelFiles::trimmedText(phy + "/" + entry + "/soft")) ||
         isOne(KernelFiles::trimmedText(phy + "/" + entry + "/hard")))) {
      return false;
    }
  }
  return true;
}

std::optional<WiFiInterfaceState> WiFiReader::read() {
  const std::optional<std::string> interface = interfaceName();
  if (!interface) {
    return std::nullopt;
  }
  if (!isPoweredOn(*interface)) {
    return WiFiInterfaceState{.powerOn = false};
  }
  if (auto state = askKernel(*interface)) {
    return state;
  }
  // Powered, but the kernel told us nothing more: every detail unknown.
  return WiFiInterfaceState{.powerOn = true};
}

std::optional<WiFiInterfaceState> WiFiReader::askKernel(const std::string& interface) {
  const auto indexText =
      KernelFiles::trimmedText(roots_.sysPath("class/net/" + interface + "/ifindex"));
  const auto index = indexText ? KernelText::unsignedNumber(*indexText) : std::nullopt;
  // The bound keeps the later cast to 32 bits from cutting the index down to that of another
  // interface.
  if (!index || *index > UINT32_MAX) {
    return std::nullopt;
  }
  if (!socket_) {
    socket_ = Nl80211::Socket::open();
    if (!socket_) {
      return std::nullopt;
    }
  }
  // Reports a failed query as an empty list and drops the socket. Calls dereference socket_
  // unchecked, so each one after the first must test it again.
  auto ask = [&](std::uint8_t command, bool dump) {
    auto replies = socket_->query(command, static_cast<std::uint32_t>(*index), dump);
    if (!replies) {
      socket_.reset();  // a late reply would confuse the next exchange
    }
    return replies.value_or(std::vector<std::vector<std::uint8_t>>{});
  };
  const auto interfaceReplies = ask(NL80211_CMD_GET_INTERFACE, false);
  const auto facts =
      interfaceReplies.empty() ? std::nullopt : Nl80211::parseInterface(interfaceReplies.front());
  // Without the interface's own facts there is no state to build; read() then reports it as
  // powered on with unknown details.
  if (!facts) {
    return std::nullopt;
  }
  std::optional<Nl80211::StationFacts> station;
  std::optional<Nl80211::NetworkFacts> network;
  // Station and scan data are requested only when the interface reports a network name. The first
  // station reply that parses is used.
  if (facts->ssid && socket_) {
    for (const auto& reply : ask(NL80211_CMD_GET_STATION, true)) {
      if ((station = Nl80211::parseStation(reply))) {
        break;
      }
    }
  }
  if (facts->ssid && socket_) {
    // A scan dump can list neighbouring networks as well, so only the entry marked as associated
    // may describe this connection.
    for (const auto& reply : ask(NL80211_CMD_GET_SCAN, true)) {
      if (auto candidate = Nl80211::parseNetwork(reply); candidate && candidate->associated) {
        network = std::move(candidate);
        break;
      }
    }
  }
  // Noise comes from a separate table, so a failure to read it leaves the other details intact.
  const auto table = KernelFiles::text(roots_.procPath("net/wireless"));
  return Nl80211::interfaceState(*facts, station, network,
                                 table ? parseWirelessNoise(*table, interface) : std::nullopt);
}

std::optional<int> WiFiReader::parseWirelessNoise(std::string_view table,
                                                  std::string_view interface) {
  std::optional<int> noise;
  KernelText::forEachLine(table, [&](std::string_view line) {
    const std::string_view trimmed = KernelText::trimmed(line);
    const std::size_t colon = trimmed.find(':');
    // The callback cannot stop the iteration, so once a noise value is found the remaining lines
    // are skipped here. Lines without a colon, such as the table's headings, are passed over.
    if (noise || colon == std::string_view::npos || trimmed.substr(0, colon) != interface) {
      return;
    }
    // status, link quality, signal level, noise level, ...
    const std::vector<std::string_view> fields = KernelText::fields(trimmed.substr(colon + 1));
    if (fields.size() < 4) {
      return;
    }
    // For "wlan0: 0000 54. -56. -95. 0" the fields after the colon are 0000, 54., -56. and -95.,
    // so index 3 is the noise. Dropping the trailing dot leaves -95.
    std::string_view level = fields[3];
    if (level.ends_with('.')) {
      level.remove_suffix(1);
    }
    const std::optional<double> value = KernelText::decimalNumber(level);
    if (value && *value > -256 && *value < 0) {
      noise = static_cast<int>(std::lround(*value));
    }
  });
  return noise;
}

}  // namespace corvane
