// The runtime installer over a fixture archive served on loopback: reuse, download failures, the
// digest check, unusable trees, the swap and its undo, cancellation while tar runs, and an
// installer dropped during its download or its archive step.
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <PlatformKit/Clock.hpp>
#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Sha256.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/Gate.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/LocalModels/OllamaRuntimeInstaller.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = OllamaModelFailure::Kind;
using testing::TemporaryDirectory;

// A file that cannot be opened gives an empty string, which lets the tests poll for a file that
// does not exist yet.
std::string readAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Sorted because a directory listing has no fixed order. A folder that cannot be listed gives an
// empty result, so an empty answer does not show that the folder exists.
std::vector<std::string> namesIn(const std::string& folder) {
  auto names = FileSystem::contentsOfDirectory(folder);
  std::vector<std::string> sorted = names ? *names : std::vector<std::string>{};
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

class OllamaRuntimeInstallerTests : public ::testing::Test {
 protected:
  // Declared first and so destroyed last, after the server and the queue.
  TemporaryDirectory folder;
  // Holds the answer of "/stalled.tgz" until the test opens it; outlives the server.
  testing::Gate stall;
  testing::LoopbackHttpServer server;
  std::atomic<int> requests = 0;
  // Atomic because the test's thread sets it and a server thread reads it. archiveBytes is a plain
  // string and has to be filled before the download starts.
  std::atomic<int> status = 200;
  std::string archiveBytes;
  // Runs on real time, as the work here is real downloads and real processes.
  MainQueue queue{std::make_shared<SystemClock>()};

  void SetUp() override {
    server.server().Get("/stalled.tgz", [this](const httplib::Request&, httplib::Response& reply) {
      stall.wait();
      reply.status = 404;
    });
    server.server().Get("/release.tgz", [this](const httplib::Request&, httplib::Response& reply) {
      ++requests;
      reply.status = status;
      reply.set_content(archiveBytes, "application/octet-stream");
    });
    server.start();
  }

  // A gzip tar made by the system's tar from a tree with the given executables.
  std::string makeArchive(const std::vector<std::string>& executables,
                          std::string_view name = "release.tgz") {
    // The folder is named after the archive, so two archives made in one test do not mix their
    // trees.
    const std::string payload = folder.makeFolder(std::string("payload-") + std::string(name));
    for (const std::string& file : executables) {
      // writeFile takes a path relative to the temporary folder, so that prefix and the slash
      // after it are cut off again.
      folder.writeFile(payload.substr(folder.path().size() + 1) + "/" + file, "#!/bin/sh\n", 0755);
    }
    const std::string archive = folder / name;
    // With -C and "." the entries are stored relative to the payload folder. The archive lies
    // beside that folder, so tar does not pack its own output.
    EXPECT_EQ(std::system(("/usr/bin/tar -czf '" + archive + "' -C '" + payload + "' .").c_str()),
              0);
    return archive;
  }

  // Creates the folder for downloads but not the install root, so the tests can take the root's
  // existence as a sign that installing has begun.
  OllamaRuntimeInstaller::Settings settings(const std::string& digest) {
    return {.installRoot = folder / "data/zir.oruziru.rod/runtime/ollama",
            .version = "v0.33.1",
            .archiveURL = server.url("/release.tgz"),
            .expectedSHA256 = digest,
            .temporaryDirectory = folder.makeFolder("tmp")};
  }

  // Keeps the installer alive until its outcome has come through the queue, since dropping it
  // cancels the work. The fallback on a timeout is a kind that no test here expects.
  OllamaRuntimeInstaller::Outcome install(OllamaRuntimeInstaller::Settings settings) {
    OllamaRuntimeInstaller installer(std::move(settings), queue);
    std::optional<OllamaRuntimeInstaller::Outcome> outcome;
    installer.installRuntime(
        [&outcome](OllamaRuntimeInstaller::Outcome result) { outcome = std::move(result); });
    EXPECT_TRUE(testing::eventually([&] {
      queue.drain();
      return outcome.has_value();
    }));
    return outcome ? std::move(*outcome) : Unexpected(OllamaRuntimeError::of(Kind::unavailable));
  }

  // Sets the bytes that the server hands out and returns their digest. Both programs are in the
  // tree, because one without llama-server is refused.
  std::string usableArchive() {
    archiveBytes = readAll(makeArchive({"bin/ollama", "lib/ollama/llama-server"}));
    return Sha256::hexDigest(archiveBytes);
  }
};

TEST_F(OllamaRuntimeInstallerTests, InstallsAVerifiedArchiveAndThenReusesIt) {
  const std::string digest = usableArchive();
  auto upper = settings(digest);
  // The digest is compared without regard to case: the computed one has to match this upper-case
  // form.
  std::transform(upper.expectedSHA256.begin(), upper.expectedSHA256.end(),
                 upper.expectedSHA256.begin(), ::toupper);
  const auto first = install(upper);
  ASSERT_TRUE(first.hasValue()) << static_cast<int>(first.error().kind);
  EXPECT_EQ(*first, upper.target() + "/bin/ollama");
  EXPECT_TRUE(FileSystem::isExecutableFile(*first));
  // The version folder is the only entry, so the unpacked tree was moved into place and not copied
  // beside its staging folder.
  EXPECT_EQ(namesIn(upper.installRoot), std::vector<std::string>{"v0.33.1"}) << "no staging left";
  EXPECT_TRUE(namesIn(upper.temporaryDirectory).empty()) << "download removed";
  EXPECT_EQ(requests, 1);

  const auto again = install(upper);
  ASSERT_TRUE(again.hasValue());
  EXPECT_EQ(*again, *first);
  EXPECT_EQ(requests, 1) << "an earlier install is used without a download";
}

TEST_F(OllamaRuntimeInstallerTests, RefusesAnswersOtherThan200AndMissingBuildSettings) {
  const std::string digest = usableArchive();
  // 206 is a success status too, but it announces only part of a file, so 200 is the one answer
  // accepted.
  for (const int answer : {404, 206}) {
    status = answer;
    const auto outcome = install(settings(digest));
    ASSERT_FALSE(outcome.hasValue());
    EXPECT_TRUE(outcome.error().is(Kind::runtimeDownload)) << answer;
    EXPECT_TRUE(namesIn(folder / "tmp").empty()) << "no download left behind";
    EXPECT_FALSE(FileSystem::exists(settings(digest).installRoot));
  }
  // One request for each status: a refused answer is not tried again.
  EXPECT_EQ(requests, 2);

  status = 200;
  auto noDigest = settings("");
  auto noHost = settings(digest);
  noHost.archiveURL = std::nullopt;
  // Each of the two lacks one setting, so either one missing is enough to stop before the network
  // is used.
  for (const auto& unset : {noDigest, noHost}) {
    const auto outcome = install(unset);
    ASSERT_FALSE(outcome.hasValue());
    EXPECT_TRUE(outcome.error().is(Kind::runtimeDownload));
  }
  EXPECT_EQ(requests, 2) << "nothing is requested without a host and a digest";
}

TEST_F(OllamaRuntimeInstallerTests, AFlippedByteFailsTheChecksumBeforeAnythingIsCreated) {
  const std::string digest = usableArchive();
  // Flips one bit and keeps the length, so only the digest, taken beforehand, can tell the
  // difference.
  archiveBytes[archiveBytes.size() / 2] ^= 0x01;
  const auto outcome = install(settings(digest));
  ASSERT_FALSE(outcome.hasValue());
  EXPECT_TRUE(outcome.error().is(Kind::runtimeChecksum));
  // The comparison comes before unpacking, so a wrong archive leaves no trace under the install
  // root.
  EXPECT_FALSE(FileSystem::exists(settings(digest).installRoot));
  EXPECT_TRUE(namesIn(folder / "tmp").empty());
}

TEST_F(OllamaRuntimeInstallerTests, AnUnusableTreeOrAFailedSwapKeepsTheOldInstall) {
  // The target depends on the root and the version and not on the digest, so an empty digest will
  // do here.
  const auto target = settings("").target();
  // The old tree holds only a marker and no executable, so it is not reused and the installer goes
  // on to the download.
  folder.writeFile(target.substr(folder.path().size() + 1) + "/old-marker", "old");

  // The digest matches this archive, so the failure comes from the unpacked tree, which has no
  // llama-server.
  archiveBytes = readAll(makeArchive({"bin/ollama"}, "no-server.tgz"));
  const auto unusable = install(settings(Sha256::hexDigest(archiveBytes)));
  ASSERT_FALSE(unusable.hasValue());
  EXPECT_TRUE(unusable.error().is(Kind::runtimeInstall));
  EXPECT_EQ(readAll(target + "/old-marker"), "old");
  EXPECT_EQ(namesIn(settings("").installRoot), std::vector<std::string>{"v0.33.1"});

  auto failingMove = settings(usableArchive());
  std::vector<std::pair<std::string, std::string>> moves;
  // Stands in for rename and returns 0 or an errno value. Only the move from staging to the target
  // fails; the move aside and the move back are real. Testing "to" alone would also break the way
  // back, since it has the same destination.
  failingMove.rename = [&moves, target](const std::string& from, const std::string& to) {
    moves.emplace_back(from, to);
    if (to == target && from.find("/.install-") != std::string::npos) {
      return EXDEV;
    }
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
  };
  const auto swapped = install(failingMove);
  ASSERT_FALSE(swapped.hasValue());
  EXPECT_TRUE(swapped.error().is(Kind::runtimeInstall));
  EXPECT_EQ(readAll(target + "/old-marker"), "old") << "the old install is put back";
  EXPECT_EQ(namesIn(failingMove.installRoot), std::vector<std::string>{"v0.33.1"});
  ASSERT_EQ(moves.size(), 3u);  // aside, the failed move in, back
  EXPECT_EQ(moves[0].first, target);
  // The name used for the old tree while it is aside is read from the first move, so the test does
  // not depend on how it is chosen.
  EXPECT_EQ(moves[2], std::make_pair(moves[0].second, target));
}

TEST_F(OllamaRuntimeInstallerTests, CancellingWhileTarRunsStopsItAndRemovesTheStaging) {
  const std::string archive = makeArchive({"bin/ollama", "bin/llama-server"});
  const std::string pidFile = folder / "tar.pid";
  // The script notes its process id and then becomes sleep through exec, which keeps the id. The
  // recorded number is therefore the process that has to be stopped, with no child left behind it.
  const std::string slowTar =
      folder.writeFile("slow-tar", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 60\n", 0755);
  const std::string root = folder / "root";
  CancellationSource cancel;
  std::optional<OllamaRuntimeInstaller::Outcome> outcome;
  // installArchive blocks until it is done, so it needs its own thread while the test cancels from
  // this one.
  std::thread worker([&] {
    outcome = OllamaRuntimeInstaller::installArchive(archive, root, root + "/v0.33.1",
                                                     Sha256::hexDigest(readAll(archive)), slowTar,
                                                     cancel.get_token());
  });
  // The shell creates the file before echo writes to it, so the test waits for content and not
  // just for the file.
  ASSERT_TRUE(testing::eventually([&] { return !readAll(pidFile).empty(); }));
  const pid_t tar = std::stoi(readAll(pidFile));
  cancel.request_stop();
  // The outcome is written by the worker and may be read only after the join. Without a
  // cancellation that reaches the process, this would wait for the whole 60 seconds.
  worker.join();
  ASSERT_TRUE(outcome && !outcome->hasValue());
  EXPECT_TRUE(outcome->error().isCancelled());
  // Signal 0 sends nothing and only asks whether the process exists. A child that had ended but
  // not been waited for would still be found, so this also shows that it was reaped.
  EXPECT_NE(::kill(tar, 0), 0) << "tar is gone";
  EXPECT_TRUE(namesIn(root).empty()) << "staging removed";
}

TEST_F(OllamaRuntimeInstallerTests, DroppingTheInstallerDuringTheArchiveStepStopsAndWaitsForIt) {
  const std::string pidFile = folder / "tar.pid";
  // The digest is the right one, so the installer gets past the download and the check and reaches
  // the slow tar.
  auto slow = settings(usableArchive());
  slow.tarPath =
      folder.writeFile("slow-tar", "#!/bin/sh\necho $$ > '" + pidFile + "'\nexec sleep 60\n", 0755);
  std::optional<OllamaRuntimeInstaller::Outcome> outcome;
  pid_t tar = -1;
  {
    // Lives only in this block; its destructor is what the test is about. The outcome is declared
    // outside because the callback writes to it later.
    OllamaRuntimeInstaller installer(slow, queue);
    installer.installRuntime(
        [&outcome](OllamaRuntimeInstaller::Outcome result) { outcome = std::move(result); });
    ASSERT_TRUE(testing::eventually([&] { return !readAll(pidFile).empty(); }));
    tar = std::stoi(readAll(pidFile));
  }
  // Checked at once: the step ended before the installer was gone.
  EXPECT_NE(::kill(tar, 0), 0) << "tar is gone";
  EXPECT_TRUE(namesIn(slow.installRoot).empty()) << "staging removed";
  EXPECT_TRUE(namesIn(slow.temporaryDirectory).empty()) << "download removed";
  // The destructor ends the work, but the callback waits in the queue and runs only now, after the
  // installer is gone.
  queue.drain();
  ASSERT_TRUE(outcome && !outcome->hasValue());
  EXPECT_TRUE(outcome->error().isCancelled());
}

TEST_F(OllamaRuntimeInstallerTests, DroppingTheInstallerDuringTheDownloadCancelsIt) {
  // No archive arrives in this test, so the digest is never compared.
  auto stalled = settings("00");
  stalled.archiveURL = server.url("/stalled.tgz");
  std::optional<OllamaRuntimeInstaller::Outcome> outcome;
  {
    // Dropped right after the start, while the server holds back its answer.
    OllamaRuntimeInstaller installer(stalled, queue);
    installer.installRuntime(
        [&outcome](OllamaRuntimeInstaller::Outcome result) { outcome = std::move(result); });
  }
  // The server still holds its answer: only the cancellation ends the download.
  EXPECT_TRUE(testing::eventually([&] {
    queue.drain();
    return outcome.has_value();
  }));
  // Opened only after the outcome is there, so the answer cannot have caused it. It also frees the
  // server's thread, which would otherwise stay blocked.
  stall.open();
  ASSERT_TRUE(outcome && !outcome->hasValue());
  EXPECT_TRUE(outcome->error().isCancelled());
  // Polled, unlike in the archive step, where the destructor has already waited for the cleanup.
  EXPECT_TRUE(testing::eventually([&] { return namesIn(stalled.temporaryDirectory).empty(); }));
}

TEST_F(OllamaRuntimeInstallerTests, FindsOnlyRegularExecutablesOutsideHiddenAndLinkedFolders) {
  const auto tree = [this](std::string_view name) { return folder.makeFolder(name); };
  // Two folders hold an ollama. "b" is written first, yet "a" is chosen, so the order of names
  // decides and not the order of creation.
  const std::string plain = tree("plain");
  folder.writeFile("plain/b/ollama", "", 0755);
  folder.writeFile("plain/a/llama-server", "", 0755);
  folder.writeFile("plain/a/ollama", "", 0755);
  EXPECT_EQ(OllamaRuntimeInstaller::locateExecutable(plain), plain + "/a/ollama") << "name order";

  // Each of these trees fails for one reason: ollama is a folder, lacks the execute bit, lies in a
  // hidden folder or behind a linked one, or has no llama-server beside it. Where ollama is the
  // problem llama-server is present, so its absence cannot be the cause.
  tree("folderNamedOllama/ollama");
  folder.writeFile("folderNamedOllama/llama-server", "", 0755);
  folder.writeFile("notExecutable/ollama", "", 0644);
  folder.writeFile("notExecutable/llama-server", "", 0755);
  folder.writeFile("hidden/.bin/ollama", "", 0755);
  folder.writeFile("hidden/llama-server", "", 0755);
  folder.writeFile("elsewhere/ollama", "", 0755);
  folder.writeFile("linked/llama-server", "", 0755);
  folder.makeLink("linked/bin", folder / "elsewhere");
  folder.writeFile("noServer/ollama", "", 0755);
  for (const char* unusable :
       {"folderNamedOllama", "notExecutable", "hidden", "linked", "noServer", "missing"}) {
    EXPECT_EQ(OllamaRuntimeInstaller::locateExecutable(folder / unusable), std::nullopt)
        << unusable;
  }
  // A link to an executable file is an executable file.
  folder.writeFile("fileLink/llama-server", "", 0755);
  // Links are treated differently by kind: a linked folder is not entered, while a linked file is
  // judged by what it points to. The path returned is that of the link.
  folder.makeLink("fileLink/ollama", folder / "elsewhere/ollama");
  EXPECT_EQ(OllamaRuntimeInstaller::locateExecutable(folder / "fileLink"),
            folder / "fileLink/ollama");
}

TEST(OllamaRuntimeReleaseTests, TheArchiveURLNeedsAHost) {
  EXPECT_EQ(OllamaRuntimeInstaller::archiveURL("downloads.example", "v0.33.1", "x.tgz"),
            "https://downloads.example/ollama/ollama/releases/download/v0.33.1/x.tgz");
  // An empty host gives no URL at all, and the installer refuses to start without one.
  EXPECT_EQ(OllamaRuntimeInstaller::archiveURL("", "v0.33.1", "x.tgz"), std::nullopt);
}

}  // namespace
}  // namespace corvane
