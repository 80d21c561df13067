/*
 * Tests the decisions of the cleanup guard without real processes: which tools a path concerns,
 * which commands belong to a tool, and which reason code blocks a cleanup. ScriptedProbes supplies
 * the two probes a guard asks, one for a tool's activity and one for open files, and records each
 * question, so tests can check the order and absence of probes as well as the answer. Where both
 * are needed, tools are asked before files, and the first tool that is not idle settles the
 * matter. Real folders, links and files in a temporary home are still needed, because paths are
 * resolved and items are compared on disk.
 */
#include <cstdio>
#include <map>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Reason = AIToolCleanupGuard::Reason;

// Probes that answer from tables and record what they were asked.
struct ScriptedProbes {
  // A tool that is missing from this table counts as idle, so a test lists just the tools that
  // matter to it.
  std::map<AITool, AIToolCleanupActivity> tools;
  AIToolCleanupActivity openFiles = AIToolCleanupActivity::idle;
  std::vector<AITool> askedTools;
  std::vector<std::string> askedPaths;

  // The guard's lambdas hold a pointer to this object, so it must outlive the guard and stay in
  // place. In return, the records remain readable after a temporary guard is gone.
  AIToolCleanupGuard guard() {
    return AIToolCleanupGuard(
        [this](AITool tool) {
          askedTools.push_back(tool);
          // find is used because operator[] would add an entry for each tool that is asked about.
          const auto found = tools.find(tool);
          return found == tools.end() ? AIToolCleanupActivity::idle : found->second;
        },
        [this](const std::string& path) {
          askedPaths.push_back(path);
          return openFiles;
        });
  }
};

class AIToolCleanupGuardTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  const std::string home = root.makeFolder("home");
};

TEST_F(AIToolCleanupGuardTests, AffectedToolsAreThoseWhoseFoldersOverlapThePath) {
  const auto cases = allCases<AITool>();
  const std::vector<AITool> everyTool(cases.begin(), cases.end());
  // Overlap counts in both directions: a path concerns a tool when it lies inside the tool's
  // folder and also when it contains that folder. The home and "/" contain the folders of all
  // tools, and the result follows the order of the enumeration.
  EXPECT_EQ(AIToolCleanupGuard::affectedTools(home, home), everyTool);
  EXPECT_EQ(AIToolCleanupGuard::affectedTools("/", home), everyTool);
  EXPECT_EQ(AIToolCleanupGuard::affectedTools(home + "/Library/Caches", home),
            (std::vector<AITool>{AITool::codex, AITool::claude, AITool::cursor, AITool::antigravity,
                                 AITool::kimi, AITool::ollama, AITool::lmstudio}));
  // The browser profile is Antigravity's but lies inside Gemini's folder, so one path concerns two
  // tools.
  EXPECT_EQ(
      AIToolCleanupGuard::affectedTools(home + "/.gemini/antigravity-browser-profile/x", home),
      (std::vector<AITool>{AITool::antigravity, AITool::gemini}));
  // The "." and the trailing slash must not prevent the match.
  EXPECT_EQ(AIToolCleanupGuard::affectedTools(home + "/.cache/opencode/./x/", home),
            std::vector<AITool>{AITool::opencode});
  EXPECT_TRUE(AIToolCleanupGuard::affectedTools(home + "/.cache/other", home).empty());
  // ".codexx" merely begins like ".codex"; comparing text without regard to path components would
  // claim it for Codex.
  EXPECT_TRUE(AIToolCleanupGuard::affectedTools(home + "/.codexx", home).empty());
  EXPECT_TRUE(AIToolCleanupGuard::affectedTools(root / "elsewhere", home).empty());

  // A path that reaches a tool's folder through a link concerns that tool.
  root.makeFolder("home/.ollama/models");
  root.makeLink("models-link", home + "/.ollama/models");
  EXPECT_EQ(AIToolCleanupGuard::affectedTools(root / "models-link", home),
            std::vector<AITool>{AITool::ollama});
}

TEST_F(AIToolCleanupGuardTests, DesktopApplicationsLinuxFoldersAreTheirToolsData) {
  // Config and cache are moved away from the home's defaults, so the cases below can tell the
  // configured folders from the home's own ".config" and ".cache".
  UserFolders folders = UserFolders::defaultsFor(home);
  folders.config = root.makeFolder("xdg/config");
  folders.cache = root.makeFolder("xdg/cache");
  const std::string cursorCache = root.makeFolder("xdg/config/Cursor/GPUCache");
  root.writeFile("xdg/config/Cursor/User/settings.json", "{}");
  root.makeFolder("xdg/cache/com.anthropic.claude");
  struct Case {
    std::string path;
    std::vector<AITool> tools;
    std::optional<std::string_view> preview;  // of an idle guard that knows the folders
  };
  // The first two paths lie under the home although both folders were moved, so the home's own
  // places still count. Within Cursor's folder the GPU cache may be cleaned but the settings may
  // not. Claude's folder needs the dedicated preview even though it lies in the cache folder, and
  // "fontconfig" belongs to no tool.
  for (const auto& [path, tools, preview] : std::vector<Case>{
           {home + "/.config/kimi-desktop/state", {AITool::kimi}, Reason::dedicatedPreviewRequired},
           {home + "/.cache/ai.elementlabs.lmstudio",
            {AITool::lmstudio},
            Reason::dedicatedPreviewRequired},
           {cursorCache, {AITool::cursor}, std::nullopt},
           {root / "xdg/config/Cursor/User/settings.json",
            {AITool::cursor},
            Reason::dedicatedPreviewRequired},
           {root / "xdg/cache/com.anthropic.claude",
            {AITool::claude},
            Reason::dedicatedPreviewRequired},
           {root / "xdg/cache/fontconfig", {}, std::nullopt},
       }) {
    EXPECT_EQ(AIToolCleanupGuard::affectedTools(path, folders), tools) << path;
    // The probes are new for each case and answer idle, so a reason can only come from the path
    // itself.
    ScriptedProbes probes;
    const std::optional<std::string> reason =
        probes.guard().withUserFolders(folders).previewBlockingReason(path, home);
    EXPECT_EQ(reason, preview ? std::optional<std::string>(*preview) : std::nullopt) << path;
  }
  // Without the user's folders only the home's own ".config" and ".cache" count.
  EXPECT_TRUE(AIToolCleanupGuard::affectedTools(cursorCache, home).empty());
}

TEST_F(AIToolCleanupGuardTests, MatchesRecognisesIdentifiersProgramNamesAndCommandFragments) {
  struct Case {
    AITool tool;
    std::optional<std::string> bundleID;
    std::string command;
    bool expected;
  };
  // Identifiers are compared as a whole but without regard to case, so the ".helper" suffix fails.
  // Program names must also match in full, which rejects "ollama-helper" and "gemini-cli". Other
  // cases need a fragment of the command: "LM Studio.app" contains a space that would cut the
  // program name short, and Codex runs as a script under node. A name in an ordinary argument,
  // such as "claude.txt" opened in vim, is not enough.
  for (const Case& test : std::vector<Case>{
           {AITool::lmstudio, "com.lmstudio.app", "", true},
           {AITool::lmstudio, "COM.LMSTUDIO.APP", "", true},
           {AITool::lmstudio, "com.lmstudio.app.helper", "", false},
           {AITool::copilot, "com.github.copilot", "", false},
           {AITool::ollama, std::nullopt, "/Applications/Ollama.app/Contents/Resources/x serve",
            true},
           {AITool::ollama, std::nullopt, "/usr/local/lib/ollama serve", true},
           {AITool::ollama, std::nullopt, "/usr/local/bin/OLLAMA runner --port 1", true},
           {AITool::ollama, std::nullopt, "/usr/local/bin/ollama-helper", false},
           {AITool::codex, std::nullopt,
            "node /usr/lib/node_modules/@openai/codex/bin/codex.js exec", true},
           {AITool::codex, std::nullopt, "\tcodex-app-server\t--stdio", true},
           {AITool::lmstudio, std::nullopt, "/Applications/LM Studio.app/Contents/MacOS/LM Studio",
            true},
           {AITool::lmstudio, std::nullopt, "/home/a/.lmstudio/bin/lms server start", true},
           {AITool::gemini, std::nullopt, "/usr/bin/gemini-cli", false},
           {AITool::gemini, std::nullopt, "chrome --user-data-dir=/h/antigravity-browser-profile",
            true},
           {AITool::claude, std::nullopt, "/home/a/.local/share/claude/versions/1.0.2 --resume",
            true},
           {AITool::claude, std::nullopt, "vim /home/a/notes/claude.txt", false},
       }) {
    EXPECT_EQ(AIToolCleanupGuard::matches(test.tool, test.bundleID, test.command), test.expected)
        << rawValue(test.tool) << " / " << test.bundleID.value_or("-") << " / " << test.command;
  }
}

TEST_F(AIToolCleanupGuardTests, PathQuestionsAnswerWithTheReasonCodeTable) {
  const std::string logFile = root.writeFile("home/.ollama/logs/server.log", "x");
  const std::string model = root.writeFile("home/.ollama/models/blobs/sha256-1", "x");
  // The link lies in the logs folder and points to a log that may be cleaned, so a refusal for it
  // can only come from its being a link.
  root.makeLink("home/.ollama/logs/latest.log", logFile);
  const std::string unrelated = root.writeFile("home/Documents/report.txt", "x");

  const auto idle = AIToolCleanupActivity::idle;
  const auto inUse = AIToolCleanupActivity::inUse;
  const auto unknown = AIToolCleanupActivity::unknown;
  struct Case {
    std::string path;
    AIToolCleanupActivity ollama;
    AIToolCleanupActivity openFiles;
    std::optional<std::string_view> preview;
    std::optional<std::string_view> move;
  };
  // The process answer outranks the file answer: with the tool unknown and the file open, the
  // reason is probeUnknown. An open file appears in the move column alone, because a preview does
  // not ask about files. The model is refused although both probes are idle.
  for (const Case& test : std::vector<Case>{
           {logFile, idle, idle, std::nullopt, std::nullopt},
           {logFile, inUse, idle, Reason::inUse, Reason::inUse},
           {logFile, unknown, inUse, Reason::probeUnknown, Reason::probeUnknown},
           {logFile, idle, inUse, std::nullopt, Reason::openFiles},
           {logFile, idle, unknown, std::nullopt, Reason::handleProbeUnknown},
           // Outside the cache folders, and through a link, only the dedicated cleanup may act.
           {model, idle, idle, Reason::dedicatedPreviewRequired, Reason::dedicatedPreviewRequired},
           {home + "/.ollama/logs/latest.log", idle, idle, Reason::dedicatedPreviewRequired,
            Reason::dedicatedPreviewRequired},
           // A path outside every tool's data needs no probe.
           {unrelated, inUse, inUse, std::nullopt, std::nullopt},
       }) {
    ScriptedProbes probes;
    probes.tools = {{AITool::ollama, test.ollama}};
    probes.openFiles = test.openFiles;
    const AIToolCleanupGuard guard = probes.guard();
    const auto expectation = [](std::optional<std::string_view> code) {
      // The table holds string views while the guard returns strings, so the code is copied into a
      // string before the comparison.
      return code ? std::optional<std::string>(std::string(*code)) : std::nullopt;
    };
    // Preview and move are asked of the same guard, so their questions end up in the same records.
    EXPECT_EQ(guard.previewBlockingReason(test.path, home), expectation(test.preview)) << test.path;
    EXPECT_EQ(guard.blockingReason(test.path, home), expectation(test.move)) << test.path;
    if (test.path == unrelated) {
      EXPECT_TRUE(probes.askedTools.empty() && probes.askedPaths.empty()) << "no probe runs";
    }
    if (test.move == Reason::openFiles) {
      // A single entry after both questions also shows that the preview did not probe the file;
      // had it done so, the path would appear twice.
      EXPECT_EQ(probes.askedPaths, std::vector<std::string>{test.path}) << "the path as given";
    }
  }
}

TEST_F(AIToolCleanupGuardTests, ToolsAreAskedInOrderAndTheFirstThatIsNotIdleDecides) {
  // Antigravity's browser cache lies inside Gemini's folder: both tools are concerned.
  const std::string cache =
      root.makeFolder("home/.gemini/antigravity-browser-profile/Default/Cache");
  ScriptedProbes geminiRunning;
  geminiRunning.tools = {{AITool::gemini, AIToolCleanupActivity::inUse}};
  EXPECT_EQ(geminiRunning.guard().previewBlockingReason(cache, home), std::string(Reason::inUse));
  // Antigravity answers idle, so the guard goes on to Gemini, whose activity then blocks the
  // preview.
  EXPECT_EQ(geminiRunning.askedTools, (std::vector<AITool>{AITool::antigravity, AITool::gemini}));

  ScriptedProbes firstUnknown;
  firstUnknown.tools = {{AITool::antigravity, AIToolCleanupActivity::unknown},
                        {AITool::gemini, AIToolCleanupActivity::inUse}};
  EXPECT_EQ(firstUnknown.guard().blockingReason(cache, home), std::string(Reason::probeUnknown));
  // Antigravity's unknown ends the question at once. Gemini would have answered in use, but it is
  // not asked, and neither is the open-file probe.
  EXPECT_EQ(firstUnknown.askedTools, std::vector<AITool>{AITool::antigravity});
  EXPECT_TRUE(firstUnknown.askedPaths.empty());

  // The Library folder itself concerns many tools but is no cache folder.
  ScriptedProbes libraryProbes;
  // No tool is active here, so the refusal comes from the place alone: the folder holds more than
  // caches.
  EXPECT_EQ(libraryProbes.guard().blockingReason(home + "/Library", home),
            std::string(Reason::dedicatedPreviewRequired));
}

AIResource capturedResource(const std::string& path) {
  auto resource = AIResource::capture(path, 1);
  EXPECT_TRUE(resource.hasValue()) << path;
  // The helper returns a value, so it cannot use ASSERT; on failure the test is marked as failed
  // and goes on with an empty resource.
  return resource.hasValue() ? std::move(resource).value() : AIResource{};
}

TEST_F(AIToolCleanupGuardTests, CandidatesAskEveryToolConcernedExceptForAnOllamaModel) {
  const AIResource blob = capturedResource(root.writeFile("home/.ollama/models/blobs/a", "x"));
  // Lies in LM Studio's folder, so adding it to an Ollama model takes the candidate beyond
  // Ollama's own data.
  const AIResource mirrored = capturedResource(root.writeFile("home/.lmstudio/models/a", "x"));
  const auto model = [](std::vector<AIResource> resources) {
    return AICleanupCandidate::make(
        {.tool = AITool::ollama, .kind = AIDataKind::model, .resources = std::move(resources)});
  };

  ScriptedProbes runtimeRunning;
  runtimeRunning.tools = {{AITool::ollama, AIToolCleanupActivity::inUse}};
  // Ollama is in use, yet its model may go: for a model wholly in Ollama's own data the guard
  // skips the activity question and asks just whether the blob is open.
  EXPECT_EQ(runtimeRunning.guard().blockingReason(model({blob}), home), std::nullopt);
  EXPECT_TRUE(runtimeRunning.askedTools.empty());
  EXPECT_EQ(runtimeRunning.askedPaths, std::vector<std::string>{blob.path});
  // The second resource ends the exception, and Ollama's activity blocks the whole candidate even
  // though LM Studio is idle.
  EXPECT_EQ(runtimeRunning.guard().blockingReason(model({blob, mirrored}), home),
            std::string(Reason::inUse))
      << "a resource in another tool's data brings every tool's activity in";

  ScriptedProbes modelOpen;
  modelOpen.openFiles = AIToolCleanupActivity::inUse;
  // The exception covers the running tool, not the files: a model that is held open still cannot
  // be removed.
  EXPECT_EQ(modelOpen.guard().blockingReason(model({blob}), home), std::string(Reason::openFiles));

  ScriptedProbes cannotTell;
  cannotTell.tools = {{AITool::lmstudio, AIToolCleanupActivity::unknown}};
  // A cache gets no such exception, so LM Studio's activity is asked first and its unknown answer
  // blocks before any file is probed.
  const AICleanupCandidate cache = AICleanupCandidate::make(
      {.tool = AITool::lmstudio, .kind = AIDataKind::cache, .resources = {mirrored}});
  EXPECT_EQ(cannotTell.guard().blockingReason(cache, home), std::string(Reason::probeUnknown));
  EXPECT_TRUE(cannotTell.askedPaths.empty()) << "processes are asked before files";

  ScriptedProbes filesUnknown;
  filesUnknown.openFiles = AIToolCleanupActivity::unknown;
  // The tool is idle this time, so the question reaches the files, and their unknown answer has a
  // reason code of its own.
  EXPECT_EQ(filesUnknown.guard().blockingReason(cache, home),
            std::string(Reason::handleProbeUnknown));
}

TEST_F(AIToolCleanupGuardTests, AnExplicitRemovalMustFindTheVerySnapshottedItem) {
  const std::string session = root.writeFile("home/.codex/sessions/a.jsonl", "x");
  const auto snapshotOf = [](const std::string& path) {
    auto snapshot = UninstallFileBoundary::snapshot(path);
    EXPECT_TRUE(snapshot.hasValue()) << path;
    return snapshot.hasValue() ? std::move(snapshot).value() : UninstallFileBoundary::Snapshot{};
  };

  ScriptedProbes idle;
  EXPECT_EQ(idle.guard().blockingReasonForExplicitRemoval(snapshotOf(session), home), std::nullopt);
  // Checked right after the first question, because "idle" is used again below and its records
  // keep growing.
  EXPECT_EQ(idle.askedPaths, std::vector<std::string>{session});

  ScriptedProbes running;
  running.tools = {{AITool::codex, AIToolCleanupActivity::inUse}};
  EXPECT_EQ(running.guard().blockingReasonForExplicitRemoval(snapshotOf(session), home),
            std::string(Reason::inUse));

  ScriptedProbes open;
  open.openFiles = AIToolCleanupActivity::inUse;
  EXPECT_EQ(open.guard().blockingReasonForExplicitRemoval(snapshotOf(session), home),
            std::string(Reason::openFiles));

  const UninstallFileBoundary::Snapshot before = snapshotOf(session);
  const std::string replacement = root.writeFile("home/.codex/sessions/a.new", "x");
  // The snapshot was taken before this rename, which puts another file under the same name. The
  // probes are still idle, so the refusal rests on the changed identity alone.
  ASSERT_EQ(std::rename(replacement.c_str(), session.c_str()), 0);
  EXPECT_EQ(idle.guard().blockingReasonForExplicitRemoval(before, home),
            std::string(Reason::changed))
      << "replaced since the snapshot";

  const std::string link = root.makeLink("home/.codex/current", session);
  // This snapshot is fresh and nothing has changed since, yet the link is refused with the same
  // code as a replaced item.
  EXPECT_EQ(idle.guard().blockingReasonForExplicitRemoval(snapshotOf(link), home),
            std::string(Reason::changed))
      << "a link is never physical";

  // An item outside every tool's data is none of the guard's business, however it changed.
  const std::string other = root.writeFile("home/Documents/a.txt", "x");
  const UninstallFileBoundary::Snapshot otherBefore = snapshotOf(other);
  ASSERT_EQ(std::remove(other.c_str()), 0);
  // The file is gone, so comparing it with its snapshot would fail. The answer is still no reason,
  // because whether the path concerns a tool is settled before the identity matters.
  EXPECT_EQ(idle.guard().blockingReasonForExplicitRemoval(otherBefore, home), std::nullopt);
}

TEST_F(AIToolCleanupGuardTests, OnlyTheLiveGuardTakesASnapshotPerQuestion) {
  ScriptedProbes probes;
  // A guard built from given probe functions does not count as live, whatever those functions do.
  EXPECT_FALSE(probes.guard().usesLiveProcessProbe());
  EXPECT_TRUE(AIToolCleanupGuard::live().usesLiveProcessProbe());
  // A guard that works from a captured snapshot reuses one listing, so it must not report itself
  // as live. The empty sources suffice because only the flag is read.
  EXPECT_FALSE(AIToolCleanupGuard::withCapturedProcessSnapshot(
                   std::make_shared<CleanupProcessSnapshot>(CleanupProcessSnapshot::Sources{}))
                   .usesLiveProcessProbe());
}

}  // namespace
}  // namespace corvane
