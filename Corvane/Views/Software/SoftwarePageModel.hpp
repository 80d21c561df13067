// The software page's model: the software service's state as QML reads it for the list kind on
// show, the page's lifecycle and operations, and the deep-link routines over the navigator's
// requests. Its parts keep the page's own state: the lists (collapsed sections, the focused row),
// the search (the deep-link hint) and the uninstall hand-off (targets, picker, sheets). Every
// inventory, sizing and mark goes through the service.
//
// Lives on the GUI thread, where the service and the navigator live. The page's state belongs to
// one shown page: `pageOpened` starts it afresh. Reactions to later changes of the list kind, the
// application count and the navigator's requests run one main-queue turn after the change, once
// the change is whole, and only while a page is open.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Scan/CVScanJourney.hpp"
#include "Views/Software/CliUninstallSheetModel.hpp"
#include "Views/Software/SoftwareAppTargetValue.hpp"
#include "Views/Software/SoftwareListChoice.hpp"
#include "Views/Software/SoftwareListRowModel.hpp"
#include "Views/Software/SoftwarePageList.hpp"
#include "Views/Software/SoftwarePageSearch.hpp"
#include "Views/Software/SoftwarePreviewActionValue.hpp"
#include "Views/Software/SoftwareToolTargetValue.hpp"
#include "Views/Software/SoftwareUninstallHandOff.hpp"
#include "Views/Software/UninstallSheetModel.hpp"

namespace corvane {

class SoftwarePageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the software page's model over its software service")

  // The list kind on show, the search text and the order.
  Q_PROPERTY(corvane::SoftwareListChoice::Kind listKind READ listKind WRITE setListKind NOTIFY
                 choiceChanged)
  Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY choiceChanged)
  Q_PROPERTY(corvane::SoftwareListChoice::Order sort READ sort WRITE setSort NOTIFY choiceChanged)
  // The workbench.
  Q_PROPERTY(corvane::CVScanJourney journey READ journey NOTIFY workbenchChanged)
  Q_PROPERTY(QStringList stageIDs READ stageIDs NOTIFY workbenchChanged)
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY workbenchChanged)
  Q_PROPERTY(bool hasInventory READ hasInventory NOTIFY workbenchChanged)
  Q_PROPERTY(bool showsEntry READ showsEntry NOTIFY workbenchChanged)
  Q_PROPERTY(bool showsScanActivity READ showsScanActivity NOTIFY workbenchChanged)
  Q_PROPERTY(bool showsHint READ showsHint NOTIFY workbenchChanged)
  Q_PROPERTY(QString unmatchedHint READ unmatchedHint NOTIFY workbenchChanged)
  Q_PROPERTY(QString inventoryError READ inventoryError NOTIFY workbenchChanged)
  Q_PROPERTY(bool showsList READ showsList NOTIFY workbenchChanged)
  Q_PROPERTY(bool listDisabled READ listDisabled NOTIFY workbenchChanged)
  Q_PROPERTY(QString entryDetail READ entryDetail NOTIFY workbenchChanged)
  Q_PROPERTY(QString activityTitle READ activityTitle NOTIFY workbenchChanged)
  Q_PROPERTY(QString activityDetail READ activityDetail NOTIFY workbenchChanged)
  Q_PROPERTY(bool activityCompact READ activityCompact NOTIFY workbenchChanged)
  Q_PROPERTY(bool activityHasAction READ activityHasAction NOTIFY workbenchChanged)
  Q_PROPERTY(QString activityIdentifier READ activityIdentifier NOTIFY workbenchChanged)
  // The header.
  Q_PROPERTY(bool showsToolbar READ showsToolbar NOTIFY headerChanged)
  Q_PROPERTY(bool showsCount READ showsCount NOTIFY headerChanged)
  Q_PROPERTY(int count READ count NOTIFY headerChanged)
  Q_PROPERTY(bool showsAIBusy READ showsAIBusy NOTIFY headerChanged)
  Q_PROPERTY(bool showsRescan READ showsRescan NOTIFY headerChanged)
  Q_PROPERTY(bool isAIEnriching READ isAIEnriching NOTIFY headerChanged)
  // The assistant's lines above the application list.
  Q_PROPERTY(QString aiError READ aiError NOTIFY assistantChanged)
  Q_PROPERTY(QString aiNarrative READ aiNarrative NOTIFY assistantChanged)
  Q_PROPERTY(QList<corvane::SoftwarePreviewActionValue> previewActions READ previewActions NOTIFY
                 assistantChanged)
  Q_PROPERTY(bool showAIReview READ showAIReview WRITE setShowAIReview NOTIFY assistantChanged)
  // The lists.
  Q_PROPERTY(corvane::SoftwareListRowModel* appRows READ appRows CONSTANT)
  Q_PROPERTY(corvane::SoftwareListRowModel* cliRows READ cliRows CONSTANT)
  Q_PROPERTY(QString focusedAppID READ focusedAppID NOTIFY listsChanged)
  Q_PROPERTY(QString scrollTargetAppID READ scrollTargetAppID NOTIFY listsChanged)
  // The sheets' targets (empty when none) and the deep-link picker.
  Q_PROPERTY(corvane::SoftwareAppTargetValue target READ target NOTIFY sheetsChanged)
  Q_PROPERTY(corvane::SoftwareToolTargetValue cliTarget READ cliTarget NOTIFY sheetsChanged)
  // The sheets' models while a sheet is up (null without sheet services).
  Q_PROPERTY(corvane::UninstallSheetModel* appSheet READ appSheet NOTIFY sheetsChanged)
  Q_PROPERTY(corvane::CliUninstallSheetModel* cliSheet READ cliSheet NOTIFY sheetsChanged)
  Q_PROPERTY(bool showDeepLinkPicker READ showDeepLinkPicker NOTIFY sheetsChanged)
  Q_PROPERTY(QStringList deepLinkLabels READ deepLinkLabels NOTIFY sheetsChanged)

 public:
  // The assistant-enriched inventory of the application list, forced.
  using InventoryRunner = std::function<void()>;
  using Revealer = std::function<void(const std::string&)>;

  // `service`, `navigator` and `queue` must outlive the model. `ownBundleID` names this
  // application's own bundle.
  SoftwarePageModel(SoftwareService& service, AppNavigator& navigator, MainQueue& queue,
                    std::string ownBundleID, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(SoftwarePageModel)
  ~SoftwarePageModel() override;

  void setInventoryRunner(InventoryRunner runner) { runInventory_ = std::move(runner); }
  void setRevealer(Revealer revealer) { reveal_ = std::move(revealer); }
  // What the uninstall sheets run on; without them no sheet model is made.
  using SheetServices = SoftwareUninstallHandOff::SheetServices;
  void setSheetServices(SheetServices services) { handOff_.setSheetServices(std::move(services)); }

  [[nodiscard]] SoftwareService& service() const { return service_; }

  [[nodiscard]] SoftwareListChoice::Kind listKind() const { return list_.listKind(); }
  void setListKind(SoftwareListChoice::Kind kind) { list_.setListKind(kind); }
  [[nodiscard]] QString query() const { return search_.query(); }
  void setQuery(const QString& query) { search_.setQuery(query); }
  [[nodiscard]] SoftwareListChoice::Order sort() const { return list_.sort(); }
  void setSort(SoftwareListChoice::Order sort) { list_.setSort(sort); }
  [[nodiscard]] CVScanJourney journey() const;
  [[nodiscard]] QStringList stageIDs() const;
  [[nodiscard]] bool isScanning() const;
  [[nodiscard]] bool hasInventory() const;
  [[nodiscard]] bool showsEntry() const;
  [[nodiscard]] bool showsScanActivity() const;
  [[nodiscard]] bool showsHint() const;
  [[nodiscard]] QString unmatchedHint() const { return search_.unmatchedHint(); }
  [[nodiscard]] QString inventoryError() const;
  [[nodiscard]] bool showsList() const;
  [[nodiscard]] bool listDisabled() const;
  [[nodiscard]] QString entryDetail() const;
  [[nodiscard]] QString activityTitle() const;
  [[nodiscard]] QString activityDetail() const;
  [[nodiscard]] bool activityCompact() const;
  [[nodiscard]] bool activityHasAction() const;
  [[nodiscard]] QString activityIdentifier() const;
  [[nodiscard]] bool showsToolbar() const { return !showsEntry(); }
  [[nodiscard]] bool showsCount() const;
  [[nodiscard]] int count() const;
  [[nodiscard]] bool showsAIBusy() const;
  [[nodiscard]] bool showsRescan() const;
  [[nodiscard]] bool isAIEnriching() const { return service_.isAIEnriching(); }
  [[nodiscard]] QString aiError() const;
  [[nodiscard]] QString aiNarrative() const;
  [[nodiscard]] QList<SoftwarePreviewActionValue> previewActions() const;
  [[nodiscard]] bool showAIReview() const { return showAIReview_; }
  void setShowAIReview(bool shown);
  [[nodiscard]] SoftwareListRowModel* appRows() { return list_.appRows(); }
  [[nodiscard]] SoftwareListRowModel* cliRows() { return list_.cliRows(); }
  [[nodiscard]] QString focusedAppID() const { return list_.focusedAppID(); }
  [[nodiscard]] QString scrollTargetAppID() const { return list_.scrollTargetAppID(); }
  [[nodiscard]] SoftwareAppTargetValue target() const { return handOff_.appTarget(); }
  [[nodiscard]] SoftwareToolTargetValue cliTarget() const { return handOff_.toolTarget(); }
  [[nodiscard]] UninstallSheetModel* appSheet() const { return handOff_.appSheet(); }
  [[nodiscard]] CliUninstallSheetModel* cliSheet() const { return handOff_.cliSheet(); }
  [[nodiscard]] bool showDeepLinkPicker() const { return handOff_.showsPicker(); }
  [[nodiscard]] QStringList deepLinkLabels() const { return handOff_.candidateLabels(); }

  // For C++ callers and tests.
  [[nodiscard]] const std::optional<InstalledApp>& targetApp() const { return handOff_.app(); }
  [[nodiscard]] const std::optional<CliTool>& targetTool() const { return handOff_.tool(); }
  [[nodiscard]] const std::vector<InstalledApp>& deepLinkCandidates() const {
    return handOff_.candidates();
  }
  [[nodiscard]] const std::set<SoftwareSizeTier>& collapsedTiers() const {
    return list_.collapsedTiers();
  }
  [[nodiscard]] bool unmeasuredCollapsed() const { return list_.unmeasuredCollapsed(); }

  // Lifecycle. A page was made (its state starts afresh, then the appearance routine) or went
  // away (the inventory work stops); the window was shown again or hidden.
  Q_INVOKABLE void pageOpened();
  Q_INVOKABLE void pageClosed();
  Q_INVOKABLE void windowShown();
  Q_INVOKABLE void windowHidden();
  // The focus-search command: true when the search field should take the focus.
  Q_INVOKABLE bool focusSearch() const;
  // The refresh command.
  Q_INVOKABLE void refresh();
  Q_INVOKABLE void startCurrentScan();
  // The activity card's action: resume sizing when it can, else a new scan.
  Q_INVOKABLE void resumeOrRescan();
  Q_INVOKABLE void stopScan();
  Q_INVOKABLE void languageChanged();

  // Lists.
  Q_INVOKABLE void toggleTier(const QString& tier);
  Q_INVOKABLE void toggleUnmeasured();
  Q_INVOKABLE void clearScrollTarget();
  Q_INVOKABLE void reveal(const QString& path) const;
  // The first existing program path of a tool, empty when none exists.
  Q_INVOKABLE QString revealablePath(const QString& toolID) const;
  [[nodiscard]] Q_INVOKABLE static bool pathExists(const QString& path) {
    return SoftwarePageList::pathExists(path);
  }

  // Sheets and the picker.
  Q_INVOKABLE void requestUninstall(const QString& path);
  Q_INVOKABLE void requestCliUninstall(const QString& toolID);
  Q_INVOKABLE void openPreview(const QString& path);
  Q_INVOKABLE void pickCandidate(int index);
  Q_INVOKABLE void cancelPicker();
  Q_INVOKABLE void pickerDismissed();
  // The sheets' close callbacks; QML closes them without a result.
  Q_INVOKABLE void closeAppSheet() { closeAppSheet(std::nullopt); }
  Q_INVOKABLE void closeCliSheet() { closeCliSheet(std::nullopt); }
  void closeAppSheet(const std::optional<CleanupResult>& result);
  void closeCliSheet(const std::optional<CliUninstallResult>& result);

  // The two deep-link routines; each does nothing without a request of its kind.
  void tryPresentPendingUninstall();
  void tryFocusPendingSoftware();

 Q_SIGNALS:
  // The list kind, the search text or the order.
  void choiceChanged();
  // The scan, its activity card, the entry and the hint.
  void workbenchChanged();
  void headerChanged();
  void assistantChanged();
  // The focused row or the row to scroll to.
  void listsChanged();
  // A target, a sheet model or the picker.
  void sheetsChanged();

 private:
  using Request = std::array<std::optional<std::string>, 3>;
  void serviceChanged(SoftwareService::Property property);
  void navigatorChanged(AppNavigator::Property property);
  void scheduleReactions();
  void react();
  void appearance();
  void runEnrichedInventory();
  // Everything may have moved with the service or the navigator.
  void publish();
  void setUnmatchedHint(const Request& request);
  [[nodiscard]] Request pendingRequest() const;
  [[nodiscard]] Request focusRequest() const;
  [[nodiscard]] SoftwareListKind kind() const { return service_.listKind(); }

  SoftwareService& service_;
  AppNavigator& navigator_;
  MainQueue& queue_;
  InventoryRunner runInventory_;
  Revealer reveal_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);

  bool open_ = false;
  bool reactionsScheduled_ = false;
  SoftwareListKind seenKind_ = SoftwareListKind::apps;
  std::size_t seenAppCount_ = 0;
  Request seenPending_;
  Request seenFocus_;

  bool showAIReview_ = false;
  SoftwarePageList list_;
  SoftwarePageSearch search_;
  SoftwareUninstallHandOff handOff_;
  Connection serviceObserver_;
  Connection navigatorObserver_;
};

}  // namespace corvane
