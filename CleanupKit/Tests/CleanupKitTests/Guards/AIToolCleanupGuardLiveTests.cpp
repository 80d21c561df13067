// The AI tool guard against the real system: real lsof and ps, and helper processes that hold
// fixture files open or run under a tool's name. Each test concerns tools of its own, so tests
// running side by side never see each other's helpers.
#include <algorithm>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "GuardTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;
using Reason = AIToolCleanupGuard::Reason;

class AIToolCleanupGuardLiveTests : public ::testing::Test {
 protected:
  TemporaryDirectory root;
  const std::string home = root.makeFolder("home");
};

TEST_F(AIToolCleanupGuardLiveTests, AFileHeldOpenByAnotherProcessBlocksItsMove) {
  const std::string database = root.writeFile("home/.cache/opencode/sessions.db", "x");
  const AIToolCleanupGuard guard = AIToolCleanupGuard::live(patientProbeSettings());
  // The same guard is asked before and after the file is opened, so the changed answer also shows
  // that open files are probed anew for each question.
  EXPECT_EQ(guard.blockingReason(database, home), std::nullopt) << "nobody holds it yet";

  const auto holder = holdOpen(database);
  ASSERT_TRUE(holder.has_value());
  EXPECT_EQ(guard.blockingReason(database, home), std::string(Reason::openFiles));
  EXPECT_EQ(guard.previewBlockingReason(database, home), std::nullopt)
      << "previews do not probe open files";
}

TEST_F(AIToolCleanupGuardLiveTests, AProcessRunningUnderAToolsNameBlocksThatToolsData) {
  const std::string log = root.writeFile("home/.ollama/logs/server.log", "x");
  const AIResource blob = [&] {
    // ASSERT macros need a function that returns void, so the lambda records the failure with
    // EXPECT and returns an empty resource.
    auto resource = AIResource::capture(root.writeFile("home/.ollama/models/blobs/b", "x"), 1);
    EXPECT_TRUE(resource.hasValue());
    return resource.hasValue() ? std::move(resource).value() : AIResource{};
  }();
  const AICleanupCandidate model = AICleanupCandidate::make(
      {.tool = AITool::ollama, .kind = AIDataKind::model, .resources = {blob}});

  // "exec -a" replaces bash by sleep but sets its first argument to "ollama", so the process
  // carries the tool's name without the tool being installed.
  const auto runtime = HelperProcess::start(
      {"/bin/bash", "-c", "exec -a ollama sleep 30"}, {}, std::nullopt, [](pid_t pid) {
        const auto commandLine = FileSystem::readFile("/proc/" + std::to_string(pid) + "/cmdline");
        // Until the exec has happened the command line still begins with /bin/bash, so the helper
        // counts as ready only afterwards. Arguments in /proc end in a null byte; the length 7
        // includes it, so the first argument must be exactly "ollama".
        return commandLine && commandLine->starts_with(std::string("ollama\0", 7));
      });
  ASSERT_TRUE(runtime.has_value());
  const AIToolCleanupGuard guard = AIToolCleanupGuard::live(patientProbeSettings());
  EXPECT_EQ(guard.state(AITool::ollama), AIToolCleanupActivity::inUse);
  EXPECT_EQ(guard.blockingReason(log, home), std::string(Reason::inUse));
  EXPECT_EQ(guard.blockingReason(model, home), std::nullopt)
      << "a running runtime does not hold back removing its models";
}

TEST_F(AIToolCleanupGuardLiveTests, AFolderSomeProcessWorksInIsInUse) {
  const std::string logs = root.makeFolder("home/.lmstudio/server-logs");
  const AIToolCleanupGuard guard = AIToolCleanupGuard::live(patientProbeSettings());
  EXPECT_EQ(guard.blockingReason(logs, home), std::nullopt);

  // The sleep opens no file in the folder; its working directory is the one tie, and the probe
  // must count that as open. The check waits until /proc shows the new directory, because asking
  // earlier could find the folder unused.
  const auto worker = HelperProcess::start({"/bin/sleep", "30"}, {}, logs, [&](pid_t pid) {
    return FileSystem::destinationOfSymbolicLink("/proc/" + std::to_string(pid) + "/cwd") == logs;
  });
  ASSERT_TRUE(worker.has_value());
  EXPECT_EQ(guard.blockingReason(logs, home), std::string(Reason::openFiles));
}

TEST_F(AIToolCleanupGuardLiveTests, ALiveQuestionTakesOneProcessListingForAllItsTools) {
  const std::string count = root / "ps-runs";
  CleanupProbeSettings settings = patientProbeSettings();
  // With no process entries to read here, the listing comes from the ps script. It adds a line to
  // the count file on each run and prints two commands that belong to no tool.
  settings.procRoot = root.makeFolder("empty-proc");
  settings.psPath = writeScript(
      root, "ps", "echo run >> '" + count + "'\nprintf '/sbin/init\\n/usr/bin/sleep 1\\n'");
  const AIToolCleanupGuard guard = AIToolCleanupGuard::live(settings);
  const auto runs = [&] {
    const auto text = FileSystem::readFile(count);
    // Before the first run there is no count file, which reads as zero runs.
    return text ? std::count(text->begin(), text->end(), '\n') : 0;
  };

  // A Claude cache inside a Codex candidate makes one question concern two tools, yet the script
  // may run just once for it.
  const AIResource cache = [&] {
    auto resource =
        AIResource::capture(root.writeFile("home/Library/Caches/Claude/state.json", "x"), 0);
    EXPECT_TRUE(resource.hasValue());
    return resource.hasValue() ? std::move(resource).value() : AIResource{};
  }();
  const AICleanupCandidate candidate = AICleanupCandidate::make(
      {.tool = AITool::codex, .kind = AIDataKind::cache, .resources = {cache}});
  EXPECT_EQ(guard.blockingReason(candidate, home), std::nullopt) << "codex and claude, both idle";
  EXPECT_EQ(runs(), 1);

  EXPECT_EQ(guard.state(AITool::codex), AIToolCleanupActivity::idle);
  EXPECT_EQ(guard.state(AITool::codex), AIToolCleanupActivity::idle);
  // One run for the candidate and one for each of the two state calls make three, so no listing is
  // reused between questions.
  EXPECT_EQ(runs(), 3) << "every process question of the live guard lists afresh";
}

}  // namespace
}  // namespace corvane
