// The junk scanner's size sums: each item's allocated bytes within the item budget, a folder that
// this scan measured completely taken from its record, and the sums of a step's targets measured
// beside its judging.
#include <algorithm>

#include <sys/stat.h>

#include <CleanupKit/Junk/Detail/ElapsedTimeSum.hpp>
#include <CleanupKit/Junk/Detail/SizePipeline.hpp>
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

Detail::SizePipeline JunkScanner::sizePipeline(std::size_t capacity, bool withinStepTime) {
  // A listing has checked the time before judging each target; a thread stops taking more once
  // the time is up after one of its own, as the listing would after one more measure.
  return Detail::SizePipeline(
      capacity, measuredFolders_.notableBytes(),
      [this](const std::string& path, MeasuredFolders& records) { return sizeOf(path, records); },
      [this, withinStepTime](bool isFirst) {
        return !withinStepTime ||
               (!isCancelled() && (isFirst || clockNow() - stepStarted_ < stepTimeLimit));
      });
}

std::vector<std::optional<DiskUsageScanner::CountedAllocatedSum>> JunkScanner::finishSizes(
    Detail::SizePipeline& sizes) {
  const Detail::ElapsedTimeSum building(itemTimes_.building);
  const Detail::ElapsedTimeSum measuring(itemTimes_.measuring);
  return sizes.finish(measuredFolders_);
}

}  // namespace corvane
