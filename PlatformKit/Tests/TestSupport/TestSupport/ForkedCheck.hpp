// Runs a check in a forked child so it can change what only a process of its own may change
// (its user, its mount namespace) without touching the test process.
#pragma once

#include <functional>
#include <string>

#include <sys/types.h>

#include <PlatformKit/UniqueFd.hpp>

namespace corvane::testing {

struct ForkedCheckResult {
  // `setUp` reported a failure; `report` holds its text and `body` did not run.
  bool setUpFailed = false;
  // `body` returned an empty text.
  bool passed = false;
  // What failed, or empty.
  std::string report;
};

// A check whose child is forked now and runs its body only when asked. A test that starts threads
// (a server, a daemon) forks its children before them: a child forked while another thread holds
// the allocator's lock waits for it for good, as the address sanitizer's allocator does.
class PreparedForkedCheck {
 public:
  // Forks; the child runs `setUp` at once, each returning an empty text on success or a
  // description of what failed, and then waits for `run`.
  PreparedForkedCheck(const std::function<std::string()>& setUp,
                      const std::function<std::string()>& body);
  PreparedForkedCheck(PreparedForkedCheck&& other) noexcept;
  PreparedForkedCheck(const PreparedForkedCheck&) = delete;
  PreparedForkedCheck& operator=(const PreparedForkedCheck&) = delete;
  PreparedForkedCheck& operator=(PreparedForkedCheck&&) = delete;
  // Ends a child that never ran.
  ~PreparedForkedCheck();

  // Lets the child run `body`, waits for it and collects the outcome; once.
  [[nodiscard]] ForkedCheckResult run();

 private:
  pid_t child_ = -1;
  UniqueFd start_;
  UniqueFd report_;
};

// Forks; the child runs `setUp` and then `body`, each returning an empty text on success or a
// description of what failed, and exits. The parent waits and collects the outcome.
ForkedCheckResult runForkedCheck(const std::function<std::string()>& setUp,
                                 const std::function<std::string()>& body);

}  // namespace corvane::testing
