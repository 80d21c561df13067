/*
 * Takes one application from search to outcome, with `phase_` naming the view to show. `start`
 * waits for the helper's state, then the search and the removal plan run together and fill the
 * preview. A run goes to the managed service or the plain one, and its completion leads either
 * back to the preview with the force-quit question or on to the done view.
 * `app_.canTrashAppBundle`, which the plan can clear, steers the selection rules, the managed
 * route and the outcome.
 */
#include "Views/Software/UninstallSheetModel.hpp"

#include <algorithm>
#include <utility>

#include <PlatformKit/UUID.hpp>

#include "Foundation/Localization/L10n.hpp"
#include "Views/Software/UninstallSheetRules.hpp"

namespace corvane {

namespace Rules = UninstallSheetRules;

std::string KeyedText::text() const {
  return FormatText::fill(L10n::string(key), arguments);
}

UninstallSheetModel::UninstallSheetModel(InstalledApp app, Services services, MainQueue& queue,
                                         OnClose onClose, QObject* parent)
    : QObject(parent),
      app_(std::move(app)),
      services_(std::move(services)),
      queue_(queue),
      onClose_(std::move(onClose)),
      helperPanel_(services_.helper, queue),
      work_(queue) {
  // A new reading of the helper's state changes whether the panel shows.
  connect(&helperPanel_, &UninstallHelperSettingsModel::changed, this,
          &UninstallSheetModel::changed);
}

UninstallSheetModel::~UninstallSheetModel() {
  // The search closure shares ownership of this flag, so it can still read it once the model is
  // gone and end early.
  cancelled_->store(true);
}

void UninstallSheetModel::start() {
  phase_ = Loading;
  Q_EMIT changed();
  // The search waits for this reading, so the preview decides on the helper panel from a real
  // state and not from the initial `unavailable`.
  helperPanel_.refresh([this] { loadResiduals(); });
}

void UninstallSheetModel::loadResiduals() {
  phase_ = Loading;
  loadError_.clear();
  Q_EMIT changed();
  work_.run(
      [search = services_.residuals, plan = services_.plan, app = app_, cancelled = cancelled_] {
        const auto isCancelled = [cancelled] { return cancelled->load(); };
        return std::pair(search(app, isCancelled), plan ? plan(app, isCancelled) : RemovalPlan{});
      },
      [this](const std::pair<Items, RemovalPlan>& found) {
        plan_ = found.second;
        // An application its source cannot remove here keeps only its data on offer.
        if (plan_.isRefused() || plan_.route == RemovalRoute::none) {
          // Must precede `applyItems`, which reads the flag to drop the application's own rows.
          app_.canTrashAppBundle = false;
        }
        applyItems(found.first);
      });
}

void UninstallSheetModel::applyItems(Items found) {
  // Dropped before the emptiness test, so a search that found only the bundle of an application
  // that stays ends with the "no_residual" text, not with an empty list.
  if (!app_.canTrashAppBundle) {
    std::erase_if(found, [](const auto& item) { return item.kind == ResidualKind::appBundle; });
  }
  items_ = std::move(found);
  applyDefaultSelection();
  if (items_.empty()) {
    if (app_.canTrashAppBundle) {
      // Added after the default selection ran, so those rules do not touch this row.
      items_.emplace_back(UUID().uuidString(), app_.path, ResidualKind::appBundle, app_.bytes, true,
                          L10n::string("uninstall.main_bundle"));
    } else {
      loadError_ = QString::fromStdString(L10n::string("uninstall.no_residual"));
    }
  }
  phase_ = Preview;
  Q_EMIT changed();
}

void UninstallSheetModel::applyDefaultSelection() {
  Rules::applyKeepUserData(items_, keepUserData_, app_.canTrashAppBundle);
  // Data of an application that stays installed moves only when the user picks it.
  if (programStays()) {
    Rules::clearSelection(items_);
  }
}

bool UninstallSheetModel::programStays() const {
  // A `bundle` source never counts here: when such an application cannot be trashed, its data
  // still gets the ordinary default selection.
  return app_.source.kind != AppSourceKind::bundle && !app_.canTrashAppBundle;
}

void UninstallSheetModel::setKeepUserData(bool keep) {
  keepUserData_ = keep;
  // When the application stays, this clears the selection whichever way the switch goes.
  applyDefaultSelection();
  Q_EMIT changed();
}

void UninstallSheetModel::setRowSelected(const QString& id, bool selected) {
  if (Rules::setSelected(items_, id.toStdString(), selected, app_.canTrashAppBundle)) {
    Q_EMIT changed();
  }
}

void UninstallSheetModel::selectAllItems() {
  keepUserData_ = Rules::selectAll(items_, app_.canTrashAppBundle, keepUserData_);
  Q_EMIT changed();
}

void UninstallSheetModel::clearItemSelection() {
  Rules::clearSelection(items_);
  Q_EMIT changed();
}

bool UninstallSheetModel::needsPrivilegedHelperForMainApp() const {
  const uid_t uid = services_.realUid ? services_.realUid() : ::getuid();
  return Rules::needsPrivilegedHelper(
      app_, {services_.applicationsFolder, services_.optFolder}, uid,
      helperPanel_.state() == UninstallHelperAccess::State::enabled,
      services_.userMayMove ? services_.userMayMove : Rules::userMayMove);
}

void UninstallSheetModel::requestConfirm() {
  if (canConfirm()) {
    confirm_ = true;
    Q_EMIT changed();
  }
}

void UninstallSheetModel::confirmMove() {
  // Cleared before the run, which signals by itself and would otherwise show the question still
  // open. The signal at the end covers a run that returns early without one.
  confirm_ = false;
  runUninstall(false);
  Q_EMIT changed();
}

void UninstallSheetModel::confirmForceQuitAction() {
  confirmForceQuit_ = false;
  runUninstall(true);
  Q_EMIT changed();
}

void UninstallSheetModel::dismissDialogs() {
  confirm_ = false;
  confirmForceQuit_ = false;
  Q_EMIT changed();
}

void UninstallSheetModel::runUninstall(bool forceQuitIfNeeded) {
  if (isWorking_ || Rules::selectedCount(items_) == 0) {
    return;
  }
  isWorking_ = true;
  errors_.clear();
  phase_ = Working;
  Q_EMIT changed();
  Items handed;
  // After a managed route has removed the application, its own row is held back so that it is not
  // removed twice. The completion keeps this list, since `items_` can change meanwhile.
  std::copy_if(items_.begin(), items_.end(), std::back_inserter(handed), [this](const auto& item) {
    return !Rules::isRetained(item) && !(leftoversOnly_ && item.path == app_.path);
  });
  // The completion belongs to the service, not to `work_`, so this weak pointer is what stops it
  // from touching a destroyed model.
  std::weak_ptr<const bool> alive = alive_;
  const bool managed = isManagedRoute();
  // A leftovers run keeps the earlier value. For example, a first run removes a package and asks
  // to force quit; the second moves only its data, yet `routeRan_` stays true and the done view
  // can still credit the route.
  if (!leftoversOnly_) {
    routeRan_ = managed && services_.uninstallManaged && app_.canTrashAppBundle &&
                selectedAppRow() != nullptr;
  }
  auto run = managed && services_.uninstallManaged
                 ? std::function([this](const InstalledApp& app, const Items& items, bool force,
                                        std::function<void(CleanupResult)> done) {
                     services_.uninstallManaged(app, items, plan_, force, std::move(done));
                   })
                 : services_.uninstall;
  run(app_, handed, forceQuitIfNeeded, [this, alive, handed](CleanupResult result) {
    if (!alive.lock()) {
      return;
    }
    if (leftoversOnly_) {
      result = Rules::afterRouteRemoval(std::move(result), app_.path);
    }
    const bool appGone = routeRan_ && Rules::reportsDone(result, app_.path);
    // The application is still there, so the whole run can be repeated: the earlier result goes
    // and the preview returns with the question.
    if (result.requiresForceQuit && !appGone) {
      result_.reset();
      phase_ = Preview;
      isWorking_ = false;
      confirmForceQuit_ = true;
      Q_EMIT changed();
      return;
    }
    const bool asksForceQuit = result.requiresForceQuit;
    if (asksForceQuit) {
      // Its source removed the application already, and a second removal would fail: only the
      // leftovers wait, and the done view says so until the user lets the sheet force quit.
      leftoversOnly_ = true;
      Items leftovers;
      std::copy_if(handed.begin(), handed.end(), std::back_inserter(leftovers),
                   [this](const auto& item) { return item.path != app_.path; });
      result = Rules::awaitingForceQuit(leftovers, app_.path);
    }
    // `isWorking_` stays true until the entries are built, so the sheet can neither close nor
    // start another run in between.
    work_.run([errors = result.errors] { return UninstallErrorText::entries(errors); },
              [this, result, asksForceQuit](const std::vector<UninstallErrorText::Entry>& entries) {
                errors_ = entries;
                result_ = result;
                phase_ = Done;
                isWorking_ = false;
                confirmForceQuit_ = asksForceQuit;
                Q_EMIT changed();
              });
  });
}

void UninstallSheetModel::close() {
  // Passes on the last result, or nothing when no run has finished; `cancel` passes nothing in
  // either case.
  if (!isWorking_ && onClose_) {
    onClose_(result_);
  }
}

void UninstallSheetModel::cancel() {
  if (!isWorking_ && onClose_) {
    onClose_(std::nullopt);
  }
}

void UninstallSheetModel::finish() {
  close();
}

bool UninstallSheetModel::bundlePresent() const {
  // A package, Flatpak or snap is gone when its route says so, whatever its listed path shows.
  if (isManagedRoute() && result_) {
    return !routeRemovedApp();
  }
  // Before a result, and for the Trash route, the file system decides.
  return pathExists(QString::fromStdString(app_.path));
}

// The pointer leads into `items_` and holds only until that list changes.
const ResidualItem* UninstallSheetModel::selectedAppRow() const {
  const auto found = std::find_if(items_.begin(), items_.end(), [this](const ResidualItem& item) {
    return item.path == app_.path && Rules::isSelected(item);
  });
  return found == items_.end() ? nullptr : &*found;
}

bool UninstallSheetModel::routeRemovedApp() const {
  return routeRan_ && result_ && Rules::reportsDone(*result_, app_.path);
}

UninstallSheetModel::Outcome UninstallSheetModel::outcome() const {
  switch (Rules::outcome(app_.canTrashAppBundle, bundlePresent(), result_)) {
    case Rules::Outcome::complete:
      return Complete;
    case Rules::Outcome::partial:
      return Partial;
    case Rules::Outcome::failed:
      return Failed;
  }
  return Failed;
}

UninstallSheetModel::Items UninstallSheetModel::keptData() const {
  return result_ ? Rules::keptData(Rules::retainedItems(items_), *result_) : Items{};
}

void UninstallSheetModel::revealApp() const {
  reveal(QString::fromStdString(app_.path));
}

void UninstallSheetModel::revealKeptData() const {
  // Nothing is revealed when no kept item is found.
  if (const std::optional<ResidualItem> largest = Rules::largest(keptData())) {
    reveal(QString::fromStdString(largest->path));
  }
}

void UninstallSheetModel::openTrash() const {
  if (services_.openFolder) {
    services_.openFolder(services_.trashFolder);
  }
}

void UninstallSheetModel::reveal(const QString& path) const {
  if (services_.reveal) {
    services_.reveal(path.toStdString());
  }
}

bool UninstallSheetModel::revealIfPresent(const QString& path) const {
  // Checked again at the request, since the path may have gone after the view was built.
  if (!UninstallErrorText::existingPath(path.toStdString())) {
    return false;
  }
  reveal(path);
  return true;
}

// Runs lstat on the calling thread; a path that fails the absolute path check counts as absent.
bool UninstallSheetModel::pathExists(const QString& path) {
  return UninstallErrorText::existingPath(path.toStdString()).has_value();
}

}  // namespace corvane
