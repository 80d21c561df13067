#include "Views/Monitor/MonitorResourcePanesModel.hpp"

#include <MonitorKit/Service/MonitorService.hpp>
#include <PlatformKit/UserDefaults.hpp>

#include "Foundation/Bridge/ObjectThread.hpp"
#include "Foundation/Localization/AppLanguage.hpp"
#include "Foundation/Localization/QtText.hpp"
#include "Services/DesktopIntegration/FileManagerReveal.hpp"
#include "Views/Monitor/MonitorDiskPaneTexts.hpp"
#include "Views/Monitor/MonitorPaneTexts.hpp"
#include "Views/Monitor/MonitorQmlValues.hpp"
#include "Views/Monitor/MonitorSensorPaneTexts.hpp"

namespace corvane {
namespace {

using MonitorQmlValues::numbers;
using MonitorQmlValues::processes;
using MonitorQmlValues::rows;

MonitorResourcePanesModel::Source sharedPanesSource() {
  MonitorService& monitor = MonitorService::shared();
  return {.current = monitor.snapshot(),
          .snapshotChanged = &monitor.snapshotChanged,
          .clock = std::make_shared<SystemClock>(),
          .notifications = &NotificationCenter::shared(),
          .reveal = [](const std::string& path) {
            static FileManagerReveal fileManager;
            fileManager.reveal(path);
          }};
}

QString tint(MonitorTint value) {
  return qtText(std::string(rawValue(value)));
}

QVariantMap cpuValues(const MonitorPaneTexts::CPUPane& pane) {
  QVariantList cores;
  for (const MonitorPaneTexts::CoreCell& cell : pane.cores) {
    cores.append(QVariantMap{
        {"label", qtText(cell.label)}, {"value", qtText(cell.value)}, {"fraction", cell.fraction}});
  }
  return {{"ringFraction", pane.ringFraction},
          {"usage", qtText(pane.usage)},
          {"split", rows(pane.split)},
          {"trend", numbers(pane.trend)},
          {"cores", cores},
          {"processes", processes(pane.processes)}};
}

QVariantMap ramValues(const MonitorPaneTexts::RAMPane& pane) {
  return {{"ringFraction", pane.ringFraction},     {"usedPercent", qtText(pane.usedPercent)},
          {"pressure", qtText(pane.pressure)},     {"pressureTint", tint(pane.pressureTint)},
          {"breakdown", rows(pane.breakdown)},     {"trend", numbers(pane.trend)},
          {"processes", processes(pane.processes)}};
}

QVariantMap gpuValues(const MonitorPaneTexts::GPUPane& pane) {
  QVariantList others;
  for (const MonitorPaneTexts::GPUCard& card : pane.others) {
    others.append(QVariantMap{
        {"id", qtText(card.id)}, {"model", qtText(card.model)}, {"rows", rows(card.rows)}});
  }
  return {{"empty", pane.empty},
          {"title", qtText(pane.title)},
          {"ringFraction", pane.ringFraction},
          {"utilization", qtText(pane.utilization)},
          {"details", rows(pane.details)},
          {"trend", numbers(pane.trend)},
          {"others", others}};
}

QVariantList volumeValues(const std::vector<DiskVolume>& volumes) {
  QVariantList cards;
  for (const DiskVolume& volume : volumes) {
    const MonitorDiskPaneTexts::VolumeCard card = MonitorDiskPaneTexts::volumeCard(volume);
    cards.append(QVariantMap{{"id", qtText(card.id)},
                             {"name", qtText(card.name)},
                             {"path", qtText(card.path)},
                             {"isVirtual", card.isVirtual},
                             {"symbol", qtText(card.symbol)},
                             {"iconTint", tint(card.iconTint)},
                             {"kind", qtText(card.kind)},
                             {"removable", card.removable},
                             {"percent", qtText(card.percent)},
                             {"fraction", card.fraction},
                             {"barTint", tint(card.barTint)},
                             {"rows", rows(card.rows)}});
  }
  return cards;
}

QVariantMap sensorValues(const MonitorSensorPaneTexts::SensorsPane& pane) {
  QVariantList groups;
  for (const MonitorSensorPaneTexts::SensorGroup& group : pane.groups) {
    QVariantList lines;
    for (const MonitorSensorPaneTexts::SensorRow& row : group.rows) {
      lines.append(QVariantMap{{"key", qtText(row.key)},
                               {"name", qtText(row.name)},
                               {"detail", qtText(row.detail)},
                               {"value", qtText(row.value)},
                               {"tint", tint(row.tint)},
                               {"separator", row.separator}});
    }
    groups.append(QVariantMap{
        {"title", qtText(group.title)}, {"count", qtText(group.count)}, {"rows", lines}});
  }
  return {{"groups", groups},
          {"emptyTitle", qtText(pane.emptyTitle)},
          {"emptyBody", qtText(pane.emptyBody)}};
}

}  // namespace

MonitorResourcePanesModel::MonitorResourcePanesModel(QObject* parent)
    : MonitorResourcePanesModel(sharedPanesSource(), parent) {}

MonitorResourcePanesModel::MonitorResourcePanesModel(Source source, QObject* parent)
    : QObject(parent),
      snapshot_(std::move(source.current)),
      clock_(std::move(source.clock)),
      reveal_(std::move(source.reveal)) {
  refresh();
  snapshots_ = connectToObject(*source.snapshotChanged, *this,
                               [this](const MonitorSnapshot& snapshot) { receive(snapshot); });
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

void MonitorResourcePanesModel::receive(const MonitorSnapshot& snapshot) {
  snapshot_ = snapshot;
  refresh();
}

void MonitorResourcePanesModel::refresh() {
  const Clock::WallTime now = clock_->now();
  cpu_ = cpuValues(MonitorPaneTexts::cpuPane(snapshot_, now));
  ram_ = ramValues(MonitorPaneTexts::ramPane(snapshot_, now));
  gpu_ = gpuValues(MonitorPaneTexts::gpuPane(snapshot_, now));
  volumes_ = volumeValues(snapshot_.disks);
  sensors_ = sensorValues(
      MonitorSensorPaneTexts::sensorsPane(snapshot_.sensors, snapshot_.sensorsAvailable));
  Q_EMIT readingsChanged();
}

}  // namespace corvane
