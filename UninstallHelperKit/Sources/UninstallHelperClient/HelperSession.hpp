// One connection from the application to the helper's socket: greeted once, then used for at
// most one authorization of a request and one move of that request, then invalidated. Before
// anything is sent the socket must be a root-owned file in a root-owned folder that others cannot
// write, and the peer must run as root; otherwise the greeting fails as a protocol mismatch
// ("uninstall_helper_signature_invalid"). Each call has a time-out; a connection that ends, is
// reset or is refused fails transiently.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include <PlatformKit/Expected.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <UninstallHelperClient/HelperClientError.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>

namespace corvane {

// How long each call of a session waits for its reply.
struct HelperSessionTimeouts {
  std::chrono::milliseconds hello{8000};
  std::chrono::milliseconds authorize{305'000};
  std::chrono::milliseconds move{30'000};
};

class HelperSession {
 public:
  using Bytes = std::vector<std::uint8_t>;

  using Timeouts = HelperSessionTimeouts;
  // The largest move reply accepted, in bytes.
  static constexpr std::size_t maximumResultBytes = 32768;

  // Why a greeting failed.
  struct HandshakeError {
    enum class Kind {
      connectionFailure,  // the connection could not be made or broke; `errorNumber` says how
      protocolMismatch,   // the answer or the peer was not the helper's; `code` says what
      timedOut,
      invalidated,
    };
    Kind kind = Kind::invalidated;
    std::string code;
    int errorNumber = 0;  // 0 for an end of the stream
    // A refused or missing socket at connect, or an end, reset or broken pipe during the call.
    bool transient = false;
    friend bool operator==(const HandshakeError&, const HandshakeError&) = default;
  };

  HelperSession(UninstallHelperEndpoint endpoint, std::string socketPath, Timeouts timeouts = {});
  HelperSession(const HelperSession&) = delete;
  HelperSession& operator=(const HelperSession&) = delete;

  // Connects (the first time), checks the socket and the peer, and greets with a fresh
  // challenge: the helper must echo it with the service name + ":v2"; ":v1" is
  // "uninstall_helper_update_required", any other answer "uninstall_helper_signature_invalid".
  [[nodiscard]] Expected<void, HandshakeError> hello();

  // The administrator's approval of `request` (the JSON the move will send) on this connection,
  // as the helper's 32-byte grant, or the helper's failure code. A stop request closes the
  // connection, which closes the prompt.
  [[nodiscard]] HelperClientExpected<Bytes> authorize(const std::string& request,
                                                      const std::stop_token& stop);

  // Sends one move and decodes its result. The helper's failure code comes back unchanged; no
  // reply, more than `maximumResultBytes`, an undecodable result, a time-out or a broken
  // connection is "uninstall_system_result_unknown".
  [[nodiscard]] HelperClientExpected<UninstallResult> move(const std::string& request,
                                                           const Bytes& grant);

  // Ends the connection; a call under way fails as invalidated. From any thread, any number of
  // times.
  void invalidate();

 private:
  [[nodiscard]] Expected<void, HandshakeError> connect();

  UninstallHelperEndpoint endpoint_;
  std::string socketPath_;
  Timeouts timeouts_;
  UniqueFd socket_;
  std::atomic<bool> invalidated_ = false;
};

}  // namespace corvane
