/*
 * Derives the connection's names from one base by adding fixed prefixes and suffixes, so two ends
 * given the same base agree without exchanging them: "a.b" leads to the socket
 * "/run/a.b.uninstall-helper.sock".
 */
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane {

UninstallHelperEndpoint UninstallHelperEndpoint::forBase(std::string_view base) {
  const std::string helper = std::string(base) + ".uninstall-helper";
  return {.serviceName = helper, .clientIdentifier = std::string(base), .helperIdentifier = helper};
}

std::string UninstallHelperEndpoint::authorizationRightName() const {
  return clientIdentifier + ".uninstall.trash.v2";
}

std::string UninstallHelperEndpoint::helloIdentity() const {
  return serviceName + ":v2";
}

std::string UninstallHelperEndpoint::socketPath() const {
  return "/run/" + serviceName + ".sock";
}

}  // namespace corvane
