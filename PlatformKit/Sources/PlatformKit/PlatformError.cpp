/*
 * Builds errors from errno values with a readable message, and attaches causes; a cause is held as
 * a shared constant, so copies of an error share one chain.
 */
#include <cstring>

#include <PlatformKit/PlatformError.hpp>

namespace corvane {

PlatformError PlatformError::posix(int errorNumber, std::string_view operation) {
  std::string message(operation);
  if (!message.empty()) {
    message += ": ";
  }
  message += std::strerror(errorNumber);
  return PlatformError{std::string(posixDomain), errorNumber, std::move(message), nullptr};
}

PlatformError PlatformError::causedBy(PlatformError cause) const {
  PlatformError copy = *this;
  // Replaces any cause the copy already had; the error it is called on stays unchanged.
  copy.underlying = std::make_shared<const PlatformError>(std::move(cause));
  return copy;
}

}  // namespace corvane
