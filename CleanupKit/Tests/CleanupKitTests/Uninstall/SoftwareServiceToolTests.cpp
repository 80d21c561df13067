// The command-line tool list of the software service: freshness, forced and unforced refreshes,
// queued requests, the announced stages and batches, and cancellation.
#include <chrono>

#include <gtest/gtest.h>

#include "SoftwareServiceTestSupport.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::Latch;
using testing::tool;

// Tests script the tool listing, start a refresh and pump until the state they wait for appears.
// What they check right after a call, with no pumping in between, must have been set inside that
// call.
class SoftwareServiceToolTests : public testing::SoftwareServiceFixture {
 protected:
  // The callback sets a local flag and pumping goes on until the flag is seen. The result is false
  // when pumping ended without it, so callers assert it before they look at the service.
  bool refreshToolsAndWait(bool force) {
    bool done = false;
    service().refreshCLI(force, [&done] { done = true; });
    return pumpUntil([&done] { return done; });
  }

  // The callback owns a copy of the name but only points to the fixture, so it must not run after
  // the test object is gone.
  std::function<void()> completion(const std::string& name) {
    return [this, name] { order.push_back(name); };
  }
  // Completion names in the order they ran, so a missing completion shows up as well as a
  // misplaced one.
  std::vector<std::string> order;
};

TEST_F(SoftwareServiceToolTests, APublishedListCompletesEveryStageWithTheCountOnVerify) {
  // No hold in this script: the listing runs straight through its five stages and then returns
  // three tools, which is where the count 3 on the last stage comes from.
  toolListing.add(
      ToolScript{{ToolScript::Stage{"scan.stage.npm"}, ToolScript::Stage{"scan.stage.brew"},
                  ToolScript::Stage{"scan.stage.uv"}, ToolScript::Stage{"scan.stage.manual"},
                  ToolScript::Stage{"scan.stage.verify"}},
                 {tool("a"), tool("b"), tool("c")}});
  ASSERT_TRUE(refreshToolsAndWait(true));
  const ScanJourney& journey = service().cliScanJourney();
  EXPECT_EQ(journey.status(), ScanJourney::Status::complete);
  EXPECT_FALSE(journey.activeID().has_value());
  EXPECT_EQ(journey.stages(), (std::vector<ScanJourney::Stage>{
                                  {"scan.stage.npm", true, false, {}, {}},
                                  {"scan.stage.brew", true, false, {}, {}},
                                  {"scan.stage.uv", true, false, {}, {}},
                                  {"scan.stage.manual", true, false, {}, {}},
                                  {"scan.stage.verify", true, false, 3, {}},
                              }));
  EXPECT_EQ(service().cliTools().size(), 3u);
  EXPECT_FALSE(service().isCLILoading());
  // Exact equality works because nothing moves the test clock between publishing and this check.
  EXPECT_EQ(service().lastCLIInventoryAt(), clock->now());
}

TEST_F(SoftwareServiceToolTests, StagesAdvanceAndBatchesShowWhileTheInventoryRuns) {
  // Parks the listing in mid-run; without it the run could finish before the intermediate state is
  // looked at.
  auto hold = std::make_shared<Latch>();
  toolListing.add(
      ToolScript{{ToolScript::Stage{"scan.stage.npm"}, ToolScript::Batch{{tool("first")}},
                  ToolScript::Stage{"scan.stage.brew"}, ToolScript::Hold{hold}},
                 {tool("first"), tool("second")}});
  service().refreshCLI(true);
  // The batch stands before this stage in the script, so once the stage is active the batch has
  // been delivered too.
  ASSERT_TRUE(pumpUntil(
      [&] { return service().cliScanJourney().activeID() == std::string("scan.stage.brew"); }));
  EXPECT_EQ(service().cliTools(), (std::vector<CliTool>{tool("first")}));
  EXPECT_TRUE(service().cliScanJourney().stages()[0].completed);
  EXPECT_TRUE(service().isCLILoading());
  hold->release();
  ASSERT_TRUE(pumpUntil([&] { return !service().isCLILoading(); }));
  EXPECT_EQ(service().cliTools().size(), 2u);
}

TEST_F(SoftwareServiceToolTests, AListIsReusedUpTo899SecondsAndAnEmptyOneNever) {
  toolListing.add(ToolScript{{}, {tool("a")}});
  ASSERT_TRUE(refreshToolsAndWait(true));
  // A copy of the time, since the later refreshes may change what the service returns.
  const Clock::WallTime publishedAt = *service().lastCLIInventoryAt();
  clock->setNow(publishedAt + 899s);
  bool reused = false;
  service().refreshCLI(false, [&] { reused = true; });
  // No pumping came before this line: a fresh list completes the request inside the call, and the
  // listing is not run again.
  EXPECT_TRUE(reused);
  EXPECT_FALSE(service().isCLILoading());
  EXPECT_EQ(toolListing.calls(), 1);

  // Stale: the old list stays visible until the first batch.
  clock->setNow(publishedAt + 900s);
  // One second more than the reused age, 900 instead of 899, starts a new listing. The hold keeps
  // it from publishing while the old list and its old time are checked.
  auto hold = std::make_shared<Latch>();
  toolListing.add(ToolScript{{ToolScript::Hold{hold}}, {}});
  service().refreshCLI(false, completion("stale"));
  EXPECT_EQ(service().cliTools(), (std::vector<CliTool>{tool("a")}));
  EXPECT_EQ(service().lastCLIInventoryAt(), publishedAt);
  hold->release();
  ASSERT_TRUE(pumpUntil([&] { return !order.empty(); }));
  EXPECT_TRUE(service().cliTools().empty());
  // The empty list was published just now, yet it does not count as fresh. The next unforced
  // refresh therefore lists again, which makes three calls: the first, the stale one and this one.
  EXPECT_FALSE(service().hasFreshCLIInventory());
  ASSERT_TRUE(refreshToolsAndWait(false));
  EXPECT_EQ(toolListing.calls(), 3);
}

TEST_F(SoftwareServiceToolTests, AForcedRefreshEmptiesTheListAndMarksAtOnceAnUnforcedKeepsThem) {
  const CliTool wget = tool("wget");
  toolListing.add(ToolScript{{}, {wget}});
  ASSERT_TRUE(refreshToolsAndWait(true));
  service().markCLIToolCleaned(wget, CliUninstallResult{.programUninstalled = true});

  // Makes the list stale; otherwise the unforced refresh would reuse it and say nothing about
  // marks surviving a new listing.
  clock->advance(900s);
  toolListing.add(ToolScript{{}, {wget}});
  ASSERT_TRUE(refreshToolsAndWait(false));
  EXPECT_TRUE(service().isCLIToolCleaned(wget));  // still listed and still marked

  // With the listing held, the empty list and marks below can come only from the forced request
  // itself, not from a new result.
  auto hold = std::make_shared<Latch>();
  toolListing.add(ToolScript{{ToolScript::Hold{hold}}, {wget}});
  service().refreshCLI(true);
  EXPECT_TRUE(service().cliTools().empty());
  EXPECT_TRUE(service().cleanedCLIToolIDs().empty());
  EXPECT_FALSE(service().lastCLIInventoryAt().has_value());
  EXPECT_FALSE(service().hasFreshCLIInventory());
  hold->release();
  ASSERT_TRUE(pumpUntil([&] { return !service().isCLILoading(); }));
  EXPECT_TRUE(service().hasFreshCLIInventory());
}

TEST_F(SoftwareServiceToolTests, ASecondRequestWaitsAndAnEnrichmentHoldsNothingBack) {
  service().beginAIEnrichment("");
  auto hold = std::make_shared<Latch>();
  toolListing.add(ToolScript{{ToolScript::Hold{hold}}, {tool("a")}});
  service().refreshCLI(true, completion("first"));
  EXPECT_TRUE(service().isCLILoading());
  service().refreshCLI(true, completion("second"));
  // Waiting for the hold proves that the listing is really under way, so the empty order below is
  // not just a slow start.
  ASSERT_TRUE(pumpUntil([&] { return hold->isWaiting(); }));
  EXPECT_TRUE(order.empty());
  hold->release();
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  // Both requests were forced, yet one listing served them: the second joined the running one.
  EXPECT_EQ(toolListing.calls(), 1);
}

TEST_F(SoftwareServiceToolTests, CancellingKeepsTheLastAcceptedBatchAndIgnoresLateReports) {
  auto hold = std::make_shared<Latch>();
  ToolScript late{{ToolScript::Batch{{tool("early")}}, ToolScript::Stage{"scan.stage.brew"},
                   ToolScript::Hold{hold}, ToolScript::Stage{"scan.stage.uv"},
                   ToolScript::Batch{{tool("early"), tool("late")}}},
                  {tool("early"), tool("late")}};
  // The stage and the batch behind the hold are the late reports; they come after the cancellation
  // and must change nothing.
  late.reportsLate = true;
  toolListing.add(late);
  service().refreshCLI(true, completion("own"));
  service().refreshCLI(true, completion("queued"));
  // Both conditions are needed: the listing can reach the hold before its first batch has been
  // taken over by the service.
  ASSERT_TRUE(pumpUntil([&] { return hold->isWaiting() && !service().cliTools().empty(); }));

  service().cancelInventoryWork();
  // Cancelling completes the queued request at once, while the request that started the listing
  // completes only after the listing itself has ended.
  EXPECT_EQ(order, (std::vector<std::string>{"queued"}));
  EXPECT_FALSE(service().isCLILoading());
  // Copied on purpose: a reference would compare the journey with itself below and could not
  // reveal a late change.
  const ScanJourney stopped = service().cliScanJourney();
  EXPECT_EQ(stopped.status(), ScanJourney::Status::stopped);

  hold->release();
  ASSERT_TRUE(pumpUntil([&] { return order.size() == 2; }));
  EXPECT_EQ(order.back(), "own");
  EXPECT_EQ(service().cliTools(), (std::vector<CliTool>{tool("early")}));
  EXPECT_EQ(service().cliScanJourney(), stopped);
  // The kept batch is a partial list, so it gets no inventory time and cannot pass for a finished
  // one.
  EXPECT_FALSE(service().lastCLIInventoryAt().has_value());
}

}  // namespace
}  // namespace corvane
