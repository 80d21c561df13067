// How the client obtains a greeted session: prepare the registration, then greet, with one quick
// retry after a transient connection failure; when greeting still fails, cycle the registration
// once and greet up to three more times, pausing 150 and 300 ms after transient failures.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stop_token>
#include <variant>

#include <UninstallHelperClient/HelperClientError.hpp>
#include <UninstallHelperClient/HelperSession.hpp>

namespace corvane::VerifiedSessionPolicy {

using HandshakeError = HelperSession::HandshakeError;
// A greeting's failure, or another error that ends the operation as it is.
using AttemptError = std::variant<HandshakeError, HelperClientError>;

template <typename Session>
struct Steps {
  std::function<HelperClientExpected<void>()> prepare;
  std::function<Expected<Session, AttemptError>()> openAndGreet;
  std::function<HelperClientExpected<void>()> reinstall;
  // Waits; false when the wait was cancelled.
  std::function<bool(std::uint64_t milliseconds)> sleepMilliseconds;
};

// The code of a greeting that failed after the registration cycle.
[[nodiscard]] std::string_view codeAfterCycle(const HandshakeError& error);

// Greets until it succeeds, fails other than transiently, or the pauses are used up: one pause
// before each retry. A cancellation comes back as the client's error.
template <typename Session>
Expected<Session, AttemptError> phase(const Steps<Session>& steps, const std::stop_token& stop,
                                      std::initializer_list<std::uint64_t> pauses) {
  const auto cancelled = [] { return Unexpected(AttemptError(helperCancellation().error())); };
  for (auto pause = pauses.begin();; ++pause) {
    if (stop.stop_requested()) {
      return cancelled();
    }
    Expected<Session, AttemptError> greeted = steps.openAndGreet();
    if (greeted) {
      return greeted;
    }
    const auto* handshake = std::get_if<HandshakeError>(&greeted.error());
    if (handshake == nullptr || !handshake->transient || pause == pauses.end()) {
      return greeted;
    }
    if (!steps.sleepMilliseconds(*pause)) {
      return cancelled();
    }
  }
}

template <typename Session>
HelperClientExpected<Session> establish(const Steps<Session>& steps, const std::stop_token& stop) {
  if (auto prepared = steps.prepare(); !prepared) {
    return Unexpected(prepared.error());
  }
  Expected<Session, AttemptError> first = phase(steps, stop, {150});
  if (first) {
    return std::move(*first);
  }
  if (const auto* other = std::get_if<HelperClientError>(&first.error())) {
    return Unexpected(*other);
  }
  if (stop.stop_requested()) {
    return helperCancellation();
  }
  if (auto reinstalled = steps.reinstall(); !reinstalled) {
    return Unexpected(reinstalled.error());
  }
  Expected<Session, AttemptError> second = phase(steps, stop, {150, 300});
  if (second) {
    return std::move(*second);
  }
  if (const auto* other = std::get_if<HelperClientError>(&second.error())) {
    return Unexpected(*other);
  }
  return helperFailure(codeAfterCycle(std::get<HandshakeError>(second.error())));
}

}  // namespace corvane::VerifiedSessionPolicy
