// Waiting in tests for something that another thread or process brings about, without turning a
// sleep into an assertion: the condition is asked again every few milliseconds until it holds or
// a generous deadline passes.
#pragma once

#include <chrono>
#include <functional>

namespace corvane::testing {

// True as soon as `condition` holds; false when it still does not after `timeout`.
[[nodiscard]] bool eventually(const std::function<bool()>& condition,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace corvane::testing
