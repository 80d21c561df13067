/*
 * Drives the processor and memory samplers over a fake process tree and a virtual clock, and
 * compares the top lists they publish. A test fills the tree, starts the sampler, changes the
 * tree, then advances the clock by the sampling interval so that the next read runs against the
 * changed figures. The recorder collects the publications in order, where an absent value means
 * that nothing could be measured and an empty list is a real answer. The last tests call the row
 * builder and the JSON form of a row directly, without a sampler.
 */
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <MonitorKit/Processes/CPUProcessSampler.hpp>
#include <MonitorKit/Processes/Detail/TopProcessRows.hpp>
#include <MonitorKit/Processes/RAMProcessSampler.hpp>
#include <TestSupport/Eventually.hpp>

#include "ProcessTree.hpp"
#include "SamplingHarness.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::FixtureProcess;
using TopList = std::vector<TopProcess>;

// pid, name and usage of each row.
std::vector<std::tuple<std::int32_t, std::string, double>> summary(const TopList& rows) {
  // Flattens rows to tuples so that one comparison covers order and content, and leaves the
  // identity to separate checks.
  std::vector<std::tuple<std::int32_t, std::string, double>> result;
  for (const TopProcess& row : rows) {
    result.emplace_back(row.pid, row.name, row.usage);
  }
  return result;
}

// Holds the tree, clock and recorder that a sampler is wired to. Adding a process under a pid
// already in the tree stands for a later state of that pid, which is how the tests let processor
// time pass.
class TopProcessSamplerTests : public ::testing::Test {
 protected:
  testing::ProcessTree tree;
  testing::VirtualTime time;
  testing::PublicationRecorder<TopList> recorder;

  // A process named after its pid that has used `ticks` of processor time.
  FixtureProcess busy(std::int32_t pid, std::uint64_t ticks) const {
    // Ticks are hundredths of a second in these tests: 200 ticks are 2 s of processor time, which
    // over a 4 s interval is a share of 50.
    return {.pid = pid,
            .command = "p" + std::to_string(pid),
            .userTicks = ticks,
            .executable = "/usr/bin/p" + std::to_string(pid)};
  }

  // The cold start takes two snapshots with this wait between them. The wait runs in real time, so
  // 1 ms keeps the tests quick while the virtual clock does not move at all.
  std::shared_ptr<CPUProcessSampler> cpuSampler(int limit, Clock::Duration coldStartWait = 1ms) {
    return makeSampler<CPUProcessSampler>(limit, 4, recorder.callback(), time.environment(),
                                          tree.inspector(), coldStartWait);
  }

  void start(SamplerCore& sampler) {
    // Waiting here lets the first read finish, so its snapshot is the baseline before the test
    // changes the tree.
    sampler.start();
    sampler.waitUntilIdle();
  }
};

TEST_F(TopProcessSamplerTests, ProcessorSharesAreMeasuredSinceThePreviousRead) {
  for (const std::int32_t pid : {10, 11, 12, 13}) {
    tree.add(busy(pid, 100));
  }
  const auto sampler = cpuSampler(8);
  start(*sampler);
  // The one publication is absent, not empty: two snapshots at the same virtual instant give no
  // interval to divide by.
  EXPECT_EQ(recorder.values(), (std::vector<std::optional<TopList>>{std::nullopt}))
      << "virtual time stands still in the cold start: no interval, nothing to show";

  tree.add(busy(10, 100 + 200));  // 2 s of 4
  tree.add(busy(11, 100 + 400));  // 4 s of 4: one whole processor
  tree.add(busy(12, 100 + 40));
  tree.add(busy(13, 100 + 40));
  // Pid 14 has the highest tick count of all, but without an earlier count to subtract it has no
  // share. Taking its 900 ticks as the interval's use would put it first with 225.
  tree.add(busy(14, 900));  // started since the baseline
  time.advance(4s, *sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(summary(*recorder.last()),
            (std::vector<std::tuple<std::int32_t, std::string, double>>{
                {11, "p11", 100}, {10, "p10", 50}, {12, "p12", 10}, {13, "p13", 10}}))
      << "busiest first, equal shares by pid, nothing for a process without a baseline";
  EXPECT_EQ(recorder.last()->front().identity->executable, "/usr/bin/p11");

  // The count is cumulative: 300 was the previous reading, so 800 ticks or 8 s fall in this
  // interval. 8 s over 4 s is 200, since shares are not capped at one processor.
  tree.add(busy(10, 300 + 800));  // two processors' worth over 4 s
  time.advance(4s, *sampler);
  EXPECT_EQ(recorder.last()->front().pid, 10);
  EXPECT_EQ(recorder.last()->front().usage, 200);
}

TEST_F(TopProcessSamplerTests, AReusedPidIsANewRunWithoutAShare) {
  tree.add(busy(20, 100));
  tree.add(busy(21, 100));
  const auto sampler = cpuSampler(8);
  start(*sampler);
  // The successor's tick count is higher than the old one, so the count alone would look like 50
  // ticks of use. Only the different start time shows that it is another process.
  FixtureProcess successor = busy(20, 150);
  successor.startTicks = 9000;
  tree.add(successor);
  tree.add(busy(21, 150));
  time.advance(4s, *sampler);
  ASSERT_TRUE(recorder.last());
  // Pid 21 used the same 50 ticks without a restart: 0.5 s of 4 s is 12.5.
  EXPECT_EQ(summary(*recorder.last()),
            (std::vector<std::tuple<std::int32_t, std::string, double>>{{21, "p21", 12.5}}));
}

TEST_F(TopProcessSamplerTests, TheLimitCutsTheListAndALimitBelowOneNeedsNoProcessTable) {
  for (std::int32_t pid = 100; pid < 120; ++pid) {
    tree.add(busy(pid, 10));
  }
  const auto sampler = cpuSampler(8);
  start(*sampler);
  for (std::int32_t pid = 100; pid < 120; ++pid) {
    // Each process uses as many ticks in the interval as its pid, so the ranking runs from 119
    // downwards and the eighth and last row is 112.
    tree.add(busy(pid, 10 + static_cast<std::uint64_t>(pid)));
  }
  time.advance(4s, *sampler);
  ASSERT_TRUE(recorder.last());
  ASSERT_EQ(recorder.last()->size(), 8u);
  EXPECT_EQ(recorder.last()->front().pid, 119);
  EXPECT_EQ(recorder.last()->back().pid, 112);

  sampler->setLimit(0);
  // With the process table gone, an empty list rather than an absent value shows that a limit of 0
  // is answered without reading it.
  std::filesystem::remove_all(tree.folder() / "proc");
  time.advance(4s, *sampler);
  EXPECT_EQ(recorder.last(), TopList{});
}

TEST_F(TopProcessSamplerTests, ABaselineOlderThanSixtySecondsStartsCold) {
  tree.add(busy(30, 100));
  const auto sampler = cpuSampler(8);
  start(*sampler);
  tree.add(busy(30, 200));
  // This moves the clock alone, so the read has to be requested by hand. The baseline is then 61 s
  // old, past the 60 s that it may serve.
  time.clock->advance(61s);
  sampler->requestRead();
  sampler->waitUntilIdle();
  EXPECT_EQ(recorder.count(), 2u);
  EXPECT_FALSE(recorder.last()) << "a cold start again, on a clock that stands still";

  // The baseline is now the snapshot with 200 ticks, so 100 ticks or 1 s of 4 s gives 25. Measured
  // from the first snapshot it would be 200 ticks over 65 s, about 3.
  tree.add(busy(30, 300));
  time.advance(4s, *sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(summary(*recorder.last()),
            (std::vector<std::tuple<std::int32_t, std::string, double>>{{30, "p30", 25}}))
      << "the failed cold start left its first snapshot as the baseline";
}

TEST_F(TopProcessSamplerTests, PausingDuringTheColdStartEndsTheReadAtOnce) {
  tree.add(busy(40, 100));
  // The ten minutes are real time, so the read can only end soon if the pause interrupts the wait.
  const auto sampler = cpuSampler(8, 10min);
  // The start helper is not used here, because it would block until the cold start's long wait was
  // over.
  sampler->start();
  // The pause must land inside the wait. Pausing earlier could stop the read before its first
  // snapshot and would not test the interruption.
  ASSERT_TRUE(testing::eventually([&] { return sampler->isWaitingForSecondSnapshot(); }));
  const auto before = std::chrono::steady_clock::now();
  sampler->pause();
  sampler->waitUntilIdle();
  // The bound is generous for slow machines, yet far below the ten minutes that an uninterrupted
  // wait would take.
  EXPECT_LT(std::chrono::steady_clock::now() - before, 60s);
  EXPECT_EQ(recorder.count(), 0u) << "the interrupted read publishes nothing";
  EXPECT_FALSE(sampler->isWaitingForSecondSnapshot());
}

TEST_F(TopProcessSamplerTests, MemoryFootprintsRankProcessesAndKernelThreadsAreLeftOut) {
  // The footprint is the sum of the anonymous, shared and swapped parts: 3000 + 500 + 500 = 4000
  // KiB, published in bytes.
  tree.add({.pid = 50,
            .command = "big",
            .executable = "/usr/bin/big",
            .anonymousKiB = 3000,
            .sharedKiB = 500,
            .swappedKiB = 500});
  tree.add({.pid = 51, .command = "small", .executable = "/usr/bin/small", .anonymousKiB = 10});
  tree.add({.pid = 52, .command = "tie-b", .executable = "/usr/bin/tie-b", .anonymousKiB = 2000});
  // The same footprint as pid 52 but added after it, so the expected order can only come from the
  // pid and not from the order of insertion.
  tree.add({.pid = 49, .command = "tie-a", .executable = "/usr/bin/tie-a", .anonymousKiB = 2000});
  tree.add(
      {.pid = 2, .command = "kthreadd", .executable = std::nullopt, .anonymousKiB = std::nullopt});
  const auto sampler = makeSampler<RAMProcessSampler>(3, 10, recorder.callback(),
                                                      time.environment(), tree.inspector());
  start(*sampler);
  ASSERT_TRUE(recorder.last());
  EXPECT_EQ(
      summary(*recorder.last()),
      (std::vector<std::tuple<std::int32_t, std::string, double>>{
          {50, "big", 4000 * 1024.0}, {49, "tie-a", 2000 * 1024.0}, {52, "tie-b", 2000 * 1024.0}}));

  // Unlike a limit below one, a missing process table makes the value absent, which keeps "could
  // not read" apart from "no rows".
  std::filesystem::remove_all(tree.folder() / "proc");
  time.advance(10s, *sampler);
  EXPECT_FALSE(recorder.last()) << "no process list";
}

TEST_F(TopProcessSamplerTests, NamesComeFromTheIdentityTheApplicationOrTheCommand) {
  const testing::TemporaryDirectory& folder = tree.folder();
  const std::string vm = folder.writeFile(
      "Docker.app/Contents/MacOS/com.apple.Virtualization.VirtualMachine", "", 0755);
  folder.writeFile("Docker.app/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key>"
                   "<string>Docker Desktop</string></dict></plist>");
  // The footprints fall from 900 to 500 KiB in steps, which fixes the row order, so each index
  // below belongs to one known process.
  tree.add({.pid = 60, .executable = vm, .anonymousKiB = 900});
  // Linux cuts a command name to 15 characters, and this one is exactly that long. The file name
  // in the first argument begins with the same characters, so it can supply the rest.
  tree.add({.pid = 61,
            .command = "gnome-software-",
            .executable = std::nullopt,
            .anonymousKiB = 800,
            .firstArgument = "/usr/libexec/gnome-software-service"});
  tree.add({.pid = 62,
            .command = "rsyslogd",
            .executable = std::nullopt,
            .anonymousKiB = 700,
            .firstArgument = "/usr/sbin/rsyslogd"});
  // With no executable, no command and no argument, the pid is the only thing left to make a name
  // from.
  tree.add({.pid = 63, .command = "", .executable = std::nullopt, .anonymousKiB = 600});
  tree.add({.pid = 64, .executable = "/opt/tool/run", .owner = 0, .anonymousKiB = 500});
  const auto sampler = makeSampler<RAMProcessSampler>(8, 10, recorder.callback(),
                                                      time.environment(), tree.inspector());
  start(*sampler);
  ASSERT_TRUE(recorder.last());
  const TopList rows = *recorder.last();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].name, "Docker") << "the container helper under a name that says Docker";
  EXPECT_EQ(rows[1].name, "gnome-software-service") << "a cut command name made whole";
  EXPECT_EQ(rows[2].name, "rsyslogd");
  EXPECT_EQ(rows[3].name, "pid 63");
  EXPECT_EQ(rows[4].name, "run") << "another user's program is no application of ours";
  // Without an executable there is no verified identity. The id says so with its prefix, and the
  // JSON leaves the key out instead of writing null.
  EXPECT_EQ(rows[1].id(), "unverified:61");
  EXPECT_FALSE(nlohmann::json::parse(rows[1].jsonText()).contains("identity"));

  // The same process stays in the tree and only its bundle name changes. The new name must show on
  // the next read, and without "Docker" in it the bundle name is used as it stands.
  folder.writeFile("Docker.app/Contents/Info.plist",
                   "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key>"
                   "<string>Virtual Machine Service</string></dict></plist>");
  time.advance(10s, *sampler);
  EXPECT_EQ(recorder.last()->front().name, "Virtual Machine Service");
}

// Identities are taken first and the tree is changed afterwards, which reproduces processes that
// end or change between ranking and row making.
TEST_F(TopProcessSamplerTests, ACandidateThatEndedOrWasReplacedYieldsNoRowAndTheNextTakesItsPlace) {
  for (std::int32_t pid = 70; pid < 80; ++pid) {
    tree.add(busy(pid, 0));
  }
  const auto inspector = tree.inspector();
  std::vector<TopProcessCandidate> candidates;
  for (std::int32_t pid = 70; pid < 80; ++pid) {
    const auto identity = MonitoredProcessIdentity::read(pid, *inspector);
    ASSERT_TRUE(identity);
    // The usage falls as the pid rises, from 30 for pid 70 to 21 for pid 79, so ranking order
    // equals pid order.
    candidates.push_back({{pid, identity->startSeconds, identity->startMicroseconds},
                          "p" + std::to_string(pid),
                          static_cast<double>(100 - pid)});
  }
  tree.remove(71);  // ended
  tree.add({.pid = 72,
            .command = "successor",
            .startTicks = 99999,
            .executable = "/usr/bin/successor"});  // replaced under the same pid
  FixtureProcess thread = busy(73, 0);
  thread.executable = std::nullopt;  // no identity, but the start time still confirms it
  tree.add(thread);
  const auto rows = TopProcessRows::orderAndMake(candidates, 8, *inspector, [] { return true; });
  ASSERT_TRUE(rows);
  std::vector<std::int32_t> pids;
  for (const TopProcess& row : *rows) {
    pids.push_back(row.pid);
  }
  // Ten candidates less two invalid ones fill the limit of 8 exactly. Cutting to 8 before the
  // check would lose pids 78 and 79.
  EXPECT_EQ(pids, (std::vector<std::int32_t>{70, 73, 74, 75, 76, 77, 78, 79}));
  EXPECT_FALSE((*rows)[1].identity);
  EXPECT_FALSE(TopProcessRows::orderAndMake(candidates, 8, *inspector, [] { return false; }))
      << "a stopped read makes no list";
}

TEST(TopProcessRecordTests, JsonCarriesTheIdentityWhenPresent) {
  const TopProcess verified(42, "Editor", 12.5,
                            MonitoredProcessIdentity{42, 1, 2, "/E.app/Contents/MacOS/E", "/E.app",
                                                     "com.example.E", "E"});
  // The id joins pid, start seconds, start microseconds and executable, so a reused pid gets a
  // different id.
  EXPECT_EQ(verified.id(), "42:1:2:/E.app/Contents/MacOS/E");
  EXPECT_EQ(TopProcess::fromJSON(verified.jsonText()).value(), verified);
  const TopProcess unverified(7, "kworker", 0.5);
  EXPECT_EQ(TopProcess::fromJSON(unverified.jsonText()).value(), unverified);
  EXPECT_EQ(nlohmann::json::parse(unverified.jsonText()),
            nlohmann::json::parse(R"({"pid":7,"name":"kworker","usage":0.5})"));
  // A missing usage, a usage given as text and an incomplete identity each reject the whole
  // record. No default is filled in for a broken part.
  EXPECT_FALSE(TopProcess::fromJSON(R"({"pid":7,"name":"x"})"));
  EXPECT_FALSE(TopProcess::fromJSON(R"({"pid":7,"name":"x","usage":"1"})"));
  EXPECT_FALSE(TopProcess::fromJSON(R"({"pid":7,"name":"x","usage":1,"identity":{}})"));
}

}  // namespace
}  // namespace corvane
