// A value that one thread hands to another once: the receiver waits for it, and leaves the wait
// empty-handed when its stop token asks it to stop, so a thread that waits for the main thread
// can still be stopped and joined when nobody will ever answer.
#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace corvane::Detail {

template <typename Value>
class HandOver {
 public:
  // Stores the value and wakes the receiver; only the first value counts.
  void give(Value value) {
    {
      std::lock_guard lock(mutex_);
      if (value_) {
        return;
      }
      value_ = std::move(value);
    }
    given_.notify_all();
  }

  // The value once given; nothing when `stop` is requested first.
  [[nodiscard]] std::optional<Value> take(const std::stop_token& stop) {
    std::unique_lock lock(mutex_);
    if (!given_.wait(lock, stop, [this] { return value_.has_value(); })) {
      return std::nullopt;
    }
    return value_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable_any given_;
  std::optional<Value> value_;
};

}  // namespace corvane::Detail
