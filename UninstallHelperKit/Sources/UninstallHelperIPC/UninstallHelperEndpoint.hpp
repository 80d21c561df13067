// Where the application and the helper meet, and the names derived from it. A build is either the
// released product or a development build; both ends of one build agree on the same endpoint, so
// a development client never talks to a released helper or the other way round.
#pragma once

#include <string>
#include <string_view>

namespace corvane {

struct UninstallHelperEndpoint {
  static constexpr std::string_view productionBase = "zir.oruziru.rod";
  static constexpr std::string_view developmentBase = "zir.oruziru.rod.dev";

  std::string serviceName;       // names the socket and the systemd units; the helper's identifier
  std::string clientIdentifier;  // the application's identifier, the base
  std::string helperIdentifier;  // base + ".uninstall-helper"

  // The endpoint of the base `base` ("zir.oruziru.rod" or "zir.oruziru.rod.dev").
  [[nodiscard]] static UninstallHelperEndpoint forBase(std::string_view base);

  // The polkit action each move needs: client identifier + ".uninstall.trash.v2".
  [[nodiscard]] std::string authorizationRightName() const;
  // The second text of an accepted greeting: service name + ":v2".
  [[nodiscard]] std::string helloIdentity() const;
  // The socket systemd listens on for the helper: "/run/" + service name + ".sock".
  [[nodiscard]] std::string socketPath() const;

  friend bool operator==(const UninstallHelperEndpoint&, const UninstallHelperEndpoint&) = default;
};

}  // namespace corvane
