// A URL read by the same parser that the HTTP client uses (libcurl's), so the host that a caller
// checks is the host that a request to the URL contacts: numeric IPv4 forms come back normalised
// ("127.1" as "127.0.0.1", "0x7f.1" likewise), and the URL text is curl's rendition of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvane {

struct ParsedURL {
  // Lower-case ("http").
  std::string scheme;
  // As the parser reports it; an IPv6 address keeps its brackets ("[::1]").
  std::string host;
  // The whole URL as the parser writes it back; hand this to the HTTP client.
  std::string text;
  // "/" at least; dot segments already resolved.
  std::string path = "/";
  // Present only when the URL names them.
  std::optional<std::string> port;
  std::optional<std::string> user;
  std::optional<std::string> password;
  std::optional<std::string> query;
  std::optional<std::string> fragment;

  // Nothing when `text` is not an absolute URL with a scheme and a host (white space, a missing
  // scheme and malformed authorities are refused).
  [[nodiscard]] static std::optional<ParsedURL> parse(std::string_view text);

  bool operator==(const ParsedURL&) const = default;
};

}  // namespace corvane
