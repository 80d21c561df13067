// The fake model server run by another account (the unprivileged user), as a local account that
// bound a loopback port before the user's own server could.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class ForeignLoopbackServer {
 public:
  // Serves on `host`:`port` (an IPv4 loopback address) once it listens; nothing when this process
  // cannot start a program as another user (it is not root) or the server never listens.
  [[nodiscard]] static std::unique_ptr<ForeignLoopbackServer> start(const std::string& host,
                                                                    int port);
  ForeignLoopbackServer(const ForeignLoopbackServer&) = delete;
  ForeignLoopbackServer& operator=(const ForeignLoopbackServer&) = delete;
  ~ForeignLoopbackServer();

  // Every request it received, "METHOD PATH" each.
  [[nodiscard]] std::vector<std::string> requests() const;

 private:
  ForeignLoopbackServer() = default;

  TemporaryDirectory folder_ = TemporaryDirectory::forUnprivilegedUser();
  pid_t pid_ = -1;
};

}  // namespace corvane::testing
