// Which chat-completions base addresses the assistant may ask, and which need the user's privacy
// acknowledgement: the one authority on both. Plain functions of the text the user typed.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/ParsedURL.hpp>
#include <PlatformKit/RawRepresentable.hpp>

namespace corvane {

enum class AIEndpointKind { loopback, privateLAN, remote, invalid };

template <>
struct RawValues<AIEndpointKind> {
  static constexpr std::array<std::string_view, 4> values = {"loopback", "privateLAN", "remote",
                                                             "invalid"};
};

namespace AIEndpointPolicy {

struct Classification {
  AIEndpointKind kind = AIEndpointKind::invalid;
  // The host as the URL parser reports it for the normalised address (IPv6 in brackets).
  std::string host;
  bool usesTLS = false;

  // Loopback and local network always; remote only over TLS.
  [[nodiscard]] bool isRequestAllowed() const;
  // Anything that leaves this machine.
  [[nodiscard]] bool requiresRemotePrivacyAck() const;
  // An unencrypted request that leaves this machine.
  [[nodiscard]] bool isLANHTTPRisk() const;

  bool operator==(const Classification&) const = default;
};

// The typed address trimmed, without trailing slashes, with "http://" (loopback) or "https://"
// added when it has no scheme; nothing when it is no usable http(s) address with a host.
[[nodiscard]] std::optional<std::string> normalizedBaseURLString(std::string_view text);
[[nodiscard]] std::optional<ParsedURL> normalizedURL(std::string_view text);
[[nodiscard]] Classification classify(std::string_view text);

// Host tests on a bare host text, exactly as written ("127.1" is not loopback here).
[[nodiscard]] bool isLoopbackHost(std::string_view host);
[[nodiscard]] bool isPrivateOrLinkLocalHost(std::string_view host);

[[nodiscard]] bool isTrueLocalEndpoint(std::string_view text);
[[nodiscard]] bool isAllowedAsLocalModeEndpoint(std::string_view text);
[[nodiscard]] bool mayRequestAsLocalMode(std::string_view text, bool privacyAcknowledged);

}  // namespace AIEndpointPolicy
}  // namespace corvane
