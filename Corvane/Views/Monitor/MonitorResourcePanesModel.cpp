/*
 * Turns each monitor snapshot into the QML values of five panes. Pane text functions work out the
 * figures and texts, the local converters copy them into Qt types, and refresh() stores each
 * result and signals the ones that differ. The constructor, a new snapshot and the two
 * notification observers all end in refresh(), which reads the stored snapshot and the clock.
 * There is no timer here, so the panes stand still between those events.
 */
#include "Views/Monitor/MonitorResourcePanesModel.hpp"

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Bridge/ReplaceIfChanged.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Views/Monitor/MonitorDiskPaneTexts.hpp"
#include "Views/Monitor/MonitorPaneTexts.hpp"
#include "Views/Monitor/MonitorQmlValues.hpp"
#include "Views/Monitor/MonitorSensorPaneTexts.hpp"

namespace corvane {
namespace {

using MonitorQmlValues::lines;
using MonitorQmlValues::processValues;
using MonitorQmlValues::series;

// Takes the service's current snapshot as well as its signal, so a new model has figures to show
// before the next snapshot arrives. The signal and the notification center are passed as plain
// pointers, which the model uses without owning.
MonitorResourcePanesModel::Source sharedPanesSource() {
  MonitorService& monitor = MonitorService::shared();
  return {.current = monitor.snapshot(),
          .snapshotChanged = &monitor.snapshotChanged,
          .clock = std::make_shared<SystemClock>(),
          .notifications = &NotificationCenter::shared(),
          .reveal = [](const std::string& path) {
            // Built on the first reveal and then kept for the later ones, whichever model asks.
            static FileManagerReveal fileManager;
            fileManager.reveal(path);
          }};
}

// The designated fields must stay in the struct's declaration order. The cores start empty and are
// appended afterwards, since each cell needs its own conversion.
MonitorCPUValue cpuValue(const MonitorPaneTexts::CPUPane& pane) {
  MonitorCPUValue value{.ringFraction = pane.ringFraction,
                        .usage = qtText(pane.usage),
                        .split = lines(pane.split),
                        .trend = series(pane.trend),
                        .cores = {},
                        .processes = processValues(pane.processes)};
  for (const MonitorPaneTexts::CoreCell& cell : pane.cores) {
    value.cores.append(
        {.label = qtText(cell.label), .value = qtText(cell.value), .fraction = cell.fraction});
  }
  return value;
}

MonitorRAMValue ramValue(const MonitorPaneTexts::RAMPane& pane) {
  return {.ringFraction = pane.ringFraction,
          .usedPercent = qtText(pane.usedPercent),
          .pressure = qtText(pane.pressure),
          .pressureTint = pane.pressureTint,
          .breakdown = lines(pane.breakdown),
          .trend = series(pane.trend),
          .processes = processValues(pane.processes)};
}

// The `empty` flag is passed on beside the other fields, which are converted whether or not it is
// set. The cards in `others` keep the pane's order.
MonitorGPUValue gpuValue(const MonitorPaneTexts::GPUPane& pane) {
  MonitorGPUValue value{.empty = pane.empty,
                        .title = qtText(pane.title),
                        .ringFraction = pane.ringFraction,
                        .utilization = qtText(pane.utilization),
                        .details = lines(pane.details),
                        .trend = series(pane.trend),
                        .others = {}};
  for (const MonitorPaneTexts::GPUCard& card : pane.others) {
    value.others.append(
        {.id = qtText(card.id), .model = qtText(card.model), .rows = lines(card.rows)});
  }
  return value;
}

// Gives one card per volume in the snapshot's order, and an empty list when there are no volumes.
QList<MonitorVolumeValue> volumeValues(const std::vector<DiskVolume>& volumes) {
  QList<MonitorVolumeValue> cards;
  for (const DiskVolume& volume : volumes) {
    const MonitorDiskPaneTexts::VolumeCard card = MonitorDiskPaneTexts::volumeCard(volume);
    cards.append({.id = qtText(card.id),
                  .name = qtText(card.name),
                  .path = qtText(card.path),
                  .isVirtual = card.isVirtual,
                  .symbol = qtText(card.symbol),
                  .iconTint = card.iconTint,
                  .kind = qtText(card.kind),
                  .removable = card.removable,
                  .percent = qtText(card.percent),
                  .fraction = card.fraction,
                  .barTint = card.barTint,
                  .rows = lines(card.rows)});
  }
  return cards;
}

// Copies two levels, groups and their rows. With readings the two empty-card texts arrive as empty
// strings; without readings `groups` stays empty, so only one side has content.
MonitorSensorsValue sensorsValue(const MonitorSensorPaneTexts::SensorsPane& pane) {
  MonitorSensorsValue value{
      .groups = {}, .emptyTitle = qtText(pane.emptyTitle), .emptyBody = qtText(pane.emptyBody)};
  for (const MonitorSensorPaneTexts::SensorGroup& group : pane.groups) {
    MonitorSensorGroupValue card{
        .title = qtText(group.title), .count = qtText(group.count), .rows = {}};
    for (const MonitorSensorPaneTexts::SensorRow& row : group.rows) {
      card.rows.append({.key = qtText(row.key),
                        .name = qtText(row.name),
                        .detail = qtText(row.detail),
                        .value = qtText(row.value),
                        .tint = row.tint,
                        .separator = row.separator});
    }
    value.groups.append(card);
  }
  return value;
}

}  // namespace

MonitorResourcePanesModel::MonitorResourcePanesModel(QObject* parent)
    : MonitorResourcePanesModel(sharedPanesSource(), parent) {}

// The clock, the signal and the notification center must not be null, because the body uses them
// unchecked; only `reveal` may be empty. The initializers move out the snapshot, clock and reveal
// function, which leaves the two pointers in `source` usable below.
MonitorResourcePanesModel::MonitorResourcePanesModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      reveal_(std::move(source.reveal)) {
  // Fills the panes from the starting snapshot, so the getters return real values as soon as
  // construction ends.
  refresh();
  snapshots_ = connectToObject(*source.snapshotChanged, *this,
                               [this](const MonitorSnapshot& snapshot) { receive(snapshot); });
  // Ignores the notification's content, so a defaults change that has nothing to do with the
  // language also recomputes the panes. The comparison in refresh() then keeps unchanged panes
  // quiet.
  const auto onLanguage = [this](const Notification&) { refresh(); };
  localeObserver_ = observeOnObject(*source.notifications,
                                    std::string(LanguageResolver::localeDidChangeNotification),
                                    *this, onLanguage);
  defaultsObserver_ = observeOnObject(
      *source.notifications, std::string(UserDefaults::didChangeNotification), *this, onLanguage);
}

MonitorResourcePanesModel::~MonitorResourcePanesModel() = default;

int MonitorResourcePanesModel::coreGridColumns(double width) {
  return MonitorPaneTexts::coreGridColumns(width);
}

void MonitorResourcePanesModel::reveal(const QString& path) const {
  if (reveal_) {
    reveal_(path.toStdString());
  }
}

// The snapshot is stored before the refresh because refresh() takes no argument and reads the
// member.
void MonitorResourcePanesModel::receive(const MonitorSnapshot& snapshot) {
  snapshot_ = snapshot;
  refresh();
}

// Each pane is stored before its signal goes out, so a handler that reads the property gets the
// new value. The panes are updated one after another: during cpuChanged() the memory pane still
// holds its previous value.
void MonitorResourcePanesModel::refresh() {
  // Read once, so the processor, memory and GPU panes are worked out for the same moment.
  const Clock::WallTime now = clock_->now();
  if (replaceIfChanged(cpu_, cpuValue(MonitorPaneTexts::cpuPane(snapshot_, now)))) {
    Q_EMIT cpuChanged();
  }
  if (replaceIfChanged(ram_, ramValue(MonitorPaneTexts::ramPane(snapshot_, now)))) {
    Q_EMIT ramChanged();
  }
  if (replaceIfChanged(gpu_, gpuValue(MonitorPaneTexts::gpuPane(snapshot_, now)))) {
    Q_EMIT gpuChanged();
  }
  if (replaceIfChanged(volumes_, volumeValues(snapshot_.disks))) {
    Q_EMIT volumesChanged();
  }
  if (replaceIfChanged(sensors_, sensorsValue(MonitorSensorPaneTexts::sensorsPane(
                                     snapshot_.sensors, snapshot_.sensorsAvailable)))) {
    Q_EMIT sensorsChanged();
  }
  // Comes last, when all five panes are up to date, so a listener can combine them with
  // snapshot().
  Q_EMIT refreshed();
}

}  // namespace corvane
