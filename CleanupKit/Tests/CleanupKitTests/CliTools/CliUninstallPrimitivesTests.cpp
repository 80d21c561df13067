/*
 * Tests the building blocks below a whole uninstall: the rule for which errors stop a run, the
 * running of one command, and the move of one path to the trash. A path has to pass the gate for
 * allowed places, the protection of the product's own folders, the guard for AI tools in use and
 * the identity check before it moves. The tests use real files in a temporary home and compare
 * complete outcomes, so an extra step or error fails them too. Where a path is refused, they check
 * that it still exists.
 */
#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>

#include "CliUninstallFixture.hpp"
#include "GuardTestSupport.hpp"
#include "ImmutableFlag.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Outcome = CliUninstallExecutor::TrashOutcome;
using Strings = std::vector<std::string>;

// Both helpers work below the fake home folder; file also creates the file and returns its full
// path. Changes to the machine's context have to be made before executor() is called.
class CliUninstallPrimitivesTests : public ::testing::Test {
 protected:
  std::string inHome(std::string_view relative) const { return fixture.machine.inHome(relative); }
  std::string file(std::string_view relative, std::string_view content = "x") const {
    return fixture.machine.root.writeFile("home/" + std::string(relative), content);
  }

  testing::CliUninstallFixture fixture;
};

// The code is the text before the first colon and must match as a whole. So a path with a colon of
// its own does no harm, while a prefix "x:" or an ending "_later" prevents the match. One such
// entry among several is enough.
TEST(CliUninstallStopRuleTests, OnlyACancelledAuthorizationOrAnUnknownOutcomeStops) {
  struct Case {
    Strings errors;
    bool stops;
  };
  for (const auto& [errors, stops] : std::vector<Case>{
           {{}, false},
           {{"uninstall_authorization_cancelled:/a/b"}, true},
           {{"uninstall_authorization_cancelled"}, true},
           {{"blocked:/a", "uninstall_system_result_unknown:/a:b"}, true},
           {{"uninstall_locked:/a", "blocked:/b"}, false},
           {{"x:uninstall_authorization_cancelled"}, false},
           {{"uninstall_authorization_cancelled_later"}, false},
       }) {
    EXPECT_EQ(CliUninstallExecutor::requiresStopping(errors), stops)
        << ::testing::PrintToString(errors);
  }
}

TEST_F(CliUninstallPrimitivesTests, CommandsReportStatusOutputAndOneFailureCode) {
  // Writes the body to a script and runs it as a real process, with 30 seconds as a generous limit
  // for cases that are not about time.
  const auto run = [&](const std::string& body, double timeout = 30,
                       const CancellationToken& token = {}) {
    return CliUninstallExecutor::runCapture({fixture.machine.script("probe", body)}, timeout,
                                            token);
  };
  EXPECT_EQ(run("echo out; echo noise >&2\n"),
            (CliUninstallExecutor::ProcOut{.status = 0, .stdout = "out\n", .failureCode = ""}));
  // The exit status is passed on unchanged while the failure code comes from the error text, which
  // must not leak into stdout.
  EXPECT_EQ(run("echo 'npm ERR! EACCES: permission denied' >&2; exit 243\n"),
            (CliUninstallExecutor::ProcOut{
                .status = 243, .stdout = "", .failureCode = "command_permission_denied"}));
  // Without error text the exit status decides; 126 is the shell's status for a command that was
  // found but could not be executed.
  EXPECT_EQ(run("exit 126\n").failureCode, "command_not_executable");
  // A command that exits 0 after overrunning its cap did not succeed.
  const CliUninstallExecutor::ProcOut flooded = run("head -c 9000000 /dev/zero\n");
  // The 9,000,000 bytes lie above the output cap. Status -1 replaces the command's own 0, so a
  // caller that looks at the status alone does not take cut-off output for complete.
  EXPECT_EQ(flooded.status, -1);
  EXPECT_EQ(flooded.failureCode, "output_limit");
  const CliUninstallExecutor::ProcOut slow =
      run("echo 'Permission denied' >&2; exec sleep 30\n", 0.3);
  // The script prints "Permission denied" before it hangs, yet the timeout must win over the text.
  // The exec makes sleep replace the shell, so ending the process leaves no child behind.
  EXPECT_NE(slow.status, 0);
  EXPECT_EQ(slow.failureCode, "timeout");
  CancellationSource source;
  source.request_stop();
  // The token is stopped before the start, so this ends at once instead of after 30 seconds.
  EXPECT_EQ(run("exec sleep 30\n", 30, source.get_token()).failureCode, "cancelled");
  EXPECT_EQ(CliUninstallExecutor::runCapture({inHome("absent")}, 5),
            (CliUninstallExecutor::ProcOut{
                .status = -1, .stdout = "", .failureCode = "command_launch_failed"}));
}

// One row for each kind of answer. Agents are accepted directly in LaunchAgents but not in a
// deeper folder, and units as ".service" files in "systemd/user" but not in another folder or with
// another extension.
TEST_F(CliUninstallPrimitivesTests, TrashMovesOnlyWhatTheGateAndTheGuardsAllow) {
  const std::string agent = file("Library/LaunchAgents/com.tool.agent.plist");
  const std::string unit = file(".config/systemd/user/tool.service");
  const std::string data = file(".codex/sessions/one.jsonl");
  const std::string nestedAgent = file("Library/LaunchAgents/deeper/com.tool.plist");
  const std::string strayUnit = file(".config/other/tool.service");
  const std::string wrongExtension = file(".config/systemd/user/tool.timer");
  const std::string documents = file("Documents/notes.txt");
  const std::string ownCache = file("Library/Caches/COrvane/cache.db");
  const std::string missing = inHome(".codex/gone");
  struct Case {
    std::string path;
    Outcome outcome;
  };
  // A missing path is a step without an error. The refused paths name themselves after "blocked:",
  // while the product's own data gives the bare code "protected_data".
  const std::vector<Case> cases = {
      {missing, Outcome{.steps = {"skip missing " + missing}}},
      {agent, Outcome{.steps = {"trash " + agent}, .trashed = {agent}, .freed = 7}},
      {unit, Outcome{.steps = {"trash " + unit}, .trashed = {unit}, .freed = 7}},
      {data, Outcome{.steps = {"trash " + data}, .trashed = {data}, .freed = 7}},
      {nestedAgent, Outcome{.errors = {"blocked:" + nestedAgent}}},
      {strayUnit, Outcome{.errors = {"blocked:" + strayUnit}}},
      {wrongExtension, Outcome{.errors = {"blocked:" + wrongExtension}}},
      {documents, Outcome{.errors = {"blocked:" + documents}}},
      {ownCache, Outcome{.errors = {"protected_data"}}},
  };
  const CliUninstallExecutor executor = fixture.executor();
  for (const Case& entry : cases) {
    // The 7 is a size hint given by the caller. The files hold a single byte, so the expected
    // freed value shows that the hint is passed on and not measured again.
    EXPECT_EQ(executor.trashPath(entry.path, 7, std::nullopt), entry.outcome) << entry.path;
  }
  EXPECT_FALSE(FileSystem::exists(unit));
  EXPECT_TRUE(FileSystem::exists(fixture.trashFolder() + "/tool.service"));
  EXPECT_TRUE(FileSystem::exists(fixture.trashInfo("tool.service")));
  EXPECT_TRUE(FileSystem::exists(fixture.trashFolder() + "/com.tool.agent.plist"));
  EXPECT_TRUE(FileSystem::exists(ownCache));
}

TEST_F(CliUninstallPrimitivesTests, TheProductsOwnFoldersAreProtectedInEveryForm) {
  // The product's XDG folders placed where the gate otherwise accepts entries.
  testing::TemporaryDirectory& root = fixture.machine.root;
  // A reference, so the assignments below change the machine itself. They must come before the
  // executor is made further down.
  PlatformContext& context = fixture.machine.environment.context;
  context.configHome = root.makeFolder("home/.cache/config");
  context.dataHome = root.makeFolder("home/.cache/data");
  context.cacheHome = root.makeFolder("home/.cache/tool/cache");
  const std::string bundle = root.makeFolder("home/.cache/data/zir.oruziru.rod");
  root.makeLink("home/.cache/data-link", context.dataHome);
  // Covers a folder with and without a slash at the end, a path through a linked folder, and
  // ".cache/tool", which is not the product's own but holds its cache and would take it along.
  const std::vector<std::string> protectedPaths = {
      file(".cache/data/Corvane/state.json"),
      bundle,
      bundle + "/",
      file(".cache/config/Corvane/defaults.json"),
      file(".cache/config/zir.oruziru.rod/settings.json"),
      file(".cache/tool/cache/Corvane/qmlcache/x.qmlc"),
      root.makeFolder("home/.cache/tool/cache/zir.oruziru.rod"),
      // Through a linked folder, and a folder holding the product's folders.
      inHome(".cache/data-link/Corvane/state.json"),
      inHome(".cache/tool"),
      // Library trees, whole components in any letter case.
      file("Library/Caches/COrvane/cache.db"),
      file("Library/Caches/zir.oruziru.rod/cache.db"),
      file("Library/Caches/zir.oruziru.rod.helper/cache.db"),
      file("Library/Caches/com.corvane.Corvane/cache.db"),
  };
  const CliUninstallExecutor executor = fixture.executor();
  for (const std::string& path : protectedPaths) {
    EXPECT_EQ(executor.trashPath(path, 0, std::nullopt), Outcome{.errors = {"protected_data"}})
        << path;
  }
  // A second loop after all attempts: some paths contain or lead to others, so a wrong move by a
  // later entry would also show in an earlier one.
  for (const std::string& path : protectedPaths) {
    EXPECT_TRUE(FileSystem::exists(path)) << path;
  }
}

// The counterpart of the test above: protection compares whole path components, so a longer name
// such as "Corvane2" or "MyCorvane" moves. After the bundle id a dot continues the match, as in
// "zir.oruziru.rod.helper", but "-other" or "ent" does not.
TEST_F(CliUninstallPrimitivesTests, ANameThatOnlyHoldsTheProductsNameMoves) {
  PlatformContext& context = fixture.machine.environment.context;
  context.dataHome = fixture.machine.root.makeFolder("home/.cache/data");
  const std::vector<std::string> paths = {
      file(".cache/data/zir.oruziru.rod-other/x"), file(".cache/data/Corvane2/x"),
      file("Library/Caches/corvane-notes/x"),      file("Library/Caches/MyCorvane/x"),
      file("Library/Caches/tool/corvane.log"),     file("Library/Caches/zir.oruziru.rodent/x"),
  };
  const CliUninstallExecutor executor = fixture.executor();
  for (const std::string& path : paths) {
    EXPECT_THAT(executor.trashPath(path, 0, std::nullopt).trashed, ElementsAre(path)) << path;
  }
}

// The checks apply to the link's own place, not to its target. Even a link to the product's
// protected state file may go, since moving it leaves that file untouched.
TEST_F(CliUninstallPrimitivesTests, ALinkMovesAsItselfAndItsTargetStays) {
  testing::TemporaryDirectory& root = fixture.machine.root;
  PlatformContext& context = fixture.machine.environment.context;
  context.dataHome = root.makeFolder("home/.cache/data");
  const std::string program = file(".claude/local/claude", "#!/bin/sh\n");
  const std::string state = file(".cache/data/Corvane/state.json");
  const std::string command = root.makeLink("home/.local/bin/claude", program);
  const std::string stateLink = root.makeLink("home/.cache/state-link", state);
  const CliUninstallExecutor executor = fixture.executor();
  for (const auto& [link, target] :
       std::vector<std::pair<std::string, std::string>>{{command, program}, {stateLink, state}}) {
    EXPECT_EQ(executor.trashPath(link, 3, std::nullopt),
              (Outcome{.steps = {"trash " + link}, .trashed = {link}, .freed = 3}))
        << link;
    EXPECT_FALSE(FileSystem::isSymbolicLink(link)) << link;
    // Looks in the trash for a link, which rules out that a copy of the target was moved there.
    EXPECT_TRUE(FileSystem::isSymbolicLink(
        Path::appendingComponent(context.userTrashFolder(), Path::lastComponent(link))))
        << link;
    EXPECT_TRUE(FileSystem::exists(target)) << target;
  }

  // A command link of a running tool waits for it.
  const std::string again = root.makeLink("home/.local/bin/claude", program);
  // The first probe reports activity for Claude alone and the second finds no open files, so a
  // refusal can only come from matching the link to its tool.
  const CliUninstallExecutor busy = fixture.executor(AIToolCleanupGuard(
      [](AITool tool) {
        return tool == AITool::claude ? AIToolCleanupActivity::inUse : AIToolCleanupActivity::idle;
      },
      [](const std::string&) { return AIToolCleanupActivity::idle; }));
  EXPECT_EQ(busy.trashPath(again, 0, std::nullopt),
            Outcome{.errors = {"ai_cleanup_in_use:" + again}});
  EXPECT_TRUE(FileSystem::isSymbolicLink(again));
}

// A caller that examined a file earlier can hand in that snapshot, and the move is refused if
// another file has taken its place since.
TEST_F(CliUninstallPrimitivesTests, AGivenSnapshotIsUsedAsItIs) {
  const std::string data = file("Library/Caches/tool/config.toml", "old");
  const UninstallFileBoundary::Snapshot before = UninstallFileBoundary::snapshot(data).value();
  // The replacement is made while the old file still exists, so it is another node.
  const std::string replacement = file("Library/Caches/tool/config.toml.new", "new");
  // The rename puts the new file at the old path in one step, so the path exists throughout and
  // only the identity differs.
  ASSERT_EQ(::rename(replacement.c_str(), data.c_str()), 0);
  const CliUninstallExecutor executor = fixture.executor();
  const Outcome stale = executor.trashPath(data, 3, before);
  EXPECT_THAT(stale.errors, ElementsAre("uninstall_identity_changed:" + data));
  EXPECT_THAT(stale.trashed, IsEmpty());
  EXPECT_TRUE(FileSystem::exists(data));
  // Without a snapshot the executor takes the file as it finds it now, so the same path moves.
  // This shows that the refusal came from the old snapshot and not from the place.
  EXPECT_THAT(executor.trashPath(data, 3, std::nullopt).trashed, ElementsAre(data));
}

TEST_F(CliUninstallPrimitivesTests, DataAnAIToolHoldsOpenStaysInPlace) {
  const std::string session = file(".codex/sessions/live.jsonl");
  // A separate process keeps the file open. The variable has to live until the end of the test, or
  // the file could be closed before the probe looks.
  const std::optional<HelperProcess> holder = holdOpen(session);
  ASSERT_TRUE(holder);
  const CleanupProbeSettings settings = patientProbeSettings();
  // The activity probe always answers idle, which leaves the real check for open files as the one
  // reason to refuse.
  const CliUninstallExecutor executor = fixture.executor(
      AIToolCleanupGuard([](AITool) { return AIToolCleanupActivity::idle; },
                         [settings](const std::string& path) {
                           return AIToolCleanupGuard::liveOpenFileState(path, settings);
                         }));
  EXPECT_EQ(executor.trashPath(session, 0, std::nullopt),
            Outcome{.errors = {"ai_cleanup_open_files:" + session}});
  EXPECT_TRUE(FileSystem::exists(session));
}

TEST_F(CliUninstallPrimitivesTests, AnImmutableItemIsReportedAsLocked) {
  const std::string data = file(".codex/pinned.json");
  // Has to stay in scope during trashPath, because the item must still be immutable when the move
  // is tried.
  const testing::ImmutableGuard immutable(data);
  // Setting the attribute can need rights or a file system that the test machine lacks. Skipping
  // keeps that apart from a real failure.
  if (!immutable.isSet()) {
    GTEST_SKIP() << "the immutable attribute is refused here";
  }
  EXPECT_EQ(fixture.executor().trashPath(data, 0, std::nullopt),
            Outcome{.errors = {"uninstall_locked:" + data}});
}

}  // namespace
}  // namespace corvane
