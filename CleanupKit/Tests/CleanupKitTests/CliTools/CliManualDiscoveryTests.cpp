/*
 * Checks how programs installed by hand are found in the home. The scan goes through the personal
 * command folders .local/bin and bin and sorts what it meets: a regular executable, or a link
 * named after its program, becomes a standalone tool; a link into a hidden folder becomes a vendor
 * tool; entries that belong to package managers, the system or another user are skipped. Known
 * vendor folders are looked at afterwards. The records are then merged by key, so one file reached
 * by two ways ends up as one tool.
 */
#include <algorithm>
#include <string>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/CliTools/CliManualDiscovery.hpp>
#include <CleanupTestSupport/CliToolTestSupport.hpp>
#include <TestSupport/UnprivilegedChild.hpp>

namespace corvane {
namespace {

using namespace CliToolInventory;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A missing id is reported as a failure and answered with an empty record, so that the caller's
// next check does not read past the end. The result otherwise points into the given vector, which
// must outlive it.
const MutableTool& record(const std::vector<MutableTool>& records, std::string_view id) {
  const auto found =
      std::ranges::find_if(records, [&](const MutableTool& each) { return each.id == id; });
  EXPECT_NE(found, records.end()) << id;
  static const MutableTool none;
  return found == records.end() ? none : *found;
}

// stat follows links, so the device and inode are those of the target, and any path to the same
// file gives the same numbers. The name is passed separately, because a link may differ from its
// file.
std::string standaloneKey(const std::string& name, const std::string& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
  return "standalone:" + name + ":" + std::to_string(status.st_dev) + ":" +
         std::to_string(status.st_ino);
}

class CliManualDiscoveryTests : public ::testing::Test {
 protected:
  // The mode matters: without an execute permission the scan would pass over the file.
  std::string executable(const std::string& relative) const {
    return machine.root.writeFile("home/" + relative, "#!/bin/sh\n", 0755);
  }
  std::string link(const std::string& relative, const std::string& destination) const {
    return machine.root.makeLink("home/" + relative, destination);
  }
  std::vector<MutableTool> scan() const { return scanVendorHomeCLIs(false, machine.home); }

  CliFakeMachine machine;
};

TEST_F(CliManualDiscoveryTests, ARegularProgramInACommandFolderIsAStandaloneTool) {
  const std::string tool = executable(".local/bin/tool");
  const std::vector<MutableTool> records = scan();
  ASSERT_THAT(ids(records), ElementsAre("manual:tool"));
  const MutableTool& found = records.front();
  EXPECT_EQ(found.displayName, "Tool");
  EXPECT_EQ(found.channel, CliToolChannel::manual);
  EXPECT_EQ(found.packageId, "tool");
  EXPECT_THAT(found.programPaths, ElementsAre(tool));  // entry and target are one path
  EXPECT_THAT(found.bins, ElementsAre("tool"));
  EXPECT_EQ(found.detail, tool);
  EXPECT_FALSE(found.isProtected);
  // Evidence is kept per entry path and can be compared with the disk again later, to notice that
  // the file was replaced since the scan.
  ASSERT_EQ(found.manualEntryEvidence.size(), 1u);
  EXPECT_TRUE(found.manualEntryEvidence.at(tool).stillMatches());
  EXPECT_EQ(found.standaloneKey, standaloneKey("tool", tool));
}

TEST_F(CliManualDiscoveryTests, TheSameFileThroughBothCommandFoldersHasOneKey) {
  const std::string tool = executable(".local/bin/tool");
  const std::string shim = link("bin/tool", tool);
  const std::vector<MutableTool> records = scan();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records.at(0).standaloneKey, records.at(1).standaloneKey);
  // The target comes before the link, and both have evidence of their own, since both are entries
  // in a command folder.
  EXPECT_THAT(records.at(1).programPaths, ElementsAre(tool, shim));
  EXPECT_THAT(records.at(1).manualEntryEvidence,
              UnorderedElementsAre(::testing::Key(tool), ::testing::Key(shim)));
  // The scan itself leaves two records; merging joins them through their shared key, and the path
  // they have in common is kept once.
  ToolMap tools;
  for (const MutableTool& each : records) {
    merge(each, tools);
  }
  ASSERT_EQ(tools.size(), 1u);
  EXPECT_THAT(tools.begin()->second.programPaths, ElementsAre(tool, shim));
}

TEST_F(CliManualDiscoveryTests, CommandLinksAreAcceptedOnlyWhenTheyNameTheirProgram) {
  const std::string opencode = executable(".local/share/opencode/bin/opencode");
  link(".local/bin/opencode", opencode);
  // A link may drop a platform suffix: runner stands for runner-x86_64-unknown-linux-gnu. The
  // target lies in a command folder too, so it is also listed under its full name, with the same
  // key.
  const std::string runner = executable(".local/bin/runner-x86_64-unknown-linux-gnu");
  link(".local/bin/runner", runner);
  link(".local/bin/darwin-tool", executable(".local/bin/darwin-tool-aarch64-apple-darwin"));
  // alias does not name its target, so the link is refused, while other is still found as a
  // regular file.
  link(".local/bin/alias", executable(".local/bin/other"));
  const std::vector<MutableTool> records = scan();
  EXPECT_THAT(ids(records),
              UnorderedElementsAre("manual:darwin-tool", "manual:darwin-tool-aarch64-apple-darwin",
                                   "manual:opencode", "manual:other", "manual:runner",
                                   "manual:runner-x86_64-unknown-linux-gnu"));
  EXPECT_EQ(record(records, "manual:opencode").packageId, "opencode");
  EXPECT_EQ(record(records, "manual:runner").packageId, "runner");
  EXPECT_EQ(record(records, "manual:runner").standaloneKey,
            record(records, "manual:runner-x86_64-unknown-linux-gnu").standaloneKey);
  EXPECT_EQ(record(records, "manual:darwin-tool").packageId, "darwin-tool");
}

TEST_F(CliManualDiscoveryTests, EntriesThatAreNotTheUsersProgramsAreSkipped) {
  executable(".local/bin/.hidden");
  machine.root.writeFile("home/.local/bin/data.txt", "x", 0644);
  // This is an ordinary executable that is left out because of its name.
  executable(".local/bin/corvane");
  const std::string foreign = executable("bin/foreign");
  // Changing the owner takes root. Without it the file is removed, so that the empty result
  // expected below holds for both kinds of run.
  if (::geteuid() == 0) {  // another user's program, which its evidence refuses
    ASSERT_EQ(
        ::chown(foreign.c_str(), testing::UnprivilegedChild::uid, testing::UnprivilegedChild::gid),
        0);
  } else {
    ASSERT_EQ(::unlink(foreign.c_str()), 0);
  }
  // These three targets lie in folders run by uv, pipx and cargo, so the links are left out here
  // even when the names agree, as with ruff.
  link(".local/bin/ruff", executable(".local/share/uv/tools/ruff/bin/ruff"));
  link(".local/bin/pipx-tool", executable(".local/pipx/venvs/x/bin/x"));
  link(".local/bin/cargo-tool", executable(".cargo/bin/cargo-tool"));
  // The remaining links lead to a program outside the home, to a folder and to nothing.
  link(".local/bin/shell", "/bin/sh");
  link(".local/bin/folder", machine.root.makeFolder("home/.thing/bin"));
  link(".local/bin/dangling", machine.inHome(".thing/missing"));
  machine.root.makeFolder("home/.local/bin/subfolder");
  EXPECT_THAT(scan(), IsEmpty());
}

TEST_F(CliManualDiscoveryTests, LinksIntoHiddenFoldersAreVendorTools) {
  const std::string bun = executable(".bun/bin/bun");
  // The vendor is named after the hidden folder without its dot. Its program root is the bin
  // folder holding the target, followed by the link that led there.
  const std::string entry = link(".local/bin/bun", bun);
  link(".local/bin/bunx", executable(".bun/bin/bunx"));  // the same vendor: nothing new
  const std::string hidden = executable(".tool-home/tool");
  link("bin/tool", hidden);
  const std::vector<MutableTool> records = scan();
  ASSERT_THAT(ids(records), ElementsAre("vendor:bun", "vendor:tool-home"));
  const MutableTool& vendor = records.at(0);
  EXPECT_EQ(vendor.displayName, "Bun");
  EXPECT_EQ(vendor.packageId, "bun");
  EXPECT_THAT(vendor.programPaths, ElementsAre(machine.inHome(".bun/bin"), entry));
  EXPECT_THAT(vendor.bins, ElementsAre("bun"));
  EXPECT_EQ(vendor.detail, bun);
  // A vendor tool is identified by its folder, so it has neither entry evidence nor a standalone
  // key.
  EXPECT_TRUE(vendor.manualEntryEvidence.empty());
  EXPECT_FALSE(vendor.standaloneKey.has_value());
  // Without a "bin" folder the target's own folder is the program root.
  EXPECT_THAT(records.at(1).programPaths,
              ElementsAre(machine.inHome(".tool-home"), machine.inHome("bin/tool")));
}

TEST_F(CliManualDiscoveryTests, ALinkIntoASharedHiddenFolderOwnsOnlyItsTargetFile) {
  struct Case {
    std::string folder;
    std::string vendor;
  };
  // These folders are shared by many programs or hold private data. Taking the folder as the
  // program root, as for .bun, would give one tool the files of all the others, so the target file
  // is listed instead.
  for (const auto& [folder, vendor] : std::vector<Case>{
           {".config", "config"},
           {".cache", "cache"},
           {".ssh", "ssh"},
           {".gnupg", "gnupg"},
           {".var", "var"},
       }) {
    // A new machine for each case keeps the links of earlier cases out of the scan.
    CliFakeMachine fresh;
    const std::string target =
        fresh.root.writeFile("home/" + folder + "/some-app/run", "#!/bin/sh\n", 0755);
    fresh.root.makeLink("home/.local/bin/run", target);
    const std::vector<MutableTool> records = scanVendorHomeCLIs(false, fresh.home);
    ASSERT_THAT(ids(records), ElementsAre("vendor:" + vendor)) << folder;
    EXPECT_THAT(records.front().programPaths, ElementsAre(target, fresh.inHome(".local/bin/run")))
        << folder;
  }
  // ".local" has the personal command folder as its "bin", which never becomes a root.
  link(".local/bin/app", executable(".local/share/app/app"));
  EXPECT_THAT(scan(), IsEmpty());
}

TEST_F(CliManualDiscoveryTests, KnownVendorFoldersWithAnExecutableAreToolsOnceEach) {
  executable(".codex/bin/codex");
  machine.root.writeFile("home/.gemini/bin/readme", "x", 0644);  // nothing executable
  link(".local/bin/kimi", executable(".kimi/bin/kimi"));         // found through its link first
  executable(".hermes/lib/hermes");                              // no "bin"
  const std::vector<MutableTool> records = scan();
  // Links are followed first, so kimi precedes codex, and the later look at the known folders does
  // not list it again. .gemini and .hermes drop out for lack of an executable in a bin folder.
  ASSERT_THAT(ids(records), ElementsAre("vendor:kimi", "vendor:codex"));
  const MutableTool& codex = records.at(1);
  EXPECT_EQ(codex.displayName, "Codex");
  EXPECT_THAT(codex.programPaths, ElementsAre(machine.inHome(".codex/bin")));
  EXPECT_THAT(codex.bins, ElementsAre("codex"));
  // No command entry led here, so the detail is the folder itself rather than a program.
  EXPECT_EQ(codex.detail, machine.inHome(".codex/bin"));
}

TEST_F(CliManualDiscoveryTests, VendorSizesCountTheDownloadsAndBundledFolders) {
  const std::string bun = executable(".bun/bin/bun");
  link(".local/bin/bun", bun);
  machine.root.writeFile("home/.bun/downloads/archive", std::string(50'000, 'x'));
  machine.root.writeFile("home/.bun/bundled/lib", std::string(30'000, 'x'));
  // The cache is not part of the program size. With 50,000 and 30,000 bytes counted, the result
  // must reach 80,000, and the limit of 500,000 would be broken if this file were included.
  machine.root.writeFile("home/.bun/cache/elsewhere", std::string(500'000, 'x'));
  const std::vector<MutableTool> sized = scanVendorHomeCLIs(true, machine.home);
  ASSERT_EQ(sized.size(), 1u);
  EXPECT_GE(sized.front().programBytes, 80'000u);
  EXPECT_LT(sized.front().programBytes, 500'000u);
  EXPECT_EQ(scan().front().programBytes, 0u);
}

}  // namespace
}  // namespace corvane
