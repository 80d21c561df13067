/*
 * Exercises the Sampler base class through a scripted subclass, with virtual time and manually
 * fired timers, so ticks happen when a test asks for them. A start, a tick or a request leads to
 * read(), which publishes a counter value; the fixture's callbacks collect each delivered value
 * with its generation. Tests can block a read halfway and then stop, pause, restart or release the
 * sampler, to see which results still arrive. Reads run on another thread, so tests wait for the
 * sampler to go idle before counting.
 */
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Sampling/Sampler.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// Real time, not virtual: an upper bound for waits on other threads, used up only when something
// has gone wrong.
constexpr auto patience = 30s;

// A sampler whose reads publish 1, 2, 3, … and can be held inside read() until released.
class ScriptedSampler final : public Sampler<int> {
 public:
  ScriptedSampler(int interval, Callback callback, SamplerEnvironment environment,
                  std::shared_ptr<std::atomic<bool>> destroyed)
      : Sampler(interval, "test.sampler", std::move(callback), std::move(environment)),
        destroyed_(std::move(destroyed)) {}
  ~ScriptedSampler() override { *destroyed_ = true; }

  // Call this before start() to catch the first read, because a read looks at the flag once, on
  // entry.
  void holdReads() {
    std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void waitUntilReadIsHeld() {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, patience, [this] { return held_; }));
  }
  void releaseReads() {
    // The notification goes out with the mutex still held, so a read cannot finish, and perhaps
    // drop the last reference to this sampler, before notify_all() has returned.
    std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  void publishFromOutside(int value) { publish(value); }

  [[nodiscard]] std::vector<std::string> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  [[nodiscard]] int reads() const { return reads_; }
  [[nodiscard]] int setups() const { return setups_; }

 protected:
  // A base constructor cannot reach this override, so the count shows that setup() ran once the
  // object was complete.
  void setup() override { ++setups_; }
  void samplingDidStart() override { log("didStart"); }
  void cancelCurrentRead() override { log("cancel"); }
  void read() override {
    ++reads_;
    log("read");
    {
      std::unique_lock lock(mutex_);
      // Raised only when the read is really going to block, which is what waitUntilReadIsHeld()
      // waits for.
      held_ = holding_;
      changed_.notify_all();
      // Waiting gives up the mutex, so stop() or pause() on the test's thread can still log
      // "cancel" during a held read.
      changed_.wait(lock, [this] { return !holding_; });
      held_ = false;
    }
    // The counter moves even when the result is then dropped. After one discarded read the next
    // publication is therefore 2, which lets tests tell a late result from a fresh one.
    publish(++published_);
  }

 private:
  void log(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }

  // Shared with the fixture, so the flag can still be read after the sampler is gone.
  std::shared_ptr<std::atomic<bool>> destroyed_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  bool held_ = false;
  std::vector<std::string> events_;
  // Atomic because tests look at the count from their own thread while reads raise it on another.
  std::atomic<int> reads_ = 0;
  std::atomic<int> setups_ = 0;
  int published_ = 0;
};

struct Publication {
  std::optional<int> value;
  std::uint64_t generation;
  bool operator==(const Publication&) const = default;
};

class SamplerTests : public ::testing::Test {
 protected:
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  // With the manual drive, ticks fire in fireDue(), so moving the clock alone triggers nothing.
  std::shared_ptr<TimerQueue> timers =
      std::make_shared<TimerQueue>(clock, TimerQueue::Drive::manual);
  std::shared_ptr<std::atomic<bool>> destroyed = std::make_shared<std::atomic<bool>>(false);
  std::mutex publicationsMutex;
  std::vector<std::optional<int>> callbackValues;
  std::vector<Publication> publications;

  std::shared_ptr<ScriptedSampler> make(int interval) {
    auto sampler = makeSampler<ScriptedSampler>(
        interval,
        [this](const std::optional<int>& value) {
          std::lock_guard lock(publicationsMutex);
          callbackValues.push_back(value);
        },
        SamplerEnvironment{clock, timers}, destroyed);
    sampler->setPublicationCallback(
        [this](const std::optional<int>& value, std::uint64_t generation, Clock::WallTime date) {
          // A publication is expected to carry the virtual clock's time, not the machine's.
          EXPECT_EQ(date, clock->now());
          std::lock_guard lock(publicationsMutex);
          publications.push_back({value, generation});
        });
    return sampler;
  }

  // Moves virtual time on, fires what is due and lets the reads that follow finish.
  void advance(Clock::Duration step, ScriptedSampler& sampler) {
    clock->advance(step);
    // Ticks only ask for reads, which finish elsewhere; without the wait below, counts taken after
    // advance() could be early.
    timers->fireDue();
    sampler.waitUntilIdle();
  }

  std::vector<Publication> published() {
    std::lock_guard lock(publicationsMutex);
    return publications;
  }
};

TEST_F(SamplerTests, StartReadsAtOnceThenOncePerInterval) {
  const auto sampler = make(5);
  EXPECT_EQ(sampler->setups(), 1);
  advance(10s, *sampler);
  EXPECT_EQ(sampler->reads(), 0) << "nothing is read before start";

  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_EQ(sampler->reads(), 1);
  advance(4s, *sampler);
  EXPECT_EQ(sampler->reads(), 1);
  // With a start at 0 s and an interval of 5, reads fall at 0, 5 and 10 s. All belong to
  // generation 1, since there was one start.
  advance(1s, *sampler);
  EXPECT_EQ(sampler->reads(), 2);
  advance(5s, *sampler);
  EXPECT_EQ(sampler->reads(), 3);
  EXPECT_EQ(published(), (std::vector<Publication>{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(callbackValues, (std::vector<std::optional<int>>{1, 2, 3}));
}

// Traced through: an idle pause leaves 0, two stops give 2, the first start gives 3 and the first
// pause after it 4. The repeated start and pause add nothing.
TEST_F(SamplerTests, GenerationMovesOnStartPauseOfARunningSamplerAndEveryStop) {
  const auto sampler = make(5);
  sampler->pause();
  EXPECT_EQ(sampler->generation(), 0u) << "pausing a sampler that does not run";
  sampler->stop();
  sampler->stop();
  EXPECT_EQ(sampler->generation(), 2u) << "stop always moves on";
  sampler->start();
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_EQ(sampler->generation(), 3u);
  EXPECT_EQ(sampler->reads(), 1) << "a second start changes nothing";
  sampler->pause();
  sampler->pause();
  EXPECT_EQ(sampler->generation(), 4u);
  EXPECT_FALSE(sampler->isPublicationCurrent(3)) << "paused since that publication";
}

TEST_F(SamplerTests, IntervalsBelowTwoSecondsBecomeOne) {
  EXPECT_EQ(make(0)->interval(), 1);
  const auto sampler = make(-4);
  EXPECT_EQ(sampler->interval(), 1);
  // Both 0 and 1 come out as 1, the interval already in force, so neither counts as a change.
  sampler->setInterval(0);
  sampler->setInterval(1);
  EXPECT_EQ(timers->count(), 0u) << "an unchanged interval creates no repeater";
  sampler->setInterval(-3);
  EXPECT_EQ(sampler->interval(), 1);
  sampler->setInterval(7);
  EXPECT_EQ(sampler->interval(), 7);
  EXPECT_EQ(timers->count(), 1u) << "a new interval makes a suspended repeater";
  EXPECT_EQ(sampler->reads(), 0);
}

TEST_F(SamplerTests, StartResumesTheRepeaterMadeBySetIntervalOnAStoppedSampler) {
  const auto sampler = make(5);
  sampler->setInterval(10);  // repeater made now: ticks 10 s from here
  advance(4s, *sampler);
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_EQ(sampler->reads(), 1) << "start reads at once";
  // Now at 9 s. The repeater made at 0 s ticks at 10, whereas one created by start() at 4 s would
  // tick at 14.
  advance(5s, *sampler);
  EXPECT_EQ(sampler->reads(), 1);
  advance(1s, *sampler);
  EXPECT_EQ(sampler->reads(), 2) << "the tick keeps the repeater's own schedule";
  EXPECT_EQ(timers->count(), 1u);
}

TEST_F(SamplerTests, SetIntervalWhileRunningRetimesWithoutAnImmediateRead) {
  const auto sampler = make(10);
  sampler->start();
  advance(2s, *sampler);
  // Set at 2 s, so the new ticks fall at 5 and 8 s. The final step reaches 10 s, where the old
  // repeater would have fired and the new one is not due until 11.
  sampler->setInterval(3);
  sampler->waitUntilIdle();
  EXPECT_EQ(sampler->reads(), 1);
  advance(3s, *sampler);
  EXPECT_EQ(sampler->reads(), 2);
  advance(3s, *sampler);
  EXPECT_EQ(sampler->reads(), 3);
  advance(2s, *sampler);
  EXPECT_EQ(sampler->reads(), 3) << "the old 10-second repeater is gone";
  EXPECT_EQ(timers->count(), 1u);
  // Retiming keeps the generation, so publications made before it remain current.
  EXPECT_EQ(sampler->generation(), 1u);
}

TEST_F(SamplerTests, RequestsDuringAReadCollapseIntoOneFollowUp) {
  const auto sampler = make(5);
  sampler->holdReads();
  sampler->start();
  sampler->waitUntilReadIsHeld();
  sampler->requestRead();
  sampler->requestRead();
  sampler->requestRead();
  // This also lifts the hold for the follow-up read, which would otherwise block in its turn.
  sampler->releaseReads();
  sampler->waitUntilIdle();
  EXPECT_EQ(sampler->reads(), 2);
  EXPECT_EQ(published(), (std::vector<Publication>{{1, 1}, {2, 1}}));
}

TEST_F(SamplerTests, StopAndStartDuringABlockedReadDropItsResultAndRestartFresh) {
  const auto sampler = make(5);
  sampler->holdReads();
  sampler->start();
  sampler->waitUntilReadIsHeld();
  // The held read began in generation 1; the stop moves on to 2 and the restart to 3, so its value
  // 1 no longer matches and is dropped.
  sampler->stop();
  sampler->start();  // its read request becomes the follow-up
  sampler->releaseReads();
  sampler->waitUntilIdle();

  EXPECT_EQ(sampler->generation(), 3u);
  EXPECT_EQ(sampler->events(),
            (std::vector<std::string>{"didStart", "read", "cancel", "didStart", "read"}));
  EXPECT_EQ(published(), (std::vector<Publication>{{2, 3}})) << "the held read published 1";
  EXPECT_TRUE(sampler->isPublicationCurrent(3));
}

TEST_F(SamplerTests, PauseDropsTheReadInFlightAndTicksWhilePaused) {
  const auto sampler = make(5);
  sampler->holdReads();
  sampler->start();
  sampler->waitUntilReadIsHeld();
  sampler->pause();
  sampler->releaseReads();
  sampler->waitUntilIdle();
  // Four intervals pass without a read, though the repeater still exists.
  advance(20s, *sampler);
  EXPECT_EQ(sampler->reads(), 1);
  EXPECT_TRUE(published().empty());

  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_EQ(published(), (std::vector<Publication>{{2, 3}}));
  EXPECT_EQ(sampler->events(),
            (std::vector<std::string>{"didStart", "read", "cancel", "didStart", "read"}));
  EXPECT_EQ(timers->count(), 1u) << "pause keeps the repeater for the next start";
}

TEST_F(SamplerTests, PublicationsFromOutsideAReadNeedARunningSampler) {
  const auto sampler = make(5);
  sampler->publishFromOutside(40);
  sampler->start();
  sampler->waitUntilIdle();
  // Accepted without a read of its own, under the generation of the current run.
  sampler->publishFromOutside(42);
  sampler->stop();
  sampler->publishFromOutside(43);
  EXPECT_EQ(published(), (std::vector<Publication>{{1, 1}, {42, 1}}));
}

TEST_F(SamplerTests, StoppedSamplerHoldsNoTimerAndTicksFindItGone) {
  auto sampler = make(1);
  sampler->start();
  sampler->stop();
  // Unlike pause(), stop() gives the timer up, and the next start() makes a new one.
  EXPECT_EQ(timers->count(), 0u);
  sampler->start();
  sampler->waitUntilIdle();
  EXPECT_EQ(timers->count(), 1u);

  sampler.reset();
  EXPECT_TRUE(*destroyed);
  EXPECT_EQ(timers->count(), 0u) << "a released sampler cancels its timer";
  clock->advance(5s);
  EXPECT_EQ(timers->fireDue(), 0u);
}

TEST_F(SamplerTests, ASamplerReleasedDuringItsOwnReadIsTornDownCleanly) {
  auto sampler = make(5);
  sampler->holdReads();
  sampler->start();
  sampler->waitUntilReadIsHeld();
  // A plain pointer, because a second owner would keep the sampler alive. It is valid only while
  // the read is held, and must not be used once that read has been released.
  ScriptedSampler* const held = sampler.get();
  sampler.reset();  // the read still holds the sampler
  EXPECT_FALSE(*destroyed);
  held->releaseReads();  // its read ends holding the last reference

  // Teardown happens on another thread, so this polls real time; the virtual clock would not move
  // by itself.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  while (!*destroyed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(*destroyed) << "released on its own queue without joining itself";
  // Letting go of the sampler does not count as a stop, so the last read still delivers its value.
  EXPECT_EQ(published().size(), 1u);
}

}  // namespace
}  // namespace corvane
