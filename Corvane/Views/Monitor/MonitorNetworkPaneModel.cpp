#include "Views/Monitor/MonitorNetworkPaneModel.hpp"

#include <QVariantMap>
#include <utility>

#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"

namespace corvane {
namespace {

MonitorNetworkPaneModel::Source sharedNetworkSource() {
  MonitorService& monitor = MonitorService::shared();
  return {.current = monitor.snapshot(),
          .snapshotChanged = &monitor.snapshotChanged,
          .clock = std::make_shared<SystemClock>(),
          .notifications = &NotificationCenter::shared(),
          .defaults = &UserDefaults::standard(),
          .echoAvailable = PublicAddressServices::configured().isAvailable(),
          .clearIPHistory = [&monitor] { monitor.clearIPHistory(); }};
}

const char* const metricKeys[] = {"download", "upload", "signal", "linkSpeed"};

}  // namespace

MonitorNetworkPaneModel::MonitorNetworkPaneModel(QObject* parent)
    : MonitorNetworkPaneModel(sharedNetworkSource(), parent) {}

MonitorNetworkPaneModel::MonitorNetworkPaneModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      defaults_(*source.defaults),
      echoAvailable_(source.echoAvailable),
      clearIPHistory_(std::move(source.clearIPHistory)) {
  refresh();
  snapshots_ =
      connectToObject(*source.snapshotChanged, *this, [this](const MonitorSnapshot& snapshot) {
        snapshot_ = snapshot;
        refresh();
      });
  const auto onChange = [this](const Notification&) { refresh(); };
  localeObserver_ =
      observeOnObject(*source.notifications,
                      std::string(LanguageResolver::localeDidChangeNotification), *this, onChange);
  defaultsObserver_ = observeOnObject(
      *source.notifications, std::string(UserDefaults::didChangeNotification), *this, onChange);
}

void MonitorNetworkPaneModel::setWindowDays(int days) {
  // The defaults' change notification refreshes the pane.
  (void)defaults_.set(MonitorIPHistoryTexts::windowDaysKey, PropertyValue(std::int64_t{days}));
  refresh();
}

void MonitorNetworkPaneModel::clearHistory() {
  if (clearIPHistory_) {
    clearIPHistory_();
  }
}

void MonitorNetworkPaneModel::refresh() {
  refreshTraffic();
  refreshHistory();
  Q_EMIT changed();
}

void MonitorNetworkPaneModel::refreshTraffic() {
  const NetworkOverview& network = snapshot_.networkOverview;
  const MonitorNetworkTexts::Overview overview = MonitorNetworkTexts::overview(network);
  mediaLabel_ = qtText(network.details.mediaLabel);
  ringProgress_ = overview.ringProgress;
  ringCenter_ = qtText(overview.ringCenter);
  metrics_.clear();
  for (std::size_t index = 0; index < overview.metrics.size(); ++index) {
    const MonitorNetworkTexts::Metric& metric = overview.metrics[index];
    metrics_.append(QVariantMap{{"key", metricKeys[index]},
                                {"title", qtText(metric.title)},
                                {"value", qtText(metric.value)},
                                {"progress", metric.progress},
                                {"showBar", metric.showBar}});
  }
  headline_ = qtText(MonitorNetworkTexts::headline(network));
  sampleCountText_ = qtText(MonitorNetworkTexts::sampleCountText(network));
  downSeries_.clear();
  upSeries_.clear();
  for (const NetworkTrafficSample& sample : network.history) {
    downSeries_.append(sample.downBytesPerSec);
    upSeries_.append(sample.upBytesPerSec);
  }
  linkKind_ = qtText(MonitorNetworkTexts::localizedLinkKind(network.details.linkKind));
  const bool lookupOn = MonitorNetworkTexts::publicIPLookupOn(defaults_, echoAvailable_);
  detailRows_.clear();
  for (const MonitorNetworkTexts::Row& row : MonitorNetworkTexts::detailRows(network, lookupOn)) {
    detailRows_.append(QVariantMap{{"label", qtText(row.label)}, {"value", qtText(row.value)}});
  }
}

void MonitorNetworkPaneModel::refreshHistory() {
  const NetworkOverview& network = snapshot_.networkOverview;
  const Clock::WallTime now = clock_->now();
  windowDays_ = MonitorIPHistoryTexts::storedWindowDays(defaults_);
  windowChips_.clear();
  for (const MonitorIPHistoryTexts::WindowChip& chip :
       MonitorIPHistoryTexts::windowChips(windowDays_)) {
    windowChips_.append(QVariantMap{
        {"days", chip.days}, {"label", qtText(chip.label)}, {"selected", chip.selected}});
  }
  const MonitorIPHistoryTexts::CurrentExit current =
      MonitorIPHistoryTexts::currentExit(network, now);
  currentAddress_ = qtText(current.address);
  currentPlace_ = qtText(current.place);
  stabilityText_ = qtText(current.stability);
  emptyExitText_ = qtText(current.exitText);
  emptyTitle_ = qtText(MonitorIPHistoryTexts::emptyHistoryTitle(windowDays_));
  historyRows_.clear();
  for (const IPHistoryEntry& entry :
       MonitorIPHistoryTexts::windowedHistory(network, windowDays_, now)) {
    historyRows_.append(QVariantMap{
        {"id", qtText(entry.id.uuidString())},
        {"time", qtText(Formatter::shared().dayTime(entry.date, now))},
        {"text", qtText(MonitorIPHistoryTexts::historyText(entry))},
        {"subtitle", qtText(MonitorIPHistoryTexts::historySubtitle(entry).value_or(""))}});
  }
}

}  // namespace corvane
