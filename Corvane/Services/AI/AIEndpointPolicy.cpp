/*
 * Decides what kind of server a typed base address points to and whether a request to it is
 * permitted. The text is first normalized to an http or https URL, then its host is sorted into
 * loopback, private network, remote or invalid, and the remaining functions answer their questions
 * from that result. Hosts are judged by their spelling alone, without a name lookup.
 */
#include "Services/AI/AIEndpointPolicy.hpp"

#include <algorithm>
#include <charconv>
#include <vector>

#include <arpa/inet.h>

#include <PlatformKit/Text.hpp>

namespace corvane::AIEndpointPolicy {
namespace {

// The result is a view into the argument, so the text behind it must outlive the result.
std::string_view trimmingBrackets(std::string_view text) {
  while (!text.empty() && (text.front() == '[' || text.front() == ']')) {
    text.remove_prefix(1);
  }
  while (!text.empty() && (text.back() == '[' || text.back() == ']')) {
    text.remove_suffix(1);
  }
  return text;
}

// Drops user information and a port. "[::1]:11434" gives "::1" and "localhost:11434" gives
// "localhost"; an unbracketed text with several colons is taken as an IPv6 address and kept whole.
std::string extractHostCandidate(std::string_view authority) {
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  if (authority.starts_with('[')) {
    if (const auto close = authority.find(']'); close != std::string_view::npos) {
      return std::string(authority.substr(1, close - 1));
    }
  }
  if (std::count(authority.begin(), authority.end(), ':') == 1) {
    return std::string(authority.substr(0, authority.find(':')));
  }
  return std::string(authority);
}

// Covers fc00::/7 and fe80::/10. The mask keeps the top two bits of the second byte, so FE80 to
// FEBF match and FEC0 does not.
bool isPrivateOrLinkLocalIPv6(const unsigned char (&bytes)[16]) {
  return bytes[0] == 0xFC || bytes[0] == 0xFD || (bytes[0] == 0xFE && (bytes[1] & 0xC0) == 0x80);
}

}  // namespace

bool Classification::isRequestAllowed() const {
  return kind == AIEndpointKind::loopback || kind == AIEndpointKind::privateLAN ||
         (kind == AIEndpointKind::remote && usesTLS);
}

bool Classification::requiresRemotePrivacyAck() const {
  return kind == AIEndpointKind::privateLAN || kind == AIEndpointKind::remote;
}

bool Classification::isLANHTTPRisk() const {
  return kind == AIEndpointKind::privateLAN && !usesTLS;
}

std::optional<std::string> normalizedBaseURLString(std::string_view typed) {
  std::string text = Text::trimmingWhitespaceAndNewlines(typed);
  while (!text.empty() && text.back() == '/') {
    text.pop_back();
  }
  if (text.empty()) {
    return std::nullopt;
  }
  if (text.find("://") == std::string::npos) {
    // Without a path, query or fragment the search finds nothing; limiting the index to the size
    // keeps the later `substr` from throwing.
    const std::size_t authorityEnd = std::min(text.find_first_of("/?#"), text.size());
    const std::string authority = text.substr(0, authorityEnd);
    const std::string host = extractHostCandidate(authority);
    // A bare IPv6 address needs brackets to be valid in a URL, so "::1/v1" becomes "[::1]/v1"
    // before the scheme is added.
    if (host == "::1" && !text.starts_with('[')) {
      text = "[" + authority + "]" + text.substr(authorityEnd);
    }
    text = (isLoopbackHost(host) ? "http://" : "https://") + text;
  }
  const std::optional<ParsedURL> parsed = ParsedURL::parse(text);
  if (!parsed || (parsed->scheme != "http" && parsed->scheme != "https")) {
    return std::nullopt;
  }
  return text;
}

std::optional<ParsedURL> normalizedURL(std::string_view text) {
  const std::optional<std::string> normalized = normalizedBaseURLString(text);
  return normalized ? ParsedURL::parse(*normalized) : std::nullopt;
}

Classification classify(std::string_view text) {
  const std::optional<ParsedURL> url = normalizedURL(text);
  if (!url || url->host.empty()) {
    return {};
  }
  Classification result{AIEndpointKind::remote, url->host, url->scheme == "https"};
  if (isLoopbackHost(url->host)) {
    result.kind = AIEndpointKind::loopback;
  } else if (isPrivateOrLinkLocalHost(url->host)) {
    result.kind = AIEndpointKind::privateLAN;
  } else if (!result.usesTLS) {
    // Plain http to a remote host is invalid, yet the result still carries the host name.
    result.kind = AIEndpointKind::invalid;
  }
  return result;
}

bool isLoopbackHost(std::string_view host) {
  const std::string lowered = Text::lowercased(host);
  const std::string_view bare = trimmingBrackets(lowered);
  if (bare == "localhost" || bare == "::1") {
    return true;
  }
  if (!bare.starts_with("127.")) {
    return false;
  }
  // The prefix alone would also match a name such as "127.example.com", so four numbers from 0 to
  // 255 are required.
  const std::vector<std::string> pieces = Text::nonEmptyPieces(bare, ".");
  return pieces.size() == 4 && std::all_of(pieces.begin(), pieces.end(), [](const auto& piece) {
           unsigned int value = 0;
           const auto [end, error] =
               std::from_chars(piece.data(), piece.data() + piece.size(), value);
           return error == std::errc() && end == piece.data() + piece.size() && value <= 255;
         });
}

bool isPrivateOrLinkLocalHost(std::string_view host) {
  // The lowered temporary lives until the end of this statement, so the view must be copied into
  // `bare` here.
  const std::string bare(trimmingBrackets(Text::lowercased(host)));
  unsigned char bytes[16] = {};
  if (::inet_pton(AF_INET, bare.c_str(), bytes) == 1) {
    // The mask admits 172.16 to 172.31: 31 & 0xF0 is 16, but 32 & 0xF0 is 32.
    return bytes[0] == 10 || (bytes[0] == 172 && (bytes[1] & 0xF0) == 16) ||
           (bytes[0] == 192 && bytes[1] == 168) || (bytes[0] == 169 && bytes[1] == 254);
  }
  if (::inet_pton(AF_INET6, bare.c_str(), bytes) == 1) {
    return isPrivateOrLinkLocalIPv6(bytes);
  }
  return bare.ends_with(".local");
}

bool isTrueLocalEndpoint(std::string_view text) {
  return classify(text).kind == AIEndpointKind::loopback;
}

bool isAllowedAsLocalModeEndpoint(std::string_view text) {
  const AIEndpointKind kind = classify(text).kind;
  return kind == AIEndpointKind::loopback || kind == AIEndpointKind::privateLAN;
}

// Stricter than `isAllowedAsLocalModeEndpoint`: a private-network server also needs the user's
// acknowledgement, since the data leaves this machine.
bool mayRequestAsLocalMode(std::string_view text, bool privacyAcknowledged) {
  switch (classify(text).kind) {
    case AIEndpointKind::loopback:
      return true;
    case AIEndpointKind::privateLAN:
      return privacyAcknowledged;
    case AIEndpointKind::remote:
    case AIEndpointKind::invalid:
      return false;
  }
  return false;
}

}  // namespace corvane::AIEndpointPolicy
