/*
 * Checks how the demands placed on the monitor turn into three answers: which samplers run, how
 * many seconds apart they read, and which single mode is reported. A table pairs a demand state
 * and a refresh interval with the expected schedule and mode. One parameterized test asks the
 * policy for the active samplers first, then for the interval of each, and compares the result
 * with the row. A separate test pins down when two modes count as equal.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <MonitorKit/Sampling/MonitorDemandPolicy.hpp>

namespace corvane {
namespace {

using ID = MonitorSamplerID;
using Kind = MonitorSamplingMode::Kind;
using Schedule = std::map<ID, int>;

struct DemandCase {
  std::string name;
  MonitorDemandState demand;
  int refreshInterval;
  Schedule expected;  // active samplers with their intervals
  MonitorSamplingMode mode;
};

// Pairs intervals with samplers by their position in allCases<ID>(), so reordering the IDs changes
// what the lists below mean. The lookup is unchecked: a list must hold at least one entry per
// sampler.
Schedule everySamplerAt(const std::vector<int>& intervals) {
  Schedule schedule;
  const auto cases = allCases<ID>();
  for (std::size_t index = 0; index < cases.size(); ++index) {
    schedule[cases[index]] = intervals[index];
  }
  return schedule;
}

// Overlapping demands do not simply take the shortest interval. A diagnostic token alone puts
// cpuLoad at 1 s, but with history on the row expects 5, while network, which history alone leaves
// out, stays at 1. The refresh interval has a floor for some samplers: at 12 the last one still
// reads every 15 s. With boosted history at 30, seven samplers keep 2, 4, 5 or 10 s and the other
// four go to 30.
std::vector<DemandCase> demandCases() {
  return {
      {"sleepingOverridesEverything",
       {true, true, true, true, true, 3, true, true, true},
       1,
       {},
       MonitorSamplingMode::of(Kind::stopped)},
      {"nothingAsked", {}, 1, {}, MonitorSamplingMode::of(Kind::stopped)},
      {"mainWindowOnAnotherPage",
       {.mainWindowVisible = true},
       1,
       {{ID::cpuLoad, 5}, {ID::ram, 5}, {ID::disks, 5}, {ID::network, 5}},
       MonitorSamplingMode::of(Kind::workbench)},
      {"menuBarFigures",
       {.menuBarCPU = true, .menuBarRAM = true},
       1,
       {{ID::cpuLoad, 5}, {ID::ram, 5}},
       MonitorSamplingMode::menuBar(true, true)},
      {"menuBarMemoryOnly",
       {.menuBarRAM = true},
       1,
       {{ID::ram, 5}},
       MonitorSamplingMode::menuBar(false, true)},
      {"menuBarPanelAtOneSecond",
       {.menuBarPanelVisible = true},
       1,
       everySamplerAt({1, 2, 1, 4, 10, 5, 5, 1, 3, 5, 15}),
       MonitorSamplingMode::of(Kind::menuBarPanel)},
      {"monitorPageAtTwelveSeconds",
       {.mainWindowVisible = true, .monitorPageVisible = true},
       12,
       everySamplerAt({12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 15}),
       MonitorSamplingMode::of(Kind::foreground)},
      {"monitorPageHiddenWindowIsNotShown",
       {.monitorPageVisible = true},
       1,
       {},
       MonitorSamplingMode::of(Kind::stopped)},
      {"monitorPageWithHistoryAtEightSeconds",
       {.mainWindowVisible = true, .monitorPageVisible = true, .historyEnabled = true},
       8,
       everySamplerAt({5, 8, 5, 8, 10, 8, 5, 8, 5, 5, 15}),
       MonitorSamplingMode::of(Kind::foreground)},
      {"boostedHistoryAlone",
       {.historyEnabled = true, .historyBoosted = true},
       1,
       {{ID::cpuLoad, 2},
        {ID::ram, 2},
        {ID::topCPU, 4},
        {ID::topRAM, 10},
        {ID::diskActivity, 2},
        {ID::gpus, 5},
        {ID::sensors, 5}},
       MonitorSamplingMode::of(Kind::recording)},
      {"historyWithMainWindowOnAnotherPage",
       {.mainWindowVisible = true, .historyEnabled = true},
       1,
       {{ID::cpuLoad, 5},
        {ID::ram, 5},
        {ID::topCPU, 10},
        {ID::topRAM, 10},
        {ID::disks, 5},
        {ID::diskActivity, 5},
        {ID::network, 5},
        {ID::gpus, 5},
        {ID::sensors, 5}},
       MonitorSamplingMode::of(Kind::recording)},
      {"oneDiagnosticToken",
       {.diagnosticDemandCount = 1},
       1,
       {{ID::cpuLoad, 1}, {ID::ram, 1}, {ID::topCPU, 4}, {ID::disks, 5}, {ID::network, 1}},
       MonitorSamplingMode::of(Kind::diagnostic)},
      {"diagnosticBeatsHistoryForTheMode",
       {.diagnosticDemandCount = 2, .historyEnabled = true},
       1,
       {{ID::cpuLoad, 5},
        {ID::ram, 5},
        {ID::topCPU, 10},
        {ID::topRAM, 10},
        {ID::disks, 5},
        {ID::diskActivity, 5},
        {ID::network, 1},
        {ID::gpus, 5},
        {ID::sensors, 5}},
       MonitorSamplingMode::of(Kind::diagnostic)},
      {"panelAndShownPageWithBoostedHistoryAtThirty",
       {.mainWindowVisible = true,
        .monitorPageVisible = true,
        .menuBarPanelVisible = true,
        .historyEnabled = true,
        .historyBoosted = true},
       30,
       everySamplerAt({2, 30, 2, 4, 10, 30, 2, 30, 5, 5, 30}),
       MonitorSamplingMode::of(Kind::foreground)},
  };
}

class DemandPolicyTests : public ::testing::TestWithParam<DemandCase> {};

TEST_P(DemandPolicyTests, DerivesActiveSetIntervalsAndMode) {
  const DemandCase& example = GetParam();
  Schedule actual;
  // Intervals are asked for active samplers only, so comparing whole maps fails on a missing or an
  // extra sampler as well as on a wrong interval.
  for (const ID sampler : MonitorDemandPolicy::activeSamplers(example.demand)) {
    actual[sampler] =
        MonitorDemandPolicy::samplingInterval(sampler, example.demand, example.refreshInterval);
  }
  EXPECT_EQ(actual, example.expected);
  EXPECT_EQ(MonitorDemandPolicy::samplingMode(example.demand), example.mode);
}

// The row's name becomes the test's suffix, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(PartCases, DemandPolicyTests, ::testing::ValuesIn(demandCases()),
                         [](const auto& info) { return info.param.name; });

TEST(MonitorSamplingModeTests, MenuBarFlagsCountOnlyForTheMenuBarCase) {
  EXPECT_NE(MonitorSamplingMode::menuBar(true, false), MonitorSamplingMode::menuBar(false, true));
  EXPECT_EQ(MonitorSamplingMode::menuBar(true, true), MonitorSamplingMode::menuBar(true, true));
  // A menu bar mode with both flags off is still a mode of its own, not another spelling of
  // stopped.
  EXPECT_NE(MonitorSamplingMode::menuBar(false, false), MonitorSamplingMode::of(Kind::stopped));
  // A flag set on a recording mode is ignored by the comparison. The extra parentheses keep the
  // macro from splitting the braces at their commas.
  EXPECT_EQ((MonitorSamplingMode{Kind::recording, true, false}),
            MonitorSamplingMode::of(Kind::recording));
}

}  // namespace
}  // namespace corvane
