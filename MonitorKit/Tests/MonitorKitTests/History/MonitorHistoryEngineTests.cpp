/*
 * Drives the history engine with frames on a fixed timeline and checks what it leaves in its
 * archive. Each appended frame feeds a processor rule and a memory rule; a rule that holds long
 * enough opens an event, and one that stays clear long enough ends it. Holes in the timeline,
 * unknown readings and explicit interruptions cut events and observed actions short. Because the
 * engine compares each frame with the one before it, the order and spacing of the appends decide
 * the outcome, and most expectations follow from counting seconds.
 */
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/History/MonitorHistoryEngine.hpp>

#include "HistoryFixtures.hpp"

namespace corvane {
namespace {

using testing::at;
using testing::frame;
using Kind = MonitorHistoryEvent::Kind;
using State = MonitorHistoryEvent::State;
using Outcome = MonitorActionRecord::Outcome;

// Appends frames at `from`, from + step, ... up to `to` (included), each made by `make`;
// returns what the last append returned.
template <typename Make>
bool feed(MonitorHistoryEngine& engine, double from, double to, Make make, double step = 5) {
  // Only the last append counts: an event opened halfway through the range gives false here, so
  // tests end the range on the frame they ask about.
  bool opened = false;
  for (double time = from; time <= to; time += step) {
    opened = engine.append(make(time));
  }
  return opened;
}

auto processorAt(double usage) {
  // The value is captured by copy because the returned lambda outlives this call.
  return [usage](double time) { return frame(time, usage); };
}

auto pressureAt(MemoryPressure pressure) {
  return [pressure](double time) { return frame(time, 0.1, pressure); };
}

TEST(SustainedConditionTests, TripsAndRecoversAfterTwentySeconds) {
  SustainedCondition rule;
  // The result has three meanings: true when the rule trips, false when it recovers, and nothing
  // when the state stays as it is. A caller can thus act once per change without comparing states.
  EXPECT_EQ(rule.consume(true, at(0)), std::nullopt);
  EXPECT_EQ(rule.since, at(0));
  // The hold is measured from `since`, so 19.9 s is too short and exactly 20 s is enough.
  EXPECT_EQ(rule.consume(true, at(19.9)), std::nullopt);
  EXPECT_EQ(rule.consume(true, at(20)), true);
  EXPECT_TRUE(rule.active);
  EXPECT_EQ(rule.consume(true, at(25)), std::nullopt) << "trips once";
  EXPECT_EQ(rule.consume(false, at(30)), std::nullopt);
  EXPECT_EQ(rule.consume(true, at(35)), std::nullopt) << "holding again restarts recovery";
  EXPECT_EQ(rule.recoverySince, std::nullopt);
  // Recovery that began at 30 was wiped out at 35, so the 20 seconds run from 40 to 60 and not
  // from 30 to 50.
  EXPECT_EQ(rule.consume(false, at(40)), std::nullopt);
  EXPECT_EQ(rule.consume(false, at(60)), false);
  EXPECT_FALSE(rule.active);
  EXPECT_EQ(rule.since, std::nullopt);
}

TEST(SustainedConditionTests, UnknownClearsTheTimesButKeepsTheState) {
  SustainedCondition rule;
  (void)rule.consume(true, at(0));
  (void)rule.consume(true, at(20));
  (void)rule.consume(false, at(25));
  // An unknown input neither trips nor recovers the rule; it only discards the recovery begun at
  // 25. With that start, 50 would already have been enough. Counting from 35, it takes until 55.
  EXPECT_EQ(rule.consume(std::nullopt, at(30)), std::nullopt);
  EXPECT_TRUE(rule.active);
  EXPECT_EQ(rule.recoverySince, std::nullopt);
  EXPECT_EQ(rule.consume(false, at(35)), std::nullopt) << "the 20 seconds start again";
  EXPECT_EQ(rule.consume(false, at(50)), std::nullopt);
  EXPECT_EQ(rule.consume(false, at(55)), false);
}

TEST(MonitorHistoryEngineTests, HighProcessorLoadOpensAnEventAfterTwentySeconds) {
  MonitorHistoryEngine engine;
  (void)feed(engine, -20, -5, processorAt(0.1));
  // Held from 0 to 15 only, so the frame at 20 is the first that can complete the hold. The four
  // quiet frames before it are there to show up in the pre-roll.
  EXPECT_FALSE(feed(engine, 0, 15, processorAt(0.9)));
  EXPECT_TRUE(engine.archive.events.empty());
  EXPECT_TRUE(engine.append(frame(20, 0.9)));
  ASSERT_EQ(engine.archive.events.size(), 1u);
  // Append can add events and so move the vector's storage, which would leave this reference
  // dangling. After the next append the event is therefore looked up by index again.
  const MonitorHistoryEvent& opened = engine.archive.events[0];
  EXPECT_EQ(opened.kind, Kind::cpu);
  EXPECT_EQ(opened.state, State::active);
  EXPECT_EQ(opened.time, at(20));
  EXPECT_EQ(opened.endedAt, std::nullopt);
  EXPECT_EQ(opened.frames, engine.archive.recent) << "the pre-roll holds the frame just added";
  EXPECT_FALSE(engine.append(frame(25, 0.9))) << "one event per incident";
  // Four quiet frames, five up to the opening at 20 and the one at 25: an active event goes on
  // collecting frames after its pre-roll.
  EXPECT_EQ(engine.archive.events[0].frames.size(), 10u);
}

TEST(MonitorHistoryEngineTests, TheProcessorThresholdIsInclusive) {
  struct Case {
    double usage;
    bool opens;
  };
  // Feeding from 0 to 20 gives exactly the required hold, so the result depends on the threshold
  // alone.
  for (const Case item : {Case{0.85, true}, Case{0.8499, false}, Case{1.0, true}}) {
    MonitorHistoryEngine engine;
    EXPECT_EQ(feed(engine, 0, 20, processorAt(item.usage)), item.opens) << item.usage;
  }
}

TEST(MonitorHistoryEngineTests, AnEventRecoversAfterTwentySecondsBelowTheThreshold) {
  MonitorHistoryEngine engine;
  (void)feed(engine, 0, 20, processorAt(0.9));
  (void)feed(engine, 25, 35, processorAt(0.5));
  (void)engine.append(frame(40, 0.9));
  (void)feed(engine, 45, 60, processorAt(0.5));
  // Without the high frame at 40 the recovery would run from 25 and be over at 45. It starts at 45
  // instead, so at 60 only 15 seconds have passed and 65 is the first frame that ends the event.
  ASSERT_EQ(engine.archive.events.size(), 1u);
  EXPECT_EQ(engine.archive.events[0].state, State::active) << "the high frame restarted the hold";
  (void)engine.append(frame(65, 0.5));
  EXPECT_EQ(engine.archive.events[0].state, State::recovered);
  EXPECT_EQ(engine.archive.events[0].endedAt, at(65));
  EXPECT_FALSE(engine.cpuRule.active);
}

TEST(MonitorHistoryEngineTests, MemoryPressureOpensAndRecoversItsOwnEvent) {
  MonitorHistoryEngine engine;
  // Warning is already enough to open the event, and the step up to critical later counts as the
  // same condition. The processor stays at 0.1, so the memory rule acts alone.
  EXPECT_TRUE(feed(engine, 0, 20, pressureAt(MemoryPressure::warning)));
  ASSERT_EQ(engine.archive.events.size(), 1u);
  EXPECT_EQ(engine.archive.events[0].kind, Kind::memory);
  (void)feed(engine, 25, 40, pressureAt(MemoryPressure::critical));
  (void)feed(engine, 45, 60, pressureAt(MemoryPressure::normal));
  EXPECT_EQ(engine.archive.events[0].state, State::active);
  (void)engine.append(frame(65, 0.1, MemoryPressure::normal));
  EXPECT_EQ(engine.archive.events[0].state, State::recovered);
  EXPECT_EQ(engine.archive.events[0].endedAt, at(65));
}

TEST(MonitorHistoryEngineTests, BothRulesTrippingTogetherOpenTwoEvents) {
  MonitorHistoryEngine engine;
  // Append reports true once even though two events open in the same call, so callers cannot take
  // the result as a count.
  EXPECT_TRUE(
      feed(engine, 0, 20, [](double time) { return frame(time, 0.95, MemoryPressure::critical); }));
  ASSERT_EQ(engine.archive.events.size(), 2u);
  // The processor event comes first when both open on one frame; other tests here rely on these
  // positions.
  EXPECT_EQ(engine.archive.events[0].kind, Kind::cpu);
  EXPECT_EQ(engine.archive.events[1].kind, Kind::memory);
  EXPECT_EQ(engine.archive.events[0].frames, engine.archive.events[1].frames);
  EXPECT_NE(engine.archive.events[0].id, engine.archive.events[1].id);
}

TEST(MonitorHistoryEngineTests, HolesInterruptActiveEventsAndObservedActions) {
  struct Case {
    const char* name;
    MonitorHistoryFrame next;
    bool interrupts;
  };
  // The last frame before each of these is at 25. Up to 15 s later continues the timeline; more
  // than that, or a time that does not move forward, counts as a hole, and so does an explicit gap
  // frame.
  const Case cases[] = {
      {"16 seconds later", frame(41, 0.9), true},
      {"exactly 15 seconds later", frame(40, 0.9), false},
      {"at the same time", frame(25, 0.9), true},
      {"earlier", frame(24, 0.9), true},
      {"a gap frame", testing::gapFrame(30), true},
  };
  for (const Case& item : cases) {
    MonitorHistoryEngine engine;
    (void)feed(engine, 0, 25, processorAt(0.9));
    // Added after the feed so that only the frame under test can touch them. The finished action
    // shows that a hole changes observed actions only.
    engine.archive.actions = {testing::action(22), testing::action(10, Outcome::exited)};
    (void)engine.append(item.next);
    ASSERT_EQ(engine.archive.events.size(), 1u) << item.name;
    ASSERT_EQ(engine.archive.actions.size(), 2u) << item.name;
    const MonitorHistoryEvent& incident = engine.archive.events[0];
    if (item.interrupts) {
      EXPECT_EQ(incident.state, State::interrupted) << item.name;
      // The end is the time of the frame that revealed the hole, even where that is earlier than
      // the last frame, as with 24 after 25.
      EXPECT_EQ(incident.endedAt, item.next.time) << item.name;
      EXPECT_EQ(engine.archive.actions[0].outcome, Outcome::interrupted) << item.name;
      EXPECT_EQ(engine.archive.actions[1].outcome, Outcome::exited) << item.name;
    } else {
      EXPECT_EQ(incident.state, State::active) << item.name;
      EXPECT_EQ(engine.archive.actions[0].outcome, Outcome::observing) << item.name;
    }
  }
}

TEST(MonitorHistoryEngineTests, AfterAHoleANewEventNeedsAFreshHold) {
  MonitorHistoryEngine engine;
  (void)feed(engine, 0, 20, processorAt(0.9));
  // The jump from 20 to 40 is longer than 15 s, so the load held before it no longer counts. The
  // hold restarts at 40 and is complete at 60.
  EXPECT_FALSE(feed(engine, 40, 55, processorAt(0.9)));
  EXPECT_TRUE(engine.append(frame(60, 0.9)));
  ASSERT_EQ(engine.archive.events.size(), 2u);
  EXPECT_EQ(engine.archive.events[0].state, State::interrupted);
  EXPECT_EQ(engine.archive.events[1].state, State::active);
}

TEST(MonitorHistoryEngineTests, AnUnknownInputInterruptsOnlyItsOwnKind) {
  MonitorHistoryEngine engine;
  (void)feed(engine, 0, 20, [](double time) { return frame(time, 0.95, MemoryPressure::warning); });
  (void)engine.append(frame(25, std::nullopt, MemoryPressure::warning));
  ASSERT_EQ(engine.archive.events.size(), 2u);
  EXPECT_EQ(engine.archive.events[0].state, State::interrupted);
  EXPECT_EQ(engine.archive.events[1].state, State::active);
  // Equal to a new rule, so it is inactive with no times kept. High load at 30 therefore starts a
  // new hold and does not revive the ended event.
  EXPECT_EQ(engine.cpuRule, SustainedCondition{});

  (void)engine.append(frame(30, 0.95, MemoryPressure::unknown));
  EXPECT_EQ(engine.archive.events[1].state, State::interrupted);
  EXPECT_EQ(engine.archive.events[1].endedAt, at(30));
  EXPECT_EQ(engine.memoryRule, SustainedCondition{});
}

TEST(MonitorHistoryEngineTests, AMarkHoldsFiveMinutesBeforeAndCollectsFiveMinutesAfter) {
  MonitorHistoryEngine engine;
  (void)feed(engine, 0, 400, processorAt(0.1));
  const UUID id = engine.mark(at(400));
  ASSERT_EQ(engine.archive.events.size(), 1u);
  const MonitorHistoryEvent& mark = engine.archive.events[0];
  EXPECT_EQ(mark.id, id);
  EXPECT_EQ(mark.kind, Kind::manual);
  EXPECT_EQ(mark.state, State::marked);
  EXPECT_EQ(mark.endedAt, std::nullopt);
  // Frames from 100 to 400 at 5 s steps are 300 / 5 + 1 = 61, so the frame exactly five minutes
  // before the mark is included.
  ASSERT_EQ(mark.frames.size(), 61u);
  EXPECT_EQ(mark.frames.front().time, at(100));
  EXPECT_EQ(engine.archive.recent.size(), 81u) << "marking adds no frame";

  // A frame at the mark's own time is a hole (not later than the last one) and not captured.
  (void)engine.append(frame(400, 0.1));
  EXPECT_EQ(engine.archive.events[0].frames.size(), 61u);
  (void)feed(engine, 405, 700, processorAt(0.1));
  EXPECT_EQ(engine.archive.events[0].frames.back().time, at(700)) << "start + 300 s is captured";
  (void)engine.append(frame(705, 0.1));
  EXPECT_EQ(engine.archive.events[0].frames.back().time, at(700));
  EXPECT_EQ(engine.archive.events[0].state, State::marked) << "a hole never touches a mark";
}

TEST(MonitorHistoryEngineTests, AnEventKeepsItsNewestFramesUpToTheCap) {
  MonitorHistoryEngine engine;
  (void)feed(engine, 0, 248, processorAt(0.1), 2);
  (void)engine.mark(at(249));
  ASSERT_EQ(engine.archive.events[0].frames.size(), 125u);
  // Copied rather than referenced, because the next append removes the front frame and shifts the
  // others.
  const MonitorHistoryFrame second = engine.archive.events[0].frames[1];
  (void)engine.append(frame(250, 0.1));
  ASSERT_EQ(engine.archive.events[0].frames.size(), 125u);
  EXPECT_EQ(engine.archive.events[0].frames.front(), second);
  EXPECT_EQ(engine.archive.events[0].frames.back().time, at(250));
}

TEST(MonitorHistoryEngineTests, MinuteSamplesComeAMinuteApartWithThreeRowsPerList) {
  const auto busy = [](double time) {
    // The times below are at most 15 s apart, so no hole disturbs the sampling, and 59 and 60 test
    // the minute from both sides.
    MonitorHistoryFrame built = frame(time, 0.2);
    for (int pid = 1; pid <= 5; ++pid) {
      built.topCPU.push_back(testing::process(pid));
      built.topRAM.push_back(testing::process(pid + 10));
      built.diskProcesses.push_back(ProcessDiskActivity{});
    }
    built.sensors.resize(5);
    return built;
  };
  MonitorHistoryEngine engine;
  (void)engine.append(busy(0));
  ASSERT_EQ(engine.archive.minuteSamples.size(), 1u) << "the first frame ever";
  (void)engine.append(busy(10));
  (void)engine.append(busy(24));
  (void)engine.append(busy(35));
  (void)engine.append(busy(50));
  (void)engine.append(busy(59));
  EXPECT_EQ(engine.archive.minuteSamples.size(), 1u);
  (void)engine.append(busy(60));
  ASSERT_EQ(engine.archive.minuteSamples.size(), 2u);
  const MonitorHistoryFrame& sample = engine.archive.minuteSamples[1];
  EXPECT_EQ(sample.time, at(60));
  EXPECT_EQ(sample.topCPU.size(), 3u);
  // The rows kept are the first three in their given order: process ids 1, 2 and 3 of five.
  EXPECT_EQ(sample.topCPU[2].pid, 3);
  EXPECT_EQ(sample.topRAM.size(), 3u);
  EXPECT_EQ(sample.diskProcesses.size(), 3u);
  EXPECT_EQ(sample.sensors.size(), 5u) << "other lists stay whole";
  EXPECT_EQ(engine.archive.recent.back().topCPU.size(), 5u) << "the recent frame stays whole";

  (void)engine.append(testing::gapFrame(130));
  EXPECT_TRUE(engine.archive.minuteSamples.back().gap) << "a gap can be a minute sample";
}

TEST(MonitorHistoryEngineTests, EveryAppendPrunesAtTheFrameTime) {
  MonitorHistoryEngine engine;
  engine.archive.retentionHours = 6;
  // One second past the six hours as seen from the first frame at 0, so pruning must go by the
  // frame's time and not by the real clock.
  engine.archive.events = {testing::event(-6 * 3600 - 1, Kind::manual, State::marked)};
  (void)feed(engine, 0, 700, processorAt(0.1));
  EXPECT_TRUE(engine.archive.events.empty());
  // At 700 the 600 s window starts at 100. That leaves 121 frames, below the cap of 125, so age
  // alone decides here.
  EXPECT_EQ(engine.archive.recent.front().time, at(100));
}

TEST(MonitorHistoryEngineTests, InterruptResetsRulesAndEndsObservedActions) {
  MonitorHistoryEngine engine;
  (void)feed(engine, 0, 20, processorAt(0.9));
  // An event that has already ended, which the interruption must leave as it is.
  engine.archive.events.push_back(testing::event(10, Kind::memory, State::recovered));
  engine.archive.actions = {testing::action(15)};
  engine.interrupt(at(22));
  ASSERT_EQ(engine.archive.events.size(), 2u);
  EXPECT_EQ(engine.archive.events[0].state, State::interrupted);
  EXPECT_EQ(engine.archive.events[0].endedAt, at(22));
  EXPECT_EQ(engine.archive.events[1].state, State::recovered);
  EXPECT_EQ(engine.archive.actions[0].outcome, Outcome::interrupted);
  EXPECT_EQ(engine.cpuRule, SustainedCondition{});
}

}  // namespace
}  // namespace corvane
