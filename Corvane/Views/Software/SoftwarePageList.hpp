// The software page's two lists as QML binds to them: the application list in size tiers (each
// tier and the unmeasured group collapsible, one row focused and scrolled to), the tool list, and
// the list kind and order on show as QML's choices. The service holds the inventories, the kind,
// the order and the search; the list holds what the page adds to them and builds the rows.
//
// Lives on the GUI thread with the page model that owns it.
#pragma once

#include <QString>
#include <set>
#include <string>
#include <vector>

#include <CleanupKit/Uninstall/SoftwareService.hpp>

#include "Views/Software/SoftwareListChoice.hpp"
#include "Views/Software/SoftwareListRowModel.hpp"

namespace corvane {

class SoftwarePageList {
 public:
  // `service` must outlive the list. `ownBundleID` names this application's own bundle.
  SoftwarePageList(SoftwareService& service, std::string ownBundleID);

  // A fresh page: every group open, no row focused.
  void reset();

  [[nodiscard]] SoftwareListChoice::Kind listKind() const;
  void setListKind(SoftwareListChoice::Kind kind);
  [[nodiscard]] SoftwareListChoice::Order sort() const;
  void setSort(SoftwareListChoice::Order sort);

  [[nodiscard]] SoftwareListRowModel* appRows() { return &appRows_; }
  [[nodiscard]] SoftwareListRowModel* cliRows() { return &cliRows_; }
  [[nodiscard]] QString focusedAppID() const { return focusedAppID_; }
  [[nodiscard]] QString scrollTargetAppID() const { return scrollTargetAppID_; }
  [[nodiscard]] const std::set<SoftwareSizeTier>& collapsedTiers() const { return collapsed_; }
  [[nodiscard]] bool unmeasuredCollapsed() const { return unmeasuredCollapsed_; }

  // Collapses or opens the tier named by its raw value; false for a name that is no tier.
  bool toggleTier(const QString& tier);
  void toggleUnmeasured() { unmeasuredCollapsed_ = !unmeasuredCollapsed_; }
  // False when no row was to be scrolled to.
  bool clearScrollTarget();
  // Opens the tier that holds `app` and focuses its row, to be scrolled to.
  void focus(const InstalledApp& app);
  void clearFocus() { focusedAppID_.clear(); }

  // Rebuilds both lists' rows from the service.
  void update();

  // Whether something, a dangling link included, lies at `path`.
  [[nodiscard]] static bool pathExists(const QString& path);

 private:
  [[nodiscard]] std::vector<SoftwareListRow> buildAppRows() const;
  [[nodiscard]] std::vector<SoftwareListRow> buildCliRows() const;
  [[nodiscard]] SoftwareListRow appRow(const InstalledApp& app, bool separator) const;

  SoftwareService& service_;
  std::string ownBundleID_;
  std::set<SoftwareSizeTier> collapsed_;
  bool unmeasuredCollapsed_ = false;
  QString focusedAppID_;
  QString scrollTargetAppID_;
  SoftwareListRowModel appRows_;
  SoftwareListRowModel cliRows_;
};

}  // namespace corvane
