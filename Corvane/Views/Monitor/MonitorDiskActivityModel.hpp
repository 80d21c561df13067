// The disk activity card as QML sees it: the machine's read and write rates and the busiest
// processes' rates while the activity reading is fresh. It reads the snapshots of `panes` and
// judges freshness again every `interval` milliseconds, counted from its making, so a reading
// that ages out leaves the card without a new snapshot. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/MonitorResourcePanesModel.hpp"

namespace corvane {

// One process of the card: its name, its PID as written and its read and write rates.
struct MonitorActivityProcessValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorActivityProcess)
  Q_PROPERTY(QString processID MEMBER id)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString pid MEMBER pid)
  Q_PROPERTY(QString rate MEMBER rate)

 public:
  QString id;
  QString name;
  QString pid;
  QString rate;

  friend bool operator==(const MonitorActivityProcessValue&,
                         const MonitorActivityProcessValue&) = default;
};

class MonitorDiskActivityModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(
      corvane::MonitorResourcePanesModel* panes READ panes WRITE setPanes NOTIFY panesChanged)
  Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY panesChanged)
  Q_PROPERTY(bool fresh READ fresh NOTIFY activityChanged)
  Q_PROPERTY(QString read READ read NOTIFY activityChanged)
  Q_PROPERTY(QString write READ write NOTIFY activityChanged)
  // In the sampler's order.
  Q_PROPERTY(
      QList<corvane::MonitorActivityProcessValue> processes READ processes NOTIFY activityChanged)
  Q_PROPERTY(QString coverage READ coverage NOTIFY activityChanged)

 public:
  explicit MonitorDiskActivityModel(QObject* parent = nullptr);
  Q_DISABLE_COPY_MOVE(MonitorDiskActivityModel)
  ~MonitorDiskActivityModel() override = default;

  [[nodiscard]] MonitorResourcePanesModel* panes() const { return panes_; }
  void setPanes(MonitorResourcePanesModel* panes);
  [[nodiscard]] int interval() const { return timer_.interval(); }
  void setInterval(int milliseconds);
  [[nodiscard]] bool fresh() const { return fresh_; }
  [[nodiscard]] QString read() const { return read_; }
  [[nodiscard]] QString write() const { return write_; }
  [[nodiscard]] QList<MonitorActivityProcessValue> processes() const { return processes_; }
  [[nodiscard]] QString coverage() const { return coverage_; }

 Q_SIGNALS:
  void panesChanged();
  void activityChanged();

 private:
  void refresh();

  QPointer<MonitorResourcePanesModel> panes_;
  QMetaObject::Connection readings_;
  QTimer timer_;
  bool fresh_ = false;
  QString read_;
  QString write_;
  QList<MonitorActivityProcessValue> processes_;
  QString coverage_;
};

}  // namespace corvane
