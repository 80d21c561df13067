/*
 * Runs whole uninstalls on a fixture machine and checks what moved, what stayed and which codes
 * were reported. A test builds a temporary folder, a fixture on it and an executor from the
 * fixture's configuration, in that order, because the configuration points into the fixture. The
 * runs show a sequence: leases are taken, a running application is asked to quit, the bundle
 * moves, and its data follows only when the bundle did not fail. Some tests use real processes
 * started from inside the bundle. Others make a folder immutable to provoke a permission refusal,
 * and skip themselves where that is not possible.
 */
#include <chrono>
#include <csignal>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryVolume.hpp>

#include "ImmutableFlag.hpp"
#include "UninstallExecutorFixture.hpp"

namespace corvane {
namespace {

using testing::BundleProcess;
using testing::TemporaryDirectory;
using testing::UninstallFixture;
using Strings = std::vector<std::string>;

// Blocks until the run is over, so callers can check files, processes and notifications at once
// without pumping.
CleanupResult runTrash(UninstallExecutor& executor, std::vector<CleanableItem> items,
                       const std::string& bundle, std::optional<UninstallTargetIdentity> identity,
                       bool force = false) {
  return executor.trash(std::move(items), bundle, std::move(identity), force).get();
}

TEST(UninstallExecutorTests, NothingSelectedTakesNoLeaseAndPostsNothing) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result =
      runTrash(executor, {fixture.item(bundle, 10, false)}, bundle, std::nullopt);
  EXPECT_EQ(result.errors, Strings{"没有勾选任何项"});
  EXPECT_TRUE(result.failedPaths.empty());
  EXPECT_TRUE(fixture.posted.empty());
  // The lease can be taken afterwards, so the run has left none behind.
  EXPECT_TRUE(fixture.leases.acquire({bundle}).has_value());
}

TEST(UninstallExecutorTests, ALeasedPathFailsEverySelectedPathAsBusy) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  const std::string data = fixture.residual("Foo");
  // Kept in a variable so that the lease lasts through the run; as a temporary it would already be
  // released.
  const auto held = fixture.leases.acquireScoped({data});
  ASSERT_TRUE(held.has_value());
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result =
      runTrash(executor, {fixture.item(data), fixture.item(bundle)}, bundle, std::nullopt);
  // Only the data is leased, yet the bundle fails with it: leases are granted for the whole
  // selection or not at all. There is one error for the run, without a path, but two failed paths.
  EXPECT_EQ(result.errors, Strings{"resource_mutation_busy"});
  // Paths in processing order: the bundle first.
  EXPECT_EQ(result.failedPaths, (Strings{bundle, data}));
  EXPECT_TRUE(FileSystem::exists(bundle));
  EXPECT_TRUE(fixture.posted.empty());
}

TEST(UninstallExecutorTests, TheBundleGoesFirstThenItsDataAllRestorableFromTheTrash) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  const std::string data = fixture.residual("Foo");
  UninstallExecutor executor(fixture.configuration());
  // The data is passed before the bundle, so the bundle-first order in the result comes from the
  // executor, not from the input.
  const CleanupResult result = runTrash(
      executor,
      {fixture.item(data, 10), fixture.item(bundle, std::numeric_limits<std::uint64_t>::max())},
      bundle, fixture.identity(bundle, "com.example.foo", {data}));
  EXPECT_TRUE(result.errors.empty()) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(result.trashedPaths, (Strings{bundle, data}));
  EXPECT_EQ(result.succeededPaths, result.trashedPaths);
  EXPECT_EQ(result.cleanedCount, 2);
  // The sum stops at the maximum. Plain addition of 10 to the largest 64-bit value would wrap
  // round to 9.
  EXPECT_EQ(result.movedToTrashBytes, std::numeric_limits<std::uint64_t>::max());
  EXPECT_FALSE(result.requiresForceQuit);
  EXPECT_TRUE(FileSystem::exists(fixture.trashFolder() + "/Foo.app/Contents/MacOS/Foo"));
  EXPECT_TRUE(FileSystem::exists(fixture.trashFolder() + "/Foo"));
  const std::string info = FileSystem::readFile(fixture.trashInfo("Foo.app")).valueOr("");
  // The record must name the original path, or the item could not be restored. The line breaks in
  // the search text make sure a whole line matches and not the start of a longer path.
  EXPECT_NE(info.find("\nPath=" + bundle + "\n"), std::string::npos) << info;
  EXPECT_TRUE(FileSystem::exists(fixture.trashInfo("Foo")));
  // One notification for the run, naming both moved paths, rather than one for each item.
  ASSERT_EQ(fixture.posted.size(), 1u);
  EXPECT_EQ(fixture.posted.front().size(), 2u);
  // The user's own rights were enough here, so the helper was not asked.
  EXPECT_TRUE(fixture.helper->requests.empty());
}

TEST(UninstallExecutorTests, WithoutTheBundleSelectedTheDataMovesAndNothingQuits) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  const std::string data = fixture.residual("Foo");
  // The program runs from the bundle throughout, but just the data is selected; a run that does
  // not move the bundle has no reason to end the application.
  const BundleProcess running(bundle + "/Contents/MacOS/Foo", false);
  ASSERT_TRUE(running.isReady());
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result = runTrash(executor, {fixture.item(data)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {data}));
  EXPECT_EQ(result.trashedPaths, Strings{data});
  EXPECT_TRUE(running.isRunning());
  EXPECT_TRUE(FileSystem::exists(bundle));
}

TEST(UninstallExecutorTests, ARunningApplicationIsAskedToQuitBeforeItsBundleMoves) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  // Started without the option to ignore SIGTERM, so a polite request is enough to end it.
  const BundleProcess running(bundle + "/Contents/MacOS/Foo", false);
  ASSERT_TRUE(running.isReady());
  UninstallExecutor executor(fixture.configuration());
  const auto started = std::chrono::steady_clock::now();
  const CleanupResult result = runTrash(executor, {fixture.item(bundle)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {}));
  // Bounds the whole run. The child stays a zombie until this test reaps it, so the executor must
  // take a zombie for an ended process or it would go on waiting.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(result.trashedPaths, Strings{bundle});
  EXPECT_FALSE(running.isRunning());
  // The signal tells a request to quit from a forced end: SIGKILL here would mean the application
  // had no chance to close.
  EXPECT_EQ(running.endingSignal(), SIGTERM);
}

TEST(UninstallExecutorTests, AnApplicationThatWillNotQuitNeedsTheForcePath) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  const std::string data = fixture.residual("Foo");
  // This one ignores SIGTERM, so without force it outlives the request to quit.
  const BundleProcess running(bundle + "/Contents/MacOS/Foo", true);
  ASSERT_TRUE(running.isReady());
  UninstallExecutor executor(fixture.configuration());
  const UninstallTargetIdentity identity = fixture.identity(bundle, "com.example.foo", {data});

  // The refusal comes before anything moves: both paths are reported as failed, nothing is posted,
  // and the result asks for a forced quit.
  const CleanupResult refused =
      runTrash(executor, {fixture.item(bundle), fixture.item(data)}, bundle, identity);
  EXPECT_TRUE(refused.requiresForceQuit);
  EXPECT_EQ(refused.errors, Strings{"应用仍在运行；未移动任何文件。请确认是否强制退出并继续。"});
  EXPECT_EQ(refused.failedPaths, (Strings{bundle, data}));
  EXPECT_EQ(refused.cleanedCount, 0);
  EXPECT_TRUE(running.isRunning());
  EXPECT_TRUE(fixture.posted.empty());
  EXPECT_TRUE(FileSystem::exists(bundle));

  // Same executor, items and identity, with force as the one difference. It can succeed only if
  // the refused run gave back its leases and left both items in place.
  const CleanupResult forced =
      runTrash(executor, {fixture.item(bundle), fixture.item(data)}, bundle, identity, true);
  EXPECT_FALSE(forced.requiresForceQuit);
  EXPECT_EQ(forced.trashedPaths, (Strings{bundle, data}));
  // A process cannot ignore SIGKILL, unlike the SIGTERM it withstood in the first run.
  EXPECT_EQ(running.endingSignal(), SIGKILL);
}

TEST(UninstallExecutorTests, AnotherUsersProcessRunningTheProgramIsNeverSignalled) {
  TemporaryDirectory root = TemporaryDirectory::forUnprivilegedUser();
  UninstallFixture fixture(root);
  // The child changes its user before it executes the program, so that user must be able to pass
  // through the home folder.
  ASSERT_EQ(::chmod(fixture.apps.home().c_str(), 0755), 0);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  // Runs under a different user id than the test, which needs the right to change users; otherwise
  // the child is not ready and the test stops below.
  const BundleProcess other(bundle + "/Contents/MacOS/Foo", false, 65534);
  ASSERT_TRUE(other.isReady());
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result = runTrash(executor, {fixture.item(bundle)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {}));
  // The bundle moves although the program is still running: moving the files of a running program
  // does not end it.
  EXPECT_EQ(result.trashedPaths, Strings{bundle});
  EXPECT_TRUE(other.isRunning());
}

TEST(UninstallExecutorTests, AFailedBundleMovePreservesEveryResidual) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  const std::string data = fixture.residual("Foo");
  const std::string cache = fixture.residual("Foo Cache");
  UninstallExecutor executor(fixture.configuration());
  // The bundle on disk reports another identifier than the one confirmed.
  const CleanupResult result =
      runTrash(executor, {fixture.item(data), fixture.item(cache), fixture.item(bundle)}, bundle,
               fixture.identity(bundle, "com.example.other", {data, cache}));
  // The bundle comes first with the reason for its refusal, then the data in the order given. Data
  // is kept when its bundle could not go, so the application that remains does not lose its files.
  EXPECT_EQ(result.errors,
            (Strings{"uninstall_identity_changed:" + bundle, "uninstall_data_preserved:" + data,
                     "uninstall_data_preserved:" + cache}));
  EXPECT_EQ(result.failedPaths, (Strings{bundle, data, cache}));
  EXPECT_EQ(result.cleanedCount, 0);
  EXPECT_TRUE(FileSystem::exists(data));
  EXPECT_TRUE(fixture.posted.empty());
}

TEST(UninstallExecutorTests, AMissingItemFailsWithTheBoundarysCode) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  (void)fixture.residual("Foo");
  // Just a path: nothing is written there, while the bundle and another residual do exist.
  const std::string gone = fixture.apps.homePath("Library/Application Support/Foo Gone");
  UninstallExecutor executor(fixture.configuration());
  // The bundle is not selected, so the missing file is judged by itself and not preserved on
  // account of a failed bundle.
  const CleanupResult result = runTrash(executor, {fixture.item(gone)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {gone}));
  EXPECT_EQ(result.errors, Strings{"uninstall_missing:" + gone});
  EXPECT_EQ(result.failedPaths, Strings{gone});
}

TEST(UninstallExecutorTests, UnknownIdentifiersSkipTheIdentifierCheck) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.apps.homeApplications() + "/Bare.app";
  // A bundle folder without an Info.plist, so there is no identifier to read.
  ASSERT_TRUE(FileSystem::createDirectories(bundle + "/Contents", 0755).hasValue());
  // The identifier is made up from the file name: Bare.app loses its extension and becomes
  // unknown.Bare.
  const UninstallTargetIdentity legacy = UninstallExecutor::legacyIdentity(bundle);
  EXPECT_EQ(legacy.bundleID, "unknown.Bare");
  EXPECT_EQ(legacy.displayName, "Bare");
  EXPECT_EQ(legacy.originalAppPath, bundle);
  // The counterpart with an Info.plist: here the identifier is read from the bundle, with no
  // unknown prefix.
  const UninstallTargetIdentity named =
      UninstallExecutor::legacyIdentity(fixture.makeFooApp(fixture.apps.applications()));
  EXPECT_EQ(named.bundleID, "com.example.foo");
  EXPECT_EQ(named.displayName, "Foo");

  UninstallExecutor executor(fixture.configuration());
  // No identity is passed and the bundle has no identifier to compare, yet the move must not fail
  // as a changed identity.
  const CleanupResult result = runTrash(executor, {fixture.item(bundle)}, bundle, std::nullopt);
  EXPECT_EQ(result.trashedPaths, Strings{bundle}) << ::testing::PrintToString(result.errors);
}

TEST(UninstallExecutorTests, ABundleWithoutIdentifierIsUninstalledUnderItsName) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  // Has a name but no identifier; the name then stands in for the identifier in the identity
  // confirmed below, and the two must agree for the move.
  const std::string bundle = fixture.apps.makeBundle(fixture.apps.homeApplications(), "Plain.app",
                                                     {{"CFBundleName", "Plain"}});
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result =
      runTrash(executor, {fixture.item(bundle)}, bundle, fixture.identity(bundle, "Plain", {}));
  EXPECT_EQ(result.trashedPaths, Strings{bundle}) << ::testing::PrintToString(result.errors);
}

TEST(UninstallExecutorTests, ASystemBundleIsBlockedBeforeAnyGate) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  // The bundle and the identity match, so the refusal can come only from where the bundle lies.
  const std::string bundle = fixture.makeFooApp(fixture.apps.systemApplications());
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result = runTrash(executor, {fixture.item(bundle)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {}));
  EXPECT_EQ(result.errors, Strings{"blocked:" + bundle});
  // The helper must not be asked, or its greater rights could move what the run has just blocked.
  EXPECT_TRUE(fixture.helper->requests.empty());
  EXPECT_TRUE(FileSystem::exists(bundle));
}

TEST(UninstallExecutorTests, APermissionRefusalInTheApplicationsFolderGoesToTheHelper) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.applications());
  const std::string data = fixture.residual("Foo");
  // An immutable folder refuses to let entries go even to root, which plain permission bits would
  // not do. The guard is held by pointer so that it can be dropped in the middle of the run.
  auto immutable = std::make_unique<testing::ImmutableGuard>(fixture.apps.applications());
  if (!immutable->isSet()) {
    GTEST_SKIP() << "the file system refuses the immutable attribute";
  }
  // The helper stands in for root: it lifts the attribute and moves the bundle.
  fixture.helper->answer = [&](const UninstallRequest& request) {
    // Must come before the move, since the rename would be refused while the folder is immutable.
    immutable.reset();
    return testing::RecordingHelperClient::moveTo(request,
                                                  fixture.root.makeFolder("helper") + "/Foo.app");
  };
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result =
      runTrash(executor, {fixture.item(bundle), fixture.item(data)}, bundle,
               fixture.identity(bundle, "com.example.foo", {data}));
  // One request for two items: the data lies in the home folder and moved without the helper.
  ASSERT_EQ(fixture.helper->requests.size(), 1u);
  EXPECT_EQ(fixture.helper->requests.front().sourcePath, bundle);
  // The result names the path the bundle came from, not the place the helper moved it to.
  EXPECT_EQ(result.trashedPaths, (Strings{bundle, data}))
      << ::testing::PrintToString(result.errors);
}

TEST(UninstallExecutorTests, AVolumeTrashThatCannotBeCreatedSendsTheBundleToTheHelper) {
  TemporaryDirectory root;
  const testing::TemporaryVolume volume;
  if (!volume.isMounted()) {
    GTEST_SKIP() << volume.reason();
  }
  UninstallFixture fixture(root);
  // The system root, and so the applications folder, on a volume of its own.
  fixture.apps.context = PlatformContext::forHome(fixture.apps.home(), volume.path());
  // The new context replaces the one the fixture had prepared, so the system clock has to be set
  // again.
  fixture.apps.context.clock = std::make_shared<SystemClock>();
  const std::string applications = fixture.apps.context.systemPath("/Applications");
  // The volume has no applications folder of its own yet.
  ASSERT_TRUE(FileSystem::createDirectories(applications, 0755).hasValue());
  const std::string bundle = fixture.makeFooApp(applications);
  // Set after the bundle was made, because the top folder then takes no new entries, a Trash
  // folder included. The applications folder below it is not immutable itself. Being declared
  // last, the guard also goes before the volume does.
  const testing::ImmutableGuard immutable(volume.path());
  if (!immutable.isSet()) {
    GTEST_SKIP() << "the volume refuses the immutable attribute";
  }
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result = runTrash(executor, {fixture.item(bundle)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {}));
  ASSERT_EQ(fixture.helper->requests.size(), 1u) << ::testing::PrintToString(result.errors);
  EXPECT_EQ(fixture.helper->requests.front().sourcePath, bundle);
  // No answer was set, so the helper's default failure comes back with the path of the bundle
  // added.
  EXPECT_EQ(result.errors, Strings{"uninstall_helper_unavailable:" + bundle});
}

TEST(UninstallExecutorTests, AHaltingHelperOutcomeCancelsEveryLaterItem) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.applications());
  const std::string data = fixture.residual("Foo");
  // Stays in force to the end of the test, as this helper only reports an outcome and moves
  // nothing.
  const testing::ImmutableGuard immutable(fixture.apps.applications());
  if (!immutable.isSet()) {
    GTEST_SKIP() << "the file system refuses the immutable attribute";
  }
  // The outcome says that the bundle is held in a staging folder. The recovery path is mere text
  // here; nothing exists at that place.
  fixture.helper->answer = [](const UninstallRequest& request) {
    UninstallResult result;
    result.disposition = UninstallResult::Disposition::retainedStaging;
    result.requestID = request.requestID;
    result.sourcePath = request.sourcePath;
    result.recoveryPath = "/staging/Foo.app";
    return Expected<UninstallResult, UninstallPrivilegedTrash::Client::Error>(result);
  };
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result =
      runTrash(executor, {fixture.item(bundle), fixture.item(data)}, bundle,
               fixture.identity(bundle, "com.example.foo", {data}));
  // The error carries the recovery path instead of the bundle's, so the user can find the item.
  // The data is reported as cancelled and not as preserved: this outcome ends the run, unlike a
  // plain failure of the bundle.
  EXPECT_EQ(result.errors,
            (Strings{"uninstall_helper_recovery_required:/staging/Foo.app", "cancelled"}));
  EXPECT_EQ(result.failedPaths, (Strings{bundle, data}));
}

TEST(UninstallExecutorTests, ThePermissionRefusalInTheHomeApplicationsFolderIsReportedAsIs) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  // The same refusal as in the applications folder of the system root, but in the one inside the
  // home folder, where the executor does not turn to the helper.
  const testing::ImmutableGuard immutable(fixture.apps.homeApplications());
  if (!immutable.isSet()) {
    GTEST_SKIP() << "the file system refuses the immutable attribute";
  }
  UninstallExecutor executor(fixture.configuration());
  const CleanupResult result = runTrash(executor, {fixture.item(bundle)}, bundle,
                                        fixture.identity(bundle, "com.example.foo", {}));
  EXPECT_EQ(result.errors, Strings{"uninstall_operation_not_permitted:" + bundle});
  EXPECT_TRUE(fixture.helper->requests.empty());
}

TEST(UninstallExecutorTests, ACancelledRunReportsEveryItemCancelled) {
  TemporaryDirectory root;
  UninstallFixture fixture(root);
  const std::string bundle = fixture.makeFooApp(fixture.apps.homeApplications());
  const std::string data = fixture.residual("Foo");
  UninstallExecutor executor(fixture.configuration());
  // Stopped before the run begins, so the outcome does not depend on timing. The executor is
  // called directly because runTrash takes no stop token.
  std::stop_source stop;
  stop.request_stop();
  const CleanupResult result =
      executor
          .trash({fixture.item(bundle), fixture.item(data)}, bundle,
                 fixture.identity(bundle, "com.example.foo", {data}), false, stop.get_token())
          .get();
  // One plain code for each selected item, with no path, and the bundle is still in its place.
  EXPECT_EQ(result.errors, (Strings{"cancelled", "cancelled"}));
  EXPECT_TRUE(FileSystem::exists(bundle));
}

}  // namespace
}  // namespace corvane
