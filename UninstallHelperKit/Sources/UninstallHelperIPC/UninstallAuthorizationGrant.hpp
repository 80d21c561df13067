// The helper's answer to an administrator's approval of one move request: 32 random bytes that
// stand for the approval on one connection. The connection's move hands them back with the very
// request that was approved; they are good once, for 30 seconds.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <PlatformKit/Clock.hpp>

namespace corvane {

struct UninstallAuthorizationGrant {
  using Bytes = std::vector<std::uint8_t>;

  // The size of a grant in bytes, the length every move's authorization must have.
  static constexpr std::size_t externalFormLength = 32;
  // How long after its approval a grant is honoured, on the monotonic clock.
  static constexpr std::chrono::seconds lifetime{30};

  Bytes externalForm;
  Clock::Instant issuedAt{};
  Bytes request;  // the JSON of the request the administrator approved

  // A fresh grant from the kernel's random source for `request`, issued at `now`; nothing when
  // the source fails.
  [[nodiscard]] static std::optional<UninstallAuthorizationGrant> issue(Clock::Instant now,
                                                                        Bytes request);

  // The grant is exactly `form`, compared in time that does not depend on where they differ.
  [[nodiscard]] bool matches(const Bytes& form) const;
  // The approval was given for exactly these request bytes.
  [[nodiscard]] bool approves(const Bytes& requestBytes) const { return requestBytes == request; }
  // At `now` the grant is `lifetime` old or older.
  [[nodiscard]] bool hasExpired(Clock::Instant now) const;
};

}  // namespace corvane
