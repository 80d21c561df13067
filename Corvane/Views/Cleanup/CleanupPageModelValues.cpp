// The cleanup page model's values as QML reads them: the service's state, the preview rows, the
// confirmation sheet's lists and the done summary, with their texts in the interface language.
#include <QStringList>
#include <algorithm>

#include <CleanupKit/Junk/JunkScanCategories.hpp>
#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/CleanupErrorL10n.hpp"
#include "Foundation/Localization/L10n.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Foundation/Localization/ScanProgressL10n.hpp"
#include "Views/Cleanup/CleanupItemRowRules.hpp"
#include "Views/Cleanup/CleanupPageModel.hpp"
#include "Views/Cleanup/CleanupPageRules.hpp"

namespace corvane {

namespace {

// The cast to double is exact up to 2^53 bytes and rounds beyond that, so the result is for
// display and not for arithmetic.
std::string bytesText(std::uint64_t bytes) {
  return Format::bytes(static_cast<double>(bytes));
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
    // One entry comes out for each path, in the same order, so this list lines up index by index
    // with textList() over the same vector; confirmation() builds both from the same paths.
    list.push_back(QString::fromStdString(CleanupItemRowRules::homeRelative(path, home)));
  }
  return list;
}

// The text of "cleanup.cat.<raw value>" followed by `suffix`.
QString categoryText(CleanupCategory category, std::string_view suffix) {
  // The suffix brings its own dot: "" gives the category's title, ".what" its help and ".if" the
  // text of the caution row. A changed raw value therefore also changes which localized strings
  // are looked up.
  const std::string key = "cleanup.cat." + std::string(rawValue(category)) + std::string(suffix);
  return qtText(L10n::string(key));
}

// Tertiary is both the mapping of its own tag tone and the result for a value outside the enum.
// Without a default label, compilers that check switches can warn when a tone is added but not
// mapped.
CVTone::Tone toneOf(CleanupItemRowRules::TagTone tone) {
  switch (tone) {
    case CleanupItemRowRules::TagTone::success:
      return CVTone::Tone::Success;
    case CleanupItemRowRules::TagTone::warning:
      return CVTone::Tone::Warning;
    case CleanupItemRowRules::TagTone::tertiary:
      break;
  }
  return CVTone::Tone::Tertiary;
}

}  // namespace

// Translates the decision of CleanupPageRules::content() into the model's own enum; the precedence
// between states is settled there, not here. A content value added to the rules needs a case here
// too, or it falls through to Idle.
CleanupPageModel::Content CleanupPageModel::content() const {
  switch (CleanupPageRules::content(service_)) {
    case CleanupPageRules::Content::scanning:
      return Content::Scanning;
    case CleanupPageRules::Content::cleaning:
      return Content::Cleaning;
    case CleanupPageRules::Content::done:
      return Content::Done;
    case CleanupPageRules::Content::failed:
      return Content::Failed;
    case CleanupPageRules::Content::rescan:
      return Content::Rescan;
    case CleanupPageRules::Content::preview:
      return Content::Preview;
    case CleanupPageRules::Content::stopped:
      return Content::Stopped;
    case CleanupPageRules::Content::idle:
      break;
  }
  return Content::Idle;
}

CVScanJourney CleanupPageModel::journey() const {
  CVScanJourney journey = CVScanJourney::from(service_.scanJourney());
  // The erase works on the local value and keeps the order of the remaining stages. A stage whose
  // id is not the raw value of a category yields no category and stays in the list.
  std::erase_if(journey.value.stages, [](const ScanJourney::Stage& stage) {
    const std::optional<CleanupCategory> category = fromRaw<CleanupCategory>(stage.id);
    return category && !CleanupPageRules::listsStage(*category, stage);
  });
  return journey;
}

// The stages to list before a scan exists, in the order of cleanupScanCategories. Passing no stage
// makes listsStage() leave out xcode and wallpaper, which journey() can still show later once
// their stage has a count or is partial.
QStringList CleanupPageModel::stageIDs() {
  QStringList ids;
  for (const CleanupCategory category : cleanupScanCategories) {
    if (CleanupPageRules::listsStage(category, std::nullopt)) {
      ids.push_back(qtText(rawValue(category)));
    }
  }
  return ids;
}

// Taken from the service's own journey, not from the filtered value that journey() returns.
CVScanStatus::Status CleanupPageModel::journeyStatus() const {
  return CVScanStatus::of(service_.scanJourney().status());
}

// The hint exactly as the service holds it; scanTitle() and aiBusyText() are the localized forms.
QString CleanupPageModel::scanHint() const {
  return QString::fromStdString(service_.scanHint());
}

QString CleanupPageModel::scanTitle() const {
  const std::string& hint = service_.scanHint();
  return QString::fromStdString(hint.empty() ? L10n::string("common.scanning")
                                             : ScanProgressL10n::localize(hint));
}

// Scanning and Cleaning each carry their own progress in the phase payload, so the value belongs
// to whichever of the two is current. In the other phases it is 0.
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
  // Outside the Failed phase this is a null QString, which QML reads as an empty string.
  return failed != nullptr ? QString::fromStdString(failed->message) : QString();
}

// Folds the optional into one enum, with None for no failure, so that QML and the methods below
// can compare values instead of testing for presence first.
CleanupPageModel::PreparationFailure CleanupPageModel::preparationFailure() const {
  const std::optional<CleanupPreparationFailure> failure = service_.preparationFailure();
  if (!failure) {
    return PreparationFailure::None;
  }
  switch (*failure) {
    case CleanupPreparationFailure::expiredPreview:
      return PreparationFailure::ExpiredPreview;
    case CleanupPreparationFailure::changedTargets:
      return PreparationFailure::ChangedTargets;
    case CleanupPreparationFailure::noEligibleItems:
      return PreparationFailure::NoEligibleItems;
  }
  return PreparationFailure::None;
}

QString CleanupPageModel::rescanDetail() const {
  // Every cause except ChangedTargets gets the expired text. That includes None, because the rules
  // choose the rescan content for a stale preview without looking at the failure.
  return qtText(preparationFailure() == PreparationFailure::ChangedTargets
                    ? L10n::string("cleanup.rescan.changed_detail")
                    : L10n::string("cleanup.rescan.expired_detail"));
}

QString CleanupPageModel::actionBarStatus() const {
  // A recorded failure takes precedence over the general rescan hint; staleness is only consulted
  // when there is no failure.
  switch (preparationFailure()) {
    case PreparationFailure::ExpiredPreview:
      return qtText(L10n::string("cleanup.failure.expired"));
    case PreparationFailure::ChangedTargets:
      return qtText(L10n::string("cleanup.failure.changed"));
    case PreparationFailure::NoEligibleItems:
      return qtText(L10n::string("cleanup.failure.blocked"));
    case PreparationFailure::None:
      break;
  }
  return service_.hasStalePreview() ? qtText(L10n::string("cleanup.rescan_required")) : QString();
}

bool CleanupPageModel::actionBarStatusIsFailure() const {
  // A preview that is merely stale still gives actionBarStatus() a text, but does not count as a
  // failure here.
  return preparationFailure() != PreparationFailure::None;
}

QString CleanupPageModel::actionHelp() const {
  return qtText(service_.hasStalePreview() ? L10n::string("cleanup.rescan_required")
                                           : L10n::string("cleanup.review_selected"));
}

// Also true for a stale preview, for which content() reports Rescan; the two are not
// interchangeable.
bool CleanupPageModel::isPreviewPhase() const {
  return service_.phase().as<CleanupPhase::Preview>() != nullptr;
}

int CleanupPageModel::foundCount() const {
  // Counts all listed items, whether selected or not and including those of risk skip: groups of 3
  // and 2 items give 5.
  std::size_t count = 0;
  for (const CleanupCategoryGroup& group : service_.groups()) {
    count += group.items.size();
  }
  return static_cast<int>(count);
}

bool CleanupPageModel::hasPartialGroup() const {
  // One partial group is enough, and without groups the answer is false.
  return std::ranges::any_of(service_.groups(), &CleanupCategoryGroup::isPartial);
}

QString CleanupPageModel::totalBytesText() const {
  // Zero is written out here instead of going through the formatter, so headline() also shows "0
  // B" for an empty result.
  return service_.totalBytes() == 0 ? QStringLiteral("0 B")
                                    : QString::fromStdString(bytesText(service_.totalBytes()));
}

QString CleanupPageModel::headline() const {
  const ScanJourney::Status status = service_.scanJourney().status();
  // While the scan runs, or after it was stopped, the headline gives the number of items found so
  // far; otherwise it gives the total size. The count is passed twice, once as the count
  // formatCounted() works with and once as the argument placed in the text.
  if (status == ScanJourney::Status::running || status == ScanJourney::Status::stopped) {
    return qtText(L10n::formatCounted("cleanup.scan_found", foundCount(), {foundCount()}));
  }
  return qtText(L10n::format("cleanup.preview_total", {totalBytesText().toStdString()}));
}

QString CleanupPageModel::emptyText() const {
  // An empty list after a stopped scan says nothing about what was not reached, so it gets a
  // different text from a scan that found nothing.
  return qtText(service_.scanJourney().status() == ScanJourney::Status::stopped
                    ? L10n::string("scan.stopped_empty")
                    : L10n::string("cleanup.none"));
}

QString CleanupPageModel::selectedBytesText() const {
  return QString::fromStdString(bytesText(service_.selectedBytes()));
}

bool CleanupPageModel::showsActionBar() const {
  return CleanupPageRules::showsActionBar(service_);
}

bool CleanupPageModel::selectedIncludesTrashEmpty() const {
  return CleanupPageRules::selectedIncludesTrashEmpty(service_);
}

int CleanupPageModel::cleanedCount() const {
  const auto& result = service_.lastResult();
  // Zero stands both for no result yet and for a result that cleaned nothing; cleanedText() treats
  // the two alike.
  return result ? static_cast<int>(result->cleanedCount) : 0;
}

QString CleanupPageModel::cleanedText() const {
  // The status test keeps the count of a cleanup from appearing beside a running scan.
  if (cleanedCount() == 0 || service_.scanJourney().status() == ScanJourney::Status::running) {
    return {};
  }
  return qtText(L10n::format("cleanup.cleaned_inline", {cleanedCount()}));
}

QString CleanupPageModel::aiNarrative() const {
  // An absent narrative and an empty one look the same to QML.
  return QString::fromStdString(service_.aiNarrative().value_or(""));
}

QString CleanupPageModel::lastAIError() const {
  return QString::fromStdString(service_.lastAIError().value_or(""));
}

QString CleanupPageModel::aiBusyText() const {
  const std::string& hint = service_.scanHint();
  return qtText(hint.empty() ? L10n::string("cleanup.ai_busy") : ScanProgressL10n::localize(hint));
}

CleanupPreviewRow CleanupPageModel::headerRow(const CleanupCategoryGroup& group) const {
  // Items of risk skip enter neither tally, so selected can never exceed selectable. The three
  // checkbox states below rely on that.
  std::size_t selectable = 0;
  std::size_t selected = 0;
  for (const CleanableItem& item : group.items) {
    if (item.risk != CleanupRisk::skip) {
      ++selectable;
      selected += item.isSelected ? 1 : 0;
    }
  }
  CleanupPreviewRow row;
  row.kind = CleanupPreviewRow::Kind::Header;
  row.title = categoryText(group.category, "");
  row.help = categoryText(group.category, ".what");
  // The count shown covers the whole group, including the skip items that the checkbox ignores.
  row.count = static_cast<int>(group.items.size());
  row.sizeText = QString::fromStdString(bytesText(group.totalBytes()));
  // With three items of which one is skip, selectable is 2: one selected item gives partial, two
  // give checked, although the third is not selected. A group of skip items only has selectable 0
  // and is neither checked, partial nor enabled.
  row.checked = selectable > 0 && selected == selectable;
  row.partial = selected > 0 && selected < selectable;
  row.checkEnabled = selectable > 0 && service_.canEditSelection();
  row.expanded = preview_.isExpanded(group.category);
  row.caution = CleanupPreviewState::isCautionCategory(group.category);
  row.systemImage = qtText(systemImage(group.category));
  return row;
}

CleanupPreviewRow CleanupPageModel::itemRow(const CleanableItem& item) const {
  const auto description = CleanupItemRowRules::description(item, Localizer::shared(), context_);
  const auto tag = CleanupItemRowRules::statusTag(item, Localizer::shared(), context_);
  CleanupPreviewRow row;
  row.kind = CleanupPreviewRow::Kind::Item;
  row.itemID = QString::fromStdString(item.id);
  row.path = QString::fromStdString(item.path);
  row.title = QString::fromStdString(description.title);
  row.titleLines = description.titleLines;
  row.location = QString::fromStdString(description.location);
  row.refusal = QString::fromStdString(description.refusal);
  row.browserEffect = QString::fromStdString(description.browserEffect);
  row.whatItIs = QString::fromStdString(description.whatItIs);
  row.sizeNote = QString::fromStdString(description.sizeNote);
  // The label arrives as a key and is looked up here, while the tip is used as it comes.
  row.tag = {QString::fromStdString(L10n::string(tag.textKey)), toneOf(tag.tone),
             QString::fromStdString(tag.tip)};
  // A size known only as a lower bound is marked with "≥ " so that it does not read as exact.
  row.sizeText =
      QString::fromStdString((item.sizeIsLowerBound ? "≥ " : "") + bytesText(item.bytes));
  row.selectable = item.risk != CleanupRisk::skip;
  // A skip item is shown unchecked even if its isSelected flag is set, in line with the tallies in
  // headerRow() and with confirmation(), which leaves such items out.
  row.checked = row.selectable && item.isSelected;
  row.checkEnabled = row.selectable && service_.canEditSelection();
  // These paths are shortened for display; row.path above keeps the item's path unshortened.
  row.paths = homeRelativeList(service_.previewPaths(item), context_.homeDirectory);
  row.pathsExpanded = preview_.isItemExpanded(item.id);
  return row;
}

// Turns the row shapes from preview_ into full rows. A shape holds only indexes into the groups,
// so the same vector must serve for making the shapes, resolving them and building their ids. With
// at(), an index that does not fit throws instead of reading out of bounds.
std::vector<CleanupPreviewRow> CleanupPageModel::buildRows() const {
  const std::vector<CleanupCategoryGroup>& groups = service_.groups();
  std::vector<CleanupPreviewRow> rows;
  for (const CleanupPreviewState::Row& shape : preview_.rows(groups)) {
    const CleanupCategoryGroup& group = groups.at(shape.groupIndex);
    CleanupPreviewRow row;
    switch (shape.kind) {
      case CleanupPreviewState::Row::Kind::header:
        row = headerRow(group);
        break;
      case CleanupPreviewState::Row::Kind::caution:
        row.kind = CleanupPreviewRow::Kind::Caution;
        row.title = categoryText(shape.category, ".if");
        // With no items to follow, the caution is the last row of its group and has to close the
        // card itself.
        row.endsCard = group.items.empty();
        break;
      case CleanupPreviewState::Row::Kind::item:
        row = itemRow(group.items.at(shape.itemIndex));
        // itemRow() knows only the item; its place among its neighbours comes from the shape and
        // has to be added afterwards.
        row.last = shape.last;
        row.separator = shape.separator;
        break;
      case CleanupPreviewState::Row::Kind::more:
        row.kind = CleanupPreviewRow::Kind::More;
        row.title = qtText(L10n::format("cleanup.show_more_items", {shape.remaining}));
        // Here the count is the shape's remaining number, not the size of the group as in a header
        // row.
        row.count = shape.remaining;
        row.limit = shape.limit;
        break;
    }
    // Set after the switch because the header and item cases assign a whole new row, which would
    // wipe an id or category set earlier.
    row.id = QString::fromStdString(shape.id(groups));
    row.category = qtText(rawValue(shape.category));
    rows.push_back(std::move(row));
  }
  return rows;
}

CleanupConfirmationValue CleanupPageModel::confirmation() const {
  // The selection is split once, so titles, path lists, counts and sizes all describe the same
  // state.
  const CleanupPageRules::Confirmation split = CleanupPageRules::confirmation(service_);
  CleanupConfirmationValue value;
  value.titleKey = QString::fromStdString(split.titleKey());
  value.actionKey = QString::fromStdString(split.actionKey());
  value.title = qtText(L10n::string(split.titleKey()));
  value.actionTitle = qtText(L10n::string(split.actionKey()));
  value.canConfirm = split.canConfirm();
  value.hasRevocable = !split.revocableItems.empty();
  value.hasPermanent = !split.permanentItems.empty();
  // The unshortened lists and the shown lists below come from the same vectors, so entry i of one
  // is the same path as entry i of the other.
  value.revocablePaths = textList(split.revocablePaths);
  value.permanentPaths = textList(split.permanentPaths);
  value.revocableShownPaths = homeRelativeList(split.revocablePaths, context_.homeDirectory);
  value.permanentShownPaths = homeRelativeList(split.permanentPaths, context_.homeDirectory);
  // These count paths, not items: one selected item with three preview paths counts as 3, while
  // the byte sums add up the size of each item once.
  const auto revocableCount = static_cast<std::int64_t>(split.revocablePaths.size());
  const auto permanentCount = static_cast<std::int64_t>(split.permanentPaths.size());
  // Both subtitles are built even for an empty section, with count 0; hasRevocable and
  // hasPermanent tell whether a section has content.
  value.revocableSubtitle =
      qtText(L10n::formatCounted("cleanup.confirm.section_trash_sub", revocableCount,
                                 {revocableCount, bytesText(split.revocableBytes())}));
  value.permanentSubtitle =
      qtText(L10n::formatCounted("cleanup.confirm.section_empty_sub", permanentCount,
                                 {permanentCount, bytesText(split.permanentBytes())}));
  return value;
}

CleanupDoneSummaryValue CleanupPageModel::doneSummary() const {
  const auto* done = service_.phase().as<CleanupPhase::Done>();
  // Outside the Done phase a default value is returned, and shown is set only past this point.
  if (done == nullptr) {
    return {};
  }
  const CleanupPageRules::DoneSummary summary =
      CleanupPageRules::doneSummary(*done, service_.lastResult(), !service_.groups().empty());
  CleanupDoneSummaryValue value;
  value.shown = true;
  value.titleKey = QString::fromStdString(summary.titleKey);
  value.summaryKey = QString::fromStdString(summary.summaryKey);
  value.title = qtText(L10n::string(summary.titleKey));
  // This key is looked up as plain text without arguments. An empty key, the case of failures
  // without any success, takes neither branch and leaves the summary line empty.
  if (summary.summaryKey == "cleanup.none") {
    value.summaryLine = qtText(L10n::string(summary.summaryKey));
  } else if (!summary.summaryKey.empty()) {
    const auto count = static_cast<std::int64_t>(summary.succeeded);
    const std::string freed = bytesText(summary.freed);
    const std::string moved = bytesText(summary.moved);
    std::string line;
    // The arguments must match the placeholders of the key that completionSummaryKey() chose, so
    // these tests on freed and moved repeat its tests. With freed 0 and moved above 0, the key is
    // "cleanup.done.compact_moved" and the arguments are the count and the moved text. A change to
    // one side needs the same change on the other.
    if (summary.freed > 0 && summary.moved > 0) {
      line = L10n::formatCounted(summary.summaryKey, count, {count, freed, moved});
    } else if (summary.freed > 0) {
      line = L10n::formatCounted(summary.summaryKey, count, {count, freed});
    } else if (summary.moved > 0) {
      line = L10n::formatCounted(summary.summaryKey, count, {count, moved});
    } else {
      line = L10n::formatCounted(summary.summaryKey, count, {count});
    }
    value.summaryLine = qtText(line);
  }
  if (summary.succeeded > 0) {
    value.storageHelp = qtText(L10n::string("cleanup.done.storage_help"));
  }
  value.succeeded = static_cast<int>(summary.succeeded);
  value.failureCount = static_cast<int>(summary.failureCount);
  value.canReview = summary.canReview;
  // Both texts are built even when failureCount is 0, so the count, not an empty text, tells
  // whether anything was left unprocessed.
  value.unprocessedText = qtText(
      L10n::formatCounted("cleanup.done.unprocessed", value.failureCount, {value.failureCount}));
  value.reviewText = qtText(L10n::formatCounted("cleanup.done.review_unprocessed",
                                                value.failureCount, {value.failureCount}));
  for (const auto& group : summary.failureGroups) {
    CleanupFailureGroupValue groupValue;
    // The raw value of the kind forms both keys, so each failure kind needs a "cleanup.group." and
    // a "cleanup.reason." string.
    const std::string kind(rawValue(group.kind));
    const std::string titleKey = "cleanup.group." + kind;
    const std::string reasonKey = "cleanup.reason." + kind;
    // The number of failures follows the title, so a group of three ends in " · 3".
    groupValue.title = qtText(L10n::string(titleKey)) + QStringLiteral(" · ") +
                       QString::number(group.failures.size());
    groupValue.reason = qtText(L10n::string(reasonKey));
    for (const CleanupFailure& failure : group.failures) {
      groupValue.failures.push_back(
          {QString::fromStdString(failure.name), QString::fromStdString(failure.path)});
    }
    value.failureGroups.push_back(std::move(groupValue));
  }
  QStringList errors;
  for (const std::string& error : summary.errors) {
    errors.push_back(QString::fromStdString(CleanupErrorL10n::localize(error)));
  }
  // One localized error per line; without errors the text is empty.
  value.errorsText = errors.join(u'\n');
  return value;
}

}  // namespace corvane
