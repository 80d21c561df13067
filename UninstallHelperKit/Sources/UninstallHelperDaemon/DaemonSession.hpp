// One accepted connection's conversation: any number of greetings, then at most one
// authorization (the administrator's prompt about the request to come) and one move of exactly
// that request. The calls of one connection come one
// at a time on its own thread, so the state needs no lock. Moves of every connection run one at a
// time on the daemon's move executor; an authorization runs on the connection's thread, so a
// pending prompt never holds up another connection's move.
//
// | state             | hello             | authorize              | move                       |
// |-------------------|-------------------|------------------------|----------------------------|
// | new               | valid: greeted    | connection_invalid     | connection_invalid         |
// | greeted           | valid: answered   | checks, prompt; taken  | checks, result; consumed   |
// | taken             | valid: answered   | connection_invalid     | checks, result; consumed   |
// | consumed          | ("", "")          | connection_invalid     | connection_invalid         |
// An invalid greeting is answered ("", "") in every state and changes nothing.
#pragma once

#include <functional>
#include <optional>

#include <PlatformKit/SerialExecutor.hpp>
#include <UninstallHelperDaemon/DaemonConfiguration.hpp>
#include <UninstallHelperDaemon/DaemonLifecycle.hpp>
#include <UninstallHelperIPC/UninstallAuthorizationGrant.hpp>
#include <UninstallHelperIPC/UninstallHelperCaller.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>
#include <UninstallHelperIPC/UninstallHelperPeer.hpp>

namespace corvane {

class DaemonSession {
 public:
  // What every session of the daemon shares; outlives them all.
  struct Services {
    const DaemonConfiguration& configuration;
    DaemonLifecycle& lifecycle;
    SerialExecutor& moves;
  };

  template <typename Reply>
  using Send = std::function<void(const Reply&)>;

  DaemonSession(Services services, UninstallHelperPeer peer, UninstallHelperCaller caller);

  // Answers the greeting: the challenge and the helper's identity, or ("", "").
  [[nodiscard]] UninstallHelperMessage::HelloReply hello(
      const UninstallHelperMessage::HelloCall& call);

  // Asks polkit for the administrator's approval of the call's request by this connection's peer
  // and sends the grant or the code: a request of the wrong size or that does not decode is
  // "uninstall_helper_request_invalid" without a prompt. `clientGone` is asked while the prompt
  // is open; when it turns true the prompt is closed. Counted as an operation from the prompt
  // until the reply has been sent.
  void authorize(const UninstallHelperMessage::AuthorizeCall& call,
                 const std::function<bool()>& clientGone,
                 const Send<UninstallHelperMessage::AuthorizeReply>& send);

  // Takes the connection's one move and sends its result or the code. The move runs on the move
  // executor and finishes even when the client has gone; this call waits for it. Counted as an
  // operation from the admission until the reply has been sent.
  void move(const UninstallHelperMessage::MoveCall& call,
            const Send<UninstallHelperMessage::MoveReply>& send);

 private:
  [[nodiscard]] UninstallHelperMessage::MoveReply runMove(
      const UninstallHelperMessage::MoveCall& call,
      const std::optional<UninstallAuthorizationGrant>& grant) const;

  Services services_;
  UninstallHelperPeer peer_;
  UninstallHelperCaller caller_;
  bool greeted_ = false;
  bool authorizationTaken_ = false;
  bool consumed_ = false;
  std::optional<UninstallAuthorizationGrant> grant_;
};

}  // namespace corvane
