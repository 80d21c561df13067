// The AI tool cleanup page's model: the service's state as QML reads it (which card shows, the
// result header, the sections with their groups and the rows of the open groups, the selection
// bar), the page's own view state (open groups, row limits, the frozen confirmation, the tool
// uninstall sheet, the file in the preview panel) and the page's operations. Selection, scans and
// cleaning go through the service.
//
// GUI thread only, like the service. Its properties change in groups, each with a signal of its
// own, emitted only when a value of the group changed: the card, the result, the preview, the
// selection bar, the confirmation, the tool uninstall sheet and the preview panel; so a progress
// tick re-evaluates only the selection bar. The texts are built here, in the interface language.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/AI/AIToolCleanupService.hpp"
#include "Views/AITools/AIToolCleanupPageValues.hpp"
#include "Views/Cleanup/CleanupQuickLookValue.hpp"
#include "Views/Scan/CVScanJourney.hpp"
#include "Views/Software/CliUninstallSheetModel.hpp"

namespace corvane {

class AIToolCleanupPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("The application creates the AI tool cleanup page's model over its service")

 public:
  // The scan activity card on show.
  enum Card { NoCard, StartCard, RunningCard, ResumeCard, RescanCard };
  Q_ENUM(Card)

  // The card and the phase.
  Q_PROPERTY(Card card READ card NOTIFY phaseChanged)
  Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY phaseChanged)
  Q_PROPERTY(QString cardDetail READ cardDetail NOTIFY phaseChanged)
  Q_PROPERTY(bool cardCompact READ cardCompact NOTIFY phaseChanged)
  Q_PROPERTY(corvane::CVScanJourney journey READ journey NOTIFY phaseChanged)
  Q_PROPERTY(QStringList stageIDs READ stageIDs CONSTANT)
  Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY phaseChanged)
  Q_PROPERTY(bool showsScanActivity READ showsScanActivity NOTIFY phaseChanged)
  Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY phaseChanged)
  Q_PROPERTY(bool canChoose READ canChoose NOTIFY phaseChanged)
  Q_PROPERTY(bool isPreviewPhase READ isPreviewPhase NOTIFY phaseChanged)
  // The result header, and the last cleaning run: its line, whether it failed anywhere, the
  // failures heading and the first 20 failures.
  Q_PROPERTY(bool showsResultHeader READ showsResultHeader NOTIFY resultChanged)
  Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY resultChanged)
  Q_PROPERTY(QString inUseLine READ inUseLine NOTIFY resultChanged)
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY resultChanged)
  Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY resultChanged)
  Q_PROPERTY(bool resultHasErrors READ resultHasErrors NOTIFY resultChanged)
  Q_PROPERTY(QString failuresTitle READ failuresTitle NOTIFY resultChanged)
  Q_PROPERTY(QStringList failures READ failures NOTIFY resultChanged)
  // The preview: the page-wide selection controls, the issue lines outside every section and
  // the sections in page order.
  Q_PROPERTY(bool showsSelectionControls READ hasPreview NOTIFY previewChanged)
  Q_PROPERTY(bool canSelectLowRisk READ canSelectLowRisk NOTIFY previewChanged)
  Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY previewChanged)
  Q_PROPERTY(QList<corvane::AIToolCleanupIssue> pageIssues READ pageIssues NOTIFY previewChanged)
  Q_PROPERTY(QList<corvane::AIToolCleanupSectionValue> sections READ sections NOTIFY previewChanged)
  Q_PROPERTY(bool showsNoResults READ showsNoResults NOTIFY previewChanged)
  // The selection bar, with the cleaning run's progress (null outside a run).
  Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY selectionChanged)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
  Q_PROPERTY(QString selectedBytesText READ selectedBytesText NOTIFY selectionChanged)
  Q_PROPERTY(bool canClean READ canClean NOTIFY selectionChanged)
  Q_PROPERTY(QVariant progress READ progress NOTIFY selectionChanged)
  // The confirmation sheet: shown, its body, its resources and whether it still matches the
  // service.
  Q_PROPERTY(bool confirming READ confirming NOTIFY confirmationChanged)
  Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY confirmationChanged)
  Q_PROPERTY(QList<corvane::AIToolCleanupConfirmResource> confirmResources READ confirmResources
                 NOTIFY confirmationChanged)
  Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY confirmationChanged)
  Q_PROPERTY(corvane::CliUninstallSheetModel* cliSheet READ cliSheet NOTIFY cliSheetChanged)
  Q_PROPERTY(QString quickLookPath READ quickLookPath NOTIFY quickLookChanged)
  Q_PROPERTY(corvane::CleanupQuickLookValue quickLook READ quickLook NOTIFY quickLookChanged)

  // What the page reaches outside the service.
  struct Hooks {
    std::function<void(const std::string&)> reveal;
    // The software service's cleaned marks of command-line tools.
    std::function<bool(const CliTool&)> isCLIToolCleaned;
    std::function<void(const CliTool&, const CliUninstallResult&)> markCLIToolCleaned;
    // Opens the software page on its command-line tool list.
    std::function<void()> openCliList;
    // The tool uninstall sheet's services; without them no sheet opens.
    std::optional<CliUninstallSheetModel::Services> cliSheet;
  };

  // `service` and `queue` must outlive the model.
  AIToolCleanupPageModel(AIToolCleanupService& service, Hooks hooks, MainQueue& queue,
                         QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(AIToolCleanupPageModel)
  ~AIToolCleanupPageModel() override;

  [[nodiscard]] AIToolCleanupService& service() const { return service_; }

  [[nodiscard]] Card card() const;
  [[nodiscard]] QString cardTitle() const;
  [[nodiscard]] QString cardDetail() const;
  [[nodiscard]] bool cardCompact() const;
  [[nodiscard]] CVScanJourney journey() const {
    return CVScanJourney::from(service_.scanJourney());
  }
  [[nodiscard]] static QStringList stageIDs();
  [[nodiscard]] bool hasScanContent() const;
  [[nodiscard]] bool hasPreview() const { return service_.hasPreview(); }
  [[nodiscard]] bool showsPreview() const { return hasScanContent() || hasPreview(); }
  [[nodiscard]] bool showsScanActivity() const;
  [[nodiscard]] bool isCleaning() const;
  [[nodiscard]] bool canChoose() const;
  [[nodiscard]] bool isPreviewPhase() const;
  [[nodiscard]] bool showsResultHeader() const;
  [[nodiscard]] QString summaryTitle() const;
  [[nodiscard]] QStringList inUseOwners() const;
  [[nodiscard]] QString inUseLine() const;
  [[nodiscard]] bool canSelectLowRisk() const;
  [[nodiscard]] bool canSelectAll() const;
  [[nodiscard]] bool hasResult() const { return service_.lastResult().has_value(); }
  [[nodiscard]] QString resultTitle() const;
  [[nodiscard]] bool resultHasErrors() const;
  [[nodiscard]] QString failuresTitle() const;
  [[nodiscard]] QStringList failures() const;
  [[nodiscard]] QList<AIToolCleanupIssue> pageIssues() const;
  [[nodiscard]] QList<AIToolCleanupSectionValue> sections() const;
  [[nodiscard]] bool showsNoResults() const;
  [[nodiscard]] bool showsFooter() const;
  [[nodiscard]] int selectedCount() const { return static_cast<int>(service_.selectedCount()); }
  [[nodiscard]] QString selectedBytesText() const;
  [[nodiscard]] bool canClean() const { return service_.canClean(); }
  [[nodiscard]] QVariant progress() const;
  [[nodiscard]] bool confirming() const { return confirmation_.has_value(); }
  [[nodiscard]] QString confirmBody() const;
  [[nodiscard]] QList<AIToolCleanupConfirmResource> confirmResources() const;
  [[nodiscard]] bool confirmEnabled() const;
  [[nodiscard]] CliUninstallSheetModel* cliSheet() const { return cliSheet_; }
  [[nodiscard]] QString quickLookPath() const { return quickLookPath_; }
  [[nodiscard]] CleanupQuickLookValue quickLook() const { return quickLook_; }
  [[nodiscard]] const std::set<std::string>& expanded() const { return expanded_; }
  [[nodiscard]] const std::map<std::string, int>& limits() const { return limits_; }

  // Scans.
  Q_INVOKABLE void startNewScan();
  Q_INVOKABLE void resumeScan();
  Q_INVOKABLE void cancelScan();
  // The refresh command: a new scan unless one runs or a cleaning run is under way.
  Q_INVOKABLE void refresh();
  // The page went off screen (another route, or the window hidden).
  Q_INVOKABLE void pageLeft() { service_.cancelScan(); }
  Q_INVOKABLE void languageChanged() { publish(); }

  // The preview.
  Q_INVOKABLE void toggleExpanded(const QString& groupID);
  Q_INVOKABLE void showMore(const QString& groupID);
  Q_INVOKABLE void toggleGroup(const QString& groupID);
  Q_INVOKABLE void toggleCandidate(const QString& candidateID);
  Q_INVOKABLE void selectLowRisk() { service_.selectLowRiskOnly(); }
  Q_INVOKABLE void selectAll() { service_.selectAllEligible(); }
  Q_INVOKABLE void deselectAll() { service_.deselectAll(); }
  Q_INVOKABLE void setAge(const QString& groupID, const QString& age);
  Q_INVOKABLE void openCliList();

  // The confirmation sheet.
  Q_INVOKABLE void requestConfirmation();
  Q_INVOKABLE void cancelConfirmation();
  Q_INVOKABLE void confirm();

  // Rows.
  Q_INVOKABLE void manage(const QString& candidateID);
  void closeCliSheet(const std::optional<CliUninstallResult>& result);
  Q_INVOKABLE void reveal(const QString& path);
  Q_INVOKABLE void showQuickLook(const QString& path);
  Q_INVOKABLE void closeQuickLook();
  [[nodiscard]] Q_INVOKABLE static bool pathExists(const QString& path);

  // The keys composed from raw values: a section's title, an age's and a state's.
  [[nodiscard]] static std::string sectionTitleKey(AIDataSection section);
  [[nodiscard]] static std::string ageTitleKey(AIConversationAge age);
  [[nodiscard]] static std::string stateTitleKey(AICandidateState state);

  // Rows shown per group at first and added by each show-more.
  static constexpr int rowsPerPage = 40;

 Q_SIGNALS:
  void phaseChanged();
  void resultChanged();
  void previewChanged();
  void selectionChanged();
  void confirmationChanged();
  void cliSheetChanged();
  void quickLookChanged();

 private:
  struct Confirmation {
    std::int64_t revision = 0;
    std::vector<AICleanupCandidate> items;
    std::vector<AIResource> resources;
    std::set<std::string> ids;
  };

  [[nodiscard]] const AIToolCleanupGroup* group(const QString& groupID) const;
  [[nodiscard]] const AICleanupCandidate* candidate(const QString& candidateID) const;
  // Each group's values as last announced.
  using PhaseValues =
      std::tuple<Card, QString, QString, bool, CVScanJourney, bool, bool, bool, bool, bool>;
  using ResultValues =
      std::tuple<bool, QString, QString, bool, QString, bool, QString, QStringList>;
  using PreviewValues = std::tuple<bool, bool, bool, QList<AIToolCleanupIssue>,
                                   QList<AIToolCleanupSectionValue>, bool>;
  using SelectionValues = std::tuple<bool, int, QString, bool, QVariant>;
  using ConfirmationValues = std::tuple<bool, QString, QList<AIToolCleanupConfirmResource>, bool>;
  using QuickLookValues = std::tuple<QString, CleanupQuickLookValue>;

  // Reads every value again and announces the groups that changed.
  void publish();
  [[nodiscard]] AIToolCleanupGroupValue groupValue(const AIToolCleanupGroup& group) const;
  [[nodiscard]] AIToolCleanupRow rowValue(const AICleanupCandidate& candidate) const;
  [[nodiscard]] QList<AIToolCleanupIssue> issueLines(std::optional<AIDataSection> section) const;
  [[nodiscard]] bool toolCleaned(const AICleanupCandidate& candidate) const;
  void syncCliSheet();

  AIToolCleanupService& service_;
  Hooks hooks_;
  MainQueue& queue_;
  std::set<std::string> expanded_;
  std::map<std::string, int> limits_;
  std::optional<Confirmation> confirmation_;
  std::optional<CliTool> cliTarget_;
  QPointer<CliUninstallSheetModel> cliSheet_;
  std::string cliSheetToolID_;
  QString quickLookPath_;
  CleanupQuickLookValue quickLook_;
  std::optional<PhaseValues> shownPhase_;
  std::optional<ResultValues> shownResult_;
  std::optional<PreviewValues> shownPreview_;
  std::optional<SelectionValues> shownSelection_;
  std::optional<ConfirmationValues> shownConfirmation_;
  CliUninstallSheetModel* shownCliSheet_ = nullptr;
  std::optional<QuickLookValues> shownQuickLook_;
  Connection serviceObserver_;
};

}  // namespace corvane
