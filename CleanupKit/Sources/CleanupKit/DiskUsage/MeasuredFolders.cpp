/*
 * Keeps one record per folder under its device and inode, and hands it out only while both
 * timestamps still equal those of the status passed in.
 */
#include <CleanupKit/DiskUsage/MeasuredFolders.hpp>

namespace corvane {
namespace {

bool sameTime(const struct timespec& left, const struct timespec& right) {
  return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

}  // namespace

void MeasuredFolders::record(MeasuredFolder folder) {
  // Copied first, because the move in the next line could otherwise empty the folder before its
  // key is read.
  const FileIdentity identity = folder.identity;
  folders_.insert_or_assign(identity, std::move(folder));
}

void MeasuredFolders::merge(MeasuredFolders&& other) {
  for (auto& [identity, folder] : other.folders_) {
    folders_.insert_or_assign(identity, std::move(folder));
  }
  other.folders_.clear();
}

const MeasuredFolder* MeasuredFolders::find(const struct stat& status) const {
  if (!S_ISDIR(status.st_mode)) {
    return nullptr;
  }
  const auto found = folders_.find(
      {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)});
  // The change time also catches a folder whose modification time was set back.
  if (found == folders_.end() || !sameTime(found->second.modified, status.st_mtim) ||
      !sameTime(found->second.changed, status.st_ctim)) {
    return nullptr;
  }
  return &found->second;
}

}  // namespace corvane
