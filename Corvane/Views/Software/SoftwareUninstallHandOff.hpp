// The software page's hand-off to the uninstall sheets: the application whose preview is asked
// for and the tool whose removal is, the picker a deep link that names several applications
// opens, and the sheet models made for the targets while sheet services are set. A sheet that
// closes on its own returns its result to the service before the page hears of it.
//
// Lives on the GUI thread with the page model that owns it.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <CleanupKit/Model/CleanupResult.hpp>
#include <CleanupKit/Uninstall/SoftwareService.hpp>
#include <PlatformKit/MainQueue.hpp>

#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Software/CliUninstallSheetModel.hpp"
#include "Views/Software/SoftwareAppTargetValue.hpp"
#include "Views/Software/SoftwareToolTargetValue.hpp"
#include "Views/Software/UninstallSheetModel.hpp"

namespace corvane {

class SoftwareUninstallHandOff {
 public:
  // What the uninstall sheets run on; without them no sheet model is made.
  struct SheetServices {
    UninstallSheetModel::Services app;
    CliUninstallSheetModel::Services cli;
  };

  // `service`, `navigator`, `queue` and `sheetParent` must outlive the hand-off; the sheet models
  // are children of `sheetParent`. `sheetClosed` runs after a sheet closed itself.
  SoftwareUninstallHandOff(SoftwareService& service, AppNavigator& navigator, MainQueue& queue,
                           QObject& sheetParent, std::function<void()> sheetClosed);

  void setSheetServices(SheetServices services) { sheetServices_ = std::move(services); }
  // A fresh page: no target, no picker.
  void reset();

  [[nodiscard]] const std::optional<InstalledApp>& app() const { return target_; }
  [[nodiscard]] const std::optional<CliTool>& tool() const { return cliTarget_; }
  [[nodiscard]] const std::vector<InstalledApp>& candidates() const { return candidates_; }
  [[nodiscard]] bool showsPicker() const { return showDeepLinkPicker_; }
  [[nodiscard]] UninstallSheetModel* appSheet() const { return appSheet_; }
  [[nodiscard]] CliUninstallSheetModel* cliSheet() const { return cliSheet_; }
  // The targets as QML reads them, empty without one; the picker's rows as "name · identifier".
  [[nodiscard]] SoftwareAppTargetValue appTarget() const;
  [[nodiscard]] SoftwareToolTargetValue toolTarget() const;
  [[nodiscard]] QStringList candidateLabels() const;

  // An application is up for uninstalling or its candidates are on offer.
  [[nodiscard]] bool isPresenting() const { return target_ || showDeepLinkPicker_; }
  // Takes `app` as the target of the pending uninstall request, which is done with.
  void present(InstalledApp app);
  // Offers `candidates` in the picker.
  void offer(std::vector<InstalledApp> candidates);

  // Each answers whether it changed anything.
  // The inventoried application at `path` becomes the target; nothing for another path.
  bool openPreview(const std::string& path);
  // The unprotected tool with `toolID` becomes the target.
  bool requestCliUninstall(const std::string& toolID);
  // The candidate at `index` becomes the target; nothing for an index out of range.
  bool pickCandidate(int index);
  // Closes the picker, searching for what the request named, which is done with.
  void cancelPicker();
  bool pickerDismissed();

  // Drops the target; a result marks it cleaned in the service. The request is done with.
  void closeAppSheet(const std::optional<CleanupResult>& result);
  void closeCliSheet(const std::optional<CliUninstallResult>& result);

  // Makes or drops the sheet models to match the targets.
  void syncSheets();

 private:
  SoftwareService& service_;
  AppNavigator& navigator_;
  MainQueue& queue_;
  QObject& sheetParent_;
  std::function<void()> sheetClosed_;

  std::optional<InstalledApp> target_;
  std::optional<CliTool> cliTarget_;
  std::vector<InstalledApp> candidates_;
  bool showDeepLinkPicker_ = false;

  std::optional<SheetServices> sheetServices_;
  QPointer<UninstallSheetModel> appSheet_;
  QPointer<CliUninstallSheetModel> cliSheet_;
  std::string cliSheetToolID_;
};

}  // namespace corvane
