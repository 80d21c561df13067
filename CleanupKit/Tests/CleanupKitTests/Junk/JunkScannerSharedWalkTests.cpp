// The large-file step of a junk scan takes the figures of folders the cache listing measured
// before it. Its report must be the one its own walk gives at the same moment: nested large
// files, links, excluded folders, and a folder changed between the two steps.
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Junk/LargeFileScanner.hpp>
#include <CleanupKit/PathRules/PathGate.hpp>

#include "DiskUsageTestSupport.hpp"
#include "JunkScannerFixture.hpp"

namespace corvane {
namespace {

using testing::JunkScannerFixture;

// Whether `path` now allocates exactly `bytes`; false when the file system cannot allocate
// without writing or allocates more than asked.
bool allocatedFile(const std::string& path, std::uint64_t bytes) {
  EXPECT_TRUE(FileSystem::createDirectories(Path::deletingLastComponent(path), 0755).hasValue());
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  EXPECT_GE(descriptor, 0) << path;
  const int error = ::posix_fallocate(descriptor, 0, static_cast<off_t>(bytes));
  ::close(descriptor);
  return error == 0 && testing::allocatedOf(path) == bytes;
}

// What two reports must share: every item's place, size and kind, and the partial flag.
std::vector<std::string> describe(const LargeFileScanResult& report) {
  std::vector<std::string> lines;
  for (const CleanableItem& item : report.items) {
    lines.push_back(item.path + " " + std::to_string(item.bytes) +
                    (item.isDirectory ? " folder" : " file") +
                    (item.sizeIsLowerBound ? " partial" : "") + " " + item.whatIsIt);
  }
  lines.push_back(report.isPartial ? "partial" : "complete");
  return lines;
}

class JunkScannerSharedWalkTests : public ::testing::Test {
 protected:
  JunkScannerFixture machine;
  std::string cache = machine.context.userFolders().cache;

  struct Reports {
    LargeFileScanResult fresh;
    LargeFileScanResult shared;
    std::size_t records = 0;
    bool folderTaken = false;
  };

  // Runs a full scan whose large-file step first applies `between`, then reports both with and
  // without the records of the earlier steps.
  Reports scanBothWays(const std::function<void()>& between = {}) {
    Reports reports;
    JunkScanner::Environment environment = machine.environment();
    environment.largeFiles = [&](const PlatformContext& context,
                                 const CancellationToken& cancellation,
                                 const MeasuredFolders& measured) {
      if (between) {
        between();
      }
      reports.records = measured.size();
      struct stat status {};
      reports.folderTaken = ::lstat(Path::appendingComponent(cache, "vm").c_str(), &status) == 0 &&
                            measured.find(status) != nullptr;
      reports.fresh = LargeFileScanner::scanReport(cancellation, context);
      reports.shared = LargeFileScanner::scanReport(cancellation, context, measured);
      return JunkScanner::Report{reports.shared.items, reports.shared.isPartial};
    };
    JunkScanner scanner(std::move(environment));
    (void)machine.scan(scanner);
    return reports;
  }
};

TEST_F(JunkScannerSharedWalkTests, TheLargeFileReportIsTheOneItsOwnWalkGives) {
  const std::uint64_t large = LargeFileScanner::minBytes;
  if (!allocatedFile(Path::appendingComponent(cache, "models/weights.bin"), large) ||
      !allocatedFile(Path::appendingComponent(cache, "vm/disks/disk.img"), large)) {
    GTEST_SKIP() << "the file system cannot allocate exactly without writing";
  }
  JunkScannerFixture::dataFile(Path::appendingComponent(cache, "models/readme.txt"));
  ASSERT_EQ(::symlink("weights.bin", Path::appendingComponent(cache, "models/latest").c_str()), 0);
  ASSERT_EQ(::symlink("vm/disks", Path::appendingComponent(cache, "disks").c_str()), 0);
  JunkScannerFixture::dataFolder(Path::appendingComponent(cache, "node_modules/pkg"));
  JunkScannerFixture::dataFolder(Path::appendingComponent(cache, "tool/state"));
  JunkScannerFixture::dataFolder(Path::appendingComponent(cache, ".git/objects"));

  const Reports unchanged = scanBothWays();
  EXPECT_GT(unchanged.records, 0U);
  EXPECT_TRUE(unchanged.folderTaken);
  EXPECT_EQ(describe(unchanged.shared), describe(unchanged.fresh));
  // The model file stands for its folder, the disk image is too deep to be offered alone.
  ASSERT_EQ(unchanged.shared.items.size(), 2U);
  EXPECT_EQ(unchanged.shared.items[0].path,
            PathGate::normalize(Path::appendingComponent(cache, "vm")));
  EXPECT_EQ(unchanged.shared.items[1].path,
            PathGate::normalize(Path::appendingComponent(cache, "models/weights.bin")));

  // Changed after the cache listing measured it: a large file added to one measured folder, the
  // large file of the other removed.
  const Reports changed = scanBothWays([&] {
    ASSERT_TRUE(allocatedFile(Path::appendingComponent(cache, "tool/dump.bin"), large));
    ASSERT_EQ(::unlink(Path::appendingComponent(cache, "models/weights.bin").c_str()), 0);
  });
  EXPECT_TRUE(changed.folderTaken);
  EXPECT_EQ(describe(changed.shared), describe(changed.fresh));
  ASSERT_EQ(changed.shared.items.size(), 2U);
  EXPECT_EQ(changed.shared.items[1].path,
            PathGate::normalize(Path::appendingComponent(cache, "tool/dump.bin")));
}

}  // namespace
}  // namespace corvane
