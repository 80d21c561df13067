/*
 * Finds the default gateway, the name servers and an interface's hardware address in text files of
 * the kernel and the resolver. Each reading method fetches its text below the configured roots and
 * hands it to a parser that works on the text alone. A missing or unusable text gives no value, or
 * an empty list for the name servers.
 */
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>
#include <utility>

#include <arpa/inet.h>
#include <net/route.h>

#include <MonitorKit/Detail/KernelFiles.hpp>
#include <MonitorKit/Network/NetworkContextReader.hpp>
#include <PlatformKit/KernelText.hpp>

namespace corvane {
namespace {

// The name becomes one component of a path, so a separator or a dot name would lead to a different
// file, and a NUL would cut the path short.
bool isSafeInterfaceName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> NetworkContextReader::defaultGateway() const {
  const auto table = KernelFiles::text(roots_.procPath("net/route"));
  return table ? parseDefaultGateway(*table) : std::nullopt;
}

std::vector<std::string> NetworkContextReader::dnsServers() const {
  const auto configured = KernelFiles::text(roots_.etcPath("resolv.conf"));
  std::vector<std::string> servers =
      configured ? parseNameServers(*configured) : std::vector<std::string>{};
  // The emptiness test is needed because all_of is true for an empty list. One server other than
  // the stub is enough to keep the configured list.
  const bool onlyStub = !servers.empty() &&
                        std::all_of(servers.begin(), servers.end(), [](const std::string& server) {
                          return server == resolvedStubAddress;
                        });
  if (onlyStub) {
    if (const auto upstream = KernelFiles::text(roots_.runPath("systemd/resolve/resolv.conf"))) {
      // The stub address stays in the result when the upstream file is missing or names no server.
      if (std::vector<std::string> real = parseNameServers(*upstream); !real.empty()) {
        return real;
      }
    }
  }
  return servers;
}

std::optional<std::string> NetworkContextReader::macAddress(std::string_view interface) const {
  if (!isSafeInterfaceName(interface)) {
    return std::nullopt;
  }
  const auto text =
      KernelFiles::trimmedText(roots_.sysPath("class/net/" + std::string(interface) + "/address"));
  return text ? parseHardwareAddress(*text) : std::nullopt;
}

std::optional<std::string> NetworkContextReader::parseDefaultGateway(std::string_view routeTable) {
  std::optional<std::string> best;
  std::uint64_t bestMetric = std::numeric_limits<std::uint64_t>::max();
  bool header = true;
  KernelText::forEachLine(routeTable, [&](std::string_view line) {
    if (std::exchange(header, false)) {
      return;
    }
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT
    const std::vector<std::string_view> fields = KernelText::fields(line);
    // The mask, at index 7, is the last field used, so shorter lines are skipped.
    if (fields.size() < 8) {
      return;
    }
    const auto destination = KernelText::hexadecimalNumber(fields[1]);
    const auto gateway = KernelText::hexadecimalNumber(fields[2]);
    const auto flags = KernelText::hexadecimalNumber(fields[3]);
    const auto metric = KernelText::unsignedNumber(fields[6]);
    const auto mask = KernelText::hexadecimalNumber(fields[7]);
    // Accepts only a default route (destination and mask both 0) that is up and has a gateway. The
    // lowest metric wins and the earlier line wins a tie: with metrics 600, 100 and 100, the
    // second line is kept. The gateway must fit 32 bits before it is narrowed below.
    if (!destination || !gateway || !flags || !metric || !mask || *destination != 0 || *mask != 0 ||
        (*flags & RTF_UP) == 0 || (*flags & RTF_GATEWAY) == 0 ||
        *gateway > std::numeric_limits<std::uint32_t>::max() || (best && *metric >= bestMetric)) {
      return;
    }
    // The kernel prints the address as the number its bytes make in this machine's order.
    in_addr address{};
    // No byte swap is needed: on a little-endian machine 0101A8C0 lies in memory as C0 A8 01 01,
    // which reads as 192.168.1.1.
    address.s_addr = static_cast<std::uint32_t>(*gateway);
    char text[INET_ADDRSTRLEN] = {};
    if (::inet_ntop(AF_INET, &address, text, sizeof(text)) != nullptr) {
      best = text;
      bestMetric = *metric;
    }
  });
  return best;
}

std::vector<std::string> NetworkContextReader::parseNameServers(std::string_view resolvConf) {
  std::vector<std::string> servers;
  KernelText::forEachLine(resolvConf, [&](std::string_view line) {
    const std::vector<std::string_view> fields = KernelText::fields(line);
    // A comment sign right after the keyword means no address was given. Words after the address
    // are ignored.
    if (fields.size() >= 2 && fields[0] == "nameserver" && fields[1].front() != '#' &&
        fields[1].front() != ';') {
      servers.emplace_back(fields[1]);
    }
  });
  return servers;
}

std::optional<std::string> NetworkContextReader::parseHardwareAddress(std::string_view text) {
  text = KernelText::trimmed(text);
  // Six pairs of digits and five colons make 17 characters, so longer hardware addresses are
  // rejected.
  if (text.size() != 17) {
    return std::nullopt;
  }
  std::string address;
  for (std::size_t index = 0; index < 6; ++index) {
    const std::string_view pair = text.substr(index * 3, 2);
    // Pair n starts at 3n with its colon at 3n + 2. The last pair has none, and index 17 would lie
    // past the end.
    if ((index < 5 && text[index * 3 + 2] != ':') ||
        !std::all_of(pair.begin(), pair.end(),
                     [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
      return std::nullopt;
    }
    const auto byte = KernelText::hexadecimalNumber(pair);
    char formatted[3] = {};
    // Rewrites each pair in lower case, so "0A:1B" becomes "0a:1b". The buffer holds two digits
    // and the terminator.
    std::snprintf(formatted, sizeof(formatted), "%02x", static_cast<unsigned>(*byte));
    address += (index == 0 ? "" : ":");
    address += formatted;
  }
  return address;
}

}  // namespace corvane
