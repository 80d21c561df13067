// The administrator's approval of each move, by polkit. The action (see the installed policy) is
// never written by the helper, only checked: any and inactive sessions "no", the active session
// "auth_admin". The client sends its move request first; the helper asks polkit on behalf of the
// connected process with pkcheck, passing the application the request names as details, which
// the action's message shows in the administrator prompt. An approval becomes a grant for that
// request on that connection, which its move must hand back with the same request within 30
// seconds.
//
// pkaction and pkcheck run through an injected runner: `processCommandRunner()` for the real
// commands, fakes in tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/Expected.hpp>
#include <UninstallHelperIPC/UninstallAuthorizationGrant.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>
#include <UninstallHelperIPC/UninstallHelperFailure.hpp>

namespace corvane::UninstallHelperAuthorization {

using HelperExpected = Expected<void, UninstallHelperFailure>;

// How one command of the runner ended.
struct CommandResult {
  int exitCode = -1;           // the exit status when the command exited by itself
  int terminationSignal = 0;   // the signal that ended it, else 0
  bool timedOut = false;       // stopped because its time ran out
  bool wasCancelled = false;   // stopped because the cancellation test turned true
  std::string standardOutput;  // as UTF-8 text
};

// Runs `command` (an absolute program path and its arguments) for at most `timeoutSeconds`,
// asking `isCancelled` now and then (it may be empty); nothing when it could not be started.
using CommandRunner = std::function<std::optional<CommandResult>(
    const std::vector<std::string>& command, double timeoutSeconds,
    const std::function<bool()>& isCancelled)>;

struct Tools {
  std::string pkactionPath = "/usr/bin/pkaction";
  std::string pkcheckPath = "/usr/bin/pkcheck";
  CommandRunner runner;
};

// The process polkit asks about: the peer of the connection.
struct Subject {
  std::int32_t pid = 0;
  std::uint64_t startTime = 0;
  std::uint32_t uid = 0;
};

// The details of a check, as the action's message names them: "$(application)" and
// "$(application.path)".
inline constexpr std::string_view applicationDetail = "application";
inline constexpr std::string_view applicationPathDetail = "application.path";

// The application a request names, as the administrator is asked about it.
struct Application {
  std::string name;  // the last component of the path, without an ".app" extension
  std::string path;

  [[nodiscard]] static Application at(std::string_view path);
  friend bool operator==(const Application&, const Application&) = default;
};

// The administrator's prompt may take this long before pkcheck is stopped.
inline constexpr double promptTimeoutSeconds = 300;
// Reading the action's definition.
inline constexpr double definitionTimeoutSeconds = 15;

// The implicit authorizations of `pkactionOutput` (pkaction --verbose of `actionId`) are exactly
// "no", "no" and "auth_admin" for any, inactive and active sessions.
[[nodiscard]] bool isExpectedDefinition(std::string_view pkactionOutput, std::string_view actionId);

// Reads the action of `endpoint` with pkaction: "uninstall_helper_authorization_policy_invalid"
// when it cannot be read, does not exist or is not as expected.
[[nodiscard]] HelperExpected requireExpectedDefinition(const UninstallHelperEndpoint& endpoint,
                                                       const Tools& tools);

// The helper's start: "uninstall_helper_root_required" unless it runs as root, then
// `requireExpectedDefinition`.
[[nodiscard]] HelperExpected ensureRightDefinition(const UninstallHelperEndpoint& endpoint,
                                                   const Tools& tools);

// Asks polkit, with the administrator prompt, whether `subject` may move `application`: after
// `requireExpectedDefinition`, pkcheck exit 0 grants; 3 (the prompt dismissed) or a cancellation
// is "uninstall_authorization_cancelled"; 127, a signal, the time-out or no start at all,
// "uninstall_helper_authorization_invalid"; any other status,
// "uninstall_helper_authorization_denied".
[[nodiscard]] HelperExpected authorize(const UninstallHelperEndpoint& endpoint,
                                       const Subject& subject, const Application& application,
                                       const Tools& tools,
                                       const std::function<bool()>& isCancelled = {});

// Checks the authorization a move handed over, with its request, against the connection's
// `grant`: a form that is not 32 bytes, is not the grant (none issued, another one) or comes
// with another request than the approved one, "uninstall_helper_authorization_invalid"; the
// action's definition must still be as expected; a grant 30 seconds old at `now`,
// "uninstall_helper_authorization_expired".
[[nodiscard]] HelperExpected verifyExternalForm(
    const UninstallAuthorizationGrant::Bytes& form,
    const UninstallAuthorizationGrant::Bytes& request,
    const std::optional<UninstallAuthorizationGrant>& grant, Clock::Instant now,
    const UninstallHelperEndpoint& endpoint, const Tools& tools);

}  // namespace corvane::UninstallHelperAuthorization
