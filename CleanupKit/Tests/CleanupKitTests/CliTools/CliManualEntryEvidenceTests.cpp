/*
 * Pins down what evidence about a file or link records at capture and when it stops matching the
 * disk. Each test builds real entries in a temporary directory, calls capture on a path and then
 * reads the fields or asks stillMatches. Refused input gives an empty optional, while a later
 * change to a captured entry turns stillMatches false. Evidence must therefore be taken before the
 * change under test, because the object keeps the old state while the disk moves on.
 */
#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/CliTools/CliManualEntryEvidence.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(CliManualEntryEvidenceTests, CapturesAFileAndALinkAsTheyAre) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("home/.local/bin/tool", "#!/bin/sh\n", 0755);
  const std::string link = root.makeLink("home/bin/tool", file);

  const std::optional<CliManualEntryEvidence> fileEvidence = CliManualEntryEvidence::capture(file);
  ASSERT_TRUE(fileEvidence.has_value());
  EXPECT_EQ(fileEvidence->source.path, file);
  EXPECT_EQ(fileEvidence->source.item.kind, S_IFREG);
  EXPECT_EQ(fileEvidence->source.item.owner, ::getuid());
  EXPECT_EQ(fileEvidence->resolvedPath, file);
  // The script text is nine visible characters and a newline, so 10 bytes.
  EXPECT_EQ(fileEvidence->size, 10);
  EXPECT_EQ(fileEvidence->permissions, 0755);
  EXPECT_TRUE(fileEvidence->stillMatches());

  // For a link, kind and size describe the link while resolvedPath names its target. A symlink's
  // size is the length of its stored destination, here the text of the file path, so the expected
  // number follows from that path and not from the script's 10 bytes.
  const std::optional<CliManualEntryEvidence> linkEvidence = CliManualEntryEvidence::capture(link);
  ASSERT_TRUE(linkEvidence.has_value());
  EXPECT_EQ(linkEvidence->source.item.kind, S_IFLNK);
  EXPECT_EQ(linkEvidence->resolvedPath, file);
  EXPECT_EQ(linkEvidence->size, static_cast<std::int64_t>(file.size()));  // the link itself
  EXPECT_TRUE(linkEvidence->stillMatches());
}

TEST(CliManualEntryEvidenceTests, OnlyTheUsersOwnFilesAndLinksAreCaptured) {
  const TemporaryDirectory root;
  // A folder, a missing name, a relative path and a pipe each come back empty, so a caller has to
  // test the optional before using it.
  EXPECT_FALSE(CliManualEntryEvidence::capture(root.makeFolder("folder")).has_value());
  EXPECT_FALSE(CliManualEntryEvidence::capture(root / "missing").has_value());
  EXPECT_FALSE(CliManualEntryEvidence::capture("relative/tool").has_value());
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);
  EXPECT_FALSE(CliManualEntryEvidence::capture(root / "pipe").has_value());

  const std::string foreign = root.writeFile("foreign", "x", 0755);
  ASSERT_EQ(
      ::lchown(foreign.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
      0);
  // A process that already runs as the unprivileged user still owns the file after lchown, so
  // refusal can be expected only for a different user.
  if (::getuid() != testing::UnprivilegedChild::uid) {
    EXPECT_FALSE(CliManualEntryEvidence::capture(foreign).has_value());
  }
}

TEST(CliManualEntryEvidenceTests, AnyChangeOfTheEntryMakesTheEvidenceStale) {
  struct Case {
    std::string change;
    std::function<void(const TemporaryDirectory&, const std::string& file, const std::string& link)>
        apply;
    // True captures the link instead of the file, so that the change hits the entry the evidence
    // describes.
    bool viaLink;
  };
  const std::vector<Case> cases = {
      {"touched",
       [](auto&, const std::string& file, auto&) {
         // UTIME_OMIT keeps the access time, so of the two times only the modification time is
         // set; content, size and mode stay equal.
         const timespec times[2] = {{0, UTIME_OMIT}, {1'700'000'000, 123}};
         ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
       },
       false},
      {"mode changed",
       [](auto&, const std::string& file, auto&) { ASSERT_EQ(::chmod(file.c_str(), 0700), 0); },
       false},
      {"grown",
       [](auto&, const std::string& file, auto&) { ASSERT_EQ(::truncate(file.c_str(), 100), 0); },
       false},
      {"replaced",
       [](const TemporaryDirectory& root, auto&, auto&) {
         root.writeFile("home/.local/bin/tool", "#!/bin/sh\n", 0755);  // a new inode
       },
       false},
      {"removed",
       [](auto&, const std::string& file, auto&) { ASSERT_EQ(::unlink(file.c_str()), 0); }, false},
      {"link re-pointed",
       [](const TemporaryDirectory& root, auto&, const std::string& link) {
         const std::string other = root.writeFile("home/.local/bin/other", "#!/bin/sh\n", 0755);
         ASSERT_EQ(::unlink(link.c_str()), 0);
         ASSERT_EQ(::symlink(other.c_str(), link.c_str()), 0);
       },
       true},
  };
  for (const Case& testCase : cases) {
    const TemporaryDirectory root;
    const std::string file = root.writeFile("home/.local/bin/tool", "#!/bin/sh\n", 0755);
    const std::string link = root.makeLink("home/bin/tool", file);
    const std::optional<CliManualEntryEvidence> evidence =
        CliManualEntryEvidence::capture(testCase.viaLink ? link : file);
    ASSERT_TRUE(evidence.has_value()) << testCase.change;
    testCase.apply(root, file, link);
    EXPECT_FALSE(evidence->stillMatches()) << testCase.change;
  }
}

TEST(CliManualEntryEvidenceTests, AFolderReplacedByALinkIsNoLongerTheSameEntry) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("home/.local/bin/tool", "x", 0755);
  // A rename of the folder keeps the file's inode, size, mode and modification time, so comparing
  // that metadata alone would still match; the changed route to the file has to count.
  const std::optional<CliManualEntryEvidence> evidence = CliManualEntryEvidence::capture(file);
  ASSERT_TRUE(evidence.has_value());
  // The folder moves away and a link to it takes its place: the same file, reached another way.
  ASSERT_EQ(::rename((root / "home/.local/bin").c_str(), (root / "home/.local/moved").c_str()), 0);
  ASSERT_EQ(::symlink((root / "home/.local/moved").c_str(), (root / "home/.local/bin").c_str()), 0);
  EXPECT_FALSE(evidence->stillMatches());
}

}  // namespace
}  // namespace corvane
