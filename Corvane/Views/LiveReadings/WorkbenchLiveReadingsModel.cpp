/*
 * Keeps the latest monitor snapshot and rebuilds the strip's cells from it on three occasions: a
 * new snapshot, a timer tick, and a locale or defaults notification. All of them end in refresh(),
 * which compares the new cells with the old and signals only a difference.
 */
#include "Views/LiveReadings/WorkbenchLiveReadingsModel.hpp"

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"

namespace corvane {
namespace {

WorkbenchLiveReadingsModel::Source sharedSource() {
  MonitorService& monitor = MonitorService::shared();
  return {.current = monitor.snapshot(),
          .snapshotChanged = &monitor.snapshotChanged,
          .clock = std::make_shared<SystemClock>(),
          .notifications = &NotificationCenter::shared()};
}

}  // namespace

WorkbenchLiveReadingsModel::WorkbenchLiveReadingsModel(QObject* parent)
    : WorkbenchLiveReadingsModel(sharedSource(), parent) {}

WorkbenchLiveReadingsModel::WorkbenchLiveReadingsModel(Source source, QObject* parent)
    : QObject(parent), snapshot_(std::move(source.current)), clock_(std::move(source.clock)) {
  // Filled before anything is connected, so the first property reads already have cells and need
  // no signal.
  readings_ = LiveReadings::content(snapshot_, clock_->now());
  timer_.setInterval(source.refreshInterval);
  connect(&timer_, &QTimer::timeout, this, &WorkbenchLiveReadingsModel::refresh);
  timer_.start();
  snapshots_ = connectToObject(*source.snapshotChanged, *this,
                               [this](const MonitorSnapshot& snapshot) { receive(snapshot); });
  // The titles follow the interface language.
  const auto onLanguage = [this](const Notification&) { refresh(); };
  localeObserver_ = observeOnObject(*source.notifications,
                                    std::string(LanguageResolver::localeDidChangeNotification),
                                    *this, onLanguage);
  defaultsObserver_ = observeOnObject(
      *source.notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
}

void WorkbenchLiveReadingsModel::receive(const MonitorSnapshot& snapshot) {
  snapshot_ = snapshot;
  // Starting a running QTimer restarts it, so the next tick comes a full interval after this
  // snapshot.
  timer_.start();
  refresh();
}

void WorkbenchLiveReadingsModel::refresh() {
  auto readings = LiveReadings::content(snapshot_, clock_->now());
  // The comparison covers the finished texts, so a load going from 25.1% to 25.2% stays "25%" and
  // disturbs no binding.
  if (readings != readings_) {
    readings_ = std::move(readings);
    Q_EMIT readingsChanged();
  }
}

}  // namespace corvane
