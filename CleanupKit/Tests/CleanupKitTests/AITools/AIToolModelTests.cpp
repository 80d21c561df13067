/*
 * Checks the value types that describe a cleanup find: AIResource, captured from disk with its
 * identity and modification time, AICleanupCandidate, which groups resources under a tool and a
 * kind, and the enumerations with their raw strings. A candidate is built by make, which fills in
 * a missing context path and id. Its section and whether it can be selected are worked out from
 * its contents rather than supplied. The tests of these derivations use plain values; those for
 * capturing and matching work on real items under a temporary root.
 */
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <variant>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CleanupKit/AITools/AICandidateState.hpp>
#include <CleanupKit/AITools/AICleanupCandidate.hpp>
#include <CleanupKit/AITools/AIDataKind.hpp>
#include <CleanupKit/AITools/AIDataSection.hpp>
#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/AITools/AITool.hpp>
#include <CleanupKit/CliTools/CliTool.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

TEST(AIToolModelTests, ToolsKeepTheirOrderRawValuesAndDisplayNames) {
  // Order counts as well as content: the loop compares by index, so a reordered enumeration fails
  // even if its strings are unchanged.
  const std::vector<std::pair<std::string_view, std::string_view>> expected = {
      {"codex", "Codex"},
      {"claude", "Claude Code"},
      {"cursor", "Cursor"},
      {"copilot", "GitHub Copilot"},
      {"antigravity", "Antigravity"},
      {"opencode", "OpenCode"},
      {"kimi", "Kimi CLI"},
      {"gemini", "Gemini CLI"},
      {"ollama", "Ollama"},
      {"lmstudio", "LM Studio"}};
  const auto tools = allCases<AITool>();
  ASSERT_EQ(tools.size(), expected.size());
  for (std::size_t index = 0; index < tools.size(); ++index) {
    EXPECT_EQ(rawValue(tools[index]), expected[index].first);
    EXPECT_EQ(name(tools[index]), expected[index].second);
    EXPECT_EQ(fromRaw<AITool>(expected[index].first), tools[index]);
  }
  // Raw strings are matched exactly. Codex is the display name and codex the raw value, and a
  // difference in case is enough to give no result.
  EXPECT_EQ(fromRaw<AITool>("Codex"), std::nullopt);
  EXPECT_EQ(fromRaw<AIDataKind>("oldVersion"), AIDataKind::oldVersion);
  EXPECT_EQ(allCases<AIDataKind>().size(), 8U);
  EXPECT_EQ(fromRaw<AICandidateState>("reviewOnly"), AICandidateState::reviewOnly);
  EXPECT_EQ(fromRaw<AICandidateState>("inuse"), std::nullopt);
}

TEST(AIToolModelTests, CandidatesDeriveAMissingContextPathAndId) {
  // With no resource there is no path to derive, so the id ends in a bare colon. Two such
  // candidates of the same tool and kind would get the same id.
  const AICleanupCandidate empty =
      AICleanupCandidate::make({.tool = AITool::ollama, .kind = AIDataKind::model});
  EXPECT_EQ(empty.contextPath, "");
  EXPECT_EQ(empty.id, "ollama:model:");

  AIResource resource;
  resource.path = "/home/a/Library/Caches/Codex";
  // The missing context path is taken from the resource, and the id then joins tool, kind and that
  // path with colons.
  const AICleanupCandidate derived = AICleanupCandidate::make(
      {.tool = AITool::codex, .kind = AIDataKind::cache, .resources = {resource}});
  EXPECT_EQ(derived.path(), "/home/a/Library/Caches/Codex");
  EXPECT_EQ(derived.id, "codex:cache:/home/a/Library/Caches/Codex");

  // Values that are given win over derived ones: the resource has a path of its own, yet neither
  // the id nor the context path is rebuilt from it.
  const AICleanupCandidate given = AICleanupCandidate::make({.id = "session-7",
                                                             .tool = AITool::claude,
                                                             .kind = AIDataKind::conversation,
                                                             .title = "Chat",
                                                             .resources = {resource},
                                                             .state = AICandidateState::inUse,
                                                             .reason = "in_use",
                                                             .metadata = {{"producer", "x"}},
                                                             .contextPath = "/home/a/.claude"});
  EXPECT_EQ(given.id, "session-7");
  EXPECT_EQ(given.contextPath, "/home/a/.claude");
  EXPECT_EQ(given.title, "Chat");
  EXPECT_EQ(given.state, AICandidateState::inUse);
  EXPECT_EQ(given.reason, "in_use");
  EXPECT_EQ(given.metadata.at("producer"), "x");
  EXPECT_EQ(given.resources, std::vector<AIResource>{resource});
  EXPECT_EQ(given.cliTool, std::nullopt);
}

TEST(AIToolModelTests, AToolCandidateCarriesItsCommandLineToolIntoItsEquality) {
  const CliTool codex{.id = "product:codex",
                      .displayName = "Codex",
                      .channel = CliToolChannel::npm,
                      .packageId = "@openai/codex",
                      .programPaths = {"/home/a/.npm-global/lib/node_modules/@openai/codex"},
                      .bins = {"codex"}};
  // These candidates have no resources, so the context path is passed in, or the id would end
  // after the second colon. Calling front() requires at least one program path.
  const auto toolCandidate = [&](const CliTool& tool) {
    return AICleanupCandidate::make({.tool = AITool::codex,
                                     .kind = AIDataKind::tool,
                                     .state = AICandidateState::reviewOnly,
                                     .cliTool = tool,
                                     .contextPath = tool.programPaths.front()});
  };
  const AICleanupCandidate candidate = toolCandidate(codex);
  ASSERT_TRUE(candidate.cliTool.has_value());
  EXPECT_EQ(*candidate.cliTool, codex);
  EXPECT_EQ(candidate.id, "codex:tool:/home/a/.npm-global/lib/node_modules/@openai/codex");

  // The bins appear nowhere in the id, so both candidates share one id and the inequality has to
  // come from comparing the command-line tool itself.
  CliTool moved = codex;
  moved.bins = {"codex", "codex-exec"};
  EXPECT_NE(toolCandidate(moved), candidate);
  EXPECT_EQ(toolCandidate(codex), candidate);

  AICleanupCandidate cleared = candidate;
  // Id and context path survive the reset, so this too rests on the tool alone: an empty optional
  // never equals a filled one.
  cleared.cliTool.reset();
  EXPECT_NE(cleared, candidate);
}

TEST(AIToolModelTests, CaptureRecordsTheItemItsIdentityAndItsModificationTime) {
  const TemporaryDirectory root;
  const std::string file = root.writeFile("tool/data.json", "{}");
  const std::string folder = root.makeFolder("tool/cache");
  for (const std::string& path : {file, folder}) {
    // The suffix shows that the path is standardised before the disk is asked: lstat on a regular
    // file followed by a slash fails with ENOTDIR, yet the capture must succeed and record the
    // plain path.
    const auto resource = AIResource::capture(path + "/./", 42);
    ASSERT_TRUE(resource.hasValue()) << path;
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_EQ(resource->path, path);
    EXPECT_EQ(resource->bytes, 42U);
    // The identity joins device, inode and file type in decimal. S_IFMT masks out the permission
    // bits, so a chmod leaves it unchanged; for a folder the last part is 16384, octal 040000.
    EXPECT_EQ(resource->identity, std::to_string(status.st_dev) + ":" +
                                      std::to_string(status.st_ino) + ":" +
                                      std::to_string(status.st_mode & S_IFMT));
    EXPECT_EQ(resource->id(), resource->identity);
    // The nanoseconds must survive the conversion, since whole seconds would hide a second change
    // made within the same second.
    const auto modified = std::chrono::seconds(status.st_mtim.tv_sec) +
                          std::chrono::nanoseconds(status.st_mtim.tv_nsec);
    EXPECT_EQ(resource->modifiedAt.time_since_epoch(), modified);
    EXPECT_EQ(resource->boundary.path, path);
    // The boundary keeps its own record of the item, compared here with one computed from a
    // separate lstat of the same path.
    EXPECT_EQ(resource->boundary.item, UninstallFileBoundary::Identity::of(status));
  }
}

TEST(AIToolModelTests, CaptureRefusesLinksAndPassesBoundaryFailuresOn) {
  const TemporaryDirectory root;
  const std::string target = root.writeFile("target");
  const std::string link = root.makeLink("link", target);

  // The error is a variant: a link is refused with the resource's own error, while the two cases
  // below pass on a Failure from the boundary. std::get throws if the other alternative is held,
  // which also fails the test.
  const auto linked = AIResource::capture(link, 0);
  ASSERT_FALSE(linked.hasValue());
  EXPECT_EQ(std::get<AIResourceError>(linked.error()), AIResourceError::invalidPath);

  const auto missing = AIResource::capture(root / "missing", 0);
  ASSERT_FALSE(missing.hasValue());
  EXPECT_EQ(std::get<UninstallFileBoundary::Failure>(missing.error()).code,
            UninstallFileBoundary::Failure::missing);

  // A relative path is not reported as missing; it comes back as identityChanged, so callers
  // cannot take that code to mean that a known item was replaced.
  const auto relative = AIResource::capture("relative/path", 0);
  ASSERT_FALSE(relative.hasValue());
  EXPECT_EQ(std::get<UninstallFileBoundary::Failure>(relative.error()).code,
            UninstallFileBoundary::Failure::identityChanged);
}

TEST(AIToolModelTests, SectionsFollowTheKindAndForCachesAndDatabasesThePath) {
  struct Case {
    AIDataKind kind;
    std::string path;
    AIDataSection expected;
  };
  // For caches and databases the path decides: below Library they are appData, except for
  // Library/Caches/kimi and what lies under it. Names are compared as whole components, so kimix
  // is not kimi, and Library itself does not count as below Library. The other kinds ignore the
  // path, which is why a leftover under Library stays cliData.
  const std::vector<Case> cases = {
      {AIDataKind::cache, "/home/a/Library/Caches/kimi", AIDataSection::cliData},
      {AIDataKind::cache, "/home/a/Library/Caches/kimi/x", AIDataSection::cliData},
      {AIDataKind::database, "/home/a/Library/Caches/kimi/db", AIDataSection::cliData},
      // Case matters: this is a desktop application's cache.
      {AIDataKind::cache, "/home/a/Library/Caches/Kimi", AIDataSection::appData},
      {AIDataKind::cache, "/home/a/Library/Caches/kimix", AIDataSection::appData},
      {AIDataKind::database, "/home/a/Library/Application Support/Cursor/x.db",
       AIDataSection::appData},
      {AIDataKind::cache, "/home/a/.cache/x", AIDataSection::cliData},
      {AIDataKind::cache, "/home/a/.config/Cursor/GPUCache", AIDataSection::appData},
      {AIDataKind::leftover, "/home/a/.config/Cursor", AIDataSection::cliData},
      {AIDataKind::cache, "/home/a/Library", AIDataSection::cliData},
      {AIDataKind::leftover, "/home/a/Library/Application Support/x", AIDataSection::cliData},
      {AIDataKind::oldVersion, "/home/a/Library/x", AIDataSection::cliData},
      {AIDataKind::tool, "", AIDataSection::cliData},
      {AIDataKind::conversation, "/home/a/Library/x", AIDataSection::conversations},
      {AIDataKind::model, "/home/a/.cache/x", AIDataSection::models},
      {AIDataKind::worktree, "/home/a/Library/x", AIDataSection::worktrees},
  };
  for (const Case& row : cases) {
    EXPECT_EQ(classify(row.kind, row.path), row.expected) << row.path;
    AIResource resource;
    resource.path = row.path;
    // Repeats the check through a candidate, to show that its kind and the context path derived
    // from its resource reach the same rule.
    EXPECT_EQ(AICleanupCandidate::make({.kind = row.kind, .resources = {resource}}).dataSection(),
              row.expected)
        << row.path;
  }
  const auto sections = allCases<AIDataSection>();
  EXPECT_EQ(std::vector(sections.begin(), sections.end()),
            (std::vector<AIDataSection>{AIDataSection::appData, AIDataSection::cliData,
                                        AIDataSection::conversations, AIDataSection::models,
                                        AIDataSection::worktrees}));
  EXPECT_EQ(fromRaw<AIDataSection>("cliData"), AIDataSection::cliData);
  EXPECT_EQ(fromRaw<AIDataSection>("CliData"), std::nullopt);
}

TEST(AIToolModelTests, OnlyReadyCandidatesWithResourcesOfMovableKindsCanBeSelected) {
  AIResource resource;
  resource.path = "/home/a/.codex";
  // Written in the form capture produces: device 1, inode 2 and 16384, the type value of a folder.
  resource.identity = "1:2:16384";
  resource.bytes = 9;
  struct Case {
    AIDataKind kind;
    AICandidateState state;
    bool hasResources;
    bool expected;
  };
  // The first two rows differ only in having a resource, so being ready is not enough by itself.
  // The next three are ready and have one but are refused for their kind, and the last four are
  // refused for their state.
  std::vector<Case> cases = {
      {AIDataKind::leftover, AICandidateState::ready, false, false},
      {AIDataKind::leftover, AICandidateState::ready, true, true},
      {AIDataKind::database, AICandidateState::ready, true, false},
      {AIDataKind::worktree, AICandidateState::ready, true, false},
      {AIDataKind::tool, AICandidateState::ready, true, false},
      {AIDataKind::cache, AICandidateState::inUse, true, false},
      {AIDataKind::oldVersion, AICandidateState::retained, true, false},
      {AIDataKind::model, AICandidateState::reviewOnly, true, false},
      {AIDataKind::conversation, AICandidateState::unknown, true, false},
  };
  for (const AIDataKind kind :
       {AIDataKind::cache, AIDataKind::oldVersion, AIDataKind::conversation, AIDataKind::model}) {
    // These four kinds were refused above in other states, so accepting them as ready shows that
    // the state was the obstacle. With leftover, five of the eight kinds can be selected.
    cases.push_back({kind, AICandidateState::ready, true, true});
  }
  for (const Case& row : cases) {
    std::vector<AIResource> resources;
    if (row.hasResources) {
      resources.push_back(resource);
    }
    const AICleanupCandidate candidate =
        AICleanupCandidate::make({.kind = row.kind, .resources = resources, .state = row.state});
    EXPECT_EQ(candidate.canSelect(), row.expected)
        << rawValue(row.kind) << " " << rawValue(row.state) << " " << row.hasResources;
    // The total does not depend on whether the candidate can be selected: the one resource gives
    // 9, none gives 0.
    EXPECT_EQ(candidate.bytes(), row.hasResources ? 9U : 0U);
  }
}

TEST(AIToolModelTests, AResourceStillMatchesOnlyWhileItsItemAndFolderAreUnchanged) {
  const TemporaryDirectory root;
  const std::string folder = root.makeFolder("tool/cache");
  const auto resource = AIResource::capture(folder, 1);
  ASSERT_TRUE(resource.hasValue());
  EXPECT_TRUE(resource->stillMatches());

  // Replaced by another folder under the same name.
  ASSERT_EQ(std::rename(folder.c_str(), (root / "tool/old").c_str()), 0);
  // The original was renamed rather than deleted, so its inode stays in use and this folder must
  // get another. Path and type are the same as before; the inode is what gives it away.
  root.makeFolder("tool/cache");
  EXPECT_FALSE(resource->stillMatches());

  // Removes the new folder, which works because it is empty. Now nothing is found at the path at
  // all, and that too must come back as a plain false.
  ASSERT_EQ(::rmdir(folder.c_str()), 0);
  EXPECT_FALSE(resource->stillMatches()) << "gone";
}

}  // namespace
}  // namespace corvane
