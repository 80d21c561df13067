/*
 * Polls a condition on the caller's thread against a monotonic clock, asking before it looks at
 * the deadline, so even a zero timeout checks once.
 */
#include <thread>

#include <TestSupport/Eventually.hpp>

namespace corvane::testing {

bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace corvane::testing
