// The application uninstall sheet: the residual preview of one application, its selection under
// the sheet's rules, the confirmation, the run with its force-quit retry, and the outcome. It
// synchronises the helper registration and reads its state off the main thread before the first
// preview, searches the residuals off the main thread, and hands the run's result to `onClose`;
// the presenter removes the sheet. A result that arrives after the sheet went is dropped.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>
#include <sys/types.h>

#include <CleanupKit/Apps/InstalledApp.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Uninstall/ManagedAppRemoval.hpp>
#include <CleanupKit/Uninstall/ResidualItem.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Foundation/Localization/FormatText.hpp"
#include "Foundation/Theme/CVTone.hpp"
#include "Views/Software/GuardedWork.hpp"
#include "Views/Software/UninstallErrorText.hpp"
#include "Views/Software/UninstallHelperSettingsModel.hpp"
#include "Views/Software/UninstallResidualRowValue.hpp"

namespace corvane {

// A text as a key and its arguments, filled when shown.
struct KeyedText {
  std::string key;
  std::vector<FormatArgument> arguments;
  [[nodiscard]] std::string text() const;
};

class UninstallSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The software page makes the uninstall sheet's model")

  Q_PROPERTY(corvane::UninstallSheetModel::Phase phase READ phase NOTIFY changed)
  // The header.
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString appName READ appName CONSTANT)
  Q_PROPERTY(QString bundleIdentifier READ bundleIdentifier CONSTANT)
  Q_PROPERTY(QString appPath READ appPath CONSTANT)
  Q_PROPERTY(QString iconSource READ iconSource CONSTANT)
  Q_PROPERTY(bool canTrashAppBundle READ canTrashAppBundle NOTIFY changed)
  // How the application itself leaves, what that takes with it or why it cannot, and a command
  // the user can run instead ("sudo apt remove …"), each empty when there is nothing to say.
  Q_PROPERTY(QString routeTitle READ routeTitle NOTIFY changed)
  Q_PROPERTY(QString routeDetail READ routeDetail NOTIFY changed)
  Q_PROPERTY(QString routeCommand READ routeCommand NOTIFY changed)
  // The notes under the loading indicator and above the rows while the application itself stays.
  Q_PROPERTY(QString systemLoadingNote READ systemLoadingNote NOTIFY changed)
  Q_PROPERTY(QString systemNote READ systemNote NOTIFY changed)
  Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
  // The preview.
  Q_PROPERTY(QString loadError READ loadError NOTIFY changed)
  Q_PROPERTY(bool showsHelperPanel READ showsHelperPanel NOTIFY changed)
  Q_PROPERTY(corvane::UninstallHelperSettingsModel* helperPanel READ helperPanel CONSTANT)
  Q_PROPERTY(bool keepUserData READ keepUserData WRITE setKeepUserData NOTIFY changed)
  Q_PROPERTY(QList<corvane::UninstallResidualRowValue> rows READ rows NOTIFY changed)
  Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY changed)
  Q_PROPERTY(QString summaryAmounts READ summaryAmounts NOTIFY changed)
  Q_PROPERTY(QString summaryLargest READ summaryLargest NOTIFY changed)
  Q_PROPERTY(QString summaryGroupNote READ summaryGroupNote NOTIFY changed)
  Q_PROPERTY(bool showsBanner READ showsBanner NOTIFY changed)
  Q_PROPERTY(QString bannerTotals READ bannerTotals NOTIFY changed)
  Q_PROPERTY(QString bannerNote READ bannerNote NOTIFY changed)
  Q_PROPERTY(QString selectedLine READ selectedLine NOTIFY changed)
  Q_PROPERTY(int selectedCount READ selectedCountValue NOTIFY changed)
  Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
  // The footer and the dialogs.
  Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY changed)
  // What a screen reader calls the primary button and the confirmation's action: what they remove.
  Q_PROPERTY(QString primaryAccessibleName READ primaryAccessibleName NOTIFY changed)
  Q_PROPERTY(QString confirmAccessibleName READ confirmAccessibleName NOTIFY changed)
  Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
  Q_PROPERTY(bool confirm READ confirm NOTIFY changed)
  Q_PROPERTY(bool confirmForceQuit READ confirmForceQuit NOTIFY changed)
  Q_PROPERTY(QString confirmTitle READ confirmTitle NOTIFY changed)
  Q_PROPERTY(QString confirmMessage READ confirmMessage NOTIFY changed)
  Q_PROPERTY(QString confirmAction READ confirmAction NOTIFY changed)
  Q_PROPERTY(QString forceQuitTitle READ forceQuitTitle NOTIFY changed)
  Q_PROPERTY(QString forceQuitMessage READ forceQuitMessage NOTIFY changed)
  // The working and done views; done values follow the file system at each read.
  Q_PROPERTY(QString workingTitle READ workingTitle NOTIFY changed)
  Q_PROPERTY(QString workingHint READ workingHint NOTIFY changed)
  Q_PROPERTY(corvane::UninstallSheetModel::Outcome outcome READ outcome NOTIFY changed)
  Q_PROPERTY(QString outcomeTitle READ outcomeTitle NOTIFY changed)
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
  // What the application's own route did (a package, Flatpak or snap removed, or not), shown
  // before the Trash's count; empty for the routes that move the application to the Trash.
  Q_PROPERTY(QString routeLine READ routeLine NOTIFY changed)
  // Warning: failed; Success: done; Neutral: not run, the application stays.
  Q_PROPERTY(corvane::CVTone::Tone routeTone READ routeTone NOTIFY changed)
  // What the package manager, Flatpak or Snap said when its step failed, as plain text; empty
  // when it said nothing or the route line already names it.
  Q_PROPERTY(QString routeFailureDetail READ routeFailureDetail NOTIFY changed)
  Q_PROPERTY(QString processedLine READ processedLine NOTIFY changed)
  // Warning: still in place; Success: gone; Neutral: a system bundle kept.
  Q_PROPERTY(corvane::CVTone::Tone bundleTone READ bundleTone NOTIFY changed)
  Q_PROPERTY(QString bundleLine READ bundleLine NOTIFY changed)
  Q_PROPERTY(QList<corvane::UninstallErrorValue> errorEntries READ errorValues NOTIFY changed)
  Q_PROPERTY(QString keptLine READ keptLine NOTIFY changed)
  Q_PROPERTY(bool showsMain READ showsMain NOTIFY changed)

 public:
  enum Phase { Loading, Preview, Working, Done };
  Q_ENUM(Phase)
  enum Outcome { Complete, Partial, Failed };
  Q_ENUM(Outcome)

  using Items = std::vector<ResidualItem>;
  using OnClose = std::function<void(const std::optional<CleanupResult>&)>;

  struct Services {
    // The residual search; blocks; `isCancelled` shortens it.
    std::function<Items(const InstalledApp&, const std::function<bool()>& isCancelled)> residuals;
    // The run; calls its completion on the main queue.
    std::function<void(const InstalledApp&, const Items&, bool forceQuitIfNeeded,
                       std::function<void(CleanupResult)>)>
        uninstall;
    std::function<void(const std::string&)> reveal;
    std::function<void(const std::string&)> openFolder;
    // What removing a desktop application itself will do, or why it cannot; blocks. Absent:
    // every application goes the Trash route.
    std::function<RemovalPlan(const InstalledApp&, const std::function<bool()>& isCancelled)> plan;
    // The run of an application whose source removes it (a package, a Flatpak, a snap).
    std::function<void(const InstalledApp&, const Items&, const RemovalPlan&,
                       bool forceQuitIfNeeded, std::function<void(CleanupResult)>)>
        uninstallManaged;
    // The machine's applications folder followed by "/".
    std::string applicationsFolder;
    // The machine's /opt followed by "/".
    std::string optFolder;
    // This user may move the entry at a path out of its folder; absent: the file system's answer.
    std::function<bool(const std::string&)> userMayMove;
    // The user's Trash folder.
    std::string trashFolder;
    std::function<uid_t()> realUid;
    UninstallHelperAccess helper;
  };

  // `queue` must outlive the work the sheet starts.
  UninstallSheetModel(InstalledApp app, Services services, MainQueue& queue, OnClose onClose,
                      QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(UninstallSheetModel)
  ~UninstallSheetModel() override;

  // For C++ callers and tests.
  [[nodiscard]] Phase phase() const { return phase_; }
  [[nodiscard]] const Items& items() const { return items_; }
  [[nodiscard]] const std::optional<CleanupResult>& result() const { return result_; }
  [[nodiscard]] const std::vector<UninstallErrorText::Entry>& errors() const { return errors_; }
  [[nodiscard]] bool needsPrivilegedHelperForMainApp() const;
  [[nodiscard]] KeyedText confirmTitleText() const;
  [[nodiscard]] KeyedText confirmMessageText() const;
  [[nodiscard]] KeyedText confirmActionText() const;
  [[nodiscard]] KeyedText forceQuitTitleText() const;
  [[nodiscard]] Outcome outcome() const;
  // Kept items of the finished run that still exist.
  [[nodiscard]] Items keptData() const;
  // The run itself, `forceQuitIfNeeded` as given; does nothing while working or with nothing
  // selected. A running application that must be force-quit brings the preview back with the
  // question; when its managed route had removed it already, the done view comes with the
  // question instead, and the next run moves only the leftovers.
  void runUninstall(bool forceQuitIfNeeded);

  [[nodiscard]] QString title() const;
  [[nodiscard]] QString appName() const { return QString::fromStdString(app_.name); }
  [[nodiscard]] QString bundleIdentifier() const;
  [[nodiscard]] QString appPath() const { return QString::fromStdString(app_.path); }
  [[nodiscard]] QString iconSource() const;
  [[nodiscard]] QString routeTitle() const;
  [[nodiscard]] QString routeDetail() const;
  [[nodiscard]] QString routeCommand() const;
  [[nodiscard]] QString systemLoadingNote() const;
  [[nodiscard]] QString systemNote() const;
  [[nodiscard]] const RemovalPlan& plan() const { return plan_; }
  // A package manager, Flatpak or Snap removes the application itself.
  [[nodiscard]] bool isManagedRoute() const;
  // A desktop application that stays installed: its source cannot remove it here.
  [[nodiscard]] bool programStays() const;
  // Puts the route's command on the clipboard.
  Q_INVOKABLE void copyRouteCommand() const;
  [[nodiscard]] bool canTrashAppBundle() const { return app_.canTrashAppBundle; }
  [[nodiscard]] bool isWorking() const { return isWorking_; }
  [[nodiscard]] QString loadError() const { return loadError_; }
  [[nodiscard]] bool showsHelperPanel() const { return needsPrivilegedHelperForMainApp(); }
  [[nodiscard]] UninstallHelperSettingsModel* helperPanel() { return &helperPanel_; }
  [[nodiscard]] bool keepUserData() const { return keepUserData_; }
  void setKeepUserData(bool keep);
  [[nodiscard]] QList<UninstallResidualRowValue> rows() const;
  [[nodiscard]] QString summaryTitle() const;
  [[nodiscard]] QString summaryAmounts() const;
  [[nodiscard]] QString summaryLargest() const;
  [[nodiscard]] QString summaryGroupNote() const;
  [[nodiscard]] bool showsBanner() const;
  [[nodiscard]] QString bannerTotals() const;
  [[nodiscard]] QString bannerNote() const;
  [[nodiscard]] QString selectedLine() const;
  [[nodiscard]] int selectedCountValue() const;
  [[nodiscard]] bool canSelectAll() const;
  [[nodiscard]] QString primaryTitle() const;
  [[nodiscard]] QString primaryAccessibleName() const;
  [[nodiscard]] QString confirmAccessibleName() const;
  [[nodiscard]] bool canConfirm() const;
  [[nodiscard]] bool confirm() const { return confirm_; }
  [[nodiscard]] bool confirmForceQuit() const { return confirmForceQuit_; }
  [[nodiscard]] QString confirmTitle() const;
  [[nodiscard]] QString confirmMessage() const;
  [[nodiscard]] QString confirmAction() const;
  [[nodiscard]] QString forceQuitTitle() const;
  [[nodiscard]] QString forceQuitMessage() const;
  [[nodiscard]] QString workingTitle() const;
  [[nodiscard]] QString workingHint() const;
  [[nodiscard]] QString outcomeTitle() const;
  [[nodiscard]] bool hasResult() const { return result_.has_value(); }
  [[nodiscard]] QString routeLine() const;
  [[nodiscard]] CVTone::Tone routeTone() const;
  [[nodiscard]] QString routeFailureDetail() const;
  [[nodiscard]] QString processedLine() const;
  [[nodiscard]] CVTone::Tone bundleTone() const;
  [[nodiscard]] QString bundleLine() const;
  [[nodiscard]] QList<UninstallErrorValue> errorValues() const;
  [[nodiscard]] QString keptLine() const;
  [[nodiscard]] bool showsMain() const;

  // The sheet came on screen: synchronise the helper registration, then search.
  Q_INVOKABLE void start();
  Q_INVOKABLE void setRowSelected(const QString& id, bool selected);
  Q_INVOKABLE void selectAllItems();
  Q_INVOKABLE void clearItemSelection();
  // The footer's primary button.
  Q_INVOKABLE void requestConfirm();
  // The dialogs' buttons.
  Q_INVOKABLE void confirmMove();
  Q_INVOKABLE void confirmForceQuitAction();
  Q_INVOKABLE void dismissDialogs();
  // Close (header), Cancel (footer), Done (done bar); Close does nothing while working.
  Q_INVOKABLE void close();
  Q_INVOKABLE void cancel();
  Q_INVOKABLE void finish();
  // Finder-like requests.
  Q_INVOKABLE void revealApp() const;
  Q_INVOKABLE void revealKeptData() const;
  Q_INVOKABLE void openTrash() const;
  Q_INVOKABLE void reveal(const QString& path) const;
  // Reveals `path` when something is still there; false when nothing is.
  Q_INVOKABLE bool revealIfPresent(const QString& path) const;
  [[nodiscard]] Q_INVOKABLE static bool pathExists(const QString& path);
  // Re-reads the file system for the done view.
  Q_INVOKABLE void refresh() { Q_EMIT changed(); }
  // The interface language changed.
  Q_INVOKABLE void retranslate() {
    helperPanel_.retranslate();
    Q_EMIT changed();
  }

 Q_SIGNALS:
  void changed();

 private:
  void loadResiduals();
  void applyItems(Items found);
  // The default selection: the sheet's table, or nothing while the application stays.
  void applyDefaultSelection();
  [[nodiscard]] std::string verb() const;
  [[nodiscard]] bool bundlePresent() const;
  // The selected row of the application itself, which its managed route removes.
  [[nodiscard]] const ResidualItem* selectedAppRow() const;
  // The route's own step of the finished run: ran and removed the application, or not.
  [[nodiscard]] bool routeRemovedApp() const;
  // The failure of the route's own step in the finished run, if it failed.
  [[nodiscard]] const CleanupFailure* routeFailure() const;
  [[nodiscard]] std::string routeSentence() const;

  InstalledApp app_;
  Services services_;
  MainQueue& queue_;
  OnClose onClose_;
  UninstallHelperSettingsModel helperPanel_;
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
  std::shared_ptr<std::atomic<bool>> cancelled_ = std::make_shared<std::atomic<bool>>(false);
  GuardedWork work_;

  Items items_;
  RemovalPlan plan_;
  // The last run handed the application itself to its managed route.
  bool routeRan_ = false;
  // That route removed it while it still ran: later runs move only its leftovers.
  bool leftoversOnly_ = false;
  bool keepUserData_ = false;
  Phase phase_ = Loading;
  std::optional<CleanupResult> result_;
  std::vector<UninstallErrorText::Entry> errors_;
  bool isWorking_ = false;
  bool confirm_ = false;
  bool confirmForceQuit_ = false;
  QString loadError_;
};

}  // namespace corvane
