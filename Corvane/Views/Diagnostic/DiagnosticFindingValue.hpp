// A finding of the health report as the page's cards show it, and the cards that group them by
// kind. Every text is already in the interface language.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <QtQml/qqmlregistration.h>

namespace corvane {

class DiagnosticFindingSeverity : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("A namespace of finding severities")

 public:
  enum Severity { Info, Warning, High };
  Q_ENUM(Severity)
};

// One more thing a finding's menu offers: its title and the action `perform` takes.
struct DiagnosticFindingActionValue {
  Q_GADGET
  QML_VALUE_TYPE(diagnosticFindingAction)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString action MEMBER action)

 public:
  QString title;
  QString action;

  friend bool operator==(const DiagnosticFindingActionValue&,
                         const DiagnosticFindingActionValue&) = default;
};

struct DiagnosticFindingValue {
  Q_GADGET
  QML_VALUE_TYPE(diagnosticFinding)
  Q_PROPERTY(QString id MEMBER id)
  Q_PROPERTY(corvane::DiagnosticFindingSeverity::Severity severity MEMBER severity)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString detail MEMBER detail)
  Q_PROPERTY(QString metric MEMBER metric)
  Q_PROPERTY(QString action MEMBER action)
  Q_PROPERTY(bool hasAction MEMBER hasAction)
  Q_PROPERTY(QString actionTitle MEMBER actionTitle)
  Q_PROPERTY(bool isAI MEMBER isAI)
  Q_PROPERTY(QList<corvane::DiagnosticFindingActionValue> secondary MEMBER secondary)
  Q_PROPERTY(QString optionsName MEMBER optionsName)

 public:
  QString id;
  DiagnosticFindingSeverity::Severity severity = DiagnosticFindingSeverity::Info;
  QString title;
  QString detail;
  // Empty without a reading.
  QString metric;
  // The action `perform` takes for the finding's button; "none" without one.
  QString action;
  bool hasAction = false;
  QString actionTitle;
  bool isAI = false;
  QList<DiagnosticFindingActionValue> secondary;
  // The accessible name of the finding's options button.
  QString optionsName;

  friend bool operator==(const DiagnosticFindingValue&, const DiagnosticFindingValue&) = default;
};

struct DiagnosticFindingGroupValue {
  Q_GADGET
  QML_VALUE_TYPE(diagnosticFindingGroup)
  Q_PROPERTY(QString kind MEMBER kind)
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString count MEMBER count)
  Q_PROPERTY(QList<corvane::DiagnosticFindingValue> items MEMBER items)

 public:
  // The finding kind's raw value, naming the card.
  QString kind;
  QString title;
  QString count;
  QList<DiagnosticFindingValue> items;

  friend bool operator==(const DiagnosticFindingGroupValue&,
                         const DiagnosticFindingGroupValue&) = default;
};

}  // namespace corvane
