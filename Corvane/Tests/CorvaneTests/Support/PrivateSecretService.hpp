// gnome-keyring's Secret Service on a D-Bus session bus of the test's own, both ended by their
// ids when the object goes. Key storage runs in a forked child that first calls `enter()`, so the
// test process never binds its D-Bus client library to a bus that goes away.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

class PrivateSecretService {
 public:
  // Starts the bus and the keyring with their files under `root`.
  explicit PrivateSecretService(const TemporaryDirectory& root);
  PrivateSecretService(const PrivateSecretService&) = delete;
  PrivateSecretService& operator=(const PrivateSecretService&) = delete;
  ~PrivateSecretService();

  // Empty when both started, else what did not.
  [[nodiscard]] const std::string& failure() const { return failure_; }

  // In the forked child: takes over the bus's environment and waits until the keyring answers;
  // empty on success, else what failed.
  [[nodiscard]] std::string enter() const;

  // The first line `command` prints.
  [[nodiscard]] static std::string firstLine(const std::string& command);

 private:
  std::vector<std::string> environment_;
  pid_t busPid_ = -1;
  pid_t keyringPid_ = -1;
  std::string failure_;
};

}  // namespace corvane::testing
