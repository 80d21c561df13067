// The runtime supervisor against the fake server, each test on its own 127.0.0.N:11434 so that
// tests can run side by side; waits between probes run on virtual time.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <PlatformKit/ChildProcess.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/UniqueFd.hpp>
#include <TestSupport/Eventually.hpp>
#include <TestSupport/ScopedEnvironment.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "Services/AI/LocalModels/OllamaRuntime.hpp"
#include "Tests/CorvaneTests/Support/ForeignLoopbackServer.hpp"

namespace corvane {
namespace {

using namespace std::chrono_literals;
using Kind = OllamaModelFailure::Kind;
using testing::ScopedEnvironment;
using testing::TemporaryDirectory;

// A missing file gives no lines, which the tests read as "nothing was recorded".
std::vector<std::string> linesOf(const std::string& path) {
  std::ifstream file(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::size_t countOf(const std::vector<std::string>& lines, std::string_view line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The port is left at zero, so the system picks a free one. The result tells whether the IPv6
// loopback address exists, not whether the server's port is free on it.
bool canBindIPv6Loopback() {
  UniqueFd socket(::socket(AF_INET6, SOCK_STREAM, 0));
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  return socket && ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// The fake server is a real process that writes what it was started with to one file and the
// requests it got to another, so the tests judge the runtime by those files. The paths reach it
// through environment variables, which have to be set before it is started.
class OllamaRuntimeTests : public ::testing::Test {
 protected:
  TemporaryDirectory folder;
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  MainQueue queue{clock};
  // Holds lines such as "pid=", "arg=" and "env=" for a started server.
  std::string record = folder / "record";
  std::string log = folder / "requests";
  ScopedEnvironment recordVariable{"FAKE_OLLAMA_RECORD", record};
  ScopedEnvironment logVariable{"FAKE_OLLAMA_LOG", log};
  // Set in the test's own environment, so that its absence in the server's record shows that the
  // runtime removes it.
  ScopedEnvironment models{"OLLAMA_MODELS", "/must/not/reach/the/server"};
  std::vector<OllamaModelStage> stages;
  int installs = 0;

  // A candidate folder whose "ollama" is the fake server.
  OllamaRuntime::Settings withFake() {
    // The first candidate does not exist, so each test that starts a server also shows that a
    // missing path is passed over. Calling this twice in one test needs the link removed in
    // between.
    folder.makeLink("bin/ollama", CORVANE_FAKE_OLLAMA);
    return {.candidates = {folder / "missing/ollama", folder / "bin/ollama"}, .installRuntime = {}};
  }

  // No installer is set, so with an empty list the runtime can probe a server but has nothing to
  // start.
  OllamaRuntime::Settings candidates(std::vector<std::string> paths) {
    OllamaRuntime::Settings settings;
    settings.candidates = std::move(paths);
    return settings;
  }

  // Runs one ensureReady to its end; virtual time moves on only when nothing real is pending,
  // paced so that a server starting in the background gets asked.
  OllamaRuntime::Outcome ensureReady(OllamaRuntime& runtime, const std::string& endpoint,
                                     Clock::Duration* waited = nullptr) {
    std::optional<OllamaRuntime::Outcome> outcome;
    const auto start = clock->monotonicNow();
    runtime.ensureReady(
        endpoint, [this](OllamaModelStage stage) { stages.push_back(stage); },
        [&outcome](OllamaRuntime::Outcome result) { outcome = std::move(result); });
    // Measured on the real clock, as virtual time says nothing about a hang.
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!outcome && std::chrono::steady_clock::now() < deadline) {
      // Tasks that are due run first, and the outcome is checked again before any waiting.
      if (queue.drain() > 0) {
        continue;
      }
      std::this_thread::sleep_for(10ms);
      // The short sleep lets network threads post their results. Only if there is still nothing to
      // do does the clock jump, and then exactly to the next task, so a wait of 500 ms costs about
      // 10 ms of real time and the virtual total stays exact.
      if (queue.drain() == 0) {
        if (const auto next = queue.timeUntilNextTask(); next && *next > 0s) {
          clock->advance(*next);
        }
      }
    }
    // Virtual time, so it counts the waits between probes and not how long the machine took.
    if (waited != nullptr) {
      *waited = clock->monotonicNow() - start;
    }
    EXPECT_TRUE(outcome.has_value()) << "no outcome";
    return outcome ? std::move(*outcome) : Unexpected(OllamaRuntimeError::cancelled());
  }

  // Empty when no server has been started, which some tests check for; otherwise the number after
  // "pid=".
  [[nodiscard]] std::optional<pid_t> recordedPid() const {
    for (const std::string& line : linesOf(record)) {
      if (line.starts_with("pid=")) {
        return std::stoi(line.substr(4));
      }
    }
    return std::nullopt;
  }
};

TEST_F(OllamaRuntimeTests, AServerAlreadyAnsweringIsUsedWithOneProbeAndLeftRunning) {
  // The user's own server, started by the test.
  const std::vector<std::string> command = {CORVANE_FAKE_OLLAMA, "serve"};
  const std::optional<std::map<std::string, std::string>> environment =
      ChildProcess::currentEnvironment({{"OLLAMA_HOST", "127.0.0.11:11434"}});
  const std::optional<std::string> inherited;
  UniqueFd null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  auto users = ChildProcess::spawn({command, environment, inherited, null.get(), null.get()});
  ASSERT_TRUE(users.hasValue());
  // This runtime has no candidates, so it can only ask. It is repeated until the server has come
  // up, without any risk of starting a second one.
  ASSERT_TRUE(testing::eventually([&] {
    OllamaRuntime probeOnly(candidates({}), queue);
    return ensureReady(probeOnly, "http://127.0.0.11:11434/v1").hasValue();
  }));
  // The waiting above made an unknown number of requests, so the next count starts from here.
  const std::size_t before = linesOf(log).size();

  OllamaRuntime runtime(withFake(), queue);
  stages.clear();
  EXPECT_TRUE(ensureReady(runtime, "http://127.0.0.11:11434/v1").hasValue());
  EXPECT_EQ(linesOf(log).size(), before + 1) << "one probe";
  EXPECT_EQ(linesOf(log).back(), "GET /api/tags");
  EXPECT_TRUE(stages.empty());
  runtime.shutdown();
  // A signal sent by mistake gets time to take effect before the process is checked.
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(users->isRunning()) << "never stopped by the runtime";
}

// Another account that bound the port first gets the probe and nothing more: the picker says why,
// and no server of the user's own is started against the taken port.
TEST_F(OllamaRuntimeTests, AServerOfAnotherAccountOnTheLoopbackPortIsNotUsed) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "a server of another account needs root to start";
  }
  const auto foreign = testing::ForeignLoopbackServer::start("127.0.0.31", 11434);
  ASSERT_NE(foreign, nullptr);
  OllamaRuntime runtime(withFake(), queue);
  // An executable is available here, so not starting it is a decision and not a lack of
  // candidates.
  const OllamaRuntime::Outcome outcome = ensureReady(runtime, "http://127.0.0.31:11434");
  ASSERT_FALSE(outcome.hasValue());
  EXPECT_TRUE(outcome.error().is(Kind::foreignServer));
  // The probe is sent first and the owner is looked at once something answers.
  EXPECT_EQ(foreign->requests(), std::vector<std::string>{"GET /api/tags"});
  EXPECT_FALSE(recordedPid().has_value());
}

TEST_F(OllamaRuntimeTests, StartsTheServerForTheEndpointsAddressWithItsEnvironment) {
  struct Case {
    std::string endpoint;
    std::string address;
  };
  // One endpoint has a path and the other has none; both must come down to host and port in
  // OLLAMA_HOST, with the brackets kept for IPv6.
  std::vector<Case> cases = {{"http://127.0.0.12:11434/v1", "127.0.0.12:11434"}};
  if (canBindIPv6Loopback()) {
    cases.push_back({"http://[::1]:11434", "[::1]:11434"});
  } else {
    std::cout << "IPv6 loopback unavailable: [::1] not tried\n";
  }
  // One runtime serves both endpoints, and a single shutdown at the end covers the servers it
  // started.
  OllamaRuntime runtime(withFake(), queue);
  for (const Case& entry : cases) {
    stages.clear();
    const auto ready = ensureReady(runtime, entry.endpoint);
    ASSERT_TRUE(ready.hasValue()) << entry.endpoint;
    EXPECT_EQ(stages, std::vector<OllamaModelStage>{OllamaModelStage::starting});
    const auto lines = linesOf(record);
    // The count is 1 in the second round as well, so a new start must replace the record and not
    // add to it.
    EXPECT_EQ(countOf(lines, "arg=serve"), 1u);
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("arg="); }),
              1);
    EXPECT_EQ(countOf(lines, "env=OLLAMA_HOST=" + entry.address), 1u) << entry.endpoint;
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("env=OLLAMA_MODELS="); }),
              0);
  }
  runtime.shutdown();
}

TEST_F(OllamaRuntimeTests, ANeverAnsweringServerIsStartedOnceAndTerminatedAtQuit) {
  // Has to be set before the server starts, because a process receives its environment at that
  // moment.
  ScopedEnvironment silent("FAKE_OLLAMA_MODE", "silent");
  OllamaRuntime runtime(withFake(), queue);
  Clock::Duration waited{};
  const auto first = ensureReady(runtime, "http://127.0.0.13:11434", &waited);
  ASSERT_FALSE(first.hasValue());
  EXPECT_TRUE(first.error().is(Kind::runtimeStart));
  // 40 times 0.5 s is 20 s of virtual time, with the last sleep included.
  EXPECT_EQ(waited, 40 * 500ms) << "40 probes, each followed by a 0.5 s sleep";
  const auto pid = recordedPid();
  ASSERT_TRUE(pid);

  // Registered and still running: only waited for again.
  std::filesystem::remove(record);
  stages.clear();
  const auto second = ensureReady(runtime, "http://127.0.0.13:11434/v1");
  EXPECT_TRUE(second.error().is(Kind::runtimeStart));
  EXPECT_EQ(stages, std::vector<OllamaModelStage>{OllamaModelStage::starting});
  EXPECT_FALSE(std::filesystem::exists(record)) << "not started twice";
  // Giving up on the wait does not stop the server: it may still come up and be found by a later
  // call.
  EXPECT_EQ(::kill(*pid, 0), 0);

  const auto before = std::chrono::steady_clock::now();
  runtime.shutdown();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 100ms) << "returns at once";
  int status = 0;
  // shutdown() sends the signal without waiting, so the process is still there for the test to
  // collect. The status then shows that SIGTERM ended it and not an exit of its own.
  ASSERT_EQ(::waitpid(*pid, &status, 0), *pid);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST_F(OllamaRuntimeTests, ARedirectOrAnotherSuccessStatusIsNotReady) {
  // Each mode has its own address, so a server still shutting down from the first round cannot
  // answer in the second.
  const std::pair<std::string, std::string> modes[] = {{"redirect", "127.0.0.14"},
                                                       {"nocontent", "127.0.0.15"}};
  for (const auto& [mode, host] : modes) {
    ScopedEnvironment answer("FAKE_OLLAMA_MODE", mode);
    OllamaRuntime runtime(withFake(), queue);
    // Starts the counts afresh for each mode; removing a file that is not there does no harm.
    std::filesystem::remove(log);
    const auto outcome = ensureReady(runtime, "http://" + host + ":11434");
    ASSERT_FALSE(outcome.hasValue());
    EXPECT_TRUE(outcome.error().is(Kind::runtimeStart)) << mode;
    const auto requests = linesOf(log);
    // Gives the next check its meaning: no request for the redirect's target proves something only
    // if the redirect was sent.
    EXPECT_GE(countOf(requests, "GET /api/tags"), 1u) << mode << ": the server was asked";
    EXPECT_EQ(countOf(requests, "GET /elsewhere"), 0u) << "redirects are not followed";
    runtime.shutdown();
    // withFake() makes this link again in the next round.
    std::filesystem::remove(folder / "bin/ollama");
  }
}

TEST_F(OllamaRuntimeTests, WithoutACandidateTheInstallerRunsFirst) {
  auto settings = candidates({folder / "missing/ollama"});
  // Captured by reference, so changing it later changes what the same runtime gets from its
  // installer.
  std::optional<OllamaRuntimeInstaller::Outcome> answer =
      Unexpected(OllamaRuntimeError::of(Kind::runtimeChecksum));
  settings.installRuntime = [this, &answer](auto completion, CancellationToken) {
    ++installs;
    completion(*answer);
  };
  OllamaRuntime runtime(settings, queue);
  const auto failed = ensureReady(runtime, "http://127.0.0.16:11434");
  EXPECT_TRUE(failed.error().is(Kind::runtimeChecksum)) << "the installer's error unchanged";
  // No starting stage follows, since a failed install ends the attempt.
  EXPECT_EQ(stages, std::vector<OllamaModelStage>{OllamaModelStage::runtimeDownload});

  // An earlier install found by the installer still reports the download stage first.
  folder.makeLink("installed/ollama", CORVANE_FAKE_OLLAMA);
  // The installer's answer is the path of the executable, which the runtime then starts like a
  // candidate.
  answer = folder / "installed/ollama";
  stages.clear();
  EXPECT_TRUE(ensureReady(runtime, "http://127.0.0.16:11434").hasValue());
  EXPECT_EQ(stages, (std::vector<OllamaModelStage>{OllamaModelStage::runtimeDownload,
                                                   OllamaModelStage::starting}));
  // Asked once for each call, so an earlier failure is not remembered and the user can try again.
  EXPECT_EQ(installs, 2);
  runtime.shutdown();
}

TEST_F(OllamaRuntimeTests, OnlyThePlainDefaultLocalEndpointIsEverStarted) {
  OllamaRuntime runtime(withFake(), queue);
  // Each endpoint breaks one condition: another port, https, no port given, or a path other than
  // /v1. An executable is at hand in all four cases.
  for (const char* endpoint : {"http://127.0.0.17:11435/v1", "https://127.0.0.17:11434",
                               "http://127.0.0.17/v1", "http://127.0.0.17:11434/proxy"}) {
    stages.clear();
    const auto outcome = ensureReady(runtime, endpoint);
    ASSERT_FALSE(outcome.hasValue());
    EXPECT_TRUE(outcome.error().is(Kind::unavailable)) << endpoint;
    EXPECT_TRUE(stages.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(record)) << "nothing started";
  const auto refused = ensureReady(runtime, "http://192.168.1.2:11434");
  // A host outside loopback is refused as an endpoint, with a different kind from the local
  // addresses above that merely have no server.
  EXPECT_TRUE(refused.error().is(Kind::endpoint));
}

}  // namespace
}  // namespace corvane
