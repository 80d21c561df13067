// The cleanup page's model: the cleanup service's state as QML reads it, the page's own view
// state (open categories, listed items, the confirmation sheet, the file shown in the preview
// panel), and the page's operations. The page holds view state only: scanning, selection and
// every move to the Trash go through the service's operations.
//
// Lives on the GUI thread, where the service lives; `changed` follows every change of the
// service's published state and of the page's view state.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Signal.hpp>

#include "Views/Cleanup/CleanupPreviewRowModel.hpp"
#include "Views/Cleanup/CleanupPreviewState.hpp"

namespace corvane {

class CleanupPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the cleanup page's model over its cleanup service")

  // "idle", "scanning", "stopped", "preview", "rescan", "cleaning", "done" or "failed".
  Q_PROPERTY(QString content READ content NOTIFY changed)
  Q_PROPERTY(QVariantMap journey READ journey NOTIFY changed)
  Q_PROPERTY(QStringList stageIDs READ stageIDs CONSTANT)
  Q_PROPERTY(QString journeyStatus READ journeyStatus NOTIFY changed)
  Q_PROPERTY(QString scanHint READ scanHint NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
  // "", "expiredPreview", "changedTargets" or "noEligibleItems".
  Q_PROPERTY(QString preparationFailure READ preparationFailure NOTIFY changed)
  Q_PROPERTY(bool isPreviewPhase READ isPreviewPhase NOTIFY changed)
  Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY changed)
  Q_PROPERTY(int foundCount READ foundCount NOTIFY changed)
  Q_PROPERTY(bool hasPartialGroup READ hasPartialGroup NOTIFY changed)
  // The preview's total as a byte text, "0 B" when nothing.
  Q_PROPERTY(QString totalBytesText READ totalBytesText NOTIFY changed)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
  Q_PROPERTY(QString selectedBytesText READ selectedBytesText NOTIFY changed)
  Q_PROPERTY(int selectableCount READ selectableCount NOTIFY changed)
  Q_PROPERTY(int lowRiskCount READ lowRiskCount NOTIFY changed)
  Q_PROPERTY(bool allSelectableSelected READ allSelectableSelected NOTIFY changed)
  Q_PROPERTY(bool canEditSelection READ canEditSelection NOTIFY changed)
  Q_PROPERTY(bool hasFreshPreview READ hasFreshPreview NOTIFY changed)
  Q_PROPERTY(bool hasStalePreview READ hasStalePreview NOTIFY changed)
  Q_PROPERTY(bool showsActionBar READ showsActionBar NOTIFY changed)
  Q_PROPERTY(bool selectedIncludesTrashEmpty READ selectedIncludesTrashEmpty NOTIFY changed)
  Q_PROPERTY(int cleanedCount READ cleanedCount NOTIFY changed)
  Q_PROPERTY(bool isAIEnriching READ isAIEnriching NOTIFY changed)
  Q_PROPERTY(QString aiNarrative READ aiNarrative NOTIFY changed)
  Q_PROPERTY(QString lastAIError READ lastAIError NOTIFY changed)
  // One map per row of the preview list (see CleanupPreviewRows).
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  // The same rows as a list model that keeps each row's identity, for the list view.
  Q_PROPERTY(corvane::CleanupPreviewRowModel* rowModel READ rowModel CONSTANT)
  Q_PROPERTY(bool confirmTrash READ confirmTrash NOTIFY changed)
  // {titleKey, actionKey, canConfirm, revocablePaths, permanentPaths, revocableBytes,
  //  permanentBytes, hasRevocable, hasPermanent}: the sheet's values.
  Q_PROPERTY(QVariantMap confirmation READ confirmation NOTIFY changed)
  // The done summary's values; empty outside the done phase.
  Q_PROPERTY(QVariantMap doneSummary READ doneSummary NOTIFY changed)
  // The row a focus request last scrolled to, until a list of the finished preview showed it
  // (a list made later, when the scan ends, scrolls there too).
  Q_PROPERTY(QString scrollTarget READ scrollTarget NOTIFY changed)
  // The file shown in the preview panel; empty when none.
  Q_PROPERTY(QString quickLookPath READ quickLookPath NOTIFY changed)
  // What the preview panel shows of it: {status: "shown", "notRegular" or "unreadable", kind:
  // "image", "text", "folder" or "other", name, size (byte text), text, imageSource (a data URL),
  // truncated}; read once when the panel opens.
  Q_PROPERTY(QVariantMap quickLook READ quickLook NOTIFY changed)

 public:
  // `service` must outlive the model; `context` gives the home folder that paths are shown
  // relative to.
  explicit CleanupPageModel(CleanupService& service,
                            PlatformContext context = PlatformContext::shared(),
                            QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CleanupPageModel)
  ~CleanupPageModel() override;

  [[nodiscard]] CleanupService& service() const { return service_; }

  // Runs after each scan that the page started (the assistant's review of the new preview).
  void setReviewAfterScan(std::function<void()> review) { reviewAfterScan_ = std::move(review); }

  [[nodiscard]] QString content() const;
  [[nodiscard]] QVariantMap journey() const;
  [[nodiscard]] static QStringList stageIDs();
  [[nodiscard]] QString journeyStatus() const;
  [[nodiscard]] QString scanHint() const;
  [[nodiscard]] double progress() const;
  [[nodiscard]] QString failureMessage() const;
  [[nodiscard]] QString preparationFailure() const;
  [[nodiscard]] bool isPreviewPhase() const;
  [[nodiscard]] bool hasGroups() const { return !service_.groups().empty(); }
  [[nodiscard]] int foundCount() const;
  [[nodiscard]] bool hasPartialGroup() const;
  [[nodiscard]] QString totalBytesText() const;
  [[nodiscard]] int selectedCount() const { return static_cast<int>(service_.selectedCount()); }
  [[nodiscard]] QString selectedBytesText() const;
  [[nodiscard]] int selectableCount() const { return static_cast<int>(service_.selectableCount()); }
  [[nodiscard]] int lowRiskCount() const { return static_cast<int>(service_.lowRiskCount()); }
  [[nodiscard]] bool allSelectableSelected() const { return service_.allSelectableSelected(); }
  [[nodiscard]] bool canEditSelection() const { return service_.canEditSelection(); }
  [[nodiscard]] bool hasFreshPreview() const { return service_.hasFreshPreview(); }
  [[nodiscard]] bool hasStalePreview() const { return service_.hasStalePreview(); }
  [[nodiscard]] bool showsActionBar() const;
  [[nodiscard]] bool selectedIncludesTrashEmpty() const;
  [[nodiscard]] int cleanedCount() const;
  [[nodiscard]] bool isAIEnriching() const { return service_.isAIEnriching(); }
  [[nodiscard]] QString aiNarrative() const;
  [[nodiscard]] QString lastAIError() const;
  [[nodiscard]] QVariantList rows() const;
  [[nodiscard]] CleanupPreviewRowModel* rowModel() { return &rowModel_; }
  [[nodiscard]] bool confirmTrash() const { return confirmTrash_; }
  [[nodiscard]] QVariantMap confirmation() const;
  [[nodiscard]] QVariantMap doneSummary() const;
  [[nodiscard]] QString scrollTarget() const { return scrollTarget_; }
  Q_INVOKABLE void clearScrollTarget();
  [[nodiscard]] QString quickLookPath() const { return quickLookPath_; }
  [[nodiscard]] QVariantMap quickLook() const { return quickLook_; }

  // Scans.
  // A forced scan; `preservingSelection` only for the summary bar's rescan.
  Q_INVOKABLE void runScan(bool preservingSelection = false);
  // A scan unless one runs, a Trash run or a review is under way, or a fresh preview exists.
  Q_INVOKABLE void runScanIfNeeded();
  Q_INVOKABLE void resumeScan();
  Q_INVOKABLE void cancelScan();
  // The refresh command: a forced scan dropping the selection, unless a scan or a Trash run is
  // under way.
  Q_INVOKABLE void refresh();
  // The window came to the foreground again: the service keeps, expires or drops its preview.
  Q_INVOKABLE void sceneBecameActive();
  // The interface language changed: the texts built here (item titles, explanations, tags) are
  // built again.
  Q_INVOKABLE void languageChanged() { Q_EMIT changed(); }

  // Preview list.
  Q_INVOKABLE void toggleCategory(const QString& category);
  Q_INVOKABLE void setCategorySelected(const QString& category, bool selected);
  Q_INVOKABLE void setItemSelected(const QString& itemID, bool selected);
  Q_INVOKABLE void toggleItemPaths(const QString& itemID);
  Q_INVOKABLE void showMore(const QString& category, int limit);
  Q_INVOKABLE void selectLowRisk();
  Q_INVOKABLE void selectAll();
  Q_INVOKABLE void clearSelection();
  // A category to open and scroll to once its group exists; answered through `scrollToRow`.
  Q_INVOKABLE void focusCategory(const QString& category);
  [[nodiscard]] Q_INVOKABLE bool isExpanded(const QString& category) const;

  // Confirmation and summary.
  Q_INVOKABLE void requestConfirmation();
  Q_INVOKABLE void cancelConfirmation();
  Q_INVOKABLE void confirmCleanup();
  Q_INVOKABLE void reviewFailedItems();
  Q_INVOKABLE void finishSummary();

  // Items.
  Q_INVOKABLE void reveal(const QString& path);
  Q_INVOKABLE void showQuickLook(const QString& path);
  Q_INVOKABLE void closeQuickLook();
  [[nodiscard]] Q_INVOKABLE static bool pathExists(const QString& path);

 Q_SIGNALS:
  void changed();
  // The list should bring the row with `rowID` to the top.
  void scrollToRow(const QString& rowID);

 private:
  void serviceChanged(CleanupService::Property property);
  void applyPendingFocus();
  void startScan(bool preservingSelection, bool resuming);

  [[nodiscard]] QVariantMap headerRow(const CleanupCategoryGroup& group) const;
  [[nodiscard]] QVariantMap itemRow(const CleanableItem& item) const;

  CleanupService& service_;
  PlatformContext context_;
  CleanupPreviewState preview_;
  std::function<void()> reviewAfterScan_;
  bool confirmTrash_ = false;
  QString scrollTarget_;
  QString quickLookPath_;
  QVariantMap quickLook_;
  std::vector<CleanupCategory> shownCategories_;
  CleanupPreviewRowModel rowModel_;
  CancellationSource reconcile_;
  Connection serviceObserver_;
};

}  // namespace corvane
