/*
 * Decides whether one entry of a temporary folder may be offered for cleanup, running the checks
 * from cheap to costly: owner, recent changes, then what processes hold. The first check that
 * fails settles the verdict, and doubt gives unknown rather than offer. The process reading is
 * kept in the guard and shared by later calls.
 */
#include <sys/stat.h>

#include <CleanupKit/DiskUsage/DiskUsageScanner.hpp>
#include <CleanupKit/Guards/TemporaryEntryGuard.hpp>

namespace corvane {

std::vector<std::string> TemporaryEntryGuard::folders(const PlatformContext& context) {
  return {context.systemPath("/tmp"), context.systemPath("/private/var/tmp"),
          context.temporaryDirectory};
}

TemporaryEntryGuard::TemporaryEntryGuard(std::vector<std::string> folders, Settings settings)
    : folders_(std::move(folders)), settings_(std::move(settings)) {}

TemporaryEntryGuard::Verdict TemporaryEntryGuard::judge(const std::string& path,
                                                        std::string_view resolved) {
  struct stat status {};
  // lstat looks at a link itself, so the owner compared below is the link's and not its target's.
  if (::lstat(path.c_str(), &status) != 0) {
    return Verdict::unknown;
  }
  if (status.st_uid != settings_.user) {
    return Verdict::notOurs;
  }
  switch (DiskUsageScanner::changedSince(path, settings_.now - quietPeriod, settings_.budget,
                                         settings_.isCancelled)) {
    case DiskUsageScanner::ChangeFinding::changed:
      return Verdict::changedRecently;
    case DiskUsageScanner::ChangeFinding::unknown:
      return Verdict::unknown;
    case DiskUsageScanner::ChangeFinding::unchanged:
      break;
  }
  return holdingVerdict(resolved);
}

TemporaryEntryGuard::Verdict TemporaryEntryGuard::holdingVerdict(std::string_view resolved) {
  // The outer optional says whether a reading was tried, the inner whether it worked. A failed
  // reading is kept too, so later entries get unknown without another try.
  if (!holdings_) {
    holdings_.emplace(settings_.holdings ? settings_.holdings()
                                         : ProcessHoldings::read(settings_.procRoot, folders_));
  }
  if (!*holdings_) {
    return Verdict::unknown;
  }
  return (*holdings_)->holdsAnythingIn(resolved) ? Verdict::held : Verdict::offer;
}

}  // namespace corvane
