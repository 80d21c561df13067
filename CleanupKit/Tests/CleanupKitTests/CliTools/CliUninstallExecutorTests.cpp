/*
 * Runs whole uninstalls against a fake home folder and checks the result, the commands that ran,
 * the paths announced afterwards and the files left on disk. A run takes leases, stops the tool's
 * agents, removes the program and then trashes the data, and a failed phase keeps the later ones
 * from starting. The launchctl, systemctl and npm commands are logging scripts with scripted exit
 * statuses, so failures can be placed at an exact call. Logs, leases and posted paths live in the
 * fixture and add up over several uninstalls in one test.
 */
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupTestSupport/TrashClient.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/PropertyList.hpp>

#include "CliUninstallFixture.hpp"

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAreArray;
using Strings = std::vector<std::string>;

// The empty selectedDataPaths does not mean "none": with trashDataDirs set, all data folders of
// the tool are moved.
const CliUninstallOptions everything{
    .stopAgents = true, .uninstallProgram = true, .trashDataDirs = true, .selectedDataPaths = {}};

// Holds the fake machine and the builders for tools and agents. Both service managers are replaced
// before a test starts, so no uninstall here reaches the agents of the account that runs the
// tests.
class CliUninstallExecutorTests : public ::testing::Test {
 protected:
  CliUninstallExecutorTests() {
    machine().environment.launchctlPath = fixture.loggingCommand("launchctl");
    machine().environment.systemctlPath = fixture.loggingCommand("systemctl");
  }

  CliFakeMachine& machine() { return fixture.machine; }
  std::string inHome(std::string_view relative) { return machine().inHome(relative); }
  // Returns the folder, not the file in it. The file gives later checks something to find, such as
  // ".codex/data.bin".
  std::string folderWithFile(std::string_view relative) {
    machine().root.writeFile("home/" + std::string(relative) + "/data.bin", "data");
    return inHome(relative);
  }

  // A hand-installed tool under "Library/Developer/tool" (a folder the gate accepts) with a command
  // link, two data folders and the given agents.
  CliTool manualTool() {
    // The command link leads into the program folder and has the name listed in bins. It is not
    // one of the programPaths, yet a full uninstall is expected to find and trash it.
    const std::string program =
        machine().root.writeFile("home/Library/Developer/tool/tool", "#!/bin/sh\n", 0755);
    machine().root.makeLink("home/.local/bin/tool", program);
    // The sizes are made-up hints, not the sizes on disk, and differ so that a sum shows which
    // parts were counted: 1000 for the program, 20 and 300 for the data, 1320 for everything.
    return CliTool{.id = "product:claude",
                   .displayName = "Claude",
                   .channel = CliToolChannel::manual,
                   .packageId = "claude",
                   .programPaths = {inHome("Library/Developer/tool")},
                   .programBytes = 1000,
                   .dataDirs = {{folderWithFile(".claude/projects"), 20, ""},
                                {folderWithFile(".codex"), 300, ""}},
                   .bins = {"tool"}};
  }

  // A launch agent property list whose program is `program`.
  CliLaunchAgentInfo launchAgent(const std::string& label, const std::string& program) {
    // The program is the first element of ProgramArguments. The ownership check depends on it: an
    // agent is stopped when this path lies in an existing program folder of the tool.
    const Result<std::string> bytes = PropertyList::serialize(
        PropertyValue::Dictionary{{"Label", label},
                                  {"ProgramArguments", PropertyValue(Strings{program, "serve"})}},
        PropertyList::Format::xml);
    return {label,
            machine().root.writeFile("home/Library/LaunchAgents/" + label + ".plist",
                                     bytes.valueOr(std::string())),
            false};
  }

  // The systemd counterpart of launchAgent. The program is named by ExecStart, and the last field
  // is true, which makes the uninstall use systemctl instead of launchctl.
  CliLaunchAgentInfo unitAgent(const std::string& label, const std::string& program) {
    return {label,
            machine().root.writeFile(
                "home/.config/systemd/user/" + label + ".service",
                "[Unit]\nDescription=tool\n[Service]\nExecStart=" + program + " serve\n"),
            true};
  }

  // Builds a new executor for each call, so a second uninstall in a test carries over nothing but
  // the fixture's state and the files on disk.
  CliUninstallResult uninstall(const CliTool& tool, const CliUninstallOptions& options,
                               const CancellationToken& token = {}) {
    return fixture.executor().uninstall(tool, options, token);
  }

  // The launchctl domain of the current user's graphical session, for example "gui/501" for user
  // id 501.
  std::string domain() const { return "gui/" + std::to_string(::getuid()); }

  testing::CliUninstallFixture fixture;
};

// Four ways to end before the first change: a busy lease, a protected tool, no chosen option and a
// cancelled token. They share one tool, so the checks at the end cover all of them together.
TEST_F(CliUninstallExecutorTests, ABusyLeaseAProtectedToolOrNoOptionChangesNothing) {
  CliTool tool = manualTool();
  tool.agents = {launchAgent("com.claude.agent", inHome("Library/Developer/tool/tool"))};
  {
    // The lease is on a file inside ".codex" while the tool names the folder, so the conflict has
    // to be found through nesting and not by equal paths. The inner block releases it, otherwise
    // the later cases would be busy as well.
    const auto other = fixture.leases.acquireScoped({inHome(".codex/data.bin")});
    ASSERT_TRUE(other);
    EXPECT_EQ(uninstall(tool, everything),
              CliUninstallResult{.errors = {"resource_mutation_busy"}});
  }
  CliTool guarded = tool;
  guarded.isProtected = true;
  EXPECT_EQ(uninstall(guarded, everything), CliUninstallResult{.errors = {"protected"}});
  // Having nothing to do is a success: the result is empty and ok() holds.
  const CliUninstallResult idle = uninstall(tool, CliUninstallOptions{});
  EXPECT_EQ(idle, CliUninstallResult{});
  EXPECT_TRUE(idle.ok());
  CancellationSource source;
  // The stop is requested before the call, so the run must notice it before it touches the agent.
  source.request_stop();
  EXPECT_EQ(uninstall(tool, everything, source.get_token()),
            CliUninstallResult{.errors = {"cancelled"}});

  EXPECT_THAT(fixture.posted, IsEmpty());
  // Also shows that the runs which ended early gave back their leases.
  EXPECT_EQ(fixture.leases.leaseCount(), 0U);
  EXPECT_THAT(fixture.log("launchctl"), IsEmpty());
  EXPECT_TRUE(FileSystem::exists(tool.agents[0].plistPath));
  EXPECT_TRUE(FileSystem::exists(inHome("Library/Developer/tool/tool")));
}

// The full path through all phases, with an agent that gives in to the last of three stop
// commands.
TEST_F(CliUninstallExecutorTests, AManualToolGoesWithItsAgentLinkAndData) {
  CliTool tool = manualTool();
  const CliLaunchAgentInfo agent =
      launchAgent("com.claude.agent", inHome("Library/Developer/tool/tool"));
  tool.agents = {agent};
  // One status for each call in order: both bootout forms fail and unload succeeds. That is why
  // the expected step says "launchctl unload" and no error is left from the first two.
  fixture.scriptStatuses("launchctl", {1, 1, 0});

  const CliUninstallResult result = uninstall(tool, everything);
  const std::string link = inHome(".local/bin/tool");
  // The order matters: the agent is stopped before its property list moves, and the command link
  // goes before the folder it points into. The 1320 bytes are 1000 + 20 + 300, with nothing for
  // the property list or the link. They are not counted as freed, since items in the trash still
  // take up space.
  EXPECT_EQ(result,
            (CliUninstallResult{
                .steps = {"launchctl unload com.claude.agent", "trash " + agent.plistPath,
                          "trash " + link, "trash " + inHome("Library/Developer/tool"),
                          "trash " + inHome(".claude/projects"), "trash " + inHome(".codex")},
                .errors = {},
                .trashedPaths = {agent.plistPath, link, inHome("Library/Developer/tool"),
                                 inHome(".claude/projects"), inHome(".codex")},
                .freedBytes = 0,
                .movedToTrashBytes = 1320,
                .programUninstalled = true,
                .agentsStopped = 1}));
  // The first attempt names the property list, the second the label in the user's domain, and the
  // third uses the older unload command.
  EXPECT_THAT(fixture.log("launchctl"),
              ElementsAre("[bootout][" + domain() + "][" + agent.plistPath + "]",
                          "[bootout][" + domain() + "/com.claude.agent]",
                          "[unload][" + agent.plistPath + "]"));
  // The lease paths, then the command link that was no lease path.
  ASSERT_EQ(fixture.posted.size(), 1U);
  EXPECT_THAT(fixture.posted[0], UnorderedElementsAreArray(
                                     {inHome("Library/Developer/tool"), inHome(".claude/projects"),
                                      inHome(".codex"), agent.plistPath, link}));
  // The link's target has moved too, so this asks for the link itself and not for what it leads
  // to.
  EXPECT_FALSE(FileSystem::isSymbolicLink(link));
  EXPECT_TRUE(FileSystem::exists(fixture.trashFolder() + "/com.claude.agent.plist"));
  EXPECT_EQ(fixture.leases.leaseCount(), 0U);
}

TEST_F(CliUninstallExecutorTests, AToolInstalledInsideItsOwnDataFolderGoesWithItsCommandLink) {
  // Claude Code's own installer: the program in ~/.claude/local, a command link to it.
  const std::string program =
      machine().root.writeFile("home/.claude/local/claude", "#!/bin/sh\n", 0755);
  const std::string link = machine().root.makeLink("home/.local/bin/claude", program);
  const CliTool tool{.id = "product:claude",
                     .displayName = "Claude",
                     .channel = CliToolChannel::manual,
                     .packageId = "claude",
                     .programPaths = {inHome(".claude/local")},
                     .programBytes = 1000,
                     .dataDirs = {{folderWithFile(".claude/projects"), 20, ""}},
                     .bins = {"claude"}};

  // Program and data are neighbours under ".claude". The two folders move separately, and
  // ".claude" itself is not among the trashed paths.
  const CliUninstallResult result = uninstall(tool, everything);
  EXPECT_THAT(result.errors, IsEmpty());
  EXPECT_EQ(result.trashedPaths,
            (Strings{link, inHome(".claude/local"), inHome(".claude/projects")}));
  EXPECT_TRUE(result.programUninstalled);
  // The link arrives in the trash as a link named "claude", next to the program folder "local"
  // that holds the real file of the same name. Had the link been followed, a regular file would
  // lie here.
  EXPECT_TRUE(FileSystem::isSymbolicLink(fixture.trashFolder() + "/claude"));
  EXPECT_TRUE(FileSystem::exists(fixture.trashFolder() + "/local/claude"));
}

// Three runs on the same tool, each ended in the agent phase. The launchctl log keeps growing, so
// its size after each run shows how many commands that run added.
TEST_F(CliUninstallExecutorTests, AgentsThatCannotBeProvenOrStoppedKeepEverything) {
  CliTool tool = manualTool();
  const CliLaunchAgentInfo agent =
      launchAgent("com.claude.agent", inHome("Library/Developer/tool/tool"));
  tool.agents = {agent};

  // The property list is replaced while the first command runs: the second never runs.
  machine().environment.launchctlPath = fixture.loggingCommand(
      "launchctl", "[ \"$n\" = 1 ] && { cp '" + agent.plistPath + "' '" + agent.plistPath +
                       ".new'; mv '" + agent.plistPath + ".new' '" + agent.plistPath + "'; }");
  // Status 1 would normally lead to the second command. The copy has the same bytes but is another
  // file, so the check before that command has to compare identity and not just content.
  fixture.scriptStatuses("launchctl", {1});
  EXPECT_EQ(uninstall(tool, everything),
            CliUninstallResult{.errors = {"cli_agent_owner_changed:" + agent.plistPath}});
  EXPECT_EQ(fixture.log("launchctl").size(), 1U);

  // All three commands fail: the third one's code and the agent's path; the run stops.
  machine().environment.launchctlPath = fixture.loggingCommand("launchctl");
  // Statuses count from the start of the log: the first entry belongs to the call already made,
  // the other three to this run. That gives the 1 + 3 = 4 logged calls expected below.
  fixture.scriptStatuses("launchctl", {1, 1, 1, 1});
  fixture.scriptStderr("launchctl", "Operation not permitted\n");
  // Two errors for one agent: the reason, taken from the command's error output, and then the
  // agent it concerns. Program and data are left alone because a running agent could still use
  // them.
  EXPECT_EQ(uninstall(tool, everything),
            (CliUninstallResult{.errors = {"command_operation_not_permitted",
                                           "cli_agent_stop_failed:" + agent.plistPath}}));
  EXPECT_EQ(fixture.log("launchctl").size(), 4U);

  // Without any program path to check against, no agent is touched.
  CliTool orphaned = tool;
  orphaned.programPaths = {inHome(".claude/gone")};
  // This agent's program does lie under the listed folder, but the folder does not exist, so it
  // proves no ownership. The first agent's program lies outside it. Both are reported, as a failed
  // proof does not end the search at the first agent.
  const CliLaunchAgentInfo second = launchAgent("com.claude.second", inHome(".claude/gone/x"));
  orphaned.agents.push_back(second);
  EXPECT_EQ(uninstall(orphaned, everything),
            (CliUninstallResult{.errors = {"cli_agent_owner_changed:" + agent.plistPath,
                                           "cli_agent_owner_changed:" + second.plistPath}}));
  // Still the four calls from before: no stop command is tried for an agent whose owner is not
  // proven.
  EXPECT_EQ(fixture.log("launchctl").size(), 4U);

  // Commands did run, but nothing moved, so nothing is announced.
  EXPECT_THAT(fixture.posted, IsEmpty());
  for (const std::string& kept : {agent.plistPath, inHome("Library/Developer/tool/tool"),
                                  inHome(".local/bin/tool"), inHome(".codex/data.bin")}) {
    EXPECT_TRUE(FileSystem::exists(kept) || FileSystem::isSymbolicLink(kept)) << kept;
  }
}

TEST_F(CliUninstallExecutorTests, SystemdUnitsStopAfterTheirNameAndLandRestorableInTheTrash) {
  CliTool tool = manualTool();
  // The unit name starts with a dash and holds a space. Without "--" before it, systemctl would
  // read "-H" as its option for a remote host.
  const CliLaunchAgentInfo agent = unitAgent("-H x", inHome("Library/Developer/tool/tool"));
  tool.agents = {agent};
  const std::string content = FileSystem::readFile(agent.plistPath).valueOr(std::string());

  // Stopping agents alone still moves the unit file to the trash, while program and data stay.
  const CliUninstallResult result = uninstall(tool, CliUninstallOptions{.stopAgents = true,
                                                                        .uninstallProgram = false,
                                                                        .trashDataDirs = false,
                                                                        .selectedDataPaths = {}});
  EXPECT_EQ(result, (CliUninstallResult{.steps = {"systemctl --user disable --now -H x",
                                                  "trash " + agent.plistPath},
                                        .trashedPaths = {agent.plistPath},
                                        .agentsStopped = 1}));
  // The brackets mark single arguments, so a name split at its space would show up here. The
  // daemon-reload makes systemd forget the unit file; it is logged as a command but not listed as
  // a step.
  EXPECT_THAT(fixture.log("systemctl"),
              ElementsAre("[--user][disable][--now][--][-H x.service]", "[--user][daemon-reload]"));
  // The info file records where the item came from. Without it a trash client could not put the
  // unit back.
  EXPECT_TRUE(FileSystem::exists(fixture.trashInfo("-H x.service")));
  ASSERT_EQ(fixture.posted.size(), 1U);

  // Needs an installed trash client, so this part is left out on machines without one. The input
  // "0" picks the first entry the client offers.
  if (testing::hasTrashClient()) {
    const std::string folder = inHome(".config/systemd/user");
    const std::string restore = testing::runTrashClient(
        "trash-restore", folder, machine().environment.context, "UTC", "0\n");
    // The fallback text differs from the empty fallback used for content, so two failed reads
    // cannot pass as a match.
    EXPECT_EQ(FileSystem::readFile(agent.plistPath).valueOr(std::string("<not restored>")), content)
        << restore;
    EXPECT_FALSE(FileSystem::exists(fixture.trashInfo("-H x.service")));
  }

  // A unit that "disable --now" cannot stop is stopped by "stop"; when both fail, the second's
  // code is reported.
  unitAgent("-H x", inHome("Library/Developer/tool/tool"));
  // The first two statuses stand for the two calls of the earlier run. In this run "disable --now"
  // gets 1, "stop" gets 0 and the reload gets 0, which makes five log entries in all.
  fixture.scriptStatuses("systemctl", {0, 0, 1, 0, 0});
  EXPECT_THAT(uninstall(tool, CliUninstallOptions{.stopAgents = true}).steps,
              ElementsAre("systemctl --user stop -H x", "trash " + agent.plistPath));
  EXPECT_THAT(fixture.log("systemctl"),
              ElementsAre("[--user][disable][--now][--][-H x.service]", "[--user][daemon-reload]",
                          "[--user][disable][--now][--][-H x.service]",
                          "[--user][stop][--][-H x.service]", "[--user][daemon-reload]"));
}

TEST_F(CliUninstallExecutorTests, AFailedUnitStopReportsTheSecondCommandsCode) {
  CliTool tool = manualTool();
  const CliLaunchAgentInfo agent = unitAgent("tool", inHome("Library/Developer/tool/tool"));
  tool.agents = {agent};
  // Both the disable and the stop fail. The reported code follows the text in the error output,
  // not the numbers 1 or 5.
  fixture.scriptStatuses("systemctl", {1, 5});
  fixture.scriptStderr("systemctl", "Failed to connect to bus: Permission denied\n");
  EXPECT_EQ(uninstall(tool, everything),
            (CliUninstallResult{.errors = {"command_permission_denied",
                                           "cli_agent_stop_failed:" + agent.plistPath}}));
  // The unit file has to stay while its service may still be running, or the user would lose the
  // means to manage it.
  EXPECT_TRUE(FileSystem::exists(agent.plistPath));
}

// Takes one npm package through three outcomes: the command fails, it reports success without
// effect, and it really removes the package. Data may move only after the last of these.
TEST_F(CliUninstallExecutorTests, AFailedPackageManagerKeepsTheData) {
  // The folder is left empty on purpose, so that a plain rmdir can later stand in for a working
  // npm.
  const std::string package = machine().root.makeFolder("prefix/lib/node_modules/pkg");
  fixture.loggingCommand("npm");
  fixture.scriptStatuses("npm", {1, 1});
  const CliTool tool{.id = "npm:pkg",
                     .displayName = "pkg",
                     .channel = CliToolChannel::npm,
                     .packageId = "pkg",
                     .programPaths = {package},
                     .programBytes = 50,
                     .dataDirs = {{folderWithFile(".codex"), 300, ""}}};
  // The prefix comes from the package's own place: "prefix/lib/node_modules/pkg" leads to
  // "prefix". It makes npm act on the installation in which the package was found.
  const std::string step = "npm uninstall -g pkg --prefix " + (machine().root / "prefix");
  // The step is listed although it failed, since steps tell what was tried. The second error
  // explains why the data is still there.
  EXPECT_EQ(
      uninstall(tool, everything),
      (CliUninstallResult{.steps = {step},
                          .errors = {"command_failed", "cli_data_preserved_program_failed"}}));
  EXPECT_TRUE(FileSystem::exists(inHome(".codex/data.bin")));
  EXPECT_THAT(fixture.posted, IsEmpty());

  // The package manager says it succeeded, yet the package is still there.
  fixture.scriptStatuses("npm", {1, 1, 0});
  // Exit status 0 is not taken as proof: the package folder is looked for afterwards, and finding
  // it counts as a failed program phase.
  EXPECT_EQ(uninstall(tool, everything),
            (CliUninstallResult{
                .steps = {step},
                .errors = {"program_still_present", "cli_data_preserved_program_failed"}}));
  // Gone: the inventory's bytes count as freed.
  fixture.loggingCommand("npm", "rmdir '" + package + "'");
  // The npm script now deletes the folder. The 50 bytes go to freedBytes and not to
  // movedToTrashBytes, because a package manager deletes instead of using the trash.
  const CliUninstallResult removed = uninstall(tool, CliUninstallOptions{.uninstallProgram = true});
  EXPECT_EQ(removed,
            (CliUninstallResult{.steps = {step}, .freedBytes = 50, .programUninstalled = true}));
  ASSERT_EQ(fixture.posted.size(), 1U);
  // The data folder is named although it was not touched, because it was among the leased paths.
  EXPECT_THAT(fixture.posted[0], UnorderedElementsAreArray({package, inHome(".codex")}));
}

// A selection can narrow the tool's data folders but not add to them: "elsewhere" belongs to no
// data folder and is ignored without an error.
TEST_F(CliUninstallExecutorTests, OnlySelectedDataFoldersOfTheToolMove) {
  const CliTool tool = manualTool();
  const std::string projects = inHome(".claude/projects");
  const std::string codex = inHome(".codex");
  const CliUninstallResult result = uninstall(
      tool, CliUninstallOptions{.trashDataDirs = true,
                                .selectedDataPaths = {codex + "/", inHome("elsewhere"), projects}});
  // Steps follow the order and spelling of the selection, including the slash at the end. The 20
  // bytes are those of the projects folder; the path with the slash adds none.
  EXPECT_EQ(result, (CliUninstallResult{.steps = {"trash " + codex + "/", "trash " + projects},
                                        .trashedPaths = {codex + "/", projects},
                                        .movedToTrashBytes = 20}));
  EXPECT_TRUE(FileSystem::exists(inHome("Library/Developer/tool/tool")));
  // Every lease path is named, also the program that stayed.
  ASSERT_EQ(fixture.posted.size(), 1U);
  // ".codex" appears in both spellings, once as a leased path and once as the path that was moved.
  EXPECT_THAT(fixture.posted[0], UnorderedElementsAreArray({inHome("Library/Developer/tool"),
                                                            projects, codex, codex + "/"}));

  // A data folder that is gone already is a step, not an error.
  EXPECT_EQ(uninstall(tool, CliUninstallOptions{.trashDataDirs = true}),
            (CliUninstallResult{.steps = {"skip missing " + projects, "skip missing " + codex}}));
}

TEST_F(CliUninstallExecutorTests, AManualRemovalThatStopsHalfWayIsAnnounced) {
  // A second program folder the gate refuses: the command link and the first folder move, the
  // rest stays.
  CliTool tool = manualTool();
  const std::string extra = machine().root.makeFolder("home/.tool-extra");
  // Added last, so the accepted folder has already moved when this one is refused.
  tool.programPaths.push_back(extra);
  const std::string folder = inHome("Library/Developer/tool");
  const std::string link = inHome(".local/bin/tool");
  // What moved is listed in trashedPaths, but no bytes are counted and programUninstalled stays
  // false, as the program is not completely gone. The data is kept for the same reason.
  EXPECT_EQ(uninstall(tool, everything),
            (CliUninstallResult{.steps = {"trash " + link, "trash " + folder},
                                .errors = {"blocked:" + extra, "cli_data_preserved_program_failed"},
                                .trashedPaths = {link, folder}}));
  // The announcement depends on whether something moved, not on success. Without it, listeners
  // would go on showing paths that no longer exist.
  ASSERT_EQ(fixture.posted.size(), 1U);
  EXPECT_THAT(fixture.posted[0],
              UnorderedElementsAreArray(
                  {folder, extra, inHome(".claude/projects"), inHome(".codex"), link}));
  EXPECT_TRUE(FileSystem::exists(extra));
  EXPECT_TRUE(FileSystem::exists(inHome(".codex/data.bin")));
}

// Replaces the program removal, the check for remains and the trash with lambdas, so the order and
// the sums of execute can be tested without moving a file.
TEST_F(CliUninstallExecutorTests, ExecuteUsesTheGivenOperations) {
  const CliTool tool = manualTool();
  Strings calls;
  const CliUninstallExecutor::Execution execution{
      .removeProgram =
          [&](const CliTool&) {
            calls.push_back("program");
            return CliUninstallExecutor::ProgramOutcome{.steps = {"removed"}, .ok = true};
          },
      .footprintGone = [&](const CliTool&) { return true; },
      .trash =
          [&](const std::string& path, std::uint64_t hint) {
            calls.push_back(path);
            // Returns a size together with an error and no trashed path, a mix that shows how the
            // result is put together from its parts.
            return CliUninstallExecutor::TrashOutcome{
                .errors = {"uninstall_system_result_unknown:" + path}, .freed = hint};
          },
  };
  // The sum is 1000 for the program plus the hint of 20 for the first data folder. The 300 of
  // ".codex" are missing because that folder is never asked for.
  const CliUninstallResult result = fixture.executor().execute(tool, everything, execution);
  // The unknown outcome of the first folder stops the phase; its hint is still counted as given.
  EXPECT_EQ(result, (CliUninstallResult{
                        .steps = {"removed"},
                        .errors = {"uninstall_system_result_unknown:" + inHome(".claude/projects")},
                        .movedToTrashBytes = 1020,
                        .programUninstalled = true}));
  EXPECT_THAT(calls, ElementsAre("program", inHome(".claude/projects")));
  EXPECT_FALSE(result.ok());
}

}  // namespace
}  // namespace corvane
