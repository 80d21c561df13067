// A generic netlink socket speaking nl80211, the kernel's Wi-Fi interface, for the Wi-Fi reader.
// It only asks; replies come back as raw attribute streams for the parsers of Nl80211Parsing.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

struct nl_sock;

namespace corvane::Detail::Nl80211 {

class Socket {
 public:
  // Nothing when no netlink socket can be opened or the kernel has no nl80211 family (no
  // Wi-Fi driver loaded).
  [[nodiscard]] static std::unique_ptr<Socket> open();
  // Takes ownership of a connected socket and the resolved nl80211 family.
  Socket(nl_sock* adopted, int family) : socket_(adopted), family_(family) {}
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket();

  // The attribute streams of the replies to `command` for interface `ifindex` (all of them when
  // `dump`); nothing when the request fails or no reply comes within a second, after which the
  // socket should be reopened (a late reply would confuse the next exchange).
  [[nodiscard]] std::optional<std::vector<std::vector<std::uint8_t>>> query(std::uint8_t command,
                                                                            std::uint32_t ifindex,
                                                                            bool dump);

 private:
  nl_sock* socket_;
  int family_;
};

}  // namespace corvane::Detail::Nl80211
