// The history tab's values as QML reads them: an event (the shown one's header, or a row of the
// event list), a trend, the sample stepper, the current sample's details with its process rows,
// and a quit record's card. Every text is already in the interface language.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/Tint/MonitorTint.hpp"
#include "Views/Monitor/Trend/MonitorTrendPoint.hpp"

namespace corvane {

// What became of a quit the history tab asked for.
class MonitorHistoryOutcome : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of quit outcomes")

 public:
  enum Kind {
    Observing,
    Cancelled,
    Rejected,
    Unavailable,
    IdentityChanged,
    Exited,
    StillRunning,
    Interrupted
  };
  Q_ENUM(Kind)
};

// A sampling time or a sensor's reading of the current sample.
struct MonitorHistorySourceValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistorySource)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString value MEMBER value)

 public:
  QString label;
  QString value;

  friend bool operator==(const MonitorHistorySourceValue&,
                         const MonitorHistorySourceValue&) = default;
};

// The header's time is the medium time of day, a row's the abbreviated date and time; `eventID`
// and `symbol` serve the list.
struct MonitorHistoryEventValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistoryEvent)
  Q_PROPERTY(QString eventID MEMBER id)
  Q_PROPERTY(QString symbol MEMBER symbol)
  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(QString time MEMBER time)
  Q_PROPERTY(QString state MEMBER state)

 public:
  QString id;
  QString symbol;
  QString kind;
  QString time;
  QString state;

  friend bool operator==(const MonitorHistoryEventValue&,
                         const MonitorHistoryEventValue&) = default;
};

struct MonitorHistoryTrendValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistoryTrend)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(corvane::MonitorTone::Tint tint MEMBER tint)
  // Empty when the current sample has no reading.
  Q_PROPERTY(QString readout MEMBER readout)
  Q_PROPERTY(double axisTop MEMBER axisTop)
  Q_PROPERTY(QList<corvane::MonitorTrendPoint> points MEMBER points)

 public:
  QString title;
  MonitorTint tint = MonitorTint::Chart1;
  QString readout;
  double axisTop = 0;
  QList<MonitorTrendPoint> points;

  friend bool operator==(const MonitorHistoryTrendValue&,
                         const MonitorHistoryTrendValue&) = default;
};

// `index` is the current sample's place among the shown frames, -1 without one; `counter` is
// empty then.
struct MonitorHistoryStepperValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistoryStepper)
  Q_PROPERTY(QString time MEMBER time)
  Q_PROPERTY(QString counter MEMBER counter)
  Q_PROPERTY(bool canGoBack MEMBER canGoBack)
  Q_PROPERTY(bool canGoForward MEMBER canGoForward)
  Q_PROPERTY(bool canGoLatest MEMBER canGoLatest)
  Q_PROPERTY(int index MEMBER index)

 public:
  QString time;
  QString counter;
  bool canGoBack = false;
  bool canGoForward = false;
  bool canGoLatest = false;
  int index = -1;

  friend bool operator==(const MonitorHistoryStepperValue&,
                         const MonitorHistoryStepperValue&) = default;
};

// A process of the current sample; `row` is what the pane's row actions take.
struct MonitorHistoryProcessValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistoryProcess)
  Q_PROPERTY(int row MEMBER row)
  Q_PROPERTY(QString name MEMBER name)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(bool hasIdentity MEMBER hasIdentity)
  // Its application bundle can be shown on the software page.
  Q_PROPERTY(bool software MEMBER software)
  Q_PROPERTY(bool quitShown MEMBER quitShown)

 public:
  int row = 0;
  QString name;
  QString value;
  QString detail;
  bool hasIdentity = false;
  bool software = false;
  bool quitShown = false;

  friend bool operator==(const MonitorHistoryProcessValue&,
                         const MonitorHistoryProcessValue&) = default;
};

// A gap frame has only `time` and `gap`; without a current frame `shown` is false.
struct MonitorHistoryDetailsValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistoryDetails)
  Q_PROPERTY(bool shown MEMBER shown)
  Q_PROPERTY(QString time MEMBER time)
  Q_PROPERTY(bool gap MEMBER gap)
  Q_PROPERTY(QString pressure MEMBER pressure)
  Q_PROPERTY(QString swapUsed MEMBER swapUsed)
  // When each source was sampled, then the sensors' readings.
  Q_PROPERTY(QList<corvane::MonitorHistorySourceValue> sources MEMBER sources)
  Q_PROPERTY(QList<corvane::MonitorHistoryProcessValue> rows MEMBER rows)
  Q_PROPERTY(bool processesEmpty MEMBER processesEmpty)

 public:
  bool shown = false;
  QString time;
  bool gap = false;
  QString pressure;
  QString swapUsed;
  QList<MonitorHistorySourceValue> sources;
  QList<MonitorHistoryProcessValue> rows;
  bool processesEmpty = false;

  friend bool operator==(const MonitorHistoryDetailsValue&,
                         const MonitorHistoryDetailsValue&) = default;
};

// A quit asked for during the shown event; `cpu` and `disk` are empty when not compared.
struct MonitorHistoryActionValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorHistoryAction)
  Q_PROPERTY(QString actionID MEMBER id)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(corvane::MonitorHistoryOutcome::Kind outcome MEMBER outcome)
  Q_PROPERTY(QString outcomeText MEMBER outcomeText)
  Q_PROPERTY(QString time MEMBER time)
  Q_PROPERTY(QString cpu MEMBER cpu)
  Q_PROPERTY(QString disk MEMBER disk)
  // Too few samples around the quit to compare.
  Q_PROPERTY(bool missing MEMBER missing)
  // The event had recovered by itself before the quit.
  Q_PROPERTY(bool natural MEMBER natural)

 public:
  QString id;
  QString title;
  MonitorHistoryOutcome::Kind outcome = MonitorHistoryOutcome::Observing;
  QString outcomeText;
  QString time;
  QString cpu;
  QString disk;
  bool missing = false;
  bool natural = false;

  friend bool operator==(const MonitorHistoryActionValue&,
                         const MonitorHistoryActionValue&) = default;
};

}  // namespace corvane
