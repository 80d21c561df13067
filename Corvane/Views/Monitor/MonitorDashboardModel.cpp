/*
 * Keeps the latest monitor snapshot and derives from it the values that QML shows, in three
 * groups: readings, exit summary and status. A new snapshot, a language change or a change of
 * stored settings refreshes all three. Two timers refresh the exit summary and the status in
 * between, because both also depend on the current time. A group's signal is emitted only when its
 * new value differs from the one held, so an idle refresh does not disturb the bindings.
 */
#include "Views/Monitor/MonitorDashboardModel.hpp"

#include <algorithm>

#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Bridge/ReplaceIfChanged.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/MonitorAIAssist.hpp"
#include "Views/Monitor/MonitorDashboardTexts.hpp"
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"
#include "Views/Monitor/MonitorQmlValues.hpp"

namespace corvane {
namespace {

// The two settings are passed as functions, not values, so they are read from the stored defaults
// at each exit refresh. The signal and the notification centre are passed as plain pointers to
// shared objects, which the model does not own.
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

using MonitorQmlValues::series;

QList<MonitorTileValue> tileValues(const std::vector<MonitorDashboardTexts::Tile>& tiles) {
  QList<MonitorTileValue> values;
  for (const MonitorDashboardTexts::Tile& tile : tiles) {
    // A tile without a fraction carries 0 with hasFraction false, so the flag must be checked to
    // tell it from a real 0.
    values.append({.key = qtText(std::string(rawValue(tile.tab))),
                   .tab = AppNavigatorObject::tabOf(tile.tab),
                   .title = qtText(tile.title),
                   .value = qtText(tile.value),
                   .hasFraction = tile.fraction.has_value(),
                   .fraction = tile.fraction.value_or(0),
                   .footer = qtText(tile.footer),
                   .tint = tile.tint});
  }
  return values;
}

}  // namespace

MonitorDashboardModel::MonitorDashboardModel(QObject* parent)
    : MonitorDashboardModel(sharedDashboardSource(), parent) {}

// `source.snapshotChanged` and `source.notifications` are dereferenced below without a check, so a
// caller supplying its own source must set both. The members moved out in the initializer list
// must not be read from `source` again in the body.
MonitorDashboardModel::MonitorDashboardModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      windowDays_(std::move(source.windowDays)),
      publicIPLookupOn_(std::move(source.publicIPLookupOn)) {
  // Fills the values before anything is connected, so the first reader finds them complete without
  // waiting for a snapshot or a timer. It uses the clock and the settings functions, which the
  // initializer list has already set.
  refreshAll();
  statusTimer_.setInterval(source.statusInterval);
  connect(&statusTimer_, &QTimer::timeout, this, &MonitorDashboardModel::refreshStatus);
  statusTimer_.start();
  exitTimer_.setInterval(source.exitInterval);
  connect(&exitTimer_, &QTimer::timeout, this, &MonitorDashboardModel::refreshExit);
  exitTimer_.start();
  snapshots_ = connectToObject(*source.snapshotChanged, *this,
                               [this](const MonitorSnapshot& snapshot) { receive(snapshot); });
  // The held texts are already localized, so a new language means building them again. The same
  // handler serves changed defaults, which can alter the history window and the lookup setting.
  const auto onLanguage = [this](const Notification&) { refreshAll(); };
  localeObserver_ = observeOnObject(*source.notifications,
                                    std::string(LanguageResolver::localeDidChangeNotification),
                                    *this, onLanguage);
  defaultsObserver_ = observeOnObject(
      *source.notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
}

void MonitorDashboardModel::receive(const MonitorSnapshot& snapshot) {
  // The copy is kept because the timers work from it later, when no new snapshot has come.
  snapshot_ = snapshot;
  refreshAll();
}

void MonitorDashboardModel::refreshAll() {
  refreshReadings();
  refreshExit();
  refreshStatus();
}

void MonitorDashboardModel::refreshReadings() {
  // One time serves both the tiles and the chart text, so they judge freshness at the same moment.
  const Clock::WallTime now = clock_->now();
  if (replaceIfChanged(tiles_, tileValues(MonitorDashboardTexts::tiles(snapshot_, now)))) {
    Q_EMIT tilesChanged();
  }
  if (replaceIfChanged(chart_,
                       {.text = qtText(MonitorDashboardTexts::compositeText(snapshot_, now)),
                        .cpu = series(snapshot_.dashCPUSeries),
                        .ram = series(snapshot_.dashRAMSeries),
                        .gpu = series(snapshot_.dashGPUSeries)})) {
    Q_EMIT chartChanged();
  }
  if (replaceIfChanged(hostRows_,
                       MonitorQmlValues::lines(MonitorDashboardTexts::hostRows(snapshot_)))) {
    Q_EMIT hostChanged();
  }
  if (replaceIfChanged(topProcesses_, MonitorQmlValues::processValues(
                                          MonitorDashboardTexts::topProcesses(snapshot_)))) {
    Q_EMIT processesChanged();
  }
}

void MonitorDashboardModel::refreshExit() {
  // A source without this function counts as lookup on. `windowDays_` has no such default and must
  // always be set.
  const bool lookupOn = !publicIPLookupOn_ || publicIPLookupOn_();
  const MonitorDashboardTexts::ExitSummary summary =
      MonitorDashboardTexts::exitSummary(snapshot_, windowDays_(), lookupOn, clock_->now());
  if (replaceIfChanged(exit_, {.caption = qtText(summary.caption),
                               .current = qtText(summary.current),
                               .windowTitle = qtText(summary.windowTitle),
                               .changes = qtText(summary.changes),
                               .lastChange = qtText(summary.lastChange)})) {
    Q_EMIT exitChanged();
  }
}

void MonitorDashboardModel::refreshStatus() {
  const Clock::WallTime now = clock_->now();
  const bool fresh = MonitorDashboardTexts::statusIsFresh(snapshot_, now);
  QString rule = qtText(MonitorAIAssist::ruleDashLine(snapshot_, now));
  // Both are compared, since freshness can change while the rule line stays the same, and the
  // other way round. One signal covers the pair, so both are stored before it is emitted.
  if (fresh != statusFresh_ || rule != ruleLine_) {
    statusFresh_ = fresh;
    ruleLine_ = std::move(rule);
    Q_EMIT statusChanged();
  }
}

}  // namespace corvane
