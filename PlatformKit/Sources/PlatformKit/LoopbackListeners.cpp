#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include <arpa/inet.h>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/LoopbackListeners.hpp>
#include <PlatformKit/ParsedURL.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::LoopbackListeners {
namespace {

using Address = std::array<std::uint8_t, 16>;

constexpr std::string_view listening = "0A";

template <typename Number>
std::optional<Number> number(std::string_view text, int base) {
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

// The kernel prints an address as 32-bit words in the machine's own order, each as 8 hex digits.
std::optional<Address> address(std::string_view hex, bool ipv6) {
  if (hex.size() != (ipv6 ? 32U : 8U)) {
    return std::nullopt;
  }
  Address bytes{};
  for (std::size_t word = 0; word < hex.size() / 8; ++word) {
    const std::optional<std::uint32_t> value = number<std::uint32_t>(hex.substr(word * 8, 8), 16);
    if (!value) {
      return std::nullopt;
    }
    std::memcpy(bytes.data() + word * 4, &*value, 4);
  }
  return bytes;
}

std::optional<Listener> parseLine(std::string_view line, bool ipv6) {
  const std::vector<std::string> fields = Text::nonEmptyPieces(line, " \t");
  // sl, local address, remote address, state, queues, timer, retransmits, uid, ...
  if (fields.size() < 8 || fields[3] != listening) {
    return std::nullopt;
  }
  const std::string_view local = fields[1];
  const std::size_t colon = local.find(':');
  if (colon == std::string_view::npos) {
    return std::nullopt;
  }
  const std::optional<Address> bytes = address(local.substr(0, colon), ipv6);
  const std::optional<std::uint16_t> port = number<std::uint16_t>(local.substr(colon + 1), 16);
  const std::optional<std::uint32_t> uid = number<std::uint32_t>(fields[7], 10);
  if (!bytes || !port || !uid) {
    return std::nullopt;
  }
  return Listener{*bytes, ipv6, *port, *uid};
}

Address mappedIPv4(const Address& ipv4) {
  Address mapped{};
  mapped[10] = 0xFF;
  mapped[11] = 0xFF;
  std::copy_n(ipv4.begin(), 4, mapped.begin() + 12);
  return mapped;
}

using Target = std::pair<Address, bool>;  // an address and whether it is an IPv6 one

Address ipv4(std::uint8_t first, std::uint8_t last) {
  Address bytes{};
  bytes[0] = first;
  bytes[3] = last;
  return bytes;
}

// The loopback address an IPv4 connection to `bytes` reaches, if any: the address itself in
// 127.0.0.0/8, or 127.0.0.1 for the wildcard, which the kernel connects to this machine.
std::optional<Target> ipv4Target(const Address& bytes) {
  if (bytes[0] == 127) {
    return Target{bytes, false};
  }
  if (bytes == Address{}) {
    return Target{ipv4(127, 1), false};
  }
  return std::nullopt;
}

// The host as the HTTP client's parser writes it: numeric IPv4 forms normalised, an IPv6
// address bracketed; nothing when it cannot be a URL's host.
std::optional<std::string> clientHost(std::string_view host) {
  const bool bareIPv6 = host.find(':') != std::string_view::npos && !host.starts_with('[');
  const std::string authority = bareIPv6 ? "[" + std::string(host) + "]" : std::string(host);
  const std::optional<ParsedURL> parsed = ParsedURL::parse("http://" + authority + "/");
  return parsed ? std::optional(parsed->host) : std::nullopt;
}

// The loopback addresses a connection to `host` reaches, each with its family.
std::vector<Target> targets(std::string_view host) {
  const std::optional<std::string> read = clientHost(host);
  if (!read) {
    return {};
  }
  std::string bare = Text::lowercased(*read);
  if (bare.size() >= 2 && bare.front() == '[' && bare.back() == ']') {
    bare = bare.substr(1, bare.size() - 2);
  }
  if (bare.size() > 1 && bare.back() == '.') {
    bare.pop_back();  // a fully qualified name, which names the same host
  }
  Address loopback6{};
  loopback6[15] = 1;
  if (bare == "localhost" || bare.ends_with(".localhost")) {
    return {{ipv4(127, 1), false}, {loopback6, true}};
  }
  Address bytes{};
  if (::inet_pton(AF_INET, bare.c_str(), bytes.data()) == 1) {
    const std::optional<Target> target = ipv4Target(bytes);
    return target ? std::vector<Target>{*target} : std::vector<Target>{};
  }
  if (::inet_pton(AF_INET6, bare.c_str(), bytes.data()) != 1) {
    return {};
  }
  if (bytes == loopback6 || bytes == Address{}) {
    return {{loopback6, true}};
  }
  const Address mappedPrefix = mappedIPv4({});
  if (std::equal(mappedPrefix.begin(), mappedPrefix.begin() + 12, bytes.begin())) {
    Address embedded{};
    std::copy_n(bytes.begin() + 12, 4, embedded.begin());
    const std::optional<Target> target = ipv4Target(embedded);
    return target ? std::vector<Target>{*target} : std::vector<Target>{};
  }
  return {};
}

// `listener` takes connections for `target`: the same address or the wildcard of its family, and
// an IPv6 socket also takes IPv4 ones in their mapped form.
bool reaches(const Listener& listener, const Address& target, bool targetIPv6) {
  const Address any{};
  if (listener.ipv6 == targetIPv6) {
    return listener.address == target || listener.address == any;
  }
  return listener.ipv6 && (listener.address == mappedIPv4(target) || listener.address == any);
}

}  // namespace

std::vector<Listener> parse(std::string_view table, bool ipv6) {
  std::vector<Listener> listeners;
  for (const std::string& line : Text::nonEmptyPieces(table, "\n")) {
    if (std::optional<Listener> listener = parseLine(line, ipv6)) {
      listeners.push_back(*listener);
    }
  }
  return listeners;
}

bool isSystemAccount(std::uint32_t uid) {
  return uid < 1000 || (uid >= 60000 && uid <= 65533);
}

Owner ownerOf(std::string_view host, std::uint16_t port, std::uint32_t uid,
              const std::vector<Listener>& listeners) {
  const std::vector<Target> reached = targets(host);
  if (reached.empty()) {
    return Owner::notLoopback;
  }
  bool found = false;
  for (const auto& [target, targetIPv6] : reached) {
    for (const Listener& listener : listeners) {
      if (listener.port != port || !reaches(listener, target, targetIPv6)) {
        continue;
      }
      if (listener.uid != uid && !isSystemAccount(listener.uid)) {
        return Owner::anotherUser;
      }
      found = true;
    }
  }
  return found ? Owner::thisUser : Owner::nobody;
}

Owner ownerOf(std::string_view host, std::uint16_t port, std::uint32_t uid,
              std::string_view procRoot) {
  std::vector<Listener> listeners;
  for (const bool ipv6 : {false, true}) {
    const std::string path = std::string(procRoot) + (ipv6 ? "/net/tcp6" : "/net/tcp");
    const Result<std::string> table = FileSystem::readFile(path);
    if (!table) {
      // Without IPv6 the kernel has no tcp6 table, and nothing listens on IPv6.
      if (ipv6 && table.error().domain == PlatformError::posixDomain &&
          table.error().code == ENOENT) {
        continue;
      }
      return targets(host).empty() ? Owner::notLoopback : Owner::unknown;
    }
    const std::vector<Listener> read = parse(*table, ipv6);
    listeners.insert(listeners.end(), read.begin(), read.end());
  }
  return ownerOf(host, port, uid, listeners);
}

}  // namespace corvane::LoopbackListeners
