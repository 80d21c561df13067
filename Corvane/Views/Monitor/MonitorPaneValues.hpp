// The processor, memory and GPU tabs as QML reads them. Every text is already in the interface
// language.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

#include "Views/Monitor/MonitorQmlValues.hpp"
#include "Views/Monitor/Tint/MonitorTint.hpp"

namespace corvane {

// One cell of the per-core grid.
struct MonitorCoreValue {
  // Q_GADGET ends in a private section, so the public label below is needed for the fields to be
  // reachable from C++; the same holds for the other structs here.
  Q_GADGET
  QML_VALUE_TYPE(monitorCore)
  Q_PROPERTY(QString label MEMBER label)
  Q_PROPERTY(QString value MEMBER value)
  Q_PROPERTY(double fraction MEMBER fraction)

 public:
  QString label;
  QString value;
  // A fraction of 1, not a percentage: 0.37 belongs with the text "37%".
  double fraction = 0;

  // Compares field by field, and doubles exactly, so a change too small to alter the text still
  // makes two cells differ.
  friend bool operator==(const MonitorCoreValue&, const MonitorCoreValue&) = default;
};

// Carries the same fields as MonitorPaneTexts::CPUPane in Qt types. A gadget has no signals, so
// QML sees a new reading only when the property holding the whole value is notified.
struct MonitorCPUValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorCPU)
  Q_PROPERTY(double ringFraction MEMBER ringFraction)
  Q_PROPERTY(QString usage MEMBER usage)
  Q_PROPERTY(QList<corvane::MonitorLineValue> split MEMBER split)
  Q_PROPERTY(QList<double> trend MEMBER trend)
  Q_PROPERTY(QList<corvane::MonitorCoreValue> cores MEMBER cores)
  Q_PROPERTY(QList<corvane::MonitorProcessValue> processes MEMBER processes)

 public:
  double ringFraction = 0;
  QString usage;
  QList<MonitorLineValue> split;
  QList<double> trend;
  QList<MonitorCoreValue> cores;
  QList<MonitorProcessValue> processes;

  // Comparing lists compares their elements, so the line, core and process values must keep their
  // own operator== or this one is deleted.
  friend bool operator==(const MonitorCPUValue&, const MonitorCPUValue&) = default;
};

struct MonitorRAMValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorRAM)
  Q_PROPERTY(double ringFraction MEMBER ringFraction)
  Q_PROPERTY(QString usedPercent MEMBER usedPercent)
  Q_PROPERTY(QString pressure MEMBER pressure)
  Q_PROPERTY(corvane::MonitorTone::Tint pressureTint MEMBER pressureTint)
  Q_PROPERTY(QList<corvane::MonitorLineValue> breakdown MEMBER breakdown)
  Q_PROPERTY(QList<double> trend MEMBER trend)
  Q_PROPERTY(QList<corvane::MonitorProcessValue> processes MEMBER processes)

 public:
  double ringFraction = 0;
  QString usedPercent;
  QString pressure;
  // Secondary is also what pressureTint() gives for an unknown level, so a default value agrees
  // with a pane that has no reading.
  MonitorTint pressureTint = MonitorTint::Secondary;
  QList<MonitorLineValue> breakdown;
  QList<double> trend;
  QList<MonitorProcessValue> processes;

  friend bool operator==(const MonitorRAMValue&, const MonitorRAMValue&) = default;
};

// A GPU after the first: its model over its lines.
struct MonitorGPUCardValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorGPUCard)
  Q_PROPERTY(QString cardID MEMBER id)
  Q_PROPERTY(QString model MEMBER model)
  Q_PROPERTY(QList<corvane::MonitorLineValue> rows MEMBER rows)

 public:
  // Published to QML as cardID, because id is a reserved attribute name there.
  QString id;
  QString model;
  QList<MonitorLineValue> rows;

  friend bool operator==(const MonitorGPUCardValue&, const MonitorGPUCardValue&) = default;
};

struct MonitorGPUValue {
  Q_GADGET
  QML_VALUE_TYPE(monitorGPU)
  Q_PROPERTY(bool empty MEMBER empty)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(double ringFraction MEMBER ringFraction)
  Q_PROPERTY(QString utilization MEMBER utilization)
  Q_PROPERTY(QList<corvane::MonitorLineValue> details MEMBER details)
  Q_PROPERTY(QList<double> trend MEMBER trend)
  Q_PROPERTY(QList<corvane::MonitorGPUCardValue> others MEMBER others)

 public:
  // No GPU listed at all.
  bool empty = true;
  QString title;
  // 0 stands both for an idle GPU and for one without a reading; the utilization text tells the
  // two apart.
  double ringFraction = 0;
  QString utilization;
  QList<MonitorLineValue> details;
  QList<double> trend;
  QList<MonitorGPUCardValue> others;

  friend bool operator==(const MonitorGPUValue&, const MonitorGPUValue&) = default;
};

}  // namespace corvane
