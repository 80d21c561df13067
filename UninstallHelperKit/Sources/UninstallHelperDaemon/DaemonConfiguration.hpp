// Everything the helper daemon takes from the machine, so tests run it on a temporary socket with
// their own users, client program, clock, polkit commands and move context.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <PlatformKit/Clock.hpp>
#include <UninstallHelperCore/TrustedUninstallContext.hpp>
#include <UninstallHelperCore/UninstallEngine.hpp>
#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>
#include <UninstallHelperIPC/UninstallHelperCaller.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane {

struct DaemonConfiguration {
  // The context of one move by the caller (user id, home folder) for the service.
  using ContextFactory = std::function<CoreExpected<TrustedUninstallContext>(
      std::uint32_t userUID, std::string_view homeDirectory, std::string_view serviceIdentifier)>;

  UninstallHelperEndpoint endpoint;
  // The only program a peer may run: the installed `corvane`.
  std::string clientExecutable;
  std::string procRoot = "/proc";
  UninstallHelperCaller::UserLookup userLookup;
  UninstallHelperAuthorization::Tools authorizationTools;
  ContextFactory contextFactory;
  UninstallEngine::Hooks moveHooks;
  std::shared_ptr<const Clock> clock;
  // The helper's own program as started, watched for a replacement; nothing watches none.
  std::optional<std::string> startupExecutable;
};

}  // namespace corvane
