// Who owns the server behind a port of this machine's loopback interface, read from the kernel's
// tables of TCP sockets (/proc/net/tcp and tcp6), whose owner column is the user that made each
// socket. Any local account may bind a free port first; a client that trusted whatever answers
// there would hand that account what it meant for its own user's server.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvane::LoopbackListeners {

// One listening socket of a table.
struct Listener {
  // In network order; an IPv4 address fills the first four bytes.
  std::array<std::uint8_t, 16> address{};
  bool ipv6 = false;
  std::uint16_t port = 0;
  std::uint32_t uid = 0;

  friend bool operator==(const Listener&, const Listener&) = default;
};

// The listening sockets of a table's text (`ipv6` for tcp6); the header line and lines that do
// not read as a socket are skipped.
[[nodiscard]] std::vector<Listener> parse(std::string_view table, bool ipv6);

// Whether `uid` is one of the accounts only an administrator creates for system services (Debian's
// ranges: below 1000, and 60000-65533, which holds systemd's dynamic service users). 65534, the
// unprivileged "nobody" any sandbox may run as, is not one of them.
[[nodiscard]] bool isSystemAccount(std::uint32_t uid);

enum class Owner {
  thisUser,     // every listener is the user's own, or a system account's (a system service)
  anotherUser,  // at least one belongs to another account
  nobody,       // none listens there
  unknown,      // the kernel's tables cannot be read
  notLoopback   // the host stands for no address of this machine's loopback
};

// Who owns the listeners that a connection to `host` and `port` can reach, as `uid` sees it. The
// host is read as the HTTP client reads it (libcurl's parser, so "127.1", "0x7f.1", "2130706433"
// and "127.000.000.001" all stand for 127.0.0.1, and "127.0.0.010" for 127.0.0.8) and reached as
// the kernel and the client connect: an address of 127.0.0.0/8 or ::1, bracketed or not;
// "localhost" and any name below it (both loopback addresses, which the client takes without
// asking the resolver); the wildcard addresses 0.0.0.0 and ::, which connect to this machine; an
// IPv4 address in its IPv6 mapped form; and a name with a trailing dot as the name itself. Those
// bound to the very address and to the wildcard count, IPv4 ones also in their IPv6 mapped form.
[[nodiscard]] Owner ownerOf(std::string_view host, std::uint16_t port, std::uint32_t uid,
                            const std::vector<Listener>& listeners);
// The same, reading the tables under `procRoot` (a kernel without IPv6 has no tcp6 table).
[[nodiscard]] Owner ownerOf(std::string_view host, std::uint16_t port, std::uint32_t uid,
                            std::string_view procRoot = "/proc");

}  // namespace corvane::LoopbackListeners
