// Everything the helper daemon takes from the machine, so tests run it on a temporary socket with
// their own users, client program, clock, polkit commands and move context, and the limits it
// holds its sessions to.
#pragma once

#include <chrono>
#include <cstddef>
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

// How many sessions the helper serves at once and for how long. Each session holds a thread, so
// a user who opens connections without end must be turned away, not served until threads run out;
// and a client that keeps greeting must not hold its session for ever.
struct DaemonSessionLimits {
  // Sessions open at once, of all users and of one user (by the peer's user id, whoever runs it);
  // a connection beyond either is closed at once.
  std::size_t total = 8;
  std::size_t perUser = 3;
  // A session ends this long after its connection was accepted, on the daemon's monotonic clock,
  // whatever it is doing: long enough for greetings, an administrator's prompt and a move.
  Clock::Duration lifetime = std::chrono::minutes(10);
};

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
  DaemonSessionLimits sessionLimits = {};
};

}  // namespace corvane
