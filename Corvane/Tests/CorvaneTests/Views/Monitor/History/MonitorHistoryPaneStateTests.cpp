// The history tab's state and rules: which frame is current, when clearing and quitting are
// offered, what a mark does to the selection, the byte texts, the trend lines' breaks and axis
// tops, the sample stepper, and when a quit action shows a before/after comparison.
#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/ByteCountFormatter.hpp>

#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using namespace MonitorHistoryRules;
using Outcome = MonitorActionRecord::Outcome;

// Tests the history pane's state and rule functions directly, with no window, recorder or event
// loop. Small builders make frames, gaps, events and action records at offsets in seconds from one
// fixed origin, and tables of cases run them through the rules. The state keeps a selected event
// and a selected time; an empty time means that the newest sample is followed. These choose the
// frames and the current frame, which in turn feed the stepper, while trends and comparisons are
// worked out from frames alone.
const Clock::WallTime origin = Clock::WallTime{} + std::chrono::seconds(1'790'000'000);

// Fractions are rounded to the clock's own tick, so an offset such as 15.5 s survives and can be
// tested against a limit.
Clock::WallTime at(double seconds) {
  return origin + std::chrono::round<Clock::Duration>(std::chrono::duration<double>(seconds));
}

// Passing `nullopt` gives a frame that was recorded but lacks the processor value. That is not a
// gap, and the rules treat the two differently.
MonitorHistoryFrame frame(double seconds, std::optional<double> cpu = 0.5) {
  MonitorHistoryFrame built;
  built.time = at(seconds);
  built.cpu = cpu;
  return built;
}

MonitorHistoryFrame gap(double seconds) {
  MonitorHistoryFrame built;
  built.time = at(seconds);
  built.gap = true;
  return built;
}

MonitorHistoryEvent event(double seconds, std::vector<MonitorHistoryFrame> frames) {
  MonitorHistoryEvent built;
  built.time = at(seconds);
  built.frames = std::move(frames);
  return built;
}

// Turns the index into seconds from the origin, so the tables can name the expected frame by its
// time. No current frame stays an empty result.
std::optional<double> frameSeconds(const MonitorHistoryPaneState& state,
                                   const std::vector<MonitorHistoryFrame>& frames) {
  const std::optional<std::size_t> index = state.frameIndex(frames);
  if (!index) {
    return std::nullopt;
  }
  return std::chrono::duration<double>(frames[*index].time - origin).count();
}

TEST(MonitorHistoryPaneStateTests, TheCurrentFrameIsTheNearestOneAndTheEarlierOnATie) {
  const std::vector<MonitorHistoryFrame> frames = {frame(0), frame(10), gap(20), frame(30),
                                                   gap(40)};
  // An empty `selected` means following; a number pins that moment. An empty `expected` would mean
  // that no frame is current.
  struct Case {
    const char* name;
    std::optional<double> selected;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"following: the last frame that is no gap", std::nullopt, 30},
      {"before the first", -100, 0},
      {"nearer the second", 6, 10},
      {"exactly half-way: the earlier", 5, 0},
      {"a gap frame when nearest", 21, 20},
      {"half-way between a gap and a frame: the earlier gap", 25, 20},
      {"the trailing gap after the end", 500, 40},
      {"on a frame's time", 30, 30},
  };
  for (const Case& test : cases) {
    MonitorHistoryPaneState state;
    // Worked cases: 6 is 6 s from frame 0 and 4 s from frame 10, so 10 wins; 25 is 5 s from both
    // 20 and 30, so the earlier one wins even though it is a gap.
    if (test.selected) {
      state.selectedTime = at(*test.selected);
    }
    EXPECT_EQ(frameSeconds(state, frames), test.expected) << test.name;
  }
  MonitorHistoryPaneState state;
  // Following passes over gaps and finds nothing here. A pinned time may land on one: 3 is nearer
  // to 5 than to 0.
  EXPECT_EQ(frameSeconds(state, {gap(0), gap(5)}), std::nullopt) << "only gaps, following";
  state.selectedTime = at(3);
  EXPECT_EQ(frameSeconds(state, {gap(0), gap(5)}), 5) << "only gaps, pinned";
  EXPECT_EQ(frameSeconds(state, {}), std::nullopt) << "nothing at all";
}

TEST(MonitorHistoryPaneStateTests, TheShownFramesFollowTheEventTheRangeAndAStaleSelection) {
  MonitorHistoryArchive archive;
  archive.recent = {frame(0), frame(5)};
  archive.minuteSamples = {frame(-60)};
  archive.events = {event(0, {frame(1)}), event(3, {gap(2), gap(7)})};
  MonitorHistoryPaneState state;
  // Addresses are compared, not contents: the state hands back the archive's own list, which is
  // therefore valid only as long as the archive is left unchanged.
  EXPECT_EQ(&state.frames(archive), &archive.recent);
  state.showDay = true;
  state.selectedTime = at(4);
  EXPECT_EQ(&state.frames(archive), &archive.minuteSamples);
  EXPECT_EQ(state.selectedTime, at(4)) << "switching the range keeps the moment";

  // Selecting an event also pins the time to the moment of the event, replacing the earlier
  // selection at 4 s.
  state.selectEvent(archive.events[1]);
  EXPECT_EQ(state.event(archive), &archive.events[1]);
  EXPECT_EQ(state.selectedTime, at(3));
  EXPECT_FALSE(hasSamples(state.frames(archive))) << "an event of gaps shows the empty state";

  // A default-built id is expected to match none of the archive's events, like the id of an event
  // that has since been removed.
  state.selectedEventID = UUID();
  EXPECT_EQ(state.event(archive), nullptr);
  EXPECT_EQ(&state.frames(archive), &archive.minuteSamples) << "a stale id falls back";
  ASSERT_TRUE(state.selectedEventID) << "and keeps its value";
}

TEST(MonitorHistoryPaneStateTests, AMarkSelectsItsEventAndARefusedMarkClearsTheSelection) {
  MonitorHistoryPaneState state;
  // Two default-built ids serve as the old and the new event; the time set beside the old one must
  // not be carried over to the new.
  const UUID old;
  state.selectedEventID = old;
  state.selectedTime = at(9);
  const UUID marked;
  state.applyMark(marked);
  EXPECT_EQ(state.selectedEventID, marked);
  EXPECT_EQ(state.selectedTime, std::nullopt) << "the new event is followed";

  state.selectedTime = at(9);
  // A refused mark has no event to show, so it also drops the one selected before and returns to
  // the general history.
  state.applyMark(std::nullopt);
  EXPECT_EQ(state.selectedEventID, std::nullopt);
  EXPECT_EQ(state.selectedTime, std::nullopt);

  state.selectedEventID = old;
  state.selectedTime = at(9);
  state.showDay = true;
  state.showGeneralHistory();
  EXPECT_EQ(state.selectedEventID, std::nullopt);
  EXPECT_EQ(state.selectedTime, std::nullopt);
  EXPECT_TRUE(state.showDay) << "the range stays";
}

TEST(MonitorHistoryPaneStateTests, TheQuitConfirmationActsOnlyWithASelectedEvent) {
  MonitoredProcessIdentity target;
  target.pid = 42;
  target.executable = "/opt/Tool.app/Contents/MacOS/Tool";
  target.appPath = "/opt/Tool.app";
  MonitorHistoryPaneState state;
  state.exitTarget = target;
  // The result is the event under which to record the refusal. Without one nothing is recorded,
  // yet the pending target is cleared all the same.
  EXPECT_EQ(state.cancelExit(), std::nullopt) << "nothing to record without an event";
  EXPECT_FALSE(state.exitTarget);
  state.exitTarget = target;
  EXPECT_FALSE(state.confirmExit(target)) << "nothing starts without an event";
  EXPECT_FALSE(state.actionBusy);
  EXPECT_FALSE(state.exitTarget);

  const UUID selected;
  state.selectedEventID = selected;
  state.exitTarget = target;
  EXPECT_EQ(state.cancelExit(), selected) << "the declined quit is recorded";
  EXPECT_FALSE(state.actionBusy);
  state.exitTarget = target;
  // Confirming hands out what the caller needs to run the quit and sets the busy flag in the same
  // step, so the state already refuses another.
  const auto start = state.confirmExit(target);
  ASSERT_TRUE(start);
  EXPECT_EQ(start->eventID, selected);
  EXPECT_EQ(start->target.pid, 42);
  EXPECT_TRUE(state.actionBusy);
  EXPECT_FALSE(state.exitTarget);
  // Dropping the selection while the quit runs must not change where it is recorded, so the start
  // carries its own copy of the id.
  state.selectedEventID.reset();
  EXPECT_EQ(start->eventID, selected) << "the event is fixed when the quit starts";

  // The argument says whether the paths were leased elsewhere. True ends the quit and raises the
  // notice; false, below, only ends it.
  state.finishExit(true);
  EXPECT_FALSE(state.actionBusy);
  EXPECT_TRUE(state.resourceBusy);
  state.resourceBusy = false;
  state.actionBusy = true;
  state.finishExit(false);
  EXPECT_FALSE(state.actionBusy);
  EXPECT_FALSE(state.resourceBusy);
}

TEST(MonitorHistoryPaneStateTests, ClearingIsOfferedOnlyForEventsOrRecentFrames) {
  // The rule looks at events and recent frames only: minute samples and actions by themselves do
  // not enable clearing, and an archive not yet loaded disables it whatever it holds.
  struct Case {
    const char* name;
    bool ready;
    bool recent;
    bool minute;
    bool events;
    bool actions;
    bool expected;
  };
  const Case cases[] = {
      {"empty", true, false, false, false, false, false},
      {"recent frames", true, true, false, false, false, true},
      {"events", true, false, false, true, false, true},
      {"minute samples and actions alone", true, false, true, false, true, false},
      {"not loaded yet", false, true, false, true, false, false},
  };
  for (const Case& test : cases) {
    MonitorHistoryArchive archive;
    if (test.recent) {
      archive.recent = {gap(0)};  // gaps count
    }
    if (test.minute) {
      archive.minuteSamples = {frame(0)};
    }
    if (test.events) {
      archive.events = {event(0, {})};
    }
    if (test.actions) {
      archive.actions = {MonitorActionRecord{}};
    }
    EXPECT_EQ(clearEnabled(test.ready, archive), test.expected) << test.name;
  }
}

TEST(MonitorHistoryPaneStateTests, QuittingWaitsForRecordingAndForEveryObservationToEnd) {
  MonitorHistoryArchive archive;
  MonitorActionRecord settled;
  settled.outcome = Outcome::exited;
  MonitorActionRecord observing;
  observing.outcome = Outcome::observing;
  archive.actions = {settled};
  // The arguments are recording, a quit already running, and the archive. The lines below turn one
  // of them against quitting at a time.
  EXPECT_TRUE(exitEnabled(true, false, archive));
  EXPECT_FALSE(exitEnabled(false, false, archive)) << "recording off";
  EXPECT_FALSE(exitEnabled(true, true, archive)) << "a quit running";
  EXPECT_FALSE(exitHoldsLease(archive));
  // The two rules read this list differently: a single observing record anywhere blocks a new
  // quit, while the lease is held only if the last record is observing.
  archive.actions = {observing, settled};
  EXPECT_FALSE(exitEnabled(true, false, archive)) << "an older record still observing";
  EXPECT_FALSE(exitHoldsLease(archive)) << "only the last record decides the hold";
  archive.actions = {settled, observing};
  EXPECT_TRUE(exitHoldsLease(archive));

  MonitoredProcessIdentity target;
  target.executable = "/opt/Tool.app/Contents/MacOS/Tool";
  // Without a bundle path the executable itself is leased. With one, the bundle replaces it, as
  // the executable lies inside.
  EXPECT_EQ(exitLeasePaths(target), std::vector<std::string>{target.executable});
  target.appPath = "/opt/Tool.app";
  EXPECT_EQ(exitLeasePaths(target), std::vector<std::string>{"/opt/Tool.app"});
}

TEST(MonitorHistoryPaneStateTests, ByteTextsClampNegativeUnknownAndHugeCounts) {
  using ByteCountFormatter::CountStyle;
  const std::string zero = ByteCountFormatter::string(0, CountStyle::memory);
  EXPECT_EQ(historyBytes(-5), zero);
  // NaN fails every ordered comparison, so a plain lower clamp can let it through. It has to come
  // out as zero.
  EXPECT_EQ(historyBytes(std::numeric_limits<double>::quiet_NaN()), zero);
  // Converting a double too large for a 64-bit integer is undefined in C++, so the count is capped
  // at 2 to the power of 62 before conversion.
  EXPECT_EQ(historyBytes(1e30),
            ByteCountFormatter::string(std::int64_t{1} << 62, CountStyle::memory));
  EXPECT_EQ(historyBytes(std::numeric_limits<double>::infinity()),
            ByteCountFormatter::string(std::int64_t{1} << 62, CountStyle::memory));
  // The fraction is dropped, so 2048.9 reads as 2048.
  EXPECT_EQ(historyBytes(2048.9), ByteCountFormatter::string(2048, CountStyle::memory));
}

std::vector<int> segments(const std::vector<TrendPoint>& points) {
  std::vector<int> result;
  for (const TrendPoint& point : points) {
    result.push_back(point.segment);
  }
  return result;
}

// How many separate lines the points make.
std::size_t lineCount(const std::vector<TrendPoint>& points) {
  std::size_t lines = 0;
  for (std::size_t index = 0; index < points.size(); ++index) {
    // A line starts wherever the segment number changes. The numbers may skip values, so neither
    // the last nor the highest one tells how many lines there are.
    if (index == 0 || points[index].segment != points[index - 1].segment) {
      ++lines;
    }
  }
  return lines;
}

TEST(MonitorHistoryPaneStateTests, TrendLinesBreakAtGapsLongPausesAndMissingValues) {
  // `points` counts the frames that can be drawn and `lines` the pieces they fall into. A dropped
  // frame must also break the line, or the chart would bridge missing data.
  struct Case {
    const char* name;
    std::vector<MonitorHistoryFrame> frames;
    std::size_t points;
    std::size_t lines;
  };
  const Case cases[] = {
      {"steady 5 s ticks", {frame(0), frame(5), frame(10)}, 3, 1},
      {"a gap frame between", {frame(0), gap(5), frame(10)}, 2, 2},
      {"20 s apart", {frame(0), frame(20)}, 2, 2},
      {"exactly 15 s apart", {frame(0), frame(15)}, 2, 1},
      {"15.5 s apart", {frame(0), frame(15.5)}, 2, 2},
      {"a frame without the metric", {frame(0), frame(5, std::nullopt), frame(10)}, 2, 2},
      {"not a number",
       {frame(0), frame(5, std::numeric_limits<double>::quiet_NaN()), frame(10)},
       2,
       2},
      {"infinity", {frame(0), frame(5, std::numeric_limits<double>::infinity()), frame(10)}, 2, 2},
      {"a gap 15 s after, then data", {frame(0), gap(15), frame(20)}, 2, 2},
      {"nothing usable", {gap(0), frame(5, std::nullopt)}, 0, 0},
  };
  for (const Case& test : cases) {
    const std::vector<TrendPoint> points = trendPoints(test.frames, Trend::cpu);
    EXPECT_EQ(points.size(), test.points) << test.name;
    EXPECT_EQ(lineCount(points), test.lines) << test.name;
  }
  const auto points = trendPoints({frame(0, 0.25), gap(20), frame(40, 0.5)}, Trend::cpu);
  // The gap comes 20 s after the first frame, which is over the 15 s limit, so the number rises
  // once for the pause and once for the gap. The last frame follows another 20 s later and makes
  // it 3.
  EXPECT_EQ(segments(points), (std::vector<int>{0, 3})) << "a gap after a long pause adds two";
  // Processor load is stored as a fraction and drawn in percent: 0.5 becomes 50.
  EXPECT_DOUBLE_EQ(points[1].value, 50);
  EXPECT_EQ(points[1].time, at(40));
}

TEST(MonitorHistoryPaneStateTests, TheAxisTopHasHeadRoomAndFallsBackToEachTrendsFloor) {
  // Only the values matter to the axis, so the points share one time and one segment.
  const auto pointsOf = [](std::vector<double> values) {
    std::vector<TrendPoint> points;
    for (double value : values) {
      points.push_back({origin, value, 0});
    }
    return points;
  };
  EXPECT_DOUBLE_EQ(axisTop(pointsOf({0.5, 0.2}), 10), 1) << "never below 1";
  // The largest value gets 15 percent of head room: 50 × 1.15 = 57.5. The floor of 100 does not
  // apply once some value is above zero.
  EXPECT_DOUBLE_EQ(axisTop(pointsOf({50, 3}), 100), 57.5);
  EXPECT_DOUBLE_EQ(axisTop(pointsOf({0, 0}), 10), 10) << "all zero: the floor";
  EXPECT_DOUBLE_EQ(axisTop({}, 1000), 1000) << "no points: the floor";
  EXPECT_DOUBLE_EQ(axisTop({}, -3), 0) << "a floor is never negative";
  const double floors[] = {100, 10, 10, 100, 100, 1000};
  for (std::size_t index = 0; index < std::size(trends); ++index) {
    EXPECT_DOUBLE_EQ(zeroFloor(trends[index]), floors[index]) << index;
  }
}

TEST(MonitorHistoryPaneStateTests, EachTrendReadsItsMetricAndFormatsItsReadout) {
  MonitorHistoryFrame full = frame(0, 0.123);
  // The disk line adds both directions: 1,048,576 + 524,288 bytes per second is 1.5 MiB/s. The
  // swap line does the same and gives 0.5 MiB/s.
  full.disk = IORate{1'048'576, 524'288};
  full.swapRate = IORate{0, 524'288};
  GPUInfo idle;
  idle.utilization = 0.25;
  GPUInfo busy;
  busy.utilization = 0.75;
  // The busiest GPU decides, 0.75 here, and the one that reports no load is ignored.
  full.gpu = {idle, busy, GPUInfo{}};
  // Only matching units compete. The 160 in Fahrenheit and the 9999 in rps are larger but must
  // lose to 74.5 °C and 2400.4 rpm; the rpm unit matches in either letter case.
  full.sensors = {{"k1", "CPU", 74.5, "\u00B0C", "t"},
                  {"k2", "Case", 160, "\u00B0F", "t"},
                  {"k3", "Fan 1", 1200, "RPM", "f"},
                  {"k4", "Fan 2", 2400.4, "rpm", "f"},
                  {"k5", "Fan 3", 9999, "rps", "f"}};
  const char* readouts[] = {"12.3%", "1.5 MiB/s", "0.5 MiB/s", "75.0%", "74.5 \u00B0C", "2400 RPM"};
  for (std::size_t index = 0; index < std::size(trends); ++index) {
    EXPECT_EQ(trendReadout(trends[index], &full), readouts[index]) << index;
    EXPECT_EQ(trendReadout(trends[index], nullptr), std::nullopt) << index;
  }
  const MonitorHistoryFrame empty = frame(0, std::nullopt);
  for (const Trend trend : trends) {
    EXPECT_EQ(trendValue(trend, empty), std::nullopt) << static_cast<int>(trend);
  }
  // A reading in another unit and a GPU without load must count as no value, not as zero, or the
  // chart would draw a line along the bottom.
  MonitorHistoryFrame fahrenheitOnly = empty;
  fahrenheitOnly.sensors = {{"k2", "Case", 160, "\u00B0F", "t"}};
  fahrenheitOnly.gpu = {GPUInfo{}};
  EXPECT_EQ(trendValue(Trend::temperature, fahrenheitOnly), std::nullopt);
  EXPECT_EQ(trendValue(Trend::gpu, fahrenheitOnly), std::nullopt) << "no load reported";
}

TEST(MonitorHistoryPaneStateTests, TheStepperStopsAtBothEndsAndReturnsToTheLatest) {
  const std::vector<MonitorHistoryFrame> frames = {frame(0), gap(5), frame(10)};
  struct Case {
    // `selected` is empty when following. The moment 6 picks the gap at 5, so the stepper stops at
    // gaps and does not jump over them.
    const char* name;
    std::optional<double> selected;
    std::size_t index;
    bool back;
    bool forward;
  };
  const Case cases[] = {
      {"following the newest", std::nullopt, 2, true, false},
      {"the first", 0, 0, false, true},
      {"a gap in between", 6, 1, true, true},
  };
  for (const Case& test : cases) {
    MonitorHistoryPaneState state;
    if (test.selected) {
      state.selectedTime = at(*test.selected);
    }
    const std::optional<std::size_t> current = state.frameIndex(frames);
    ASSERT_TRUE(current) << test.name;
    const Stepper bar = stepper(frames, &frames[*current], state.selectedTime);
    EXPECT_EQ(bar.index, test.index) << test.name;
    EXPECT_EQ(bar.canGoBack, test.back) << test.name;
    EXPECT_EQ(bar.canGoForward, test.forward) << test.name;
    // Going to the latest is offered whenever a time is pinned, whichever frame that is, and not
    // while following.
    EXPECT_EQ(bar.canGoLatest, test.selected.has_value()) << test.name;
    EXPECT_EQ(bar.previousTime.has_value(), test.back) << test.name;
    // The last frame has no successor, and `frames[index + 1]` would read past the end there.
    if (test.forward) {
      EXPECT_EQ(bar.nextTime, frames[test.index + 1].time) << test.name;
    }
  }
  const std::vector<MonitorHistoryFrame> one = {frame(0)};
  const Stepper single = stepper(one, &one[0], at(0));
  EXPECT_EQ(single.index, 0U);
  EXPECT_FALSE(single.canGoBack);
  EXPECT_FALSE(single.canGoForward);
  // Without a current frame there is no position, so neither direction is offered although the
  // list has frames.
  const Stepper none = stepper(frames, nullptr, at(0));
  EXPECT_EQ(none.index, std::nullopt);
  EXPECT_FALSE(none.canGoBack || none.canGoForward);
  const std::vector<MonitorHistoryFrame> gaps = {gap(0)};
  EXPECT_FALSE(stepper(gaps, &gaps[0], at(0)).canGoLatest) << "no sample to return to";
}

// Adds the asked number of usable frames and then ones that must not count: a gap and a frame
// without a processor value before, and another such frame after. Three usable frames before thus
// make five in the list and still fall short.
MonitorActionRecord record(Outcome outcome, int usableBefore, int usableAfter) {
  MonitorActionRecord built;
  built.outcome = outcome;
  for (int index = 0; index < usableBefore; ++index) {
    built.before.push_back(frame(index, 0.8));
  }
  built.before.push_back(gap(10));
  built.before.push_back(frame(11, std::nullopt));
  for (int index = 0; index < usableAfter; ++index) {
    built.after.push_back(frame(40 + index, 0.2));
  }
  built.after.push_back(frame(60, std::nullopt));
  return built;
}

TEST(MonitorHistoryPaneStateTests, AComparisonNeedsFourUsableFramesOnEachSide) {
  using Kind = Comparison::Kind;
  // An observing record shows no comparison at all, because its frames are still coming in.
  // Settled ones with too few frames say that the data is missing.
  struct Case {
    const char* name;
    Outcome outcome;
    int before;
    int after;
    Kind expected;
  };
  const Case cases[] = {
      {"four on each side", Outcome::exited, 4, 4, Kind::values},
      {"three before", Outcome::exited, 3, 6, Kind::missing},
      {"three after", Outcome::stillRunning, 6, 3, Kind::missing},
      {"still observing", Outcome::observing, 4, 2, Kind::none},
      {"cancelled", Outcome::cancelled, 0, 0, Kind::missing},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(comparison(record(test.outcome, test.before, test.after)).kind, test.expected)
        << test.name;
  }
  const Comparison shown = comparison(record(Outcome::exited, 4, 4));
  // The equal values on each side, 0.8 before and 0.2 after, make the expected text exact.
  EXPECT_EQ(shown.cpu, "80.0% \u2192 20.0%");
  EXPECT_EQ(shown.disk, "") << "no disk rates";
}

TEST(MonitorHistoryPaneStateTests, TheDiskLineNeedsRatesOnBothSides) {
  MonitorActionRecord both = record(Outcome::exited, 4, 4);
  // `record` puts its usable frames first, so indexes 0 to 3 are the four that count on each side.
  for (std::size_t index = 0; index < 4; ++index) {
    both.before[index].disk = IORate{2048, 1024};
    both.after[index].disk = IORate{512, 512};
  }
  // Both directions are added before formatting: 2048 + 1024 = 3072 before and 512 + 512 = 1024
  // after.
  EXPECT_EQ(comparison(both).disk, historyBytes(3072) + "/s \u2192 " + historyBytes(1024) + "/s");
  MonitorActionRecord oneSide = both;
  // Removing a single rate leaves three on that side. The disk text goes, while the processor
  // comparison still has its four frames and stays.
  oneSide.after[3].disk.reset();
  const Comparison shown = comparison(oneSide);
  EXPECT_EQ(shown.kind, Comparison::Kind::values);
  EXPECT_EQ(shown.disk, "") << "only three after carry a rate";
}

}  // namespace
}  // namespace corvane
