// The page's state, lifecycle and deep-link routines.
#include "Views/Software/SoftwarePageModel.hpp"

#include <algorithm>
#include <utility>

#include <CleanupKit/Apps/AppOwnership.hpp>

#include "Views/Software/SoftwarePageRules.hpp"

namespace corvane {
namespace {

// The first present value of the request, in its order (path, identifier, name reversed by the
// caller where needed).
std::optional<std::string> firstPresent(
    std::initializer_list<const std::optional<std::string>*> values) {
  // The order of the pointers decides the result. A string that is present but empty still counts,
  // so a caller can get back "" even though a later value has text.
  for (const std::optional<std::string>* value : values) {
    if (value->has_value()) {
      return **value;
    }
  }
  return std::nullopt;
}

// Tests presence, not text: a request of an empty path and no identifier or name is not empty
// here, and the deep-link routines go on to resolve it.
bool isEmpty(const std::array<std::optional<std::string>, 3>& request) {
  return std::ranges::none_of(request, [](const auto& value) { return value.has_value(); });
}

}  // namespace

// Until setInventoryRunner replaces it, the inventory runner is a plain forced refresh of the
// service. The observers are connected in the body, once the list, the search and the hand-off
// exist, because a service change leads straight to publish(), which uses them.
SoftwarePageModel::SoftwarePageModel(SoftwareService& service, AppNavigator& navigator,
                                     MainQueue& queue, std::string ownBundleID, QObject* parent)
    : QObject(parent),
      service_(service),
      navigator_(navigator),
      queue_(queue),
      runInventory_([&service] { service.refresh(true); }),
      list_(service, std::move(ownBundleID)),
      search_(service),
      handOff_(service, navigator, queue, *this, [this] { publish(); }) {
  serviceObserver_ = service_.changed().connect(
      [this](SoftwareService::Property property) { serviceChanged(property); });
  navigatorObserver_ = navigator_.changed().connect(
      [this](AppNavigator::Property property) { navigatorChanged(property); });
  publish();
}

SoftwarePageModel::~SoftwarePageModel() = default;

// MARK: Lifecycle

void SoftwarePageModel::pageOpened() {
  // The parts are reset before the page counts as open, and the seen values are taken before
  // appearance(). react() thus compares with the state the page opened in: if appearance() moves
  // the list from cli to apps, the next reaction sees that as a change of kind.
  handOff_.reset();
  list_.reset();
  search_.reset();
  showAIReview_ = false;
  open_ = true;
  seenKind_ = kind();
  seenAppCount_ = service_.apps().size();
  seenPending_ = pendingRequest();
  seenFocus_ = focusRequest();
  appearance();
  publish();
}

void SoftwarePageModel::pageClosed() {
  // Only the first close cancels the work. A reaction still queued at that point finds open_ false
  // in react() and does nothing.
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
  // A waiting deep link goes before the usual start and forces the application list, because both
  // routines match against applications. A fresh inventory is not forced again, and the routines
  // are tried from the refresh's completion, uninstall first.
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
  // An empty inventory starts nothing here, so a first scan waits for the user or a deep link.
  // With applications present, a fresh inventory only resumes its sizing and a stale one is run
  // again; tools have no sizing step, so fresh ones need nothing.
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

// Leaves a running scan alone. A fresh tool inventory is kept as it is, while the application
// inventory is run again even when fresh.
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

// Unlike refresh(), this checks neither for a running scan nor for freshness: the caller has asked
// for a new scan.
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
  // setInventoryRunner can store an empty function, and calling one would throw
  // std::bad_function_call.
  if (runInventory_) {
    runInventory_();
  }
}

// MARK: Reactions

void SoftwarePageModel::serviceChanged(SoftwareService::Property property) {
  // Of the service's state, react() compares only the list kind and the application count, so
  // other properties need no reaction. Publishing does not wait for that turn: QML is told of each
  // change at once.
  if (property == SoftwareService::Property::apps ||
      property == SoftwareService::Property::listKind) {
    scheduleReactions();
  }
  publish();
}

void SoftwarePageModel::navigatorChanged(AppNavigator::Property property) {
  using P = AppNavigator::Property;
  // These six properties make up the two requests that react() compares. Nothing is published
  // here; the deep-link routines publish once they have acted on a request.
  if (property == P::pendingUninstallPath || property == P::pendingUninstallBundleID ||
      property == P::pendingUninstallName || property == P::softwareFocusPath ||
      property == P::softwareFocusBundleID || property == P::softwareFocusName) {
    scheduleReactions();
  }
}

void SoftwarePageModel::scheduleReactions() {
  // The exchange runs only while the page is open, so a closed page never leaves the flag set. It
  // also merges bursts: a path, an identifier and a name set one after another queue a single
  // react(), which then sees all three.
  if (!open_ || std::exchange(reactionsScheduled_, true)) {
    return;
  }
  queue_.post([this, alive = std::weak_ptr(alive_)] {
    if (!alive.expired()) {
      // Cleared before react(), so that a change made by react() itself can queue another turn
      // instead of being lost.
      reactionsScheduled_ = false;
      react();
    }
  });
}

void SoftwarePageModel::react() {
  if (!open_) {
    return;
  }
  // Switching to applications resumes sizing but does not rescan a stale inventory, as
  // appearance() would. Switching to tools rescans only when there are tools and they are stale.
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
  // Only the count is compared: going from 0 to 120 applications retries both requests, while a
  // change that leaves 120 at 120 retries neither.
  if (const std::size_t count = service_.apps().size(); count != seenAppCount_) {
    seenAppCount_ = count;
    tryPresentPendingUninstall();
    tryFocusPendingSoftware();
  }
  // An emptied request is stored too, so the same path sent again later differs from the stored
  // value and is handled as new.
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
  // The order path, identifier, name is relied on by position in setUnmatchedHint() and in the
  // routine that unpacks the request.
  return {navigator_.pendingUninstallPath(), navigator_.pendingUninstallBundleID(),
          navigator_.pendingUninstallName()};
}

SoftwarePageModel::Request SoftwarePageModel::focusRequest() const {
  return {navigator_.softwareFocusPath(), navigator_.softwareFocusBundleID(),
          navigator_.softwareFocusName()};
}

// MARK: Deep links

void SoftwarePageModel::setUnmatchedHint(const Request& request) {
  // Reversed to name, identifier, path, so the hint shows the most readable value present; a
  // request with only a path shows the path.
  search_.setUnmatched(firstPresent({&request[2], &request[1], &request[0]}));
}

void SoftwarePageModel::tryPresentPendingUninstall() {
  // The request stays with the navigator while something is being presented.
  if (handOff_.isPresenting()) {
    return;
  }
  const Request request = pendingRequest();
  if (isEmpty(request)) {
    return;
  }
  // During a first load there is nothing to match yet. The request is kept, and react() tries
  // again when the application count changes.
  if (service_.isLoading() && service_.apps().empty()) {
    return;
  }
  const auto& [path, bundleID, name] = request;
  const AppOwnership::DeepLinkResolution resolved =
      AppOwnership::resolveDeepLink(path, bundleID, name, service_.apps());
  switch (resolved.kind()) {
    case AppOwnership::DeepLinkResolution::Kind::exact:
      handOff_.present(resolved.apps().front());
      break;
    case AppOwnership::DeepLinkResolution::Kind::ambiguous:
      handOff_.offer(resolved.apps());
      break;
    case AppOwnership::DeepLinkResolution::Kind::none:
      // A miss is final only against a loaded, non-empty list. Otherwise the request is kept, and
      // an empty list, which cannot be loading at this point, is scanned first.
      if (service_.isLoading() || service_.apps().empty()) {
        if (service_.apps().empty()) {
          service_.refresh(true);
        }
        return;
      }
      if (name && !name->empty()) {
        search_.search(*name);
      } else if (bundleID && !bundleID->empty()) {
        search_.search(*bundleID);
      }
      // The request is a local copy, so the hint can still be built from it after the navigator's
      // own is cleared.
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
  // Consumed only after the checks above, so a request that arrives during a first load is still
  // there for the next try.
  const std::optional<AppNavigator::SoftwareFocus> focus = navigator_.consumeSoftwareFocus();
  if (!focus) {
    return;
  }
  const AppOwnership::DeepLinkResolution resolved =
      AppOwnership::resolveDeepLink(focus->path, focus->bundleID, focus->name, service_.apps());
  if (resolved.kind() == AppOwnership::DeepLinkResolution::Kind::exact) {
    const InstalledApp& app = resolved.apps().front();
    service_.setListKind(SoftwareListKind::apps);
    // Any search text is dropped so that it cannot filter out the row about to be focused.
    search_.search("");
    list_.focus(app);
  } else {
    service_.setListKind(SoftwareListKind::apps);
    list_.clearFocus();
    // Several matches are left for the user to tell apart in the searched list; only a request
    // with no match also sets the hint.
    search_.search(firstPresent({&focus->name, &focus->bundleID, &focus->path}).value_or(""));
    if (resolved.kind() == AppOwnership::DeepLinkResolution::Kind::none) {
      setUnmatchedHint({focus->path, focus->bundleID, focus->name});
    }
  }
  publish();
}

void SoftwarePageModel::pickCandidate(int index) {
  if (handOff_.pickCandidate(index)) {
    publish();
  }
}

void SoftwarePageModel::cancelPicker() {
  handOff_.cancelPicker();
  publish();
}

void SoftwarePageModel::pickerDismissed() {
  if (handOff_.pickerDismissed()) {
    publish();
  }
}

// MARK: Sheets

void SoftwarePageModel::requestUninstall(const QString& path) {
  openPreview(path);
}

void SoftwarePageModel::openPreview(const QString& path) {
  if (handOff_.openPreview(path.toStdString())) {
    publish();
  }
}

void SoftwarePageModel::requestCliUninstall(const QString& toolID) {
  if (handOff_.requestCliUninstall(toolID.toStdString())) {
    publish();
  }
}

void SoftwarePageModel::closeAppSheet(const std::optional<CleanupResult>& result) {
  handOff_.closeAppSheet(result);
  publish();
}

void SoftwarePageModel::closeCliSheet(const std::optional<CliUninstallResult>& result) {
  handOff_.closeCliSheet(result);
  publish();
}

// MARK: Lists

void SoftwarePageModel::toggleTier(const QString& tier) {
  if (list_.toggleTier(tier)) {
    publish();
  }
}

void SoftwarePageModel::toggleUnmeasured() {
  list_.toggleUnmeasured();
  publish();
}

void SoftwarePageModel::clearScrollTarget() {
  // The rows do not change, so one signal is enough and the lists are not rebuilt by a full
  // publish().
  if (list_.clearScrollTarget()) {
    Q_EMIT listsChanged();
  }
}

void SoftwarePageModel::setShowAIReview(bool shown) {
  if (showAIReview_ != shown) {
    showAIReview_ = shown;
    Q_EMIT assistantChanged();
  }
}

void SoftwarePageModel::reveal(const QString& path) const {
  if (reveal_) {
    reveal_(path.toStdString());
  }
}

// Paths are tried in the tool's own order. An unknown tool and a tool with no existing path both
// give an empty string.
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

// Titles and details are localized in C++, so QML has to be told to read them again.
void SoftwarePageModel::languageChanged() {
  publish();
}

}  // namespace corvane
