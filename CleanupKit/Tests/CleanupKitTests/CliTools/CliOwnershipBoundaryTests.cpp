/*
 * Tests the rules that decide which paths, command links and launch agents belong to a tool.
 * programRoots turns the tool's program paths into the roots it owns, while validateShim and
 * validateAgent accept a link or an agent that leads to something inside the tool's paths. The
 * tests build real entries below a temporary home and pass that home along with the tool. Agent
 * checks also take a platform context, which can place the units folder elsewhere. A refusal is an
 * empty list, false or a failure carrying a code, depending on the question asked.
 */
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/CliTools/CliOwnershipBoundary.hpp>
#include <PlatformKit/PropertyList.hpp>
#include <TestSupport/TemporaryDirectory.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

class CliOwnershipBoundaryTests : public ::testing::Test {
 protected:
  CliOwnershipBoundaryTests()
      : home(root.makeFolder("home")), context(PlatformContext::forHome(home)) {}

  std::string inHome(const std::string& relative) const { return home + "/" + relative; }

  // Writes a launch agent list below the home and returns its path. Program and ProgramArguments
  // are left out when not given, so a case can describe an agent with either key or with both.
  std::string propertyList(const std::string& relative, const std::string& label,
                           std::optional<std::string> program, Strings arguments,
                           PropertyList::Format format = PropertyList::Format::xml) const {
    PropertyValue::Dictionary dictionary{{"Label", label}};
    if (program) {
      dictionary["Program"] = *program;
    }
    if (!arguments.empty()) {
      dictionary["ProgramArguments"] = PropertyValue(arguments);
    }
    const Result<std::string> bytes = PropertyList::serialize(dictionary, format);
    EXPECT_TRUE(bytes.hasValue());
    return root.writeFile("home/" + relative, bytes.valueOr(std::string()));
  }

  // Declaration order matters: members are initialised in this order, and home is created inside
  // root while context is built from home.
  testing::TemporaryDirectory root;
  std::string home;
  PlatformContext context;
};

TEST_F(CliOwnershipBoundaryTests, SharedCommandFoldersCountOnlyThroughMatchingEvidence) {
  const std::string file = root.writeFile("home/.local/bin/tool", "#!/bin/sh\n", 0755);
  const std::string link = root.makeLink("home/bin/tool", file);
  const std::string folder = root.makeFolder("home/.tool-home");
  const std::string linkedFolder = root.makeLink("home/.tool-link", folder);
  const std::string outsideLink = root.makeLink("home/opt-link", folder);

  CliTool tool;
  tool.manualEntryEvidence.emplace(file, *CliManualEntryEvidence::capture(file));
  // The link has evidence too, so the empty result expected for it below comes from its being a
  // link and not from missing evidence.
  tool.manualEntryEvidence.emplace(link, *CliManualEntryEvidence::capture(link));
  struct Case {
    std::string programPath;
    Strings roots;
  };
  // Spelling does not matter: .local/bin/../bin is still the shared folder, and .tool-home/ gives
  // the root without its slash. The links give no root, even outside the shared folders and
  // pointing at a real tool folder. Outside those folders a path needs no evidence and may even be
  // missing, as missing/tool shows.
  for (const auto& [programPath, roots] : std::vector<Case>{
           {inHome(".local/bin"), {}},
           {inHome("bin/"), {}},
           {inHome(".local/bin/../bin"), {}},
           {file, {file}},
           {link, {}},  // a link in a shared folder is judged as a shim, never a root
           {inHome(".local/bin/unrecorded"), {}},
           {folder, {folder}},
           {inHome(".tool-home/"), {folder}},
           {linkedFolder, {}},
           {outsideLink, {}},
           {inHome("missing/tool"), {inHome("missing/tool")}},
       }) {
    tool.programPaths = {programPath};
    EXPECT_EQ(CliOwnershipBoundary::programRoots(tool, home), roots) << programPath;
  }
  // Order and repeats of the program paths are kept, so a caller must not rely on the roots being
  // unique.
  tool.programPaths = {folder, file, folder};
  EXPECT_THAT(CliOwnershipBoundary::programRoots(tool, home), ElementsAre(folder, file, folder));

  CliTool bare;
  bare.programPaths = {file};
  EXPECT_THAT(CliOwnershipBoundary::programRoots(bare, home), IsEmpty());
  ASSERT_EQ(::chmod(file.c_str(), 0700), 0);  // the evidence goes stale
  tool.programPaths = {file};
  EXPECT_THAT(CliOwnershipBoundary::programRoots(tool, home), IsEmpty());
}

TEST_F(CliOwnershipBoundaryTests, ARootCoversItsOwnTreeOnly) {
  CliTool tool;
  tool.programPaths = {root.makeFolder("home/a/b")};
  // The root is a/b. The link to a/b/c counts although nothing exists there, and the one to a/b
  // itself counts too. The name a/bc shares the leading text but is a sibling, so the comparison
  // has to respect folder boundaries.
  const std::string inside = root.makeLink("home/.local/bin/inside", inHome("a/b/c"));
  const std::string itself = root.makeLink("home/.local/bin/itself", inHome("a/b"));
  const std::string beside = root.makeLink("home/.local/bin/beside", inHome("a/bc"));
  const std::string file = root.writeFile("home/.local/bin/file", "x", 0755);
  EXPECT_TRUE(CliOwnershipBoundary::validateShim(inside, tool, home));
  EXPECT_TRUE(CliOwnershipBoundary::validateShim(itself, tool, home));
  EXPECT_FALSE(CliOwnershipBoundary::validateShim(beside, tool, home));
  EXPECT_FALSE(CliOwnershipBoundary::validateShim(file, tool, home));
  EXPECT_FALSE(CliOwnershipBoundary::validateShim(inHome(".local/bin/missing"), tool, home));
  CliTool other;
  other.programPaths = {root.makeFolder("home/other")};
  EXPECT_FALSE(CliOwnershipBoundary::validateShim(inside, other, home));
}

TEST_F(CliOwnershipBoundaryTests, AgentsAreAcceptedOnlyWhenTheirProgramIsTheTools) {
  CliTool tool;
  tool.programPaths = {root.makeFolder("home/.tool")};
  const std::string agents = "Library/LaunchAgents/";
  const std::string units = ".config/systemd/user/";
  // Neither the target nor the script is created, so an accepted agent shows that the check judges
  // the path the agent names, not the presence of the program.
  const std::string target = inHome(".tool/bin/run");
  const std::string script = inHome(".tool/main.py");
  struct Case {
    std::string name;
    // Deferred because many cases use the same file name; building them up front would let later
    // ones overwrite earlier ones.
    std::function<std::string()> make;
    std::string label;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"program", [&] { return propertyList(agents + "a.plist", "a", target, {}); }, "a", true},
      {"binary list",
       [&] {
         return propertyList(agents + "a.plist", "a", target, {}, PropertyList::Format::binary);
       },
       "a", true},
      {"arguments only",
       [&] {
         return propertyList(agents + "a.plist", "a", {}, {target, "x"});
       },
       "a", true},
      {"interpreter script",
       [&] {
         // The program itself is outside the tool, and the script in the second argument is what
         // ties the agent to it.
         return propertyList(agents + "a.plist", "a", "/usr/bin/python3", {"python3", script});
       },
       "a", true},
      {"env launcher",
       [&] {
         // Here env comes first, so the script sits one place further along, and the agent is
         // refused even though the script is inside the tool's folder.
         return propertyList(agents + "a.plist", "a", {}, {"/usr/bin/env", "python3", script});
       },
       "a", false},
      {"interpreter outside, relative script",
       [&] {
         return propertyList(agents + "a.plist", "a", {}, {"/usr/bin/node", "main.js"});
       },
       "a", false},
      {"other label", [&] { return propertyList(agents + "a.plist", "b", target, {}); }, "a",
       false},
      {"no label", [&] { return propertyList(agents + "a.plist", "", target, {}); }, "a", false},
      {"subfolder", [&] { return propertyList(agents + "sub/a.plist", "a", target, {}); }, "a",
       false},
      {"link",
       [&] {
         const std::string real = propertyList("real/a.plist", "a", target, {});
         return root.makeLink("home/" + agents + "a.plist", real);
       },
       "a", false},
      {"extension", [&] { return propertyList(agents + "a.txt", "a", target, {}); }, "a", false},
      {"relative program", [&] { return propertyList(agents + "a.plist", "a", "bin/run", {}); },
       "a", false},
      {"program elsewhere", [&] { return propertyList(agents + "a.plist", "a", "/usr/bin/x", {}); },
       "a", false},
      {"not a list", [&] { return root.writeFile("home/" + agents + "a.plist", "garbage"); }, "a",
       false},
      {"unit",
       [&] {
         // In systemd units %h stands for the user's home, so the command becomes .tool/bin/run
         // below it; the -v after it does not count against the match.
         return root.writeFile("home/" + units + "a.service",
                               "[Service]\nExecStart=%h/.tool/bin/run -v\n");
       },
       "a", true},
      {"unit with interpreter",
       [&] {
         return root.writeFile("home/" + units + "a.service",
                               "[Service]\nExecStart=/usr/bin/node " + script + "\n");
       },
       "a", true},
      {"unit with env",
       [&] {
         return root.writeFile("home/" + units + "a.service",
                               "[Service]\nExecStart=/usr/bin/env " + target + "\n");
       },
       "a", false},
      {"unit of another name",
       [&] {
         // For a unit the file name without .service has to equal the label: a.service against b
         // fails although the command is the tool's.
         return root.writeFile("home/" + units + "a.service",
                               "[Service]\nExecStart=" + target + "\n");
       },
       "b", false},
      {"unit link",
       [&] {
         const std::string real =
             root.writeFile("home/real/a.service", "[Service]\nExecStart=" + target + "\n");
         return root.makeLink("home/" + units + "a.service", real);
       },
       "a", false},
      {"unit in the agents folder",
       [&] {
         // Each kind of file belongs in its own folder: a unit among the agents is refused
         // although its command is the tool's, and so is a property list among the units in the
         // next case.
         return root.writeFile("home/" + agents + "a.service",
                               "[Service]\nExecStart=" + target + "\n");
       },
       "a", false},
      {"property list in the units folder",
       [&] { return propertyList(units + "a.plist", "a", target, {}); }, "a", false},
      {"unit without a command line",
       [&] { return root.writeFile("home/" + units + "a.service", "[Service]\nType=simple\n"); },
       "a", false},
  };
  for (const Case& testCase : cases) {
    const std::string path = testCase.make();
    const CliLaunchAgentInfo agent{testCase.label, path, false};
    const auto outcome = CliOwnershipBoundary::validateAgent(agent, tool, home, context);
    EXPECT_EQ(outcome.hasValue(), testCase.accepted) << testCase.name;
    if (outcome.hasValue()) {
      EXPECT_EQ(outcome->path, path) << testCase.name;
    } else {
      EXPECT_EQ(outcome.error(), (UninstallFileBoundary::Failure{"cli_agent_owner_changed", path,
                                                                 std::nullopt, std::nullopt}))
          << testCase.name;
    }
    // Frees the name for the next case. For the link cases this removes the link and leaves the
    // file under real/ behind.
    ASSERT_EQ(::unlink(path.c_str()), 0) << testCase.name;
  }
}

TEST_F(CliOwnershipBoundaryTests, AgentFilesOfOthersOrGoneAreRefused) {
  CliTool tool;
  tool.programPaths = {root.makeFolder("home/.tool")};
  const std::string path =
      propertyList("Library/LaunchAgents/a.plist", "a", inHome(".tool/run"), {});
  const CliLaunchAgentInfo agent{"a", path, true};
  // Accepting the untouched file first shows that the later refusals come from the change of owner
  // or the removal.
  ASSERT_TRUE(CliOwnershipBoundary::validateAgent(agent, tool, home, context).hasValue());
  if (::geteuid() == 0) {
    ASSERT_EQ(
        ::chown(path.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid), 0);
    EXPECT_EQ(CliOwnershipBoundary::validateAgent(agent, tool, home, context).error().code,
              "cli_agent_owner_changed");
  }
  ASSERT_EQ(::unlink(path.c_str()), 0);
  // The snapshot's own failure comes back unchanged.
  const auto gone = CliOwnershipBoundary::validateAgent(agent, tool, home, context);
  ASSERT_FALSE(gone.hasValue());
  EXPECT_EQ(gone.error().code, "uninstall_missing");
  EXPECT_EQ(gone.error().operation, "snapshot.item_stat");
}

TEST_F(CliOwnershipBoundaryTests, UnitsOfAnotherHomeAreLookedForInThatHomesConfigFolder) {
  const testing::TemporaryDirectory otherRoot;
  const std::string otherHome = otherRoot.makeFolder("home");
  CliTool tool;
  tool.programPaths = {otherRoot.makeFolder("home/.tool")};
  const std::string unit = otherRoot.writeFile("home/.config/systemd/user/a.service",
                                               "[Service]\nExecStart=%h/.tool/run\n");
  // The context still describes the fixture's home, yet both the units folder and %h follow the
  // home passed in: %h/.tool/run becomes a path below otherHome.
  EXPECT_TRUE(
      CliOwnershipBoundary::validateAgent({"a", unit, false}, tool, otherHome, context).hasValue());
  // Here the home passed in is the context's own, so its configHome decides the units folder, even
  // outside that home, while %h keeps meaning the home and not the config folder.
  PlatformContext moved = context;
  moved.configHome = root.makeFolder("xdg-config");
  const std::string movedUnit =
      root.writeFile("xdg-config/systemd/user/a.service", "[Service]\nExecStart=%h/.tool/run\n");
  CliTool own;
  own.programPaths = {root.makeFolder("home/.tool")};
  EXPECT_TRUE(
      CliOwnershipBoundary::validateAgent({"a", movedUnit, false}, own, home, moved).hasValue());
}

}  // namespace
}  // namespace corvane
