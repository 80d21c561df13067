// Hands immutable snapshots from a worker to the main thread: the worker publishes each new
// state as a std::shared_ptr<const T>, and the receiver gets the newest one on the main queue,
// at most once per interval (a first snapshot after a quiet spell goes out on the next drain).
// Snapshots overtaken before delivery are dropped; the last one published is always delivered.
// This is how scan progress and samples reach page models without flooding the interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>

namespace corvane {

template <typename T>
class SnapshotRelay {
 public:
  using Snapshot = std::shared_ptr<const T>;
  using Receiver = std::function<void(Snapshot)>;
  using Publisher = std::function<void(Snapshot)>;

  // `receiver` runs on `queue`'s thread. `queue` and `clock` must outlive every publisher.
  SnapshotRelay(MainQueue& queue, std::shared_ptr<const Clock> clock,
                Clock::Duration minimumInterval, Receiver receiver)
      : state_(std::make_shared<State>(queue, std::move(clock), minimumInterval,
                                       std::move(receiver))) {}
  SnapshotRelay(const SnapshotRelay&) = delete;
  SnapshotRelay& operator=(const SnapshotRelay&) = delete;

  // Destroy on the main thread: nothing is delivered afterwards, and publishers left with
  // workers turn into no-ops.
  ~SnapshotRelay() {
    std::lock_guard lock(state_->mutex);
    state_->receiver = nullptr;
    state_->pending.reset();
  }

  // Any thread.
  void publish(Snapshot snapshot) { State::publish(state_, std::move(snapshot)); }

  // A callable for workers that may outlive the relay.
  [[nodiscard]] Publisher publisher() const {
    return [weak = std::weak_ptr<State>(state_)](Snapshot snapshot) {
      if (const auto state = weak.lock()) {
        State::publish(state, std::move(snapshot));
      }
    };
  }

  // Main thread: delivers a waiting snapshot now, without waiting for the interval (for example
  // the final state when work ends).
  void flush() { State::deliver(state_, std::nullopt); }

 private:
  struct State {
    State(MainQueue& queue, std::shared_ptr<const Clock> clock, Clock::Duration interval,
          Receiver receiver)
        : queue(queue),
          clock(std::move(clock)),
          interval(interval),
          receiver(std::move(receiver)) {}

    static void publish(const std::shared_ptr<State>& state, Snapshot snapshot) {
      std::lock_guard lock(state->mutex);
      if (!state->receiver) {
        return;
      }
      state->pending = std::move(snapshot);
      if (state->deliveryScheduled) {
        return;
      }
      state->deliveryScheduled = true;
      const std::uint64_t token = ++state->scheduleToken;
      Clock::Duration delay = Clock::Duration::zero();
      if (state->lastDelivery) {
        delay = std::max(Clock::Duration::zero(),
                         *state->lastDelivery + state->interval - state->clock->monotonicNow());
      }
      state->queue.postAfter(delay, [weak = std::weak_ptr<State>(state), token] {
        if (const auto alive = weak.lock()) {
          deliver(alive, token);
        }
      });
    }

    // `token` names the scheduled delivery that runs; a delivery superseded by a flush does
    // nothing, so the interval holds after a flush too.
    static void deliver(const std::shared_ptr<State>& state, std::optional<std::uint64_t> token) {
      Snapshot snapshot;
      Receiver receiver;
      {
        std::lock_guard lock(state->mutex);
        if (token && *token != state->scheduleToken) {
          return;
        }
        ++state->scheduleToken;
        state->deliveryScheduled = false;
        if (!state->pending || !state->receiver) {
          return;
        }
        snapshot = std::move(state->pending);
        state->pending.reset();
        state->lastDelivery = state->clock->monotonicNow();
        receiver = state->receiver;
      }
      receiver(std::move(snapshot));
    }

    MainQueue& queue;
    std::shared_ptr<const Clock> clock;
    Clock::Duration interval;
    std::mutex mutex;
    Receiver receiver;
    Snapshot pending;
    bool deliveryScheduled = false;
    std::uint64_t scheduleToken = 0;
    std::optional<Clock::Instant> lastDelivery;
  };

  std::shared_ptr<State> state_;
};

}  // namespace corvane
