// What the helper panel and the uninstall sheet ask of the privileged helper's client, as
// function values so tests give their own. Every call blocks and runs off the main thread.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include <UninstallHelperClient/HelperRegistration.hpp>

namespace corvane {

class UninstallHelperClient;

struct UninstallHelperAccess {
  using State = HelperRegistration::State;

  // Brings an enabled registration up to date; never fails.
  std::function<void()> synchronize;
  // The registration state (runs systemctl).
  std::function<State()> state;
  // Nothing on success, else the failure's description (the bare code for the client's own).
  std::function<std::optional<std::string>()> enable;
  std::function<std::optional<std::string>()> disable;

  // The application's client.
  [[nodiscard]] static UninstallHelperAccess live();
  // `client`, which must outlive every call.
  [[nodiscard]] static UninstallHelperAccess forClient(UninstallHelperClient& client);
};

}  // namespace corvane
