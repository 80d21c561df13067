/*
 * Checks how launch agents and systemd user units are tied to command line tools. The first tests
 * cover the pieces: reading which labels run, building one text per agent, matching that text to a
 * tool and deciding whether an unclaimed agent deserves an entry. The fixture tests then run the
 * whole path: agent files are read from a fake home, matched against the tool map, and either
 * attached, turned into new tools or dropped. Whether an agent runs comes from launchctl or
 * systemctl, and an unanswered question counts as running.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliLaunchAgents.hpp>
#include <CleanupKit/CliTools/CliManualDiscovery.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>
#include <PlatformKit/PropertyList.hpp>

namespace corvane {
namespace {

using namespace CliToolInventory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using Strings = std::vector<std::string>;

// The first line is skipped as the header. A row counts as running when its first column is a
// whole number: 123 and -7 qualify, while a dash or 12a does not. Columns may be separated by tabs
// or by runs of spaces.
TEST(CliLaunchAgentsTests, RunningLabelsComeFromProcessColumns) {
  EXPECT_THAT(parseLaunchctlList("PID\tStatus\tLabel\n"
                                 "123\t0\tai.openclaw.gateway\n"
                                 "-\t0\tcom.idle.job\n"
                                 "-7\t1\tcom.negative\n"
                                 "  456   -9   com.spaced.job  \n"
                                 "12a\t0\tcom.not.a.pid\n"
                                 "\n"),
              UnorderedElementsAre("ai.openclaw.gateway", "com.negative", "com.spaced.job"));
  // This line looks like a running job, but as the first line it is taken for the header.
  EXPECT_THAT(parseLaunchctlList("1\t0\tcom.header.only\n"), IsEmpty());
  EXPECT_THAT(parseLaunchctlList(""), IsEmpty());
  // This listing has no header, so the first line already counts. A leading status mark is
  // skipped, units of other types are ignored, and the .service suffix is cut so that the names
  // equal the labels given to unit files.
  EXPECT_THAT(parseSystemctlUnits("openclaw-gateway.service loaded active running OpenClaw\n"
                                  "  ollama.service   loaded active running Ollama Server\n"
                                  "● broken.service loaded active running x\n"
                                  "app@instance.service loaded active running y\n"
                                  "timer.timer loaded active running z\n"),
              UnorderedElementsAre("openclaw-gateway", "ollama", "broken", "app@instance"));
}

// A listing that fails says nothing about what runs; only an answered one can say "nothing".
TEST(CliLaunchAgentsTests, TheRunningSetComesFromLaunchctlElseSystemctl) {
  CliFakeMachine machine;
  // An absent program and one that exits with an error both give no value, which callers must keep
  // apart from an empty set.
  machine.environment.systemctlPath = machine.root / "absent/systemctl";
  EXPECT_EQ(launchctlRunningLabels(machine.environment), std::nullopt);
  machine.environment.systemctlPath = machine.script("systemctl", "exit 1\n");
  EXPECT_EQ(launchctlRunningLabels(machine.environment), std::nullopt);
  // The script exits with an error unless it receives exactly these arguments, so the test also
  // fixes the command line.
  machine.environment.systemctlPath = machine.script(
      "systemctl",
      "[ \"$*\" = '--user list-units --type=service --state=running --no-legend --plain' ] "
      "|| exit 2\necho 'tool.service loaded active running Tool'\n");
  EXPECT_THAT(launchctlRunningLabels(machine.environment).value(), ElementsAre("tool"));
  // systemctl would still answer with tool, so a result of job alone shows that launchctl takes
  // precedence and the two listings are not merged.
  machine.environment.launchctlPath = machine.script(
      "launchctl", "[ \"$1\" = list ] || exit 2\nprintf 'PID\\tStatus\\tLabel\\n9\\t0\\tjob\\n'\n");
  EXPECT_THAT(launchctlRunningLabels(machine.environment).value(), ElementsAre("job"));
  // The script is rewritten in place. A listing with just its header is a real answer: nothing
  // runs.
  machine.script("launchctl", "printf 'PID\\tStatus\\tLabel\\n'\n");
  EXPECT_THAT(launchctlRunningLabels(machine.environment).value(), IsEmpty());
  // systemctl still works here, yet its answer is not used: a launchctl that is present but fails
  // leaves the question open.
  machine.script("launchctl", "exit 1\n");
  EXPECT_EQ(launchctlRunningLabels(machine.environment), std::nullopt);
}

TEST(CliLaunchAgentsTests, AgentTextsLeaveTheHomeFolderOut) {
  // The text is label, program and file path, lowercased and joined by spaces. The home becomes ~
  // because its name could otherwise match a tool, as gh would in /home/hugh. An absent program
  // leaves two spaces in a row.
  EXPECT_EQ(agentText("Ai.Tool", "/home/Hugh/.tool/run", "/home/Hugh/Library/LaunchAgents/a.plist",
                      "/home/Hugh"),
            "ai.tool ~/.tool/run ~/library/launchagents/a.plist");
  EXPECT_EQ(agentText("x", std::nullopt, "/elsewhere/x.plist", "/home/hugh/"),
            "x  /elsewhere/x.plist");
  // The home is cut only at a folder boundary, so /home/hughes stays whole, while a path equal to
  // the home becomes a bare ~.
  EXPECT_EQ(agentText("x", "/home/hughes/run", "/home/hugh", "/home/hugh"), "x /home/hughes/run ~");
}

TEST(CliLaunchAgentsTests, AgentsMatchToolsByWholeIdsTokensAndLongWords) {
  struct Case {
    std::string hay;
    std::string toolHay;
    std::string packageId;
    bool expected;
  };
  // A whole id must stand between characters that are not part of a word, so gh matches in
  // homebrew.mxcl.gh but not in github, ghx or highlight. Letters beyond ASCII count as part of a
  // word, so égh does not match either. Pieces of a name count alone only when long enough:
  // openclaw, with eight letters, ties openclaw-cli to its gateway, while shorty, with six, needs
  // its full scoped id. An empty id matches nothing.
  for (const auto& [hay, toolHay, packageId, expected] : std::vector<Case>{
           {"com.ollama.server /opt/ollama ~/library/launchagents/com.ollama.server.plist",
            "ollama ollama ollama", "ollama", true},
           {"homebrew.mxcl.gh /opt/homebrew/bin/gh ~/library/launchagents/x.plist", "gh gh gh",
            "gh", true},
           {"com.github.desktop  ~/library/launchagents/com.github.desktop.plist", "gh gh gh", "gh",
            false},
           {"com.example.x ~/bin/ghx ~/library/launchagents/x.plist", "gh gh gh", "gh", false},
           {"com.highlight.app  ~/library/launchagents/h.plist", "gh gh gh", "GH", false},
           {"ai.openclaw.gateway  ~/x.plist", "openclaw-cli openclaw cli", "openclaw-cli", true},
           {"com.notionhq.sync  ~/x.plist", "@notionhq/client client", "@notionhq/client", true},
           {"com.example.longtoolname  ~/x.plist", "@scope/longtoolname longtoolname",
            "@scope/longtoolname", true},
           {"com.example.shorty  ~/x.plist", "@scope/shorty shorty", "@scope/shorty",
            false},  // too short a piece to count alone
           {"com.x  /opt/@scope/shorty/run", "@scope/shorty shorty", "@scope/shorty", true},
           {"com.example.helper  ~/x.plist", "tool my-superhelper", "tool", false},
           {"com.example.superhelper  ~/x.plist", "tool my-superhelper", "tool", true},
           {"com.example.x  ~/x.plist", "", "", false},
           {"com.é-gh-é.x  ~/x.plist", "gh", "gh", true},
           {"com.égh.x  ~/x.plist", "gh", "gh", false},
       }) {
    EXPECT_EQ(matchesAgent(hay, toolHay, packageId), expected) << hay << " / " << packageId;
  }
}

TEST(CliLaunchAgentsTests, OnlyToolLikeOrphanAgentsSurface) {
  struct Case {
    std::string label;
    bool expected;
  };
  // A label needs a word typical of such tools, and an excluded prefix overrules it:
  // com.ollama.server surfaces, homebrew.mxcl.ollama does not. com.example.sync has no such word
  // and stays out.
  for (const auto& [label, expected] : std::vector<Case>{
           {"ai.openclaw.gateway", true},
           {"com.Hermes.node", true},
           {"my.gateway", true},
           {"com.ollama.server", true},
           {"com.apple.codex", false},
           {"homebrew.mxcl.ollama", false},
           {"com.google.keystone.claude", false},
           {"com.adobe.gateway", false},
           {"com.valve.steam.codex", false},
           {"com.example.sync", false},
       }) {
    EXPECT_EQ(shouldSurfaceOrphanAgent(label, std::nullopt), expected) << label;
  }
}

class CliAttachAgentsTests : public ::testing::Test {
 protected:
  // A label or program without a value leaves its key out of the file. If serializing fails, the
  // file is written empty and the test fails later, when the agent is not found. The returned path
  // is the one expected in the attached agent.
  std::string agent(const std::string& file, std::optional<std::string> label,
                    std::optional<std::string> program, Strings arguments = {},
                    PropertyList::Format format = PropertyList::Format::xml) const {
    PropertyValue::Dictionary dictionary;
    if (label) {
      dictionary["Label"] = *label;
    }
    if (program) {
      dictionary["Program"] = *program;
    }
    if (!arguments.empty()) {
      dictionary["ProgramArguments"] = PropertyValue(arguments);
    }
    return machine.root.writeFile("home/Library/LaunchAgents/" + file,
                                  PropertyList::serialize(dictionary, format).valueOr(""));
  }
  // The command is written unexpanded, so %h in it is resolved when the unit is read.
  std::string unit(const std::string& file, const std::string& execStart) const {
    return machine.root.writeFile("home/.config/systemd/user/" + file,
                                  "[Service]\nExecStart=" + execStart + "\n");
  }

  CliFakeMachine machine;
};

TEST_F(CliAttachAgentsTests, UnclaimedToolAgentsBecomeToolsAndOthersAreDropped) {
  // The gateway has a process number and the Apple job has a dash, so just the first is reported
  // as running.
  machine.environment.launchctlPath = machine.script(
      "launchctl",
      "printf 'PID\\tStatus\\tLabel\\n42\\t0\\tai.openclaw.gateway\\n-\\t0\\tcom.apple.x\\n'\n");
  const std::string gateway = agent("a-gateway.plist", "ai.openclaw.gateway", {},
                                    {"/usr/bin/node", machine.inHome(".openclaw/gateway.js")},
                                    PropertyList::Format::binary);
  agent("b-apple.plist", "com.apple.x", "/usr/bin/x");
  // Without a label in the list, the file name minus its extension takes that role, both in the
  // agent and in the tool's id.
  const std::string noLabel = agent("com.ollama.server.plist", std::nullopt, "/opt/ollama/ollama");
  // env gives no program of its own, so this agent adds nothing to the program paths of the tool
  // it joins.
  const std::string helper = agent("c-helper.plist", "ai.openclaw.helper", "/usr/bin/env");
  // A file that cannot be parsed and one with a foreign extension are passed over without stopping
  // the scan.
  machine.root.writeFile("home/Library/LaunchAgents/d-broken.plist", "not a property list");
  machine.root.writeFile("home/Library/LaunchAgents/notes.txt", "x");

  ToolMap tools;
  attachLaunchAgents(tools, machine.environment);
  // Six files leave two tools: the helper joins the gateway's tool, the Apple agent is not
  // surfaced, and the last two files are not agents.
  ASSERT_EQ(tools.size(), 2u);
  const MutableTool& openclaw = tools.at("product:openclaw");
  EXPECT_EQ(openclaw.id, "product:openclaw");
  EXPECT_EQ(openclaw.displayName, "OpenClaw Gateway");
  EXPECT_EQ(openclaw.channel, CliToolChannel::manual);
  EXPECT_EQ(openclaw.packageId, "ai.openclaw.gateway");
  EXPECT_EQ(openclaw.detail, gateway);
  // The interpreter is not the tool's program: the script it runs is.
  EXPECT_THAT(openclaw.programPaths, ElementsAre(machine.inHome(".openclaw/gateway.js")));
  // The later agent is claimed by the tool the first one founded.
  EXPECT_THAT(openclaw.agents,
              ElementsAre(CliLaunchAgentInfo{"ai.openclaw.gateway", gateway, true},
                          CliLaunchAgentInfo{"ai.openclaw.helper", helper, false}));
  const MutableTool& ollama = tools.at("manual:com.ollama.server");
  EXPECT_THAT(ollama.agents, ElementsAre(CliLaunchAgentInfo{"com.ollama.server", noLabel, false}));
  EXPECT_THAT(ollama.programPaths, ElementsAre("/opt/ollama/ollama"));
}

TEST_F(CliAttachAgentsTests, AnEnvLauncherGivesAnOrphanNoProgram) {
  // The label alone is enough to surface this agent. Its script is not recorded, because what env
  // launches is not followed.
  agent("gateway.plist", "my.gateway", {}, {"/usr/bin/env", "node", machine.inHome("g.js")});
  ToolMap tools;
  attachLaunchAgents(tools, machine.environment);
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_THAT(tools.begin()->second.programPaths, IsEmpty());
}

TEST_F(CliAttachAgentsTests, ShortPackageIdsNoLongerClaimEveryAgent) {
  // A home whose name holds "gh", and the Homebrew tool gh.
  CliFakeMachine hugh;
  // attachLaunchAgents receives just the environment, so the context has to be rebuilt for the new
  // home; changing the home field alone would leave the scan on the old folder.
  hugh.home = hugh.root.makeFolder("hugh");
  hugh.environment.context = PlatformContext::forHome(hugh.home);
  hugh.root.writeFile("hugh/Library/LaunchAgents/ai.openclaw.gateway.plist",
                      *PropertyList::serialize(
                          PropertyValue::Dictionary{{"Label", "ai.openclaw.gateway"},
                                                    {"Program", hugh.home + "/.openclaw/bin/gw"}},
                          PropertyList::Format::xml));
  hugh.root.writeFile(
      "hugh/Library/LaunchAgents/com.ollama.server.plist",
      *PropertyList::serialize(
          PropertyValue::Dictionary{{"Label", "com.ollama.server"}, {"Program", "/opt/ollama"}},
          PropertyList::Format::xml));
  ToolMap tools;
  merge(makeRecord(CliToolChannel::brew, "gh"), tools);
  merge(makeRecord(CliToolChannel::brew, "ollama"), tools);
  attachLaunchAgents(tools, hugh.environment);
  // Both agent files lie under a path containing hugh, so matching on the raw path would give them
  // to gh. Instead ollama gets its own agent, and the unclaimed gateway founds the openclaw tool.
  EXPECT_THAT(tools.at("brew:gh").agents, IsEmpty());
  ASSERT_EQ(tools.at("brew:ollama").agents.size(), 1u);
  EXPECT_EQ(tools.at("brew:ollama").agents.front().label, "com.ollama.server");
  EXPECT_TRUE(tools.contains("product:openclaw"));
}

TEST_F(CliAttachAgentsTests, StandaloneProgramsClaimOnlyAgentsThatProveOwnership) {
  const std::string tool = machine.root.writeFile("home/.local/bin/tool", "#!/bin/sh\n", 0755);
  ToolMap tools;
  // The records come from the real scan, so they carry the standalone key that puts them under the
  // stricter claim rule. The returned vector lives until the loop ends, so its elements can be
  // moved out.
  for (MutableTool& record : scanVendorHomeCLIs(false, machine.home)) {
    merge(std::move(record), tools);
  }
  ASSERT_EQ(tools.size(), 1u);
  // After %h is expanded, the command names the very file the scan found, and that is what proves
  // ownership.
  const std::string own = unit("tool.service", "%h/.local/bin/tool --serve");
  // Mentions the tool by name, but runs something else: no claim, and not a tool of its own.
  agent("com.example.tool.plist", "com.example.tool", "/usr/local/bin/tool");
  // Attaching changes the map, so the first run works on a copy and the second starts again
  // without agents.
  ToolMap answered = tools;
  attachLaunchAgents(answered, machine.environment);
  ASSERT_EQ(answered.size(), 1u);
  EXPECT_THAT(answered.begin()->second.agents, ElementsAre(CliLaunchAgentInfo{"tool", own, false}));
  // Without an answer on what runs, the agent may be running.
  machine.environment.systemctlPath = machine.script("systemctl", "exit 1\n");
  attachLaunchAgents(tools, machine.environment);
  EXPECT_THAT(tools.begin()->second.agents, ElementsAre(CliLaunchAgentInfo{"tool", own, true}));
  (void)tool;
}

TEST_F(CliAttachAgentsTests, UnitsAreAgentsWithTheirNameAsLabel) {
  machine.environment.systemctlPath =
      machine.script("systemctl", "echo 'hermes-gateway.service loaded active running Hermes'\n");
  // The label is the file name without .service, which is also the form the running listing gives,
  // so the two can be compared.
  const std::string hermes = unit("hermes-gateway.service", "%h/.hermes/bin/hermes gateway");
  unit("pipewire.service", "/usr/bin/pipewire");
  // systemd enables a unit through a link like this one. Following it would list the same agent a
  // second time under the name x.
  machine.root.makeLink("home/.config/systemd/user/default.target.wants/x.service", hermes);
  ToolMap tools;
  attachLaunchAgents(tools, machine.environment);
  ASSERT_EQ(tools.size(), 1u);
  const MutableTool& tool = tools.at("product:hermes");
  EXPECT_EQ(tool.displayName, "hermes-gateway");
  EXPECT_THAT(tool.programPaths, ElementsAre(machine.inHome(".hermes/bin/hermes")));
  EXPECT_THAT(tool.agents, ElementsAre(CliLaunchAgentInfo{"hermes-gateway", hermes, true}));
}

TEST_F(CliAttachAgentsTests, UnreadableAgentFoldersChangeNothing) {
  ToolMap tools;
  merge(makeRecord(CliToolChannel::npm, "x"), tools);
  // No agent file is written in this test, so even with the running state unknown there is nothing
  // to mark, and the map must come back equal.
  const ToolMap before = tools;
  machine.environment.launchctlPath = machine.script("launchctl", "exit 1\n");
  attachLaunchAgents(tools, machine.environment);
  EXPECT_EQ(tools, before);
}

}  // namespace
}  // namespace corvane
