/*
 * Checks the text dump of a cleanup scan, first as the string that render builds and then as the
 * file that save writes. The render tests compare nearly the whole text, so wording, order and
 * spacing are all part of what they fix. The file tests point a platform context at a temporary
 * folder and give it a manual clock, which makes the time in the saved header predictable. They
 * compare the saved file with render called for the same arguments and time. Changes to the
 * context come before the store is built from it.
 */
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Junk/CleanupScanStore.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// 2025-03-01 08:05:09 UTC.
const Clock::WallTime scanDate = Clock::WallTime(1'740'816'309s);

const std::string notes =
    "--- notes ---\n"
    "largeAppData: inventory only, never default-selected (not junk)\n"
    "trash default unselected; emptying trash = permanent delete\n"
    "AI only narrates / suggests; never deletes\n"
    "Hermes CLI uninstallable with strong confirm; Corvane hard-locked only\n";

CleanableItem item(std::string name, std::uint64_t bytes, bool selected = false) {
  CleanableItem made;
  made.id = name;
  made.name = name;
  made.path = "/x/" + name;
  made.bytes = bytes;
  made.isSelected = selected;
  made.risk = CleanupRisk::rebuild;
  return made;
}

// Names are numbered from 1, so the text shows exactly where a list was cut off. At 10 bytes each,
// thirteen logs add up to 130.
CleanupCategoryGroup logsWith(int count) {
  CleanupCategoryGroup group{CleanupCategory::userLogs, {}, false};
  for (int index = 1; index <= count; ++index) {
    group.items.push_back(item("log" + std::to_string(index), 10));
  }
  return group;
}

TEST(CleanupScanStoreTests, AnEmptyScanWritesTheHeaderAndNotes) {
  // Without a narrative its section is left out altogether, whereas the categories heading is
  // written even when there are no groups to list.
  EXPECT_EQ(CleanupScanStore::render({}, 0, 0, std::nullopt, false, std::string(), scanDate),
            "Corvane cleanup scan dump\n"
            "scannedAt: 2025-03-01 08:05:09 +0000\n"
            "usedAI: false\n"
            "groups: 0\n"
            "totalBytes: 0\n"
            "partial: false\n"
            "defaultSelectedBytes: 0\n"
            "defaultSelectedCount: 0\n"
            "--- categories ---\n" +
                notes);
}

TEST(CleanupScanStoreTests, ASmallPreviewListsTwelveItemsAndCountsTheRest) {
  CleanupCategoryGroup caches{CleanupCategory::userCache, {item("Cache.db", 2048, true)}, true};
  caches.items.front().sizeIsLowerBound = true;
  // The total covers both groups: 2048 + 13 * 10 = 2178. One partial group is enough to mark the
  // whole scan partial. The logs line counts all 13 items and 130 bytes although twelve are
  // listed, and the last line accounts for the remaining one.
  EXPECT_EQ(CleanupScanStore::render({caches, logsWith(13)}, 2048, 1,
                                     std::string("Looks fine.\nClean the caches."), true,
                                     std::string("timeout"), scanDate),
            "Corvane cleanup scan dump\n"
            "scannedAt: 2025-03-01 08:05:09 +0000\n"
            "usedAI: true\n"
            "groups: 2\n"
            "totalBytes: 2178\n"
            "partial: true\n"
            "defaultSelectedBytes: 2048\n"
            "defaultSelectedCount: 1\n"
            "aiError: timeout\n"
            "--- aiNarrative ---\n"
            "Looks fine.\nClean the caches.\n"
            "--- categories ---\n"
            "[userCache] 应用缓存 items=1 total=2048 selected=2048 defaultOn=false\n"
            "  - [x] Cache.db 2048 risk=rebuild sizeLowerBound=true path=/x/Cache.db\n"
            "[userLogs] 用户日志 items=13 total=130 selected=0 defaultOn=false\n"
            "  - [ ] log1 10 risk=rebuild sizeLowerBound=false path=/x/log1\n"
            "  - [ ] log2 10 risk=rebuild sizeLowerBound=false path=/x/log2\n"
            "  - [ ] log3 10 risk=rebuild sizeLowerBound=false path=/x/log3\n"
            "  - [ ] log4 10 risk=rebuild sizeLowerBound=false path=/x/log4\n"
            "  - [ ] log5 10 risk=rebuild sizeLowerBound=false path=/x/log5\n"
            "  - [ ] log6 10 risk=rebuild sizeLowerBound=false path=/x/log6\n"
            "  - [ ] log7 10 risk=rebuild sizeLowerBound=false path=/x/log7\n"
            "  - [ ] log8 10 risk=rebuild sizeLowerBound=false path=/x/log8\n"
            "  - [ ] log9 10 risk=rebuild sizeLowerBound=false path=/x/log9\n"
            "  - [ ] log10 10 risk=rebuild sizeLowerBound=false path=/x/log10\n"
            "  - [ ] log11 10 risk=rebuild sizeLowerBound=false path=/x/log11\n"
            "  - [ ] log12 10 risk=rebuild sizeLowerBound=false path=/x/log12\n"
            "  \u2026 +1 more\n" +
                notes);

  // Twelve is the boundary: a group of exactly that size is listed in full and gets no line for
  // the rest. Searching for the bare word works because it occurs nowhere else in the header or
  // the notes.
  const std::string twelve =
      CleanupScanStore::render({logsWith(12)}, 0, 0, std::nullopt, false, std::nullopt, scanDate);
  EXPECT_EQ(twelve.find("more"), std::string::npos);
  EXPECT_NE(twelve.find("log12 10"), std::string::npos);
}

class CleanupScanStoreFileTests : public ::testing::Test {
 protected:
  CleanupScanStoreFileTests() {
    // The data folder is named but not created, so save has to make it along with the product
    // folder.
    context.dataHome = root / "data";
    context.temporaryDirectory = root.makeFolder("tmp");
    // The context shares the clock with the fixture, so a test can advance the time after the
    // store has been built.
    context.clock = clock;
  }

  [[nodiscard]] std::string savedText(const CleanupScanStore& store) const {
    // An unreadable file turns into a visible marker, so a comparison fails with readable text.
    return FileSystem::readFile(store.textURL()).valueOr("<none>");
  }

  // Members are initialized in declaration order, and the context is built from root, so root has
  // to stay above it.
  testing::TemporaryDirectory root;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(scanDate);
  PlatformContext context = PlatformContext::forHome(root / "home");
};

TEST_F(CleanupScanStoreFileTests, EachSaveReplacesTheDumpInTheProductFolder) {
  const CleanupScanStore store(context);
  EXPECT_EQ(store.textURL(), root / "data/Corvane/last_cleanup_scan.txt");

  // The first dump is the longer one, so any remains of it would show up in the comparison after
  // the second save. The clock moves on one second in between, which ties the saved header to the
  // second call.
  store.save({logsWith(1)}, 0, 0, std::nullopt, false, std::nullopt);
  clock->advance(1s);
  store.save({}, 0, 0, std::nullopt, true, std::nullopt);
  EXPECT_EQ(savedText(store),
            CleanupScanStore::render({}, 0, 0, std::nullopt, true, std::nullopt, scanDate + 1s));

  struct stat status {};
  ASSERT_EQ(::stat(store.textURL().c_str(), &status), 0);
  // Masking with 0777 strips the file type bits. What is left gives the owner read and write
  // access to the file, and nobody else any access to the file or its folder.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  ASSERT_EQ(::stat((root / "data/Corvane").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(CleanupScanStoreFileTests, AFailedWriteKeepsQuietAndLeavesNoDump) {
  // A regular file stands where the data folder should be, so no product folder can be created
  // beneath it. The save has to return normally, since an exception would fail the test.
  context.dataHome = root.writeFile("data-is-a-file");
  const CleanupScanStore store(context);
  store.save({logsWith(1)}, 0, 0, std::nullopt, false, std::nullopt);
  EXPECT_FALSE(FileSystem::exists(store.textURL()));
}

TEST_F(CleanupScanStoreFileTests, WithoutADataFolderOnlyAPrivateTemporaryFolderIsUsed) {
  context.dataHome.clear();
  const CleanupScanStore store(context);
  EXPECT_EQ(store.textURL(), root / "tmp/Corvane/last_cleanup_scan.txt");
  store.save({}, 0, 0, std::nullopt, false, std::nullopt);
  EXPECT_TRUE(FileSystem::exists(store.textURL()));

  // A folder others may write to is not trusted with the dump.
  ASSERT_EQ(::chmod((root / "tmp/Corvane").c_str(), 0777), 0);
  clock->advance(1s);
  store.save({logsWith(1)}, 0, 0, std::nullopt, false, std::nullopt);
  // The file still shows the first dump with the original time, without the added second. The
  // refused save neither overwrote it nor removed it.
  EXPECT_EQ(savedText(store),
            CleanupScanStore::render({}, 0, 0, std::nullopt, false, std::nullopt, scanDate));
}

}  // namespace
}  // namespace corvane
