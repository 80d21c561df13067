/*
 * Answers one connection's greeting, authorization and move by stepping through three flags and
 * the grant kept between the last two calls. A greeting opens the way, an approval leaves a grant
 * behind, and a move takes that grant out and hands it to the shared executor, where it is checked
 * against the request before the engine runs. Refusals are sent as codes through the same `send`
 * as results, so a caller gets one reply per call.
 */
#include <string>
#include <string_view>

#include <UninstallHelperCore/UninstallRequest.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>
#include <UninstallHelperDaemon/DaemonSession.hpp>
#include <UninstallHelperIPC/UninstallHelperLimits.hpp>

namespace corvane {
namespace {

using UninstallHelperMessage::AuthorizeReply;
using UninstallHelperMessage::MoveReply;

// A reply carries either the result's bytes or a code, not both: here the first member stays
// empty.
MoveReply moveFailure(std::string_view code) {
  return MoveReply{std::nullopt, std::string(code)};
}

AuthorizeReply authorizeFailure(std::string_view code) {
  return AuthorizeReply{std::nullopt, std::string(code)};
}

}  // namespace

DaemonSession::DaemonSession(Services services, UninstallHelperPeer peer,
                             UninstallHelperCaller caller)
    : services_(services), peer_(peer), caller_(std::move(caller)) {}

UninstallHelperMessage::HelloReply DaemonSession::hello(
    const UninstallHelperMessage::HelloCall& call) {
  // Once a move has been taken the session answers no greeting, not even a valid one. The refusal
  // leaves `greeted_` as it was, so a bad challenge after a good one does not undo the earlier
  // greeting.
  if (consumed_ || !UninstallHelperLimits::isValidChallenge(call.challenge)) {
    return {};
  }
  greeted_ = true;
  return {call.challenge, services_.configuration.endpoint.helloIdentity()};
}

void DaemonSession::authorize(const UninstallHelperMessage::AuthorizeCall& call,
                              const std::function<bool()>& clientGone,
                              const Send<AuthorizeReply>& send) {
  if (!greeted_ || consumed_ || authorizationTaken_) {
    send(authorizeFailure(UninstallHelperFailure::connectionInvalid));
    return;
  }
  // Taken before the request is looked at, so one that does not decode, or a prompt that is
  // refused, also uses up the connection's single attempt.
  authorizationTaken_ = true;
  const std::optional<UninstallRequest> request =
      UninstallHelperLimits::isValidRequestSize(call.request.size())
          ? UninstallRequest::decodeJson(std::string_view(
                reinterpret_cast<const char*>(call.request.data()), call.request.size()))
          : std::nullopt;
  if (!request) {
    send(authorizeFailure(UninstallHelperFailure::requestInvalid));
    return;
  }
  // Asked after the cheap checks, so a malformed request never counts as an operation. A refusal
  // here returns without `operationFinished`, which belongs to a successful start alone.
  if (!services_.lifecycle.operationStarted()) {
    send(authorizeFailure(UninstallHelperFailure::unavailable));
    return;
  }
  const DaemonConfiguration& configuration = services_.configuration;
  const UninstallHelperAuthorization::Subject subject{peer_.pid, peer_.startTime, peer_.uid};
  AuthorizeReply reply;
  // The subject is the connection's peer, not something the call claims. The application shown in
  // the prompt comes from the decoded request, the same bytes the grant will be bound to.
  if (auto approved = UninstallHelperAuthorization::authorize(
          configuration.endpoint, subject,
          UninstallHelperAuthorization::Application::at(request->sourcePath),
          configuration.authorizationTools, clientGone);
      !approved) {
    reply = authorizeFailure(approved.error().code);
  } else if (auto grant = UninstallAuthorizationGrant::issue(configuration.clock->monotonicNow(),
                                                             call.request);
             !grant) {
    reply = authorizeFailure(UninstallHelperFailure::authorizationInvalid);
  } else {
    reply.grant = grant->externalForm;
    // Kept for this session's move; the client received a copy of the random bytes, while the
    // request bytes and the issue time stay here.
    grant_ = std::move(grant);
  }
  send(reply);
  services_.lifecycle.operationFinished();
}

void DaemonSession::move(const UninstallHelperMessage::MoveCall& call,
                         const Send<MoveReply>& send) {
  if (!greeted_ || consumed_) {
    send(moveFailure(UninstallHelperFailure::connectionInvalid));
    return;
  }
  // Set before any check, so a move refused for its size, or because the daemon is unavailable,
  // still ends the session's use. A move without an earlier authorization gets this far too, and
  // fails in `runMove` because there is no grant.
  consumed_ = true;
  // The grant is good for this one move, whatever becomes of it.
  const std::optional<UninstallAuthorizationGrant> grant = std::exchange(grant_, std::nullopt);
  if (!UninstallHelperLimits::isValidRequestSize(call.request.size()) ||
      call.grant.size() != UninstallAuthorizationGrant::externalFormLength) {
    send(moveFailure(UninstallHelperFailure::requestInvalid));
    return;
  }
  if (!services_.lifecycle.operationStarted()) {
    send(moveFailure(UninstallHelperFailure::unavailable));
    return;
  }
  // Queued behind every other connection's move; runs to its end even if nobody waits.
  std::future<MoveReply> reply =
      services_.moves.submit([this, call, grant] { return runMove(call, grant); });
  // Blocks until the executor has run the move. The queued task depends on this: it holds `call`
  // by reference and uses `this`, and both must outlive it.
  send(reply.get());
  services_.lifecycle.operationFinished();
}

// Runs on the executor's thread while the connection's thread waits in `move`. The order matters:
// the grant is verified before the context is built and the engine touches files.
MoveReply DaemonSession::runMove(const UninstallHelperMessage::MoveCall& call,
                                 const std::optional<UninstallAuthorizationGrant>& grant) const {
  const DaemonConfiguration& configuration = services_.configuration;
  const std::optional<UninstallRequest> request = UninstallRequest::decodeJson(
      std::string_view(reinterpret_cast<const char*>(call.request.data()), call.request.size()));
  if (!request) {
    return moveFailure(UninstallHelperFailure::requestInvalid);
  }
  // The time is read when the move's turn comes, so waiting behind other moves counts against the
  // grant's lifetime. The bytes compared with the approved ones are those `request` was decoded
  // from, so what is moved is what was approved.
  if (auto verified = UninstallHelperAuthorization::verifyExternalForm(
          call.grant, call.request, grant, configuration.clock->monotonicNow(),
          configuration.endpoint, configuration.authorizationTools);
      !verified) {
    return moveFailure(verified.error().code);
  }
  // User and home directory come from the caller established for the connection, not from the
  // request.
  const CoreExpected<TrustedUninstallContext> context = configuration.contextFactory(
      caller_.userUID, caller_.homeDirectory, configuration.endpoint.serviceName);
  if (!context) {
    return moveFailure(UninstallHelperFailure::requestInvalid);
  }
  const UninstallResult result =
      UninstallEngine::moveToTrash(*request, *context, configuration.moveHooks);
  const std::optional<std::string> json = result.encodeJson();
  if (!json) {
    return moveFailure(UninstallHelperFailure::requestInvalid);
  }
  return MoveReply{UninstallHelperMessage::Bytes(json->begin(), json->end()), std::nullopt};
}

}  // namespace corvane
