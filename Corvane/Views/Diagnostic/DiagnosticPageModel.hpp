// The health page's model: the shared health scan service's state and the live score and hints as
// QML reads them, the moments at which the page scans or refreshes the cached report, the
// findings' actions and the quit of a finding's process. The page only lays out.
//
// Main thread only. Everything shown is computed once per change of the report, the scan state,
// the snapshot, the language or a refresh tick, and announced through `changed()`; the cards and
// the hints have signals of their own, emitted only when they differ, so their rows are kept
// while nothing in them changed.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/Signal.hpp>

#include "Foundation/Format/Format.hpp"
#include "Services/AI/AISettings.hpp"
#include "Services/Diagnostic/DiagnosticEnvironment.hpp"
#include "Services/Diagnostic/DiagnosticScanService.hpp"
#include "Services/Diagnostic/DiagnosticScoreBreakdown.hpp"
#include "Services/Navigation/AppNavigator.hpp"
#include "Views/Diagnostic/DiagnosticFindingValue.hpp"

namespace corvane {

class DiagnosticPageModel : public QObject {
  Q_OBJECT
  QML_ELEMENT

 public:
  // The score band's colour, after the theme's tokens.
  enum class Tint { Secondary, Success, Warning, Danger };
  Q_ENUM(Tint)

  // Set by the page: it is on screen (created in a visible window, or its window shown again).
  Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
  Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
  Q_PROPERTY(QString phaseHint READ phaseHint NOTIFY changed)
  // The time of the last scan in the interface locale; empty before any scan.
  Q_PROPERTY(QString lastScanTime READ lastScanTime NOTIFY changed)
  Q_PROPERTY(QString lastError READ lastError NOTIFY changed)
  Q_PROPERTY(QString greeting READ greeting NOTIFY changed)
  Q_PROPERTY(QString summary READ summary NOTIFY changed)
  Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed)
  Q_PROPERTY(Tint tint READ tint NOTIFY changed)
  // The total and the three domain scores: a number, or null when there is none.
  Q_PROPERTY(QVariant total READ total NOTIFY changed)
  Q_PROPERTY(QVariant loadScore READ loadScore NOTIFY changed)
  Q_PROPERTY(QVariant spaceScore READ spaceScore NOTIFY changed)
  Q_PROPERTY(QVariant memoryScore READ memoryScore NOTIFY changed)
  Q_PROPERTY(QString scoreMeta READ scoreMeta NOTIFY changed)
  Q_PROPERTY(QStringList liveHints READ liveHints NOTIFY liveHintsChanged)
  // The finding cards: each {kind, title, count, items: [{id, severity, title, detail, metric
  // (empty without), action, actionTitle, isAI, secondary: [{title, action}], optionsName}]};
  // actions by raw value ("openMonitor", "none").
  Q_PROPERTY(QList<corvane::DiagnosticFindingGroupValue> groups READ groups NOTIFY groupsChanged)
  // The card that says there is nothing to list, and its text.
  Q_PROPERTY(bool showsEmptyCard READ showsEmptyCard NOTIFY changed)
  Q_PROPERTY(QString emptyText READ emptyText NOTIFY changed)
  Q_PROPERTY(bool aiConfigured READ aiConfigured NOTIFY changed)
  // The outcome of the last quit; empty when none is shown.
  Q_PROPERTY(QString quitMessage READ quitMessage NOTIFY quitMessageChanged)

 public:
  // Where the page's actions lead.
  struct Callbacks {
    std::function<void(const DiagnosticFinding&)> openMonitor;
    std::function<void(const DiagnosticFinding&)> openCleanup;
    std::function<void(const DiagnosticFinding&)> openSoftware;
    std::function<void()> openAssistant;
    // Replaces the clipboard with plain text.
    std::function<void(const std::string&)> copy;
  };

  // What the model works with; `scan`, `snapshotChanged` (when given), the environment's members
  // and `mainQueue` must outlive the model. The follow-up scan of a quit holds only the service.
  struct Services {
    DiagnosticScanService& scan;
    std::function<MonitorSnapshot()> snapshot;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    DiagnosticEnvironment environment;
    std::function<AISettings()> loadSettings;
    std::string userName;
    // Read at each quit; the confirmer shows the question modally and answers later.
    std::function<AppNavigator::QuitSupport()> quitSupport;
    MainQueue& mainQueue;
    Callbacks callbacks;
    // Runs an appearance's settings load and scan once the application's start is over; empty:
    // at once.
    std::function<void(std::function<void()>)> afterLaunch;

    // The application's services, navigator and clipboard.
    [[nodiscard]] static Services application();
  };

  // The wait between a quit request and the scan after it.
  static constexpr Clock::Duration rescanDelay = std::chrono::milliseconds(800);

  // On the application's services (as QML creates it).
  explicit DiagnosticPageModel(QObject* parent = nullptr);
  explicit DiagnosticPageModel(Services services, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(DiagnosticPageModel)
  ~DiagnosticPageModel() override;

  [[nodiscard]] bool shown() const { return shown_; }
  // Becoming shown is an appearance: the settings are loaded again, the report refreshed, and a
  // scan starts unless one runs or a fresh result exists.
  void setShown(bool shown);

  [[nodiscard]] bool isScanning() const;
  [[nodiscard]] QString phaseHint() const;
  [[nodiscard]] QString lastScanTime() const;
  [[nodiscard]] QString lastError() const;
  [[nodiscard]] QString greeting() const;
  [[nodiscard]] QString summary() const;
  [[nodiscard]] QString statusTitle() const;
  [[nodiscard]] Tint tint() const;
  [[nodiscard]] QVariant total() const;
  [[nodiscard]] QVariant loadScore() const;
  [[nodiscard]] QVariant spaceScore() const;
  [[nodiscard]] QVariant memoryScore() const;
  [[nodiscard]] QString scoreMeta() const;
  [[nodiscard]] QStringList liveHints() const;
  [[nodiscard]] QList<DiagnosticFindingGroupValue> groups() const;
  [[nodiscard]] bool showsEmptyCard() const;
  [[nodiscard]] QString emptyText() const;
  [[nodiscard]] bool aiConfigured() const;
  [[nodiscard]] QString quitMessage() const { return quitMessage_; }
  [[nodiscard]] const DiagnosticScoreBreakdown& breakdown() const { return breakdown_; }
  [[nodiscard]] const std::vector<std::string>& hints() const { return hints_; }
  // A quit question is open.
  [[nodiscard]] bool isConfirmingQuit() const { return *confirming_; }

  // The 2-second refresh while shown; skipped during a scan.
  Q_INVOKABLE void tick();
  // The refresh command: a forced scan unless one runs.
  Q_INVOKABLE void refreshCommand();
  // The interface language changed: the report is refreshed so its texts follow.
  Q_INVOKABLE void languageChanged();
  // The options menu.
  Q_INVOKABLE void rescan();
  Q_INVOKABLE void aiReview();
  // A finding's action (by raw value), for the finding with `findingID` in the current report.
  Q_INVOKABLE void perform(const QString& findingID, const QString& action);
  Q_INVOKABLE void copyFinding(const QString& findingID);
  Q_INVOKABLE void askAssistant();
  Q_INVOKABLE void dismissQuitMessage();

  void performAction(FindingAction action, const DiagnosticFinding& finding);
  // Guard, identity, confirmation, request and the rescan after it. No second quit starts while a
  // question is open.
  void quitProcess(std::optional<std::int64_t> pid, std::optional<std::string> name);

 Q_SIGNALS:
  void changed();
  void groupsChanged();
  void liveHintsChanged();
  void shownChanged();
  void quitMessageChanged();

 private:
  void recompute();
  void refreshReport();
  void startScan(bool useAI, bool force);
  // The settings' load and the scan of an appearance.
  void appear();
  void setQuitMessage(const std::string& message);
  [[nodiscard]] std::optional<DiagnosticFinding> finding(const QString& id) const;
  [[nodiscard]] Clock::WallTime now() const { return services_.environment.clock.now(); }
  [[nodiscard]] Localizer& localizer() const { return services_.environment.localizer; }

  Services services_;
  mutable Formatter formatter_;
  bool shown_ = false;
  AISettings aiSettings_;
  bool aiSettingsLoaded_ = false;
  QString quitMessage_;
  std::shared_ptr<bool> confirming_ = std::make_shared<bool>(false);
  MonitorSnapshot snapshot_;
  DiagnosticScoreBreakdown breakdown_;
  std::vector<std::string> hints_;
  QString scoreMeta_;
  QString summary_;
  QString lastScanTime_;
  QList<DiagnosticFindingGroupValue> groups_;
  Connection serviceChanges_;
  Connection snapshotChanges_;
};

}  // namespace corvane
