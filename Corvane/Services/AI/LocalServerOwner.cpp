/*
 * Tells whose server listens at a URL's host and port by looking up the listening socket's owner
 * and comparing it with the real user id of this process.
 */
#include "Services/AI/LocalServerOwner.hpp"

#include <charconv>
#include <optional>
#include <unistd.h>

#include <PlatformKit/LoopbackListeners.hpp>
#include <PlatformKit/ParsedURL.hpp>

namespace corvane::LocalServerOwner {

Verdict of(std::string_view url, std::string_view procRoot) {
  const std::optional<ParsedURL> parsed = ParsedURL::parse(url);
  if (!parsed) {
    return Verdict::notLoopback;
  }
  // The scheme's default, replaced when the URL names a port.
  std::uint16_t port = parsed->scheme == "https" ? 443 : 80;
  if (parsed->port) {
    const std::string& text = *parsed->port;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be a number that fits 16 bits: "70000" and "80x" both give `unknown`
    // instead of falling back to the default.
    if (error != std::errc() || end != text.data() + text.size()) {
      return Verdict::unknown;
    }
  }
  switch (LoopbackListeners::ownerOf(parsed->host, port, ::getuid(), procRoot)) {
    case LoopbackListeners::Owner::thisUser:
      return Verdict::own;
    case LoopbackListeners::Owner::anotherUser:
      return Verdict::foreign;
    case LoopbackListeners::Owner::nobody:
      return Verdict::vacant;
    case LoopbackListeners::Owner::notLoopback:
      return Verdict::notLoopback;
    case LoopbackListeners::Owner::unknown:
      break;
  }
  return Verdict::unknown;
}

}  // namespace corvane::LocalServerOwner
