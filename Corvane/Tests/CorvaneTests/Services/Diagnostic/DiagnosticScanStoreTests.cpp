// The record of the last health scan: the golden dump and JSON, where the files go, and what a
// second save keeps.
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <PlatformKit/FileSystem.hpp>
#include <TestSupport/TemporaryDirectory.hpp>

#include "DiagnosticTestSupport.hpp"
#include "Services/Diagnostic/DiagnosticScanStore.hpp"

namespace corvane {
namespace {

// 2025-03-01 08:15:30 UTC.
const Clock::WallTime scanTime{std::chrono::seconds(1'740'816'930)};

// The report behind both golden texts. One finding concerns a process and the other an
// application, so the optional fields of each kind appear in one place and are absent in the
// other.
DiagnosticReport twoFindingReport() {
  DiagnosticReport report;
  // The extra 700 ms must not show. Both golden texts say 08:15:30, so the fraction is cut off;
  // rounding would give 08:15:31.
  report.scannedAt = scanTime + std::chrono::milliseconds(700);
  // Above 4,294,967,295, so a size squeezed into 32 bits anywhere on the way would change the
  // golden texts.
  report.junkBytes = 4'500'000'000;
  report.trashBytes = 1'500'000'000;
  report.summaryLine = "Running slow · 1 urgent";
  // The line break shows the difference between the formats: the dump prints two lines, the JSON
  // holds an escaped \n.
  report.aiNarrative = "Line one\nLine two";
  report.cleanupIsPartial = false;
  report.monitorEvidenceIsComplete = true;
  DiagnosticFinding process;
  process.id = "proc-512";
  process.kind = FindingKind::monitor;
  process.severity = FindingSeverity::high;
  process.title = "Player keeps the processor busy";
  process.detail = "It is using 120% of one core (PID 512).";
  // Present but empty: the dump keeps its metric line and the JSON its key.
  process.metric = "";
  process.action = FindingAction::quitProcess;
  process.actionTitle = "Quit Process";
  // The secondary action appears in neither golden text; the record holds the primary action only.
  process.secondaryAction = FindingAction::openMonitor;
  process.secondaryActionTitle = "Open Monitor";
  // No process name is set, so the JSON has no processName key and the dump's pid line ends in a
  // space.
  process.processPID = 512;
  DiagnosticFinding app;
  app.id = "app-space-org.example.Editor";
  app.kind = FindingKind::software;
  app.severity = FindingSeverity::info;
  app.title = "Editor takes a lot of room";
  app.detail = "Editor takes 9 GB.";
  app.metric = "9 GB";
  app.action = FindingAction::openSoftware;
  app.actionTitle = "Open Apps";
  app.appPath = "/Applications/Editor.app";
  app.appBundleID = "org.example.Editor";
  report.findings = {process, app};
  report.largeApps = {{"Editor", 9'000'000'000}};
  return report;
}

// Compared character by character. The metric and pid lines of the first finding end in a space,
// which an editor that trims line ends would remove, and the text ends with a line break.
// Severities show as keys because the fixture's table echoes them.
const char* const goldenDump = R"(Corvane diagnostic scan dump
scannedAt: 2025-03-01 08:15:30 +0000
useAI: true
summary: Running slow · 1 urgent
junkBytes: 4500000000
trashBytes: 1500000000
cleanupIsPartial: false
monitorEvidenceIsComplete: true
lastError: model unreachable
--- aiNarrative ---
Line one
Line two
--- findings (2) ---
[1] finding.sev.high · monitor · Player keeps the processor busy
    metric: 
    detail: It is using 120% of one core (PID 512).
    action: Quit Process (quitProcess)
    pid: 512 
[2] finding.sev.info · software · Editor takes a lot of room
    metric: 9 GB
    detail: Editor takes 9 GB.
    action: Open Apps (openSoftware)
    appPath: /Applications/Editor.app
    bundle: org.example.Editor
--- largeApps ---
- Editor: 9000000000
)";

// Keys are in alphabetical order at each level, with two spaces of indentation and no line break
// at the end. Fields without a value, such as the process's appPath, are left out instead of being
// written as null.
const char* const goldenJSON = R"({
  "aiNarrative": "Line one\nLine two",
  "cleanupIsPartial": false,
  "findings": [
    {
      "action": "quitProcess",
      "actionTitle": "Quit Process",
      "detail": "It is using 120% of one core (PID 512).",
      "id": "proc-512",
      "kind": "monitor",
      "metric": "",
      "processPID": 512,
      "severity": "finding.sev.high",
      "title": "Player keeps the processor busy"
    },
    {
      "action": "openSoftware",
      "actionTitle": "Open Apps",
      "appBundleID": "org.example.Editor",
      "appPath": "/Applications/Editor.app",
      "detail": "Editor takes 9 GB.",
      "id": "app-space-org.example.Editor",
      "kind": "software",
      "metric": "9 GB",
      "severity": "finding.sev.info",
      "title": "Editor takes a lot of room"
    }
  ],
  "junkBytes": 4500000000,
  "largeApps": [
    {
      "bytes": 9000000000,
      "name": "Editor"
    }
  ],
  "lastError": "model unreachable",
  "monitorEvidenceIsComplete": true,
  "scannedAt": "2025-03-01T08:15:30Z",
  "summaryLine": "Running slow · 1 urgent",
  "trashBytes": 1500000000,
  "useAI": true
})";

class DiagnosticScanStoreTests : public ::testing::Test {
 protected:
  testing::LanguageFixture language{{{"en", testing::echoStringTable()}}};
  testing::TemporaryDirectory folder;

  // A failed read gives "<missing>", which keeps an absent file apart from an empty one. The limit
  // is 1 MiB.
  std::string read(const std::string& name) const {
    return FileSystem::readRegularFile(folder / name, 1 << 20).valueOr("<missing>");
  }
};

TEST_F(DiagnosticScanStoreTests, TheDumpAndTheJSONOfATwoFindingReport) {
  // Both texts are rendered from one snapshot, so they describe the same record.
  const DiagnosticScanStore::Snapshot record = DiagnosticScanStore::snapshot(
      twoFindingReport(), true, std::string("model unreachable"), language.localizer);
  EXPECT_EQ(DiagnosticScanStore::renderDump(record), goldenDump);
  EXPECT_EQ(DiagnosticScanStore::renderJSON(record), goldenJSON);
}

// Keeps apart a text that is absent and one that is present but empty. The JSON leaves out the
// first and writes "" for the second; the dump shows neither.
TEST_F(DiagnosticScanStoreTests, EmptyAndAbsentTextsAndAnEmptyReport) {
  DiagnosticReport empty;
  empty.scannedAt = scanTime;
  empty.summaryLine = "Never";
  DiagnosticScanStore::Snapshot record =
      DiagnosticScanStore::snapshot(empty, false, std::nullopt, language.localizer);
  // The findings header stays with a count of 0, while the lastError line and the narrative and
  // largeApps sections vanish. In the JSON both lists remain, as [].
  EXPECT_EQ(DiagnosticScanStore::renderDump(record),
            "Corvane diagnostic scan dump\nscannedAt: 2025-03-01 08:15:30 +0000\nuseAI: false\n"
            "summary: Never\njunkBytes: 0\ntrashBytes: 0\ncleanupIsPartial: false\n"
            "monitorEvidenceIsComplete: false\n--- findings (0) ---\n");
  std::string json = DiagnosticScanStore::renderJSON(record);
  EXPECT_EQ(json.find("aiNarrative"), std::string::npos);
  EXPECT_EQ(json.find("lastError"), std::string::npos);
  EXPECT_NE(json.find("\"findings\": [],"), std::string::npos);
  EXPECT_NE(json.find("\"largeApps\": [],"), std::string::npos);

  empty.aiNarrative = "";
  // std::string() is a value, unlike the std::nullopt above, so lastError now exists and is empty.
  record = DiagnosticScanStore::snapshot(empty, false, std::string(), language.localizer);
  EXPECT_EQ(DiagnosticScanStore::renderDump(record).find("lastError"), std::string::npos);
  EXPECT_EQ(DiagnosticScanStore::renderDump(record).find("aiNarrative"), std::string::npos);
  json = DiagnosticScanStore::renderJSON(record);
  EXPECT_NE(json.find("\"lastError\": \"\","), std::string::npos);
  EXPECT_NE(json.find("\"aiNarrative\": \"\","), std::string::npos);
}

// The severity label is translated, but the kind beside it stays "monitor" or "software" in both
// languages.
TEST_F(DiagnosticScanStoreTests, SeverityLabelsFollowTheInterfaceLanguage) {
  testing::LanguageFixture builtIn(testing::builtInTables());
  builtIn.setLanguage("en");
  const std::string english = DiagnosticScanStore::renderDump(
      DiagnosticScanStore::snapshot(twoFindingReport(), true, std::nullopt, builtIn.localizer));
  // The language has to change before the second snapshot is taken, since snapshot() is what
  // receives the localizer; renderDump() gets the record alone.
  builtIn.setLanguage("zh-Hans");
  const std::string chinese = DiagnosticScanStore::renderDump(
      DiagnosticScanStore::snapshot(twoFindingReport(), true, std::nullopt, builtIn.localizer));
  EXPECT_NE(english.find("[1] Urgent · monitor"), std::string::npos);
  EXPECT_NE(chinese.find("[1] 紧急 · monitor"), std::string::npos);
  EXPECT_NE(chinese.find("[2] 提示 · software"), std::string::npos);
}

TEST_F(DiagnosticScanStoreTests, TextThatIsNotUTF8IsStillRecorded) {
  DiagnosticReport report = twoFindingReport();
  // The byte 0xFF cannot occur in valid UTF-8. The JSON must hold U+FFFD, the bytes EF BF BD, in
  // its place and keep the text on both sides.
  report.findings[0].processName = std::string("bad\xff name");
  const std::string json = DiagnosticScanStore::renderJSON(
      DiagnosticScanStore::snapshot(report, false, std::nullopt, language.localizer));
  EXPECT_NE(json.find("\"processName\": \"bad\xEF\xBF\xBD name\""), std::string::npos);
}

TEST_F(DiagnosticScanStoreTests, SavingWritesPrivateFilesAndKeepsAnEarlierRawReply) {
  const DiagnosticScanStore store(PlatformContext::forHome(folder / "home"));
  // The folder does not exist yet, so save() has to create it, and its 0700 mode below is the one
  // save() gave it.
  const std::string target = folder / "records";
  store.save(twoFindingReport(), true, std::nullopt, std::string("raw reply 1"), target,
             language.localizer);
  for (const std::string_view name :
       {DiagnosticScanStore::jsonFileName, DiagnosticScanStore::dumpFileName,
        DiagnosticScanStore::rawReplyFileName}) {
    struct stat status {};
    ASSERT_EQ(::stat((target + "/" + std::string(name)).c_str(), &status), 0) << name;
    // The mask removes the file type bits that st_mode also carries. What is left must be read and
    // write for the owner and nothing for others.
    EXPECT_EQ(status.st_mode & 0777, 0600U) << name;
  }
  struct stat folderStatus {};
  ASSERT_EQ(::stat(target.c_str(), &folderStatus), 0);
  EXPECT_EQ(folderStatus.st_mode & 0777, 0700U);
  EXPECT_EQ(read("records/last_ai_scan_raw.txt"), "raw reply 1");

  DiagnosticReport second = twoFindingReport();
  second.summaryLine = "Second";
  // No raw reply this time. The dump and the JSON are replaced, while the raw reply of the earlier
  // save stays as it was.
  store.save(second, false, std::nullopt, std::nullopt, target, language.localizer);
  EXPECT_NE(read("records/last_diagnostic_scan.txt").find("summary: Second\n"), std::string::npos);
  EXPECT_NE(read("records/last_diagnostic_scan.json").find("\"summaryLine\": \"Second\""),
            std::string::npos);
  EXPECT_EQ(read("records/last_ai_scan_raw.txt"), "raw reply 1");
  // An empty reply is still a reply: it overwrites the earlier file, whereas std::nullopt left it
  // alone.
  store.save(second, true, std::nullopt, std::string(), target, language.localizer);
  EXPECT_EQ(read("records/last_ai_scan_raw.txt"), "") << "an empty reply is written too";
}

TEST_F(DiagnosticScanStoreTests, WithoutATargetTheRecordsGoToTheProductFolder) {
  const DiagnosticScanStore store(PlatformContext::forHome(folder / "home"));
  store.save(twoFindingReport(), false, std::nullopt, std::nullopt, std::nullopt,
             language.localizer);
  // 28 is the length of the dump's title, enough to show that the file under the home's data
  // folder is the dump.
  EXPECT_EQ(read("home/.local/share/Corvane/last_diagnostic_scan.txt").substr(0, 28),
            "Corvane diagnostic scan dump");

  PlatformContext noData = PlatformContext::forHome(folder / "home2", {}, folder / "tmp");
  // Without a data folder the records fall back to the product's folder under the temporary one.
  noData.dataHome.clear();
  folder.makeFolder("tmp/Corvane", 0777);  // a shared folder: nobody's private record place
  // The mode given when a folder is created is normally reduced by the umask, 0777 becoming 0755
  // under 022, so it is set again explicitly.
  ASSERT_EQ(::chmod((folder / "tmp/Corvane").c_str(), 0777), 0);
  // The refusal is silent: save() reports nothing here, so the missing file is the evidence.
  DiagnosticScanStore(noData).save(twoFindingReport(), false, std::nullopt, std::nullopt,
                                   std::nullopt, language.localizer);
  EXPECT_EQ(read("tmp/Corvane/last_diagnostic_scan.txt"), "<missing>");
  // The same folder is accepted once it is closed to others, which shows that its mode caused the
  // refusal and not its place.
  ASSERT_EQ(::chmod((folder / "tmp/Corvane").c_str(), 0700), 0);
  DiagnosticScanStore(noData).save(twoFindingReport(), false, std::nullopt, std::nullopt,
                                   std::nullopt, language.localizer);
  EXPECT_NE(read("tmp/Corvane/last_diagnostic_scan.txt"), "<missing>");
}

}  // namespace
}  // namespace corvane
