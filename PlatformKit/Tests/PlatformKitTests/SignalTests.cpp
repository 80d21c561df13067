/*
 * Checks how Signal and Connection behave when slots go away: by scope, in the middle of an emit,
 * from another thread, or after a throw. A Connection holds its slot's registration, and
 * disconnect has to wait for a call running on another thread but not for the one it is made from.
 * The Observer class builds on that wait to protect its members.
 */
#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Signal.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

TEST(SignalTests, DisconnectsWhenTheConnectionGoesAwayAndSkipsSlotsDisconnectedMidEmit) {
  Signal<int> changed;
  std::vector<int> heard;
  Connection second;
  // Slots run in the order they were connected, so this one takes `second` out before its turn in
  // the same emit: neither -1 nor the scoped slot's 10 is heard.
  Connection first = changed.connect([&](int value) {
    heard.push_back(value);
    second.disconnect();
  });
  second = changed.connect([&](int value) { heard.push_back(-value); });
  {
    const Connection scoped = changed.connect([&](int value) { heard.push_back(value * 10); });
    EXPECT_EQ(changed.connectionCount(), 3u);
  }
  changed.emit(1);
  EXPECT_EQ(heard, (std::vector<int>{1}));
  EXPECT_EQ(changed.connectionCount(), 1u);
}

// An observer that keeps state of its own and records any call that reaches it once destroyed.
class Observer {
 public:
  struct Record {
    std::atomic<int> calls = 0;
    std::atomic<bool> destroyed = false;
    std::atomic<bool> calledAfterDestruction = false;
  };

  Observer(Signal<int>& signal, std::shared_ptr<Record> record) : record_(std::move(record)) {
    // Connects last, because another thread may emit and run the slot before the constructor
    // returns.
    connection_ = signal.connect([this](int value) { heard(value); });
  }
  Observer(const Observer&) = delete;
  Observer& operator=(const Observer&) = delete;
  ~Observer() {
    // Has to come first: it waits for a running heard(), which still uses the members and would
    // otherwise see the record marked as destroyed.
    connection_.disconnect();
    record_->destroyed = true;
  }

 private:
  void heard(int value) {
    ++record_->calls;
    // Widens the window in which an unguarded owner would be destroyed under a running slot.
    std::this_thread::sleep_for(100us);
    last_ = value;
    if (record_->destroyed) {
      record_->calledAfterDestruction = true;
    }
  }

  std::shared_ptr<Record> record_;
  std::vector<int> padding_ = std::vector<int>(64);
  int last_ = 0;
  Connection connection_;
};

TEST(SignalTests, ObserverDestroyedOnAnotherThreadIsNeverCalledAfterItsDestruction) {
  Signal<int> signal;
  std::atomic<bool> stop = false;
  std::thread emitter([&] {
    for (int value = 0; !stop; ++value) {
      signal.emit(value);
    }
  });
  for (int round = 0; round < 200; ++round) {
    const auto record = std::make_shared<Observer::Record>();
    auto observer = std::make_unique<Observer>(signal, record);
    while (record->calls == 0) {
      std::this_thread::yield();
    }
    observer.reset();  // while the emitter is most likely inside the slot
    const int callsAtDestruction = record->calls;
    // Longer than the sleep in heard(), to give a late call time to show in the counts.
    std::this_thread::sleep_for(200us);
    EXPECT_FALSE(record->calledAfterDestruction) << "round " << round;
    EXPECT_EQ(record->calls, callsAtDestruction) << "round " << round;
  }
  stop = true;
  emitter.join();
  EXPECT_EQ(signal.connectionCount(), 0u);
}

TEST(SignalTests, ReleasesTheSlotOnDisconnectAndSurvivesSlotsThatDisconnectThemselvesOrThrow) {
  Signal<int> signal;
  const auto captured = std::make_shared<int>(0);
  const std::weak_ptr<int> watch = captured;

  Connection outside = signal.connect([captured](int) {});
  Connection self;
  int selfCalls = 0;
  self = signal.connect([&self, &selfCalls](int) {
    ++selfCalls;
    self.disconnect();  // must not wait for its own return
  });
  Connection throwing = signal.connect([](int value) {
    if (value == 1) {
      throw std::runtime_error("slot failed");
    }
  });

  // The self-disconnecting slot runs before the throwing one, so it is already gone when the
  // exception leaves emit.
  EXPECT_THROW(signal.emit(1), std::runtime_error);
  EXPECT_FALSE(self.isConnected());
  signal.emit(2);
  EXPECT_EQ(selfCalls, 1);

  throwing.disconnect();  // returns although the throw left the slot mid-call once
  outside.disconnect();
  // `captured` itself is the one owner left once the slot's copy is released.
  EXPECT_EQ(watch.use_count(), 1) << "the slot's captures outlive its registration";
  EXPECT_EQ(signal.connectionCount(), 0u);
}

}  // namespace
}  // namespace corvane
