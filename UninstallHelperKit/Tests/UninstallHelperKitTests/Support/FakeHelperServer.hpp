// A stand-in for the helper daemon inside the test process (root): it listens on a socket in a
// root-owned folder only root may write, and answers each call as the test says, so the client's
// side can be driven through every answer the real daemon gives and some it never gives.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <UninstallHelperCore/UninstallRequest.hpp>
#include <UninstallHelperCore/UninstallResult.hpp>
#include <UninstallHelperIPC/UninstallHelperEndpoint.hpp>
#include <UninstallHelperIPC/UninstallHelperMessage.hpp>

namespace corvane::testing {

class FakeHelperServer {
 public:
  // The reply body to a call; nothing closes the connection, `silence` sends nothing and waits
  // for the client to hang up.
  using Answer =
      std::function<std::optional<std::string>(const UninstallHelperMessage::Call& call)>;
  static inline const std::string silence = "<silence>";

  explicit FakeHelperServer(Answer answer);
  ~FakeHelperServer();
  FakeHelperServer(const FakeHelperServer&) = delete;
  FakeHelperServer& operator=(const FakeHelperServer&) = delete;

  [[nodiscard]] const std::string& socketPath() const { return socketPath_; }
  [[nodiscard]] const TemporaryDirectory& folder() const { return folder_; }
  // The operations received so far ("hello", "authorize", "move"), in order.
  [[nodiscard]] std::vector<std::string> received() const;
  // The request of the last move received, and of the last authorization.
  [[nodiscard]] std::optional<UninstallRequest> lastRequest() const;
  [[nodiscard]] std::optional<UninstallRequest> lastAuthorizedRequest() const;

  // The answers of a helper of `endpoint` that greets properly, grants, and answers each move
  // with `result` (its request id and path taken from the request).
  [[nodiscard]] static Answer helper(const UninstallHelperEndpoint& endpoint,
                                     UninstallResult result = {});
  // The body of each reply.
  [[nodiscard]] static std::string helloReply(const std::string& challenge,
                                              const std::string& identity);
  [[nodiscard]] static std::string grantReply();
  [[nodiscard]] static std::string moveReply(std::optional<std::string> result,
                                             std::optional<std::string> code);

 private:
  void serve(int connection);

  TemporaryDirectory folder_;
  std::string socketPath_;
  Answer answer_;
  UniqueFd listening_;
  std::atomic<bool> stopping_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::optional<UninstallRequest> lastRequest_;
  std::optional<UninstallRequest> lastAuthorizedRequest_;
  std::thread thread_;
};

}  // namespace corvane::testing
