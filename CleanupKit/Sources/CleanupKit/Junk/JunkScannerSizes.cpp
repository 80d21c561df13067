// The junk scanner's size sums: each item's allocated bytes within the item budget, a folder that
// this scan measured completely taken from its record, and the sums of a step's targets measured
// by two threads side by side.
#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

#include <sys/stat.h>

#include <CleanupKit/Junk/Detail/ElapsedTimeSum.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>

namespace corvane {
namespace {

const DiskScanBudget itemSizeBudget(50'000, 64, 2.0);

}  // namespace

DiskUsageScanner::CountedAllocatedSum JunkScanner::sizeOf(const std::string& path,
                                                          MeasuredFolders& records) const {
  struct stat status {};
  const bool isFolder = ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  DiskUsageScanner::CountedAllocatedSum size;
  // A folder listed and also named as a fixed place is not walked twice.
  if (const MeasuredFolder* measured = isFolder ? measuredFolders_.find(status) : nullptr;
      measured != nullptr && measured->entries < itemSizeBudget.maxEntries() &&
      measured->deepestFolderLevel <= itemSizeBudget.maxDepth()) {
    size = {measured->allocatedBytes, true, measured->entries};
  } else {
    size = DiskUsageScanner::sumAllocatedBytesRecording(path, itemSizeBudget, cancellationPoll(),
                                                        records);
  }
  // Here every folder has blocks of its own even when empty; the sizes and minimums of junk are
  // about what a folder holds, so the measured folder's own blocks are left out.
  if (isFolder) {
    const std::uint64_t ownBytes = static_cast<std::uint64_t>(status.st_blocks) * 512U;
    size.allocatedBytes -= std::min(size.allocatedBytes, ownBytes);
  }
  return size;
}

DiskUsageScanner::CountedAllocatedSum JunkScanner::measure(const std::string& path) {
  const Detail::ElapsedTimeSum measuring(itemTimes_.measuring);
  MeasuredFolders records(measuredFolders_.notableBytes());
  const DiskUsageScanner::CountedAllocatedSum size = sizeOf(path, records);
  measuredFolders_.merge(std::move(records));
  if (!size.isComplete) {
    stepIsPartial_ = true;
  }
  return size;
}

std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> JunkScanner::measureAll(
    const std::vector<JudgedTarget>& judged, bool withinStepTime) {
  const Detail::ElapsedTimeSum building(itemTimes_.building);
  const Detail::ElapsedTimeSum measuring(itemTimes_.measuring);
  std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> sizes(judged.size());
  // Each thread takes the next target in order; an item is a few files as often as a whole
  // cache, so a fixed split would leave one side idle.
  std::atomic<std::size_t> next{0};
  // The listing has already checked the time before each target; a thread stops taking more
  // once the time is up after one of its own, as the listing would after one more measure.
  const auto work = [&](MeasuredFolders& records) {
    bool first = true;
    for (std::size_t index = next++; index < judged.size(); index = next++) {
      if (withinStepTime &&
          (isCancelled() || (!first && clockNow() - stepStarted_ >= stepTimeLimit))) {
        next = judged.size();
        return;
      }
      first = false;
      sizes[index] = sizeOf(judged[index].target.path, records);
    }
  };
  MeasuredFolders helperRecords(measuredFolders_.notableBytes());
  std::thread helper;
  if (judged.size() >= 2) {
    try {
      helper = std::thread(work, std::ref(helperRecords));
    } catch (const std::system_error&) {
      // Without a second thread the scan's own measures everything.
    }
  }
  MeasuredFolders ownRecords(measuredFolders_.notableBytes());
  work(ownRecords);
  if (helper.joinable()) {
    helper.join();
  }
  measuredFolders_.merge(std::move(ownRecords));
  measuredFolders_.merge(std::move(helperRecords));
  return sizes;
}

}  // namespace corvane
