// The history tab as QML sees it: the recorder's switches, the pane's own state (selected event
// and time, range, dialogs, a running quit) and everything derived from the archive for the
// controls, the event header, the trends, the sample stepper and menu, the sample details, the
// action cards and the event list. It follows the recorder's changes and the interface language.
// A confirmed quit runs in a MonitorHistoryExit that reaches this model only through a guarded
// pointer, because switching tabs destroys the pane and its model.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QtQml/qqmlregistration.h>

#include <CleanupKit/Execution/ResourceMutationCoordinator.hpp>
#include <MonitorKit/History/MonitorHistoryRecorder.hpp>
#include <PlatformKit/MainQueue.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Views/Monitor/History/MonitorHistoryPaneState.hpp"
#include "Views/Monitor/History/MonitorHistorySampleMenu.hpp"

namespace corvane {

class MonitorHistoryPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool recording READ recording NOTIFY changed)
  Q_PROPERTY(bool ready READ ready NOTIFY changed)
  Q_PROPERTY(bool storageFailed READ storageFailed NOTIFY changed)
  Q_PROPERTY(int retentionHours READ retentionHours NOTIFY changed)
  Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY changed)
  Q_PROPERTY(bool showDay READ showDay WRITE setShowDay NOTIFY changed)
  // The selected event as {kind, time, state}; empty on the general history.
  Q_PROPERTY(QVariantMap event READ event NOTIFY changed)
  Q_PROPERTY(bool eventShown READ eventShown NOTIFY changed)
  // Some shown frame holds data: the trends and the details are shown, else the empty state.
  Q_PROPERTY(bool hasSamples READ hasSamples NOTIFY changed)
  Q_PROPERTY(QVariantList trends READ trends NOTIFY changed)
  // The shown frames' time span and the selected moment, in seconds since the epoch; the
  // selection is NaN while the pane follows the newest sample.
  Q_PROPERTY(double rangeStart READ rangeStart NOTIFY changed)
  Q_PROPERTY(double rangeEnd READ rangeEnd NOTIFY changed)
  Q_PROPERTY(double selection READ selection NOTIFY changed)
  // Stepper: {time, counter, canGoBack, canGoForward, canGoLatest, index}.
  Q_PROPERTY(QVariantMap stepper READ stepper NOTIFY changed)
  Q_PROPERTY(corvane::MonitorHistorySampleMenu* sampleMenu READ sampleMenu CONSTANT)
  // The current frame's details (see MonitorHistoryPresentation::details); empty without one.
  Q_PROPERTY(QVariantMap details READ details NOTIFY changed)
  Q_PROPERTY(bool quitEnabled READ quitEnabled NOTIFY changed)
  Q_PROPERTY(QVariantList actionCards READ actionCards NOTIFY changed)
  Q_PROPERTY(QVariantList events READ events NOTIFY changed)
  Q_PROPERTY(bool confirmClear READ confirmClear NOTIFY changed)
  Q_PROPERTY(bool exitPending READ exitPending NOTIFY changed)
  Q_PROPERTY(QString exitBody READ exitBody NOTIFY changed)
  Q_PROPERTY(bool actionBusy READ actionBusy NOTIFY changed)
  Q_PROPERTY(bool resourceBusy READ resourceBusy NOTIFY changed)

 public:
  struct Source {
    std::shared_ptr<MonitorHistoryRecorder> recorder;
    ResourceMutationCoordinator* coordinator = nullptr;
    MainQueue* mainQueue = nullptr;
    NotificationCenter* notifications = nullptr;
    // Opens the software page on an application bundle: path, bundle identifier, name.
    std::function<void(const std::string&, const std::optional<std::string>&, const std::string&)>
        openSoftware;
    std::function<void(const std::string&)> reveal;
  };

  // On the shared monitor's recorder, the shared coordinator, main queue and notifications, the
  // navigator and the file manager.
  explicit MonitorHistoryPaneModel(QObject* parent = nullptr);
  MonitorHistoryPaneModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorHistoryPaneModel)
  ~MonitorHistoryPaneModel() override;

  [[nodiscard]] bool recording() const { return recorder_->enabled(); }
  [[nodiscard]] bool ready() const { return recorder_->ready(); }
  [[nodiscard]] bool storageFailed() const { return recorder_->storageFailed(); }
  [[nodiscard]] int retentionHours() const { return recorder_->archive().retentionHours; }
  [[nodiscard]] bool clearEnabled() const;
  [[nodiscard]] bool showDay() const { return state_.showDay; }
  void setShowDay(bool showDay);
  [[nodiscard]] QVariantMap event() const;
  [[nodiscard]] bool eventShown() const;
  [[nodiscard]] bool hasSamples() const;
  [[nodiscard]] QVariantList trends() const { return trends_; }
  [[nodiscard]] double rangeStart() const;
  [[nodiscard]] double rangeEnd() const;
  [[nodiscard]] double selection() const;
  [[nodiscard]] QVariantMap stepper() const;
  [[nodiscard]] MonitorHistorySampleMenu* sampleMenu() { return &sampleMenu_; }
  [[nodiscard]] QVariantMap details() const { return details_; }
  [[nodiscard]] bool quitEnabled() const;
  [[nodiscard]] QVariantList actionCards() const;
  [[nodiscard]] QVariantList events() const { return events_; }
  [[nodiscard]] bool confirmClear() const { return state_.confirmClear; }
  [[nodiscard]] bool exitPending() const { return state_.exitTarget.has_value(); }
  [[nodiscard]] QString exitBody() const;
  [[nodiscard]] bool actionBusy() const { return state_.actionBusy; }
  [[nodiscard]] bool resourceBusy() const { return state_.resourceBusy; }
  [[nodiscard]] const MonitorHistoryPaneState& state() const { return state_; }

  Q_INVOKABLE void setRecording(bool enabled);
  Q_INVOKABLE void setRetention(int hours);
  Q_INVOKABLE void mark();
  Q_INVOKABLE void requestClear();
  // The clear confirmation's answer.
  Q_INVOKABLE void answerClear(bool confirmed);
  Q_INVOKABLE void back();
  Q_INVOKABLE void selectEvent(const QString& id);
  // The moment pointed at in a trend, in seconds since the epoch.
  Q_INVOKABLE void selectTime(double seconds);
  Q_INVOKABLE void stepBack();
  Q_INVOKABLE void stepForward();
  Q_INVOKABLE void latest();
  Q_INVOKABLE void chooseSample(int index);
  // A process row's quit button: asks for confirmation.
  Q_INVOKABLE void askExit(int row);
  // The quit confirmation's answers.
  Q_INVOKABLE void confirmExit();
  Q_INVOKABLE void cancelExit();
  Q_INVOKABLE void dismissBusy();
  Q_INVOKABLE void openSoftware(int row);
  Q_INVOKABLE void reveal(int row);
  // "ownerName (PID 412)" of a row, for the clipboard.
  Q_INVOKABLE QString copyPIDText(int row) const;

  // Carries out a confirmed quit of `target` against the selected event; nothing without one.
  void runExit(const MonitoredProcessIdentity& target);

 Q_SIGNALS:
  void changed();

 private:
  [[nodiscard]] const std::vector<MonitorHistoryFrame>& frames() const;
  [[nodiscard]] const MonitorHistoryFrame* frame() const;
  [[nodiscard]] const MonitoredProcessIdentity* rowIdentity(int row) const;
  void step(bool forward);
  void finishExit(bool leaseRefused);
  void refresh();

  Source source_;
  std::shared_ptr<MonitorHistoryRecorder> recorder_;
  MonitorHistoryPaneState state_;
  MonitorHistorySampleMenu sampleMenu_;
  QVariantList trends_;
  QVariantList events_;
  QVariantMap details_;
  std::vector<std::optional<MonitoredProcessIdentity>> rowIdentities_;
  Connection recorderChanged_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
