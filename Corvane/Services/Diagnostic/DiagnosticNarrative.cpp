/*
 * Builds the assistant's request text and works its reply into the report. prompt strings fixed
 * instruction blocks together with the disk state, the context text and the application lines.
 * apply then reads the reply in stages: it picks a narrative, passes the actions through the
 * guard, turns them into findings, and merges these with the rule findings. The summary line comes
 * last because it depends on the merged list. The report is changed in place, while the guarded
 * actions are returned to the caller.
 */
#include "Services/Diagnostic/DiagnosticNarrative.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include <MonitorKit/Disks/DiskVolumeChoice.hpp>
#include <PlatformKit/Text.hpp>

#include "Services/AI/TovikActionParser.hpp"
#include "Services/Diagnostic/DiagnosticChatRules.hpp"
#include "Services/Diagnostic/DiagnosticScanEngine.hpp"
#include "Services/Diagnostic/HealthThresholds.hpp"

namespace corvane::DiagnosticNarrative {
namespace {

constexpr std::string_view opening =
    "Analysis and suggestions only — never delete files or claim cleanup/uninstall done.\n"
    "Output tovik-json actions (no long essay).\n"
    "summary = one friendly sentence; max 5 actions; title/detail casual.\n"
    "Even if nothing urgent, give 1–2 clickable actions (open_monitor / cleanup) + a human "
    "summary.\n\n";
constexpr std::string_view englishBlock =
    "【Language · REQUIRED — override any Chinese in this prompt】\n"
    "All user-visible text MUST be natural English only (body, summary, title, detail, button "
    "labels, status lines). Do NOT reply in Chinese. Do NOT mix Chinese characters into the body. "
    "Keep JSON keys (type, summary, actions, title, detail, …) as specified; values in English.";
constexpr std::string_view chineseBlock =
    "【语言 · "
    "强制】所有用户可见文案必须用简体中文（正文、summary、title、detail）。禁止英文整段回复。";
// Ends in mid-line on purpose of the joining in prompt(): the yes or no is appended directly, and
// afterTight starts with the full stop that closes the line.
constexpr std::string_view bounds =
    "\n\n【Diagnostic bounds】\n"
    "- Focus: slowness, memory/CPU stress, truly tight disk, reclaimable junk/Trash.\n"
    "- Large apps alone are not problems — no uninstall for size-only; not priority alerts.\n"
    "- uninstall only if rules already suggest it or disk is tight — copy must say "
    "optional/preview.\n"
    "- If disk not tight: no uninstall for large apps; open_monitor / cleanup / open_diagnostic "
    "only.\n"
    "- Disk tight now: ";
constexpr std::string_view afterTight =
    ".\n- cleanup/uninstall buttons = open preview only.\n"
    "- Only names/bundleIDs from the lists; no invented paths/GB.\n\n【Rule findings】\n";
constexpr std::string_view appsHeading = "\n\n【Apps name|bundle|size (no paths)】\n";

bool systemDiskTight(const MonitorSnapshot& snapshot) {
  std::vector<DiskVolume> volumes = DiskVolumes::physical(snapshot.disks);
  // When the filter for physical volumes leaves nothing, the check uses the whole disk list
  // instead; the list is still empty if the snapshot has no disks.
  if (volumes.empty()) {
    volumes = snapshot.disks;
  }
  return HealthThresholds::isSystemDiskTight(volumes);
}

// An opening brace suggests that JSON is left in the text, so such a candidate is passed over
// however long it is.
bool qualifies(const std::string& candidate) {
  return Text::characterCount(candidate) >= minimumNarrativeLength &&
         candidate.find('{') == std::string::npos;
}

}  // namespace

std::string appLines(const std::vector<InstalledApp>& apps) {
  std::string lines;
  // The first applications are taken in the order given, without sorting, so the caller's order
  // decides which ones reach the prompt.
  const std::size_t count = std::min(apps.size(), appLineLimit);
  for (std::size_t index = 0; index < count; ++index) {
    const InstalledApp& app = apps[index];
    if (index > 0) {
      lines += "\n";
    }
    lines += app.name + "|" + app.bundleIdentifier;
    // A total of zero bytes drops the size field with its separator, leaving "name|bundle".
    if (app.totalBytes() != 0) {
      lines += "|" + app.formattedSize();
    }
  }
  return lines;
}

std::string prompt(const std::string& contextText, const MonitorSnapshot& snapshot,
                   const std::vector<InstalledApp>& apps, AppLanguage language) {
  // Any language other than English gets the Chinese block and the Chinese yes or no.
  const bool english = language == AppLanguage::english;
  const bool tight = systemDiskTight(snapshot);
  std::string text(opening);
  text += english ? englishBlock : chineseBlock;
  text += bounds;
  if (english) {
    text += tight ? "yes" : "no";
  } else {
    text += tight ? "是" : "否";
  }
  text += afterTight;
  text += contextText;
  text += appsHeading;
  text += appLines(apps);
  return text;
}

std::string rawReply(const AIMessage& reply) {
  std::string raw = reply.content;
  if (!reply.actions.empty()) {
    raw += "\n\n/* parsed actions: " + std::to_string(reply.actions.size()) + " */";
  }
  return raw;
}

std::string chooseNarrative(std::string_view displayText, std::string_view payloadSummary,
                            std::string_view content) {
  // The order is the preference. If the display prose is "OK" (two characters, too short) and the
  // summary prose is "All looks fine", the summary wins; if no candidate qualifies, "OK" is
  // returned after all. The result is therefore empty when none qualifies and the display prose is
  // empty.
  const std::array<std::string, 3> candidates = {
      TovikActionParser::userVisibleProse(displayText),
      TovikActionParser::userVisibleProse(payloadSummary),
      TovikActionParser::userVisibleProse(content)};
  const auto found = std::find_if(candidates.begin(), candidates.end(), qualifies);
  return found != candidates.end() ? *found : candidates.front();
}

std::vector<TovikAction> apply(const AIMessage& reply, DiagnosticReport& report,
                               const std::vector<InstalledApp>& apps,
                               const TovikActionGuard::QuitContext& quitContext,
                               Localizer& localizer) {
  const TovikActionParser::Parsed parsed = TovikActionParser::parse(reply.content);
  // Actions already attached to the reply take precedence; those parsed from its content are used
  // only when it carries none.
  std::vector<TovikAction> actions = reply.actions;
  if (actions.empty() && parsed.payload) {
    actions = parsed.payload->actions;
  }

  const std::string narrative = chooseNarrative(
      parsed.displayText, parsed.payload ? parsed.payload->summary : std::string(), reply.content);
  // An empty narrative leaves report.aiNarrative as it was. The tag is put in front only when the
  // text does not already start with it, so it is not doubled.
  if (!narrative.empty()) {
    const std::string tag = localizer.string("diag.ai_tag");
    report.aiNarrative = narrative.starts_with(tag) ? narrative : tag + narrative;
  }
  // Without actions the findings and the summary line stay untouched, but a narrative set above is
  // kept.
  if (actions.empty()) {
    return {};
  }

  std::set<std::string> knownAppPaths;
  for (const InstalledApp& app : apps) {
    knownAppPaths.insert(app.path);
  }
  // From here on only the guarded list is used, so the findings in the report and the actions
  // returned both reflect what the guard let through.
  std::vector<TovikAction> sanitized =
      TovikActionGuard::sanitizeAll(std::move(actions), knownAppPaths, quitContext);

  std::vector<DiagnosticFinding> merged;
  std::set<std::string> titles;
  for (const TovikAction& action : sanitized) {
    if (std::optional<DiagnosticFinding> finding =
            DiagnosticChatRules::finding(action, localizer)) {
      // The title is recorded before the finding is moved from. The set filters rule findings
      // only, so two assistant findings with the same title both stay.
      titles.insert(finding->title);
      merged.push_back(std::move(*finding));
    }
  }
  // Taken before the rule findings are added, while the list holds assistant findings alone. It
  // can be lower than the number of guarded actions, since some kinds make no finding.
  const auto assistantCount = static_cast<std::int64_t>(merged.size());
  for (const DiagnosticFinding& finding : report.findings) {
    if (!titles.contains(finding.title)) {
      merged.push_back(finding);
    }
  }
  // Must come before the summary line, which is built from report.findings and the report's own
  // counts.
  report.findings = std::move(merged);
  const std::string line = DiagnosticScanEngine::statusSummaryLine(
      report.findings, report.highCount(), report.warnCount(), localizer);
  // Whatever is not from the assistant is a rule finding. With two assistant findings and three
  // rule findings, one of them sharing a title, four are merged and 4 - 2 = 2 rules are reported.
  const std::int64_t ruleCount =
      std::max<std::int64_t>(0, static_cast<std::int64_t>(report.findings.size()) - assistantCount);
  report.summaryLine = localizer.format("diag.summary.ai_rules", {line, assistantCount, ruleCount});
  return sanitized;
}

}  // namespace corvane::DiagnosticNarrative
