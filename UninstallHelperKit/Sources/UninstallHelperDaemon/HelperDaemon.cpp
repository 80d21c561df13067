/*
 * Brings the daemon up in a fixed order: root check, polkit action, socket, listener. The socket
 * is taken last, so a failure before it leaves the passed descriptor untouched.
 */
#include <cstdio>
#include <string>
#include <unistd.h>

#include <UninstallHelperDaemon/DaemonListener.hpp>
#include <UninstallHelperDaemon/HelperDaemon.hpp>

namespace corvane::HelperDaemon {
namespace {

int startFailure(std::string_view code) {
  const std::string line = std::string(code) + "\n";
  std::fputs(line.c_str(), stderr);
  return 1;
}

}  // namespace

int run(DaemonConfiguration configuration, const SocketSource& takeSocket) {
  if (::geteuid() != 0) {
    return startFailure(UninstallHelperFailure::rootRequired);
  }
  if (auto defined = UninstallHelperAuthorization::ensureRightDefinition(
          configuration.endpoint, configuration.authorizationTools);
      !defined) {
    return startFailure(defined.error().code);
  }
  Expected<UniqueFd, UninstallHelperFailure> socket = takeSocket();
  if (!socket) {
    return startFailure(socket.error().code);
  }
  DaemonListener listener(std::move(*socket), std::move(configuration));
  // A run ended by `stop` gives false and therefore status 1, the same as a failed start but
  // without a line on standard error.
  return listener.run() ? 0 : 1;
}

}  // namespace corvane::HelperDaemon
