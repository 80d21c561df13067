/*
 * Tests how a chain of errors is sorted into a failure kind and when an entry may be moved to the
 * trash. Classification uses hand-built chains; the trash checks use real files, folder modes and
 * owners. The two ownership tests prepare folders as root, then ask their questions in an
 * unprivileged child, which reports a problem by returning its text. A PathResolutionMemo is not
 * passed to the check: it counts as a scan step by being alive, so the tests steer caching through
 * its lifetime.
 */
#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include <CleanupKit/Model/CleanupEligibility.hpp>
#include <CleanupKit/PathRules/PathResolutionMemo.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using testing::UnprivilegedChild;

PlatformError error(std::string_view domain, int code) {
  return PlatformError{std::string(domain), code, "", nullptr};
}

// A chain of `depth` errors of another domain ending in `last`.
PlatformError chain(int depth, PlatformError last) {
  PlatformError current = std::move(last);
  // Counting starts at 1 because `last` is itself a level: a depth of 5 adds four wrappers and
  // makes `last` the fifth error from the outside, a depth of 6 the sixth.
  for (int level = 1; level < depth; ++level) {
    current = error("other", level).causedBy(std::move(current));
  }
  return current;
}

TEST(CleanupEligibilityTests, ClassifyWalksAtMostFiveErrorsOfTheChain) {
  constexpr std::string_view file = PlatformError::fileDomain;
  struct Case {
    const char* name;
    PlatformError error;
    CleanupFailureKind expected;
  };
  // The rows at depth 5 and 6 pin the limit from both sides. The EPERM row shows that a generic
  // code does not stop the walk; in the last row the outer ENOENT does, so the EACCES beneath it
  // is not used.
  const std::vector<Case> cases = {
      {"write no permission", error(file, 513), CleanupFailureKind::permissionDenied},
      {"read no permission", error(file, 257), CleanupFailureKind::permissionDenied},
      {"read no such file", error(file, 260), CleanupFailureKind::missing},
      {"no such file", error(file, 4), CleanupFailureKind::missing},
      {"generic write failure over EPERM", error(file, 512).causedBy(PlatformError::posix(EPERM)),
       CleanupFailureKind::permissionDenied},
      {"EACCES", PlatformError::posix(EACCES), CleanupFailureKind::permissionDenied},
      {"EBUSY is not in use", PlatformError::posix(EBUSY), CleanupFailureKind::unknown},
      {"another domain alone", error("network", 2), CleanupFailureKind::unknown},
      {"ENOENT at the fifth level", chain(5, PlatformError::posix(ENOENT)),
       CleanupFailureKind::missing},
      {"ENOENT at the sixth level", chain(6, PlatformError::posix(ENOENT)),
       CleanupFailureKind::unknown},
      {"the first deciding error wins",
       PlatformError::posix(ENOENT).causedBy(PlatformError::posix(EACCES)),
       CleanupFailureKind::missing},
  };
  for (const auto& [name, input, expected] : cases) {
    EXPECT_EQ(CleanupEligibility::classify(input), expected) << name;
  }
}

TEST(CleanupEligibilityTests, CanMoveToTrashNeedsTheEntryAndAWritableFolder) {
  const TemporaryDirectory home;
  const std::string own = home.writeFile("Library/Caches/App/cache.db", "x");
  EXPECT_TRUE(CleanupEligibility::canMoveToTrash(own));
  EXPECT_TRUE(CleanupEligibility::canMoveToTrash(home / "Library/Caches/App/"));
  EXPECT_FALSE(CleanupEligibility::canMoveToTrash(home / "Library/Caches/Absent"));
}

TEST(CleanupEligibilityTests, CanMoveToTrashRespectsFolderRightsAndStickyFolders) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create another user's files";
  }
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  // Mode 0666 lets the child write to the file, so a refusal must come from the folder: with the
  // sticky bit, just the owner of the entry or of the folder, or root, may rename or remove it.
  const std::string foreignInSticky = root.writeFile("shared/foreign", "x", 0666);
  ::chmod((root / "shared").c_str(), 01777);
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::string locked = root / "locked";
    // The child writes the file before the chmod to 0555, after which it could create nothing
    // there. It owns the file, so the missing write right on the folder is what must refuse the
    // move.
    if (!FileSystem::createDirectories(locked, 0755) ||
        !FileSystem::writeAtomically(locked + "/file", "x")) {
      return "fixture";
    }
    ::chmod(locked.c_str(), 0555);
    const std::string own = root / "shared/own";
    if (!FileSystem::writeAtomically(own, "x")) {
      return "fixture";
    }
    // A scan remembers what it read of a folder, never an answer about one of its entries.
    for (const bool inScan : {false, true}) {
      std::optional<PathResolutionMemo> scan;
      if (inScan) {
        scan.emplace();
      }
      const std::string where = inScan ? " in a scan" : "";
      if (CleanupEligibility::canMoveToTrash(locked + "/file")) {
        return "a file in a folder the user cannot write counted as movable" + where;
      }
      // This entry and `own` share a folder and need opposite answers, so an answer remembered per
      // folder would fail one of the two checks.
      if (CleanupEligibility::canMoveToTrash(foreignInSticky)) {
        return "another user's file in a sticky folder counted as movable" + where;
      }
      if (!CleanupEligibility::canMoveToTrash(own)) {
        return "own file in a sticky folder counted as not movable" + where;
      }
    }
    return "";
  }));
}

// Within a scan step the entry's status is the one the step read first; the next step reads the
// disk again. Each step's answer must be the one a fresh look gives at its start, whether the
// entry changed owner or vanished in between.
TEST(CleanupEligibilityTests, EachStepAnswersAsAFreshLookAtItsStart) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "needs root to create another user's files";
  }
  const TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  // One entry path reached through a link to either of two sticky folders: root's entry in one,
  // the child's own in the other.
  root.makeFolder("foreign/sticky", 01777);
  root.writeFile("foreign/sticky/entry", "x", 0666);
  root.makeFolder("own/sticky", 01777);
  EXPECT_TRUE(UnprivilegedChild::run([&]() -> std::string {
    const std::string link = root / "current";
    const std::string entry = link + "/sticky/entry";
    // symlink fails when the name exists, so the old link goes first. The unlink result is ignored
    // because on the first call there is no link yet.
    const auto pointAt = [&](const std::string& folder) {
      ::unlink(link.c_str());
      return ::symlink(folder.c_str(), link.c_str()) == 0;
    };
    if (!FileSystem::writeAtomically(root / "own/sticky/entry", "x") || !pointAt(root / "own")) {
      return "fixture";
    }
    struct Change {
      std::string what;
      std::function<bool()> apply;
      bool movable;
    };
    // The expected answers alternate, so one left over from the previous row is always wrong. The
    // link must point back at the child's folder before the last row, or the unlink would not
    // touch the entry being asked about.
    const std::vector<Change> changes = {
        {"the child's own entry", [] { return true; }, true},
        {"the entry changed owner", [&] { return pointAt(root / "foreign"); }, false},
        {"the child's entry is back", [&] { return pointAt(root / "own"); }, true},
        {"the entry vanished", [&] { return ::unlink((root / "own/sticky/entry").c_str()) == 0; },
         false},
    };
    // Lives outside the loop so that the memo of one round is still alive when the next round
    // applies its change.
    std::optional<PathResolutionMemo> step;
    for (std::size_t index = 0; index < changes.size(); ++index) {
      const Change& change = changes[index];
      // The change happens while the previous step still lives: that step keeps its answer.
      if (!change.apply()) {
        return "fixture: " + change.what;
      }
      // Round 0 has no earlier step. In round 1 the link already leads to root's entry, yet the
      // old step must still say true.
      if (index > 0 && CleanupEligibility::canMoveToTrash(entry) != changes[index - 1].movable) {
        return "a step's answer changed within the step after " + change.what;
      }
      // Ending the step makes the next call read the disk, which checks the expected value itself
      // before a new memo is involved.
      step.reset();
      if (CleanupEligibility::canMoveToTrash(entry) != change.movable) {
        return "a fresh look after " + change.what;
      }
      step.emplace();
      if (CleanupEligibility::canMoveToTrash(entry) != change.movable) {
        return "a new step's answer after " + change.what;
      }
    }
    return "";
  }));
}

}  // namespace
}  // namespace corvane
