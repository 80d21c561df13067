// Removing a Trash item for good by descriptors: another mount below it is never entered, and a
// tree of any depth is walked with a bounded number of open folders up to the depth cap.
#include <fcntl.h>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <CleanupKit/Execution/TrashExecutorRemoval.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/TrashInfoFile.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/ForkedCheck.hpp>
#include <TestSupport/IsolatedMountChild.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "PathGateFixture.hpp"

namespace corvane {
namespace {

using testing::IsolatedMountChild;
using testing::present;
using testing::TemporaryDirectory;

constexpr std::string_view nestedName = "d";

// `levels` folders nested below `top`, made by descriptors since the path grows past PATH_MAX.
void makeNestedFolders(const std::string& top, std::size_t levels) {
  ASSERT_TRUE(FileSystem::createDirectories(top, 0755));
  UniqueFd current(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (std::size_t level = 0; level < levels; ++level) {
    ASSERT_EQ(::mkdirat(current.get(), nestedName.data(), 0755), 0) << level;
    current =
        UniqueFd(::openat(current.get(), nestedName.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(current) << level;
  }
  ASSERT_EQ(::mknodat(current.get(), "leaf", S_IFREG | 0644, 0), 0);
}

// Cuts a chain made by `makeNestedFolders` into pieces under `into`, each short enough for the
// path-based clean-up of the fixture.
void cutIntoShortChains(const std::string& top, const std::string& into) {
  constexpr int piece = 500;
  std::string current = top;
  for (int index = 0;; ++index) {
    UniqueFd folder(::open(current.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (int level = 0; level < piece && folder; ++level) {
      UniqueFd next(::openat(folder.get(), nestedName.data(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!next) {
        return;
      }
      folder = std::move(next);
    }
    current = into + "/piece" + std::to_string(index);
    ASSERT_EQ(::renameat(folder.get(), nestedName.data(), AT_FDCWD, current.c_str()), 0);
  }
}

// A Trash item removed in a child process that may hold only a few descriptors at once.
std::string removeWithFewDescriptors(const std::string& item) {
  const testing::ForkedCheckResult result = testing::runForkedCheck(
      [] {
        const rlimit few{64, 64};
        return ::setrlimit(RLIMIT_NOFILE, &few) == 0 ? std::string() : std::string("setrlimit");
      },
      [&]() -> std::string {
        const std::optional<ExecutionIdentitySnapshot> captured =
            ExecutionIdentitySnapshot::capture(item);
        if (!captured) {
          return "no capture";
        }
        const Status removed = TrashExecutorRemoval::removeForGood(*captured);
        return removed ? "" : removed.error().message;
      });
  return result.setUpFailed ? "set-up: " + result.report : result.report;
}

class TrashExecutorRemovalTests : public ::testing::Test {
 protected:
  TrashExecutorRemovalTests() {
    root.makeFolder("Trash/files");
    root.makeFolder("Trash/info");
  }

  std::string item(std::string_view name) const {
    return root / ("Trash/files/" + std::string(name));
  }
  std::string info(std::string_view name) const {
    return root / ("Trash/info/" + std::string(name) + std::string(TrashInfoFile::extension));
  }

  TemporaryDirectory root;
};

TEST_F(TrashExecutorRemovalTests, ADeepTreeGoesWithFewOpenFolders) {
  makeNestedFolders(item("deep"), 3000);
  root.writeFile("Trash/info/deep.trashinfo", "[Trash Info]\n");
  EXPECT_EQ(removeWithFewDescriptors(item("deep")), "");
  EXPECT_FALSE(present(item("deep")));
  EXPECT_FALSE(present(info("deep")));
}

TEST_F(TrashExecutorRemovalTests, ATreeDeeperThanTheCapIsRefusedAndKeepsItsInfoFile) {
  makeNestedFolders(item("abyss"), TrashExecutorRemoval::maximumDepth + 2);
  root.writeFile("Trash/info/abyss.trashinfo", "[Trash Info]\n");
  EXPECT_EQ(removeWithFewDescriptors(item("abyss")), TrashExecutorRemoval::tooDeepError);
  EXPECT_TRUE(present(item("abyss")));
  EXPECT_TRUE(present(info("abyss")));
  cutIntoShortChains(item("abyss"), root.path());
}

// The walk itself never enters a mount, even where no mount table was consulted before it.
TEST_F(TrashExecutorRemovalTests, AMountBelowTheItemIsNeverEntered) {
  const std::string source = root.writeFile("source/precious", "keep");
  const std::string mountPoint = root.makeFolder("Trash/files/project/sub/mounted");
  root.writeFile("Trash/info/project.trashinfo", "[Trash Info]\n");
  EXPECT_TRUE(IsolatedMountChild::run([&]() -> std::string {
    if (std::string failed = IsolatedMountChild::bind(root / "source", mountPoint);
        !failed.empty()) {
      return failed;
    }
    const std::optional<ExecutionIdentitySnapshot> captured =
        ExecutionIdentitySnapshot::capture(item("project"));
    if (!captured) {
      return "no capture";
    }
    const Status removed = TrashExecutorRemoval::removeForGood(*captured);
    if (removed || removed.error().code != EXDEV) {
      return "removal went on: " + (removed ? std::string("removed") : removed.error().message);
    }
    return present(info("project")) ? "" : "the info file went";
  }));
  EXPECT_EQ(FileSystem::readFile(source).valueOr(""), "keep");
}

}  // namespace
}  // namespace corvane
