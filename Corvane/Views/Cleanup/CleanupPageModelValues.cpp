// The cleanup page model's values as QML reads them: the service's state, the preview rows, the
// confirmation sheet's lists and the done summary.
#include <QStringList>
#include <algorithm>

#include <CleanupKit/Junk/JunkScanCategories.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Format/Format.hpp"
#include "Views/Cleanup/CleanupItemRowRules.hpp"
#include "Views/Cleanup/CleanupPageModel.hpp"
#include "Views/Cleanup/CleanupPageRules.hpp"
#include "Views/Scan/ScanJourneyValue.hpp"

namespace corvane {

namespace {

QString text(std::string_view value) {
  return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size()));
}

QString bytesText(std::uint64_t bytes) {
  return QString::fromStdString(Format::bytes(static_cast<double>(bytes)));
}

QStringList textList(const std::vector<std::string>& values) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(values.size()));
  for (const std::string& value : values) {
    list.push_back(QString::fromStdString(value));
  }
  return list;
}

// The paths as the page shows them, relative to the home folder where they lie in it.
QStringList homeRelativeList(const std::vector<std::string>& paths, const std::string& home) {
  QStringList list;
  list.reserve(static_cast<qsizetype>(paths.size()));
  for (const std::string& path : paths) {
    list.push_back(QString::fromStdString(CleanupItemRowRules::homeRelative(path, home)));
  }
  return list;
}

// "cleanup.cat.<raw value>" followed by `suffix`.
QString categoryKey(CleanupCategory category, std::string_view suffix) {
  return QStringLiteral("cleanup.cat.") + text(rawValue(category)) + text(suffix);
}

}  // namespace

QString CleanupPageModel::content() const {
  return text(rawValue(CleanupPageRules::content(service_)));
}

QVariantMap CleanupPageModel::journey() const {
  return ScanJourneyValue::toVariant(service_.scanJourney());
}

QStringList CleanupPageModel::stageIDs() {
  QStringList ids;
  for (const CleanupCategory category : cleanupScanCategories) {
    ids.push_back(text(rawValue(category)));
  }
  return ids;
}

QString CleanupPageModel::journeyStatus() const {
  return text(rawValue(service_.scanJourney().status()));
}

QString CleanupPageModel::scanHint() const {
  return QString::fromStdString(service_.scanHint());
}

double CleanupPageModel::progress() const {
  if (const auto* scanning = service_.phase().as<CleanupPhase::Scanning>()) {
    return scanning->progress;
  }
  if (const auto* cleaning = service_.phase().as<CleanupPhase::Cleaning>()) {
    return cleaning->progress;
  }
  return 0;
}

QString CleanupPageModel::failureMessage() const {
  const auto* failed = service_.phase().as<CleanupPhase::Failed>();
  return failed != nullptr ? QString::fromStdString(failed->message) : QString();
}

QString CleanupPageModel::preparationFailure() const {
  const auto failure = service_.preparationFailure();
  return failure ? text(rawValue(*failure)) : QString();
}

bool CleanupPageModel::isPreviewPhase() const {
  return service_.phase().as<CleanupPhase::Preview>() != nullptr;
}

int CleanupPageModel::foundCount() const {
  std::size_t count = 0;
  for (const CleanupCategoryGroup& group : service_.groups()) {
    count += group.items.size();
  }
  return static_cast<int>(count);
}

bool CleanupPageModel::hasPartialGroup() const {
  return std::ranges::any_of(service_.groups(), &CleanupCategoryGroup::isPartial);
}

QString CleanupPageModel::totalBytesText() const {
  return service_.totalBytes() == 0 ? QStringLiteral("0 B") : bytesText(service_.totalBytes());
}

QString CleanupPageModel::selectedBytesText() const {
  return bytesText(service_.selectedBytes());
}

bool CleanupPageModel::showsActionBar() const {
  return CleanupPageRules::showsActionBar(service_);
}

bool CleanupPageModel::selectedIncludesTrashEmpty() const {
  return CleanupPageRules::selectedIncludesTrashEmpty(service_);
}

int CleanupPageModel::cleanedCount() const {
  const auto& result = service_.lastResult();
  return result ? static_cast<int>(result->cleanedCount) : 0;
}

QString CleanupPageModel::aiNarrative() const {
  return QString::fromStdString(service_.aiNarrative().value_or(""));
}

QString CleanupPageModel::lastAIError() const {
  return QString::fromStdString(service_.lastAIError().value_or(""));
}

QVariantMap CleanupPageModel::headerRow(const CleanupCategoryGroup& group) const {
  std::size_t selectable = 0;
  std::size_t selected = 0;
  for (const CleanableItem& item : group.items) {
    if (item.risk != CleanupRisk::skip) {
      ++selectable;
      selected += item.isSelected ? 1 : 0;
    }
  }
  return {{QStringLiteral("titleKey"), categoryKey(group.category, "")},
          {QStringLiteral("whatKey"), categoryKey(group.category, ".what")},
          {QStringLiteral("count"), static_cast<int>(group.items.size())},
          {QStringLiteral("size"), bytesText(group.totalBytes())},
          {QStringLiteral("checked"), selectable > 0 && selected == selectable},
          {QStringLiteral("checkEnabled"), selectable > 0 && service_.canEditSelection()},
          {QStringLiteral("expanded"), preview_.isExpanded(group.category)},
          {QStringLiteral("caution"), CleanupPreviewState::isCautionCategory(group.category)},
          {QStringLiteral("systemImage"), text(systemImage(group.category))}};
}

QVariantMap CleanupPageModel::itemRow(const CleanableItem& item) const {
  const auto description = CleanupItemRowRules::description(item, Localizer::shared(), context_);
  const auto tag = CleanupItemRowRules::statusTag(item, Localizer::shared(), context_);
  return {{QStringLiteral("itemID"), QString::fromStdString(item.id)},
          {QStringLiteral("path"), QString::fromStdString(item.path)},
          {QStringLiteral("title"), QString::fromStdString(description.title)},
          {QStringLiteral("titleLines"), description.titleLines},
          {QStringLiteral("location"), QString::fromStdString(description.location)},
          {QStringLiteral("refusal"), QString::fromStdString(description.refusal)},
          {QStringLiteral("browserEffect"), QString::fromStdString(description.browserEffect)},
          {QStringLiteral("whatItIs"), QString::fromStdString(description.whatItIs)},
          {QStringLiteral("tagKey"), QString::fromStdString(tag.textKey)},
          {QStringLiteral("tagColour"), QString::fromStdString(tag.colour)},
          {QStringLiteral("tagTip"), QString::fromStdString(tag.tip)},
          {QStringLiteral("size"), QString::fromStdString(item.formattedSize())},
          {QStringLiteral("selected"), item.isSelected},
          {QStringLiteral("selectable"), item.risk != CleanupRisk::skip},
          {QStringLiteral("checkEnabled"),
           item.risk != CleanupRisk::skip && service_.canEditSelection()},
          {QStringLiteral("paths"),
           homeRelativeList(service_.previewPaths(item), context_.homeDirectory)},
          {QStringLiteral("pathsExpanded"), preview_.isItemExpanded(item.id)}};
}

QVariantList CleanupPageModel::rows() const {
  const std::vector<CleanupCategoryGroup>& groups = service_.groups();
  QVariantList list;
  for (const CleanupPreviewState::Row& row : preview_.rows(groups)) {
    const CleanupCategoryGroup& group = groups.at(row.groupIndex);
    QVariantMap map;
    switch (row.kind) {
      case CleanupPreviewState::Row::Kind::header:
        map = headerRow(group);
        map.insert(QStringLiteral("kind"), QStringLiteral("header"));
        break;
      case CleanupPreviewState::Row::Kind::caution:
        map.insert(QStringLiteral("kind"), QStringLiteral("caution"));
        map.insert(QStringLiteral("textKey"), categoryKey(row.category, ".if"));
        map.insert(QStringLiteral("groupEmpty"), group.items.empty());
        break;
      case CleanupPreviewState::Row::Kind::item:
        map = itemRow(group.items.at(row.itemIndex));
        map.insert(QStringLiteral("kind"), QStringLiteral("item"));
        map.insert(QStringLiteral("last"), row.last);
        map.insert(QStringLiteral("separator"), row.separator);
        break;
      case CleanupPreviewState::Row::Kind::more:
        map.insert(QStringLiteral("kind"), QStringLiteral("more"));
        map.insert(QStringLiteral("remaining"), row.remaining);
        map.insert(QStringLiteral("limit"), row.limit);
        break;
    }
    map.insert(QStringLiteral("id"), QString::fromStdString(row.id(groups)));
    map.insert(QStringLiteral("category"), text(rawValue(row.category)));
    list.push_back(map);
  }
  return list;
}

QVariantMap CleanupPageModel::confirmation() const {
  const CleanupPageRules::Confirmation split = CleanupPageRules::confirmation(service_);
  return {{QStringLiteral("titleKey"), QString::fromStdString(split.titleKey())},
          {QStringLiteral("actionKey"), QString::fromStdString(split.actionKey())},
          {QStringLiteral("canConfirm"), split.canConfirm()},
          {QStringLiteral("hasRevocable"), !split.revocableItems.empty()},
          {QStringLiteral("hasPermanent"), !split.permanentItems.empty()},
          {QStringLiteral("revocablePaths"), textList(split.revocablePaths)},
          {QStringLiteral("permanentPaths"), textList(split.permanentPaths)},
          {QStringLiteral("revocableShownPaths"),
           homeRelativeList(split.revocablePaths, context_.homeDirectory)},
          {QStringLiteral("permanentShownPaths"),
           homeRelativeList(split.permanentPaths, context_.homeDirectory)},
          {QStringLiteral("revocableBytes"), bytesText(split.revocableBytes())},
          {QStringLiteral("permanentBytes"), bytesText(split.permanentBytes())}};
}

QVariantMap CleanupPageModel::doneSummary() const {
  const auto* done = service_.phase().as<CleanupPhase::Done>();
  if (done == nullptr) {
    return {};
  }
  const CleanupPageRules::DoneSummary summary =
      CleanupPageRules::doneSummary(*done, service_.lastResult(), !service_.groups().empty());
  QVariantList summaryArguments{static_cast<int>(summary.succeeded)};
  if (summary.freed > 0) {
    summaryArguments.push_back(bytesText(summary.freed));
  }
  if (summary.moved > 0) {
    summaryArguments.push_back(bytesText(summary.moved));
  }
  QVariantList groups;
  for (const auto& group : summary.failureGroups) {
    QVariantList failures;
    for (const CleanupFailure& failure : group.failures) {
      failures.push_back(
          QVariantMap{{QStringLiteral("name"), QString::fromStdString(failure.name)},
                      {QStringLiteral("path"), QString::fromStdString(failure.path)}});
    }
    const QString kind = text(rawValue(group.kind));
    groups.push_back(
        QVariantMap{{QStringLiteral("titleKey"), QStringLiteral("cleanup.group.") + kind},
                    {QStringLiteral("reasonKey"), QStringLiteral("cleanup.reason.") + kind},
                    {QStringLiteral("failures"), failures}});
  }
  return {{QStringLiteral("titleKey"), QString::fromStdString(summary.titleKey)},
          {QStringLiteral("summaryKey"), QString::fromStdString(summary.summaryKey)},
          {QStringLiteral("summaryArguments"), summaryArguments},
          {QStringLiteral("succeeded"), static_cast<int>(summary.succeeded)},
          {QStringLiteral("failureCount"), static_cast<int>(summary.failureCount)},
          {QStringLiteral("canReview"), summary.canReview},
          {QStringLiteral("failureGroups"), groups},
          {QStringLiteral("errors"), textList(summary.errors)},
          {QStringLiteral("freed"), bytesText(summary.freed)},
          {QStringLiteral("moved"), bytesText(summary.moved)}};
}

}  // namespace corvane
