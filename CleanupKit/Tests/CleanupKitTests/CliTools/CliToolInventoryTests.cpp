/*
 * Runs the complete inventory on a fake machine and checks what reaches the caller: the stage
 * tokens, the batch after each source and the final list. npm, brew, uv and hand-installed tools
 * are scanned in this order and merged by key; a verify stage follows, and the result comes back
 * sorted. Tests plant packages, scripts or data folders first and then call fetch, which collects
 * the callbacks of fetchAll in a Run. Expected sizes depend on the computeSize flag, because
 * nothing is measured without it.
 */
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/CliTools/CliToolInventory.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/PropertyList.hpp>

namespace corvane {
namespace {

using namespace CliToolInventory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The order of the tools is kept, so comparing the names checks the sorting as well.
std::vector<std::string> names(const std::vector<CliTool>& tools) {
  std::vector<std::string> result;
  for (const CliTool& tool : tools) {
    result.push_back(tool.displayName);
  }
  return result;
}

class CliToolInventoryTests : public ::testing::Test {
 protected:
  // Returns the package folder and not the manifest written into it, because the folder is what
  // programPaths holds.
  std::string npmPackage(const std::string& id, const std::string& manifest = "{}") const {
    return Path::deletingLastComponent(machine.root.writeFile(
        "home/.npm-global/lib/node_modules/" + id + "/package.json", manifest));
  }

  struct Run {
    std::vector<std::string> stages;
    std::vector<std::vector<CliTool>> batches;
    std::vector<CliTool> result;
  };

  Run fetch(bool computeSize = false, const CancellationCheck& isCancelled = {}) const {
    Run run;
    // The token arrives as a view and the batch as a reference, so both are copied to stay valid
    // after the callback returns.
    run.result = fetchAll(
        computeSize, [&](std::string_view token) { run.stages.emplace_back(token); },
        [&](const std::vector<CliTool>& batch) { run.batches.push_back(batch); }, isCancelled,
        machine.environment);
    return run;
  }

  CliFakeMachine machine;
};

TEST_F(CliToolInventoryTests, NothingInstalledReportsEveryStageAndEmptyBatches) {
  const Run run = fetch();
  EXPECT_THAT(run.stages, ElementsAre("scan.stage.npm", "scan.stage.brew", "scan.stage.uv",
                                      "scan.stage.manual", "scan.stage.verify"));
  // Five stages but four batches: the verify stage hands over no batch of its own.
  ASSERT_EQ(run.batches.size(), 4u);
  for (const std::vector<CliTool>& batch : run.batches) {
    EXPECT_THAT(batch, IsEmpty());
  }
  EXPECT_THAT(run.result, IsEmpty());
}

TEST_F(CliToolInventoryTests, ACancelledCallReportsNothing) {
  // A package is installed, so the empty results below come from the cancellation and not from an
  // empty machine.
  npmPackage("left-pad");
  const Run run = fetch(false, [] { return true; });
  EXPECT_THAT(run.stages, IsEmpty());
  EXPECT_THAT(run.batches, IsEmpty());
  EXPECT_THAT(run.result, IsEmpty());
}

TEST_F(CliToolInventoryTests, CancellingWhileUvRecordsAreMergedDiscardsEverything) {
  npmPackage("left-pad");
  // The uv script creates this file when it is asked for its folder, which lets the cancellation
  // check see how far the scan has come.
  const std::string marker = machine.root / "uv-dir-asked";
  machine.script("uv",
                 "case \"$1 $2\" in\n"
                 "  'tool list') printf 'ruff v1\\n- ruff\\n' ;;\n"
                 "  'tool dir') : > '" +
                     marker +
                     "'; echo /nonexistent ;;\n"
                     "esac\n");
  bool uvStarted = false;
  Run run;
  // fetchAll is called directly because the stage callback and the cancellation check have to
  // share uvStarted.
  run.result = fetchAll(
      false,
      [&](std::string_view token) {
        run.stages.emplace_back(token);
        // Once set, the flag stays set, even if later tokens name other stages.
        uvStarted = uvStarted || token == stageUv;
      },
      [&](const std::vector<CliTool>& batch) { run.batches.push_back(batch); },
      // The folder question comes after the listing, so the uv record exists when this turns.
      [&] { return uvStarted && FileSystem::exists(marker); }, machine.environment);
  // The npm record was already handed over in a batch, yet the final result is empty: a cancelled
  // scan returns no partial list.
  EXPECT_THAT(run.result, IsEmpty());
  EXPECT_THAT(run.stages, ElementsAre("scan.stage.npm", "scan.stage.brew", "scan.stage.uv"));
  // These are the batches of npm and brew. The uv stage was announced, but its batch is held back.
  ASSERT_EQ(run.batches.size(), 2u);
  EXPECT_EQ(run.batches.at(0).size(), 1u);
}

TEST_F(CliToolInventoryTests, OneProductInstalledTwiceIsOneToolWithTheFirstChannel) {
  const std::string npmCodex = npmPackage("@openai/codex", R"({"bin":{"codex":"bin/codex.js"}})");
  const std::string brewCodex = machine.root.makeFolder("cellar/codex/1.0");
  // The file is deliberately not called "codex", so the single command expected below shows that
  // the brew record goes by the formula name and not by the files in bin.
  machine.root.writeFile("cellar/codex/1.0/bin/codex-brew", std::string(64'000, 'x'), 0755);
  machine.script("brew",
                 "case \"$1\" in list) echo codex ;; --prefix) echo '" + brewCodex + "' ;; esac\n");
  const Run run = fetch(true);
  ASSERT_EQ(run.result.size(), 1u);
  const CliTool& codex = run.result.front();
  EXPECT_EQ(codex.id, "product:codex");
  EXPECT_EQ(codex.channel, CliToolChannel::npm);
  EXPECT_EQ(codex.packageId, "@openai/codex");
  // The paths of both installs are kept and sorted, so "cellar" comes before "home" although npm
  // was scanned first.
  EXPECT_THAT(codex.programPaths, ElementsAre(brewCodex, npmCodex));
  EXPECT_THAT(codex.bins, ElementsAre("codex"));
  EXPECT_GE(codex.programBytes, 64'000u);
  // The shared product key is in place from the first batch on, before brew adds its record.
  EXPECT_EQ(run.batches.at(0).at(0).id, "product:codex");
}

TEST_F(CliToolInventoryTests, NpmAndCorepackThemselvesAreNeverListed) {
  npmPackage("npm", R"({"bin":{"npm":"bin/npm-cli.js"}})");
  // The capital letter shows that the names are compared without regard to case.
  npmPackage("Corepack");
  npmPackage("typescript", R"({"bin":{"tsc":"bin/tsc"}})");
  const Run run = fetch();
  EXPECT_THAT(names(run.result), ElementsAre("Typescript"));
  // The batches after brew, uv and the manual scan contain the npm package too, so each batch
  // repeats everything found so far.
  for (const std::vector<CliTool>& batch : run.batches) {
    EXPECT_THAT(names(batch), ElementsAre("Typescript"));
  }
}

TEST_F(CliToolInventoryTests, AToolIsListedWhileAnyOfItsPathsExists) {
  // Both formulae get a prefix that does not exist, so neither can be listed for its program
  // alone.
  machine.script("brew", "case \"$1\" in list) printf 'gh\\nollama\\n' ;; --prefix) echo '" +
                             machine.inHome("gone/$2") + "' ;; esac\n");
  // The agent's file belongs to ollama and does exist, which is enough to keep that tool while gh
  // is dropped.
  const std::string plist = machine.root.writeFile(
      "home/Library/LaunchAgents/com.ollama.server.plist",
      *PropertyList::serialize(
          PropertyValue::Dictionary{{"Label", "com.ollama.server"}, {"Program", "/opt/ollama"}},
          PropertyList::Format::xml));
  const Run run = fetch();
  ASSERT_EQ(run.result.size(), 1u);
  EXPECT_EQ(run.result.front().id, "brew:ollama");
  EXPECT_THAT(run.result.front().agents,
              ElementsAre(CliLaunchAgentInfo{"com.ollama.server", plist, false}));
  EXPECT_THAT(run.batches.at(1), IsEmpty());  // before the agents were attached
}

TEST_F(CliToolInventoryTests, UnprotectedToolsComeFirstThenByNameWithoutSizes) {
  for (const std::string id : {"zeta", "Alpha", "beta", "corvane-xtra", "corvane-alpha", "delta"}) {
    npmPackage(id);
  }
  const Run run = fetch();
  // Protected tools go to the end whatever their name: "Corvane Alpha" would otherwise stand
  // between "Beta" and "Delta".
  EXPECT_THAT(names(run.result),
              ElementsAre("Alpha", "Beta", "Delta", "Zeta", "Corvane Alpha", "Corvane Xtra"));
  std::set<std::string> ids;
  for (const CliTool& tool : run.result) {
    ids.insert(tool.id);
    EXPECT_TRUE(tool.isProtected == tool.displayName.starts_with("Corvane")) << tool.displayName;
  }
  // The set drops duplicates, so equal sizes mean that no two tools share an id.
  EXPECT_EQ(ids.size(), run.result.size());
}

TEST_F(CliToolInventoryTests, LargerToolsComeFirstWithSizes) {
  // These folders have no package.json and are listed all the same, under the names of their
  // folders.
  machine.root.writeFile("home/.npm-global/lib/node_modules/small/a", std::string(10'000, 'x'));
  machine.root.writeFile("home/.npm-global/lib/node_modules/large/a", std::string(300'000, 'x'));
  machine.root.writeFile("home/.npm-global/lib/node_modules/middle/a", std::string(100'000, 'x'));
  // No codex program is installed, so the data folder becomes a tool of its own. Its 1,000,000
  // bytes of data count for the order and put it before the 300,000 of "large".
  machine.root.writeFile("home/.codex/sessions/s", std::string(1'000'000, 'x'));
  const Run run = fetch(true);
  EXPECT_THAT(names(run.result), ElementsAre("Codex", "Large", "Middle", "Small"));
  EXPECT_EQ(run.result.front().id, "data:.codex");
  EXPECT_GE(run.result.front().dataBytes(), 1'000'000u);
}

TEST_F(CliToolInventoryTests, EveryKindOfToolArrivesWithItsAgentsAndData) {
  npmPackage("@anthropic-ai/claude-code", R"({"bin":{"claude":"cli.js"}})");
  machine.root.makeFolder("home/.claude/projects");
  machine.root.writeFile("home/.local/bin/tool", "#!/bin/sh\n", 0755);
  // systemd writes the home folder as "%h", which has to be resolved before the unit can be
  // matched to the tool above.
  machine.root.writeFile("home/.config/systemd/user/tool.service",
                         "[Service]\nExecStart=%h/.local/bin/tool\n");
  // This program lies inside the tool's own data folder, so one folder yields both the program and
  // the "config" entry.
  machine.root.writeFile("home/.aider/bin/aider", "#!/bin/sh\n", 0755);
  const Run run = fetch();
  std::vector<std::string> ids;
  for (const CliTool& tool : run.result) {
    ids.push_back(tool.id);
  }
  ASSERT_THAT(names(run.result), ElementsAre("Aider", "Claude Code", "Tool"));
  const CliTool& aider = run.result.at(0);
  EXPECT_EQ(aider.id, "product:aider");
  // The size is 0 because this fetch does not measure.
  EXPECT_THAT(aider.dataDirs, ElementsAre(CliDataDir{machine.inHome(".aider"), 0, "config"}));
  const CliTool& claude = run.result.at(1);
  EXPECT_THAT(claude.dataDirs,
              ElementsAre(CliDataDir{machine.inHome(".claude"), 0, "sessions / settings"}));
  const CliTool& tool = run.result.at(2);
  // Only the start of the id is compared, as the rest is not fixed by the test.
  EXPECT_TRUE(tool.id.starts_with("standalone:tool:"));
  EXPECT_EQ(tool.agents.size(), 1u);
  EXPECT_EQ(tool.manualEntryEvidence.size(), 1u);
}

}  // namespace
}  // namespace corvane
