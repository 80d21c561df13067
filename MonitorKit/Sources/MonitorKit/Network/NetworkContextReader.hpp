// The slower part of the connection context: the IPv4 default gateway from the kernel's routing
// table, the name servers the resolver uses, and an interface's hardware address. Pure parsers of
// the kernel's and resolver's text, and a reader over roots given by the caller.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <MonitorKit/Sampling/SystemRoots.hpp>

namespace corvane {

class NetworkContextReader {
 public:
  // The systemd-resolved stub resolver's address; a resolv.conf naming it hides the real servers.
  static constexpr std::string_view resolvedStubAddress = "127.0.0.53";

  explicit NetworkContextReader(SystemRoots roots) : roots_(std::move(roots)) {}

  // proc/net/route's default gateway; nothing when there is none or the table is unreadable.
  [[nodiscard]] std::optional<std::string> defaultGateway() const;
  // The name servers of etc/resolv.conf in their order; while it names only the systemd-resolved
  // stub, those of run/systemd/resolve/resolv.conf (the upstream servers) when that lists any.
  [[nodiscard]] std::vector<std::string> dnsServers() const;
  // sys/class/net/<interface>/address as six lower-case bytes; nothing when the interface has no
  // six-byte hardware address (or its name could leave the folder).
  [[nodiscard]] std::optional<std::string> macAddress(std::string_view interface) const;

  // The gateway of the default route (destination and mask 0, up, through a gateway) with the
  // lowest metric, the first among equals, in dotted form.
  [[nodiscard]] static std::optional<std::string> parseDefaultGateway(std::string_view routeTable);
  // The addresses of the "nameserver" lines, in order; comments and other lines are skipped.
  [[nodiscard]] static std::vector<std::string> parseNameServers(std::string_view resolvConf);
  // "0A:1b:2C:3d:4e:5f" gives "0a:1b:2c:3d:4e:5f"; anything but six hexadecimal bytes, nothing.
  [[nodiscard]] static std::optional<std::string> parseHardwareAddress(std::string_view text);

 private:
  SystemRoots roots_;
};

}  // namespace corvane
