// Kept descriptors against the real /proc and the test's own children: a kept descriptor
// must give fresh figures on every read and nothing once its process is gone; a fixture tree of
// ordinary files is read by path, so a rewritten file is seen.
#include <csignal>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <MonitorKit/Processes/ProcessFiles.hpp>
#include <MonitorKit/Processes/ProcessStatistics.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "LiveProcess.hpp"

namespace corvane {
namespace {

using testing::LiveProcess;

// Gives 0 when the record is missing or malformed, so a process that vanished can never look as if
// it had used more time than the baseline.
std::uint64_t processorTicks(ProcessFiles& files, pid_t pid) {
  const std::optional<std::string> text = files.read(pid, ProcessFile::stat);
  const std::optional<ProcessStat> stat = text ? parseProcessStat(*text) : std::nullopt;
  return stat ? stat->userTicks + stat->systemTicks : 0;
}

TEST(ProcessFilesTests, AKeptDescriptorReadsFreshFiguresAndNothingOnceItsProcessIsGone) {
  testing::TemporaryDirectory folder;
  // The child has to keep using the processor, since the tick counts of a sleeping process would
  // not grow between reads.
  auto busy = LiveProcess::start(LiveProcess::install(folder, "spinner"), {"--spin"});
  ASSERT_TRUE(busy);
  ProcessFiles files("/proc");
  ASSERT_TRUE(files.keepsDescriptors());

  const std::optional<std::string> first = files.read(busy->pid(), ProcessFile::stat);
  ASSERT_TRUE(first);
  EXPECT_EQ(parseProcessStat(*first)->pid, busy->pid());
  EXPECT_EQ(files.keptDescriptors(), 1U);
  const std::uint64_t baseline = processorTicks(files, busy->pid());
  EXPECT_TRUE(testing::eventually([&] { return processorTicks(files, busy->pid()) > baseline; }))
      << "a re-read through the kept descriptor shows the time spent since";
  EXPECT_EQ(files.keptDescriptors(), 1U) << "one descriptor, re-read";

  ASSERT_EQ(::kill(busy->pid(), SIGKILL), 0);
  // Waiting comes before the next read because a killed process can keep a readable record until
  // its parent has collected it.
  EXPECT_EQ(busy->waitForEnd(), SIGKILL);
  EXPECT_FALSE(files.read(busy->pid(), ProcessFile::stat))
      << "gone, and its pid is not opened again";
  // The failed read also gives up the kept descriptor; no call to keepOnly is needed.
  EXPECT_EQ(files.keptDescriptors(), 0U);
}

TEST(ProcessFilesTests, DescriptorsOfUnlistedProcessesAreClosed) {
  ProcessFiles files("/proc");
  const pid_t self = ::getpid();
  const pid_t parent = ::getppid();
  ASSERT_TRUE(files.read(self, ProcessFile::stat));
  const std::optional<std::string> status = files.read(self, ProcessFile::status);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->starts_with("Name:")) << *status;
  const std::optional<std::string> io = files.read(self, ProcessFile::io);
  ASSERT_TRUE(io);
  EXPECT_TRUE(io->starts_with("rchar:")) << *io;
  ASSERT_TRUE(files.read(parent, ProcessFile::stat));
  // Descriptors are counted per process and file: stat, status and io of this process, plus stat
  // of the parent, make four.
  EXPECT_EQ(files.keptDescriptors(), 4U);
  // Takes the pids to keep, not those to drop. The parent's one descriptor is closed and this
  // process's three stay; an empty list closes the rest.
  files.keepOnly({self});
  EXPECT_EQ(files.keptDescriptors(), 3U) << "every file of the listed process stays";
  files.keepOnly({});
  EXPECT_EQ(files.keptDescriptors(), 0U);
  EXPECT_TRUE(files.read(self, ProcessFile::stat)) << "a later read opens it again";
}

TEST(ProcessFilesTests, AFixtureTreeIsReadByPathSoARewrittenRecordIsSeen) {
  testing::TemporaryDirectory folder;
  folder.writeFile("proc/7/stat", "7 (old) S 1");
  // This root holds ordinary files, where a kept descriptor could go on showing a replaced file's
  // old content. Each read therefore goes by path, and the count stays 0.
  ProcessFiles files(folder / "proc");
  EXPECT_FALSE(files.keepsDescriptors());
  EXPECT_EQ(files.read(7, ProcessFile::stat), "7 (old) S 1");
  folder.writeFile("proc/7/stat", "7 (new) S 1");
  EXPECT_EQ(files.read(7, ProcessFile::stat), "7 (new) S 1");
  EXPECT_FALSE(files.read(8, ProcessFile::stat));
  EXPECT_EQ(files.keptDescriptors(), 0U);
}

}  // namespace
}  // namespace corvane
