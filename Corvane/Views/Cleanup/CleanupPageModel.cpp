// The cleanup page's operations over the cleanup service.
#include "Views/Cleanup/CleanupPageModel.hpp"

#include <QBuffer>
#include <QPointer>
#include <array>

#include <sys/stat.h>

#include <PlatformKit/RawRepresentable.hpp>

#include "Format/Format.hpp"
#include "Views/Cleanup/CleanupFilePreview.hpp"
#include "Views/Cleanup/CleanupPageRules.hpp"

namespace corvane {

namespace {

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

QVariantMap filePreviewValues(const CleanupFilePreview& preview) {
  static constexpr std::array statuses = {"shown", "notRegular", "unreadable"};
  static constexpr std::array kinds = {"image", "text", "folder", "other"};
  QString imageSource;
  if (!preview.image.isNull()) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    preview.image.save(&buffer, "PNG");
    imageSource = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
  }
  return {{QStringLiteral("status"),
           QString::fromLatin1(statuses.at(static_cast<std::size_t>(preview.status)))},
          {QStringLiteral("kind"),
           QString::fromLatin1(kinds.at(static_cast<std::size_t>(preview.kind)))},
          {QStringLiteral("name"), preview.name},
          {QStringLiteral("size"),
           QString::fromStdString(Format::bytes(static_cast<double>(preview.size)))},
          {QStringLiteral("text"), preview.text},
          {QStringLiteral("imageSource"), imageSource},
          {QStringLiteral("truncated"), preview.truncated}};
}

}  // namespace

CleanupPageModel::CleanupPageModel(CleanupService& service, PlatformContext context,
                                   QObject* parent)
    : QObject(parent), service_(service), context_(std::move(context)) {
  serviceObserver_ = service_.changed().connect(
      [this](CleanupService::Property property) { serviceChanged(property); });
  shownCategories_ = categoriesOf(service_.groups());
  rowModel_.update(rows());
  // First of the receivers, so the list's rows are current when QML reads the other values.
  connect(this, &CleanupPageModel::changed, this, [this] { rowModel_.update(rows()); });
}

CleanupPageModel::~CleanupPageModel() {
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
        confirmTrash_ = false;
      }
      break;
    case CleanupService::Property::groups: {
      std::vector<CleanupCategory> categories = categoriesOf(service_.groups());
      if (categories != shownCategories_) {
        shownCategories_ = std::move(categories);
        applyPendingFocus();
      }
      break;
    }
    default:
      break;
  }
  Q_EMIT changed();
}

void CleanupPageModel::startScan(bool preservingSelection, bool resuming) {
  QPointer<CleanupPageModel> page(this);
  (void)service_.startScan(true, preservingSelection, resuming, [page] {
    if (page && page->reviewAfterScan_) {
      page->reviewAfterScan_();
    }
  });
}

void CleanupPageModel::runScan(bool preservingSelection) {
  startScan(preservingSelection, false);
}

void CleanupPageModel::runScanIfNeeded() {
  if (service_.phase().isBusy() || service_.isAIEnriching() || service_.hasFreshPreview()) {
    return;
  }
  runScan(false);
}

void CleanupPageModel::resumeScan() {
  startScan(false, true);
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
  reconcile_ = CancellationSource();
  service_.reconcilePreviewOnReturn([](bool) {}, reconcile_.get_token());
}

void CleanupPageModel::toggleCategory(const QString& category) {
  if (const auto known = categoryNamed(category)) {
    preview_.toggle(*known);
    Q_EMIT changed();
  }
}

void CleanupPageModel::setCategorySelected(const QString& category, bool selected) {
  const auto known = categoryNamed(category);
  if (!known || !service_.canEditSelection()) {
    return;
  }
  service_.setAllSelected(selected, *known);
  if (selected) {
    preview_.expand(*known);
  }
  Q_EMIT changed();
}

void CleanupPageModel::setItemSelected(const QString& itemID, bool selected) {
  if (service_.canEditSelection()) {
    service_.setSelected(itemID.toStdString(), selected);
  }
}

void CleanupPageModel::toggleItemPaths(const QString& itemID) {
  preview_.toggleItemPaths(itemID.toStdString());
  Q_EMIT changed();
}

void CleanupPageModel::showMore(const QString& category, int limit) {
  if (const auto known = categoryNamed(category)) {
    preview_.showMore(*known, limit, service_.groups());
    Q_EMIT changed();
  }
}

void CleanupPageModel::selectLowRisk() {
  if (!service_.canEditSelection()) {
    return;
  }
  service_.selectLowRiskOnly();
  preview_.expandCategoriesWithSelection(service_.groups());
  Q_EMIT changed();
}

void CleanupPageModel::selectAll() {
  if (!service_.canEditSelection()) {
    return;
  }
  service_.setAllSelected(true);
  preview_.expandCategoriesWithSelection(service_.groups());
  Q_EMIT changed();
}

void CleanupPageModel::clearSelection() {
  if (service_.canEditSelection()) {
    service_.setAllSelected(false);
  }
}

void CleanupPageModel::focusCategory(const QString& category) {
  if (const auto known = categoryNamed(category)) {
    preview_.requestFocus(*known);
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
    Q_EMIT changed();
    Q_EMIT scrollToRow(scrollTarget_);
  }
}

void CleanupPageModel::clearScrollTarget() {
  if (!scrollTarget_.isEmpty()) {
    scrollTarget_.clear();
    Q_EMIT changed();
  }
}

void CleanupPageModel::requestConfirmation() {
  if (service_.selectedCount() > 0 && service_.canEditSelection()) {
    confirmTrash_ = true;
    Q_EMIT changed();
  }
}

void CleanupPageModel::cancelConfirmation() {
  confirmTrash_ = false;
  Q_EMIT changed();
}

void CleanupPageModel::confirmCleanup() {
  confirmTrash_ = false;
  Q_EMIT changed();
  service_.confirmTrash();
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
  quickLookPath_ = path;
  quickLook_ = filePreviewValues(CleanupFilePreview::read(path));
  Q_EMIT changed();
}

void CleanupPageModel::closeQuickLook() {
  quickLookPath_.clear();
  quickLook_.clear();
  Q_EMIT changed();
}

bool CleanupPageModel::pathExists(const QString& path) {
  struct stat status {};
  return !path.isEmpty() && ::lstat(path.toStdString().c_str(), &status) == 0;
}

}  // namespace corvane
