// A cancellation that is requested as soon as either of two others is: a background task stops
// when its owner goes away or when the caller that started it gives up.
#pragma once

#include <stop_token>

#include <PlatformKit/Cancellation.hpp>

namespace corvane::Detail {

class LinkedStop {
 public:
  LinkedStop(const std::stop_token& first, const CancellationToken& second)
      : first_(first, Relay{source_}), second_(second, Relay{source_}) {}
  LinkedStop(const LinkedStop&) = delete;
  LinkedStop& operator=(const LinkedStop&) = delete;

  [[nodiscard]] CancellationToken token() const { return source_.get_token(); }

 private:
  struct Relay {
    std::stop_source& source;
    void operator()() const { source.request_stop(); }
  };
  std::stop_source source_;
  std::stop_callback<Relay> first_;
  std::stop_callback<Relay> second_;
};

}  // namespace corvane::Detail
