// Cooperative cancellation passed down from whoever started the work.
#pragma once

#include <functional>
#include <stop_token>

namespace corvane {

using CancellationToken = std::stop_token;
using CancellationSource = std::stop_source;

// A cancellation requested as soon as either of two others is: work stops when its owner goes
// away or when the caller that started it gives up.
class LinkedCancellation {
 public:
  LinkedCancellation(const CancellationToken& first, const CancellationToken& second)
      : first_(first, Relay{source_}), second_(second, Relay{source_}) {}
  LinkedCancellation(const LinkedCancellation&) = delete;
  LinkedCancellation& operator=(const LinkedCancellation&) = delete;

  [[nodiscard]] CancellationToken token() const { return source_.get_token(); }

 private:
  struct Relay {
    CancellationSource& source;
    void operator()() const { source.request_stop(); }
  };
  CancellationSource source_;
  std::stop_callback<Relay> first_;
  std::stop_callback<Relay> second_;
};

// A poll for APIs that take an "is cancelled" callback.
[[nodiscard]] inline std::function<bool()> cancellationPoll(CancellationToken token) {
  return [token = std::move(token)] { return token.stop_requested(); };
}

}  // namespace corvane
