/*
 * Exercises the unprivileged way to the trash, mostly on real files in a temporary folder. A move
 * takes a snapshot, a stop token, an ordinary step and optionally a recycle step, which gets its
 * turn only after a permission failure. Steps are plain callables, so the tests swap in ones that
 * fail on purpose, count their calls or rename the item themselves. The route checks the item on
 * disk before the recycle step and confirms the result after it. The last test calls the error
 * classification directly and touches no files.
 */
#include <cerrno>
#include <cstdio>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Uninstall/UninstallSystemTrash.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "ImmutableFlag.hpp"

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
namespace SystemRoute = UninstallSystemTrash;
using Boundary::Failure;
using testing::TemporaryDirectory;

// The paths are built through root, so it has to stay the first member. Tests that move or replace
// the item in a loop need a new fixture for each round.
struct RouteFixture {
  TemporaryDirectory root;
  std::string home = root.makeFolder("home/me", 0700);
  PlatformContext context = PlatformContext::forHome(home);
  // Writing this file also creates the bundle folder around it, which is what the tests move;
  // bundle below only names that folder.
  std::string item = root.writeFile("apps/Foo.app/Contents/Info.plist", "plist");
  std::string bundle = root / "apps/Foo.app";
  int recycleCalls = 0;

  [[nodiscard]] Boundary::Snapshot snapshotOf(const std::string& path) const {
    Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(path);
    EXPECT_TRUE(snapshot.hasValue()) << path;
    return snapshot.value();
  }
  // Builds a step that answers with the given error and leaves the disk alone, so the item is
  // still in place when the route decides what to do next. The error is captured by value and does
  // not depend on the caller's argument staying alive.
  [[nodiscard]] SystemRoute::Step failing(SystemRoute::Error error) const {
    return [error](const Boundary::Snapshot&) -> SystemRoute::Outcome<std::string> {
      return Unexpected(error);
    };
  }
  // A recycle step that counts its calls and answers `answer` for the snapshot.
  [[nodiscard]] SystemRoute::Step recycle(
      std::function<SystemRoute::Outcome<std::string>(const Boundary::Snapshot&)> answer) {
    // The step holds a pointer to this fixture for its counter, so it must not be used after the
    // fixture is gone.
    return [this, answer = std::move(answer)](const Boundary::Snapshot& snapshot) {
      ++recycleCalls;
      return answer(snapshot);
    };
  }
};

// Builds an expected record. The overload further down, which takes a single outcome, reads a
// record out of a result instead.
Failure failureOf(std::string code, std::string path, std::optional<int> errorNumber = {},
                  std::optional<std::string> operation = {}) {
  return Failure{std::move(code), std::move(path), errorNumber, std::move(operation)};
}

// Route errors compared field by field; a platform error by domain, code and message.
bool sameError(const SystemRoute::Error& left, const SystemRoute::Error& right) {
  // Once the indexes match, both sides hold the same alternative, so the std::get calls on the
  // right-hand side cannot throw.
  if (left.index() != right.index()) {
    return false;
  }
  if (const auto* platform = std::get_if<PlatformError>(&left)) {
    const PlatformError& other = std::get<PlatformError>(right);
    return platform->domain == other.domain && platform->code == other.code &&
           platform->message == other.message;
  }
  if (const auto* failure = std::get_if<Failure>(&left)) {
    return *failure == std::get<Failure>(right);
  }
  // Only cancellations get this far, and two of them count as equal by their kind alone.
  return true;
}

// Reports a success or a different kind of error as a test failure and then returns an empty
// record, which cannot match the codes the callers expect.
Failure failureOf(const SystemRoute::Outcome<std::string>& outcome) {
  EXPECT_FALSE(outcome.hasValue());
  if (outcome.hasValue()) {
    return {};
  }
  const Failure* failure = std::get_if<Failure>(&outcome.error());
  EXPECT_NE(failure, nullptr) << "not a failure record";
  return failure ? *failure : Failure{};
}

TEST(UninstallSystemTrashTests, TheOrdinaryMoveLandsTheItemInTheTrash) {
  RouteFixture fixture;
  const SystemRoute::Outcome<std::string> moved = SystemRoute::move(
      fixture.snapshotOf(fixture.bundle), {}, SystemRoute::ordinaryMove(fixture.context));
  ASSERT_TRUE(moved.hasValue());
  // The item goes into files and its record into info under the same name, as the freedesktop.org
  // trash layout requires. The home is new, so no earlier entry competes for the name Foo.app.
  EXPECT_EQ(*moved, fixture.home + "/.local/share/Trash/files/Foo.app");
  EXPECT_FALSE(FileSystem::exists(fixture.bundle));
  EXPECT_TRUE(FileSystem::exists(fixture.home + "/.local/share/Trash/info/Foo.app.trashinfo"));
}

TEST(UninstallSystemTrashTests, ACancelledTaskMovesNothing) {
  RouteFixture fixture;
  std::stop_source stop;
  // The stop is requested before the call, so the real ordinary step must not get to run; the
  // bundle still being there afterwards shows that it did not.
  stop.request_stop();
  const SystemRoute::Outcome<std::string> moved =
      SystemRoute::move(fixture.snapshotOf(fixture.bundle), stop.get_token(),
                        SystemRoute::ordinaryMove(fixture.context));
  ASSERT_FALSE(moved.hasValue());
  EXPECT_TRUE(std::holds_alternative<SystemRoute::Cancellation>(moved.error()));
  EXPECT_TRUE(FileSystem::exists(fixture.bundle));
}

TEST(UninstallSystemTrashTests, FailuresOtherThanPermissionComeBackUnchangedRecycleOrNot) {
  RouteFixture fixture;
  // The last entry is EACCES inside a platform error. It does not open the way to the recycle
  // step, because that depends on a failure record with a permission code and not on the errno
  // alone.
  const std::vector<SystemRoute::Error> errors = {
      failureOf("uninstall_cross_volume", fixture.bundle, EXDEV, "move.trash_device"),
      failureOf("uninstall_identity_changed", fixture.bundle, {}, "validate.identity"),
      PlatformError::posix(EACCES, "rename"),
  };
  for (const SystemRoute::Error& error : errors) {
    // One fixture serves all six rounds, since neither the failing step nor an uncalled recycle
    // step changes the disk.
    for (const bool withRecycle : {false, true}) {
      const SystemRoute::Outcome<std::string> moved =
          SystemRoute::move(fixture.snapshotOf(fixture.bundle), {}, fixture.failing(error),
                            withRecycle ? fixture.recycle([](const Boundary::Snapshot&) {
                              return SystemRoute::Outcome<std::string>(std::string("/nowhere"));
                            })
                                        : SystemRoute::Step());
      ASSERT_FALSE(moved.hasValue());
      EXPECT_TRUE(sameError(moved.error(), error));
    }
  }
  EXPECT_EQ(fixture.recycleCalls, 0);
}

TEST(UninstallSystemTrashTests, APermissionFailureWithoutRecycleComesBackAsTheBoundaryRecordedIt) {
  RouteFixture fixture;
  for (const Failure& refusal :
       {failureOf("uninstall_permission_denied", fixture.bundle, EACCES, "renameatx_np"),
        failureOf("uninstall_operation_not_permitted", fixture.bundle, EPERM, "renameatx_np")}) {
    // The whole record is compared, so the errno and the operation name must survive along with
    // the code and path.
    EXPECT_EQ(failureOf(SystemRoute::move(fixture.snapshotOf(fixture.bundle), {},
                                          fixture.failing(refusal))),
              refusal);
  }
}

TEST(UninstallSystemTrashTests, ARealPermissionRefusalIsReportedWithTheRenameOperation) {
  // The bundle's folder belongs to root; the user's home and Trash are the user's own.
  TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  root.makeFolder("apps", 0755);
  const std::string bundle = root.makeFolder("apps/Foo.app", 0755);
  const std::string home = root / "home";
  // The callback reports through its return value: an empty string means that everything matched,
  // and other text names the point that went wrong.
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    // Created inside the callback and not beforehand, because a new folder belongs to the user who
    // makes it.
    if (::mkdir(home.c_str(), 0700) != 0) {
      return "no home";
    }
    Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(bundle);
    if (!snapshot) {
      return "no snapshot: " + snapshot.error().description();
    }
    const SystemRoute::Outcome<std::string> moved =
        SystemRoute::move(*snapshot, {}, SystemRoute::ordinaryMove(PlatformContext::forHome(home)));
    // Null for a success as well as for a cancellation or platform error, so the check below
    // covers every result that is not a failure record.
    const Failure* failure = moved ? nullptr : std::get_if<Failure>(&moved.error());
    if (failure == nullptr) {
      return "not a failure record";
    }
    // Renaming an entry needs write permission on the folder that holds it. With mode 0755 only
    // the owner of apps has that, so the kernel answers EACCES.
    if (*failure != failureOf("uninstall_permission_denied", bundle, EACCES, "renameatx_np")) {
      return "got " + failure->description() + " " + failure->operation.value_or("-");
    }
    return {};
  }));
}

TEST(UninstallSystemTrashTests, AnImmutableItemIsLockedWithOrWithoutRecycle) {
  RouteFixture fixture;
  // Declared after the fixture and therefore destroyed before the fixture's folder tree is.
  const testing::ImmutableGuard immutable(fixture.bundle);
  // Without the attribute the ordinary move would simply succeed and there would be no lock to
  // observe.
  if (!immutable.isSet()) {
    GTEST_SKIP() << "the file system refuses the immutable attribute";
  }
  const Boundary::Snapshot snapshot = fixture.snapshotOf(fixture.bundle);
  // The real rename is refused with EPERM by the attribute.
  const Failure locked =
      failureOf(SystemRoute::move(snapshot, {}, SystemRoute::ordinaryMove(fixture.context)));
  // The expected record has neither an errno nor an operation, so the lock finding replaces the
  // rename failure instead of adding to it.
  EXPECT_EQ(locked, failureOf("uninstall_locked", fixture.bundle));
  // The scripted EACCES would normally lead to the recycle step. The lock is found on the item
  // itself, not in the error, so the route stops first and the counter stays at zero.
  const Failure withRecycle = failureOf(
      SystemRoute::move(snapshot, {},
                        fixture.failing(failureOf("uninstall_permission_denied", fixture.bundle,
                                                  EACCES, "renameatx_np")),
                        fixture.recycle([](const Boundary::Snapshot&) {
                          return SystemRoute::Outcome<std::string>(std::string("/nowhere"));
                        })));
  EXPECT_EQ(withRecycle.code, "uninstall_locked");
  EXPECT_EQ(fixture.recycleCalls, 0);
  EXPECT_TRUE(FileSystem::exists(fixture.bundle));
}

TEST(UninstallSystemTrashTests, ACancellationDuringTheOrdinaryMoveEndsBeforeAnyFallback) {
  RouteFixture fixture;
  std::stop_source stop;
  const SystemRoute::Step ordinary =
      [&](const Boundary::Snapshot&) -> SystemRoute::Outcome<std::string> {
    // The stop comes from within the step, after any check made before it. Only a check after the
    // step can notice it, and it has to come before the permission failure is considered, since
    // that failure would otherwise start the recycle step.
    stop.request_stop();
    return Unexpected(
        SystemRoute::Error(failureOf("uninstall_permission_denied", fixture.bundle, EACCES, "r")));
  };
  const SystemRoute::Outcome<std::string> moved =
      SystemRoute::move(fixture.snapshotOf(fixture.bundle), stop.get_token(), ordinary,
                        fixture.recycle([](const Boundary::Snapshot&) {
                          return SystemRoute::Outcome<std::string>(std::string("/nowhere"));
                        }));
  ASSERT_FALSE(moved.hasValue());
  EXPECT_TRUE(std::holds_alternative<SystemRoute::Cancellation>(moved.error()));
  EXPECT_EQ(fixture.recycleCalls, 0);
}

// The recycle step after a permission refusal: each case's step and the failure code expected
// (empty: the step's path comes back).
TEST(UninstallSystemTrashTests, TheRecycleStepIsCheckedBeforeAndConfirmedAfter) {
  struct Case {
    std::string name;
    // Moves a symbolic link to the bundle instead of the bundle itself.
    bool linkItem = false;
    // Puts a different folder at the item's path between the snapshot and the move.
    bool replaceBeforeRecycle = false;
    // Answers for the fixture's item; `moveTo` is a free path in the fixture.
    std::function<SystemRoute::Outcome<std::string>(
        const Boundary::Snapshot&, const std::string& moveTo, const std::string& other)>
        step;
    std::string expectedCode;
    // False for the rows in which the check before the recycle step must stop the route; the
    // step's counter is then expected to be 0 instead of 1.
    bool stepCalled = true;
    std::optional<int> expectedErrno;
  };
  // Performs a real rename and returns the new path, as a working recycle step would. A failed
  // rename becomes a platform error holding its errno.
  const auto renameTo = [](const Boundary::Snapshot& snapshot, const std::string& moveTo) {
    return std::rename(snapshot.path.c_str(), moveTo.c_str()) == 0
               ? SystemRoute::Outcome<std::string>(moveTo)
               : SystemRoute::Outcome<std::string>(
                     Unexpected(SystemRoute::Error(PlatformError::posix(errno))));
  };
  // The two rows with stepCalled false test the check before the step. The three that expect
  // uninstall_system_result_unknown test the confirmation after it, which needs the old path to be
  // free and the same node to be at the returned path. The last two rows let the step itself fail,
  // so its error goes through the classification.
  const std::vector<Case> cases = {
      {"moved and confirmed",
       false,
       false,
       [&](const Boundary::Snapshot& s, const std::string& to, const std::string&) {
         return renameTo(s, to);
       },
       "",
       true,
       {}},
      {"a link is never handed over",
       true,
       false,
       [&](const Boundary::Snapshot& s, const std::string& to, const std::string&) {
         return renameTo(s, to);
       },
       "uninstall_link_manual",
       false,
       {}},
      {"an item replaced meanwhile",
       false,
       true,
       [&](const Boundary::Snapshot& s, const std::string& to, const std::string&) {
         return renameTo(s, to);
       },
       "uninstall_identity_changed",
       false,
       {}},
      {"the old path still exists",
       false,
       false,
       [](const Boundary::Snapshot&, const std::string&, const std::string& other) {
         // Nothing is moved, yet the step returns the path of an existing file, so the claim is
         // contradicted by the item still being at its old path.
         return SystemRoute::Outcome<std::string>(other);
       },
       "uninstall_system_result_unknown",
       true,
       {}},
      {"another node at the new path",
       false,
       false,
       [](const Boundary::Snapshot& s, const std::string& to, const std::string& other) {
         // The old path is now free, so only comparing the node at the returned path with the
         // snapshot can show that this is an unrelated file.
         std::rename(s.path.c_str(), (to + ".elsewhere").c_str());
         return SystemRoute::Outcome<std::string>(other);
       },
       "uninstall_system_result_unknown",
       true,
       {}},
      {"nothing at the new path",
       false,
       false,
       [](const Boundary::Snapshot& s, const std::string& to, const std::string&) {
         // The item ends up at recycled/Foo.app.elsewhere while the step claims recycled/Foo.app,
         // where nothing exists.
         std::rename(s.path.c_str(), (to + ".elsewhere").c_str());
         return SystemRoute::Outcome<std::string>(to);
       },
       "uninstall_system_result_unknown",
       true,
       {}},
      {"the step's error is classified", false, false,
       [](const Boundary::Snapshot&, const std::string&, const std::string&) {
         // EDQUOT turns into uninstall_disk_full and stays available as the error number.
         return SystemRoute::Outcome<std::string>(
             Unexpected(SystemRoute::Error(PlatformError::posix(EDQUOT, "recycle"))));
       },
       "uninstall_disk_full", true, EDQUOT},
      {"an identity change of the step",
       false,
       false,
       [](const Boundary::Snapshot&, const std::string&, const std::string&) {
         // Code 1 in the system trash domain is how a step reports that the item's identity
         // changed.
         return SystemRoute::Outcome<std::string>(Unexpected(SystemRoute::Error(
             PlatformError{std::string(SystemRoute::systemTrashDomain), 1, "", nullptr})));
       },
       "uninstall_identity_changed",
       true,
       {}},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    RouteFixture fixture;
    const std::string other = fixture.root.writeFile("other/file", "x");
    // Only the recycled folder is created; Foo.app inside it stays free as the target of a rename.
    const std::string moveTo = fixture.root.makeFolder("recycled") + "/Foo.app";
    std::string item = fixture.bundle;
    if (testCase.linkItem) {
      item = fixture.root.makeLink("apps/Link.app", fixture.bundle);
    }
    // Has to come before the replacement below, otherwise the snapshot would describe the new
    // folder and there would be no change to detect.
    const Boundary::Snapshot snapshot = fixture.snapshotOf(item);
    if (testCase.replaceBeforeRecycle) {
      // The original is renamed and not deleted, so it keeps its inode and the new folder at the
      // same path is bound to get another one.
      ASSERT_EQ(std::rename(item.c_str(), (item + ".old").c_str()), 0);
      fixture.root.makeFolder("apps/Foo.app");
    }
    const SystemRoute::Outcome<std::string> moved = SystemRoute::move(
        snapshot, {},
        fixture.failing(failureOf("uninstall_permission_denied", item, EACCES, "renameatx_np")),
        fixture.recycle(
            [&](const Boundary::Snapshot& given) { return testCase.step(given, moveTo, other); }));
    EXPECT_EQ(fixture.recycleCalls, testCase.stepCalled ? 1 : 0);
    if (testCase.expectedCode.empty()) {
      ASSERT_TRUE(moved.hasValue());
      EXPECT_EQ(*moved, moveTo);
      continue;
    }
    const Failure failure = failureOf(moved);
    EXPECT_EQ(failure.code, testCase.expectedCode);
    // The failure names the item that was to be moved, even when the step returned a different
    // path.
    EXPECT_EQ(failure.path, item);
    EXPECT_EQ(failure.errorNumber, testCase.expectedErrno);
  }
}

// Takes the levels from the outermost to the innermost and wraps them from the back: for {a, b, c}
// it starts with c, makes it the cause of b, and then makes that the cause of a. The list must not
// be empty, because back() needs an element.
PlatformError chain(std::vector<PlatformError> levels) {
  PlatformError inner = levels.back();
  for (auto level = levels.rbegin() + 1; level != levels.rend(); ++level) {
    inner = level->causedBy(inner);
  }
  return inner;
}

// Leaves the message empty and the cause null, so a classification can rest only on the domain and
// the code.
PlatformError error(std::string_view domain, int code) {
  return PlatformError{std::string(domain), code, "", nullptr};
}

TEST(UninstallSystemTrashTests, ClassifyWalksTheErrorChain) {
  const std::string path = "/Applications/Foo.app";
  const std::string_view file = PlatformError::fileDomain;
  const std::string_view posix = PlatformError::posixDomain;
  const std::string_view status = SystemRoute::statusDomain;
  struct Case {
    std::string name;
    SystemRoute::Error error;
    Failure expected;
  };
  const auto plain = [&](std::string code) { return failureOf(std::move(code), path); };
  // A recognised POSIX error keeps its number and gets the operation system_trash; results built
  // with plain have neither.
  const auto posixFailure = [&](std::string code, int number) {
    return failureOf(std::move(code), path, number, "system_trash");
  };
  // Six unknown levels put EACCES seventh, and five put it sixth. The pair marks the limit of the
  // walk: the sixth level is still examined, the seventh is not.
  std::vector<PlatformError> sevenDeep(6, error("other", 1));
  sevenDeep.push_back(PlatformError::posix(EACCES));
  std::vector<PlatformError> sixDeep(5, error("other", 1));
  sixDeep.push_back(PlatformError::posix(EACCES));
  // The walk starts at the outermost level and the first one it recognises decides, so a file
  // cancellation above EACCES remains a cancellation, while an unknown level is passed over to
  // reach status -45 beneath it. File codes 257 and 513 count only at the end of the chain: 513
  // above another error gives uninstall_system_result_unknown. An existing failure record keeps
  // its own path, /elsewhere, instead of taking the one passed in.
  const std::vector<Case> cases = {
      {"a failure record as it is",
       failureOf("uninstall_missing", "/elsewhere", ENOENT, "renameatx_np"),
       failureOf("uninstall_missing", "/elsewhere", ENOENT, "renameatx_np")},
      {"the cancellation", SystemRoute::Cancellation{}, plain("uninstall_authorization_cancelled")},
      {"file cancel", error(file, 3072), plain("uninstall_authorization_cancelled")},
      {"status 3072", error(status, 3072), plain("uninstall_authorization_cancelled")},
      {"status -128", error(status, -128), plain("uninstall_authorization_cancelled")},
      {"status -60006", error(status, -60006), plain("uninstall_authorization_cancelled")},
      {"system trash 1", error(SystemRoute::systemTrashDomain, 1),
       plain("uninstall_identity_changed")},
      {"system trash 2", error(SystemRoute::systemTrashDomain, 2),
       plain("uninstall_system_result_unknown")},
      {"status -1743", error(status, -1743), plain("uninstall_finder_permission")},
      {"status -5000", error(status, -5000), plain("uninstall_permission_denied")},
      {"status -54", error(status, -54), plain("uninstall_permission_denied")},
      {"status -45", error(status, -45), plain("uninstall_locked")},
      {"status -43", error(status, -43), plain("uninstall_missing")},
      {"status other", error(status, -1), plain("uninstall_system_result_unknown")},
      {"EACCES", error(posix, EACCES), posixFailure("uninstall_permission_denied", EACCES)},
      {"EPERM", error(posix, EPERM), posixFailure("uninstall_operation_not_permitted", EPERM)},
      {"EROFS", error(posix, EROFS), posixFailure("uninstall_read_only", EROFS)},
      {"EXDEV", error(posix, EXDEV), posixFailure("uninstall_cross_volume", EXDEV)},
      {"ENOENT", error(posix, ENOENT), posixFailure("uninstall_missing", ENOENT)},
      {"EBUSY", error(posix, EBUSY), posixFailure("uninstall_locked", EBUSY)},
      {"ENOSPC", error(posix, ENOSPC), posixFailure("uninstall_disk_full", ENOSPC)},
      {"EDQUOT", error(posix, EDQUOT), posixFailure("uninstall_disk_full", EDQUOT)},
      {"ETXTBSY has no row", error(posix, ETXTBSY), plain("uninstall_system_result_unknown")},
      {"file 257 at the end", error(file, 257), plain("uninstall_permission_denied")},
      {"file 513 at the end", error(file, 513), plain("uninstall_permission_denied")},
      {"file 513 above another error", chain({error(file, 513), error("other", 9)}),
       plain("uninstall_system_result_unknown")},
      {"file 257 beneath", chain({error("other", 9), error(file, 257)}),
       plain("uninstall_permission_denied")},
      {"cancellation hides a POSIX error", chain({error(file, 3072), PlatformError::posix(EACCES)}),
       plain("uninstall_authorization_cancelled")},
      {"a known code beneath", chain({error("other", 1), error(status, -45)}),
       plain("uninstall_locked")},
      {"six levels reach the sixth", chain(sixDeep),
       posixFailure("uninstall_permission_denied", EACCES)},
      {"seven levels do not reach the seventh", chain(sevenDeep),
       plain("uninstall_system_result_unknown")},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(SystemRoute::classify(testCase.error, path), testCase.expected) << testCase.name;
  }
}

}  // namespace
}  // namespace corvane
