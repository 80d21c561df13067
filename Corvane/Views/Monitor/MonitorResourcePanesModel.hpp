// The processor, memory, GPU, disk and sensors tabs as QML sees them: every text and figure of
// those panes, computed from the latest monitor snapshot as of the moment it arrived. It follows
// the monitor's snapshots and a language change, and reveals a volume's mount point in the file
// manager. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

namespace corvane {

class MonitorResourcePanesModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  // {ringFraction, usage, split, trend, cores: [{label, value, fraction}], processes}.
  Q_PROPERTY(QVariantMap cpu READ cpu NOTIFY readingsChanged)
  // {ringFraction, usedPercent, pressure, pressureTint, breakdown, trend, processes}.
  Q_PROPERTY(QVariantMap ram READ ram NOTIFY readingsChanged)
  // {empty, title, ringFraction, utilization, details, trend, others: [{id, model, rows}]}.
  Q_PROPERTY(QVariantMap gpu READ gpu NOTIFY readingsChanged)
  // [{id, name, path, isVirtual, symbol, iconTint, kind, removable, percent, fraction, barTint,
  // rows}]. Tints are CVTheme colour names; lines are [{label, value}].
  Q_PROPERTY(QVariantList volumes READ volumes NOTIFY readingsChanged)
  // {groups: [{title, count, rows: [{key, name, detail, value, tint, separator}]}], emptyTitle,
  // emptyBody}.
  Q_PROPERTY(QVariantMap sensors READ sensors NOTIFY readingsChanged)

 public:
  using Reveal = std::function<void(const std::string& path)>;

  struct Source {
    MonitorSnapshot current;
    Signal<const MonitorSnapshot&>* snapshotChanged = nullptr;
    std::shared_ptr<const Clock> clock;
    NotificationCenter* notifications = nullptr;
    Reveal reveal;
  };

  // On the shared monitor service, the system clock, the shared notifications and the desktop's
  // file manager.
  explicit MonitorResourcePanesModel(QObject* parent = nullptr);
  MonitorResourcePanesModel(Source source, QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorResourcePanesModel)
  ~MonitorResourcePanesModel() override;

  [[nodiscard]] QVariantMap cpu() const { return cpu_; }
  [[nodiscard]] QVariantMap ram() const { return ram_; }
  [[nodiscard]] QVariantMap gpu() const { return gpu_; }
  [[nodiscard]] QVariantList volumes() const { return volumes_; }
  [[nodiscard]] QVariantMap sensors() const { return sensors_; }

  // The latest snapshot and the model's clock, for the disk activity card.
  [[nodiscard]] const MonitorSnapshot& snapshot() const { return snapshot_; }
  [[nodiscard]] Clock::WallTime now() const { return clock_->now(); }

  // Columns of the per-core grid for its width.
  Q_INVOKABLE static int coreGridColumns(double width);
  // Shows a volume's mount point in the file manager.
  Q_INVOKABLE void reveal(const QString& path) const;

 Q_SIGNALS:
  void readingsChanged();

 private:
  void receive(const MonitorSnapshot& snapshot);
  void refresh();

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  Reveal reveal_;
  QVariantMap cpu_;
  QVariantMap ram_;
  QVariantMap gpu_;
  QVariantList volumes_;
  QVariantMap sensors_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
