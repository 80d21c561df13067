// The service's state: construction, the shared instance, freshness, and keeping the published
// report current between scans.
#include "Services/Diagnostic/DiagnosticScanService.hpp"

#include <CleanupKit/Apps/AppInventory.hpp>
#include <CleanupKit/Junk/JunkScanFunction.hpp>
#include <CleanupKit/Junk/JunkScanner.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/BackgroundTasks.hpp>
#include <PlatformKit/PlatformContext.hpp>

#include "Services/Diagnostic/DiagnosticScanEngine.hpp"
#include "Services/Diagnostic/DiagnosticScanRun.hpp"

namespace corvane {
namespace {

// The refresh looks at this many findings when it judges the report's language.
constexpr std::size_t languageSampleFindings = 8;

// Some scalar of the UTF-8 text lies in U+4E00...U+9FFF; bytes that are not UTF-8 are skipped.
bool hasCJKIdeograph(std::string_view text) {
  // Moves one byte at a time, so continuation bytes and broken sequences fail the lead test and
  // are passed over. Adding to index instead of subtracting from the size keeps texts under three
  // bytes from wrapping around.
  for (std::size_t index = 0; index + 2 < text.size(); ++index) {
    const auto lead = static_cast<unsigned char>(text[index]);
    const auto second = static_cast<unsigned char>(text[index + 1]);
    const auto third = static_cast<unsigned char>(text[index + 2]);
    // Every scalar of the range takes three bytes.
    if ((lead & 0xF0) != 0xE0 || (second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) {
      continue;
    }
    // Joins 4, 6 and 6 payload bits: E4 B8 AD gives 0x4000 + 0xE00 + 0x2D = 0x4E2D, which is in
    // the range.
    const unsigned scalar = ((lead & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
    if (scalar >= 0x4E00 && scalar <= 0x9FFF) {
      return true;
    }
  }
  return false;
}

bool isASCIILetter(char character) {
  return (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z');
}

bool hasASCIILetterRun(std::string_view text, std::size_t length) {
  std::size_t run = 0;
  for (const char character : text) {
    // Any other character restarts the count, so with a length of 4 "CPU 95%" stops at 3 and fails
    // while "Disk" passes.
    run = isASCIILetter(character) ? run + 1 : 0;
    if (run >= length) {
      return true;
    }
  }
  return false;
}

}  // namespace

// The environment is copied, not moved, because the first report and its language are still read
// from the parameter afterwards.
DiagnosticScanService::DiagnosticScanService(std::shared_ptr<DiagnosticMonitor> monitor,
                                             ScanFunction scan, InventoryFunction inventory,
                                             DiagnosticAssistant assistant,
                                             DiagnosticScanStore store,
                                             DiagnosticEnvironment environment,
                                             MainQueue& mainQueue)
    : monitor_(std::move(monitor)),
      scan_(std::move(scan)),
      inventory_(std::move(inventory)),
      assistant_(std::move(assistant)),
      store_(std::move(store)),
      environment_(environment),
      mainQueue_(mainQueue),
      report_(notScannedReport(environment.localizer)),
      reportLanguage_(environment.localizer.language().current()),
      tasks_(std::make_unique<BackgroundTasks>()) {}

DiagnosticScanService::~DiagnosticScanService() {
  // The threads first, so no run is in their hands any more.
  tasks_.reset();
  // An expired entry has already destroyed its run. A finished run that something still references
  // gets release called a second time here.
  for (const std::weak_ptr<Run>& entry : runs_) {
    if (const std::shared_ptr<Run> run = entry.lock()) {
      run->hold.release();
    }
  }
}

DiagnosticScanService& DiagnosticScanService::shared() {
  static DiagnosticScanService service(
      DiagnosticMonitor::of(MonitorService::shared()),
      junkScanFunction(std::make_shared<JunkScanner>(
          JunkScanner::Environment::defaults(PlatformContext::shared()))),
      [](const std::function<bool()>& isCancelled) {
        // The callback ignores the lists it is given; only the returned one is used.
        return AppInventory::fetchInstalledApps(
            false, false, [](const std::vector<InstalledApp>&) {}, isCancelled,
            PlatformContext::shared());
      },
      DiagnosticAssistant::application(), DiagnosticScanStore(PlatformContext::shared()),
      DiagnosticEnvironment{}, MainQueue::shared());
  return service;
}

DiagnosticReport DiagnosticScanService::notScannedReport(Localizer& localizer) {
  DiagnosticReport report;
  report.summaryLine = localizer.string("diag.not_scanned");
  return report;
}

// Work posted through the handle receives the service as a parameter, so a thread need not capture
// this.
DiagnosticScanService::MainThreadHandle DiagnosticScanService::handle() {
  return MainThreadHandle(mainQueue_, alive_, *this);
}

bool DiagnosticScanService::hasFreshResult() const {
  // A report aged exactly 600 seconds is already stale. One without findings never counts as
  // fresh, so the next call scans again.
  return report_.wasScanned() &&
         environment_.clock.now() - report_.scannedAt < freshResultLifetime &&
         !report_.findings.empty();
}

// Samples the titles and details of the first findings plus the summary line; the narrative is not
// looked at. Under English a single ideograph is a mismatch. Under Chinese, "CPU 95%" alone is
// accepted, as its letter run is only 3.
bool DiagnosticScanService::languageMismatch(const DiagnosticReport& report, AppLanguage language) {
  std::string text;
  const std::size_t count = std::min(report.findings.size(), languageSampleFindings);
  for (std::size_t index = 0; index < count; ++index) {
    text += report.findings[index].title + report.findings[index].detail;
  }
  text += report.summaryLine;
  const bool hasChinese = hasCJKIdeograph(text);
  if (language == AppLanguage::english) {
    return hasChinese;
  }
  return !text.empty() && !hasChinese && hasASCIILetterRun(text, 4);
}

void DiagnosticScanService::refreshCachedReport(const MonitorSnapshot& snapshot,
                                                Clock::WallTime now) {
  const AppLanguage language = environment_.localizer.language().current();
  // Without a scan there is nothing to derive, so only the placeholder summary follows the
  // language, and it is announced only when its text changes.
  if (!report_.wasScanned()) {
    std::string text = environment_.localizer.string("diag.not_scanned");
    if (report_.summaryLine != text) {
      report_.summaryLine = std::move(text);
      changed_.emit(Property::report);
    }
    reportLanguage_ = language;
    return;
  }
  // Compares with the language of the previous build, so reportLanguage_ must not be updated
  // before this line. The second test catches texts that are in the wrong language although the
  // setting did not change.
  const bool preserveAI = reportLanguage_ == language && !languageMismatch(report_, language);
  DiagnosticReport refreshed = DiagnosticScanEngine::refreshReport(report_, snapshot, lastScanApps_,
                                                                   preserveAI, now, environment_);
  // Replaces and announces the report only when one of these four parts differs. Otherwise the old
  // object stays, including its other fields, and bindings are not woken.
  if (refreshed.findings != report_.findings || refreshed.summaryLine != report_.summaryLine ||
      refreshed.aiNarrative != report_.aiNarrative ||
      refreshed.monitorEvidenceFingerprint != report_.monitorEvidenceFingerprint) {
    assign(report_, std::move(refreshed), Property::report);
  }
  // Recorded even when nothing was published, since the report has now been checked against this
  // language.
  reportLanguage_ = language;
}

void DiagnosticScanService::refreshCachedReport() {
  refreshCachedReport(monitor_->snapshot(), environment_.clock.now());
}

}  // namespace corvane
