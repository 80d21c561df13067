/*
 * Exercises the reader that lists an open folder in kernel batches and falls back to a directory
 * stream when batches are unsupported. Most tests build a temporary tree, open it once and pass
 * the descriptor through `readAll`, then check both the entries and the issue set. Replacing the
 * batch function injects errors, a vanished file or a broken record at a chosen call, and
 * replacing the cancellation check stops a listing part-way. The descriptor's offset is shared
 * state: reading moves it, so consecutive reads of one folder depend on where the last one ended.
 */
#include <algorithm>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include <CleanupKit/Detail/DiskScanSupport.hpp>
#include <CleanupKit/DiskUsage/Detail/DirectoryEntryReader.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiskUsageTestSupport.hpp"

namespace corvane {
namespace {

using Detail::DirectoryEntryReader;
using Detail::ParsedEntry;
using testing::TemporaryDirectory;

// Listing order is not fixed, so tests look entries up by name. A name that appears twice fails
// the test here instead of being silently merged, which the fallback test relies on.
std::map<std::string, ParsedEntry> byName(const std::vector<ParsedEntry>& entries) {
  std::map<std::string, ParsedEntry> named;
  for (const ParsedEntry& entry : entries) {
    EXPECT_TRUE(named.emplace(entry.name, entry).second) << "listed twice: " << entry.name;
  }
  return named;
}

struct OpenFolder {
  UniqueFd descriptor;
  explicit OpenFolder(const std::string& path)
      : descriptor(::open(path.c_str(), Detail::directoryOpenFlags)) {
    // GoogleTest's fatal assertions cannot be used in a constructor, so a failed open is recorded
    // and the test carries on.
    EXPECT_TRUE(descriptor) << path;
  }
};

// The buffer is gone once this returns, so entries must not point into it. A small `bufferSize`
// forces a listing into several batches.
std::vector<ParsedEntry> readAll(const DirectoryEntryReader& reader, int descriptor,
                                 DiskScanIssueSet& issues, std::size_t bufferSize = 65'536) {
  std::vector<std::byte> buffer(bufferSize);
  return reader.readDirectoryEntries(descriptor, buffer, issues);
}

TEST(DirectoryEntryReaderTests, EmptyFolderGivesNothing) {
  const TemporaryDirectory tree;
  const OpenFolder folder(tree.path());
  DiskScanIssueSet issues;
  const DirectoryEntryReader reader(testing::neverCancelled);
  EXPECT_TRUE(readAll(reader, folder.descriptor.get(), issues).empty());
  EXPECT_TRUE(reader.readDirectoryEntriesFallback(folder.descriptor.get(), issues).empty());
  EXPECT_TRUE(issues.empty());
}

TEST(DirectoryEntryReaderTests, ReadsTheAttributesOfEveryKindOfEntry) {
  const TemporaryDirectory tree;
  const std::string file = tree.writeFile("file", std::string(5'000, 'x'));
  testing::hardLink(file, tree / "second-link");
  tree.makeFolder("folder");
  tree.makeLink("link", "file");
  const OpenFolder folder(tree.path());
  DiskScanIssueSet issues;
  const DirectoryEntryReader reader(testing::neverCancelled);
  const auto entries = byName(readAll(reader, folder.descriptor.get(), issues));
  EXPECT_TRUE(issues.empty());
  ASSERT_EQ(entries.size(), 4u);

  const struct stat fileStatus = testing::statusOf(file);
  const ParsedEntry& plain = entries.at("file");
  EXPECT_EQ(plain.error, 0u);
  // Regular files have no type of their own here; they are reported as `otherType`.
  EXPECT_EQ(plain.objType, ParsedEntry::otherType);
  EXPECT_EQ(plain.dev, static_cast<std::uint64_t>(fileStatus.st_dev));
  EXPECT_EQ(plain.fileID, static_cast<std::uint64_t>(fileStatus.st_ino));
  // "second-link" is a second name for the same inode.
  EXPECT_EQ(plain.linkCount, 2u);
  EXPECT_EQ(plain.totalSize, 5'000);
  // `st_blocks` counts units of 512 bytes, whatever block size the file system uses.
  EXPECT_EQ(plain.allocSize, fileStatus.st_blocks * 512);
  EXPECT_EQ(plain.flags, 0u);

  const ParsedEntry& directory = entries.at("folder");
  EXPECT_EQ(directory.objType, ParsedEntry::directoryType);
  EXPECT_EQ(directory.fileID,
            static_cast<std::uint64_t>(testing::statusOf(tree / "folder").st_ino));
  EXPECT_EQ(directory.mountStatus, 0u);
  // Folders are expected to carry one link and zero sizes rather than the figures `stat` gives for
  // them.
  EXPECT_EQ(directory.linkCount, 1u);
  EXPECT_EQ(directory.totalSize, 0);
  EXPECT_EQ(directory.allocSize, 0);

  const ParsedEntry& link = entries.at("link");
  EXPECT_EQ(link.objType, ParsedEntry::symbolicLinkType);
  EXPECT_EQ(link.totalSize, 4);  // the link's own text, not the file

  // The directory-stream reader sees the same files, links and identities.
  const auto fallback =
      byName(reader.readDirectoryEntriesFallback(folder.descriptor.get(), issues));
  EXPECT_TRUE(issues.empty());
  // The batch read above left the offset at the end and nothing here resets it, so the fallback
  // has to rewind by itself to find all four.
  ASSERT_EQ(fallback.size(), 4u);
  for (const char* name : {"file", "second-link", "link"}) {
    EXPECT_EQ(fallback.at(name), entries.at(name)) << name;
  }
  // Folders are compared by type and inode only, so the two readers may differ in their other
  // fields.
  EXPECT_EQ(fallback.at("folder").objType, ParsedEntry::directoryType);
  EXPECT_EQ(fallback.at("folder").fileID, directory.fileID);
}

TEST(DirectoryEntryReaderTests, UnsupportedBatchesFallBackAndLeaveTheDescriptorUsable) {
  const TemporaryDirectory tree;
  for (const char* name : {"a", "b", "c"}) {
    tree.writeFile(name, "x");
  }
  const OpenFolder folder(tree.path());
  for (const int error : {ENOTSUP, EINVAL}) {
    // The fallback shares the descriptor's offset, which the previous round left at the end.
    ASSERT_EQ(::lseek(folder.descriptor.get(), 0, SEEK_SET), 0);
    int calls = 0;
    const DirectoryEntryReader reader(
        testing::neverCancelled, [&](int descriptor, std::byte* buffer, std::size_t size) {
          // One real batch first, so the fallback must rewind.
          if (++calls == 1) {
            // This batch has room for all three names, so the error arrives when they have already
            // been read.
            return DirectoryEntryReader::readKernelBatch(descriptor, buffer, size);
          }
          errno = error;
          // Both return statements need the same type for the lambda's return type to be deduced.
          return ssize_t{-1};
        });
    DiskScanIssueSet issues;
    const auto entries = byName(readAll(reader, folder.descriptor.get(), issues));
    EXPECT_TRUE(issues.empty()) << error;
    // The fallback lists the folder from the start, so entries from the first batch must be
    // dropped; otherwise `byName` would report each name twice.
    EXPECT_EQ(entries.size(), 3u) << error;
    struct stat status {};
    // Closing a directory stream also closes the descriptor it was opened on, so the fallback must
    // not hand over the caller's own.
    EXPECT_EQ(::fstat(folder.descriptor.get(), &status), 0);
  }
}

TEST(DirectoryEntryReaderTests, OtherBatchErrorsMarkTheListingUnreadable) {
  const TemporaryDirectory tree;
  tree.writeFile("a", "x");
  const OpenFolder folder(tree.path());
  const DirectoryEntryReader reader(testing::neverCancelled, [](int, std::byte*, std::size_t) {
    errno = EIO;
    return ssize_t{-1};
  });
  DiskScanIssueSet issues;
  // A fallback would have found "a", so the empty result shows that `EIO` does not trigger one.
  EXPECT_TRUE(readAll(reader, folder.descriptor.get(), issues).empty());
  EXPECT_EQ(issues, DiskScanIssueSet{DiskScanIssue::unreadable});
}

TEST(DirectoryEntryReaderTests, AnEntryThatVanishesCarriesOnlyItsNameAndError) {
  const TemporaryDirectory tree;
  tree.writeFile("stays", "x");
  const std::string gone = tree.writeFile("gone", "x");
  const OpenFolder folder(tree.path());
  const DirectoryEntryReader reader(
      testing::neverCancelled, [&](int descriptor, std::byte* buffer, std::size_t size) {
        // The batch has to be read before the unlink: the name is then in the buffer, and the
        // later attribute lookup finds the file missing.
        const ssize_t filled = DirectoryEntryReader::readKernelBatch(descriptor, buffer, size);
        ::unlink(gone.c_str());
        return filled;
      });
  DiskScanIssueSet issues;
  const auto entries = byName(readAll(reader, folder.descriptor.get(), issues));
  EXPECT_TRUE(issues.empty());
  // Comparing the whole entry also checks that the other fields keep their defaults. Vanishing is
  // normal during a scan, so no issue is raised.
  EXPECT_EQ(entries.at("gone"), (ParsedEntry{.name = "gone", .error = ENOENT}));
  EXPECT_EQ(entries.at("stays").error, 0u);
}

TEST(DirectoryEntryReaderTests, MalformedRecordEndsOnlyItsBatch) {
  const TemporaryDirectory tree;
  for (const char* name : {"a", "b"}) {
    tree.writeFile(name, "x");
  }
  const OpenFolder folder(tree.path());
  int calls = 0;
  const DirectoryEntryReader reader(
      testing::neverCancelled, [&](int descriptor, std::byte* buffer, std::size_t size) {
        if (++calls > 1) {
          // The made-up batch never moved the descriptor, so the first real one starts at the
          // beginning and still yields both files.
          return DirectoryEntryReader::readKernelBatch(descriptor, buffer, size);
        }
        // A record whose length is shorter than its own header.
        std::memset(buffer, 0, 32);
        const std::uint16_t length = 8;
        // In a Linux directory record the 16-bit length follows two 8-byte fields, hence offset
        // 16.
        std::memcpy(buffer + 16, &length, sizeof length);
        // A positive count claims data was read; zero would mean the end of the folder.
        return ssize_t{32};
      });
  DiskScanIssueSet issues;
  const auto entries = byName(readAll(reader, folder.descriptor.get(), issues));
  EXPECT_TRUE(issues.empty());
  EXPECT_EQ(entries.size(), 2u);
}

TEST(DirectoryEntryReaderTests, CancellationBetweenBatchesKeepsTheFirstBatch) {
  const TemporaryDirectory tree;
  for (int index = 0; index < 60; ++index) {
    testing::createFile(tree / "entry-with-a-long-name-" + std::to_string(index));
  }
  const OpenFolder folder(tree.path());
  // Polled before the first batch and after each one.
  const DirectoryEntryReader reader(testing::cancelledFromPoll(2));
  DiskScanIssueSet issues;
  // A Linux record for these names takes 48 bytes (19 of header, 24 or 25 of name, a terminator,
  // rounded up to 8), so 512 bytes hold about ten of the 60 entries and the listing needs several
  // batches.
  const std::vector<ParsedEntry> entries = readAll(reader, folder.descriptor.get(), issues, 512);
  EXPECT_EQ(issues, DiskScanIssueSet{DiskScanIssue::cancelled});
  EXPECT_FALSE(entries.empty());
  EXPECT_LT(entries.size(), 60u);

  // Cancelled at the very first poll, so not even one batch is kept.
  DiskScanIssueSet early;
  EXPECT_TRUE(
      readAll(DirectoryEntryReader([] { return true; }), folder.descriptor.get(), early).empty());
  EXPECT_EQ(early, DiskScanIssueSet{DiskScanIssue::cancelled});

  DiskScanIssueSet fallbackIssues;
  const auto fallback = DirectoryEntryReader(testing::cancelledFromPoll(4))
                            .readDirectoryEntriesFallback(folder.descriptor.get(), fallbackIssues);
  EXPECT_EQ(fallbackIssues, DiskScanIssueSet{DiskScanIssue::cancelled});
  // Only three polls pass before the cancelling one, which caps the entries at three.
  EXPECT_LE(fallback.size(), 3u);
}

TEST(DirectoryEntryReaderTests, MountPointsAreFlagged) {
  const TemporaryDirectory tree;
  tree.makeFolder("volume");
  tree.makeFolder("source");
  tree.makeFolder("bound");
  tree.makeFolder("plain");
  // Mounting happens in a separate child, and the checks inside it return a description of the
  // first failure instead of using test macros.
  EXPECT_TRUE(testing::IsolatedMountChild::run([&]() -> std::string {
    for (const std::string& failure :
         {testing::IsolatedMountChild::mountTemporaryFileSystem(tree / "volume"),
          testing::IsolatedMountChild::bind(tree / "source", tree / "bound")}) {
      if (!failure.empty()) {
        return failure;
      }
    }
    const OpenFolder folder(tree.path());
    DiskScanIssueSet issues;
    const auto entries = byName(
        readAll(DirectoryEntryReader(testing::neverCancelled), folder.descriptor.get(), issues));
    const std::uint64_t device = testing::statusOf(tree.path()).st_dev;
    if (entries.at("volume").mountStatus == 0 || entries.at("volume").dev == device) {
      return "the mounted file system is not flagged";
    }
    // A bind mount keeps the device number of its source, so comparing devices would miss it; only
    // `mountStatus` tells it from a plain folder.
    if (entries.at("bound").mountStatus == 0 || entries.at("bound").dev != device) {
      return "the bind mount is not flagged or not on the same device";
    }
    if (entries.at("plain").mountStatus != 0) {
      return "a plain folder is flagged";
    }
    return {};
  }));
}

}  // namespace
}  // namespace corvane
