// A health scan with the real junk scanner over a fixture home and system root, the real monitor
// service over a fixture /proc and /sys, the real chat-completions exchange with a server on
// loopback, and the records it writes.
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <sstream>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <CleanupKit/Junk/JunkScanFunction.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <CleanupTestSupport/QuietScanEnvironment.hpp>
#include <MonitorTestSupport/FixtureMonitorMachine.hpp>
#include <TestSupport/LoopbackHttpServer.hpp>

#include "DiagnosticScanFixture.hpp"
#include "Services/Diagnostic/DiagnosticMonitor.hpp"

namespace corvane {
namespace {

// Runs two whole scans in a row against fixture folders, a fixture machine and a local server, and
// reads back the record files. The constructor fills the folders, sets up the server and replaces
// the rig's service with one built on real parts. The server fails the first chat request and
// answers the later ones, so the order of the two scans matters: the first shows the error path,
// the second the recorded reply. A record that cannot be opened reads as empty text.
std::string recordText(const std::string& path) {
  std::ifstream stream(path);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

// The rig first builds its default service on fakes, and the constructor then swaps it out. The
// queue, clock, home folder and language of the rig stay in use.
class DiagnosticScanIntegrationTests : public testing::DiagnosticScanFixture {
 protected:
  DiagnosticScanIntegrationTests() {
    for (const char* folder :
         {"home/Library/Caches", "home/Library/Logs", "home/.local/share/Trash/files",
          "home/.local/share/Trash/info", "system/tmp", "system/var/tmp", "system/var/log",
          "system/var/folders/T"}) {
      home.makeFolder(folder);
    }
    // 300,000 bytes of cache and 200,000 bytes in the trash give the lower limits that the test
    // checks.
    home.writeFile("home/Library/Caches/com.example.editor/cache.bin", std::string(300'000, 'x'));
    home.writeFile("home/.local/share/Trash/files/old.bin", std::string(200'000, 'y'));
    home.writeFile("home/.local/share/Trash/info/old.bin.trashinfo",
                   "[Trash Info]\nPath=/old.bin\nDeletionDate=2026-01-01T00:00:00\n");

    server.server().Post("/v1/chat/completions", [this](const httplib::Request& request,
                                                        httplib::Response& reply) {
      // Requests are handled on the server's own thread, while the test reads the body from its
      // thread.
      std::lock_guard guard(lock);
      ++requests;
      lastRequestBody = request.body;
      if (requests == 1) {
        reply.status = 500;
        reply.set_content("model crashed", "text/plain");
        return;
      }
      // JSON inside JSON: the message content is a string that itself holds a fenced action block,
      // so the inner quotes and line breaks are escaped once for the outer document.
      reply.set_content(
          R"({"choices":[{"message":{"content":"The disk is fine.\n```tovik-json\n{\"summary\":\"The disk is fine.\",\"actions\":[{\"type\":\"open_monitor\",\"title\":\"Watch load\",\"detail\":\"See it live\"}]}\n```"}}]})",
          "application/json");
    });
    server.start();

    JunkScanner::Environment environment = JunkScanner::Environment::defaults(context);
    // No package manager is called and the process list is scripted, so the junk scan does not
    // depend on what the host has installed or running.
    environment.brewExecutables = {};
    environment.captureProcessSnapshot = [] { return testing::scriptedProcessSnapshot(); };
    testing::withoutInventories(environment);

    DiagnosticAssistant assistant;
    // Local mode with the server's address sends the real chat client to loopback.
    assistant.loadSettings = [this] {
      AISettings local;
      local.mode = AISettings::Mode::localOnly;
      local.localEndpoint = server.url("/v1");
      local.localModel = "llama";
      return local;
    };
    assistant.chat = [](AIClient::ChatRequest request, AIClient::ChatCompletion completion,
                        CancellationToken token) {
      AIClient::chat(std::move(request), std::move(completion), std::move(token));
    };
    assistant.quitContext = [this] {
      return TovikActionGuard::QuitContext{&processes.applications(), 1};
    };
    // Set before the wait below, because the fixture machine has to follow each step of virtual
    // time for its recorder to become ready.
    onTimeMoved = [this] { machine.timeMoved(); };
    EXPECT_TRUE(pumpUntil([this] { return machine.recorder().ready(); }));
    // Takes the environment by move, so all changes to it have to be made above.
    service = makeService(junkScanFunction(std::make_shared<JunkScanner>(std::move(environment))),
                          std::move(assistant), DiagnosticMonitor::of(machine.service()));
  }
  ~DiagnosticScanIntegrationTests() override {
    // The scan service holds the monitor service by reference.
    service.reset();
    // The handler uses the lock, the counter and the body text, so the server is stopped while
    // these members still exist.
    server.stop();
  }

  [[nodiscard]] std::string requestBody() {
    std::lock_guard guard(lock);
    return lastRequestBody;
  }
  // Checks both that no diagnostic demand is left and that no sampler is still running.
  [[nodiscard]] bool samplingEnded() const {
    return machine.service().demand().diagnosticDemandCount == 0 &&
           machine.service().activeSamplers().empty();
  }

  // Declared before the machine, which is built from it. Members are initialised in the order of
  // their declaration.
  const PlatformContext context =
      PlatformContext::forHome(home / "home", home / "system", home / "system/var/folders/T");
  testing::FixtureMonitorMachine machine{clock, queue, context};
  std::mutex lock;
  int requests = 0;
  std::string lastRequestBody;
  testing::LoopbackHttpServer server;
};

TEST_F(DiagnosticScanIntegrationTests, AScanMeasuresTheFixtureAndRecordsTheAssistantsOutcome) {
  const DiagnosticChatResult failed = scanned(true, true);
  // The monitor's readings of the fixture machine: a busy processor and a nearly full disk.
  EXPECT_TRUE(failed.report.monitorEvidenceIsComplete);
  // A superset check, since the real scanner and monitor may add further findings.
  EXPECT_THAT(testing::findingIds(failed.report),
              ::testing::IsSupersetOf({"cpu-high", "disk-high-vda:/"}));
  EXPECT_TRUE(samplingEnded());
  // The monitor's nearly full disk reaches the prompt, which links the measured snapshot to the
  // text that is sent.
  EXPECT_NE(requestBody().find("Disk tight now: yes"), std::string::npos);
  // The junk total includes the trash: 300,000 and 200,000 bytes together. That is why the trash
  // must be the smaller figure below.
  EXPECT_GE(failed.report.junkBytes, 500'000U);
  EXPECT_GE(failed.report.trashBytes, 200'000U);
  EXPECT_LT(failed.report.trashBytes, failed.report.junkBytes);
  ASSERT_TRUE(failed.errorHint.has_value());
  EXPECT_TRUE(failed.errorHint->starts_with("diag.ai_failed("));
  // The server's status code is passed on in the hint, and the same hint is written to the text
  // record.
  EXPECT_NE(failed.errorHint->find("500"), std::string::npos) << *failed.errorHint;
  EXPECT_NE(recordText(recordsFolder() + "/last_diagnostic_scan.txt").find(*failed.errorHint),
            std::string::npos);
  // The raw reply is recorded only after an answer, so a failed exchange leaves no such file.
  EXPECT_FALSE(std::filesystem::exists(recordsFolder() + "/last_ai_scan_raw.txt"));

  // Same service and same files, but this is the server's second request, which succeeds.
  const DiagnosticChatResult answered = scanned(true, true);
  EXPECT_FALSE(answered.errorHint.has_value());
  EXPECT_EQ(answered.report.aiNarrative, "diag.ai_tagThe disk is fine.");
  EXPECT_EQ(testing::findingIds(answered.report).front().substr(0, 3), "ai-");
  for (const char* name :
       {"last_diagnostic_scan.json", "last_diagnostic_scan.txt", "last_ai_scan_raw.txt"}) {
    EXPECT_TRUE(std::filesystem::exists(recordsFolder() + "/" + name)) << name;
  }
  EXPECT_TRUE(
      recordText(recordsFolder() + "/last_ai_scan_raw.txt").starts_with("The disk is fine."));
  EXPECT_NE(recordText(recordsFolder() + "/last_diagnostic_scan.json").find("The disk is fine."),
            std::string::npos);
  // One request for each scan, so the failed one was not tried again.
  EXPECT_EQ(requests, 2);
  EXPECT_TRUE(samplingEnded());
}

}  // namespace
}  // namespace corvane
