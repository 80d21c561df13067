// A list of callbacks that an object calls when its state changes. `connect` returns a
// Connection that disconnects when destroyed, so an observer cannot outlive its registration.
// Emitting walks a snapshot of the callbacks, so a callback may connect or disconnect freely; a
// callback disconnected meanwhile is skipped.
#pragma once

#include <atomic>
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

  void disconnect() {
    if (auto callback = std::exchange(disconnect_, {})) {
      callback();
    }
  }
  [[nodiscard]] bool isConnected() const { return static_cast<bool>(disconnect_); }

 private:
  std::function<void()> disconnect_;
};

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
      entry->connected = false;
      if (const auto state = weak.lock()) {
        std::lock_guard lock(state->mutex);
        std::erase(state->slots, entry);
      }
    });
  }

  void emit(const Args&... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot;
    {
      std::lock_guard lock(state_->mutex);
      snapshot = state_->slots;
    }
    for (const auto& entry : snapshot) {
      if (entry->connected) {
        entry->slot(args...);
      }
    }
  }

  [[nodiscard]] std::size_t connectionCount() const {
    std::lock_guard lock(state_->mutex);
    return state_->slots.size();
  }

 private:
  struct Entry {
    explicit Entry(Slot slot) : slot(std::move(slot)) {}
    Slot slot;
    std::atomic<bool> connected{true};
  };
  struct State {
    std::mutex mutex;
    std::vector<std::shared_ptr<Entry>> slots;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace corvane
