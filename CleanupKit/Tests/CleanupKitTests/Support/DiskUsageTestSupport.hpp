// Fixture helpers shared by the disk usage tests: real sizes and identities read back from the
// file system, so expectations hold on any file system the fixtures land on.
#pragma once

#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/DiskUsage/DiskScanBudget.hpp>
#include <CleanupKit/DiskUsage/DiskUsageSnapshot.hpp>
#include <CleanupKit/DiskUsage/FileIdentity.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane::testing {

// A budget no fixture tree comes near: entries, depth and seconds.
inline const DiskScanBudget generousBudget(100'000, 64, 60);

inline struct stat statusOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status;
}

// Allocated bytes of the entry itself (links not followed).
inline std::uint64_t allocatedOf(const std::string& path) {
  return static_cast<std::uint64_t>(statusOf(path).st_blocks) * 512;
}

inline FileIdentity identityOf(const std::string& path) {
  const struct stat status = statusOf(path);
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

inline void hardLink(const std::string& existing, const std::string& added) {
  ASSERT_EQ(::link(existing.c_str(), added.c_str()), 0) << added;
}

// Writes `size` bytes to a new file at `path` (its folder must exist), without the flush of the
// atomic fixture writer, for fixtures of many files.
inline void createFile(const std::string& path, std::size_t size = 0) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(descriptor, 0) << path;
  const std::string content(size, 'x');
  EXPECT_EQ(::write(descriptor, content.data(), content.size()),
            static_cast<ssize_t>(content.size()));
  ::close(descriptor);
}

// A tree the unprivileged user can walk except for "open/locked" (holding "secret"), which only
// root may read; "open" also holds "file". Needs root to build.
inline TemporaryDirectory treeWithLockedFolder() {
  TemporaryDirectory tree = TemporaryDirectory::forUnprivilegedUser();
  tree.makeFolder("open");
  tree.writeFile("open/file", "x");
  tree.writeFile("open/locked/secret", std::string(30'000, 'x'));
  ::chmod((tree / "open/locked").c_str(), 0700);
  return tree;
}

// The shape every returned scan snapshot keeps: a root node, keys equal to node paths, a node for
// every listed child, and no live-only issue.
inline void expectWellFormed(const DiskUsageSnapshot& snapshot) {
  ASSERT_NE(snapshot.root(), nullptr);
  for (const DiskUsageNode& node : snapshot.nodes) {
    EXPECT_EQ(snapshot.nodes.find(node.path), &node);
    EXPECT_FALSE(node.issues.contains(DiskScanIssue::inProgress)) << node.path;
    for (const std::string& child : node.children) {
      EXPECT_TRUE(snapshot.nodes.contains(child)) << node.path << " lists " << child;
    }
  }
}

inline const std::function<bool()> neverCancelled = [] { return false; };

// A cancellation poll that answers true from its `count`-th call on and runs `onCall` with the
// call number first, so tests can change the tree at an exact point of a walk.
inline std::function<bool()> cancelledFromPoll(int count,
                                               std::function<void(int)> onCall = nullptr) {
  auto calls = std::make_shared<std::atomic<int>>(0);
  return [calls, count, onCall = std::move(onCall)] {
    const int call = ++*calls;
    if (onCall) {
      onCall(call);
    }
    return count > 0 && call >= count;
  };
}

}  // namespace corvane::testing
