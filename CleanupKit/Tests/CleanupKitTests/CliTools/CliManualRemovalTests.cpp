/*
 * Exercises removal of manual-channel tools against a fake machine whose home holds real files and
 * links. A tool's program paths, command names and recorded evidence go into a plan, and its
 * entries are then handed one by one to a Trash operation supplied by the test. That operation
 * only reports success or errors, so steps, errors and trashed paths can be compared while the
 * files stay put. Evidence has to be recorded after the file exists and before it is changed,
 * because both planning and the moves compare it with the disk.
 */
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

#include "CliUninstallFixture.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Program = CliUninstallExecutor::ProgramOutcome;
using Snapshot = UninstallFileBoundary::Snapshot;
using Strings = std::vector<std::string>;

// Helpers create entries under the fake home, plan flattens a plan into strings, and remove drives
// the executor with a recording operation. Because that operation unlinks nothing, one test can
// run remove several times on the same files.
class CliManualRemovalTests : public ::testing::Test {
 protected:
  std::string inHome(std::string_view relative) const { return machine.inHome(relative); }
  std::string file(std::string_view relative) const {
    return machine.root.writeFile("home/" + std::string(relative), "#!/bin/sh\n", 0755);
  }
  std::string link(std::string_view relative, const std::string& destination) const {
    return machine.root.makeLink("home/" + std::string(relative), destination);
  }
  // Records the tool's evidence for each path, as the inventory does.
  static void addEvidence(CliTool& tool, const Strings& paths) {
    for (const std::string& path : paths) {
      tool.manualEntryEvidence.emplace(path, CliManualEntryEvidence::capture(path).value());
    }
  }

  // The plan's paths, or the failure's text.
  Strings plan(const CliTool& tool) const {
    // A refusal becomes a single string starting with "failed ", so one table column can hold
    // either the expected paths in order or the expected error.
    const auto planned = CliUninstallExecutor::manualProgramPlan(tool, machine.home);
    if (!planned) {
      return {"failed " + planned.error().description()};
    }
    Strings paths;
    for (const Snapshot& snapshot : *planned) {
      paths.push_back(snapshot.path);
    }
    return paths;
  }

  // Removes with a Trash operation that unlinks nothing: it records the path (running `before`
  // first) and answers `answer` for it, or a move.
  Program remove(const CliTool& tool, const std::function<void(const Snapshot&)>& before = {},
                 const std::function<Strings(const Snapshot&)>& answer = {}) {
    return CliUninstallExecutor::uninstallManualProgram(
        tool, machine.home, [&](const Snapshot& snapshot) {
          if (before) {
            before(snapshot);
          }
          // Recorded before the answer is known, so refused paths are listed too. The list is only
          // appended to here, and a test that calls remove again has to clear it first.
          moved.push_back(snapshot.path);
          const Strings errors = answer ? answer(snapshot) : Strings{};
          if (!errors.empty()) {
            return CliUninstallExecutor::TrashOutcome{.errors = errors};
          }
          return CliUninstallExecutor::TrashOutcome{.steps = {"trash " + snapshot.path},
                                                    .trashed = {snapshot.path}};
        });
  }

  CliFakeMachine machine;
  Strings moved;
};

TEST_F(CliManualRemovalTests, PlansRefuseSharedFoldersUnsafeNamesAndUnprovenFiles) {
  const std::string folder = machine.root.makeFolder("home/.tool-home");
  const std::string inside = file(".tool-home/bin/tool");
  const std::string ownLink = link(".local/bin/tool", inside);
  const std::string strayLink = link(".local/bin/stray", machine.root.makeFolder("elsewhere"));
  const std::string loose = file(".local/bin/loose");
  struct Case {
    std::string name;
    Strings programPaths;
    Strings bins;
    Strings plan;
  };
  // One refused entry fails the whole plan: in the second case the tool's folder is acceptable,
  // yet bin/ turns the result into an error and no path is returned. Error texts quote the path as
  // it was given, trailing slash included. A link into the tool's folder is planned ahead of the
  // folder, and a path that is gone gives an empty plan, not a failure.
  const std::vector<Case> cases = {
      {"bin root", {inHome("bin")}, {}, {"failed cli_manual_shared_root:" + inHome("bin")}},
      {"bin root with a slash",
       {folder, inHome("bin/")},
       {},
       {"failed cli_manual_shared_root:" + inHome("bin/")}},
      {"local bin root",
       {inHome(".local/bin/")},
       {},
       {"failed cli_manual_shared_root:" + inHome(".local/bin/")}},
      {"slash in a name", {folder}, {"a/b"}, {"failed cli_manual_owner_changed:a/b"}},
      {"dot dot", {folder}, {".."}, {"failed cli_manual_owner_changed:.."}},
      {"dot", {folder}, {"."}, {"failed cli_manual_owner_changed:."}},
      {"empty name", {folder}, {""}, {"failed cli_manual_owner_changed:"}},
      {"file found only as a command",
       {folder},
       {"loose"},
       {"failed cli_manual_ownership_unverified:" + loose}},
      {"link out of the tool",
       {folder},
       {"stray"},
       {"failed cli_manual_owner_changed:" + strayLink}},
      {"link into the tool goes first", {folder}, {"tool"}, {ownLink, folder}},
      {"file named twice", {folder, inside}, {}, {folder, inside}},
      {"nothing left", {inHome(".gone")}, {"absent"}, {}},
  };
  for (const Case& entry : cases) {
    CliTool tool{
        .channel = CliToolChannel::manual, .programPaths = entry.programPaths, .bins = entry.bins};
    addEvidence(tool, {loose});  // evidence alone does not make a command the tool's
    EXPECT_EQ(plan(tool), entry.plan) << entry.name;
  }
}

// The one path is both a program path and the command named tool, yet it is planned once. The
// steps go from no evidence, to matching evidence, to a mode changed from 0755 to 0700, to a
// deleted file, and the recorded evidence stays the same through the last three.
TEST_F(CliManualRemovalTests, ACommandFileCountsOnceAndOnlyWithMatchingEvidence) {
  const std::string command = file(".local/bin/tool");
  CliTool tool{.channel = CliToolChannel::manual, .programPaths = {command}, .bins = {"tool"}};
  EXPECT_EQ(plan(tool), Strings{"failed cli_manual_ownership_unverified:" + command});
  addEvidence(tool, {command});
  EXPECT_EQ(plan(tool), Strings{command});
  ASSERT_EQ(::chmod(command.c_str(), 0700), 0);
  EXPECT_EQ(plan(tool), Strings{"failed cli_manual_owner_changed:" + command});
  // Evidence of a program path that is gone is skipped, not refused.
  ASSERT_EQ(::unlink(command.c_str()), 0);
  EXPECT_THAT(plan(tool), IsEmpty());
  EXPECT_EQ(remove(tool), (Program{.steps = {"manual: nothing to remove"}, .ok = true}));
}

TEST_F(CliManualRemovalTests, EmptyToolsAndFootprints) {
  const CliTool bare{.channel = CliToolChannel::manual};
  EXPECT_EQ(remove(bare), (Program{.steps = {"no program package"}, .ok = true}));
  EXPECT_TRUE(CliUninstallExecutor::programFootprintGone(bare));
  EXPECT_TRUE(
      CliUninstallExecutor::programFootprintGone(CliTool{.programPaths = {"", inHome(".gone")}}));
  // The link exists although its target does not, so the check has to look at the link itself;
  // following it would report the tool as gone.
  const std::string dangling = link(".local/bin/dangling", inHome(".gone"));
  EXPECT_FALSE(CliUninstallExecutor::programFootprintGone(CliTool{.programPaths = {dangling}}));
  EXPECT_THAT(moved, IsEmpty());
}

TEST_F(CliManualRemovalTests, APathThatCannotBeExaminedStillCountsAsPresent) {
  if (::getuid() != 0) {
    GTEST_SKIP() << "needs root to drop to another user";
  }
  // The file inside is not created, but a user without search permission on the folder gets a
  // permission error rather than "not found", and that has to count as present. Root ignores the
  // mode, which is why the check runs in an unprivileged child.
  machine.root.makeFolder("home/.private", 0700);
  const CliTool tool{.programPaths = {inHome(".private/tool")}};
  EXPECT_TRUE(testing::UnprivilegedChild::run([&]() -> std::string {
    return CliUninstallExecutor::programFootprintGone(tool) ? "counted as gone" : "";
  }));
}

TEST_F(CliManualRemovalTests, MovesStopAtStaleEvidenceOrAStoppingCode) {
  const std::string folder = machine.root.makeFolder("home/.tool-home");
  const std::string command = file(".local/bin/tool");
  const std::string shim = link(".local/bin/tool-shim", file(".tool-home/bin/tool"));
  // The planned order is shim, command, folder, because the link goes first even though it comes
  // from bins.
  CliTool tool{
      .channel = CliToolChannel::manual, .programPaths = {command, folder}, .bins = {"tool-shim"}};
  addEvidence(tool, {command});

  // The first move (the link) touches the command file, whose evidence then no longer holds.
  const Program stale = remove(tool, [&](const Snapshot&) { ::chmod(command.c_str(), 0700); });
  EXPECT_EQ(stale, (Program{.steps = {"trash " + shim},
                            .errors = {"cli_manual_owner_changed:" + command},
                            .ok = false,
                            .trashed = {shim}}));
  EXPECT_THAT(moved, ElementsAre(shim));

  ::chmod(command.c_str(), 0755);
  // With the mode back at 0755 the evidence recorded earlier matches again, although chmod has
  // moved the inode's change time. Without that match the next run would fail before reaching the
  // operation.
  moved.clear();
  const Program halted = remove(tool, {}, [](const Snapshot& snapshot) {
    return Strings{"uninstall_authorization_cancelled:" + snapshot.path};
  });
  EXPECT_EQ(halted, (Program{.errors = {"uninstall_authorization_cancelled:" + shim}}));
  EXPECT_THAT(moved, ElementsAre(shim));

  moved.clear();
  // A locked entry is an error for that entry alone: the command and the folder are still moved,
  // and ok is false. The cancelled authorization above ends the run at the first entry instead.
  const Program failedOne = remove(tool, {}, [&](const Snapshot& snapshot) {
    return snapshot.path == shim ? Strings{"uninstall_locked:" + shim} : Strings{};
  });
  EXPECT_EQ(failedOne, (Program{.steps = {"trash " + command, "trash " + folder},
                                .errors = {"uninstall_locked:" + shim},
                                .ok = false,
                                .trashed = {command, folder}}));

  // Stop is requested before the call, so the result carries just the cancellation error and no
  // steps.
  CancellationSource source;
  source.request_stop();
  EXPECT_EQ(
      CliUninstallExecutor::uninstallManualProgram(
          tool, machine.home, [](const Snapshot&) { return CliUninstallExecutor::TrashOutcome{}; },
          source.get_token()),
      (Program{.errors = {"cancelled"}}));
}

}  // namespace
}  // namespace corvane
