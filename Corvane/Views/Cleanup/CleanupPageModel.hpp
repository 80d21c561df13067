// The cleanup page's model: the cleanup service's state as QML reads it, the page's own view
// state (open categories, listed items, the confirmation sheet, the file shown in the preview
// panel), and the page's operations. The page holds view state only: scanning, selection and
// every move to the Trash go through the service's operations.
//
// Lives on the GUI thread, where the service lives. Its properties change in groups, each with a
// signal of its own, emitted only when a value of the group changed: the phase, the scan's
// progress, its hint, its journey, the preview, the selection and the assistant's review; so a
// progress tick re-evaluates only what shows the progress. Every text is built here, in the
// interface language.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/Junk/CleanupService.hpp>
#include <PlatformKit/Cancellation.hpp>
#include <PlatformKit/PlatformContext.hpp>
#include <PlatformKit/Signal.hpp>

#include "Views/Cleanup/CleanupConfirmationValue.hpp"
#include "Views/Cleanup/CleanupDoneSummaryValue.hpp"
#include "Views/Cleanup/CleanupPreviewRowModel.hpp"
#include "Views/Cleanup/CleanupPreviewState.hpp"
#include "Views/Cleanup/CleanupQuickLookValue.hpp"
#include "Views/Scan/CVScanJourney.hpp"

namespace corvane {

class CleanupPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the cleanup page's model over its cleanup service")

 public:
  // What fills the scan workbench.
  enum class Content { Idle, Scanning, Stopped, Preview, Rescan, Cleaning, Done, Failed };
  Q_ENUM(Content)
  enum class PreparationFailure { None, ExpiredPreview, ChangedTargets, NoEligibleItems };
  Q_ENUM(PreparationFailure)

  // The phase.
  Q_PROPERTY(Content content READ content NOTIFY phaseChanged)
  Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY phaseChanged)
  Q_PROPERTY(PreparationFailure preparationFailure READ preparationFailure NOTIFY phaseChanged)
  // The rescan card's detail: why the preview must be scanned again.
  Q_PROPERTY(QString rescanDetail READ rescanDetail NOTIFY phaseChanged)
  // The action bar's status line (a preparation failure, or the notice that the preview must be
  // rescanned); empty when none. A failure is shown in the danger colour.
  Q_PROPERTY(QString actionBarStatus READ actionBarStatus NOTIFY phaseChanged)
  Q_PROPERTY(bool actionBarStatusIsFailure READ actionBarStatusIsFailure NOTIFY phaseChanged)
  Q_PROPERTY(QString actionHelp READ actionHelp NOTIFY phaseChanged)
  Q_PROPERTY(bool isPreviewPhase READ isPreviewPhase NOTIFY phaseChanged)
  Q_PROPERTY(bool hasFreshPreview READ hasFreshPreview NOTIFY phaseChanged)
  Q_PROPERTY(bool hasStalePreview READ hasStalePreview NOTIFY phaseChanged)
  Q_PROPERTY(bool canEditSelection READ canEditSelection NOTIFY phaseChanged)
  Q_PROPERTY(bool showsActionBar READ showsActionBar NOTIFY phaseChanged)
  Q_PROPERTY(corvane::CleanupDoneSummaryValue doneSummary READ doneSummary NOTIFY phaseChanged)
  // The fraction done of the scan or the Trash run.
  Q_PROPERTY(double progress READ progress NOTIFY progressChanged)
  // The scan's language-neutral hint, and the scanning card's title made from it.
  Q_PROPERTY(QString scanHint READ scanHint NOTIFY hintChanged)
  Q_PROPERTY(QString scanTitle READ scanTitle NOTIFY hintChanged)
  // The journey as the scan views read it, and its status.
  Q_PROPERTY(corvane::CVScanJourney journey READ journey NOTIFY journeyChanged)
  Q_PROPERTY(corvane::CVScanStatus::Status journeyStatus READ journeyStatus NOTIFY journeyChanged)
  Q_PROPERTY(QStringList stageIDs READ stageIDs CONSTANT)
  // The preview.
  Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY previewChanged)
  Q_PROPERTY(int foundCount READ foundCount NOTIFY previewChanged)
  Q_PROPERTY(bool hasPartialGroup READ hasPartialGroup NOTIFY previewChanged)
  // The preview's total as a byte text, "0 B" when nothing.
  Q_PROPERTY(QString totalBytesText READ totalBytesText NOTIFY previewChanged)
  // The summary bar's headline: the items found while a scan runs or was stopped, else the
  // preview's total; and the text shown in place of an empty list.
  Q_PROPERTY(QString headline READ headline NOTIFY previewChanged)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY previewChanged)
  // The items the last Trash run cleaned, and the notice of them; empty while a scan runs.
  Q_PROPERTY(int cleanedCount READ cleanedCount NOTIFY previewChanged)
  Q_PROPERTY(QString cleanedText READ cleanedText NOTIFY previewChanged)
  Q_PROPERTY(int selectableCount READ selectableCount NOTIFY previewChanged)
  Q_PROPERTY(int lowRiskCount READ lowRiskCount NOTIFY previewChanged)
  // The selection.
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedBytesText READ selectedBytesText NOTIFY selectionChanged)
  Q_PROPERTY(bool allSelectableSelected READ allSelectableSelected NOTIFY selectionChanged)
  Q_PROPERTY(
      bool selectedIncludesTrashEmpty READ selectedIncludesTrashEmpty NOTIFY selectionChanged)
  Q_PROPERTY(
      corvane::CleanupConfirmationValue confirmation READ confirmation NOTIFY selectionChanged)
  // The assistant's review.
  Q_PROPERTY(bool isAIEnriching READ isAIEnriching NOTIFY assistantChanged)
  Q_PROPERTY(QString aiNarrative READ aiNarrative NOTIFY assistantChanged)
  Q_PROPERTY(QString lastAIError READ lastAIError NOTIFY assistantChanged)
  // The line shown while the assistant writes its review.
  Q_PROPERTY(QString aiBusyText READ aiBusyText NOTIFY assistantChanged)
  // The list's rows; each row keeps its identity across changes.
  Q_PROPERTY(corvane::CleanupPreviewRowModel* rowModel READ rowModel CONSTANT)
  // The page's own state.
  Q_PROPERTY(bool confirmTrash READ confirmTrash NOTIFY confirmTrashChanged)
  // The row a focus request last scrolled to, until a list of the finished preview showed it
  // (a list made later, when the scan ends, scrolls there too).
  Q_PROPERTY(QString scrollTarget READ scrollTarget NOTIFY scrollTargetChanged)
  // The file shown in the preview panel (empty when none) and what the panel shows of it.
  Q_PROPERTY(QString quickLookPath READ quickLookPath NOTIFY quickLookChanged)
  Q_PROPERTY(corvane::CleanupQuickLookValue quickLook READ quickLook NOTIFY quickLookChanged)

 public:
  // `service` must outlive the model; `context` gives the home folder that paths are shown
  // relative to.
  explicit CleanupPageModel(CleanupService& service, PlatformContext context,
                            QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(CleanupPageModel)
  ~CleanupPageModel() override;

  [[nodiscard]] CleanupService& service() const { return service_; }

  // Whether the assistant can be used now; read when a scan starts, or when a resumed scan ends.
  // Without one the assistant counts as unusable.
  void setAIConfigured(std::function<bool()> configured) { aiConfigured_ = std::move(configured); }
  // Runs after each scan that the page started (the assistant's review of the new preview), with
  // whether the review may use the assistant. It holds no reference to the page.
  void setReviewAfterScan(std::function<void(bool useAI)> review) {
    reviewAfterScan_ = std::move(review);
  }

  [[nodiscard]] Content content() const;
  [[nodiscard]] QString failureMessage() const;
  [[nodiscard]] PreparationFailure preparationFailure() const;
  [[nodiscard]] QString rescanDetail() const;
  [[nodiscard]] QString actionBarStatus() const;
  [[nodiscard]] bool actionBarStatusIsFailure() const;
  [[nodiscard]] QString actionHelp() const;
  [[nodiscard]] bool isPreviewPhase() const;
  [[nodiscard]] bool hasFreshPreview() const { return service_.hasFreshPreview(); }
  [[nodiscard]] bool hasStalePreview() const { return service_.hasStalePreview(); }
  [[nodiscard]] bool canEditSelection() const { return service_.canEditSelection(); }
  [[nodiscard]] bool showsActionBar() const;
  [[nodiscard]] int cleanedCount() const;
  [[nodiscard]] QString cleanedText() const;
  [[nodiscard]] CleanupDoneSummaryValue doneSummary() const;
  [[nodiscard]] double progress() const;
  [[nodiscard]] QString scanHint() const;
  [[nodiscard]] QString scanTitle() const;
  [[nodiscard]] CVScanJourney journey() const;
  [[nodiscard]] CVScanStatus::Status journeyStatus() const;
  [[nodiscard]] static QStringList stageIDs();
  [[nodiscard]] bool hasGroups() const { return !service_.groups().empty(); }
  [[nodiscard]] int foundCount() const;
  [[nodiscard]] bool hasPartialGroup() const;
  [[nodiscard]] QString totalBytesText() const;
  [[nodiscard]] QString headline() const;
  [[nodiscard]] QString emptyText() const;
  [[nodiscard]] int selectableCount() const { return static_cast<int>(service_.selectableCount()); }
  [[nodiscard]] int lowRiskCount() const { return static_cast<int>(service_.lowRiskCount()); }
  [[nodiscard]] int selectedCount() const { return static_cast<int>(service_.selectedCount()); }
  [[nodiscard]] QString selectedBytesText() const;
  [[nodiscard]] bool allSelectableSelected() const { return service_.allSelectableSelected(); }
  [[nodiscard]] bool selectedIncludesTrashEmpty() const;
  [[nodiscard]] CleanupConfirmationValue confirmation() const;
  [[nodiscard]] bool isAIEnriching() const { return service_.isAIEnriching(); }
  [[nodiscard]] QString aiNarrative() const;
  [[nodiscard]] QString lastAIError() const;
  [[nodiscard]] QString aiBusyText() const;
  [[nodiscard]] CleanupPreviewRowModel* rowModel() { return &rowModel_; }
  [[nodiscard]] const std::vector<CleanupPreviewRow>& rows() const { return rowModel_.rows(); }
  [[nodiscard]] bool confirmTrash() const { return confirmTrash_; }
  [[nodiscard]] QString scrollTarget() const { return scrollTarget_; }
  Q_INVOKABLE void clearScrollTarget();
  [[nodiscard]] QString quickLookPath() const { return quickLookPath_; }
  [[nodiscard]] CleanupQuickLookValue quickLook() const { return quickLook_; }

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
  // The interface language changed: every text is built again.
  Q_INVOKABLE void languageChanged();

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
  void phaseChanged();
  void progressChanged();
  void hintChanged();
  void journeyChanged();
  void previewChanged();
  void selectionChanged();
  void assistantChanged();
  void confirmTrashChanged();
  void scrollTargetChanged();
  void quickLookChanged();
  // The list should bring the row with `rowID` to the top.
  void scrollToRow(const QString& rowID);

 private:
  // The values of each group of properties that decide whether its signal is emitted.
  struct Published {
    struct Phase {
      Content content = Content::Idle;
      QString failureMessage;
      PreparationFailure preparationFailure = PreparationFailure::None;
      bool isPreviewPhase = false;
      bool hasFreshPreview = false;
      bool hasStalePreview = false;
      bool canEditSelection = false;
      bool showsActionBar = false;
      friend bool operator==(const Phase&, const Phase&) = default;
    };
    struct Preview {
      int foundCount = 0;
      bool hasPartialGroup = false;
      std::uint64_t totalBytes = 0;
      int selectableCount = 0;
      int lowRiskCount = 0;
      CVScanStatus::Status journeyStatus = CVScanStatus::Status::Idle;
      int cleanedCount = 0;
      friend bool operator==(const Preview&, const Preview&) = default;
    };
    struct Selection {
      int selectedCount = 0;
      std::uint64_t selectedBytes = 0;
      bool allSelectableSelected = false;
      bool selectedIncludesTrashEmpty = false;
      friend bool operator==(const Selection&, const Selection&) = default;
    };
    Phase phase;
    double progress = 0;
    QString hint;
    CVScanJourney journey;
    Preview preview;
    Selection selection;
  };

  void serviceChanged(CleanupService::Property property);
  // Emits the signal of every group whose values changed (of every group when `all`), and
  // rebuilds the list's rows when what they show may have changed: the groups (their items and
  // selection) or the phase (whether the selection can be edited).
  void publish(bool all = false, bool groupsChanged = false);
  void viewStateChanged();
  void setConfirmTrash(bool shown);
  [[nodiscard]] Published published() const;
  void applyPendingFocus();
  // The service's scan, followed by the review the page asked for; `useAI` absent means it is
  // read when the scan ends.
  void startScan(CleanupService::ScanOptions options, std::optional<bool> useAI);
  [[nodiscard]] bool aiConfigured() const { return aiConfigured_ && aiConfigured_(); }

  [[nodiscard]] std::vector<CleanupPreviewRow> buildRows() const;
  [[nodiscard]] CleanupPreviewRow headerRow(const CleanupCategoryGroup& group) const;
  [[nodiscard]] CleanupPreviewRow itemRow(const CleanableItem& item) const;

  CleanupService& service_;
  PlatformContext context_;
  CleanupPreviewState preview_;
  std::function<bool()> aiConfigured_;
  std::function<void(bool)> reviewAfterScan_;
  bool confirmTrash_ = false;
  QString scrollTarget_;
  QString quickLookPath_;
  CleanupQuickLookValue quickLook_;
  std::vector<CleanupCategory> shownCategories_;
  CleanupPreviewRowModel rowModel_;
  Published published_;
  CancellationSource reconcile_;
  Connection serviceObserver_;
};

}  // namespace corvane
