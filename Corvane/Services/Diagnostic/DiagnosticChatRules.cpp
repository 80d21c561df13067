/*
 * Translates between findings and actions through two switches and picks the chat's answer text
 * from a report. actionKind chooses the button for a finding, while findingShape chooses area,
 * severity and row action for a proposed action. The two are not inverses: an openSettings action
 * becomes a finding with openVavavo, which would map back to openDiagnostic. chatSummary is a
 * chain of early returns, so the order of its tests decides which message wins.
 */
#include "Services/Diagnostic/DiagnosticChatRules.hpp"

#include <algorithm>

#include <PlatformKit/Text.hpp>
#include <PlatformKit/UUID.hpp>

#include "Services/Diagnostic/Detail/DiagnosticText.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"

namespace corvane::DiagnosticChatRules {
namespace {

using Kind = TovikAction::Kind;

std::optional<Kind> actionKind(const DiagnosticFinding& finding) {
  switch (finding.action) {
    case FindingAction::openMonitor:
      return Kind::openMonitor;
    case FindingAction::openCleanupAndScan:
      return Kind::cleanup;
    case FindingAction::openSoftware:
      // A path or a bundle identifier is enough to name one application, and the button becomes an
      // uninstall; with neither there is no target, so it becomes openSoftware.
      return finding.appPath || finding.appBundleID ? Kind::uninstall : Kind::openSoftware;
    case FindingAction::quitProcess:
      return Kind::quitProcess;
    case FindingAction::openVavavo:
      return Kind::openDiagnostic;
    case FindingAction::none:
      break;
  }
  return std::nullopt;
}

struct FindingShape {
  FindingKind kind;
  FindingSeverity severity;
  FindingAction action;
};

// Severity is fixed by the kind and not read from the action. No kind maps to high, so a proposed
// action cannot become a finding of the top severity. Kinds that break out of the switch have no
// shape, and finding() then returns nothing for them.
std::optional<FindingShape> findingShape(Kind kind) {
  switch (kind) {
    case Kind::cleanup:
      return FindingShape{FindingKind::cleanup, FindingSeverity::warn,
                          FindingAction::openCleanupAndScan};
    case Kind::uninstall:
      return FindingShape{FindingKind::software, FindingSeverity::warn,
                          FindingAction::openSoftware};
    case Kind::openSoftware:
      return FindingShape{FindingKind::software, FindingSeverity::info,
                          FindingAction::openSoftware};
    case Kind::openMonitor:
      return FindingShape{FindingKind::monitor, FindingSeverity::info, FindingAction::openMonitor};
    case Kind::quitProcess:
      return FindingShape{FindingKind::monitor, FindingSeverity::info, FindingAction::quitProcess};
    case Kind::openSettings:
      return FindingShape{FindingKind::ok, FindingSeverity::info, FindingAction::openVavavo};
    case Kind::openDiagnostic:
    case Kind::none:
      break;
  }
  return std::nullopt;
}

std::string_view ctaKey(Kind kind) {
  switch (kind) {
    case Kind::cleanup:
      return textKey("act.open_cleanup");
    case Kind::uninstall:
      return textKey("act.see_detail");
    case Kind::openSoftware:
      return textKey("act.open_software");
    case Kind::openMonitor:
      return textKey("act.open_monitor");
    case Kind::openDiagnostic:
      return textKey("act.open_diagnostic");
    case Kind::quitProcess:
      return textKey("act.quit_process");
    case Kind::openSettings:
      return textKey("act.open_settings");
    case Kind::none:
      break;
  }
  // Kind::none ends up here, so a caller gets a general label and not an empty key.
  return textKey("act.go_look");
}

// Every run of line feeds becomes one space.
std::string foldingLineFeeds(std::string_view text) {
  std::string folded;
  bool inRun = false;
  for (const char character : text) {
    if (character == '\n') {
      // Only the first line feed of a run writes a space. Spaces already beside a line feed stay,
      // so "a \n b" comes out with three spaces between the letters.
      if (!inRun) {
        folded += ' ';
      }
      inRun = true;
      continue;
    }
    inRun = false;
    folded += character;
  }
  return folded;
}

// A missing or blank narrative gives nothing, which lets chatSummary go on to the finding counts.
std::optional<std::string> narrativeSummary(const std::optional<std::string>& narrative) {
  if (!narrative || Text::trimmingWhitespaceAndNewlines(*narrative).empty()) {
    return std::nullopt;
  }
  const std::string text = Text::trimmingWhitespaceAndNewlines(
      foldingLineFeeds(Text::trimmingWhitespaceAndNewlines(*narrative)));
  // The length is measured after folding and trimming. A text of 220 characters passes whole; one
  // of 221 is cut to its first 200 plus the ellipsis, 201 in all.
  if (Text::characterCount(text) <= narrativeSummaryLimit) {
    return text;
  }
  return Text::characterPrefix(text, narrativeCutLength) + "\u2026";
}

}  // namespace

std::optional<TovikAction> tovikAction(const DiagnosticFinding& finding) {
  const std::optional<Kind> kind = actionKind(finding);
  if (!kind) {
    return std::nullopt;
  }
  TovikAction action;
  action.id = finding.id;
  action.kind = *kind;
  action.title = finding.actionTitle.empty() ? finding.title : finding.actionTitle;
  action.detail = finding.detail;
  // A finding has no field for an application name, so the process name fills both appName and
  // processName; a finding without a process leaves both unset.
  action.appName = finding.processName;
  action.bundleID = finding.appBundleID;
  action.appPath = finding.appPath;
  action.processPID = finding.processPID;
  action.processName = finding.processName;
  action.metric = finding.metric;
  return action;
}

std::vector<TovikAction> defaultNavigationActions(std::uint64_t junkBytes, Localizer& localizer) {
  TovikAction monitor;
  monitor.id = UUID().uuidString();
  monitor.kind = Kind::openMonitor;
  monitor.title = localizer.string("act.open_monitor");
  monitor.detail = localizer.string("diag.ok_card_detail");
  TovikAction cleanup;
  cleanup.id = UUID().uuidString();
  cleanup.kind = Kind::cleanup;
  cleanup.title = localizer.string("act.open_cleanup");
  // The byte count only selects the text here; the amount itself is not passed on.
  cleanup.detail = junkBytes > 0 ? localizer.string("diag.junk_preview")
                                 : localizer.string("cleanup.scanning_hint");
  return {std::move(monitor), std::move(cleanup)};
}

std::string chatSummary(const DiagnosticReport& report, Localizer& localizer) {
  // Gaps in the evidence come before everything else, so neither a narrative nor an all clear can
  // hide them.
  if (!report.monitorEvidenceIsComplete) {
    return localizer.string("diag.find.metrics_unknown_detail");
  }
  if (report.cleanupIsPartial) {
    return localizer.string("diag.find.cleanup_partial_detail");
  }
  if (std::optional<std::string> narrative = narrativeSummary(report.aiNarrative)) {
    return std::move(*narrative);
  }
  const std::int64_t high = report.highCount();
  const std::int64_t warn = report.warnCount();
  if (high != 0 || warn != 0) {
    // Only counts above zero add a part: two high and no warn findings give one part without a
    // separator, two high and one warn give two joined parts.
    std::vector<std::string> parts;
    if (high >= 1) {
      parts.push_back(localizer.format("diag.chat_high", {high}));
    }
    if (warn >= 1) {
      parts.push_back(localizer.format("diag.chat_warn", {warn}));
    }
    return localizer.format("diag.chat_issues",
                            {DiagnosticText::joinedForLanguage(parts, localizer)});
  }
  // Reached only when both counts are zero. One finding of kind ok is enough for the all clear;
  // without one the answer is the mild remark, also for an empty list.
  const bool allClear =
      std::any_of(report.findings.begin(), report.findings.end(),
                  [](const DiagnosticFinding& finding) { return finding.kind == FindingKind::ok; });
  return allClear ? localizer.string("diag.chat_ok") : localizer.string("diag.chat_mild");
}

std::string cta(Kind kind, Localizer& localizer) {
  return localizer.string(ctaKey(kind));
}

std::optional<DiagnosticFinding> finding(const TovikAction& action, Localizer& localizer) {
  const std::optional<FindingShape> shape = findingShape(action.kind);
  if (!shape) {
    return std::nullopt;
  }
  DiagnosticFinding made;
  made.id = std::string(DiagnosticScanEngine::assistantFindingPrefix) + action.id;
  made.kind = shape->kind;
  made.severity = shape->severity;
  // DiagnosticNarrative::apply compares this title with those of the rule findings and leaves out
  // a rule finding that has the same one. The button text, actionTitle, comes from the kind alone.
  made.title = action.buttonLabel(localizer);
  made.detail = action.detail.empty() ? localizer.string("diag.ai_action_fallback") : action.detail;
  made.metric = action.metric;
  made.action = shape->action;
  made.actionTitle = cta(action.kind, localizer);
  made.processPID = action.processPID;
  // The application's name stands in when the action names no process.
  made.processName = action.processName ? action.processName : action.appName;
  made.appPath = action.appPath;
  made.appBundleID = action.bundleID;
  return made;
}

}  // namespace corvane::DiagnosticChatRules
