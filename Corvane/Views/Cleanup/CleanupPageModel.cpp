// The cleanup page's operations over the cleanup service.
#include "Views/Cleanup/CleanupPageModel.hpp"

#include <sys/stat.h>

#include <PlatformKit/RawRepresentable.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Cleanup/CleanupFilePreview.hpp"
#include "Views/Cleanup/CleanupPageRules.hpp"

namespace corvane {

namespace {

// Links the cleanup service to QML in both directions. Page calls go to the service or to the
// page's view state; the service reports back by property, and each report ends in a comparison of
// a fresh snapshot with the last one, which decides the signals to emit. View state is not in the
// snapshot, so a change to it rebuilds the rows directly. Categories arrive from QML as raw names,
// and an unknown name makes the call do nothing.
std::optional<CleanupCategory> categoryNamed(const QString& name) {
  return fromRaw<CleanupCategory>(name.toStdString());
}

std::vector<CleanupCategory> categoriesOf(const std::vector<CleanupCategoryGroup>& groups) {
  std::vector<CleanupCategory> categories;
  categories.reserve(groups.size());
  for (const CleanupCategoryGroup& group : groups) {
    categories.push_back(group.category);
  }
  return categories;
}

}  // namespace

CleanupPageModel::CleanupPageModel(CleanupService& service, PlatformContext context,
                                   QObject* parent)
    : QObject(parent), service_(service), context_(std::move(context)) {
  serviceObserver_ = service_.changed().connect(
      [this](CleanupService::Property property) { serviceChanged(property); });
  // Both snapshots are seeded from the service's present state, so the first notification is
  // compared with what the page already shows and not with defaults.
  shownCategories_ = categoriesOf(service_.groups());
  published_ = published();
  rowModel_.update(buildRows());
}

CleanupPageModel::~CleanupPageModel() {
  // A reconcile begun by `sceneBecameActive` may still be pending, and nobody is left to want it.
  reconcile_.request_stop();
}

void CleanupPageModel::serviceChanged(CleanupService::Property property) {
  switch (property) {
    case CleanupService::Property::lastScanCompletedAt:
      preview_.resetDisplayLimits();
      break;
    case CleanupService::Property::preparationFailure:
      if (service_.preparationFailure() == CleanupPreparationFailure::expiredPreview ||
          service_.preparationFailure() == CleanupPreparationFailure::changedTargets) {
        // The sheet lists a selection from a preview that no longer holds, so it must not stay
        // open for confirming.
        setConfirmTrash(false);
      }
      break;
    case CleanupService::Property::lastResult:
      // The summary reads the result; the phase alone may not change.
      publish();
      // `Published::Phase` holds no part of the result, so `publish` cannot notice a new one. When
      // the phase changed as well, the signal goes out twice, and readers must tolerate that.
      Q_EMIT phaseChanged();
      return;
    case CleanupService::Property::aiNarrative:
    case CleanupService::Property::lastAIError:
    case CleanupService::Property::isAIEnriching:
    case CleanupService::Property::scanHint:
    case CleanupService::Property::usedAI:
      Q_EMIT assistantChanged();
      break;
    case CleanupService::Property::groups: {
      std::vector<CleanupCategory> categories = categoriesOf(service_.groups());
      // A waiting focus request is retried only when the list of categories differs, in content or
      // order; new items in a known category cannot satisfy it.
      if (categories != shownCategories_) {
        shownCategories_ = std::move(categories);
        applyPendingFocus();
      }
      break;
    }
    default:
      break;
  }
  // Selecting an item can leave every phase value equal, so the groups flag is what makes the rows
  // rebuild then.
  publish(/*all=*/false, property == CleanupService::Property::groups);
}

CleanupPageModel::Published CleanupPageModel::published() const {
  Published values;
  values.phase = {content(),         failureMessage(),  preparationFailure(), isPreviewPhase(),
                  hasFreshPreview(), hasStalePreview(), canEditSelection(),   showsActionBar()};
  values.progress = progress();
  values.hint = scanHint();
  values.journey = journey();
  // The journey status is here as well as in the journey, because the headline is announced by
  // `previewChanged` and depends on whether a scan runs.
  values.preview = {foundCount(),   hasPartialGroup(), service_.totalBytes(), selectableCount(),
                    lowRiskCount(), journeyStatus(),   cleanedCount()};
  values.selection = {selectedCount(), service_.selectedBytes(), allSelectableSelected(),
                      selectedIncludesTrashEmpty()};
  return values;
}

void CleanupPageModel::publish(bool all, bool groupsChanged) {
  Published now = published();
  // The new snapshot is stored before any signal goes out, so a handler that leads back into
  // `publish` compares with current values and does not announce the same change again.
  const Published before = std::exchange(published_, now);
  // The rows first, so that they are current when QML reads the other values. A progress or
  // hint tick leaves them as they are.
  if (all || groupsChanged || now.phase != before.phase) {
    rowModel_.update(buildRows());
  }
  if (all || now.phase != before.phase) {
    Q_EMIT phaseChanged();
  }
  if (all || now.progress != before.progress) {
    Q_EMIT progressChanged();
  }
  if (all || now.hint != before.hint) {
    Q_EMIT hintChanged();
  }
  if (all || now.journey != before.journey) {
    Q_EMIT journeyChanged();
  }
  if (all || now.preview != before.preview) {
    Q_EMIT previewChanged();
  }
  if (all || now.selection != before.selection) {
    Q_EMIT selectionChanged();
  }
}

void CleanupPageModel::viewStateChanged() {
  rowModel_.update(buildRows());
}

void CleanupPageModel::languageChanged() {
  // Counts and states stay equal when only the language changes, so a comparison would find
  // nothing to announce. The assistant's values are in no snapshot and need their own signal
  // below.
  publish(/*all=*/true);
  Q_EMIT assistantChanged();
  if (!quickLookPath_.isEmpty()) {
    // The panel's texts were built when it opened, so the file is read again to build them anew;
    // it may show newer content.
    showQuickLook(quickLookPath_);
  }
}

void CleanupPageModel::startScan(CleanupService::ScanOptions options, std::optional<bool> useAI) {
  // The review outlives the page: it holds the hooks, not the model.
  (void)service_.startScan(options, [review = reviewAfterScan_, configured = aiConfigured_, useAI] {
    // A given `useAI` wins even when it is false. Only an absent one asks `configured` now, at the
    // end of the scan, and a missing hook counts as false.
    if (review) {
      review(useAI ? *useAI : configured && configured());
    }
  });
}

void CleanupPageModel::runScan(bool preservingSelection) {
  // The assistant's availability is settled here, before the scan, so a change during the scan
  // does not affect its review.
  startScan({.force = true, .preservingSelection = preservingSelection}, aiConfigured());
}

void CleanupPageModel::runScanIfNeeded() {
  if (service_.phase().isBusy() || service_.isAIEnriching() || service_.hasFreshPreview()) {
    return;
  }
  runScan(false);
}

void CleanupPageModel::resumeScan() {
  startScan({.force = true, .resuming = true}, std::nullopt);
}

void CleanupPageModel::cancelScan() {
  service_.cancelScan();
}

void CleanupPageModel::refresh() {
  if (service_.scanJourney().status() == ScanJourney::Status::running ||
      service_.phase().as<CleanupPhase::Cleaning>() != nullptr) {
    return;
  }
  runScan(false);
}

void CleanupPageModel::sceneBecameActive() {
  reconcile_.request_stop();
  // A source that was asked to stop stays stopped, so each return to the foreground needs a new
  // one; the earlier reconcile is cancelled first so that two do not overlap.
  reconcile_ = CancellationSource();
  service_.reconcilePreviewOnReturn([](bool) {}, reconcile_.get_token());
}

void CleanupPageModel::toggleCategory(const QString& category) {
  if (const auto known = categoryNamed(category)) {
    preview_.toggle(*known);
    viewStateChanged();
  }
}

void CleanupPageModel::setCategorySelected(const QString& category, bool selected) {
  const auto known = categoryNamed(category);
  if (!known || !service_.canEditSelection()) {
    return;
  }
  service_.setAllSelected(selected, *known);
  // Selecting opens the category so that the user sees what was chosen; clearing leaves it as it
  // was.
  if (selected) {
    preview_.expand(*known);
  }
  viewStateChanged();
}

void CleanupPageModel::setItemSelected(const QString& itemID, bool selected) {
  if (service_.canEditSelection()) {
    // No row rebuild is needed here: the selection is the service's, and its groups notification
    // brings the rows up to date.
    service_.setSelected(itemID.toStdString(), selected);
  }
}

void CleanupPageModel::toggleItemPaths(const QString& itemID) {
  preview_.toggleItemPaths(itemID.toStdString());
  viewStateChanged();
}

void CleanupPageModel::showMore(const QString& category, int limit) {
  if (const auto known = categoryNamed(category)) {
    preview_.showMore(*known, limit, service_.groups());
    viewStateChanged();
  }
}

void CleanupPageModel::selectLowRisk() {
  if (!service_.canEditSelection()) {
    return;
  }
  service_.selectLowRiskOnly();
  // This must follow the selection, since it opens the categories according to what is selected in
  // the groups.
  preview_.expandCategoriesWithSelection(service_.groups());
  viewStateChanged();
}

void CleanupPageModel::selectAll() {
  if (!service_.canEditSelection()) {
    return;
  }
  service_.setAllSelected(true);
  preview_.expandCategoriesWithSelection(service_.groups());
  viewStateChanged();
}

void CleanupPageModel::clearSelection() {
  if (service_.canEditSelection()) {
    service_.setAllSelected(false);
  }
}

void CleanupPageModel::focusCategory(const QString& category) {
  if (const auto known = categoryNamed(category)) {
    preview_.requestFocus(*known);
    // If the group exists the request is met at once; otherwise it waits in `preview_` until the
    // categories change.
    applyPendingFocus();
  }
}

bool CleanupPageModel::isExpanded(const QString& category) const {
  const auto known = categoryNamed(category);
  return known && preview_.isExpanded(*known);
}

void CleanupPageModel::applyPendingFocus() {
  if (const auto category = preview_.takeFocus(service_.groups())) {
    scrollTarget_ = QStringLiteral("header:") + QString::fromUtf8(rawValue(*category));
    // The rows are rebuilt before the signals, so the opened category is already in the list when
    // the view scrolls to its header.
    viewStateChanged();
    Q_EMIT scrollTargetChanged();
    Q_EMIT scrollToRow(scrollTarget_);
  }
}

void CleanupPageModel::clearScrollTarget() {
  if (!scrollTarget_.isEmpty()) {
    scrollTarget_.clear();
    Q_EMIT scrollTargetChanged();
  }
}

void CleanupPageModel::requestConfirmation() {
  // An empty selection never opens the sheet, nor does one that cannot be edited at the moment.
  if (service_.selectedCount() > 0 && service_.canEditSelection()) {
    setConfirmTrash(true);
  }
}

void CleanupPageModel::cancelConfirmation() {
  setConfirmTrash(false);
}

void CleanupPageModel::confirmCleanup() {
  // The sheet closes before the service starts, so it is gone whatever the preparation then
  // reports.
  setConfirmTrash(false);
  service_.confirmTrash();
}

void CleanupPageModel::setConfirmTrash(bool shown) {
  if (confirmTrash_ != shown) {
    confirmTrash_ = shown;
    Q_EMIT confirmTrashChanged();
  }
}

void CleanupPageModel::reviewFailedItems() {
  service_.reviewFailedItems();
}

void CleanupPageModel::finishSummary() {
  service_.finishSummary();
}

void CleanupPageModel::reveal(const QString& path) {
  service_.revealInFinder(path.toStdString());
}

void CleanupPageModel::showQuickLook(const QString& path) {
  // The path is kept even when the file cannot be read, because the panel then shows that outcome
  // and `languageChanged` needs the path to rebuild it.
  quickLookPath_ = path;
  quickLook_ = CleanupQuickLookValue::of(CleanupFilePreview::read(path));
  Q_EMIT quickLookChanged();
}

void CleanupPageModel::closeQuickLook() {
  quickLookPath_.clear();
  quickLook_ = {};
  Q_EMIT quickLookChanged();
}

bool CleanupPageModel::pathExists(const QString& path) {
  struct stat status {};
  // `lstat` looks at the link itself, so a symbolic link whose target is gone still counts as
  // existing. Any failure, such as a folder that may not be searched, counts as absent.
  return !path.isEmpty() && ::lstat(path.toStdString().c_str(), &status) == 0;
}

}  // namespace corvane
