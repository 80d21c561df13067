// The dashboard pane as QML sees it: every text of the tiles, the composite chart, the host and
// public exit cards and the top processes, computed from the latest monitor snapshot as of now.
// It follows the monitor's snapshots and a language change; between snapshots it re-judges the
// status line's freshness every 5 seconds and the public exit's stability age every 30 seconds.
// Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <chrono>
#include <functional>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

namespace corvane {

class MonitorDashboardModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // [{tab, title, value, hasFraction, fraction, footer}] for the processor, GPU, memory and disk.
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY readingsChanged)
  Q_PROPERTY(QString compositeText READ compositeText NOTIFY readingsChanged)
  Q_PROPERTY(QVariantList cpuSeries READ cpuSeries NOTIFY readingsChanged)
  Q_PROPERTY(QVariantList ramSeries READ ramSeries NOTIFY readingsChanged)
  Q_PROPERTY(QVariantList gpuSeries READ gpuSeries NOTIFY readingsChanged)
  // [{label, value}].
  Q_PROPERTY(QVariantList hostRows READ hostRows NOTIFY readingsChanged)
  // [{pid, name, detail, value}], at most 8.
  Q_PROPERTY(QVariantList topProcesses READ topProcesses NOTIFY readingsChanged)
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

  [[nodiscard]] QVariantList tiles() const { return tiles_; }
  [[nodiscard]] QString compositeText() const { return compositeText_; }
  [[nodiscard]] QVariantList cpuSeries() const { return cpuSeries_; }
  [[nodiscard]] QVariantList ramSeries() const { return ramSeries_; }
  [[nodiscard]] QVariantList gpuSeries() const { return gpuSeries_; }
  [[nodiscard]] QVariantList hostRows() const { return hostRows_; }
  [[nodiscard]] QVariantList topProcesses() const { return topProcesses_; }
  [[nodiscard]] QString exitCaption() const { return exitCaption_; }
  [[nodiscard]] QString exitCurrent() const { return exitCurrent_; }
  [[nodiscard]] QString exitWindowTitle() const { return exitWindowTitle_; }
  [[nodiscard]] QString exitChanges() const { return exitChanges_; }
  [[nodiscard]] QString exitLastChange() const { return exitLastChange_; }
  [[nodiscard]] bool statusFresh() const { return statusFresh_; }
  [[nodiscard]] QString ruleLine() const { return ruleLine_; }

  [[nodiscard]] const QTimer& statusTimer() const { return statusTimer_; }
  [[nodiscard]] const QTimer& exitTimer() const { return exitTimer_; }

 Q_SIGNALS:
  void readingsChanged();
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
  QVariantList tiles_;
  QString compositeText_;
  QVariantList cpuSeries_;
  QVariantList ramSeries_;
  QVariantList gpuSeries_;
  QVariantList hostRows_;
  QVariantList topProcesses_;
  QString exitCaption_;
  QString exitCurrent_;
  QString exitWindowTitle_;
  QString exitChanges_;
  QString exitLastChange_;
  bool statusFresh_ = false;
  QString ruleLine_;
  QTimer statusTimer_;
  QTimer exitTimer_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
