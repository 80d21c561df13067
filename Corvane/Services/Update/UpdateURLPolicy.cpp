/*
 * Builds the website and feed addresses from a host and tests archive addresses against the same
 * host. The test compares scheme and host, then applies the path rules to the path as written and
 * again after percent-decoding, so an escape can't hide what the rules forbid.
 */
#include "Services/Update/UpdateURLPolicy.hpp"

#include <optional>

#include <PlatformKit/ParsedURL.hpp>
#include <PlatformKit/Text.hpp>

namespace corvane::UpdateURLPolicy {
namespace {

constexpr std::string_view releasesPrefix = "/corvane/releases/";

// Decodes each "%" and two digits to one byte: "%2e" gives 2 * 16 + 14 = 46, a dot. A broken
// escape voids the whole text.
std::optional<std::string> percentDecoded(std::string_view text) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9')
      return c - '0';
    if (c >= 'a' && c <= 'f')
      return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
      return c - 'A' + 10;
    return -1;
  };
  std::string decoded;
  for (std::size_t index = 0; index < text.size(); ++index) {
    if (text[index] != '%') {
      decoded += text[index];
      continue;
    }
    // Both digits must lie inside the text: in "a%2" the sign is at 1 and 1 + 2 reaches the size
    // of 3, so it is refused.
    if (index + 2 >= text.size()) {
      return std::nullopt;
    }
    const int high = digit(text[index + 1]);
    const int low = digit(text[index + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    decoded += static_cast<char>(high * 16 + low);
    index += 2;
  }
  return decoded;
}

bool isArchivePath(std::string_view path) {
  if (!path.starts_with(releasesPrefix)) {
    return false;
  }
  // Two dots are refused anywhere, even inside a name such as "a..b.zip".
  if (path.find("..") != std::string_view::npos || path.find("//") != std::string_view::npos) {
    return false;
  }
  const std::string_view rest = path.substr(releasesPrefix.size());
  if (rest.empty() || rest.find('/') != std::string_view::npos) {
    return false;
  }
  const std::string lowered = Text::lowercased(rest);
  return lowered.ends_with(".dmg") || lowered.ends_with(".zip");
}

}  // namespace

std::string websiteURL(std::string_view host) {
  return host.empty() ? std::string() : "https://" + std::string(host) + "/corvane/";
}

std::string feedURL(std::string_view host) {
  return host.empty() ? std::string()
                      : "https://" + std::string(host) + "/corvane/releases/appcast.xml";
}

bool isOfficialUpdateURL(std::string_view url, std::string_view host) {
  if (host.empty()) {
    return false;
  }
  const auto parsed = ParsedURL::parse(url);
  if (!parsed || Text::lowercased(parsed->scheme) != "https" ||
      Text::lowercased(parsed->host) != Text::lowercased(host) || parsed->port || parsed->user ||
      parsed->password) {
    return false;
  }
  if (!isArchivePath(parsed->path)) {
    return false;
  }
  const auto decoded = percentDecoded(parsed->path);
  if (!decoded) {
    return false;
  }
  for (const char c : *decoded) {
    // Where plain char is signed, bytes from 0x80 up would be negative and count as control
    // characters, hence the unsigned copy.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || byte < 0x20 || byte == 0x7f) {
      return false;
    }
  }
  // "/corvane/releases/a%2Fb.zip" passes the first check, but decodes to "a/b.zip" below the
  // folder and fails here.
  return isArchivePath(*decoded);
}

}  // namespace corvane::UpdateURLPolicy
