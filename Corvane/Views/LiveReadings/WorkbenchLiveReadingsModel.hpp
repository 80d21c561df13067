// The live readings strip as QML sees it: the four readings of the latest monitor snapshot as of
// now. It follows the monitor's published snapshots and, between them, rebuilds the readings every
// two seconds (the timer restarts with each snapshot), so a reading that stops arriving turns into
// the placeholder within two seconds of going stale. A language change retitles the cells.
// Main thread only.
#pragma once

#include <QObject>
#include <QTimer>
#include <array>
#include <chrono>
#include <memory>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Views/LiveReadings/LiveReading.hpp"
#include "Views/LiveReadings/LiveReadings.hpp"

namespace corvane {

class WorkbenchLiveReadingsModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(corvane::LiveReading cpu READ cpu NOTIFY readingsChanged)
  Q_PROPERTY(corvane::LiveReading memory READ memory NOTIFY readingsChanged)
  Q_PROPERTY(corvane::LiveReading disk READ disk NOTIFY readingsChanged)
  Q_PROPERTY(corvane::LiveReading network READ network NOTIFY readingsChanged)

 public:
  // What the model follows. `snapshotChanged`, `clock` and `notifications` must outlive the model.
  struct Source {
    MonitorSnapshot current;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    std::shared_ptr<const Clock> clock;
    NotificationCenter* notifications = nullptr;
    std::chrono::milliseconds refreshInterval = LiveReadings::refreshInterval;
  };

  // On the shared monitor service, the system clock and the shared notifications.
  explicit WorkbenchLiveReadingsModel(QObject* parent = nullptr);
  explicit WorkbenchLiveReadingsModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(WorkbenchLiveReadingsModel)

  [[nodiscard]] LiveReading cpu() const { return readings_[0]; }
  [[nodiscard]] LiveReading memory() const { return readings_[1]; }
  [[nodiscard]] LiveReading disk() const { return readings_[2]; }
  [[nodiscard]] LiveReading network() const { return readings_[3]; }

  // Whether the strip takes its compact form at an offered width.
  [[nodiscard]] Q_INVOKABLE static bool isCompact(double offeredWidth) {
    return LiveReadings::isCompact(offeredWidth);
  }

  // Rebuilds the readings as of the clock's now; announces them when they changed.
  void refresh();
  [[nodiscard]] const QTimer& refreshTimer() const { return timer_; }

 Q_SIGNALS:
  void readingsChanged();

 private:
  void receive(const MonitorSnapshot& snapshot);

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  std::array<LiveReading, 4> readings_;
  QTimer timer_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
