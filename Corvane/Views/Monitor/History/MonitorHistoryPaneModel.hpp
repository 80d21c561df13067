// The history tab as QML sees it: the recorder's switches, the pane's own state (selected event
// and time, range, dialogs, a running quit) and everything derived from the archive for the
// controls, the event header, the trends, the sample stepper and menu, the sample details, the
// action cards and the event list. It follows the recorder's changes and the interface language.
// A confirmed quit runs in a MonitorHistoryExit that reaches this model only through a guarded
// pointer, because switching tabs destroys the pane and its model.
// Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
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
#include "Views/Monitor/History/MonitorHistoryValues.hpp"

namespace corvane {

class MonitorHistoryPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool recording READ recording NOTIFY controlsChanged)
  Q_PROPERTY(bool ready READ ready NOTIFY controlsChanged)
  Q_PROPERTY(bool storageFailed READ storageFailed NOTIFY controlsChanged)
  Q_PROPERTY(int retentionHours READ retentionHours NOTIFY controlsChanged)
  Q_PROPERTY(bool clearEnabled READ clearEnabled NOTIFY controlsChanged)
  Q_PROPERTY(bool showDay READ showDay WRITE setShowDay NOTIFY viewChanged)
  // The selected event's header; empty on the general history.
  Q_PROPERTY(corvane::MonitorHistoryEventValue event READ event NOTIFY viewChanged)
  Q_PROPERTY(bool eventShown READ eventShown NOTIFY viewChanged)
  // Some shown frame holds data: the trends and the details are shown, else the empty state.
  Q_PROPERTY(bool hasSamples READ hasSamples NOTIFY viewChanged)
  // The shown frames' time span and the selected moment, in seconds since the epoch; the
  // selection is NaN while the pane follows the newest sample.
  Q_PROPERTY(double rangeStart READ rangeStart NOTIFY viewChanged)
  Q_PROPERTY(double rangeEnd READ rangeEnd NOTIFY viewChanged)
  Q_PROPERTY(double selection READ selection NOTIFY viewChanged)
  Q_PROPERTY(corvane::MonitorHistoryStepperValue stepper READ stepper NOTIFY viewChanged)
  Q_PROPERTY(QList<corvane::MonitorHistoryTrendValue> trends READ trends NOTIFY trendsChanged)
  Q_PROPERTY(corvane::MonitorHistorySampleMenu* sampleMenu READ sampleMenu CONSTANT)
  Q_PROPERTY(corvane::MonitorHistoryDetailsValue details READ details NOTIFY detailsChanged)
  Q_PROPERTY(QList<corvane::MonitorHistoryEventValue> events READ events NOTIFY eventsChanged)
  // The quit records of the shown event.
  Q_PROPERTY(
      QList<corvane::MonitorHistoryActionValue> actionCards READ actionCards NOTIFY eventsChanged)
  Q_PROPERTY(bool quitEnabled READ quitEnabled NOTIFY actionsChanged)
  Q_PROPERTY(bool confirmClear READ confirmClear NOTIFY actionsChanged)
  Q_PROPERTY(bool exitPending READ exitPending NOTIFY actionsChanged)
  Q_PROPERTY(QString exitBody READ exitBody NOTIFY actionsChanged)
  Q_PROPERTY(bool actionBusy READ actionBusy NOTIFY actionsChanged)
  Q_PROPERTY(bool resourceBusy READ resourceBusy NOTIFY actionsChanged)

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

  [[nodiscard]] bool recording() const { return controls_.recording; }
  [[nodiscard]] bool ready() const { return controls_.ready; }
  [[nodiscard]] bool storageFailed() const { return controls_.storageFailed; }
  [[nodiscard]] int retentionHours() const { return controls_.retentionHours; }
  [[nodiscard]] bool clearEnabled() const { return controls_.clearEnabled; }
  [[nodiscard]] bool showDay() const { return view_.showDay; }
  void setShowDay(bool showDay);
  [[nodiscard]] MonitorHistoryEventValue event() const { return view_.event; }
  [[nodiscard]] bool eventShown() const { return view_.eventShown; }
  [[nodiscard]] bool hasSamples() const { return view_.hasSamples; }
  [[nodiscard]] double rangeStart() const { return view_.rangeStart; }
  [[nodiscard]] double rangeEnd() const { return view_.rangeEnd; }
  [[nodiscard]] double selection() const;
  [[nodiscard]] MonitorHistoryStepperValue stepper() const { return view_.stepper; }
  [[nodiscard]] QList<MonitorHistoryTrendValue> trends() const { return trends_; }
  [[nodiscard]] MonitorHistorySampleMenu* sampleMenu() { return &sampleMenu_; }
  [[nodiscard]] MonitorHistoryDetailsValue details() const { return details_; }
  [[nodiscard]] QList<MonitorHistoryEventValue> events() const { return events_.events; }
  [[nodiscard]] QList<MonitorHistoryActionValue> actionCards() const { return events_.actionCards; }
  [[nodiscard]] bool quitEnabled() const { return actions_.quitEnabled; }
  [[nodiscard]] bool confirmClear() const { return actions_.confirmClear; }
  [[nodiscard]] bool exitPending() const { return actions_.exitPending; }
  [[nodiscard]] QString exitBody() const { return actions_.exitBody; }
  [[nodiscard]] bool actionBusy() const { return actions_.actionBusy; }
  [[nodiscard]] bool resourceBusy() const { return actions_.resourceBusy; }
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
  // Each announces only a change of its own properties: the recorder's switches; what the pane
  // shows (range or event, selected sample, stepper); the trends; the current sample's details;
  // the event list with the shown event's records; the confirmations and a running quit.
  void controlsChanged();
  void viewChanged();
  void trendsChanged();
  void detailsChanged();
  void eventsChanged();
  void actionsChanged();

 private:
  [[nodiscard]] const std::vector<MonitorHistoryFrame>& frames() const;
  [[nodiscard]] const MonitorHistoryFrame* frame() const;
  [[nodiscard]] const MonitoredProcessIdentity* rowIdentity(int row) const;
  void step(bool forward);
  void finishExit(bool leaseRefused);
  [[nodiscard]] MonitorHistoryStepperValue makeStepper() const;
  // Recomputes every group and announces those whose value changed.
  void refresh();

  Source source_;
  std::shared_ptr<MonitorHistoryRecorder> recorder_;
  MonitorHistoryPaneState state_;
  MonitorHistorySampleMenu sampleMenu_;
  struct Controls {
    bool recording = false;
    bool ready = false;
    bool storageFailed = false;
    int retentionHours = 0;
    bool clearEnabled = false;
    bool operator==(const Controls&) const = default;
  };
  struct View {
    bool showDay = false;
    MonitorHistoryEventValue event;
    bool eventShown = false;
    bool hasSamples = false;
    double rangeStart = 0;
    double rangeEnd = 0;
    // Absent while the pane follows the newest sample, since NaN equals nothing.
    std::optional<double> selection;
    MonitorHistoryStepperValue stepper;
    bool operator==(const View&) const = default;
  };
  struct Events {
    QList<MonitorHistoryEventValue> events;
    QList<MonitorHistoryActionValue> actionCards;
    bool operator==(const Events&) const = default;
  };
  struct Actions {
    bool quitEnabled = false;
    bool confirmClear = false;
    bool exitPending = false;
    QString exitBody;
    bool actionBusy = false;
    bool resourceBusy = false;
    bool operator==(const Actions&) const = default;
  };
  Controls controls_;
  View view_;
  QList<MonitorHistoryTrendValue> trends_;
  MonitorHistoryDetailsValue details_;
  Events events_;
  Actions actions_;
  std::vector<std::optional<MonitoredProcessIdentity>> rowIdentities_;
  Connection recorderChanged_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
