/*
 * Tests the state machine that tracks a scan through its stages. begin opens a run, start and
 * advance pick the active stage, complete stores its results, and finish or stop ends the run;
 * after that the updates are ignored until another begin. Journeys are copied and compared as
 * values, so an ignored call is checked against the entire state. Start times are passed in, not
 * read from a clock.
 */
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/ScanJourney.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using JourneyStatus = ScanJourney::Status;
using Stage = ScanJourney::Stage;

const Clock::WallTime firstStart = Clock::WallTime(1'700'000'000s);
// A second, different time shows whether begin kept the old start or took the new one.
const Clock::WallTime laterStart = firstStart + 90s;
const std::vector<std::string> categories = {"userCache", "systemLogs", "trash"};

// begin is needed even though the constructor already has the ids: a newly constructed journey is
// idle and ignores updates.
ScanJourney runningJourney() {
  ScanJourney journey(categories);
  journey.begin(categories, false, firstStart);
  return journey;
}

TEST(ScanJourneyTests, ANewJourneyIsIdleWithFreshStages) {
  const ScanJourney journey(categories);
  EXPECT_EQ(journey.status(), JourneyStatus::idle);
  EXPECT_FALSE(journey.startedAt().has_value());
  EXPECT_FALSE(journey.activeID().has_value());
  ASSERT_EQ(journey.stages().size(), 3u);
  EXPECT_EQ(journey.stages()[1], (Stage{.id = "systemLogs"}));
  EXPECT_TRUE(journey.completedIDs().empty());
  EXPECT_EQ(fromRaw<JourneyStatus>("partial"), JourneyStatus::partial);
  EXPECT_FALSE(fromRaw<JourneyStatus>("Running").has_value());
}

TEST(ScanJourneyTests, ARunRecordsStagesAndFinishes) {
  ScanJourney journey = runningJourney();
  EXPECT_EQ(journey.status(), JourneyStatus::running);
  EXPECT_EQ(journey.startedAt(), firstStart);

  journey.start("userCache");
  EXPECT_EQ(journey.activeID(), "userCache");
  // Completing another stage leaves the active one alone.
  journey.complete("trash", 2, 4096, false);
  EXPECT_EQ(journey.activeID(), "userCache");
  // Completing the active stage clears the active id; no next stage is chosen by itself.
  journey.complete("userCache", 10, 1 << 20, true);
  EXPECT_FALSE(journey.activeID().has_value());
  EXPECT_EQ(journey.stages()[0], (Stage{"userCache", true, true, 10, 1 << 20}));

  // Advancing completes the active stage without results and activates the next.
  journey.start("userCache");
  journey.advance("systemLogs");
  // The 10 and 1 << 20 from the earlier completion are gone, and so is its partial flag: running a
  // stage again does not keep its old results.
  EXPECT_EQ(journey.stages()[0], (Stage{"userCache", true, false, std::nullopt, std::nullopt}));
  EXPECT_EQ(journey.activeID(), "systemLogs");
  // Advancing to the stage already active must do nothing; otherwise it would be marked completed
  // while still running.
  journey.advance("systemLogs");
  EXPECT_FALSE(journey.stages()[1].completed);
  EXPECT_EQ(journey.activeID(), "systemLogs");

  journey.complete("systemLogs", std::nullopt, std::nullopt, false);
  EXPECT_EQ(journey.completedIDs(), (std::set<std::string>{"userCache", "systemLogs", "trash"}));
  journey.finish(false);
  EXPECT_EQ(journey.status(), JourneyStatus::complete);
  EXPECT_FALSE(journey.activeID().has_value());
}

TEST(ScanJourneyTests, UnknownIdsChangeNothingButAdvanceStillCompletesTheActiveStage) {
  ScanJourney journey = runningJourney();
  journey.start("userCache");
  // The copy includes the active stage, so the comparison also shows that starting an unknown id
  // does not clear userCache.
  const ScanJourney before = journey;
  journey.start("docker");
  journey.complete("docker", 1, 1, false);
  EXPECT_EQ(journey, before);

  // The two halves of advance come apart here: userCache is completed, but docker is not a stage,
  // so nothing becomes active.
  journey.advance("docker");
  EXPECT_TRUE(journey.stages()[0].completed);
  EXPECT_FALSE(journey.activeID().has_value());
}

TEST(ScanJourneyTests, FinishIsPartialUnlessEveryStageCompletedCleanly) {
  struct Case {
    std::vector<std::string> stages;
    bool completeAll;
    bool anyPartial;
    bool finishPartial;
    JourneyStatus expected;
  };
  // A run is complete only if three causes of partial are absent: an unfinished stage, a stage
  // with its own partial flag, and a true argument to finish. With no stages, only the argument
  // counts.
  for (const auto& [stages, completeAll, anyPartial, finishPartial, expected] : std::vector<Case>{
           {categories, true, false, false, JourneyStatus::complete},
           {categories, false, false, false, JourneyStatus::partial},
           {categories, true, true, false, JourneyStatus::partial},
           {categories, true, false, true, JourneyStatus::partial},
           {{}, true, false, false, JourneyStatus::complete},
           {{}, true, false, true, JourneyStatus::partial},
       }) {
    ScanJourney journey(stages);
    journey.begin(stages, false, firstStart);
    // Leaving one out needs a stage to leave out: rows without stages must set completeAll, since
    // 0 - 1 wraps to a huge unsigned number.
    const std::size_t toComplete = completeAll ? stages.size() : stages.size() - 1;
    for (std::size_t index = 0; index < toComplete; ++index) {
      journey.complete(stages[index], 1, 1, anyPartial && index == 0);
    }
    journey.finish(finishPartial);
    EXPECT_EQ(journey.status(), expected)
        << stages.size() << completeAll << anyPartial << finishPartial;
  }
}

TEST(ScanJourneyTests, OnlyARunningJourneyAcceptsUpdates) {
  ScanJourney idle(categories);
  const ScanJourney untouched = idle;
  idle.start("userCache");
  idle.advance("userCache");
  idle.complete("userCache", 1, 1, false);
  idle.finish(false);
  idle.stop();
  EXPECT_EQ(idle, untouched);

  ScanJourney journey = runningJourney();
  journey.start("trash");
  journey.stop();
  EXPECT_EQ(journey.status(), JourneyStatus::stopped);
  EXPECT_FALSE(journey.activeID().has_value());
  const ScanJourney stopped = journey;
  // A late report from the abandoned run.
  journey.start("userCache");
  journey.advance("systemLogs");
  journey.complete("userCache", 5, 5, false);
  journey.finish(false);
  journey.stop();
  EXPECT_EQ(journey, stopped);

  ScanJourney finished = runningJourney();
  finished.finish(true);
  const ScanJourney done = finished;
  // trash was not completed before the finish; a late completion must neither record it nor lift
  // the partial status.
  finished.complete("trash", 1, 1, false);
  finished.stop();
  EXPECT_EQ(finished, done);
  EXPECT_EQ(finished.status(), JourneyStatus::partial);
}

TEST(ScanJourneyTests, ResumingWithTheSameStagesKeepsWhatWasDone) {
  ScanJourney journey = runningJourney();
  journey.complete("userCache", 3, 300, false);
  journey.start("systemLogs");
  journey.stop();

  // laterStart is passed but has no effect on a resumed run, so the start stays at firstStart.
  // systemLogs was active at the stop but not completed; it has to be started again.
  journey.begin(categories, true, laterStart);
  EXPECT_EQ(journey.status(), JourneyStatus::running);
  EXPECT_EQ(journey.startedAt(), firstStart);
  EXPECT_FALSE(journey.activeID().has_value());
  EXPECT_EQ(journey.stages()[0], (Stage{"userCache", true, false, 3, 300}));
  EXPECT_EQ(journey.completedIDs(), std::set<std::string>{"userCache"});
}

TEST(ScanJourneyTests, StartingOverOrResumingWithOtherStagesBeginsAfresh) {
  // The same ids in another order do not count as the same stages, so even resuming drops the 3
  // and 300 recorded for userCache.
  const std::vector<std::string> reordered = {"systemLogs", "userCache", "trash"};
  for (const auto& [ids, resuming] : std::vector<std::pair<std::vector<std::string>, bool>>{
           {categories, false},
           {reordered, true},
           {{"userCache", "systemLogs"}, true},
       }) {
    ScanJourney journey = runningJourney();
    journey.complete("userCache", 3, 300, false);
    journey.stop();
    journey.begin(ids, resuming, laterStart);
    EXPECT_EQ(journey.status(), JourneyStatus::running);
    EXPECT_EQ(journey.startedAt(), laterStart);
    EXPECT_TRUE(journey.completedIDs().empty());
    EXPECT_EQ(journey.stages(), ScanJourney(ids).stages());
  }
}

TEST(ScanJourneyTests, RepeatedIdsActOnTheFirstStageOnly) {
  const std::vector<std::string> ids = {"a", "b", "a"};
  ScanJourney journey(ids);
  journey.begin(ids, false, firstStart);
  journey.start("a");
  EXPECT_EQ(journey.activeID(), "a");
  journey.complete("a", 1, 1, false);
  EXPECT_TRUE(journey.stages()[0].completed);
  EXPECT_FALSE(journey.stages()[2].completed);

  // An id finds the first stage that has it, so this activates index 0 again although it is
  // completed. advance("b") then completes it and moves on, and the unknown c completes b. Index 2
  // is not reached by these calls.
  journey.start("a");
  journey.advance("b");
  journey.advance("c");
  EXPECT_TRUE(journey.stages()[1].completed);
  EXPECT_FALSE(journey.stages()[2].completed);
}

}  // namespace
}  // namespace corvane
