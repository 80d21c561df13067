// A moved item must come back with a freedesktop Trash client, here trash-cli run in a child
// process that sees only the fixture's home Trash (and the fixture's own volume).
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include <gtest/gtest.h>

#include <CleanupKit/Execution/UninstallFileBoundary.hpp>
#include <CleanupTestSupport/TrashClient.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/TemporaryVolume.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
using testing::hasTrashClient;
using testing::TemporaryDirectory;
using testing::TemporaryVolume;

constexpr std::string_view deletionZone = "CST-8";  // eight hours east of UTC, no daylight saving
const Clock::WallTime deletionTime{std::chrono::seconds(1'700'000'000)};  // 22:13:20 UTC

std::string runTrashClient(std::string_view command, const std::string& folder,
                           const PlatformContext& context, std::string_view input = {}) {
  return testing::runTrashClient(command, folder, context, deletionZone, input);
}

class UninstallFileBoundaryRestoreTests : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!hasTrashClient()) {
      GTEST_SKIP() << "trash-cli is not installed (scripts/setup.sh installs it)";
    }
    ::setenv("TZ", std::string(deletionZone).c_str(), 1);
    ::tzset();
    context_.clock = std::make_shared<ManualClock>(deletionTime);
  }

  // Moves `item` with the default Trash, checks that trash-list shows it with its original path
  // and deletion time, restores it with trash-restore and answers where it was in the Trash.
  std::string moveAndRestore(const std::string& item, const std::string& content) {
    const Boundary::Outcome<std::string> moved =
        Boundary::move(Boundary::snapshot(item).value(), std::nullopt, context_);
    EXPECT_TRUE(moved.hasValue()) << moved.error().description();
    if (!moved) {
      return {};
    }
    EXPECT_FALSE(FileSystem::exists(item));
    const std::string folder = item.substr(0, item.rfind('/'));
    const std::string listing = runTrashClient("trash-list", folder, context_);
    EXPECT_NE(listing.find("2023-11-15 06:13:20 " + item + "\n"), std::string::npos) << listing;

    const std::string restore = runTrashClient("trash-restore", folder, context_, "0\n");
    EXPECT_EQ(FileSystem::readFile(item).valueOr(std::string("<not restored>")), content)
        << restore;
    EXPECT_FALSE(FileSystem::exists(*moved));
    return *moved;
  }

  TemporaryDirectory root_;
  std::string home_ = root_.makeFolder("home/me", 0700);
  PlatformContext context_ = PlatformContext::forHome(home_);
};

TEST_F(UninstallFileBoundaryRestoreTests, AnItemInTheHomeTrashComesBackToItsOriginalPlace) {
  const std::string item = root_.writeFile("my docs/报告 #1 %41.txt", "home content");
  const std::string moved = moveAndRestore(item, "home content");
  EXPECT_EQ(moved, home_ + "/.local/share/Trash/files/报告 #1 %41.txt");
  EXPECT_FALSE(FileSystem::exists(home_ + "/.local/share/Trash/info/报告 #1 %41.txt.trashinfo"));
}

TEST_F(UninstallFileBoundaryRestoreTests, AnItemOnAnotherVolumeUsesThatVolumesTrash) {
  const TemporaryVolume volume;
  if (!volume.isMounted()) {
    GTEST_SKIP() << volume.reason();
  }
  const std::string item = volume.folder().writeFile("dir/x y.txt", "volume content");
  const std::string user = std::to_string(::getuid());
  const std::string info = volume / (".Trash-" + user + "/info/x y.txt.trashinfo");

  const Boundary::Outcome<std::string> trash =
      Boundary::defaultTrashPath(Boundary::snapshot(item).value(), context_);
  ASSERT_TRUE(trash.hasValue()) << trash.error().description();
  EXPECT_EQ(*trash, volume / (".Trash-" + user + "/files"));

  const Boundary::Outcome<std::string> moved =
      Boundary::move(Boundary::snapshot(item).value(), std::nullopt, context_);
  ASSERT_TRUE(moved.hasValue()) << moved.error().description();
  EXPECT_EQ(*moved, *trash + "/x y.txt");
  // Paths in a volume's Trash are relative to the volume's top folder.
  EXPECT_NE(FileSystem::readFile(info).valueOr(std::string()).find("\nPath=dir/x%20y.txt\n"),
            std::string::npos);

  const std::string folder = volume / "dir";
  const std::string listing = runTrashClient("trash-list", folder, context_);
  EXPECT_NE(listing.find("2023-11-15 06:13:20 " + item + "\n"), std::string::npos) << listing;
  const std::string restore = runTrashClient("trash-restore", folder, context_, "0\n");
  EXPECT_EQ(FileSystem::readFile(item).valueOr(std::string("<not restored>")), "volume content")
      << restore;
}

}  // namespace
}  // namespace corvane
