/*
 * Checks the plain-text dump of a software scan, first as text and then as a file on disk. The
 * text tests call the static render function with a fixed date, so the whole output can be
 * compared. The file tests build a store from a platform context that points into a temporary
 * directory and takes its time from a manual clock. There, save is expected to write what render
 * gives for the same arguments, to replace the earlier dump, and to leave that dump alone when the
 * folder cannot be written.
 */
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <sstream>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Uninstall/SoftwareScanStore.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using namespace std::chrono_literals;

// 2024-05-01 09:30:00 UTC.
const Clock::WallTime scanDate = Clock::WallTime(1'714'555'800s);

// Identifier and path are both derived from the name, so a test can predict a whole dump line from
// the name and the two sizes.
InstalledApp sized(const std::string& name, std::uint64_t bytes, std::uint64_t related = 0,
                   AppSizeState state = AppSizeState::measured) {
  return InstalledApp(name, "com.example." + name, "/Applications/" + name + ".app", "1.0", bytes,
                      related, false, true, state);
}

// Counts line ends, so the last line is included only because the dump finishes with a newline.
std::size_t lineCount(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The sort argument is only recorded in the header. Although nameAsc is passed, the applications
// are listed by total size: Calendar with 20 + 5 = 25, then Small with 10, then the pending one
// with 0.
TEST(SoftwareScanStoreTests, ThreeAppsGiveElevenLinesLargestFirst) {
  InstalledApp system = sized("Calendar", 20, 5);
  system.isSystemLocation = true;
  // An empty narrative, an empty error and an empty preview list leave out their sections
  // altogether, headings included. That is how the dump comes down to eleven lines.
  const std::string text = SoftwareScanStore::render(
      {sized("Small", 10), system,
       InstalledApp("Waiting", "w", "/Applications/Waiting.app", "—", 0, 0, false, true,
                    AppSizeState::pending)},
      SoftwareSort::nameAsc, std::string(), false, std::string(), {}, scanDate);
  EXPECT_EQ(text,
            "Corvane software scan dump\n"
            "scannedAt: 2024-05-01 09:30:00 +0000\n"
            "usedAI: false\n"
            "sort: nameAsc\n"
            "appCount: 3\n"
            "--- topBySize ---\n"
            "- Calendar total=25 app=20 related=5 system=true path=/Applications/Calendar.app\n"
            "- Small total=10 app=10 related=0 system=false path=/Applications/Small.app\n"
            "- Waiting total=0 app=0 related=0 system=false path=/Applications/Waiting.app\n"
            "--- notes ---\n"
            "AI inventory only; never auto-uninstall; large app != fault\n");
  EXPECT_EQ(lineCount(text), 11u);
}

TEST(SoftwareScanStoreTests, TheAssistantsOutcomeIsWrittenAsItIs) {
  // Three rules meet here. The total of UINT64_MAX + 1 stays at UINT64_MAX, a missing bundle
  // identifier is written as "-" while an empty one leaves nothing after "bundle=", and line
  // breaks inside the narrative or a reason are copied unchanged, so one entry may span several
  // lines.
  const std::string text = SoftwareScanStore::render(
      {sized("Partial", UINT64_MAX, 1, AppSizeState::partial)}, SoftwareSort::sizeDesc,
      std::string("First line.\nSecond line."), true, std::string("timeout"),
      {{"Remove X", "/Applications/X.app", std::nullopt, "large"},
       {"Remove Y", "/Applications/Y.app", std::string(), "old\nand unused"}},
      scanDate);
  EXPECT_EQ(text,
            "Corvane software scan dump\n"
            "scannedAt: 2024-05-01 09:30:00 +0000\n"
            "usedAI: true\n"
            "sort: sizeDesc\n"
            "appCount: 1\n"
            "aiError: timeout\n"
            "--- aiNarrative ---\n"
            "First line.\nSecond line.\n"
            "--- aiPreviewActions ---\n"
            "- Remove X path=/Applications/X.app bundle=- reason=large\n"
            "- Remove Y path=/Applications/Y.app bundle= reason=old\nand unused\n"
            "--- topBySize ---\n"
            "- Partial total=18446744073709551615 app=18446744073709551615 related=1 system=false "
            "path=/Applications/Partial.app\n"
            "--- notes ---\n"
            "AI inventory only; never auto-uninstall; large app != fault\n");
}

TEST(SoftwareScanStoreTests, AtMostTwentyFiveAppsAndEqualTotalsInTheOrderGiven) {
  std::vector<InstalledApp> apps;
  for (int index = 0; index < 30; ++index) {
    // App0 and App1 tie at 500 and the others have 100 + index, so App29 with 129 comes third. The
    // cut after 25 drops App2 to App6, which have 102 to 106 bytes, and App7 with 107 is the last
    // one kept.
    apps.push_back(sized("App" + std::to_string(index), index < 2 ? 500 : 100 + index));
  }
  const std::string text =
      SoftwareScanStore::render(apps, SoftwareSort::sizeDesc, {}, false, {}, {}, scanDate);
  // Five header lines, the topBySize heading, 25 applications and the two lines of notes.
  EXPECT_EQ(lineCount(text), 5u + 1u + 25u + 2u);
  // The space after the name matters: without it, "- App2" would also be found in "- App29".
  const std::size_t first = text.find("- App0 ");
  const std::size_t second = text.find("- App1 ");
  const std::size_t third = text.find("- App29 ");
  EXPECT_LT(first, second);
  EXPECT_LT(second, third);
  EXPECT_EQ(text.find("- App2 "), std::string::npos);  // among the five smallest
  EXPECT_NE(text.find("- App7 "), std::string::npos);
}

class SoftwareScanStoreFileTests : public ::testing::Test {
 protected:
  // The data folder is only named here, not created, so the first save has to create it along with
  // the product folder. The temporary folder does exist from the start.
  SoftwareScanStoreFileTests() {
    context.dataHome = root / "data";
    context.temporaryDirectory = root.makeFolder("tmp");
    context.clock = clock;
  }

  // Members are initialised in this order, and the context is built from a path under root, so
  // root has to stay first.
  testing::TemporaryDirectory root = testing::TemporaryDirectory::forUnprivilegedUser();
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(scanDate);
  PlatformContext context = PlatformContext::forHome(root / "home");
};

TEST_F(SoftwareScanStoreFileTests, EachSaveReplacesTheDumpInTheProductFolder) {
  const SoftwareScanStore store(context);
  EXPECT_EQ(store.textURL(), root / "data/Corvane/last_software_scan.txt");
  store.save({sized("A", 1)}, SoftwareSort::sizeDesc, std::nullopt, false, std::nullopt, {});
  // The second dump must carry scanDate + 1s, which shows that save reads the context's clock on
  // each call and not once at construction.
  clock->advance(1s);
  store.save({}, SoftwareSort::nameAsc, std::nullopt, true, std::nullopt, {});
  EXPECT_EQ(FileSystem::readFile(store.textURL()).valueOr(""),
            SoftwareScanStore::render({}, SoftwareSort::nameAsc, std::nullopt, true, std::nullopt,
                                      {}, scanDate + 1s));
}

TEST_F(SoftwareScanStoreFileTests, WithoutADataFolderOnlyAPrivateTemporaryFolderIsUsed) {
  // The context has to be changed before the store is built from it.
  context.dataHome.clear();
  const SoftwareScanStore store(context);
  EXPECT_EQ(store.textURL(), root / "tmp/Corvane/last_software_scan.txt");
  store.save({}, SoftwareSort::sizeDesc, std::nullopt, false, std::nullopt, {});
  EXPECT_TRUE(FileSystem::exists(store.textURL()));
  // Mode 0777 lets other users write to the folder, so it no longer counts as private. The next
  // save must not put its dump there, and "appCount: 1" must not appear.
  ASSERT_EQ(::chmod((root / "tmp/Corvane").c_str(), 0777), 0);
  store.save({sized("A", 1)}, SoftwareSort::sizeDesc, std::nullopt, false, std::nullopt, {});
  EXPECT_EQ(FileSystem::readFile(store.textURL()).valueOr("").find("appCount: 1"),
            std::string::npos);
}

TEST_F(SoftwareScanStoreFileTests, AFailingWriteKeepsThePreviousDump) {
  const SoftwareScanStore store(context);
  store.save({sized("Before", 1)}, SoftwareSort::sizeDesc, std::nullopt, false, std::nullopt, {});
  const std::string before = FileSystem::readFile(store.textURL()).valueOr("");
  // Without this check, a first save that wrote nothing would leave both readings empty, and the
  // comparison at the end would pass without proving anything.
  ASSERT_NE(before.find("Before"), std::string::npos);
  // The product folder belongs to the test's unprivileged user, who may reach and read it but
  // not write in it.
  const std::string folder = root / "data/Corvane";
  // The mode 0755 lets the other user pass through the data folder. The 0555 on the product folder
  // then allows listing and entering but no new, renamed or removed entries, even for its owner.
  ASSERT_EQ(::chmod((root / "data").c_str(), 0755), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  ASSERT_EQ(::chown(store.textURL().c_str(), testing::UnprivilegedChild::uid,
                    testing::UnprivilegedChild::gid),
            0);
  ASSERT_EQ(
      ::chown(folder.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid), 0);
  // The save runs as the unprivileged user because root is not held back by permission bits and
  // would simply succeed.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&] {
    store.save({sized("After", 1)}, SoftwareSort::sizeDesc, std::nullopt, false, std::nullopt, {});
    return std::string();
  }));
  EXPECT_EQ(FileSystem::readFile(store.textURL()).valueOr(""), before);
  const std::vector<std::string> entries =
      FileSystem::contentsOfDirectory(folder).valueOr(std::vector<std::string>{});
  EXPECT_EQ(entries, (std::vector<std::string>{"last_software_scan.txt"}));  // no leftovers
}

}  // namespace
}  // namespace corvane
