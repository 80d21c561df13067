/*
 * Decides through pkaction and pkcheck whether a move may go ahead. Both the prompt and the later
 * check of a grant first require that the installed action still has the expected settings, so a
 * policy changed in between stops the move. Commands go through the runner in `Tools`, and an
 * answer that is missing, cut short or unclear becomes a failure code, never an approval.
 */
#include <map>
#include <unistd.h>

#include <PlatformKit/Text.hpp>
#include <UninstallHelperIPC/UninstallHelperAuthorization.hpp>

namespace corvane::UninstallHelperAuthorization {
namespace {

constexpr int pkcheckDismissed = 3;
constexpr int pkcheckFailed = 127;

Unexpected<UninstallHelperFailure> failure(std::string_view code) {
  return Unexpected(UninstallHelperFailure{std::string(code)});
}

constexpr std::string_view bundleExtension = ".app";

}  // namespace

Application Application::at(std::string_view path) {
  // Without a slash `rfind` gives `npos`, and adding 1 wraps to 0, so the whole path is the name.
  // "/Applications/Foo.app" gives "Foo"; a bare ".app" keeps its name, as removing the extension
  // would leave nothing.
  std::string_view name = path.substr(path.rfind('/') + 1);
  if (name.size() > bundleExtension.size() && name.ends_with(bundleExtension)) {
    name.remove_suffix(bundleExtension.size());
  }
  return Application{std::string(name), std::string(path)};
}

// Reads pkaction's verbose text line by line: the first line that is not blank must be the
// action's id with a colon, then the three implicit settings are collected and compared as a
// whole. A missing setting or another value, such as "auth_admin_keep" for "implicit active",
// makes the maps differ.
bool isExpectedDefinition(std::string_view pkactionOutput, std::string_view actionId) {
  const std::map<std::string, std::string> expected = {
      {"implicit any", "no"}, {"implicit inactive", "no"}, {"implicit active", "auth_admin"}};
  std::map<std::string, std::string> found;
  bool named = false;
  std::size_t start = 0;
  while (start < pkactionOutput.size()) {
    // A last line without a newline ends at the text's size; `start` then lies beyond it and the
    // loop ends.
    const std::size_t end = std::min(pkactionOutput.find('\n', start), pkactionOutput.size());
    const std::string_view line = pkactionOutput.substr(start, end - start);
    start = end + 1;
    if (!named) {
      if (Text::trimmingWhitespace(line).empty()) {
        continue;
      }
      if (line != std::string(actionId) + ":") {
        return false;
      }
      named = true;
      continue;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      continue;
    }
    // Split at the first colon and trimmed, so "  implicit any:      no" becomes "implicit any"
    // and "no". Other keys, such as the description, are ignored.
    const std::string key = Text::trimmingWhitespace(line.substr(0, colon));
    if (expected.contains(key) &&
        !found.emplace(key, Text::trimmingWhitespace(line.substr(colon + 1))).second) {
      return false;  // the same setting twice
    }
  }
  return named && found == expected;
}

HelperExpected requireExpectedDefinition(const UninstallHelperEndpoint& endpoint,
                                         const Tools& tools) {
  const std::string action = endpoint.authorizationRightName();
  const std::optional<CommandResult> result = tools.runner(
      {tools.pkactionPath, "--action-id", action, "--verbose"}, definitionTimeoutSeconds, {});
  // The output is trusted as an answer only after a normal exit with status 0; text from a command
  // that was stopped could be incomplete.
  if (!result || result->exitCode != 0 || result->terminationSignal != 0 || result->timedOut ||
      result->wasCancelled || !isExpectedDefinition(result->standardOutput, action)) {
    return failure(UninstallHelperFailure::authorizationPolicyInvalid);
  }
  return {};
}

HelperExpected ensureRightDefinition(const UninstallHelperEndpoint& endpoint, const Tools& tools) {
  if (::geteuid() != 0) {
    return failure(UninstallHelperFailure::rootRequired);
  }
  return requireExpectedDefinition(endpoint, tools);
}

HelperExpected authorize(const UninstallHelperEndpoint& endpoint, const Subject& subject,
                         const Application& application, const Tools& tools,
                         const std::function<bool()>& isCancelled) {
  if (auto definition = requireExpectedDefinition(endpoint, tools); !definition) {
    return definition;
  }
  // Process id, start time and user together name the subject, for example "4120,88213,1000". The
  // start time keeps a later process that reuses the id from being taken for the peer.
  const std::string process = std::to_string(subject.pid) + "," +
                              std::to_string(subject.startTime) + "," + std::to_string(subject.uid);
  const std::optional<CommandResult> result = tools.runner(
      {tools.pkcheckPath, "--action-id", endpoint.authorizationRightName(), "--process", process,
       "--allow-user-interaction", "--detail", std::string(applicationDetail), application.name,
       "--detail", std::string(applicationPathDetail), application.path},
      promptTimeoutSeconds, isCancelled);
  // Tested before the signal and the exit code, because a cancelled command is stopped and could
  // otherwise be reported as an invalid authorization.
  if (result && result->wasCancelled) {
    return failure(UninstallHelperFailure::authorizationCancelled);
  }
  if (!result || result->timedOut || result->terminationSignal != 0 ||
      result->exitCode == pkcheckFailed || result->exitCode < 0) {
    return failure(UninstallHelperFailure::authorizationInvalid);
  }
  // Status 0 alone approves. A dismissed prompt (3) is told apart from a refusal, so 1 or 2 gives
  // the denied code, while 127 and negative values were turned away above.
  switch (result->exitCode) {
    case 0:
      return {};
    case pkcheckDismissed:
      return failure(UninstallHelperFailure::authorizationCancelled);
    default:
      return failure(UninstallHelperFailure::authorizationDenied);
  }
}

HelperExpected verifyExternalForm(const UninstallAuthorizationGrant::Bytes& form,
                                  const UninstallAuthorizationGrant::Bytes& request,
                                  const std::optional<UninstallAuthorizationGrant>& grant,
                                  Clock::Instant now, const UninstallHelperEndpoint& endpoint,
                                  const Tools& tools) {
  // A wrong length is refused before a pkaction process is spent on it.
  if (form.size() != UninstallAuthorizationGrant::externalFormLength) {
    return failure(UninstallHelperFailure::authorizationInvalid);
  }
  if (auto definition = requireExpectedDefinition(endpoint, tools); !definition) {
    return definition;
  }
  // No grant, other bytes and another request share one code, so the reply does not tell which of
  // them failed. Expiry is reported separately, and just for a grant that otherwise fits.
  if (!grant || !grant->matches(form) || !grant->approves(request)) {
    return failure(UninstallHelperFailure::authorizationInvalid);
  }
  if (grant->hasExpired(now)) {
    return failure(UninstallHelperFailure::authorizationExpired);
  }
  return {};
}

}  // namespace corvane::UninstallHelperAuthorization
