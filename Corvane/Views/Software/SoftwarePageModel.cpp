// The page's state, lifecycle and deep-link routines.
#include "Views/Software/SoftwarePageModel.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include <CleanupKit/Apps/AppOwnership.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {
namespace {

// The first present value of the request, in its order (path, identifier, name reversed by the
// caller where needed).
std::optional<std::string> firstPresent(
    std::initializer_list<const std::optional<std::string>*> values) {
  for (const std::optional<std::string>* value : values) {
    if (value->has_value()) {
      return **value;
    }
  }
  return std::nullopt;
}

bool isEmpty(const std::array<std::optional<std::string>, 3>& request) {
  return std::ranges::none_of(request, [](const auto& value) { return value.has_value(); });
}

}  // namespace

SoftwarePageModel::SoftwarePageModel(SoftwareService& service, AppNavigator& navigator,
                                     MainQueue& queue, std::string ownBundleID, QObject* parent)
    : QObject(parent),
      service_(service),
      navigator_(navigator),
      queue_(queue),
      ownBundleID_(std::move(ownBundleID)),
      runInventory_([&service] { service.refresh(true); }) {
  serviceObserver_ = service_.changed().connect(
      [this](SoftwareService::Property property) { serviceChanged(property); });
  navigatorObserver_ = navigator_.changed().connect(
      [this](AppNavigator::Property property) { navigatorChanged(property); });
  publish();
}

SoftwarePageModel::~SoftwarePageModel() = default;

// MARK: Lifecycle

void SoftwarePageModel::pageOpened() {
  target_.reset();
  cliTarget_.reset();
  collapsed_.clear();
  unmeasuredCollapsed_ = false;
  showAIReview_ = false;
  unmatchedHint_.clear();
  candidates_.clear();
  showDeepLinkPicker_ = false;
  focusedAppID_.clear();
  scrollTargetAppID_.clear();
  open_ = true;
  seenKind_ = kind();
  seenAppCount_ = service_.apps().size();
  seenPending_ = pendingRequest();
  seenFocus_ = focusRequest();
  appearance();
  publish();
}

void SoftwarePageModel::pageClosed() {
  if (std::exchange(open_, false)) {
    service_.cancelInventoryWork();
  }
}

void SoftwarePageModel::windowShown() {
  if (open_) {
    appearance();
  }
}

void SoftwarePageModel::windowHidden() {
  if (open_) {
    service_.cancelInventoryWork();
  }
}

void SoftwarePageModel::appearance() {
  if (!isEmpty(pendingRequest()) || !isEmpty(focusRequest())) {
    service_.setListKind(SoftwareListKind::apps);
    service_.refresh(!service_.hasFreshInventory(), [this, alive = std::weak_ptr(alive_)] {
      queue_.post([this, alive] {
        if (!alive.expired()) {
          tryPresentPendingUninstall();
          tryFocusPendingSoftware();
        }
      });
    });
    return;
  }
  if (kind() == SoftwareListKind::apps && !service_.apps().empty()) {
    if (service_.hasFreshInventory()) {
      service_.resumeSizeCalculation();
    } else {
      runEnrichedInventory();
    }
  } else if (kind() == SoftwareListKind::cli && !service_.cliTools().empty() &&
             !service_.hasFreshCLIInventory()) {
    service_.refreshCLI(true);
  }
}

bool SoftwarePageModel::focusSearch() const {
  return !showsEntry();
}

void SoftwarePageModel::refresh() {
  if (isScanning()) {
    return;
  }
  if (kind() == SoftwareListKind::cli) {
    if (!service_.hasFreshCLIInventory()) {
      service_.refreshCLI(true);
    }
    return;
  }
  runEnrichedInventory();
}

void SoftwarePageModel::startCurrentScan() {
  if (kind() == SoftwareListKind::cli) {
    service_.refreshCLI(true);
  } else {
    runEnrichedInventory();
  }
}

void SoftwarePageModel::resumeOrRescan() {
  if (kind() == SoftwareListKind::apps && SoftwarePageRules::canResumeSizes(service_)) {
    service_.resumeSizeCalculation();
  } else {
    startCurrentScan();
  }
}

void SoftwarePageModel::stopScan() {
  service_.cancelInventoryWork();
}

void SoftwarePageModel::runEnrichedInventory() {
  if (runInventory_) {
    runInventory_();
  }
}

// MARK: Reactions

void SoftwarePageModel::serviceChanged(SoftwareService::Property property) {
  if (property == SoftwareService::Property::apps ||
      property == SoftwareService::Property::listKind) {
    scheduleReactions();
  }
  publish();
}

void SoftwarePageModel::navigatorChanged(AppNavigator::Property property) {
  using P = AppNavigator::Property;
  if (property == P::pendingUninstallPath || property == P::pendingUninstallBundleID ||
      property == P::pendingUninstallName || property == P::softwareFocusPath ||
      property == P::softwareFocusBundleID || property == P::softwareFocusName) {
    scheduleReactions();
  }
}

void SoftwarePageModel::scheduleReactions() {
  if (!open_ || std::exchange(reactionsScheduled_, true)) {
    return;
  }
  queue_.post([this, alive = std::weak_ptr(alive_)] {
    if (!alive.expired()) {
      reactionsScheduled_ = false;
      react();
    }
  });
}

void SoftwarePageModel::react() {
  if (!open_) {
    return;
  }
  if (const SoftwareListKind now = kind(); now != seenKind_) {
    seenKind_ = now;
    if (now == SoftwareListKind::apps) {
      if (service_.hasFreshInventory()) {
        service_.resumeSizeCalculation();
      }
    } else if (!service_.cliTools().empty() && !service_.hasFreshCLIInventory()) {
      service_.refreshCLI(true);
    }
  }
  if (const std::size_t count = service_.apps().size(); count != seenAppCount_) {
    seenAppCount_ = count;
    tryPresentPendingUninstall();
    tryFocusPendingSoftware();
  }
  if (const Request pending = pendingRequest(); pending != seenPending_) {
    seenPending_ = pending;
    tryPresentPendingUninstall();
  }
  if (const Request focus = focusRequest(); focus != seenFocus_) {
    seenFocus_ = focus;
    tryFocusPendingSoftware();
  }
}

SoftwarePageModel::Request SoftwarePageModel::pendingRequest() const {
  return {navigator_.pendingUninstallPath(), navigator_.pendingUninstallBundleID(),
          navigator_.pendingUninstallName()};
}

SoftwarePageModel::Request SoftwarePageModel::focusRequest() const {
  return {navigator_.softwareFocusPath(), navigator_.softwareFocusBundleID(),
          navigator_.softwareFocusName()};
}

// MARK: Deep links

void SoftwarePageModel::setUnmatchedHint(const Request& request) {
  const std::optional<std::string> named = firstPresent({&request[2], &request[1], &request[0]});
  unmatchedHint_ = QString::fromStdString(
      L10n::format("software.not_found", {named ? *named : L10n::string("software.this_app")}));
}

void SoftwarePageModel::tryPresentPendingUninstall() {
  if (target_ || showDeepLinkPicker_) {
    return;
  }
  const Request request = pendingRequest();
  if (isEmpty(request)) {
    return;
  }
  if (service_.isLoading() && service_.apps().empty()) {
    return;
  }
  const auto& [path, bundleID, name] = request;
  const AppOwnership::DeepLinkResolution resolved =
      AppOwnership::resolveDeepLink(path, bundleID, name, service_.apps());
  switch (resolved.kind()) {
    case AppOwnership::DeepLinkResolution::Kind::exact:
      target_ = resolved.apps().front();
      navigator_.clearPendingUninstall();
      break;
    case AppOwnership::DeepLinkResolution::Kind::ambiguous:
      candidates_ = resolved.apps();
      showDeepLinkPicker_ = true;
      break;
    case AppOwnership::DeepLinkResolution::Kind::none:
      if (service_.isLoading() || service_.apps().empty()) {
        if (service_.apps().empty()) {
          service_.refresh(true);
        }
        return;
      }
      if (name && !name->empty()) {
        service_.setQuery(*name);
      } else if (bundleID && !bundleID->empty()) {
        service_.setQuery(*bundleID);
      }
      navigator_.clearPendingUninstall();
      setUnmatchedHint(request);
      break;
  }
  publish();
}

void SoftwarePageModel::tryFocusPendingSoftware() {
  if (isEmpty(focusRequest())) {
    return;
  }
  if (service_.isLoading() && service_.apps().empty()) {
    return;
  }
  const std::optional<AppNavigator::SoftwareFocus> focus = navigator_.consumeSoftwareFocus();
  if (!focus) {
    return;
  }
  const AppOwnership::DeepLinkResolution resolved =
      AppOwnership::resolveDeepLink(focus->path, focus->bundleID, focus->name, service_.apps());
  if (resolved.kind() == AppOwnership::DeepLinkResolution::Kind::exact) {
    const InstalledApp& app = resolved.apps().front();
    service_.setListKind(SoftwareListKind::apps);
    service_.setQuery("");
    for (const SoftwareTierGroup& group : service_.tierGroups()) {
      if (std::ranges::any_of(group.apps,
                              [&app](const InstalledApp& each) { return each.path == app.path; })) {
        collapsed_.erase(group.tier);
        break;
      }
    }
    focusedAppID_ = QString::fromStdString(app.path);
    scrollTargetAppID_ = focusedAppID_;
  } else {
    service_.setListKind(SoftwareListKind::apps);
    focusedAppID_.clear();
    service_.setQuery(firstPresent({&focus->name, &focus->bundleID, &focus->path}).value_or(""));
    if (resolved.kind() == AppOwnership::DeepLinkResolution::Kind::none) {
      setUnmatchedHint({focus->path, focus->bundleID, focus->name});
    }
  }
  publish();
}

void SoftwarePageModel::pickCandidate(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= candidates_.size()) {
    return;
  }
  target_ = candidates_[static_cast<std::size_t>(index)];
  navigator_.clearPendingUninstall();
  candidates_.clear();
  showDeepLinkPicker_ = false;
  publish();
}

void SoftwarePageModel::cancelPicker() {
  if (const auto& name = navigator_.pendingUninstallName()) {
    service_.setQuery(*name);
  } else if (const auto& bundleID = navigator_.pendingUninstallBundleID()) {
    service_.setQuery(*bundleID);
  }
  navigator_.clearPendingUninstall();
  candidates_.clear();
  showDeepLinkPicker_ = false;
  publish();
}

void SoftwarePageModel::pickerDismissed() {
  if (std::exchange(showDeepLinkPicker_, false)) {
    publish();
  }
}

// MARK: Sheets

void SoftwarePageModel::requestUninstall(const QString& path) {
  openPreview(path);
}

void SoftwarePageModel::openPreview(const QString& path) {
  const std::string wanted = path.toStdString();
  const auto& apps = service_.apps();
  const auto found =
      std::ranges::find_if(apps, [&wanted](const InstalledApp& app) { return app.path == wanted; });
  if (found != apps.end()) {
    target_ = *found;
    publish();
  }
}

void SoftwarePageModel::requestCliUninstall(const QString& toolID) {
  const std::string wanted = toolID.toStdString();
  for (const CliTool& tool : service_.cliTools()) {
    if (tool.id == wanted && !tool.isProtected) {
      cliTarget_ = tool;
      publish();
      return;
    }
  }
}

void SoftwarePageModel::closeAppSheet(const std::optional<CleanupResult>& result) {
  const std::optional<InstalledApp> app = std::exchange(target_, std::nullopt);
  navigator_.clearPendingUninstall();
  if (result && app) {
    service_.markAppCleaned(*app, *result);
  }
  publish();
}

void SoftwarePageModel::setSheetServices(SheetServices services) {
  sheetServices_ = std::move(services);
}

void SoftwarePageModel::syncSheets() {
  const bool appStale =
      appSheet_ && (!target_ || appSheet_->appPath().toStdString() != target_->path);
  if (appStale) {
    appSheet_->deleteLater();
    appSheet_.clear();
  }
  if (target_ && !appSheet_ && sheetServices_) {
    appSheet_ = new UninstallSheetModel(
        *target_, sheetServices_->app, queue_,
        [this](const std::optional<CleanupResult>& result) { closeAppSheet(result); }, this);
  }
  const bool cliStale = cliSheet_ && (!cliTarget_ || cliSheetToolID_ != cliTarget_->id);
  if (cliStale) {
    cliSheet_->deleteLater();
    cliSheet_.clear();
  }
  if (cliTarget_ && !cliSheet_ && sheetServices_) {
    cliSheetToolID_ = cliTarget_->id;
    cliSheet_ = new CliUninstallSheetModel(
        *cliTarget_, sheetServices_->cli, queue_,
        [this](const std::optional<CliUninstallResult>& result) { closeCliSheet(result); }, this);
  }
}

void SoftwarePageModel::closeCliSheet(const std::optional<CliUninstallResult>& result) {
  const std::optional<CliTool> tool = std::exchange(cliTarget_, std::nullopt);
  if (result && tool) {
    service_.markCLIToolCleaned(*tool, *result);
  }
  publish();
}

// MARK: Lists

void SoftwarePageModel::toggleTier(const QString& tier) {
  const std::optional<SoftwareSizeTier> parsed = fromRaw<SoftwareSizeTier>(tier.toStdString());
  if (!parsed) {
    return;
  }
  if (!collapsed_.erase(*parsed)) {
    collapsed_.insert(*parsed);
  }
  publish();
}

void SoftwarePageModel::toggleUnmeasured() {
  unmeasuredCollapsed_ = !unmeasuredCollapsed_;
  publish();
}

void SoftwarePageModel::clearScrollTarget() {
  if (!scrollTargetAppID_.isEmpty()) {
    scrollTargetAppID_.clear();
    Q_EMIT changed();
  }
}

void SoftwarePageModel::setShowAIReview(bool shown) {
  if (showAIReview_ != shown) {
    showAIReview_ = shown;
    Q_EMIT changed();
  }
}

void SoftwarePageModel::reveal(const QString& path) const {
  if (reveal_) {
    reveal_(path.toStdString());
  }
}

QString SoftwarePageModel::revealablePath(const QString& toolID) const {
  for (const CliTool& tool : service_.cliTools()) {
    if (tool.id == toolID.toStdString()) {
      for (const std::string& path : tool.programPaths) {
        if (pathExists(QString::fromStdString(path))) {
          return QString::fromStdString(path);
        }
      }
    }
  }
  return {};
}

bool SoftwarePageModel::pathExists(const QString& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(path.toStdString(), error));
}

void SoftwarePageModel::languageChanged() {
  publish();
}

}  // namespace corvane
