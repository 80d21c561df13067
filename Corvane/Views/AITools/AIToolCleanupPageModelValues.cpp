// What the AI tool cleanup page shows, built from the service's state and the page's view state.
#include <QVariant>
#include <algorithm>

#include <CleanupKit/AITools/AIResourceTotals.hpp>
#include <CleanupKit/Model/CleanupReusePolicy.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Views/AITools/AIToolCleanupCopy.hpp"
#include "Views/AITools/AIToolCleanupPageModel.hpp"
#include "Views/AITools/AIToolCleanupRowText.hpp"

namespace corvane {
namespace {

using Phase = AIToolCleanupService::Phase;

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

// The cast to double fits the shared byte formatter. Counts above 2^53 may be rounded, which
// touches only the displayed text.
QString bytesText(std::uint64_t bytes) {
  return q(AIToolCleanupCopy::bytes(static_cast<double>(bytes)));
}

std::string sectionTitle(AIDataSection section) {
  const std::string key = AIToolCleanupPageModel::sectionTitleKey(section);
  return L10n::string(key);
}

// The six ages in order.
QList<AIToolCleanupAgeOption> ageOptions() {
  QList<AIToolCleanupAgeOption> options;
  for (const AIConversationAge age : allCases<AIConversationAge>()) {
    const std::string key = AIToolCleanupPageModel::ageTitleKey(age);
    // The age is the unlocalised raw value, the same form groupValue puts in a group's age field,
    // so the current choice can be matched against these options. Only the title goes through
    // L10n.
    options.append({.age = q(std::string(rawValue(age))), .title = q(L10n::string(key))});
  }
  return options;
}

// Sits between the tool name and the reason in a row's status line. It is a string_view, so
// rowValue converts it to std::string before joining it with +.
constexpr std::string_view middleDot = " \u00B7 ";

}  // namespace

// MARK: State

std::string AIToolCleanupPageModel::sectionTitleKey(AIDataSection section) {
  // The key is built from the enum's raw value, so changing a raw value also changes which
  // translation is looked up. The same raw value becomes the section's id in sections().
  return "scan.stage." + std::string(rawValue(section));
}

std::string AIToolCleanupPageModel::ageTitleKey(AIConversationAge age) {
  return "aitools.age." + std::string(rawValue(age));
}

std::string AIToolCleanupPageModel::stateTitleKey(AICandidateState state) {
  return "aitools.state." + std::string(rawValue(state));
}

QStringList AIToolCleanupPageModel::stageIDs() {
  QStringList ids;
  for (const std::string& id : AIToolCleanupService::scanStageIDs()) {
    ids.append(q(id));
  }
  return ids;
}

// Any one of the three is enough. A last result counts even when groups and issues are both empty,
// so the page still has content after a cleanup that left nothing to list.
bool AIToolCleanupPageModel::hasScanContent() const {
  return !service_.groups().empty() || !service_.issues().empty() ||
         service_.lastResult().has_value();
}

// Cleaning is tested first and wins: a stopped journey or a required rescan shows no scan activity
// until the cleaning phase ends.
bool AIToolCleanupPageModel::showsScanActivity() const {
  if (service_.phase() == Phase::cleaning) {
    return false;
  }
  return service_.phase() == Phase::scanning ||
         service_.scanJourney().status() == ScanJourney::Status::stopped ||
         service_.requiresRescan();
}

bool AIToolCleanupPageModel::isCleaning() const {
  return service_.phase() == Phase::cleaning;
}

bool AIToolCleanupPageModel::isPreviewPhase() const {
  return service_.phase() == Phase::preview;
}

// A preview that requires a rescan may still be on the page, but nothing in it can be chosen.
bool AIToolCleanupPageModel::canChoose() const {
  return isPreviewPhase() && !service_.requiresRescan();
}

// The order of the tests decides the card. The start card comes first, so a wholly idle page
// without content gets it even if a rescan is required. Past showsScanActivity(), scanning beats a
// stopped journey, and what remains can only be a required rescan. For example, a preview phase
// with an idle journey and requiresRescan() true ends at RescanCard.
AIToolCleanupPageModel::Card AIToolCleanupPageModel::card() const {
  const bool hasContent = service_.scanJourney().status() != ScanJourney::Status::idle ||
                          service_.phase() != Phase::idle || hasPreview() || hasScanContent();
  if (!hasContent) {
    return StartCard;
  }
  if (!showsScanActivity()) {
    return NoCard;
  }
  if (service_.phase() == Phase::scanning) {
    return RunningCard;
  }
  if (service_.scanJourney().status() == ScanJourney::Status::stopped) {
    return ResumeCard;
  }
  return RescanCard;
}

QString AIToolCleanupPageModel::cardTitle() const {
  switch (card()) {
    case StartCard:
      return q(L10n::string("scan.card.start"));
    case RunningCard: {
      const ScanJourney& journey = service_.scanJourney();
      // A running journey may not have an active stage yet, so the title says it is waiting;
      // otherwise scanHint() supplies the localisation key.
      if (journey.status() == ScanJourney::Status::running && !journey.activeID()) {
        return q(L10n::string("scan.waiting"));
      }
      return q(L10n::string(service_.scanHint()));
    }
    case ResumeCard:
      return q(L10n::string("scan.card.resume"));
    case RescanCard:
      return q(L10n::string("scan.card.rescan"));
    default:
      return {};
  }
}

QString AIToolCleanupPageModel::cardDetail() const {
  switch (card()) {
    case StartCard:
      return q(L10n::string("scan.card.ai_detail"));
    case ResumeCard:
    case RescanCard:
      // The detail appears only when there is earlier content to speak of; otherwise the card has
      // a title alone.
      return hasScanContent() ? q(L10n::string("scan.card.saved")) : QString();
    default:
      return {};
  }
}

// The rescan card shrinks only when results or a preview share the page with it, while the start
// card is never compact.
bool AIToolCleanupPageModel::cardCompact() const {
  switch (card()) {
    case RunningCard:
    case ResumeCard:
      return true;
    case RescanCard:
      return hasScanContent() || hasPreview();
    default:
      return false;
  }
}

// MARK: Result header and result

bool AIToolCleanupPageModel::showsResultHeader() const {
  // During a scan a preview alone does not bring up the header, but groups, issues or a last
  // result still do.
  return hasScanContent() || (hasPreview() && service_.phase() != Phase::scanning);
}

QString AIToolCleanupPageModel::summaryTitle() const {
  if (!hasPreview()) {
    return q(L10n::string("scan.card.results"));
  }
  // The count is passed twice: once to pick the plural form and once as the number printed. It
  // covers all candidates, while the size beside it is the eligible bytes only.
  const auto count = static_cast<std::int64_t>(service_.candidates().size());
  return q(L10n::formatCounted(
      textKey("aitools.summary"), count,
      {count, AIToolCleanupCopy::bytes(static_cast<double>(service_.eligibleBytes()))}));
}

QStringList AIToolCleanupPageModel::inUseOwners() const {
  // The set removes duplicates and sorts the names, so two in-use candidates of one tool give a
  // single entry. The loop reads group.all, not the group.visible list that rows are built from,
  // so an owner is named even if its item has no row.
  std::set<std::string> names;
  for (const AIToolCleanupGroup& group : service_.groups()) {
    for (const AICleanupCandidate& candidate : group.all) {
      if (candidate.state == AICandidateState::inUse) {
        names.insert(std::string(name(candidate.tool)));
      }
    }
  }
  QStringList result;
  for (const std::string& each : names) {
    result.append(q(each));
  }
  return result;
}

QString AIToolCleanupPageModel::inUseLine() const {
  const QStringList owners = inUseOwners();
  if (owners.isEmpty()) {
    return {};
  }
  return q(
      L10n::format(textKey("aitools.in_use"), {owners.join(QStringLiteral(", ")).toStdString()}));
}

QString AIToolCleanupPageModel::resultTitle() const {
  // This check has to stay ahead of the dereference of lastResult() below, which is an optional.
  // resultHasErrors() and failures() guard it the same way.
  if (!hasResult()) {
    return {};
  }
  return q(L10n::format(
      textKey("aitools.result"),
      {AIToolCleanupCopy::bytes(static_cast<double>(service_.lastResult()->movedToTrashBytes))}));
}

bool AIToolCleanupPageModel::resultHasErrors() const {
  return hasResult() && !service_.lastResult()->errors.empty();
}

QString AIToolCleanupPageModel::failuresTitle() const {
  if (!resultHasErrors()) {
    return {};
  }
  // Counts every error, while failures() lists at most 20: with 25 errors the title says 25 and
  // the list holds the first 20.
  const auto count = static_cast<std::int64_t>(service_.lastResult()->errors.size());
  return q(L10n::formatCounted(textKey("aitools.failures"), count, {count}));
}

QStringList AIToolCleanupPageModel::failures() const {
  QStringList result;
  if (!hasResult()) {
    return result;
  }
  for (const std::string& error : service_.lastResult()->errors) {
    if (result.size() == 20) {
      break;
    }
    result.append(q(AIToolCleanupCopy::reason(error)));
  }
  return result;
}

// MARK: Selection

bool AIToolCleanupPageModel::canSelectLowRisk() const {
  return canChoose() && service_.lowRiskCount() > 0;
}

bool AIToolCleanupPageModel::canSelectAll() const {
  // One group with a selectable candidate is enough; groups that offer none do not count.
  return canChoose() && std::ranges::any_of(service_.groups(), [](const AIToolCleanupGroup& group) {
           return !group.selectable().empty();
         });
}

bool AIToolCleanupPageModel::showsFooter() const {
  // Cleaning keeps the footer up even if the selected count drops to zero during the run.
  return service_.selectedCount() > 0 || isCleaning();
}

QString AIToolCleanupPageModel::selectedBytesText() const {
  return bytesText(service_.selectedBytes());
}

QVariant AIToolCleanupPageModel::progress() const {
  // An invalid QVariant reaches QML as undefined, which keeps "no cleaning under way" distinct
  // from a progress of zero.
  return isCleaning() ? QVariant(service_.progress()) : QVariant();
}

QString AIToolCleanupPageModel::confirmBody() const {
  if (!confirmation_) {
    return {};
  }
  // The count comes from the confirmation's items but the size from its resources. These are
  // separate lists, so the number announced here need not equal the number of lines
  // confirmResources() returns.
  const auto count = static_cast<std::int64_t>(confirmation_->items.size());
  return q(L10n::formatCounted(textKey("aitools.confirm_body"), count,
                               {count, AIToolCleanupCopy::bytes(static_cast<double>(
                                           AIResourceTotals::bytes(confirmation_->resources)))}));
}

QList<AIToolCleanupConfirmResource> AIToolCleanupPageModel::confirmResources() const {
  QList<AIToolCleanupConfirmResource> result;
  if (!confirmation_) {
    return result;
  }
  for (const AIResource& resource : confirmation_->resources) {
    // The path stays as the resource holds it; only the shown text is passed through relative()
    // with the home directory.
    result.append({.path = q(resource.path),
                   .shown = q(AIToolCleanupCopy::relative(resource.path, service_.home())),
                   .bytes = bytesText(resource.bytes)});
  }
  return result;
}

// MARK: Sections

QList<AIToolCleanupIssue> AIToolCleanupPageModel::issueLines(
    std::optional<AIDataSection> section) const {
  QList<AIToolCleanupIssue> lines;
  for (const std::string& code : service_.issues()) {
    // This compares optionals, so an empty section matches only codes that issueSection() assigns
    // to no section. pageIssues() relies on that, and each issue therefore lands either on the
    // page or in one section, not in both.
    if (AIToolCleanupRowText::issueSection(code) == section) {
      lines.append({.text = q(AIToolCleanupCopy::reason(code)), .code = q(code)});
    }
  }
  return lines;
}

QList<AIToolCleanupIssue> AIToolCleanupPageModel::pageIssues() const {
  return issueLines(std::nullopt);
}

bool AIToolCleanupPageModel::showsNoResults() const {
  // Issues are not consulted, so this can be true while issue lines are present, and also before
  // the first scan.
  return service_.groups().empty() && service_.phase() != Phase::scanning &&
         service_.scanJourney().status() != ScanJourney::Status::stopped;
}

QList<AIToolCleanupSectionValue> AIToolCleanupPageModel::sections() const {
  QList<AIToolCleanupSectionValue> result;
  // The enum's order sets the order of sections, while groups keep the service's order within
  // their section.
  for (const AIDataSection section : allCases<AIDataSection>()) {
    QList<AIToolCleanupGroupValue> groups;
    for (const AIToolCleanupGroup& group : service_.groups()) {
      if (group.section == section) {
        groups.append(groupValue(group));
      }
    }
    QList<AIToolCleanupIssue> issues = issueLines(section);
    // A section with issues but no groups is still listed, so its problems stay visible; only one
    // with neither is skipped.
    if (groups.isEmpty() && issues.isEmpty()) {
      continue;
    }
    if (!groups.isEmpty()) {
      // The last group is known only once all matching ones are collected, so the flag is set here
      // and not in groupValue().
      groups.last().isLast = true;
    }
    result.append({.id = q(std::string(rawValue(section))),
                   .title = q(sectionTitle(section)),
                   .issues = std::move(issues),
                   .groups = std::move(groups)});
  }
  return result;
}

AIToolCleanupGroupValue AIToolCleanupPageModel::groupValue(const AIToolCleanupGroup& group) const {
  const std::vector<AICleanupCandidate> selectable = group.selectable();
  const std::string title = AIToolCleanupCopy::groupTitle(group);
  const std::string section = sectionTitle(group.section);
  const bool open = expanded_.contains(group.id);
  // Only a group with an owner has an age; for the others the optional stays empty and the age
  // text is blank.
  const std::optional<AIConversationAge> age =
      group.owner ? std::optional(service_.age(*group.owner)) : std::nullopt;
  const bool conversation = group.kind == AIDataKind::conversation;
  const bool agePicker = conversation && group.owner.has_value();
  // all_of is true for an empty range, so without the first test a group with nothing to select
  // would appear checked. With three selectable candidates and two selected the result is false.
  const bool checked =
      !selectable.empty() && std::ranges::all_of(selectable, [this](const AICleanupCandidate& c) {
        return service_.selectedIDs().contains(c.id);
      });

  // Designated initialisers must follow the declaration order of the struct, so a new field has to
  // go in the same place in both. Fields left out here, such as isLast and rows, keep their
  // defaults until set later.
  AIToolCleanupGroupValue value{
      .id = q(group.id),
      .title = q(title),
      .summary = q(AIToolCleanupRowText::groupSummary(group, age)),
      .displayOnly = selectable.empty(),
      .symbol = group.kind == AIDataKind::tool ? QStringLiteral("terminal")
                : conversation                 ? QStringLiteral("bubble.left.and.bubble.right")
                                               : QStringLiteral("info.circle"),
      .markerLabel = q(L10n::string(conversation ? textKey("aitools.conversation_managed")
                                                 : textKey("aitools.review_only"))),
      .checked = checked,
      .checkboxTitle = q(L10n::format(textKey("aitools.select_group_section"), {section, title})),
      .detailsLabel = q(L10n::format(textKey("aitools.details_for_section"), {section, title})),
      .expanded = open,
      .hasAgePicker = agePicker,
      .age = age ? q(std::string(rawValue(*age))) : QString(),
      .ages = agePicker ? ageOptions() : QList<AIToolCleanupAgeOption>(),
      .ageLabel = group.owner ? q(L10n::format(textKey("aitools.age_for"),
                                               {std::string(name(*group.owner))}))
                              : QString(),
      .showsEligible = !agePicker && group.kind != AIDataKind::tool && !selectable.empty(),
      .eligibleText = bytesText(group.eligibleBytes),
      .eligibleZero = group.eligibleBytes == 0,
      .eligibleLabel =
          q(L10n::format(textKey("aitools.eligible"),
                         {AIToolCleanupCopy::bytes(static_cast<double>(group.eligibleBytes))})),
  };
  // A closed group returns before any row is built, so its rows, show-more values and empty text
  // stay at their defaults.
  if (!open) {
    return value;
  }
  const auto found = limits_.find(group.id);
  // A group without an entry in limits_ starts at rowsPerPage.
  const int limit = found != limits_.end() ? found->second : rowsPerPage;
  const int shown = std::min(limit, static_cast<int>(group.visible.size()));
  for (int index = 0; index < shown; ++index) {
    AIToolCleanupRow row = rowValue(group.visible[static_cast<std::size_t>(index)]);
    // The comparison is with the last visible candidate, not the last one shown. When the limit
    // cuts the list short, the final row shown keeps its divider because more rows follow. This
    // needs ids to be unique within the group.
    row.divider = group.visible[static_cast<std::size_t>(index)].id != group.visible.back().id;
    value.rows.append(std::move(row));
  }
  // With a limit of 50, 120 visible candidates give 50 rows and 70 more; 30 candidates give 30
  // rows and -20, which the next line clamps to 0.
  const int more = static_cast<int>(group.visible.size()) - limit;
  value.moreCount = std::max(more, 0);
  value.moreText = more > 0 ? q(L10n::format(textKey("aitools.show_more"), {more})) : QString();
  if (group.visible.empty()) {
    // An empty list under an age picker set to dontList asks the user to pick an age; every other
    // empty list reports that nothing matches.
    value.emptyText = q(L10n::string(agePicker && age == AIConversationAge::dontList
                                         ? textKey("aitools.pick_age")
                                         : textKey("aitools.no_matching")));
  }
  return value;
}

AIToolCleanupRow AIToolCleanupPageModel::rowValue(const AICleanupCandidate& candidate) const {
  // Cleaned comes from the service's id set, not from the candidate's state, so the state text and
  // tone below still describe the candidate as it was found.
  const bool cleaned = service_.cleanedIDs().contains(candidate.id);
  const std::string stateKey = stateTitleKey(candidate.state);
  const CVTone::Tone tone = candidate.state == AICandidateState::ready   ? CVTone::Tone::Success
                            : candidate.state == AICandidateState::inUse ? CVTone::Tone::Warning
                                                                         : CVTone::Tone::Neutral;
  // Only a command-line tool is uninstalled; every other cleaned item went to the Trash.
  const std::string cleanedText = L10n::string(
      candidate.cliTool ? textKey("software.cleaned_badge") : textKey("aitools.cleaned_badge"));
  // Once cleaned, the cleaned text replaces the candidate's reason after the tool name.
  const std::string status = std::string(name(candidate.tool)) + std::string(middleDot) +
                             (cleaned ? cleanedText : AIToolCleanupCopy::reason(candidate.reason));
  QString modified;
  // A date at or before distantPast counts as unknown, so the modified line stays empty instead of
  // showing a meaningless date.
  if (candidate.lastActivity && *candidate.lastActivity > CleanupReusePolicy::distantPast) {
    modified = q(L10n::format(textKey("aitools.modified"),
                              {Formatter::shared().abbreviatedDate(*candidate.lastActivity)}));
  }
  const std::optional<std::uint64_t> full = AIToolCleanupRowText::fullModelBytes(candidate);
  const bool hasTool = candidate.cliTool.has_value();
  const bool toolDone = toolCleaned(candidate);
  // canSelect is the candidate's own answer and ignores the page's phase, which canChoose()
  // covers. The cleaned text is filled in even for uncleaned rows, so readers must check cleaned
  // first. A tool is manageable only if neither cleanedIDs() nor toolCleaned() reports it as done.
  // The divider is left to groupValue(), which knows the row's position.
  return {
      .id = q(candidate.id),
      .title = q(candidate.title),
      .cleaned = cleaned,
      .cleanedText = q(cleanedText),
      .canSelect = candidate.canSelect(),
      .selected = service_.selectedIDs().contains(candidate.id),
      .inUse = candidate.state == AICandidateState::inUse,
      .showsStateTag = !cleaned && candidate.kind != AIDataKind::tool,
      .stateText = q(L10n::string(stateKey)),
      .stateTone = tone,
      .statusLine = q(status),
      .modifiedLine = modified,
      .modelLine = q(AIToolCleanupRowText::modelLine(candidate)),
      .worktreeLine = candidate.kind == AIDataKind::worktree
                          ? q(AIToolCleanupRowText::worktreeDetails(candidate))
                          : QString(),
      .path = q(candidate.contextPath),
      .shownPath = q(AIToolCleanupCopy::relative(candidate.contextPath, service_.home())),
      .sizeText = q(AIToolCleanupRowText::sizeText(candidate)),
      .fullSizeText = full ? q(L10n::format(textKey("aitools.model_full_size"),
                                            {AIToolCleanupCopy::bytes(static_cast<double>(*full))}))
                           : QString(),
      .hasTool = hasTool,
      .manageable = hasTool && !cleaned && !toolDone,
      .revealLabel = q(L10n::format(textKey("aitools.reveal"), {candidate.title})),
  };
}

}  // namespace corvane
