// The AI tool cleanup page's model: the service's state as QML reads it (which card shows, the
// result header, the sections with their groups and the rows of the open groups, the selection
// bar), the page's own view state (open groups, row limits, the frozen confirmation, the tool
// uninstall sheet, the file in the preview panel) and the page's operations. Selection, scans and
// cleaning go through the service.
//
// GUI thread only, like the service. Every change of the service or of the view state is
// announced through `changed()`; the texts are built here, in the interface language.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/AITools/AIResource.hpp>
#include <CleanupKit/CliTools/CliUninstallResult.hpp>
#include <PlatformKit/Signal.hpp>

#include "Services/AI/AIToolCleanupService.hpp"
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

  Q_PROPERTY(int card READ card NOTIFY changed)
  Q_PROPERTY(QString cardTitle READ cardTitle NOTIFY changed)
  Q_PROPERTY(QString cardDetail READ cardDetail NOTIFY changed)
  Q_PROPERTY(bool cardCompact READ cardCompact NOTIFY changed)
  Q_PROPERTY(corvane::CVScanJourney journey READ journey NOTIFY changed)
  Q_PROPERTY(QStringList stageIDs READ stageIDs CONSTANT)
  Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY changed)
  Q_PROPERTY(bool showsScanActivity READ showsScanActivity NOTIFY changed)
  Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
  Q_PROPERTY(bool canChoose READ canChoose NOTIFY changed)
  Q_PROPERTY(bool isPreviewPhase READ isPreviewPhase NOTIFY changed)
  // The result header.
  Q_PROPERTY(bool showsResultHeader READ showsResultHeader NOTIFY changed)
  Q_PROPERTY(QString summaryTitle READ summaryTitle NOTIFY changed)
  Q_PROPERTY(QString inUseLine READ inUseLine NOTIFY changed)
  // The page-wide selection controls.
  Q_PROPERTY(bool showsSelectionControls READ hasPreview NOTIFY changed)
  Q_PROPERTY(bool canSelectLowRisk READ canSelectLowRisk NOTIFY changed)
  Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
  // The last cleaning run: its line, whether it failed anywhere, the failures heading and the
  // first 20 failures.
  Q_PROPERTY(bool hasResult READ hasResult NOTIFY changed)
  Q_PROPERTY(QString resultTitle READ resultTitle NOTIFY changed)
  Q_PROPERTY(bool resultHasErrors READ resultHasErrors NOTIFY changed)
  Q_PROPERTY(QString failuresTitle READ failuresTitle NOTIFY changed)
  Q_PROPERTY(QStringList failures READ failures NOTIFY changed)
  // Issue lines ({text, code}) outside every section; the sections in page order.
  Q_PROPERTY(QVariantList pageIssues READ pageIssues NOTIFY changed)
  Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
  Q_PROPERTY(bool showsNoResults READ showsNoResults NOTIFY changed)
  // The selection bar.
  Q_PROPERTY(bool showsFooter READ showsFooter NOTIFY changed)
  Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
  Q_PROPERTY(QString selectedBytesText READ selectedBytesText NOTIFY changed)
  Q_PROPERTY(bool canClean READ canClean NOTIFY changed)
  // The cleaning run's progress, or null outside a run.
  Q_PROPERTY(QVariant progress READ progress NOTIFY changed)
  // The confirmation sheet: shown, its body, its resources ({path, shown, bytes}) and whether it
  // still matches the service.
  Q_PROPERTY(bool confirming READ confirming NOTIFY changed)
  Q_PROPERTY(QString confirmBody READ confirmBody NOTIFY changed)
  Q_PROPERTY(QVariantList confirmResources READ confirmResources NOTIFY changed)
  Q_PROPERTY(bool confirmEnabled READ confirmEnabled NOTIFY changed)
  Q_PROPERTY(corvane::CliUninstallSheetModel* cliSheet READ cliSheet NOTIFY changed)
  Q_PROPERTY(QString quickLookPath READ quickLookPath NOTIFY changed)
  Q_PROPERTY(corvane::CleanupQuickLookValue quickLook READ quickLook NOTIFY changed)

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

  [[nodiscard]] int card() const;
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
  [[nodiscard]] QVariantList pageIssues() const;
  [[nodiscard]] QVariantList sections() const;
  [[nodiscard]] bool showsNoResults() const;
  [[nodiscard]] bool showsFooter() const;
  [[nodiscard]] int selectedCount() const { return static_cast<int>(service_.selectedCount()); }
  [[nodiscard]] QString selectedBytesText() const;
  [[nodiscard]] bool canClean() const { return service_.canClean(); }
  [[nodiscard]] QVariant progress() const;
  [[nodiscard]] bool confirming() const { return confirmation_.has_value(); }
  [[nodiscard]] QString confirmBody() const;
  [[nodiscard]] QVariantList confirmResources() const;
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
  Q_INVOKABLE void languageChanged() { Q_EMIT changed(); }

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
  void changed();

 private:
  struct Confirmation {
    std::int64_t revision = 0;
    std::vector<AICleanupCandidate> items;
    std::vector<AIResource> resources;
    std::set<std::string> ids;
  };

  [[nodiscard]] const AIToolCleanupGroup* group(const QString& groupID) const;
  [[nodiscard]] const AICleanupCandidate* candidate(const QString& candidateID) const;
  [[nodiscard]] QVariantMap groupValue(const AIToolCleanupGroup& group) const;
  [[nodiscard]] QVariantMap rowValue(const AICleanupCandidate& candidate) const;
  [[nodiscard]] QVariantList issueLines(std::optional<AIDataSection> section) const;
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
  Connection serviceObserver_;
};

}  // namespace corvane
