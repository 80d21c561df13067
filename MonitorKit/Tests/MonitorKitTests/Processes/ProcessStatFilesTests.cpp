// Kept stat descriptors against the real /proc and the test's own children: a kept descriptor
// must give fresh figures on every read and nothing once its process is gone; a fixture tree of
// ordinary files is read by path, so a rewritten file is seen.
#include <csignal>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <MonitorKit/Processes/ProcessStatFiles.hpp>
#include <MonitorKit/Processes/ProcessStatistics.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "LiveProcess.hpp"

namespace corvane {
namespace {

using testing::LiveProcess;

// A failed read or parse counts as 0 ticks, which is never above the baseline, so the wait below
// can succeed only on a real, later figure.
std::uint64_t processorTicks(ProcessStatFiles& files, pid_t pid) {
  const std::optional<std::string> text = files.read(pid);
  const std::optional<ProcessStat> stat = text ? parseProcessStat(*text) : std::nullopt;
  return stat ? stat->userTicks + stat->systemTicks : 0;
}

TEST(ProcessStatFilesTests, AKeptDescriptorReadsFreshFiguresAndNothingOnceItsProcessIsGone) {
  testing::TemporaryDirectory folder;
  // A spinning child is used because its processor time grows steadily, which is how a fresh read
  // is told from a repeated one.
  auto busy = LiveProcess::start(LiveProcess::install(folder, "spinner"), {"--spin"});
  ASSERT_TRUE(busy);
  ProcessStatFiles files("/proc");
  ASSERT_TRUE(files.keepsDescriptors());

  const std::optional<std::string> first = files.read(busy->pid());
  ASSERT_TRUE(first);
  EXPECT_EQ(parseProcessStat(*first)->pid, busy->pid());
  EXPECT_EQ(files.keptDescriptors(), 1U);
  // Taken through the same descriptor as the first read, so any growth after it has to come from
  // reading the record again.
  const std::uint64_t baseline = processorTicks(files, busy->pid());
  EXPECT_TRUE(testing::eventually([&] { return processorTicks(files, busy->pid()) > baseline; }))
      << "a re-read through the kept descriptor shows the time spent since";
  EXPECT_EQ(files.keptDescriptors(), 1U) << "one descriptor, re-read";

  ASSERT_EQ(::kill(busy->pid(), SIGKILL), 0);
  // The end has to be awaited first: until a killed child is collected, its record can still be
  // read.
  EXPECT_EQ(busy->waitForEnd(), SIGKILL);
  EXPECT_FALSE(files.read(busy->pid())) << "gone, and its pid is not opened again";
  // The read that found the process gone also closed its descriptor.
  EXPECT_EQ(files.keptDescriptors(), 0U);
}

TEST(ProcessStatFilesTests, DescriptorsOfUnlistedProcessesAreClosed) {
  ProcessStatFiles files("/proc");
  const pid_t self = ::getpid();
  const pid_t parent = ::getppid();
  ASSERT_TRUE(files.read(self));
  ASSERT_TRUE(files.read(parent));
  EXPECT_EQ(files.keptDescriptors(), 2U);
  // Which of the two pids stays does not matter: one listed process leaves one descriptor, as
  // there is one per process here.
  files.keepOnly({std::min(self, parent)});
  EXPECT_EQ(files.keptDescriptors(), 1U);
  files.keepOnly({});
  EXPECT_EQ(files.keptDescriptors(), 0U);
  // Closing a descriptor does not bar its pid; the next read simply opens the record anew.
  EXPECT_TRUE(files.read(self)) << "a later read opens it again";
}

TEST(ProcessStatFilesTests, AFixtureTreeIsReadByPathSoARewrittenRecordIsSeen) {
  testing::TemporaryDirectory folder;
  folder.writeFile("proc/7/stat", "7 (old) S 1");
  // The root is an ordinary folder, so nothing is kept open and every read opens the file by its
  // path.
  ProcessStatFiles files(folder / "proc");
  EXPECT_FALSE(files.keepsDescriptors());
  EXPECT_EQ(files.read(7), "7 (old) S 1");
  folder.writeFile("proc/7/stat", "7 (new) S 1");
  EXPECT_EQ(files.read(7), "7 (new) S 1");
  // A pid without a record gives no text, and the failed read leaves no descriptor behind.
  EXPECT_FALSE(files.read(8));
  EXPECT_EQ(files.keptDescriptors(), 0U);
}

}  // namespace
}  // namespace corvane
