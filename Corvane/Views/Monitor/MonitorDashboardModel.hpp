// The dashboard pane as QML sees it: every text of the tiles, the composite chart, the host and
// public exit cards and the top processes, computed from the latest monitor snapshot as of now.
// It follows the monitor's snapshots and a language change; between snapshots it re-judges the
// status line's freshness every 5 seconds and the public exit's stability age every 30 seconds.
// Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Views/Monitor/MonitorQmlValues.hpp"
#include "Views/Monitor/MonitorTileValue.hpp"

namespace corvane {

class MonitorDashboardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // The processor, GPU, memory and disk tiles.
  Q_PROPERTY(QList<corvane::MonitorTileValue> tiles READ tiles NOTIFY tilesChanged)
  // The composite chart: its value and its three lines.
  Q_PROPERTY(QString compositeText READ compositeText NOTIFY chartChanged)
  Q_PROPERTY(QList<double> cpuSeries READ cpuSeries NOTIFY chartChanged)
  Q_PROPERTY(QList<double> ramSeries READ ramSeries NOTIFY chartChanged)
  Q_PROPERTY(QList<double> gpuSeries READ gpuSeries NOTIFY chartChanged)
  Q_PROPERTY(QList<corvane::MonitorLineValue> hostRows READ hostRows NOTIFY hostChanged)
  // At most 8.
  Q_PROPERTY(
      QList<corvane::MonitorProcessValue> topProcesses READ topProcesses NOTIFY processesChanged)
  Q_PROPERTY(QString exitCaption READ exitCaption NOTIFY exitChanged)
  Q_PROPERTY(QString exitCurrent READ exitCurrent NOTIFY exitChanged)
  Q_PROPERTY(QString exitWindowTitle READ exitWindowTitle NOTIFY exitChanged)
  Q_PROPERTY(QString exitChanges READ exitChanges NOTIFY exitChanged)
  Q_PROPERTY(QString exitLastChange READ exitLastChange NOTIFY exitChanged)
  // Whether the published status line may be shown; else `ruleLine`, computed on the spot.
  Q_PROPERTY(bool statusFresh READ statusFresh NOTIFY statusChanged)
  Q_PROPERTY(QString ruleLine READ ruleLine NOTIFY statusChanged)

 public:
  struct Source {
    MonitorSnapshot current;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    std::shared_ptr<const Clock> clock;
    NotificationCenter* notifications = nullptr;
    // "ip.history.window.days", 3 when absent.
    std::function<int()> windowDays;
    // Whether the public address lookup can run and is on; absent: it is.
    std::function<bool()> publicIPLookupOn;
    std::chrono::milliseconds statusInterval = std::chrono::seconds(5);
    std::chrono::milliseconds exitInterval = std::chrono::seconds(30);
  };

  // On the shared monitor service, the system clock, the shared notifications and defaults.
  explicit MonitorDashboardModel(QObject* parent = nullptr);
  MonitorDashboardModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorDashboardModel)

  [[nodiscard]] QList<MonitorTileValue> tiles() const { return tiles_; }
  [[nodiscard]] QString compositeText() const { return chart_.text; }
  [[nodiscard]] QList<double> cpuSeries() const { return chart_.cpu; }
  [[nodiscard]] QList<double> ramSeries() const { return chart_.ram; }
  [[nodiscard]] QList<double> gpuSeries() const { return chart_.gpu; }
  [[nodiscard]] QList<MonitorLineValue> hostRows() const { return hostRows_; }
  [[nodiscard]] QList<MonitorProcessValue> topProcesses() const { return topProcesses_; }
  [[nodiscard]] QString exitCaption() const { return exit_.caption; }
  [[nodiscard]] QString exitCurrent() const { return exit_.current; }
  [[nodiscard]] QString exitWindowTitle() const { return exit_.windowTitle; }
  [[nodiscard]] QString exitChanges() const { return exit_.changes; }
  [[nodiscard]] QString exitLastChange() const { return exit_.lastChange; }
  [[nodiscard]] bool statusFresh() const { return statusFresh_; }
  [[nodiscard]] QString ruleLine() const { return ruleLine_; }

  [[nodiscard]] const QTimer& statusTimer() const { return statusTimer_; }
  [[nodiscard]] const QTimer& exitTimer() const { return exitTimer_; }

 Q_SIGNALS:
  // Each group announces only a change of what it shows.
  void tilesChanged();
  void chartChanged();
  void hostChanged();
  void processesChanged();
  void exitChanged();
  void statusChanged();

 private:
  void receive(const MonitorSnapshot& snapshot);
  void refreshAll();
  void refreshReadings();
  void refreshExit();
  void refreshStatus();

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  std::function<int()> windowDays_;
  std::function<bool()> publicIPLookupOn_;
  struct Chart {
    QString text;
    QList<double> cpu;
    QList<double> ram;
    QList<double> gpu;
    bool operator==(const Chart&) const = default;
  };
  struct Exit {
    QString caption;
    QString current;
    QString windowTitle;
    QString changes;
    QString lastChange;
    bool operator==(const Exit&) const = default;
  };

  QList<MonitorTileValue> tiles_;
  Chart chart_;
  QList<MonitorLineValue> hostRows_;
  QList<MonitorProcessValue> topProcesses_;
  Exit exit_;
  bool statusFresh_ = false;
  QString ruleLine_;
  QTimer statusTimer_;
  QTimer exitTimer_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
