/*
 * Turns the activation variables into one owned descriptor. The environment is read and cleared
 * first, then the values are compared with this process and the descriptor itself is questioned,
 * since the variables alone do not show what kind of socket was passed. Ownership begins once all
 * checks have passed.
 */
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include <sys/socket.h>

#include <UninstallHelperDaemon/SocketActivation.hpp>

namespace corvane::SocketActivation {
namespace {

Unexpected<UninstallHelperFailure> startFailed() {
  return Unexpected(UninstallHelperFailure{std::string(UninstallHelperFailure::startFailed)});
}

// Accepts a whole decimal number and nothing around it: "1" gives 1, while "1 ", "+1", an empty
// text or a value too large for the type gives nothing.
std::optional<long long> number(std::optional<std::string_view> text) {
  if (!text || text->empty()) {
    return std::nullopt;
  }
  long long value = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size()) {
    return std::nullopt;
  }
  return value;
}

bool socketOption(int descriptor, int option, int expected) {
  int value = 0;
  socklen_t length = sizeof value;
  return ::getsockopt(descriptor, SOL_SOCKET, option, &value, &length) == 0 &&
         length == sizeof value && value == expected;
}

}  // namespace

Expected<UniqueFd, UninstallHelperFailure> takeListeningSocket(
    std::optional<std::string_view> listenPid, std::optional<std::string_view> listenFds,
    pid_t self, int firstDescriptor) {
  // A missing or malformed number is an empty optional, which compares unequal to a value and so
  // fails here as well.
  if (number(listenPid) != self || number(listenFds) != 1) {
    return startFailed();
  }
  const int descriptor = firstDescriptor;
  // A descriptor that is closed or not a socket fails the first query, so the flag is set just on
  // a listening socket.
  if (!socketOption(descriptor, SO_DOMAIN, AF_UNIX) ||
      !socketOption(descriptor, SO_TYPE, SOCK_STREAM) ||
      !socketOption(descriptor, SO_ACCEPTCONN, 1) ||
      ::fcntl(descriptor, F_SETFD, FD_CLOEXEC) != 0) {
    return startFailed();
  }
  return UniqueFd(descriptor);
}

Expected<UniqueFd, UninstallHelperFailure> takeFromEnvironment() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  };
  // Copied into strings before the variables are removed, because the pointer from `getenv` need
  // not stay valid after `unsetenv`.
  const std::optional<std::string> listenPid = variable("LISTEN_PID");
  const std::optional<std::string> listenFds = variable("LISTEN_FDS");
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
  ::unsetenv("LISTEN_FDNAMES");
  return takeListeningSocket(listenPid, listenFds, ::getpid());
}

}  // namespace corvane::SocketActivation
