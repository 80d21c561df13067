/*
 * Draws a grant's random bytes and answers the checks made when it is handed back.
 */
#include <cerrno>

#include <sys/random.h>

#include <UninstallHelperIPC/UninstallAuthorizationGrant.hpp>

namespace corvane {

std::optional<UninstallAuthorizationGrant> UninstallAuthorizationGrant::issue(Clock::Instant now,
                                                                              Bytes request) {
  Bytes form(externalFormLength);
  std::size_t filled = 0;
  // `getrandom` may deliver fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on until the form is full. A return of 0 counts as failure, which keeps it from spinning.
  while (filled < form.size()) {
    const ssize_t read = ::getrandom(form.data() + filled, form.size() - filled, 0);
    if (read <= 0) {
      if (read < 0 && errno == EINTR) {
        continue;
      }
      return std::nullopt;
    }
    filled += static_cast<std::size_t>(read);
  }
  return UninstallAuthorizationGrant{std::move(form), now, std::move(request)};
}

bool UninstallAuthorizationGrant::matches(const Bytes& form) const {
  if (form.size() != externalForm.size()) {
    return false;
  }
  // Differing bits are gathered over the full length without an early exit: 0x0f against 0x0e
  // leaves 1, and later equal bytes cannot clear it.
  std::uint8_t difference = 0;
  for (std::size_t index = 0; index < form.size(); ++index) {
    difference |= static_cast<std::uint8_t>(form[index] ^ externalForm[index]);
  }
  return difference == 0;
}

bool UninstallAuthorizationGrant::hasExpired(Clock::Instant now) const {
  // The limit itself is already too late: a grant is expired at exactly 30 seconds.
  return now - issuedAt >= lifetime;
}

}  // namespace corvane
