// The network pane as QML sees it: the overview ring and metrics, the traffic headline and
// series, the details rows, and the public address history (window chips, current exit, rows),
// computed from the latest monitor snapshot as of now. It follows the snapshots, a language
// change and the user defaults (the history window and the lookup preference); choosing a chip
// stores the window, and `clearHistory` asks the monitor to empty the address history.
// Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Views/Monitor/MonitorNetworkValues.hpp"
#include "Views/Monitor/MonitorQmlValues.hpp"

namespace corvane {

class MonitorNetworkPaneModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The overview card.
  Q_PROPERTY(QString mediaLabel READ mediaLabel NOTIFY overviewChanged)
  Q_PROPERTY(double ringProgress READ ringProgress NOTIFY overviewChanged)
  Q_PROPERTY(QString ringCenter READ ringCenter NOTIFY overviewChanged)
  // Download, upload, signal and link speed.
  Q_PROPERTY(QList<corvane::MonitorMetricValue> metrics READ metrics NOTIFY overviewChanged)
  // The traffic card.
  Q_PROPERTY(QString headline READ headline NOTIFY trafficChanged)
  Q_PROPERTY(QString sampleCountText READ sampleCountText NOTIFY trafficChanged)
  Q_PROPERTY(QList<double> downSeries READ downSeries NOTIFY trafficChanged)
  Q_PROPERTY(QList<double> upSeries READ upSeries NOTIFY trafficChanged)
  // The details card: fourteen rows.
  Q_PROPERTY(QString linkKind READ linkKind NOTIFY detailsChanged)
  Q_PROPERTY(QList<corvane::MonitorLineValue> detailRows READ detailRows NOTIFY detailsChanged)
  // The address history card.
  Q_PROPERTY(int windowDays READ windowDays NOTIFY historyChanged)
  Q_PROPERTY(
      QList<corvane::MonitorWindowChipValue> windowChips READ windowChips NOTIFY historyChanged)
  Q_PROPERTY(QString currentAddress READ currentAddress NOTIFY historyChanged)
  Q_PROPERTY(QString currentPlace READ currentPlace NOTIFY historyChanged)
  Q_PROPERTY(QString stabilityText READ stabilityText NOTIFY historyChanged)
  // Within the window, newest first.
  Q_PROPERTY(
      QList<corvane::MonitorAddressChangeValue> historyRows READ historyRows NOTIFY historyChanged)
  Q_PROPERTY(QString emptyTitle READ emptyTitle NOTIFY historyChanged)
  // Empty without a confirmed address.
  Q_PROPERTY(QString emptyExitText READ emptyExitText NOTIFY historyChanged)

 public:
  struct Source {
    MonitorSnapshot current;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    std::shared_ptr<const Clock> clock;
    NotificationCenter* notifications = nullptr;
    // Holds the window and the lookup preference; must outlive the model.
    UserDefaults* defaults = nullptr;
    // Whether this build has an echo service for the public address lookup.
    bool echoAvailable = false;
    std::function<void()> clearIPHistory;
  };

  // On the shared monitor service, the system clock, the shared notifications and defaults.
  explicit MonitorNetworkPaneModel(QObject* parent = nullptr);
  MonitorNetworkPaneModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorNetworkPaneModel)

  [[nodiscard]] QString mediaLabel() const { return overview_.mediaLabel; }
  [[nodiscard]] double ringProgress() const { return overview_.ringProgress; }
  [[nodiscard]] QString ringCenter() const { return overview_.ringCenter; }
  [[nodiscard]] QList<MonitorMetricValue> metrics() const { return overview_.metrics; }
  [[nodiscard]] QString headline() const { return traffic_.headline; }
  [[nodiscard]] QString sampleCountText() const { return traffic_.sampleCountText; }
  [[nodiscard]] QList<double> downSeries() const { return traffic_.down; }
  [[nodiscard]] QList<double> upSeries() const { return traffic_.up; }
  [[nodiscard]] QString linkKind() const { return details_.linkKind; }
  [[nodiscard]] QList<MonitorLineValue> detailRows() const { return details_.rows; }
  [[nodiscard]] int windowDays() const { return history_.windowDays; }
  [[nodiscard]] QList<MonitorWindowChipValue> windowChips() const { return history_.chips; }
  [[nodiscard]] QString currentAddress() const { return history_.currentAddress; }
  [[nodiscard]] QString currentPlace() const { return history_.currentPlace; }
  [[nodiscard]] QString stabilityText() const { return history_.stabilityText; }
  [[nodiscard]] QList<MonitorAddressChangeValue> historyRows() const { return history_.rows; }
  [[nodiscard]] QString emptyTitle() const { return history_.emptyTitle; }
  [[nodiscard]] QString emptyExitText() const { return history_.emptyExitText; }

  // Stores `days` as the history window, for this pane and the dashboard.
  Q_INVOKABLE void setWindowDays(int days);
  // Empties the address history; the list follows with the next snapshot.
  Q_INVOKABLE void clearHistory();

 Q_SIGNALS:
  // Each card announces only a change of what it shows.
  void overviewChanged();
  void trafficChanged();
  void detailsChanged();
  void historyChanged();

 private:
  void refresh();
  void refreshTraffic();
  void refreshHistory();

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  UserDefaults& defaults_;
  bool echoAvailable_;
  std::function<void()> clearIPHistory_;
  struct Overview {
    QString mediaLabel;
    double ringProgress = 0;
    QString ringCenter;
    QList<MonitorMetricValue> metrics;
    bool operator==(const Overview&) const = default;
  };
  struct Traffic {
    QString headline;
    QString sampleCountText;
    QList<double> down;
    QList<double> up;
    bool operator==(const Traffic&) const = default;
  };
  struct Details {
    QString linkKind;
    QList<MonitorLineValue> rows;
    bool operator==(const Details&) const = default;
  };
  struct History {
    int windowDays = 3;
    QList<MonitorWindowChipValue> chips;
    QString currentAddress;
    QString currentPlace;
    QString stabilityText;
    QList<MonitorAddressChangeValue> rows;
    QString emptyTitle;
    QString emptyExitText;
    bool operator==(const History&) const = default;
  };

  Overview overview_;
  Traffic traffic_;
  Details details_;
  History history_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
