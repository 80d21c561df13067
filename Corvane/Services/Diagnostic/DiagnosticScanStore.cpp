/*
 * Turns a finished health report into a plain record and writes that record out as JSON and as
 * text. `save` takes one snapshot and hands it to both renderers, so the two files describe the
 * same values with the same labels. The renderers are static and touch no disk; the stored context
 * is used only when `save` gets no directory. A raw assistant reply bypasses the record and is
 * written just as it was received.
 */
#include "Services/Diagnostic/DiagnosticScanStore.hpp"

#include <sstream>

#include <nlohmann/json.hpp>

#include <PlatformKit/FileSystem.hpp>
#include <PlatformKit/Path.hpp>
#include <PlatformKit/ScanDumpFile.hpp>

#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane {
namespace {

using ScanDumpFile::boolText;

// An empty optional adds no key rather than a null. An optional that holds false or an empty
// string is still written, so a reader can tell such a value from an absent one.
template <typename Value>
void setPresent(nlohmann::json& object, const char* key, const std::optional<Value>& value) {
  if (value) {
    object[key] = *value;
  }
}

// The seven keys set at once are present in every finding; the five added afterwards depend on
// what the finding knows.
nlohmann::json encoded(const DiagnosticScanStore::FindingDTO& finding) {
  nlohmann::json object = {{"id", finding.id},
                           {"kind", finding.kind},
                           {"severity", finding.severity},
                           {"title", finding.title},
                           {"detail", finding.detail},
                           {"action", finding.action},
                           {"actionTitle", finding.actionTitle}};
  setPresent(object, "metric", finding.metric);
  setPresent(object, "processPID", finding.processPID);
  setPresent(object, "processName", finding.processName);
  setPresent(object, "appPath", finding.appPath);
  setPresent(object, "appBundleID", finding.appBundleID);
  return object;
}

void writeFinding(std::ostringstream& out, std::size_t number,
                  const DiagnosticScanStore::FindingDTO& finding) {
  out << '[' << number << "] " << finding.severity << " \u00B7 " << finding.kind << " \u00B7 "
      << finding.title << '\n';
  if (finding.metric) {
    out << "    metric: " << *finding.metric << '\n';
  }
  out << "    detail: " << finding.detail << '\n'
      << "    action: " << finding.actionTitle << " (" << finding.action << ")\n";
  if (finding.appPath) {
    out << "    appPath: " << *finding.appPath << '\n';
  }
  if (finding.appBundleID) {
    out << "    bundle: " << *finding.appBundleID << '\n';
  }
  // The name shares the pid's line, so a name without a pid shows up in the JSON alone.
  if (finding.processPID) {
    out << "    pid: " << *finding.processPID << ' ' << finding.processName.value_or("") << '\n';
  }
}

}  // namespace

DiagnosticScanStore::DiagnosticScanStore(PlatformContext context) : context_(std::move(context)) {}

// Severity becomes text here, which is why the renderers need no localizer and a later change of
// language does not alter a record already taken.
DiagnosticScanStore::Snapshot DiagnosticScanStore::snapshot(
    const DiagnosticReport& report, bool useAI, const std::optional<std::string>& lastError,
    Localizer& localizer) {
  Snapshot made;
  made.scannedAt = report.scannedAt;
  made.useAI = useAI;
  made.summaryLine = report.summaryLine;
  made.aiNarrative = report.aiNarrative;
  made.lastError = lastError;
  made.junkBytes = report.junkBytes;
  made.trashBytes = report.trashBytes;
  made.cleanupIsPartial = report.cleanupIsPartial;
  made.monitorEvidenceIsComplete = report.monitorEvidenceIsComplete;
  for (const DiagnosticFinding& finding : report.findings) {
    // The values are matched to `FindingDTO` by position. Most neighbours are strings, so a swap
    // or a member added in the middle can compile and still put text under the wrong name.
    made.findings.push_back(
        {finding.id, std::string(rawValue(finding.kind)),
         localizer.string(DiagnosticScanEngine::severityKey(finding.severity)), finding.title,
         finding.detail, finding.metric, std::string(rawValue(finding.action)), finding.actionTitle,
         finding.processPID, finding.processName, finding.appPath, finding.appBundleID});
  }
  for (const DiagnosticLargeApp& app : report.largeApps) {
    made.largeApps.push_back({app.name, app.bytes});
  }
  return made;
}

std::string DiagnosticScanStore::renderJSON(const Snapshot& snapshot) {
  // Made an array explicitly: a default-constructed value would be written as null, not as [], for
  // a report without findings.
  nlohmann::json findings = nlohmann::json::array();
  for (const FindingDTO& finding : snapshot.findings) {
    findings.push_back(encoded(finding));
  }
  nlohmann::json apps = nlohmann::json::array();
  for (const AppDTO& app : snapshot.largeApps) {
    // Each inner pair starts with a string, so nlohmann reads the braces as an object and not as a
    // nested array.
    apps.push_back({{"name", app.name}, {"bytes", app.bytes}});
  }
  // nlohmann's objects keep their keys sorted.
  nlohmann::json object = {{"scannedAt", ScanDumpFile::utcInternetDateTime(snapshot.scannedAt)},
                           {"useAI", snapshot.useAI},
                           {"summaryLine", snapshot.summaryLine},
                           {"junkBytes", snapshot.junkBytes},
                           {"trashBytes", snapshot.trashBytes},
                           {"findings", std::move(findings)},
                           {"largeApps", std::move(apps)}};
  // Only presence counts here: an empty narrative or error is kept in the JSON, while the text
  // dump leaves it out.
  setPresent(object, "aiNarrative", snapshot.aiNarrative);
  setPresent(object, "lastError", snapshot.lastError);
  setPresent(object, "cleanupIsPartial", snapshot.cleanupIsPartial);
  setPresent(object, "monitorEvidenceIsComplete", snapshot.monitorEvidenceIsComplete);
  // The library's default handler throws on invalid UTF-8, so a single bad name would abort the
  // save. The `false` keeps non-ASCII characters readable instead of escaping them.
  return object.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string DiagnosticScanStore::renderDump(const Snapshot& snapshot) {
  std::ostringstream out;
  // The two optional flags fall back to false in this dump, so an unknown one looks like a false
  // one. The JSON tells them apart by omitting the key.
  out << "Corvane diagnostic scan dump\n"
      << "scannedAt: " << ScanDumpFile::utcDescription(snapshot.scannedAt) << '\n'
      << "useAI: " << boolText(snapshot.useAI) << '\n'
      << "summary: " << snapshot.summaryLine << '\n'
      << "junkBytes: " << snapshot.junkBytes << '\n'
      << "trashBytes: " << snapshot.trashBytes << '\n'
      << "cleanupIsPartial: " << boolText(snapshot.cleanupIsPartial.value_or(false)) << '\n'
      << "monitorEvidenceIsComplete: "
      << boolText(snapshot.monitorEvidenceIsComplete.value_or(false)) << '\n';
  if (snapshot.lastError && !snapshot.lastError->empty()) {
    out << "lastError: " << *snapshot.lastError << '\n';
  }
  if (snapshot.aiNarrative && !snapshot.aiNarrative->empty()) {
    out << "--- aiNarrative ---\n" << *snapshot.aiNarrative << '\n';
  }
  // This heading is written even without findings, as "--- findings (0) ---"; the section for
  // large apps disappears when it is empty.
  out << "--- findings (" << snapshot.findings.size() << ") ---\n";
  for (std::size_t index = 0; index < snapshot.findings.size(); ++index) {
    writeFinding(out, index + 1, snapshot.findings[index]);
  }
  if (!snapshot.largeApps.empty()) {
    out << "--- largeApps ---\n";
    for (const AppDTO& app : snapshot.largeApps) {
      out << "- " << app.name << ": " << app.bytes << '\n';
    }
  }
  return out.str();
}

void DiagnosticScanStore::save(const DiagnosticReport& report, bool useAI,
                               const std::optional<std::string>& lastError,
                               const std::optional<std::string>& rawAIReply,
                               const std::optional<std::string>& directory,
                               Localizer& localizer) const {
  const Snapshot record = snapshot(report, useAI, lastError, localizer);
  // Both results are dropped on purpose, as `save` has no way to report a failure: the write is
  // tried even if the folder could not be created, and one failed file does not stop the next. The
  // modes give access to the owner alone.
  const auto write = [&](std::string_view name, const std::string& text) {
    if (!directory) {
      ScanDumpFile::write(context_, name, text);
      return;
    }
    (void)FileSystem::createDirectories(*directory, 0700);
    (void)FileSystem::writeAtomically(Path::appendingComponent(*directory, name), text, 0600);
  };
  write(jsonFileName, renderJSON(record));
  write(dumpFileName, renderDump(record));
  if (rawAIReply) {
    write(rawReplyFileName, *rawAIReply);
  }
}

}  // namespace corvane
