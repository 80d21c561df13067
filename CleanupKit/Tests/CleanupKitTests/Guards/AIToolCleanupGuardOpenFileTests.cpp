/*
 * Tests how the output, exit status and error text of lsof become an answer of idle, in use or
 * unknown. Small shell scripts stand in for lsof, print a prepared listing and record their
 * arguments, so a test can check both the answer and the question. A file is probed by naming it
 * and its companions to lsof, while a folder is looked up in a listing of the whole system. The
 * last test passes sets of open paths directly and runs no lsof.
 */
#include <gtest/gtest.h>

#include <CleanupKit/Guards/AIToolCleanupGuard.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "GuardTestSupport.hpp"

namespace corvane {
namespace {

using testing::TemporaryDirectory;

constexpr auto idle = AIToolCleanupActivity::idle;
constexpr auto inUse = AIToolCleanupActivity::inUse;
constexpr auto unknown = AIToolCleanupActivity::unknown;

class OpenFileProbeTests : public ::testing::Test {
 protected:
  // A fake lsof of its own running `body`, which records its arguments one per line in
  // `arguments`.
  CleanupProbeSettings fakeLsof(const std::string& body) {
    // A new number for each fake lets several scripts exist side by side in one test. They share
    // one arguments file, which each run overwrites, so it shows the latest run.
    const std::string name = "lsof-" + std::to_string(++fakes);
    return settingsWithLsof(writeScript(
        tools, name,
        "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + arguments + "'\n" + body));
  }

  [[nodiscard]] std::string recordedArguments() const {
    return FileSystem::readFile(arguments).valueOr("<not run>");
  }

  TemporaryDirectory tools;
  TemporaryDirectory data;
  // Built from "tools", so it must stay declared after it: members are initialised in the order of
  // their declaration.
  const std::string arguments = tools / "arguments";
  int fakes = 0;
};

TEST_F(OpenFileProbeTests, TheSystemListingKeepsTheNamedPathsWithLsofEscapesUndone) {
  // Backslashes pass through C++, then the shell's printf, then the lsof decoding. Eight in the
  // source are four for printf, two in the listing and one in the resulting path. The process
  // line, the pipe, the empty line and the relative name are dropped, and exit status 1 is
  // accepted.
  const CleanupProbeSettings settings = fakeLsof(
      "printf 'p12\\nn/\\nn/home/a/db\\nnpipe:[123]\\nn/home/a/\\\\xe4\\\\xb8\\\\xad\\n"
      "n/home/a/back\\\\\\\\slash\\nn/home/a/tab\\\\tname\\n\\nnrelative\\n'\nexit 1");
  const auto paths = AIToolCleanupGuard::captureOpenFilePaths(settings);
  EXPECT_EQ(recordedArguments(), "-w\n-nP\n-Fn\n");
  ASSERT_TRUE(paths.has_value());
  EXPECT_EQ(*paths, (std::set<std::string>{"/", "/home/a/db", "/home/a/\xe4\xb8\xad",
                                           "/home/a/back\\slash", "/home/a/tab\tname"}));
}

TEST_F(OpenFileProbeTests, TheSystemListingFailsWithoutAnAnswerWhenLsofDoesNot) {
  CleanupProbeSettings cancelled = fakeLsof("printf 'n/x\\n'");
  CancellationSource source;
  source.request_stop();
  cancelled.cancellation = source.get_token();
  // The first four would print a usable path, which must be thrown away because of the status, the
  // signal or the cancellation. The last two cannot be started: one does not exist and the other
  // lacks execute permission.
  for (const CleanupProbeSettings& settings :
       {fakeLsof("printf 'n/x\\n'; exit 2"), fakeLsof("printf 'n/x\\n'; kill -HUP $$"),
        fakeLsof("printf 'n/x\\n'; kill -KILL $$"), cancelled, settingsWithLsof(tools / "missing"),
        settingsWithLsof(tools.writeFile("not-executable", "#!/bin/sh\n", 0644))}) {
    EXPECT_EQ(AIToolCleanupGuard::captureOpenFilePaths(settings), std::nullopt)
        << settings.lsofLocations.front();
  }
  // Text on standard error does not spoil a listing that ended with an accepted status.
  const auto warned = AIToolCleanupGuard::captureOpenFilePaths(
      fakeLsof("printf 'n/x\\n'; echo 'lsof: WARNING: cannot stat() fuse' >&2"));
  EXPECT_EQ(warned, std::set<std::string>{"/x"});
}

TEST_F(OpenFileProbeTests, LsofIsFoundInTheFirstPlaceThatHasIt) {
  CleanupProbeSettings settings = fakeLsof("printf 'n/found\\n'");
  const std::string fake = settings.lsofLocations.front();
  settings.lsofLocations.insert(settings.lsofLocations.begin(), tools / "absent/lsof");
  EXPECT_EQ(settings.lsofExecutable(), fake);
  EXPECT_EQ(AIToolCleanupGuard::captureOpenFilePaths(settings), std::set<std::string>{"/found"});
}

TEST_F(OpenFileProbeTests, AFileIsProbedTogetherWithItsDatabaseCompanions) {
  const std::string database = data.writeFile("History");
  data.writeFile("History-wal");
  data.writeFile("History-journal");

  // The sixth argument is the "-wal" file, after four options and the database itself. The fake
  // thus reports a companion as open, and that alone makes the database count as in use.
  const CleanupProbeSettings held = fakeLsof("printf 'p7\\nn%s\\n' \"$6\"");
  // Asked about the "-wal" file, the probe still goes back to the database and names its
  // companions too.
  EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(data / "History-wal", held), inUse);
  EXPECT_EQ(recordedArguments(), "-w\n-nP\n-Fpn\n--\n" + database + "\n" + database + "-wal\n" +
                                     database + "-journal\n");

  struct Case {
    std::string body;
    AIToolCleanupActivity expected;
  };
  // Status 1 means idle only when lsof printed nothing at all; with a warning the answer is
  // unknown. Success without a listing is also unknown, while a process line proves use even with
  // status 1.
  for (const Case& test : std::vector<Case>{
           {"exit 1", idle},
           {"echo 'lsof: WARNING: something' >&2; exit 1", unknown},
           {"exit 0", unknown},
           {"exit 2", unknown},
           {"kill -HUP $$", unknown},
           {"printf 'p7\\n'; exit 1", inUse},
       }) {
    EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(database, fakeLsof(test.body)), test.expected)
        << test.body;
  }
}

TEST_F(OpenFileProbeTests, AMissingPathOrLsofCannotBeAnswered) {
  // The fake would answer idle, but the missing path is noticed before lsof is started, as the
  // absent record shows.
  EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(data / "vanished", fakeLsof("exit 1")), unknown);
  EXPECT_EQ(recordedArguments(), "<not run>");
  EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(data.writeFile("file"),
                                                  settingsWithLsof(tools / "missing")),
            unknown);
}

TEST_F(OpenFileProbeTests, AFolderIsLookedUpInTheSystemListing) {
  const std::string folder = data.makeFolder("models");
  data.writeFile("models/blob");
  EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(
                folder, fakeLsof("printf 'p1\\nn" + folder + "/blob\\n'")),
            inUse);
  EXPECT_EQ(recordedArguments(), "-w\n-nP\n-Fn\n");
  // "models-old" begins with the folder's name but lies beside it, so a plain prefix comparison
  // would wrongly report use.
  EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(
                folder, fakeLsof("printf 'p1\\nn" + folder + "-old/blob\\n'")),
            idle);
  EXPECT_EQ(AIToolCleanupGuard::liveOpenFileState(folder, fakeLsof("exit 3")), unknown);
}

TEST_F(OpenFileProbeTests, OpenPathsMatchTheFolderInEveryForm) {
  const std::string real = data.makeFolder("real/models");
  const std::string alias = data.makeLink("alias", data / "real");
  const std::set<std::string> open = {"/etc/passwd", real + "/blob"};

  EXPECT_EQ(AIToolCleanupGuard::openFileActivity(real, open), inUse);
  EXPECT_EQ(AIToolCleanupGuard::openFileActivity(alias + "/models/", open), inUse)
      << "resolved form";
  // This path is in the open set, but no such file was created. Existence is checked first, so the
  // answer is unknown and not in use.
  EXPECT_EQ(AIToolCleanupGuard::openFileActivity(real + "/blob", open), unknown)
      << "nothing exists there";
  EXPECT_EQ(AIToolCleanupGuard::openFileActivity(real, std::set<std::string>{real + "x"}), idle);
  EXPECT_EQ(AIToolCleanupGuard::openFileActivity(data.makeFolder("real/mod"), open), idle)
      << "a name that only begins alike is not inside";
  EXPECT_EQ(AIToolCleanupGuard::openFileActivity("/", open), inUse);
  // Without a listing nothing is known about the folder, which must not pass for idle.
  EXPECT_EQ(AIToolCleanupGuard::openFileActivity(real, std::nullopt), unknown);
}

}  // namespace
}  // namespace corvane
