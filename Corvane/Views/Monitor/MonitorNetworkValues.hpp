// The network pane's lists as QML reads them: the overview metrics, the history window chips and
// the public address history rows. Every text is already in the interface language.
#pragma once

#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class MonitorNetworkMetric : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of the network overview's metrics")

 public:
  enum Kind { Download, Upload, Signal, LinkSpeed };
  Q_ENUM(Kind)
};

struct MonitorMetricValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorMetric)
  Q_PROPERTY(corvane::MonitorNetworkMetric::Kind kind MEMBER kind)
  // "download", "upload", "signal" or "linkSpeed", which names the metric's row.
  Q_PROPERTY(QString key MEMBER key)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(double progress MEMBER progress)
  Q_PROPERTY(bool showBar MEMBER showBar)

 public:
  MonitorNetworkMetric::Kind kind = MonitorNetworkMetric::Download;
  QString key;
  QString title;
  QString value;
  double progress = 0;
  bool showBar = true;

  friend bool operator==(const MonitorMetricValue&, const MonitorMetricValue&) = default;
};

// A chip of the history window: its days (0 for all) and whether it is the window in force.
struct MonitorWindowChipValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorWindowChip)
  Q_PROPERTY(int days MEMBER days)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(bool selected MEMBER selected)

 public:
  int days = 0;
  QString label;
  bool selected = false;

  friend bool operator==(const MonitorWindowChipValue&, const MonitorWindowChipValue&) = default;
};

// One change of the public address; `subtitle` is empty when nothing more is known.
struct MonitorAddressChangeValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorAddressChange)
  Q_PROPERTY(QString changeID MEMBER id)
  Q_PROPERTY(QString time MEMBER time)
  Q_PROPERTY(QString text MEMBER text)
  Q_PROPERTY(QString subtitle MEMBER subtitle)

 public:
  QString id;
  QString time;
  QString text;
  QString subtitle;

  friend bool operator==(const MonitorAddressChangeValue&,
                         const MonitorAddressChangeValue&) = default;
};

}  // namespace corvane
