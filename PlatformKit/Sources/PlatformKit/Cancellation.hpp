// Cooperative cancellation passed down from whoever started the work.
#pragma once

#include <functional>
#include <stop_token>

namespace corvane {

using CancellationToken = std::stop_token;
using CancellationSource = std::stop_source;

// A poll for APIs that take an "is cancelled" callback.
[[nodiscard]] inline std::function<bool()> cancellationPoll(CancellationToken token) {
  return [token = std::move(token)] { return token.stop_requested(); };
}

}  // namespace corvane
