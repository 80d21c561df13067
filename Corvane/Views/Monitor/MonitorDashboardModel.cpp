#include "Views/Monitor/MonitorDashboardModel.hpp"

#include <QVariantMap>
#include <algorithm>

#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"
#include "Views/Monitor/MonitorDashboardTexts.hpp"
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"
#include "Views/Monitor/MonitorQmlValues.hpp"

namespace corvane {
namespace {

MonitorDashboardModel::Source sharedDashboardSource() {
  MonitorService& monitor = MonitorService::shared();
  return {.current = monitor.snapshot(),
          .snapshotChanged = &monitor.snapshotChanged,
          .clock = std::make_shared<SystemClock>(),
          .notifications = &NotificationCenter::shared(),
          .windowDays =
              [] { return MonitorIPHistoryTexts::storedWindowDays(UserDefaults::standard()); },
          .publicIPLookupOn =
              [] {
                return MonitorNetworkTexts::publicIPLookupOn(
                    UserDefaults::standard(), PublicAddressServices::configured().isAvailable());
              }};
}

using MonitorQmlValues::numbers;

}  // namespace

MonitorDashboardModel::MonitorDashboardModel(QObject* parent)
    : MonitorDashboardModel(sharedDashboardSource(), parent) {}

MonitorDashboardModel::MonitorDashboardModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      windowDays_(std::move(source.windowDays)),
      publicIPLookupOn_(std::move(source.publicIPLookupOn)) {
  refreshAll();
  statusTimer_.setInterval(source.statusInterval);
  connect(&statusTimer_, &QTimer::timeout, this, &MonitorDashboardModel::refreshStatus);
  statusTimer_.start();
  exitTimer_.setInterval(source.exitInterval);
  connect(&exitTimer_, &QTimer::timeout, this, &MonitorDashboardModel::refreshExit);
  exitTimer_.start();
  snapshots_ = connectToObject(*source.snapshotChanged, *this,
                               [this](const MonitorSnapshot& snapshot) { receive(snapshot); });
  const auto onLanguage = [this](const Notification&) { refreshAll(); };
  localeObserver_ = observeOnObject(*source.notifications,
                                    std::string(LanguageResolver::localeDidChangeNotification),
                                    *this, onLanguage);
  defaultsObserver_ = observeOnObject(
      *source.notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
}

void MonitorDashboardModel::receive(const MonitorSnapshot& snapshot) {
  snapshot_ = snapshot;
  refreshAll();
}

void MonitorDashboardModel::refreshAll() {
  refreshReadings();
  refreshExit();
  refreshStatus();
}

void MonitorDashboardModel::refreshReadings() {
  const Clock::WallTime now = clock_->now();
  tiles_.clear();
  for (const MonitorDashboardTexts::Tile& tile : MonitorDashboardTexts::tiles(snapshot_, now)) {
    tiles_.append(QVariantMap{{"tab", qtText(tile.tab)},
                              {"title", qtText(tile.title)},
                              {"value", qtText(tile.value)},
                              {"hasFraction", tile.fraction.has_value()},
                              {"fraction", tile.fraction.value_or(0)},
                              {"footer", qtText(tile.footer)}});
  }
  compositeText_ = qtText(MonitorDashboardTexts::compositeText(snapshot_, now));
  cpuSeries_ = numbers(snapshot_.dashCPUSeries);
  ramSeries_ = numbers(snapshot_.dashRAMSeries);
  gpuSeries_ = numbers(snapshot_.dashGPUSeries);
  hostRows_ = MonitorQmlValues::rows(MonitorDashboardTexts::hostRows(snapshot_));
  topProcesses_ = MonitorQmlValues::processes(MonitorDashboardTexts::topProcesses(snapshot_));
  Q_EMIT readingsChanged();
}

void MonitorDashboardModel::refreshExit() {
  const bool lookupOn = !publicIPLookupOn_ || publicIPLookupOn_();
  const MonitorDashboardTexts::ExitSummary summary =
      MonitorDashboardTexts::exitSummary(snapshot_, windowDays_(), lookupOn, clock_->now());
  exitCaption_ = qtText(summary.caption);
  exitCurrent_ = qtText(summary.current);
  exitWindowTitle_ = qtText(summary.windowTitle);
  exitChanges_ = qtText(summary.changes);
  exitLastChange_ = qtText(summary.lastChange);
  Q_EMIT exitChanged();
}

void MonitorDashboardModel::refreshStatus() {
  const Clock::WallTime now = clock_->now();
  const bool fresh = MonitorDashboardTexts::statusIsFresh(snapshot_, now);
  QString rule = qtText(MonitorAIAssist::ruleDashLine(snapshot_, now));
  if (fresh != statusFresh_ || rule != ruleLine_) {
    statusFresh_ = fresh;
    ruleLine_ = std::move(rule);
    Q_EMIT statusChanged();
  }
}

}  // namespace corvane
