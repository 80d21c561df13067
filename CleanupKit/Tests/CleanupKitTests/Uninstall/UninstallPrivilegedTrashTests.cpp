/*
 * Checks how a move handed to a privileged helper is screened, written as a request and turned
 * back into success or one failure. Each test builds a temporary home and system root on disk,
 * takes a snapshot of an item and passes it with a fake client to the privileged route. The fake's
 * answer may also rename the bundle, so what the route finds on disk can agree or disagree with
 * the claimed result. The last two tests use the shared slot for an installed client, so a test
 * that fills the slot must also empty it.
 */
#include <cerrno>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/Uninstall/UninstallPrivilegedTrash.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

namespace Boundary = UninstallFileBoundary;
namespace PrivilegedRoute = UninstallPrivilegedTrash;
using Boundary::Failure;
using Disposition = UninstallResult::Disposition;
using testing::TemporaryDirectory;

// Answers each move with the scripted answer and keeps the requests.
class FakeClient final : public PrivilegedRoute::Client {
 public:
  using Answer = std::function<Expected<UninstallResult, Error>(const UninstallRequest&)>;
  explicit FakeClient(Answer answer) : answer_(std::move(answer)) {}
  Expected<UninstallResult, Error> move(const UninstallRequest& request,
                                        const std::stop_token&) override {
    // Stored as a copy before the answer runs, so the request is counted even when the answer is
    // an error, and tests can read it after the move has returned.
    requests.push_back(request);
    return answer_(request);
  }
  std::vector<UninstallRequest> requests;

 private:
  Answer answer_;
};

// Members are initialised in declaration order, so root has to stay first: the folders are made
// through it, and context needs both home and systemRoot.
struct PrivilegedFixture {
  TemporaryDirectory root;
  std::string home = root.makeFolder("home/me", 0700);
  std::string systemRoot = root.makeFolder("system");
  PlatformContext context = PlatformContext::forHome(home, systemRoot);
  std::string applications = root.makeFolder("system/Applications");
  std::string bundle = root.makeFolder("system/Applications/Foo.app");

  [[nodiscard]] Boundary::Snapshot snapshotOf(const std::string& path) const {
    Boundary::Outcome<Boundary::Snapshot> snapshot = Boundary::snapshot(path);
    // An EXPECT is used because the ASSERT macros only compile in functions returning void.
    EXPECT_TRUE(snapshot.hasValue()) << path;
    return snapshot.value();
  }
};

// Echoes the request's ID and source path so that the answer belongs to that request. Reason,
// error number and the destination and recovery paths keep their defaults for the caller to fill
// in.
UninstallResult resultOf(Disposition disposition, const UninstallRequest& request) {
  UninstallResult result;
  result.disposition = disposition;
  result.requestID = request.requestID;
  result.sourcePath = request.sourcePath;
  return result;
}

// Unwraps the expected failure record. A success or another kind of error is reported here and
// yields an empty record, so the caller's comparison fails too instead of reading an error that is
// not there.
Failure failureOf(const Expected<void, UninstallSystemTrash::Error>& outcome) {
  EXPECT_FALSE(outcome.hasValue());
  if (outcome.hasValue()) {
    return {};
  }
  const Failure* failure = std::get_if<Failure>(&outcome.error());
  EXPECT_NE(failure, nullptr);
  return failure ? *failure : Failure{};
}

TEST(UninstallPrivilegedTrashTests, OutOfScopeItemsAreRefusedWithoutAskingTheHelper) {
  PrivilegedFixture fixture;
  // Each item breaks one condition of the scope. Under Applications these are a missing .app
  // suffix, a bundle one folder too deep, a link, a plain file and a bare ".app"; under opt a
  // hidden name, a nested folder, a link and a file. The two items under home/me have acceptable
  // shapes but lie outside the system root's own folders.
  const std::vector<std::string> items = {
      fixture.root.makeFolder("system/Applications/Foo"),
      fixture.root.makeFolder("system/Applications/Tools/Bar.app"),
      fixture.root.makeLink("system/Applications/Link.app", fixture.bundle),
      fixture.root.writeFile("system/Applications/File.app", "x"),
      fixture.root.makeFolder("system/Applications/.app"),
      fixture.root.makeFolder("home/me/Applications/Foo.app"),
      fixture.root.makeFolder("system/opt/.hidden"),
      fixture.root.makeFolder("system/opt/vendor/tool"),
      fixture.root.makeLink("system/opt/link", fixture.root.makeFolder("system/opt/target")),
      fixture.root.writeFile("system/opt/file", "x"),
      fixture.root.makeFolder("home/me/opt/tool"),
  };
  // This answer claims a move without a destination, which the route reports as
  // uninstall_system_result_unknown. The scope code expected below therefore cannot come from an
  // item that slipped through to the client.
  FakeClient client(
      [](const UninstallRequest& request) { return resultOf(Disposition::moved, request); });
  for (const std::string& item : items) {
    EXPECT_EQ(
        failureOf(PrivilegedRoute::move(fixture.snapshotOf(item), {}, client, fixture.context)),
        (Failure{"uninstall_helper_scope_rejected", item, std::nullopt, std::nullopt}))
        << item;
  }
  // Has to run before the next loop, whose items do reach the client.
  EXPECT_TRUE(client.requests.empty());
  // A folder directly in /opt is the helper's to judge, as a bundle of the applications folder is.
  for (const std::string& item : {fixture.root / "system/opt/target",
                                  fixture.root.makeFolder("system/Applications/Bar.app")}) {
    // These moves fail as well, because the fake names no destination and nothing has left its
    // place. What counts is that a request was sent, which the size check below proves.
    EXPECT_FALSE(
        PrivilegedRoute::move(fixture.snapshotOf(item), {}, client, fixture.context).hasValue());
  }
  ASSERT_EQ(client.requests.size(), 2u);
  EXPECT_EQ(client.requests.front().sourcePath, fixture.root / "system/opt/target");
}

TEST(UninstallPrivilegedTrashTests, TheRequestCarriesTheSnapshotsIdentitiesWidened) {
  PrivilegedFixture fixture;
  const Boundary::Snapshot snapshot = fixture.snapshotOf(fixture.bundle);
  // The answer really renames the bundle, since a claimed move with the source still in place
  // would not count as success.
  FakeClient client([&](const UninstallRequest& request) {
    std::rename(fixture.bundle.c_str(), (fixture.home + "/Foo.app").c_str());
    UninstallResult result = resultOf(Disposition::moved, request);
    result.destinationPath = fixture.home + "/Foo.app";
    return result;
  });
  EXPECT_TRUE(PrivilegedRoute::move(snapshot, {}, client, fixture.context).hasValue());
  ASSERT_EQ(client.requests.size(), 1u);
  const UninstallRequest& request = client.requests.front();
  EXPECT_EQ(request.sourcePath, fixture.bundle);
  // The device number is compared as a signed 64-bit value, and kind holds the file type alone,
  // without permission bits. S_IFDIR fits both calls because the bundle and its parent are both
  // folders.
  const auto expect = [](const UninstallFileIdentity& wire, const Boundary::Identity& identity) {
    EXPECT_EQ(wire.device, static_cast<std::int64_t>(identity.device));
    EXPECT_EQ(wire.inode, identity.inode);
    EXPECT_EQ(wire.kind, static_cast<std::uint32_t>(S_IFDIR));
    EXPECT_EQ(wire.owner, identity.owner);
  };
  expect(request.expectedItem, snapshot.item);
  expect(request.expectedParent, snapshot.parent);
  // A second request built from the same snapshot gets a different ID, so the ID tells requests
  // apart and not items.
  EXPECT_NE(PrivilegedRoute::request(snapshot).requestID, request.requestID);
}

// Every disposition, with the bundle gone or still present after the helper answered.
TEST(UninstallPrivilegedTrashTests, DispositionsMapToSuccessOrOneFailure) {
  struct Case {
    std::string name;
    Disposition disposition;
    bool bundleGone;
    std::optional<std::string> reason;
    std::optional<std::string> destination;
    std::optional<std::string> recoveryPath;
    std::string expectedCode;  // empty: success
    // When set, the failure names recoveryPath instead of the bundle, so a row that sets it must
    // also give a recoveryPath.
    bool failsAtRecoveryPath = false;
  };
  // Success needs four things together: the moved disposition, no reason, a destination and a
  // source that is gone. The three rows after the first each break one of the last three. The test
  // never creates /trash/Foo.app, so the first row also shows that the route does not require the
  // item to be found at the reported destination.
  const std::vector<Case> cases = {
      {"moved", Disposition::moved, true, {}, "/trash/Foo.app", {}, ""},
      {"moved with a reason",
       Disposition::moved,
       true,
       "helper_rename_failed",
       "/trash/Foo.app",
       {},
       "uninstall_system_result_unknown"},
      {"moved without destination",
       Disposition::moved,
       true,
       {},
       {},
       {},
       "uninstall_system_result_unknown"},
      {"moved but still there",
       Disposition::moved,
       false,
       {},
       "/trash/Foo.app",
       {},
       "uninstall_system_result_unknown"},
      {"recovered", Disposition::recoveredOriginal, false, {}, {}, {}, "uninstall_helper_restored"},
      {"retained with a path",
       Disposition::retainedStaging,
       true,
       {},
       {},
       "/staging/Foo.app",
       "uninstall_helper_recovery_required",
       true},
      {"retained without a path",
       Disposition::retainedStaging,
       true,
       {},
       {},
       {},
       "uninstall_helper_recovery_required"},
      {"committed unknown",
       Disposition::committedUnknown,
       true,
       {},
       "/trash/Foo.app",
       {},
       "uninstall_system_result_unknown"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    PrivilegedFixture fixture;
    FakeClient client([&](const UninstallRequest& request) {
      if (testCase.bundleGone) {
        // Only the absence of the bundle at its old path matters here; the place it goes to is
        // deliberately not the reported destination.
        std::rename(fixture.bundle.c_str(), (fixture.home + "/Foo.app").c_str());
      }
      UninstallResult result = resultOf(testCase.disposition, request);
      result.reason = testCase.reason;
      result.destinationPath = testCase.destination;
      result.recoveryPath = testCase.recoveryPath;
      return result;
    });
    const auto outcome =
        PrivilegedRoute::move(fixture.snapshotOf(fixture.bundle), {}, client, fixture.context);
    if (testCase.expectedCode.empty()) {
      EXPECT_TRUE(outcome.hasValue());
      continue;
    }
    // With a recovery path the user is pointed to /staging/Foo.app; the row without one falls back
    // to the bundle's own path.
    const std::string path = testCase.failsAtRecoveryPath ? *testCase.recoveryPath : fixture.bundle;
    EXPECT_EQ(failureOf(outcome),
              (Failure{testCase.expectedCode, path, std::nullopt, std::nullopt}));
  }
}

TEST(UninstallPrivilegedTrashTests, RejectedResultsMapByReasonThenByErrno) {
  struct Case {
    std::optional<std::string> reason;
    std::optional<int> errorNumber;
    bool bundleGone;
    std::string code;
    std::optional<int> expectedErrno;
  };
  // A reason with its own mapping wins over the errno: helper_source_parent_changed with EPERM
  // gives uninstall_identity_changed, while helper_rename_failed with EPERM gives
  // uninstall_operation_not_permitted. The errno is kept in the failure either way. ENOENT means
  // uninstall_missing only if the bundle is really gone; with the bundle still there the result is
  // uninstall_helper_safety_refused.
  const std::vector<Case> cases = {
      {"helper_source_identity_changed", {}, false, "uninstall_identity_changed", {}},
      {"helper_source_parent_changed", EPERM, false, "uninstall_identity_changed", EPERM},
      {"helper_staged_identity_changed", {}, false, "uninstall_identity_changed", {}},
      {"helper_cross_volume", EXDEV, false, "uninstall_cross_volume", EXDEV},
      {"helper_protected_application", {}, false, "uninstall_helper_scope_rejected", {}},
      {"helper_source_path_rejected", {}, false, "uninstall_helper_scope_rejected", {}},
      {"helper_application_metadata_unavailable",
       {},
       false,
       "uninstall_application_metadata_unavailable",
       {}},
      {"helper_application_metadata_invalid",
       {},
       false,
       "uninstall_application_metadata_invalid",
       {}},
      {"helper_package_owned", {}, false, "uninstall_package_owned", {}},
      {"helper_package_database_unavailable", ENOENT, false,
       "uninstall_package_database_unavailable", ENOENT},
      {"helper_rename_failed", EACCES, false, "uninstall_permission_denied", EACCES},
      {"helper_rename_failed", EPERM, false, "uninstall_operation_not_permitted", EPERM},
      {"helper_rename_failed", EBUSY, false, "uninstall_locked", EBUSY},
      {"helper_rename_failed", ELOOP, false, "uninstall_boundary_failed", ELOOP},
      {"helper_rename_failed", {}, false, "uninstall_helper_safety_refused", {}},
      {{}, {}, false, "uninstall_helper_safety_refused", {}},
      {{}, ENOENT, true, "uninstall_missing", ENOENT},
      {{}, ENOENT, false, "uninstall_helper_safety_refused", ENOENT},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.reason.value_or("<none>") + " " +
                 std::to_string(testCase.errorNumber.value_or(-1)));
    PrivilegedFixture fixture;
    FakeClient client([&](const UninstallRequest& request) {
      if (testCase.bundleGone) {
        std::rename(fixture.bundle.c_str(), (fixture.home + "/Foo.app").c_str());
      }
      UninstallResult result = resultOf(Disposition::rejected, request);
      result.reason = testCase.reason;
      result.errorNumber = testCase.errorNumber;
      return result;
    });
    // Rejected results carry the operation privileged_trash, even in rows without an errno.
    EXPECT_EQ(failureOf(PrivilegedRoute::move(fixture.snapshotOf(fixture.bundle), {}, client,
                                              fixture.context)),
              (Failure{testCase.code, fixture.bundle, testCase.expectedErrno,
                       std::string("privileged_trash")}));
  }
}

TEST(UninstallPrivilegedTrashTests, ClientErrorsMapOrPassThrough) {
  using Error = PrivilegedRoute::Client::Error;
  const PlatformError other = PlatformError::posix(EIO, "socket");
  struct Case {
    std::string name;
    Error error;
    std::optional<std::string> code;  // none: the error itself comes back
  };
  // Helper failures keep their own code. Core failures are translated, with the identity reason
  // mapped to uninstall_identity_changed and the other one to a scope rejection, and their errno
  // is dropped: EPERM and EACCES go in, but the expected record has no error number. A platform
  // error is not turned into a failure record at all.
  const std::vector<Case> cases = {
      {"busy", UninstallHelperFailure{"resource_mutation_busy"}, "resource_mutation_busy"},
      {"helper scope", UninstallHelperFailure{"uninstall_helper_scope_rejected"},
       "uninstall_helper_scope_rejected"},
      {"denied", UninstallHelperFailure{"uninstall_helper_authorization_denied"},
       "uninstall_helper_authorization_denied"},
      {"core identity", UninstallCoreFailure{"helper_source_identity_changed", EPERM},
       "uninstall_identity_changed"},
      {"other core", UninstallCoreFailure{"helper_open_failed", EACCES},
       "uninstall_helper_scope_rejected"},
      {"cancellation", UninstallSystemTrash::Cancellation{}, "uninstall_authorization_cancelled"},
      {"other", other, std::nullopt},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    PrivilegedFixture fixture;
    FakeClient client([&](const UninstallRequest&) -> Expected<UninstallResult, Error> {
      return Unexpected(testCase.error);
    });
    const auto outcome =
        PrivilegedRoute::move(fixture.snapshotOf(fixture.bundle), {}, client, fixture.context);
    if (!testCase.code) {
      ASSERT_FALSE(outcome.hasValue());
      const auto* passed = std::get_if<PlatformError>(&outcome.error());
      ASSERT_NE(passed, nullptr);
      EXPECT_EQ(passed->code, EIO);
      EXPECT_EQ(passed->message, other.message);
      continue;
    }
    EXPECT_EQ(failureOf(outcome),
              (Failure{*testCase.code, fixture.bundle, std::nullopt, std::nullopt}));
  }
}

TEST(UninstallPrivilegedTrashTests, WithoutAnInstalledClientEveryMoveIsUnavailable) {
  PrivilegedFixture fixture;
  // With nothing installed the slot still yields an object that can be called, so no null check is
  // needed here. The test relies on no earlier test having left a client behind.
  const std::shared_ptr<PrivilegedRoute::Client> standIn = PrivilegedRoute::installedClient();
  EXPECT_EQ(failureOf(PrivilegedRoute::move(fixture.snapshotOf(fixture.bundle), {}, *standIn,
                                            fixture.context)),
            (Failure{"uninstall_helper_unavailable", fixture.bundle, std::nullopt, std::nullopt}));
  EXPECT_TRUE(FileSystem::exists(fixture.bundle));
}

TEST(UninstallPrivilegedTrashTests, TheInstalledClientServesMovesUntilItIsRemoved) {
  PrivilegedFixture fixture;
  const auto client = std::make_shared<FakeClient>([](const UninstallRequest& request) {
    UninstallResult result = resultOf(Disposition::rejected, request);
    result.reason = "helper_cross_volume";
    return result;
  });
  PrivilegedRoute::installClient(client);
  const auto installed = PrivilegedRoute::installedClient();
  // The slot is emptied before the first expectation, so a failed check cannot leave the fake in
  // place for later tests. The pointer fetched above still works, because it shares ownership of
  // the client.
  PrivilegedRoute::installClient(nullptr);
  EXPECT_EQ(installed, client);
  EXPECT_EQ(failureOf(PrivilegedRoute::move(fixture.snapshotOf(fixture.bundle), {}, *installed,
                                            fixture.context))
                .code,
            "uninstall_cross_volume");
  EXPECT_NE(PrivilegedRoute::installedClient(), client);
}

}  // namespace
}  // namespace corvane
