/*
 * Keeps one cached value per card and serves the QML getters from these caches. A new snapshot, a
 * language change, a defaults change and a chosen window all end in refresh(), which rebuilds
 * every card and compares it with its cache, so a trigger need not know which cards it affects.
 * The snapshot is kept as a member so that texts can be rebuilt without waiting for the next one.
 */
#include "Views/Monitor/MonitorNetworkPaneModel.hpp"

#include <utility>

#include <MonitorKit/Network/PublicAddressServices.hpp>
#include <MonitorKit/Service/MonitorService.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Bridge/ReplaceIfChanged.hpp"
#include "Foundation/Format/Format.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Views/Monitor/MonitorIPHistoryTexts.hpp"
#include "Views/Monitor/MonitorNetworkTexts.hpp"

namespace corvane {
namespace {

// The lambda's reference binds to the shared service itself, not to the local name, so it stays
// valid after the return. Echo availability is read once here and stays fixed for the model's
// life.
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

// In the order of the overview's metrics.
const char* const metricKeys[] = {"download", "upload", "signal", "linkSpeed"};
// Parallel to metricKeys. refreshTraffic() indexes both with the position in
// MonitorNetworkTexts::overview()'s metrics, so a metric added or moved there must change in both
// arrays, or the index picks the wrong entry or runs past the end.
const MonitorNetworkMetric::Kind metricKinds[] = {
    MonitorNetworkMetric::Download, MonitorNetworkMetric::Upload, MonitorNetworkMetric::Signal,
    MonitorNetworkMetric::LinkSpeed};

}  // namespace

MonitorNetworkPaneModel::MonitorNetworkPaneModel(QObject* parent)
    : MonitorNetworkPaneModel(sharedNetworkSource(), parent) {}

// The signal, notifications and defaults pointers are dereferenced and the clock is used at once,
// so none may be null. Only `clearIPHistory` may be left empty.
MonitorNetworkPaneModel::MonitorNetworkPaneModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      defaults_(*source.defaults),
      echoAvailable_(source.echoAvailable),
      clearIPHistory_(std::move(source.clearIPHistory)) {
  // Fills the caches before any subscription, so the getters have content as soon as the model
  // exists.
  refresh();
  snapshots_ =
      connectToObject(*source.snapshotChanged, *this, [this](const MonitorSnapshot& snapshot) {
        // Stored before the refresh, which reads the member and not the argument.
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
  // The window is read back from the defaults instead of being taken from `days`, so the chips
  // show what was stored, held within its limits: 50000 is stored as it is but read as 36500.
  // Repeating a refresh over the same values emits nothing.
  refresh();
}

// The cached rows are left alone here. The check matters because calling an empty std::function
// throws.
void MonitorNetworkPaneModel::clearHistory() {
  if (clearIPHistory_) {
    clearIPHistory_();
  }
}

void MonitorNetworkPaneModel::refresh() {
  refreshTraffic();
  refreshHistory();
}

void MonitorNetworkPaneModel::refreshTraffic() {
  const NetworkOverview& network = snapshot_.networkOverview;
  const MonitorNetworkTexts::Overview texts = MonitorNetworkTexts::overview(network);
  Overview overview{.mediaLabel = qtText(network.details.mediaLabel),
                    .ringProgress = texts.ringProgress,
                    .ringCenter = qtText(texts.ringCenter),
                    .metrics = {}};
  for (std::size_t index = 0; index < texts.metrics.size(); ++index) {
    const MonitorNetworkTexts::Metric& metric = texts.metrics[index];
    overview.metrics.append({.kind = metricKinds[index],
                             .key = QString::fromLatin1(metricKeys[index]),
                             .title = qtText(metric.title),
                             .value = qtText(metric.value),
                             .progress = metric.progress,
                             .showBar = metric.showBar});
  }
  // The cache is replaced before the signal goes out, so a binding that reacts to it reads the new
  // values.
  if (replaceIfChanged(overview_, std::move(overview))) {
    Q_EMIT overviewChanged();
  }

  Traffic traffic{.headline = qtText(MonitorNetworkTexts::headline(network)),
                  .sampleCountText = qtText(MonitorNetworkTexts::sampleCountText(network)),
                  .down = {},
                  .up = {}};
  // Each sample adds one number to both series, so they have equal length and the same index means
  // the same sample.
  for (const NetworkTrafficSample& sample : network.history) {
    traffic.down.append(sample.downBytesPerSec);
    traffic.up.append(sample.upBytesPerSec);
  }
  if (replaceIfChanged(traffic_, std::move(traffic))) {
    Q_EMIT trafficChanged();
  }

  // The preference is read again on every refresh, which is why a defaults change must rebuild the
  // details and not just the history.
  const bool lookupOn = MonitorNetworkTexts::publicIPLookupOn(defaults_, echoAvailable_);
  if (replaceIfChanged(
          details_,
          {.linkKind = qtText(MonitorNetworkTexts::localizedLinkKind(network.details.linkKind)),
           .rows = MonitorQmlValues::lines(MonitorNetworkTexts::detailRows(network, lookupOn))})) {
    Q_EMIT detailsChanged();
  }
}

void MonitorNetworkPaneModel::refreshHistory() {
  const NetworkOverview& network = snapshot_.networkOverview;
  // One reading of the clock serves the exit, the window and the row times, so they agree within a
  // pass. The result can change with time alone: an entry may leave the window under the same
  // snapshot, but that shows only at the next trigger.
  const Clock::WallTime now = clock_->now();
  const int windowDays = MonitorIPHistoryTexts::storedWindowDays(defaults_);
  const MonitorIPHistoryTexts::CurrentExit current =
      MonitorIPHistoryTexts::currentExit(network, now);
  History history{.windowDays = windowDays,
                  .chips = {},
                  .currentAddress = qtText(current.address),
                  .currentPlace = qtText(current.place),
                  .stabilityText = qtText(current.stability),
                  .rows = {},
                  .emptyTitle = qtText(MonitorIPHistoryTexts::emptyHistoryTitle(windowDays)),
                  .emptyExitText = qtText(current.exitText)};
  for (const MonitorIPHistoryTexts::WindowChip& chip :
       MonitorIPHistoryTexts::windowChips(windowDays)) {
    history.chips.append(
        {.days = chip.days, .label = qtText(chip.label), .selected = chip.selected});
  }
  for (const IPHistoryEntry& entry :
       MonitorIPHistoryTexts::windowedHistory(network, windowDays, now)) {
    // A missing subtitle becomes an empty string, since the row holds plain text and not an
    // optional.
    history.rows.append(
        {.id = qtText(entry.id.uuidString()),
         .time = qtText(Formatter::shared().dayTime(entry.date, now)),
         .text = qtText(MonitorIPHistoryTexts::historyText(entry)),
         .subtitle = qtText(MonitorIPHistoryTexts::historySubtitle(entry).value_or(""))});
  }
  if (replaceIfChanged(history_, std::move(history))) {
    Q_EMIT historyChanged();
  }
}

}  // namespace corvane
