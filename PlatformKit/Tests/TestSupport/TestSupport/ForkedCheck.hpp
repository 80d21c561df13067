// Runs a check in a forked child so it can change what only a process of its own may change
// (its user, its mount namespace) without touching the test process.
#pragma once

#include <functional>
#include <string>

namespace corvane::testing {

struct ForkedCheckResult {
  // `setUp` reported a failure; `report` holds its text and `body` did not run.
  bool setUpFailed = false;
  // `body` returned an empty text.
  bool passed = false;
  // What failed, or empty.
  std::string report;
};

// Forks; the child runs `setUp` and then `body`, each returning an empty text on success or a
// description of what failed, and exits. The parent waits and collects the outcome.
ForkedCheckResult runForkedCheck(const std::function<std::string()>& setUp,
                                 const std::function<std::string()>& body);

}  // namespace corvane::testing
