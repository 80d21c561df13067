/*
 * Checks that a process snapshot says whether AI tools and browsers are in use from three sources
 * read on demand: the running applications, one ps listing and the executable paths.
 * CountingSources stands in for them and counts its reads, so a test can check both an answer and
 * what was read to get it. The applications are asked first; the listing (for tools) or the paths
 * (for browsers) are needed when these do not settle the question. What a snapshot has read is
 * kept, failed listings included. Later tests build the system sources over a fixture process tree
 * instead.
 */
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

#include <CleanupKit/Guards/CleanupProcessSnapshot.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

namespace corvane {
namespace {

using testing::TemporaryDirectory;

// Builds the result of a ps run. The flags for a timeout, a cancellation or too much output keep
// their defaults, so a test that needs one sets it on the returned value.
ProcessRunResult listing(std::string output, std::string error = {}, std::int32_t exitCode = 0) {
  ProcessRunResult result;
  result.exitCode = exitCode;
  result.stdout.assign(output.begin(), output.end());
  result.stderr.assign(error.begin(), error.end());
  return result;
}

// Sources that count how often each is read.
struct CountingSources {
  // Empty by default, so that a question falls through to the listing or the paths.
  std::vector<BrowserProcessIdentity> applications;
  // The default is a usable listing that names no tool: exit code 0, nothing on stderr and output
  // that is not empty. Null stands for a run that gave no result.
  std::optional<ProcessRunResult> commandLines = listing("/usr/bin/bash\n");
  std::optional<std::vector<std::string>> executables = std::vector<std::string>{"/usr/bin/bash"};
  // The counters are atomic because one test asks from eight threads at once.
  std::atomic<int> applicationReads = 0;
  std::atomic<int> commandLineRuns = 0;
  std::atomic<int> executableReads = 0;
  // Threads that ask together may each run the listing.
  std::mutex commandLock;
  std::vector<std::string> lastCommand;

  // The callbacks hold this object's address, so it must outlive every snapshot built from them.
  // They read the fields when called, not when made, so a test can change commandLines afterwards
  // and see whether the snapshot reads again.
  CleanupProcessSnapshot::Sources sources() {
    CleanupProcessSnapshot::Sources sources;
    sources.runningApplications = [this] {
      ++applicationReads;
      return applications;
    };
    sources.runPS = [this](const std::vector<std::string>& command) {
      ++commandLineRuns;
      // Runs that overlap would otherwise assign the same vector at the same time.
      const std::lock_guard guard(commandLock);
      lastCommand = command;
      return commandLines;
    };
    sources.executablePaths = [this] {
      ++executableReads;
      return executables;
    };
    // Nothing is started under this path; it shows up again as the first word of lastCommand.
    sources.psPath = "/fake/ps";
    return sources;
  }
};

TEST(CleanupProcessSnapshotTests, ASnapshotReadsNothingUntilAsked) {
  CountingSources counting;
  { CleanupProcessSnapshot snapshot(counting.sources()); }
  // No counter can go below zero, so a sum of 0 means that each is 0. The snapshot is already
  // destroyed here, so a read made by its destructor would show too.
  EXPECT_EQ(counting.applicationReads + counting.commandLineRuns + counting.executableReads, 0);
}

TEST(CleanupProcessSnapshotTests, ARunningApplicationAnswersWithoutAnyListing) {
  CountingSources counting;
  // Either field is enough for a match: the first entry has just an identifier, the second just a
  // path, and the third has both.
  counting.applications = {{"com.lmstudio.app", std::nullopt},
                           {std::nullopt, "/opt/Ollama.app/Contents/MacOS/Ollama"},
                           {"com.apple.Safari", "/Applications/Safari.app/Contents/MacOS/Safari"}};
  CleanupProcessSnapshot snapshot(counting.sources());
  EXPECT_EQ(snapshot.aiToolActivity(AITool::lmstudio), AIToolCleanupActivity::inUse);
  EXPECT_EQ(snapshot.aiToolActivity(AITool::ollama), AIToolCleanupActivity::inUse);
  EXPECT_EQ(snapshot.browserActivity(BrowserBrand::safari), BrowserCleanupActivity::inUse);
  // Tool and browser questions share one reading of the applications: three questions, one read.
  EXPECT_EQ(counting.applicationReads, 1);
  EXPECT_EQ(counting.commandLineRuns, 0);
  EXPECT_EQ(counting.executableReads, 0);
}

TEST(CleanupProcessSnapshotTests, CommandLinesComeFromOneFullWidthListingAndAnswersAreKept) {
  CountingSources counting;
  // Mixes the line shapes the parser has to take: a CRLF ending, leading spaces, a plain newline,
  // the three bytes of U+2028 and empty lines at the end. Without a split at U+2028, kimi would
  // sit in the middle of the node command instead of starting a line of its own.
  counting.commandLines = listing(
      "/sbin/init\r\n  /usr/local/bin/ollama serve\nnode /x/app.js\xE2\x80\xA8"
      "kimi --version\n\n");
  CleanupProcessSnapshot snapshot(counting.sources());
  EXPECT_EQ(snapshot.aiToolActivity(AITool::ollama), AIToolCleanupActivity::inUse);
  EXPECT_EQ(snapshot.aiToolActivity(AITool::kimi), AIToolCleanupActivity::inUse)
      << "a line separator ends a line";
  EXPECT_EQ(snapshot.aiToolActivity(AITool::codex), AIToolCleanupActivity::idle);
  // The equals sign after command leaves out the header line, and -ww lifts the width limit of ps,
  // so a long command line is not cut before the name that matters.
  EXPECT_EQ(counting.lastCommand,
            (std::vector<std::string>{"/fake/ps", "-axo", "command=", "-ww"}));

  // The tool quits; the snapshot still stands for the moment it was taken.
  counting.commandLines = listing("/sbin/init\n");
  EXPECT_EQ(snapshot.aiToolActivity(AITool::ollama), AIToolCleanupActivity::inUse);
  EXPECT_EQ(snapshot.aiToolActivity(AITool::codex), AIToolCleanupActivity::idle);
  // Five questions were asked, two of them after the source had changed, and one run served them
  // all.
  EXPECT_EQ(counting.commandLineRuns, 1);
  EXPECT_EQ(counting.applicationReads, 1);
}

TEST(CleanupProcessSnapshotTests, AListingStartedEarlyIsTheOneEveryQuestionUses) {
  CountingSources counting;
  counting.commandLines = listing("/usr/local/bin/ollama serve\n");
  CleanupProcessSnapshot snapshot(counting.sources());
  snapshot.startCommandLineListing();
  // A second start must join the first run instead of beginning another.
  snapshot.startCommandLineListing();
  EXPECT_EQ(snapshot.aiToolActivity(AITool::ollama), AIToolCleanupActivity::inUse);
  EXPECT_EQ(snapshot.aiToolActivity(AITool::codex), AIToolCleanupActivity::idle);
  // Starting again once answers have been given has no effect either, so the count below stays at
  // 1.
  snapshot.startCommandLineListing();
  EXPECT_EQ(counting.commandLineRuns, 1);
  EXPECT_EQ(counting.lastCommand,
            (std::vector<std::string>{"/fake/ps", "-axo", "command=", "-ww"}));

  // An early listing that fails answers as a late one would, and is not retried.
  CountingSources failing;
  // Text on stderr spoils the listing even though the exit code is 0 and stdout has a line.
  failing.commandLines = listing("x\n", "ps: warning\n");
  CleanupProcessSnapshot unusable(failing.sources());
  unusable.startCommandLineListing();
  EXPECT_EQ(unusable.aiToolActivity(AITool::ollama), AIToolCleanupActivity::unknown);
  EXPECT_EQ(unusable.aiToolActivity(AITool::codex), AIToolCleanupActivity::unknown);
  EXPECT_EQ(failing.commandLineRuns, 1);
}

TEST(CleanupProcessSnapshotTests, ASnapshotLeftWhileItsEarlyListingRunsWaitsForIt) {
  std::atomic<bool> finished = false;
  // Just runPS is set, which is enough because this test asks no question.
  CleanupProcessSnapshot::Sources sources;
  sources.runPS = [&finished](const std::vector<std::string>&) {
    // The pause keeps the listing busy while the scope below ends. If the destructor did not wait,
    // finished would still be false at the check, and the callback could later write to a local
    // that is gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    finished = true;
    return std::optional(listing("/sbin/init\n"));
  };
  {
    CleanupProcessSnapshot snapshot(std::move(sources));
    snapshot.startCommandLineListing();
  }
  EXPECT_TRUE(finished);
}

TEST(CleanupProcessSnapshotTests, AnUnusableListingLeavesEveryDependentAnswerUnknown) {
  // This result and the next two have exit code 0, a line on stdout and an empty stderr, so
  // nothing but the flag can give them away.
  ProcessRunResult timedOut = listing("x\n");
  timedOut.timedOut = true;
  ProcessRunResult cancelled = listing("x\n");
  cancelled.wasCancelled = true;
  ProcessRunResult overflowed = listing("x\n");
  overflowed.outputLimitExceeded = true;
  ProcessRunResult killed = listing("x\n", {}, 129);
  killed.terminationSignal = 1;
  // Eight listings that must not be used: no result, text on stderr, exit code 1, empty output, a
  // timeout, a cancellation, too much output and an end by signal. Reading any of them as idle
  // would claim that a tool is not running without having looked.
  for (const std::optional<ProcessRunResult>& result :
       {std::optional<ProcessRunResult>(), std::optional(listing("x\n", "ps: warning\n")),
        std::optional(listing("x\n", {}, 1)), std::optional(listing("")), std::optional(timedOut),
        std::optional(cancelled), std::optional(overflowed), std::optional(killed)}) {
    CountingSources counting;
    // codex is settled by the applications, so its answer must survive the failed listing while
    // the other two turn unknown.
    counting.applications = {{"com.openai.codex", std::nullopt}};
    counting.commandLines = result;
    CleanupProcessSnapshot snapshot(counting.sources());
    EXPECT_EQ(snapshot.aiToolActivity(AITool::claude), AIToolCleanupActivity::unknown);
    EXPECT_EQ(snapshot.aiToolActivity(AITool::gemini), AIToolCleanupActivity::unknown);
    EXPECT_EQ(snapshot.aiToolActivity(AITool::codex), AIToolCleanupActivity::inUse)
        << "found among the applications";
    EXPECT_EQ(counting.commandLineRuns, 1) << "a failed listing is not retried";
  }
}

TEST(CleanupProcessSnapshotTests, AListingOfEmptyLinesMeansIdleForToolsButUnknownForBrowsers) {
  CountingSources counting;
  // Two line ends are not the empty output that counts as a failure: the listing is usable and
  // names no tool.
  counting.commandLines = listing("\n\n");
  // Paths are judged more strictly: a list with nothing but empty entries tells nothing about
  // browsers, so the answer is unknown and not idle.
  counting.executables = std::vector<std::string>{"", ""};
  CleanupProcessSnapshot snapshot(counting.sources());
  EXPECT_EQ(snapshot.aiToolActivity(AITool::cursor), AIToolCleanupActivity::idle);
  EXPECT_EQ(snapshot.browserActivity(BrowserBrand::chrome), BrowserCleanupActivity::unknown);
}

TEST(CleanupProcessSnapshotTests, BrowsersAreRecognisedByTheirExecutables) {
  CountingSources counting;
  // The tab before and the space after the Chrome path must not prevent the match. The Edge entry
  // is a helper inside the bundle, and a running helper counts as the browser in use.
  counting.executables =
      std::vector<std::string>{"/usr/bin/bash", "\t/opt/google/chrome/chrome ",
                               "/x/Microsoft Edge.app/Contents/MacOS/Microsoft Edge Helper (GPU)"};
  CleanupProcessSnapshot snapshot(counting.sources());
  EXPECT_EQ(snapshot.browserActivity(BrowserBrand::chrome), BrowserCleanupActivity::inUse);
  EXPECT_EQ(snapshot.browserActivity(BrowserBrand::edge), BrowserCleanupActivity::inUse);
  // Idle needs a list that was read and does not name the browser; the null list further down
  // gives unknown for the same question.
  EXPECT_EQ(snapshot.browserActivity(BrowserBrand::safari), BrowserCleanupActivity::idle);
  EXPECT_EQ(counting.executableReads, 1);
  EXPECT_EQ(counting.commandLineRuns, 0);

  CountingSources unreadable;
  unreadable.executables = std::nullopt;
  CleanupProcessSnapshot blind(unreadable.sources());
  EXPECT_EQ(blind.browserActivity(BrowserBrand::safari), BrowserCleanupActivity::unknown);
}

TEST(CleanupProcessSnapshotTests, ThreadsAskingTogetherGetOneAnswer) {
  CountingSources counting;
  counting.commandLines = listing("/usr/bin/gemini chat\n");
  CleanupProcessSnapshot snapshot(counting.sources());
  std::vector<std::thread> threads;
  std::atomic<int> inUse = 0;
  for (int index = 0; index < 8; ++index) {
    // The threads use the snapshot and the counter by reference, so they must be joined before
    // either leaves scope.
    threads.emplace_back([&] {
      for (const AITool tool : allCases<AITool>()) {
        if (snapshot.aiToolActivity(tool) == AIToolCleanupActivity::inUse) {
          ++inUse;
        }
      }
    });
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  // Each of the eight threads asks about every tool, and the listing names one of them: 8 times 1
  // is 8. A lower sum would mean that some thread got a different answer.
  EXPECT_EQ(inUse, 8) << "gemini, once per thread";
  EXPECT_EQ(counting.applicationReads, 1);
  // An upper bound and not an exact count, since threads that arrive before a listing is kept may
  // each run their own.
  EXPECT_LE(counting.commandLineRuns, 8);
}

// The machine's sources read a /proc tree; this one is a fixture.
class SystemSourcesTests : public ::testing::Test {
 protected:
  // Lays out a process as /proc does, a folder with an exe link. Null leaves the link out, like a
  // process whose program cannot be read. The link's target need not exist.
  void addProcess(const std::string& pid, const std::optional<std::string>& executable) {
    proc.makeFolder(pid);
    if (executable) {
      proc.makeLink(pid + "/exe", *executable);
    }
  }

  // Each call builds new sources over the same tree, so nothing is carried over from an earlier
  // call.
  CleanupProcessSnapshot::Sources sources() const {
    CleanupProbeSettings settings;
    settings.procRoot = proc.path();
    return CleanupProcessSnapshot::Sources::system(settings);
  }

  TemporaryDirectory proc;
  TemporaryDirectory applications;
};

TEST_F(SystemSourcesTests, ProgramsInsideABundleCarryItsIdentifier) {
  const std::string bundle = applications.makeFolder("Google Chrome.app");
  applications.writeFile("Google Chrome.app/Contents/Info.plist",
                         R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>CFBundleIdentifier</key><string>com.google.Chrome</string></dict></plist>)");
  // No such program file is created: the identifier comes from the Info.plist of the bundle that
  // the path runs through.
  const std::string chrome = bundle + "/Contents/MacOS/Google Chrome";
  addProcess("101", chrome);
  // Linux adds this suffix to the exe link once the program's file has been removed or replaced;
  // it must be cut off to get the path back.
  addProcess("102", "/usr/bin/sleep (deleted)");
  addProcess("103", std::nullopt);
  addProcess("self", "/usr/bin/other");
  proc.writeFile("cpuinfo");

  const auto running = sources().runningApplications();
  // Two of the five entries count: 103 has no exe link, self is not a process number and cpuinfo
  // is a plain file.
  ASSERT_EQ(running.size(), 2U);
  const auto find = [&](const std::string& path) {
    return std::find_if(running.begin(), running.end(), [&](const BrowserProcessIdentity& app) {
      return app.executablePath == path;
    });
  };
  // Must stop the test on failure, as the next line dereferences the iterator.
  ASSERT_NE(find(chrome), running.end());
  EXPECT_EQ(find(chrome)->bundleIdentifier, "com.google.Chrome");
  ASSERT_NE(find("/usr/bin/sleep"), running.end()) << "a replaced program keeps its path";
  EXPECT_EQ(find("/usr/bin/sleep")->bundleIdentifier, std::nullopt);

  const auto executables = sources().executablePaths();
  ASSERT_TRUE(executables.has_value());
  EXPECT_EQ(executables->size(), 2U);
}

TEST_F(SystemSourcesTests, ApplicationsAreTheUsersOwnProcessesWhileTheListingHasEveryone) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a process entry of another user needs root to fake";
  }
  addProcess("201", "/usr/bin/own");
  addProcess("202", "/usr/bin/foreign");
  // The owner of the process folder decides whose process it is, so giving 202 to another id makes
  // it foreign to the root user running the test.
  ASSERT_EQ(::lchown((proc / "202").c_str(), 65534, 65534), 0);

  const auto running = sources().runningApplications();
  ASSERT_EQ(running.size(), 1U);
  EXPECT_EQ(running.front().executablePath, "/usr/bin/own");
  EXPECT_EQ(sources().executablePaths()->size(), 2U);
}

TEST_F(SystemSourcesTests, AnUnreadableProcessTableIsAnUnusableListing) {
  CleanupProbeSettings settings;
  settings.procRoot = proc / "missing";
  const auto sources = CleanupProcessSnapshot::Sources::system(settings);
  // A missing table gives null paths but merely an empty application list, so the failure shows in
  // the paths alone. The snapshot has to pass it on as unknown.
  EXPECT_EQ(sources.executablePaths(), std::nullopt);
  EXPECT_TRUE(sources.runningApplications().empty());

  CleanupProcessSnapshot snapshot(sources);
  EXPECT_EQ(snapshot.browserActivity(BrowserBrand::edge), BrowserCleanupActivity::unknown);
}

}  // namespace
}  // namespace corvane
