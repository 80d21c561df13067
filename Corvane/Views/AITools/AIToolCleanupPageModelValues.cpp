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

QString bytesText(std::uint64_t bytes) {
  return q(AIToolCleanupCopy::bytes(static_cast<double>(bytes)));
}

std::string sectionTitle(AIDataSection section) {
  const std::string key = AIToolCleanupPageModel::sectionTitleKey(section);
  return L10n::string(key);
}

// The six ages in order, each {age, title}.
QVariantList ageOptions() {
  QVariantList options;
  for (const AIConversationAge age : allCases<AIConversationAge>()) {
    const std::string key = AIToolCleanupPageModel::ageTitleKey(age);
    options.append(QVariantMap{{QStringLiteral("age"), q(std::string(rawValue(age)))},
                               {QStringLiteral("title"), q(L10n::string(key))}});
  }
  return options;
}

constexpr std::string_view middleDot = " \u00B7 ";

}  // namespace

// MARK: State

std::string AIToolCleanupPageModel::sectionTitleKey(AIDataSection section) {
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

bool AIToolCleanupPageModel::hasScanContent() const {
  return !service_.groups().empty() || !service_.issues().empty() ||
         service_.lastResult().has_value();
}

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

bool AIToolCleanupPageModel::canChoose() const {
  return isPreviewPhase() && !service_.requiresRescan();
}

int AIToolCleanupPageModel::card() const {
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
      return hasScanContent() ? q(L10n::string("scan.card.saved")) : QString();
    default:
      return {};
  }
}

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
  return hasScanContent() || (hasPreview() && service_.phase() != Phase::scanning);
}

QString AIToolCleanupPageModel::summaryTitle() const {
  if (!hasPreview()) {
    return q(L10n::string("scan.card.results"));
  }
  const auto count = static_cast<std::int64_t>(service_.candidates().size());
  return q(L10n::formatCounted(
      textKey("aitools.summary"), count,
      {count, AIToolCleanupCopy::bytes(static_cast<double>(service_.eligibleBytes()))}));
}

QStringList AIToolCleanupPageModel::inUseOwners() const {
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
  return canChoose() && std::ranges::any_of(service_.groups(), [](const AIToolCleanupGroup& group) {
           return !group.selectable().empty();
         });
}

bool AIToolCleanupPageModel::showsFooter() const {
  return service_.selectedCount() > 0 || isCleaning();
}

QString AIToolCleanupPageModel::selectedBytesText() const {
  return bytesText(service_.selectedBytes());
}

QVariant AIToolCleanupPageModel::progress() const {
  return isCleaning() ? QVariant(service_.progress()) : QVariant();
}

QString AIToolCleanupPageModel::confirmBody() const {
  if (!confirmation_) {
    return {};
  }
  const auto count = static_cast<std::int64_t>(confirmation_->items.size());
  return q(L10n::formatCounted(textKey("aitools.confirm_body"), count,
                               {count, AIToolCleanupCopy::bytes(static_cast<double>(
                                           AIResourceTotals::bytes(confirmation_->resources)))}));
}

QVariantList AIToolCleanupPageModel::confirmResources() const {
  QVariantList result;
  if (!confirmation_) {
    return result;
  }
  for (const AIResource& resource : confirmation_->resources) {
    result.append(QVariantMap{
        {QStringLiteral("path"), q(resource.path)},
        {QStringLiteral("shown"), q(AIToolCleanupCopy::relative(resource.path, service_.home()))},
        {QStringLiteral("bytes"), bytesText(resource.bytes)},
    });
  }
  return result;
}

// MARK: Sections

QVariantList AIToolCleanupPageModel::issueLines(std::optional<AIDataSection> section) const {
  QVariantList lines;
  for (const std::string& code : service_.issues()) {
    if (AIToolCleanupRowText::issueSection(code) == section) {
      lines.append(QVariantMap{{QStringLiteral("text"), q(AIToolCleanupCopy::reason(code))},
                               {QStringLiteral("code"), q(code)}});
    }
  }
  return lines;
}

QVariantList AIToolCleanupPageModel::pageIssues() const {
  return issueLines(std::nullopt);
}

bool AIToolCleanupPageModel::showsNoResults() const {
  return service_.groups().empty() && service_.phase() != Phase::scanning &&
         service_.scanJourney().status() != ScanJourney::Status::stopped;
}

QVariantList AIToolCleanupPageModel::sections() const {
  QVariantList result;
  for (const AIDataSection section : allCases<AIDataSection>()) {
    QVariantList groups;
    for (const AIToolCleanupGroup& group : service_.groups()) {
      if (group.section == section) {
        groups.append(groupValue(group));
      }
    }
    const QVariantList issues = issueLines(section);
    if (groups.isEmpty() && issues.isEmpty()) {
      continue;
    }
    QVariantMap last = groups.isEmpty() ? QVariantMap() : groups.last().toMap();
    if (!groups.isEmpty()) {
      last.insert(QStringLiteral("isLast"), true);
      groups.last() = last;
    }
    result.append(QVariantMap{{QStringLiteral("id"), q(std::string(rawValue(section)))},
                              {QStringLiteral("title"), q(sectionTitle(section))},
                              {QStringLiteral("issues"), issues},
                              {QStringLiteral("groups"), groups}});
  }
  return result;
}

QVariantMap AIToolCleanupPageModel::groupValue(const AIToolCleanupGroup& group) const {
  const std::vector<AICleanupCandidate> selectable = group.selectable();
  const std::string title = AIToolCleanupCopy::groupTitle(group);
  const std::string section = sectionTitle(group.section);
  const bool open = expanded_.contains(group.id);
  const std::optional<AIConversationAge> age =
      group.owner ? std::optional(service_.age(*group.owner)) : std::nullopt;
  const bool conversation = group.kind == AIDataKind::conversation;
  const bool agePicker = conversation && group.owner.has_value();
  const bool checked =
      !selectable.empty() && std::ranges::all_of(selectable, [this](const AICleanupCandidate& c) {
        return service_.selectedIDs().contains(c.id);
      });

  QVariantMap value{
      {QStringLiteral("id"), q(group.id)},
      {QStringLiteral("title"), q(title)},
      {QStringLiteral("summary"), q(AIToolCleanupRowText::groupSummary(group, age))},
      {QStringLiteral("displayOnly"), selectable.empty()},
      {QStringLiteral("symbol"), group.kind == AIDataKind::tool ? QStringLiteral("terminal")
                                 : conversation ? QStringLiteral("bubble.left.and.bubble.right")
                                                : QStringLiteral("info.circle")},
      {QStringLiteral("markerLabel"),
       q(L10n::string(conversation ? textKey("aitools.conversation_managed")
                                   : textKey("aitools.review_only")))},
      {QStringLiteral("checked"), checked},
      {QStringLiteral("checkboxTitle"),
       q(L10n::format(textKey("aitools.select_group_section"), {section, title}))},
      {QStringLiteral("detailsLabel"),
       q(L10n::format(textKey("aitools.details_for_section"), {section, title}))},
      {QStringLiteral("expanded"), open},
      {QStringLiteral("hasAgePicker"), agePicker},
      {QStringLiteral("age"), age ? q(std::string(rawValue(*age))) : QString()},
      {QStringLiteral("ages"), agePicker ? ageOptions() : QVariantList()},
      {QStringLiteral("ageLabel"),
       group.owner ? q(L10n::format(textKey("aitools.age_for"), {std::string(name(*group.owner))}))
                   : QString()},
      {QStringLiteral("showsEligible"),
       !agePicker && group.kind != AIDataKind::tool && !selectable.empty()},
      {QStringLiteral("eligibleText"), bytesText(group.eligibleBytes)},
      {QStringLiteral("eligibleZero"), group.eligibleBytes == 0},
      {QStringLiteral("eligibleLabel"),
       q(L10n::format(textKey("aitools.eligible"),
                      {AIToolCleanupCopy::bytes(static_cast<double>(group.eligibleBytes))}))},
      {QStringLiteral("isLast"), false},
  };
  if (!open) {
    return value;
  }
  QVariantList rows;
  const auto found = limits_.find(group.id);
  const int limit = found != limits_.end() ? found->second : rowsPerPage;
  const int shown = std::min(limit, static_cast<int>(group.visible.size()));
  for (int index = 0; index < shown; ++index) {
    QVariantMap row = rowValue(group.visible[static_cast<std::size_t>(index)]);
    row.insert(QStringLiteral("divider"),
               group.visible[static_cast<std::size_t>(index)].id != group.visible.back().id);
    rows.append(row);
  }
  value.insert(QStringLiteral("rows"), rows);
  const int more = static_cast<int>(group.visible.size()) - limit;
  value.insert(QStringLiteral("moreCount"), std::max(more, 0));
  value.insert(QStringLiteral("moreText"),
               more > 0 ? q(L10n::format(textKey("aitools.show_more"), {more})) : QString());
  if (group.visible.empty()) {
    value.insert(QStringLiteral("emptyText"),
                 q(L10n::string(agePicker && age == AIConversationAge::dontList
                                    ? textKey("aitools.pick_age")
                                    : textKey("aitools.no_matching"))));
  }
  return value;
}

QVariantMap AIToolCleanupPageModel::rowValue(const AICleanupCandidate& candidate) const {
  const bool cleaned = service_.cleanedIDs().contains(candidate.id);
  const std::string stateKey = stateTitleKey(candidate.state);
  const QString tone = candidate.state == AICandidateState::ready   ? QStringLiteral("success")
                       : candidate.state == AICandidateState::inUse ? QStringLiteral("warning")
                                                                    : QStringLiteral("secondary");
  // Only a command-line tool is uninstalled; every other cleaned item went to the Trash.
  const std::string cleanedText = L10n::string(
      candidate.cliTool ? textKey("software.cleaned_badge") : textKey("aitools.cleaned_badge"));
  const std::string status = std::string(name(candidate.tool)) + std::string(middleDot) +
                             (cleaned ? cleanedText : AIToolCleanupCopy::reason(candidate.reason));
  QString modified;
  if (candidate.lastActivity && *candidate.lastActivity > CleanupReusePolicy::distantPast) {
    modified = q(L10n::format(textKey("aitools.modified"),
                              {Formatter::shared().abbreviatedDate(*candidate.lastActivity)}));
  }
  const std::optional<std::uint64_t> full = AIToolCleanupRowText::fullModelBytes(candidate);
  const bool hasTool = candidate.cliTool.has_value();
  const bool toolDone = toolCleaned(candidate);
  return QVariantMap{
      {QStringLiteral("id"), q(candidate.id)},
      {QStringLiteral("title"), q(candidate.title)},
      {QStringLiteral("cleaned"), cleaned},
      {QStringLiteral("cleanedText"), q(cleanedText)},
      {QStringLiteral("canSelect"), candidate.canSelect()},
      {QStringLiteral("selected"), service_.selectedIDs().contains(candidate.id)},
      {QStringLiteral("inUse"), candidate.state == AICandidateState::inUse},
      {QStringLiteral("showsStateTag"), !cleaned && candidate.kind != AIDataKind::tool},
      {QStringLiteral("stateText"), q(L10n::string(stateKey))},
      {QStringLiteral("stateTone"), tone},
      {QStringLiteral("statusLine"), q(status)},
      {QStringLiteral("modifiedLine"), modified},
      {QStringLiteral("modelLine"), q(AIToolCleanupRowText::modelLine(candidate))},
      {QStringLiteral("worktreeLine"), candidate.kind == AIDataKind::worktree
                                           ? q(AIToolCleanupRowText::worktreeDetails(candidate))
                                           : QString()},
      {QStringLiteral("path"), q(candidate.contextPath)},
      {QStringLiteral("shownPath"),
       q(AIToolCleanupCopy::relative(candidate.contextPath, service_.home()))},
      {QStringLiteral("sizeText"), q(AIToolCleanupRowText::sizeText(candidate))},
      {QStringLiteral("fullSizeText"),
       full ? q(L10n::format(textKey("aitools.model_full_size"),
                             {AIToolCleanupCopy::bytes(static_cast<double>(*full))}))
            : QString()},
      {QStringLiteral("hasTool"), hasTool},
      {QStringLiteral("manageable"), hasTool && !cleaned && !toolDone},
      {QStringLiteral("revealLabel"),
       q(L10n::format(textKey("aitools.reveal"), {candidate.title}))},
  };
}

}  // namespace corvane
