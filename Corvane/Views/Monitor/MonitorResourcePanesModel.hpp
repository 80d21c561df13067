// The processor, memory, GPU, disk and sensors tabs as QML sees them: every text and figure of
// those panes, computed from the latest monitor snapshot as of the moment it arrived. It follows
// the monitor's snapshots and a language change, and reveals a volume's mount point in the file
// manager. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include <QtQml/qqmlregistration.h>

#include <MonitorKit/Service/MonitorSnapshot.hpp>
#include <PlatformKit/Clock.hpp>
#include <PlatformKit/NotificationCenter.hpp>
#include <PlatformKit/Signal.hpp>

#include "Views/Monitor/MonitorPaneValues.hpp"
#include "Views/Monitor/MonitorSensorsValue.hpp"
#include "Views/Monitor/MonitorVolumeValue.hpp"

namespace corvane {

class MonitorResourcePanesModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(corvane::MonitorCPUValue cpu READ cpu NOTIFY cpuChanged)
  Q_PROPERTY(corvane::MonitorRAMValue ram READ ram NOTIFY ramChanged)
  Q_PROPERTY(corvane::MonitorGPUValue gpu READ gpu NOTIFY gpuChanged)
  Q_PROPERTY(QList<corvane::MonitorVolumeValue> volumes READ volumes NOTIFY volumesChanged)
  Q_PROPERTY(corvane::MonitorSensorsValue sensors READ sensors NOTIFY sensorsChanged)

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

  [[nodiscard]] MonitorCPUValue cpu() const { return cpu_; }
  [[nodiscard]] MonitorRAMValue ram() const { return ram_; }
  [[nodiscard]] MonitorGPUValue gpu() const { return gpu_; }
  [[nodiscard]] QList<MonitorVolumeValue> volumes() const { return volumes_; }
  [[nodiscard]] MonitorSensorsValue sensors() const { return sensors_; }

  // The latest snapshot and the model's clock, for the disk activity card.
  [[nodiscard]] const MonitorSnapshot& snapshot() const { return snapshot_; }
  [[nodiscard]] Clock::WallTime now() const { return clock_->now(); }

  // Columns of the per-core grid for its width.
  Q_INVOKABLE static int coreGridColumns(double width);
  // Shows a volume's mount point in the file manager.
  Q_INVOKABLE void reveal(const QString& path) const;

 Q_SIGNALS:
  // Each pane announces only a snapshot or language change that changes what it shows.
  void cpuChanged();
  void ramChanged();
  void gpuChanged();
  void volumesChanged();
  void sensorsChanged();
  // After every snapshot and language change, whether or not a pane changed.
  void refreshed();

 private:
  void receive(const MonitorSnapshot& snapshot);
  void refresh();

  MonitorSnapshot snapshot_;
  std::shared_ptr<const Clock> clock_;
  Reveal reveal_;
  MonitorCPUValue cpu_;
  MonitorRAMValue ram_;
  MonitorGPUValue gpu_;
  QList<MonitorVolumeValue> volumes_;
  MonitorSensorsValue sensors_;
  Connection snapshots_;
  Connection localeObserver_;
  Connection defaultsObserver_;
};

}  // namespace corvane
