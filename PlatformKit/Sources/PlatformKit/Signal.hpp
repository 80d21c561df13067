// A list of callbacks that an object calls when its state changes. `connect` returns a
// Connection that disconnects when destroyed, so an observer cannot outlive its registration:
// disconnecting waits until no emission on another thread is still running that callback, and
// afterwards the callback (with everything it captured) is released and never called again.
// Emitting walks a snapshot of the callbacks, so a callback may connect or disconnect freely; a
// callback disconnected meanwhile is skipped. A callback that disconnects itself returns from
// `disconnect` at once (it cannot wait for its own return). Never disconnect while holding a
// lock the callback itself takes: the wait would deadlock on it.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace corvane {

class Connection {
 public:
  Connection() = default;
  explicit Connection(std::function<void()> disconnect) : disconnect_(std::move(disconnect)) {}
  Connection(Connection&& other) noexcept : disconnect_(std::exchange(other.disconnect_, {})) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      disconnect();
      disconnect_ = std::exchange(other.disconnect_, {});
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() { disconnect(); }

  // Ends the registration; see the contract at the top of this file.
  void disconnect() {
    if (auto callback = std::exchange(disconnect_, {})) {
      callback();
    }
  }
  [[nodiscard]] bool isConnected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

namespace signal_detail {

// The slots the calling thread is running right now, innermost last, so a disconnect from inside
// its own slot knows not to wait for itself.
inline thread_local std::vector<const void*> runningSlots;

}  // namespace signal_detail

template <typename... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  [[nodiscard]] Connection connect(Slot slot) {
    std::lock_guard lock(state_->mutex);
    auto entry = std::make_shared<Entry>(std::move(slot));
    state_->slots.push_back(entry);
    return Connection([weak = std::weak_ptr<State>(state_), entry] {
      if (const auto state = weak.lock()) {
        std::lock_guard lock(state->mutex);
        std::erase(state->slots, entry);
      }
      entry->retire();
    });
  }

  void emit(const Args&... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(state_->mutex);
      snapshot = state_->slots;
    }
    for (const auto& entry : snapshot) {
      entry->invoke(args...);
    }
  }

  [[nodiscard]] std::size_t connectionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->slots.size();
  }

 private:
  class Entry {
   public:
    explicit Entry(Slot slot) : slot_(std::move(slot)) {}

    // Runs the slot unless it was retired; a retire meanwhile waits for this call to return.
    void invoke(const Args&... args) {
      {
        std::lock_guard lock(mutex_);
        if (!connected_) {
          return;
        }
        ++running_;
      }
      const Invocation invocation(*this);
      slot_(args...);
    }

    // No invocation starts after this; waits for those running on other threads, then releases
    // the slot. From inside the slot on this thread it only marks it, and the slot goes with the
    // last snapshot that holds it.
    void retire() {
      std::unique_lock lock(mutex_);
      connected_ = false;
      if (std::ranges::find(signal_detail::runningSlots, this) !=
          signal_detail::runningSlots.end()) {
        return;
      }
      finished_.wait(lock, [this] { return running_ == 0; });
      Slot released = std::exchange(slot_, {});
      lock.unlock();
    }

   private:
    // Marks the slot running on this thread for as long as it runs, even if it throws.
    class Invocation {
     public:
      explicit Invocation(Entry& entry) : entry_(entry) {
        signal_detail::runningSlots.push_back(&entry_);
      }
      Invocation(const Invocation&) = delete;
      Invocation& operator=(const Invocation&) = delete;
      ~Invocation() {
        signal_detail::runningSlots.pop_back();
        std::lock_guard lock(entry_.mutex_);
        if (--entry_.running_ == 0 && !entry_.connected_) {
          entry_.finished_.notify_all();
        }
      }

     private:
      Entry& entry_;
    };

    std::mutex mutex_;
    std::condition_variable finished_;
    bool connected_ = true;
    int running_ = 0;
    Slot slot_;
  };

  struct State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> slots;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace corvane
