/*
 * Binds the four access functions to one helper client and reduces each enable or disable outcome
 * to an optional failure string, which the settings model passes through the error table.
 */
#include "Views/Software/UninstallHelperAccess.hpp"

#include <variant>

#include <UninstallHelperClient/UninstallHelperClient.hpp>

namespace corvane {
namespace {

std::optional<std::string> description(const HelperClientExpected<void>& outcome) {
  if (outcome) {
    return std::nullopt;
  }
  if (const auto* failure = std::get_if<UninstallHelperFailure>(&outcome.error())) {
    return failure->description();
  }
  // Not a code of the table: shown as the unknown failure.
  return std::string("helper operation failed");
}

}  // namespace

UninstallHelperAccess UninstallHelperAccess::live() {
  return forClient(UninstallHelperClient::shared());
}

// Each lambda holds the client by reference, so copies of the returned value all reach the same
// client.
UninstallHelperAccess UninstallHelperAccess::forClient(UninstallHelperClient& client) {
  return {
      .synchronize = [&client] { client.synchronizeRegistrationIfNeeded(); },
      .state = [&client] { return client.state(); },
      .enable = [&client] { return description(client.enable()); },
      .disable = [&client] { return description(client.disable()); },
  };
}

}  // namespace corvane
