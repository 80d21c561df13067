// Builds disk usage snapshots in memory for the disk map's tests: each node added is listed in
// its parent's children, so a test names only paths, sizes and flags.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <PlatformKit/Path.hpp>

namespace corvane::testing {

// Fills a DiskUsageSnapshot through chained calls that each return the builder. The constructor
// sets the root path before adding the root, because add compares each path with it. folder, file
// and link all go through add, which writes the path's entry and then appends the path to its
// parent's children. Adding one path twice overwrites its fields but lists it twice in the parent.
class DiskMapSnapshotBuilder {
 public:
  explicit DiskMapSnapshotBuilder(std::string root, std::uint64_t bytes = 0) {
    snapshot_.rootPath = root;
    folder(root, bytes);
  }

  DiskMapSnapshotBuilder& folder(const std::string& path, std::uint64_t bytes,
                                 DiskScanIssueSet issues = {}, bool omitted = false) {
    return add(path, bytes, true, issues, omitted);
  }
  DiskMapSnapshotBuilder& file(const std::string& path, std::uint64_t bytes) {
    return add(path, bytes, false, {}, false);
  }
  DiskMapSnapshotBuilder& link(const std::string& path, std::uint64_t bytes) {
    add(path, bytes, false, {}, false);
    snapshot_.nodes[path].isSymbolicLink = true;
    return *this;
  }
  DiskMapSnapshotBuilder& add(const std::string& path, std::uint64_t bytes, bool directory,
                              DiskScanIssueSet issues, bool omitted) {
    DiskUsageNode& node = snapshot_.nodes[path];
    node.path = path;
    node.isDirectory = directory;
    node.allocatedBytes = bytes;
    node.issues = issues;
    node.hasOmittedSmallChildren = omitted;
    // The root has no parent to list it. For other paths a parent not yet added gets an entry
    // here, and its own add later keeps the children.
    if (path != snapshot_.rootPath) {
      snapshot_.nodes[Path::deletingLastComponent(path)].children.push_back(path);
    }
    return *this;
  }
  DiskUsageNode& node(const std::string& path) { return snapshot_.nodes.at(path); }

  [[nodiscard]] const DiskUsageSnapshot& snapshot() const { return snapshot_; }
  // Moves the snapshot out, so call it last.
  [[nodiscard]] DiskUsageSnapshot take() { return std::move(snapshot_); }

 private:
  DiskUsageSnapshot snapshot_;
};

}  // namespace corvane::testing
