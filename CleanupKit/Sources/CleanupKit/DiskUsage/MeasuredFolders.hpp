// The folders whose sizes one scan has already summed completely, so that a later walk of the
// same scan can take a folder's figures instead of listing it again. The junk scan keeps one
// while it runs: its item steps record what they measure, and the large-file step, which walks
// most of the same folders afterwards, reads it.
//
// A record stands only for the very folder it was made from, unchanged since: the same device and
// inode and the same modification and change times, so the same entries directly inside. What a
// record cannot see is a file deeper down or directly inside that was rewritten in between; its
// earlier size is what the later walk then counts, as if that walk had passed the folder at the
// moment of the first one. Only a scan holds records, and nothing is moved on the strength of
// them: what is offered is checked against the disk again before it is moved.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include <CleanupKit/DiskUsage/FileIdentity.hpp>

namespace corvane {

// One folder whose walk completed: nothing was unreadable, on another volume or left out for a
// budget, and no file below it has a second hard link (such a file counts once per walk, so its
// bytes depend on where a walk meets it first).
struct MeasuredFolder {
  struct File {
    std::string name;
    std::uint64_t allocatedBytes = 0;
    std::uint64_t logicalBytes = 0;
    bool isSymbolicLink = false;

    friend bool operator==(const File&, const File&) = default;
  };

  FileIdentity identity;
  struct timespec modified {};
  struct timespec changed {};
  // Allocated bytes of everything at and below the folder, every folder's own blocks included.
  std::uint64_t allocatedBytes = 0;
  // Content lengths of everything below the folder but folders.
  std::uint64_t logicalBytes = 0;
  // Directory entries read below the folder ("." and ".." not counted).
  std::int64_t entries = 0;
  // How many levels below the folder the deepest folder lies (0 when it holds none).
  std::int64_t deepestFolderLevel = 0;
  // The entries directly inside that are not folders and allocate at least the record's notable
  // size, in listing order; smaller ones are only in the totals.
  std::vector<File> notableFiles;
};

class MeasuredFolders {
 public:
  // Records keep the direct files of at least `notableBytes` allocated bytes by name.
  explicit MeasuredFolders(std::uint64_t notableBytes) : notableBytes_(notableBytes) {}

  [[nodiscard]] std::uint64_t notableBytes() const { return notableBytes_; }

  // Keeps `folder`, replacing an earlier record of the same folder.
  void record(MeasuredFolder folder);

  // The record of the folder that `status` (from lstat) describes, when the folder is still as
  // recorded; null otherwise. Valid until the next `record` or `clear`.
  [[nodiscard]] const MeasuredFolder* find(const struct stat& status) const;

  // Keeps every record of `other`, replacing earlier ones of the same folders.
  void merge(MeasuredFolders&& other);

  void clear() { folders_.clear(); }
  [[nodiscard]] std::size_t size() const { return folders_.size(); }

 private:
  std::uint64_t notableBytes_;
  std::unordered_map<FileIdentity, MeasuredFolder> folders_;
};

}  // namespace corvane
