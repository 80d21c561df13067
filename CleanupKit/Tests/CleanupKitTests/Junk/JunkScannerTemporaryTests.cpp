// The temporary files step on a machine where programs are at work in the shared temporary
// folders: only the user's own entries that stayed quiet for a day and that no running program
// holds open, maps or works in are offered, in /tmp, /var/tmp and the user's temporary folder
// alike. The processes are real helpers started by the test, read through the real /proc.
#include <array>
#include <chrono>
#include <filesystem>
#include <optional>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Guards/TemporaryEntryGuard.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "GuardTestSupport.hpp"
#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using testing::JunkScannerFixture;
using testing::ScanRecord;
using testing::sorted;
using testing::sortedPaths;

class JunkScannerTemporaryTests : public ::testing::Test {
 protected:
  JunkScannerFixture machine;

  // A scan of the temporary folders that sees the machine's real processes.
  ScanRecord scanTemporaryFiles() {
    JunkScanner::Environment environment = machine.environment();
    environment.probeSettings.procRoot = "/proc";
    JunkScanner scanner(std::move(environment));
    return machine.scan(scanner, JunkScanProfile::cleanupFull,
                        JunkScannerFixture::allBut({CleanupCategory::temp}));
  }

  // Sets only the access time of `path` to `age` before the machine's clock.
  void readAgo(const std::string& path, std::chrono::seconds age) const {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (machine.clock->now() - age).time_since_epoch());
    const std::array<timespec, 2> times = {
        timespec{static_cast<time_t>(since.count() / 1'000'000'000),
                 static_cast<long>(since.count() % 1'000'000'000)},
        timespec{0, UTIME_OMIT}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), AT_SYMLINK_NOFOLLOW), 0) << path;
  }
};

TEST_F(JunkScannerTemporaryTests, OnlyQuietEntriesThatNoProgramHoldsAreOffered) {
  using Fixture = JunkScannerFixture;
  const std::string tmp = machine.system("/tmp");
  const std::string old = Fixture::dataFile(tmp + "/old.log");
  const std::string oldTree = Fixture::dataFolder(tmp + "/old-tree");
  Fixture::dataFile(oldTree + "/a/b/c/deep.o");
  // A folder's own access time changes whenever something lists it, this scan included.
  const std::string listed = Fixture::dataFolder(tmp + "/listed");
  readAgo(listed, 1h);
  const std::string spool = Fixture::dataFile(machine.system("/var/tmp/spool.tmp"));
  const std::string download = Fixture::dataFile(machine.context.temporaryDirectory + "/dl.part");

  // Changed within the day, however deep: a build tree, a file read an hour ago, a fresh spool.
  const std::string building = Fixture::dataFolder(tmp + "/build-4x2");
  machine.dateBack(Fixture::dataFile(building + "/obj/src/main.o"), 1h);
  const std::string read = Fixture::dataFile(tmp + "/read.txt");
  readAgo(read, 23h);
  const std::string freshSpool = Fixture::dataFile(machine.system("/var/tmp/fresh.tmp"));
  machine.dateBack(freshSpool, 10min);
  // Held by running programs, however old: an open file, a working folder, a running program.
  const std::string open = Fixture::dataFolder(tmp + "/open-session");
  const std::string work = Fixture::dataFolder(tmp + "/compiling");
  Fixture::dataFile(tmp + "/tool-x86/share/data.bin");
  std::optional<HelperProcess> holder = holdOpen(open + "/data.bin");
  std::optional<HelperProcess> worker = workIn(work);
  std::optional<HelperProcess> runner = runCopyOfSleep(tmp + "/tool-x86/bin/sleep");
  ASSERT_TRUE(holder && worker && runner);
  // Pipes and sockets stay out as before.
  const std::string pipeHolder = Fixture::dataFolder(tmp + "/fifo-session");
  ASSERT_EQ(::mkfifo((pipeHolder + "/control").c_str(), 0600), 0);

  const ScanRecord record = scanTemporaryFiles();

  EXPECT_EQ(sortedPaths(record, CleanupCategory::temp),
            sorted({old, oldTree, listed, spool, download}));
  const CleanupCategoryGroup* group = record.handedGroup(CleanupCategory::temp);
  ASSERT_NE(group, nullptr);
  EXPECT_FALSE(group->isPartial);
}

TEST_F(JunkScannerTemporaryTests, AnotherUsersEntryIsNeverOffered) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "only root can give an entry to another user";
  }
  const std::string theirs = JunkScannerFixture::dataFolder(machine.system("/tmp/their-build"));
  for (const std::string& path : {theirs, theirs + "/data.bin"}) {
    ASSERT_EQ(
        ::lchown(path.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
        0);
  }
  const std::string ours = JunkScannerFixture::dataFolder(machine.system("/tmp/our-build"));

  EXPECT_EQ(sortedPaths(scanTemporaryFiles(), CleanupCategory::temp), std::vector{ours});
}

TEST_F(JunkScannerTemporaryTests, WhatCannotBeJudgedIsLeftOutAndTheCategoryIncomplete) {
  const std::string old = JunkScannerFixture::dataFolder(machine.system("/tmp/old"));
  JunkScanner::Environment environment = machine.environment();
  environment.probeSettings.procRoot = machine.root / "missing-proc";
  JunkScanner scanner(std::move(environment));
  const ScanRecord record = machine.scan(scanner, JunkScanProfile::cleanupFull,
                                         JunkScannerFixture::allBut({CleanupCategory::temp}));
  EXPECT_TRUE(sortedPaths(record, CleanupCategory::temp).empty()) << "no process table";
  ASSERT_NE(record.handedGroup(CleanupCategory::temp), nullptr);
  EXPECT_TRUE(record.handedGroup(CleanupCategory::temp)->isPartial);

  // A tree too large to be examined within the budget may hide a recent change.
  const std::string many = machine.root.makeFolder("many");
  for (int index = 0; index < 4; ++index) {
    machine.root.writeFile("many/f" + std::to_string(index), "x");
  }
  TemporaryEntryGuard guard({machine.root.path()}, {.procRoot = machine.root.makeFolder("proc"),
                                                    .user = ::geteuid(),
                                                    .now = machine.clock->now(),
                                                    .budget = DiskScanBudget(2, 64, 60)});
  EXPECT_EQ(guard.judge(many, many), TemporaryEntryGuard::Verdict::unknown);
  EXPECT_EQ(guard.judge(old, old), TemporaryEntryGuard::Verdict::offer);
}

}  // namespace
}  // namespace corvane
