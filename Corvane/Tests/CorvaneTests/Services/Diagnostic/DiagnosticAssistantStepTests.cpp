// The assistant step inside a health scan: the one request it sends, what a reply adds to the
// published report and the records, and what a failed, stopped, overtaken or skipped step leaves.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DiagnosticScanFixture.hpp"
#include "Services/Diagnostic/DiagnosticNarrative.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane {
namespace {

using testing::action;

// Runs health scans with a fake chat client and checks the result, the service's published state
// and the record files. A test starts a scan, waits until the request has reached the client,
// answers or fails that call by its index, and then awaits the result. In the gap between request
// and answer it can change the monitor, stop the scan or run a newer one. The fixture holds the
// service, monitor, clock and records folder that these steps share.
std::string readFile(const std::string& path) {
  std::ifstream stream(path);
  std::stringstream text;
  text << stream.rdbuf();
  return text.str();
}

class DiagnosticAssistantStepTests : public testing::DiagnosticScanFixture {
 protected:
  // This file is written only once a reply has arrived, so the tests also use its absence as proof
  // that none was recorded.
  [[nodiscard]] std::string rawReplyPath() const {
    return recordsFolder() + "/last_ai_scan_raw.txt";
  }
  // The assistant leaves two kinds of trace in a report: its narrative, and findings whose id is
  // the action's id behind "ai-", so action "a1" appears as "ai-a1". Checking both catches a step
  // that was only half withdrawn.
  [[nodiscard]] bool hasAssistantWork(const DiagnosticReport& report) const {
    return report.aiNarrative.has_value() ||
           std::any_of(
               report.findings.begin(), report.findings.end(),
               [](const DiagnosticFinding& finding) { return finding.id.starts_with("ai-"); });
  }
};

TEST_F(DiagnosticAssistantStepTests, OneRequestCarriesThePromptAndTheContextAndTheReplyIsKept) {
  InstalledApp alpha;
  alpha.name = "Alpha";
  alpha.bundleIdentifier = "com.example.alpha";
  alpha.path = "/Applications/Alpha.app";
  // Set before the scan starts, because the prompt is built from this list.
  installed = {alpha};
  auto slot = start(true, true);
  // The request goes out while the scan runs, so reading the first call without this wait could
  // find none.
  awaitRequest(1);
  // Can be checked only here, while the answer is still outstanding.
  EXPECT_EQ(service->phaseHint(), "diag.phase.ai");
  const AIClient::ChatRequest& request = chat.calls[0].request;
  ASSERT_EQ(request.messages.size(), 1U);
  EXPECT_EQ(request.messages[0].role, AIMessage::Role::user);
  EXPECT_EQ(request.intensity, AIIntensity::standard);
  EXPECT_FALSE(request.rollingSummary.has_value());
  ASSERT_TRUE(request.systemExtra.has_value());
  // The expected prompt is rebuilt from the context that the request itself carried. This holds
  // only while the monitor still gives the snapshot the scan used, so nothing may change it before
  // this line.
  EXPECT_EQ(request.messages[0].content,
            DiagnosticNarrative::prompt(*request.systemExtra, monitor->snapshot(), installed,
                                        AppLanguage::english));
  EXPECT_NE(request.systemExtra->find("diag.find.ok"), std::string::npos)
      << "the context text lists the rule findings";

  // Calls are indexed from 0, whereas awaitRequest takes a count: request 1 is call 0.
  chat.reply(0, "Nothing urgent today.",
             {action("a1", TovikAction::Kind::openMonitor, "Watch load"),
              action("a2", TovikAction::Kind::cleanup, "Clean up"),
              action("a3", TovikAction::Kind::openSoftware, "Apps")});
  const DiagnosticChatResult result = await(slot);
  EXPECT_EQ(result.actions.size(), 3U) << "the assistant's actions";
  // The tag appears as its bare key because texts are not translated in this fixture; the reply
  // follows it directly.
  EXPECT_EQ(result.report.aiNarrative, "diag.ai_tagNothing urgent today.");
  // The assistant's findings are placed ahead of the rules' findings.
  EXPECT_EQ(testing::findingIds(service->report()).front(), "ai-a1");
  EXPECT_EQ(service->lastAICompletedAt(), clock->now());
  EXPECT_FALSE(result.errorHint.has_value());
  // The record keeps the reply's text and adds the number of actions, here the three sent above.
  EXPECT_EQ(readFile(rawReplyPath()), "Nothing urgent today.\n\n/* parsed actions: 3 */");
  EXPECT_NE(readFile(recordsFolder() + "/last_diagnostic_scan.json").find("\"useAI\": true"),
            std::string::npos);
  EXPECT_TRUE(tokensBalance());
}

TEST_F(DiagnosticAssistantStepTests, AFailedRequestIsReportedAndTheRulesAnswer) {
  auto slot = start(true, true);
  awaitRequest(1);
  const AIClientError error = AIClientError::http(500, "server trouble");
  chat.fail(0, error);
  const DiagnosticChatResult result = await(slot);
  // The same text must reach three places: the service, the scan's result and the text record.
  const std::string expected = "diag.ai_failed(" + error.errorDescription() + ")";
  EXPECT_EQ(service->lastError(), expected);
  EXPECT_EQ(result.errorHint, expected);
  // A failed request leaves no narrative, no finding, no completion time and no raw reply.
  EXPECT_FALSE(hasAssistantWork(result.report));
  EXPECT_FALSE(service->lastAICompletedAt().has_value());
  EXPECT_FALSE(std::filesystem::exists(rawReplyPath()));
  EXPECT_NE(readFile(recordsFolder() + "/last_diagnostic_scan.txt").find(expected),
            std::string::npos);
  EXPECT_TRUE(tokensBalance());

  // The next scan starts without the old error.
  auto next = start(false, true);
  // Read before the scan is awaited, so the old error must go when a scan starts and not only when
  // it ends.
  EXPECT_FALSE(service->lastError().has_value());
  EXPECT_FALSE(await(next).errorHint.has_value());
}

TEST_F(DiagnosticAssistantStepTests, AStoppedOrOvertakenRequestLeavesTheErrorAlone) {
  // Cancelled by its own kind.
  auto first = start(true, true);
  awaitRequest(1);
  chat.fail(0, AIClientError::of(AIClientError::Kind::cancelled));
  EXPECT_FALSE(await(first).errorHint.has_value());
  EXPECT_FALSE(service->lastError().has_value());

  // Stopped by the caller: the transport's failure is no failure to show.
  CancellationSource stop;
  auto second = start(true, true, stop.get_token());
  awaitRequest(2);
  // The token handed to the chat client can be stopped, which is how a caller's stop gets through
  // to a running request.
  EXPECT_TRUE(chat.calls[1].token.stop_possible());
  // The stop must come before the failure. Without it, the same network error would be published
  // as in the test above.
  stop.request_stop();
  chat.fail(1, AIClientError::network("cancelled"));
  (void)await(second);
  EXPECT_FALSE(service->lastError().has_value());

  // Overtaken by a newer scan, which completes first.
  auto older = start(true, true);
  // The count runs on through the whole test, so this third request is call 2.
  awaitRequest(3);
  // This scan makes no request and runs to its end while the older one still waits for its answer.
  const DiagnosticChatResult newer = scanned(false, true);
  chat.fail(2, AIClientError::network("offline"));
  const DiagnosticChatResult overtaken = await(older);
  EXPECT_FALSE(service->lastError().has_value());
  EXPECT_FALSE(overtaken.errorHint.has_value());
  // The late result still reaches its own caller, but must not replace the newer report.
  EXPECT_EQ(service->report().scannedAt, newer.report.scannedAt);
  EXPECT_TRUE(tokensBalance());
}

TEST_F(DiagnosticAssistantStepTests, AnUnavailableAssistantIsSkippedSilently) {
  // Each row changes one thing in an otherwise working setup before the scan starts.
  struct Row {
    const char* name;
    std::function<void(AISettings&, testing::FakeDiagnosticMonitor&)> change;
  };
  // The first three rows change the settings; the last leaves them alone and makes the monitor's
  // reads stale instead.
  const std::vector<Row> rows = {
      {"assistant off", [](AISettings& made, auto&) { made.mode = AISettings::Mode::off; }},
      {"assistant disabled", [](AISettings& made, auto&) { made.enabled = false; }},
      {"no endpoint", [](AISettings& made, auto&) { made.baseURL.clear(); }},
      {"incomplete evidence",
       [](AISettings&, testing::FakeDiagnosticMonitor& fake) { fake.staleReads = 1'000'000; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A new rig for each row keeps one row's change from reaching the next.
    testing::DiagnosticScanRig rig;
    row.change(rig.settings, *rig.monitor);
    const DiagnosticChatResult result = rig.scanned(true, true);
    // Skipping means that no request is sent at all and no error is shown, while the scan still
    // gives actions and writes its own record.
    EXPECT_TRUE(rig.chat.calls.empty());
    EXPECT_FALSE(result.report.aiNarrative.has_value());
    EXPECT_FALSE(result.errorHint.has_value());
    EXPECT_FALSE(rig.service->lastError().has_value());
    EXPECT_FALSE(rig.service->lastAICompletedAt().has_value());
    EXPECT_FALSE(result.actions.empty()) << "the rules' or the default actions";
    EXPECT_TRUE(std::filesystem::exists(rig.recordsFolder() + "/last_diagnostic_scan.json"));
    EXPECT_FALSE(std::filesystem::exists(rig.recordsFolder() + "/last_ai_scan_raw.txt"));
    EXPECT_TRUE(rig.tokensBalance());
  }
}

TEST_F(DiagnosticAssistantStepTests, AReplyKeepsItsNarrativeWhenTheRequestLoadsTheProcessor) {
  auto slot = start(true, true);
  awaitRequest(1);
  // Answering took effort: the processor is busy and another process leads.
  monitor->shape = [](MonitorSnapshot& snapshot) {
    // Set only after the request has gone out, so the request describes the quiet machine and the
    // reply meets a busy one.
    snapshot.cpu->totalUsage = 0.93;
    snapshot.topCPU = {TopProcess(5151, "model-server", 180)};
  };
  // Time passes as well, so the reply must also survive being older than the latest reading.
  clock->advance(std::chrono::seconds(3));
  chat.reply(0, "Your machine looks fine.",
             {action("a1", TovikAction::Kind::openMonitor, "Watch load")});
  const DiagnosticChatResult result = await(slot);
  EXPECT_EQ(result.report.aiNarrative, "diag.ai_tagYour machine looks fine.");
  EXPECT_EQ(testing::findingIds(result.report).front(), "ai-a1");
  // The result holds only the assistant's action, with none from the rules beside it.
  ASSERT_EQ(result.actions.size(), 1U);
  EXPECT_EQ(result.actions.front().id, "a1");
  EXPECT_TRUE(service->lastAICompletedAt().has_value());
  EXPECT_TRUE(tokensBalance());
}

TEST_F(DiagnosticAssistantStepTests, AReplyWhoseEvidenceMovedLosesItsWorkAndItsTime) {
  auto slot = start(true, true);
  awaitRequest(1);
  // Memory pressure rose meanwhile: the assistant's findings no longer apply.
  monitor->shape = [](MonitorSnapshot& snapshot) {
    // The steps match the test above except for what changes. Processor load leaves the reply
    // standing, while a rise in memory pressure discards it.
    snapshot.ram->pressure.value = MemoryPressure::critical;
  };
  chat.reply(0, "Your machine looks fine.",
             {action("a1", TovikAction::Kind::openMonitor, "Watch load")});
  const DiagnosticChatResult result = await(slot);
  EXPECT_FALSE(hasAssistantWork(result.report));
  EXPECT_FALSE(service->lastAICompletedAt().has_value());
  // The action must go along with its finding, or the user would be offered a step whose reason
  // has been withdrawn. Other actions may remain.
  EXPECT_TRUE(std::none_of(result.actions.begin(), result.actions.end(),
                           [](const TovikAction& made) { return made.id == "a1"; }));
  EXPECT_TRUE(std::filesystem::exists(rawReplyPath())) << "the reply is still recorded";
}

}  // namespace
}  // namespace corvane
